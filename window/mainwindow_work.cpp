// The Work tab: the selected device's work list, "Program to Work", Start and Stop, and the
// preset lookup that resolves program lines and work items.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow_p.h"
#include "codes.h"

void MainWindow::showWork()
{
    // Filled in with the work tab.
}

void MainWindow::updateWorkTable()
{
    // Filled in with the work tab.
}

void MainWindow::updateWorkTableSize()
{
    setColumnWidths(ui->tableWidget_work, workTableColumnWidths(ui->tableWidget_work->width()));
    const int row = selectedMachineRow();
    if (row < 0) {
        ui->pushButton_work_start->setEnabled(false);
        ui->pushButton_work_stop->setEnabled(false);
        return;
    }
    const int k = selectedSlot();
    bool canStart = false;
    // A record without a device slot can be shown but not run.
    if (k >= 0) {
        const Sequencer &sequencer = sequencers[k];
        if (sequencer.transmitting) {
            updateWorkTableProgress();
            ui->tableWidget_work->selectRow(sequencer.getCursor());
        }
        const Velto &device = deviceSlots[k];
        const Work *work = registry.getWork(row);
        canStart = !sequencer.transmitting && device.connected && device.tcpConnected && work
                && !work->hasUnresolvedItem;
    }
    // Stop is offered whenever Start is not.
    ui->pushButton_work_start->setEnabled(canStart);
    ui->pushButton_work_stop->setEnabled(!canStart);
}

void MainWindow::updateWorkTableProgress()
{
    const int k = selectedSlot();
    if (k < 0)
        return;
    const int remembered = workRowCursor;
    const Sequencer &sequencer = sequencers[k];
    for (int i = 0; i < sequencer.items.size() && i < ui->tableWidget_work->rowCount(); ++i) {
        QTableWidgetItem *cell = ui->tableWidget_work->item(i, 5);
        if (cell)
            cell->setText(QString::number(sequencer.getProgress(i)));
    }
    ui->tableWidget_work->selectRow(remembered);
}

void MainWindow::programToWork(int row)
{
    const ProgramInfo *program = nullptr;
    if (programListStore) {
        programListStore->selectItem(row);
        if (programListStore->hasCurrent())
            program = &programListStore->items.at(programListStore->cursor);
    }
    sendProgramToWork(program,
                      appSettings.getProgramsGenuine() ? PresetType::General : PresetType::Client);
}

void MainWindow::sendProgramToWork(const ProgramInfo *program, int storeCode)
{
    const int row = selectedMachineRow();
    if (row < 0)
        return;
    Work *work = registry.getWork(row);
    work->setProgramDatabaseInt(storeCode);
    work->setProgramNameText(program ? program->getNameText() : QString());
    work->setProgramVersionInt(program ? program->getVersionInt() : 0);
    work->setProgramNotesText(program ? program->getNotesText() : QString());
    const int lineCount = program ? program->program.count : 0;
    work->recreateItems(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        const Command &line = program->program.items.at(i);
        WorkItem &item = work->items[i];
        item.setTypeInt(line.getTypeInt());
        item.setNameText(line.getNameText());
        item.setVersionInt(line.getVersionInt());
        Preset fallback;
        fallback.setWorkTimeText(QStringLiteral("0"));
        fallback.setVariableText(QString());
        int kind = PresetType::NotFound;
        const Preset *preset = findPreset(fallback, item.getNameText(), item.getVersionInt(), kind);
        item.setDatabaseInt(kind);
        item.setNotesText(preset->getNotesText());
        item.setVariableText(preset->getVariableText());
        const int ownTime = line.getWorkTimeInt();
        item.setWorkTimeInt(ownTime >= 0 ? ownTime : preset->getWorkTimeInt());
    }
    work->setModified(false);
    registry.saveBase();
}

void MainWindow::workAddToLog()
{
    // Filled in with the work tab.
}

void MainWindow::workToSequencer()
{
    // Filled in with the work tab.
}

Preset *MainWindow::findPreset(Preset &fallback, const QString &name, int version, int &kind)
{
    // Each lookup turns that store's filter off and leaves its cursor on its last match.
    const int general = generalPresets.findItem(name, version);
    const int client = clientStore.history.presets.findItem(name, version);
    const int genuine = genuinePresets.findItem(name, version);
    const int matches = general + client + genuine;
    if (matches == 0) {
        fallback.setNotesText(QStringLiteral("Not found"));
        kind = PresetType::NotFound;
        return &fallback;
    }
    if (matches > 1) {
        fallback.setNotesText(QStringLiteral("Duplicate"));
        kind = PresetType::Duplicate;
        return &fallback;
    }
    if (general == 1) {
        kind = PresetType::General;
        return generalPresets.getPresetItem();
    }
    if (client == 1) {
        kind = PresetType::Client;
        return clientStore.history.presets.getPresetItem();
    }
    kind = PresetType::Genuine;
    return genuinePresets.getPresetItem();
}

void MainWindow::on_pushButton_work_start_clicked()
{
    // Filled in with the work tab.
}

void MainWindow::on_pushButton_work_stop_clicked()
{
    // Filled in with the work tab.
}

void MainWindow::on_tableWidget_work_itemSelectionChanged()
{
    // Filled in with the work tab.
}
