// The Work tab: the selected device's work list, "Program to Work", Start and Stop, and the
// preset lookup that resolves program lines and work items.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow_p.h"
#include "codes.h"

#include <cmath>
#include <limits>

namespace {

namespace WorkColumn {
enum : int { Selection, Name, Notes, Frequency, Time, Progress, Sensor };
}

// The device object asks for 3 s more than the run and the device counts in 16 bits.
constexpr int maxRunSeconds = Velto::maxTransmitTime - 3;

bool isStoreCode(int code)
{
    return code >= PresetType::Client && code <= PresetType::Genuine;
}

// The sequencer reads the LF with toFloat and the device object sends it as an int: a text
// that does not survive both would put the device on air at LF 0.
bool isSendableLf(const QString &text)
{
    bool ok = false;
    const float lf = text.toFloat(&ok);
    return ok && std::isfinite(lf) && lf >= 0.0f && lf < float(std::numeric_limits<int>::max());
}

// An item whose preset has no work time reads -61 minutes.
bool hasWorkTime(const WorkItem &item)
{
    return item.getDatabaseInt() < PresetType::NotFound && item.getWorkTimeInt() >= 0;
}

bool isRunnable(const WorkItem &item)
{
    return isStoreCode(item.getDatabaseInt()) && item.getWorkTimeInt() >= 0
            && isSendableLf(item.getVariableText());
}

// Why an item cannot run, or "" when it can, in the order the checks above make them.
QString unrunnableReason(const WorkItem &item)
{
    const int code = item.getDatabaseInt();
    if (code == PresetType::Duplicate)
        return MainWindow::tr("duplicate");
    if (!isStoreCode(code))
        return MainWindow::tr("not found");
    if (!isSendableLf(item.getVariableText())) {
        bool isNumber = false;
        item.getVariableText().toFloat(&isNumber);
        return isNumber
                ? MainWindow::tr("the frequency \"%1\" is out of range").arg(item.getVariableText())
                : MainWindow::tr("the frequency \"%1\" is not a number").arg(item.getVariableText());
    }
    if (item.getWorkTimeInt() < 0)
        return MainWindow::tr("no work time");
    return {};
}

struct WorkSummary
{
    int minutes = 0;
    bool unresolved = false;
};

WorkSummary summarize(const Work &work)
{
    WorkSummary summary;
    for (int i = 0; i < work.count; ++i) {
        const WorkItem &item = work.items.at(i);
        if (hasWorkTime(item))
            summary.minutes += item.getWorkTimeInt();
        if (!isRunnable(item))
            summary.unresolved = true;
    }
    return summary;
}

// Stores the total and the unresolved flag in the work list and returns them.
WorkSummary applySummary(Work &work)
{
    const WorkSummary summary = summarize(work);
    work.setProgramWorkTimeInt(summary.minutes);
    work.hasUnresolvedItem = summary.unresolved;
    return summary;
}

qint64 runSeconds(const Work &work)
{
    qint64 seconds = 0;
    for (int i = 0; i < work.count; ++i)
        seconds += qint64(work.items.at(i).getWorkTimeInt()) * 60;
    return seconds;
}

QString nameWithVersion(const QString &name, int version)
{
    return name + QStringLiteral(".v.") + QString::number(version);
}

// The device's own status says it is on air or warming up, whether or not a run of the window
// is behind it. Its status bits, not the state the snapshot was taken in: a device whose HV
// went is off air even while the protocol still polls it as on air.
bool reportsOnAir(const Velto &device)
{
    // Before its first link only the announcement can tell, and a stop must still be taken.
    if (!device.connected)
        return device.knownOnAir();
    return device.getStatus() & (Velto::statusHv | Velto::statusOsc);
}

QTableWidgetItem *cell(const QString &text)
{
    return new QTableWidgetItem(text);
}

// Names the first item that keeps Start off, and why, or "" when every item can run.
QString unrunnableItemHint(const Work &work)
{
    int first = -1;
    int others = 0;
    for (int i = 0; i < work.count; ++i) {
        if (isRunnable(work.items.at(i)))
            continue;
        if (first < 0)
            first = i;
        else
            ++others;
    }
    if (first < 0)
        return {};
    const WorkItem &item = work.items.at(first);
    QString hint = MainWindow::tr("Start is off: item %1 \"%2\": %3")
                           .arg(first + 1)
                           .arg(nameWithVersion(item.getNameText(), item.getVersionInt()),
                                unrunnableReason(item));
    if (others > 0)
        hint += others == 1 ? MainWindow::tr(" (and 1 more item that cannot run)")
                            : MainWindow::tr(" (and %1 more items that cannot run)").arg(others);
    return hint;
}

} // namespace

void MainWindow::showWork()
{
    const int row = selectedMachineRow();
    shownMachine = row < 0 ? 0 : registry.items.at(row).getRecordId();
    if (row < 0) {
        for (QLabel *label :
             {ui->label_workSelectionDB, ui->label_programName, ui->label_programNotes,
              ui->label_work_totalTime, ui->label_work_remainingTime})
            label->setText(QStringLiteral("--"));
    } else {
        const Work *work = registry.getWork(row);
        ui->label_workSelectionDB->setText(work->getProgramDatabaseText());
        ui->label_programName->setText(
                nameWithVersion(work->getProgramNameText(), work->getProgramVersionInt()));
        ui->label_programNotes->setText(work->getProgramNotesText());
    }
    updateWorkTable();
}

void MainWindow::updateWorkTable()
{
    QTableWidget *table = ui->tableWidget_work;
    for (const int column : {WorkColumn::Progress, WorkColumn::Sensor}) {
        if (!table->itemDelegateForColumn(column))
            table->setItemDelegateForColumn(column, new ProgressBarDelegate(table));
    }
    const int remembered = workRowCursor;
    table->setRowCount(0);
    const int row = selectedMachineRow();
    if (row < 0)
        return;
    Work *work = registry.getWork(row);
    for (int i = 0; i < work->count; ++i) {
        const WorkItem &item = work->items.at(i);
        const int code = item.getDatabaseInt();
        table->insertRow(i);
        table->setItem(i, WorkColumn::Selection,
                       cell(isStoreCode(code) ? StoreFile::storeWord(code) : QString()));
        table->setItem(i, WorkColumn::Name,
                       cell(nameWithVersion(item.getNameText(), item.getVersionInt())));
        table->setItem(i, WorkColumn::Notes, cell(item.getNotesText()));
        table->setItem(i, WorkColumn::Frequency, cell(item.getVariableText()));
        if (hasWorkTime(item))
            table->setItem(i, WorkColumn::Time, cell(QString::number(item.getWorkTimeInt())));
        // A negative value leaves the bar out: this item cannot be run.
        const QString progress = isRunnable(item) ? QStringLiteral("0") : QStringLiteral("-1");
        table->setItem(i, WorkColumn::Progress, cell(progress));
        table->setItem(i, WorkColumn::Sensor, cell(progress));
    }
    table->selectRow(remembered);
    // An empty list shows a total of 0 rather than the one of the list shown before.
    const WorkSummary summary = applySummary(*work);
    ui->label_work_totalTime->setText(QString::number(summary.minutes));
    updateWorkTableSize();
    // Start stays off for such a list; the operator is told which item keeps it off.
    const QString unrunnable = unrunnableItemHint(*work);
    if (!unrunnable.isEmpty())
        hintWidgetShow(unrunnable);
}

void MainWindow::updateWorkTableSize()
{
    setColumnWidths(ui->tableWidget_work, workTableColumnWidths(ui->tableWidget_work->width()));
    const int row = selectedMachineRow();
    const int k = selectedSlot();
    // A record without a device slot can be shown but not run or stopped.
    if (row < 0 || k < 0) {
        ui->pushButton_work_start->setEnabled(false);
        ui->pushButton_work_stop->setEnabled(false);
        return;
    }
    const Sequencer &sequencer = sequencers[k];
    if (sequencer.transmitting) {
        updateWorkTableProgress();
        ui->tableWidget_work->selectRow(sequencer.getCursor());
    }
    // Stop is offered whenever Start is not.
    const bool canStart = runCanStart(row, k);
    ui->pushButton_work_start->setEnabled(canStart);
    ui->pushButton_work_stop->setEnabled(!canStart);
    // A stop that waits for the link to come back.
    if (deviceSlots[k].stopPending() && !deviceSlots[k].tcpConnected)
        ui->label_work_remainingTime->setText(tr("Stop pending"));
}

bool MainWindow::runCanStart(int row, int k)
{
    const Sequencer &sequencer = sequencers[k];
    const Velto &device = deviceSlots[k];
    const Work *work = registry.getWork(row);
    // A sequencer still stopping would take the items and never begin the run; a device on
    // air without a run of ours must be stopped first.
    return sequencer.getState() == S_IDLE && !sequencer.transmitting && device.connected
            && device.tcpConnected && !reportsOnAir(device) && work && work->count > 0
            && !summarize(*work).unresolved;
}

void MainWindow::updateWorkTableProgress()
{
    const int k = selectedSlot();
    if (k < 0)
        return;
    const int remembered = workRowCursor;
    const Sequencer &sequencer = sequencers[k];
    for (int i = 0; i < sequencer.items.size() && i < ui->tableWidget_work->rowCount(); ++i) {
        QTableWidgetItem *progress = ui->tableWidget_work->item(i, WorkColumn::Progress);
        if (progress)
            progress->setText(QString::number(sequencer.getProgress(i)));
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
    applySummary(*work);
    work->setModified(false);
    registry.saveBase();
}

void MainWindow::workAddToLog()
{
    const int row = selectedMachineRow();
    if (row < 0)
        return;
    // Without a loaded client the history held by the store belongs to nobody, or to a client
    // whose own history was never read: writing it would replace that file.
    if (!clientLoaded || !selectLoadedClient()) {
        hintWidgetShow(tr("No client loaded: the run is not written to a history"));
        return;
    }
    const Work *work = registry.getWork(row);
    History &history = clientStore.history;
    Notes &notes = history.notes;
    notes.cursor = 0;
    history.createRecord(RecordType::Program);
    notes.setNoteText(work->getProgramNameText());
    notes.setVersionInt(work->getProgramVersionInt());
    notes.setColorInt(NoteColor::StartedProgram);
    for (int j = 0; j < work->count; ++j) {
        const WorkItem &item = work->items.at(j);
        notes.cursor = j + 1;
        history.createRecord(RecordType::PresetNote);
        notes.setNoteText(item.getNameText());
        notes.setVersionInt(item.getVersionInt());
        notes.setVariableText(item.getVariableText());
        notes.setWorkTimeInt(item.getWorkTimeInt());
        notes.setColorInt(NoteColor::StartedPreset);
    }
    saveLoadedHistory();
}

void MainWindow::workToSequencer()
{
    const int row = selectedMachineRow();
    const int k = selectedSlot();
    if (row < 0 || k < 0)
        return;
    const Work *work = registry.getWork(row);
    Sequencer &sequencer = sequencers[k];
    sequencer.reinitItems(work->count);
    for (int i = 0; i < work->count; ++i) {
        const WorkItem &item = work->items.at(i);
        TransmitItem &transmitItem = sequencer.items[i];
        transmitItem.setNameText(nameWithVersion(item.getNameText(), item.getVersionInt()));
        transmitItem.setVariableText(item.getVariableText());
        transmitItem.setWorkTimeInt(item.getWorkTimeInt());
    }
    sequencer.setWorkTimeInt(int(runSeconds(*work)));
}

const Preset *MainWindow::findPreset(Preset &fallback, const QString &name, int version, int &kind)
{
    // A look-up only: the stores keep their filters and cursors, which the lists they show
    // rely on.
    Presets &clientPresets = clientStore.history.presets;
    const RecordMatch general = matchRecords(generalPresets, name, version);
    const RecordMatch client = matchRecords(clientPresets, name, version);
    const RecordMatch genuine = matchRecords(genuinePresets, name, version);
    const int matches = general.count + client.count + genuine.count;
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
    if (general.count == 1) {
        kind = PresetType::General;
        return &generalPresets.items.at(general.last);
    }
    if (client.count == 1) {
        kind = PresetType::Client;
        return &clientPresets.items.at(client.last);
    }
    kind = PresetType::Genuine;
    return &genuinePresets.items.at(genuine.last);
}

void MainWindow::on_pushButton_work_start_clicked()
{
    const int row = selectedMachineRow();
    const int k = selectedSlot();
    // Checked again: the button's state is only as fresh as the last 250 ms tick.
    if (row < 0 || k < 0 || !runCanStart(row, k))
        return;
    const qint64 seconds = runSeconds(*registry.getWork(row));
    // The device would be on air for its three extra seconds with nothing to transmit.
    if (seconds == 0) {
        hintWidgetShow(tr("Not started: the items last 0 minutes"));
        return;
    }
    if (seconds > maxRunSeconds) {
        hintWidgetShow(tr("Not started: the run takes %1 s, a device takes at most %2 s")
                               .arg(seconds)
                               .arg(maxRunSeconds));
        return;
    }
    workAddToLog();
    workToSequencer();
    sequencers[k].startTransmit();
}

void MainWindow::on_pushButton_work_stop_clicked()
{
    const int k = selectedSlot();
    if (k < 0)
        return;
    Sequencer &sequencer = sequencers[k];
    Velto &device = deviceSlots[k];
    // No run of ours is behind a device on air after its link dropped mid-run or after a
    // rebinding: only the device object's own stop ends its transmission early.
    if (sequencer.getState() == S_IDLE && reportsOnAir(device)) {
        device.setStopTransmit();
        return;
    }
    sequencer.stopTransmit();
}

void MainWindow::on_tableWidget_work_itemSelectionChanged()
{
    workRowCursor = firstSelectedRow(ui->tableWidget_work);
}
