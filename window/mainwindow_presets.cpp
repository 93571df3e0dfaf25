// The preset tabs: the preset list of one of the three stores (tab 4) and the preset editor
// (tab 5).

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "codes.h"
#include "mainwindow_p.h"

#include <QHeaderView>
#include <QRegularExpression>

namespace {

constexpr int presetRowHeight = 50;

// The sequencer carries an LF as a float, which holds every whole number up to 2^24 exactly;
// the device takes whole hertz. A work time is whole minutes within one day.
constexpr int maxPresetHertz = 1 << 24;
constexpr int maxPresetMinutes = 1439;

bool isWholeNumberUpTo(const QString &text, int maximum)
{
    // \z rather than $, which also matches before a final line break (a pasted cell).
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,9}\\z"));
    return digits.match(text).hasMatch() && text.toInt() <= maximum;
}

} // namespace

QString presetNumbersRefusal(const QString &frequency, const QString &workTime)
{
    QStringList problems;
    if (!isWholeNumberUpTo(frequency, maxPresetHertz))
        problems.append(MainWindow::tr("\"Frequency Hz\" \"%1\" is not a whole number of hertz "
                                       "from 0 to %2")
                                .arg(frequency)
                                .arg(maxPresetHertz));
    if (!isWholeNumberUpTo(workTime, maxPresetMinutes))
        problems.append(MainWindow::tr("\"Work time min\" \"%1\" is not a whole number of "
                                       "minutes from 0 to %2")
                                .arg(workTime)
                                .arg(maxPresetMinutes));
    if (problems.isEmpty())
        return {};
    return problems.join(QLatin1Char('\n')) + MainWindow::tr(": the preset is not saved");
}

// The fixed columns take 250 and another 50 stays free, so v is what name and notes share. The
// name column gets it first, between 300 and 600, and notes takes the rest. A table of 1000 gives
// v = 700, name 600, notes 100; at 800 the name takes 500 and notes 0; at 500 the name is still
// 300, so the columns add up to 550 and are wider than the table.
QList<int> presetsTableColumnWidths(int tableWidth)
{
    const int v = tableWidth - 300;
    const int name = qBound(300, v, 600);
    return {name, 80, qMax(v - name, 0), 90, 80};
}

// ---------------------------------------------------------------------------------------
// Stores

Presets *MainWindow::presetStoreOf(int type)
{
    // A value that is neither Genuine nor General selects the client's presets, so the result is
    // not null. savePresetStore splits the types the same way, and the two must stay in step or a
    // change would be written to the wrong file.
    switch (type) {
    case PresetType::Genuine:
        return &genuinePresets;
    case PresetType::General:
        return &generalPresets;
    default:
        return &clientStore.history.presets;
    }
}

void MainWindow::savePresetStore(int type, StoreSave when)
{
    if (type != PresetType::Genuine && type != PresetType::General) {
        // The client's presets live in its history file.
        saveLoadedHistory(when);
        return;
    }
    const Presets *store = presetStoreOf(type);
    if (when == StoreSave::Always)
        store->saveBase();
    else
        store->saveBaseWhenChanged();
}

void MainWindow::savePresets()
{
    // A long list is often left as it was, and its file then already holds it.
    savePresetStore(appSettings.getPresetsGenuine(), StoreSave::WhenChanged);
}

// The type and the pointer change together: edits go through presetEditStore, while
// savePresetStore(presetType) picks the file to write.
void MainWindow::setPresetType(int type)
{
    presetType = type;
    presetEditStore = presetStoreOf(type);
}

void MainWindow::readPresets()
{
    // While this is set choosePresetStore returns at once, so bringing the radio buttons in line
    // with the setting cannot start another switch of stores.
    presetListRefreshing = true;
    const int type = appSettings.getPresetsGenuine();
    QRadioButton *radio = type == PresetType::Genuine
            ? ui->radioButton_presetGenuine
            : (type == PresetType::General ? ui->radioButton_presetGeneral
                                           : ui->radioButton_presetClient);
    radio->setChecked(true);
    presetListStore = presetStoreOf(type);
    // A store keeps the filter of its last search; the list shows what the box says.
    presetListStore->setFilterText(ui->lineEdit_presetSelection_search->text());
    presetListRefreshing = false;
}

void MainWindow::choosePresetStore(int type)
{
    if (presetListRefreshing)
        return;
    // Has to run before the setting changes, because savePresets reads the setting to find the
    // store being left. readPresets then follows the new value, and showPresets needs the list
    // pointer it sets.
    savePresets();
    appSettings.setPresetsGenuine(type);
    readPresets();
    showPresets();
}

void MainWindow::on_radioButton_presetGenuine_clicked()
{
    choosePresetStore(PresetType::Genuine);
}

void MainWindow::on_radioButton_presetGeneral_clicked()
{
    choosePresetStore(PresetType::General);
}

void MainWindow::on_radioButton_presetClient_clicked()
{
    choosePresetStore(PresetType::Client);
}

// ---------------------------------------------------------------------------------------
// The preset list

void MainWindow::showPresets()
{
    ui->pushButton_presetSelection_toProgram->setEnabled(programLoaded);
    updatePresetsTable();
}

void MainWindow::updatePresetsTable()
{
    const int remembered = presetRowCursor;
    QTableWidget *table = ui->tableWidget_presetSelection;
    if (!presetListStore || presetListStore->count == 0) {
        table->setRowCount(0);
        return;
    }
    const QList<int> rows = visibleRecords(*presetListStore);
    // Rows far down a long list are filled when shown, from the records as they are now.
    const QList<Preset> presets = presetListStore->items;
    const QString addTip = tr("Double click to add to program");
    const QString editTip = tr("Double click to edit");
    // Every row is as high as the header's default section.
    table->verticalHeader()->setDefaultSectionSize(presetRowHeight);
    fillReadOnlyTable(table, int(rows.size()), [table, rows, presets, addTip, editTip](int row) {
        const Preset &preset = presets.at(rows.at(row));
        setReadOnlyCell(table, row, 0, preset.getNameText(), addTip);
        setReadOnlyCell(table, row, 1, preset.getVersionText(), addTip);
        setReadOnlyCell(table, row, 2, preset.getNotesText(), preset.getNotesText());
        setReadOnlyCell(table, row, 3, preset.getVariableText(), editTip);
        setReadOnlyCell(table, row, 4, preset.getWorkTimeText(), editTip);
    });
    updatePresetsTableSize();
    table->selectRow(remembered);
}

void MainWindow::updatePresetsTableSize()
{
    QTableWidget *table = ui->tableWidget_presetSelection;
    setColumnWidths(table, presetsTableColumnWidths(table->width()));
    // Off just for the client's list while the client name is empty; the other two stores do not
    // depend on a client.
    ui->pushButton_presetSelection_toProgram->setEnabled(
            !(ui->radioButton_presetClient->isChecked()
              && ui->lineEdit_client_name->text().isEmpty()));
    // New, delete and the two moves change the list itself, so for the client's store they follow
    // clientStoresEditable. The edit button stays enabled for the three stores.
    PresetsEditEnable(!ui->radioButton_presetClient->isChecked() || clientStoresEditable());
    ui->pushButton_presetSelection_edit->setEnabled(true);
}

void MainWindow::PresetsEditEnable(bool on)
{
    for (QPushButton *button :
         {ui->pushButton_presetSelection_new, ui->pushButton_presetSelection_delete,
          ui->pushButton_presetSelection_moveUp, ui->pushButton_presetSelection_moveDown})
        button->setEnabled(on);
}

void MainWindow::on_lineEdit_presetSelection_search_textChanged(const QString &text)
{
    qCDebug(windowLog) << text;
    if (!presetListStore)
        return;
    presetListStore->setFilterText(text);
    updatePresetsTable();
}

void MainWindow::on_pushButton_presetSelection_clear_clicked()
{
    // Emptying the box emits textChanged, and that slot resets the store's filter and refills the
    // table, so nothing more is needed here.
    ui->lineEdit_presetSelection_search->clear();
}

void MainWindow::on_tableWidget_presetSelection_itemSelectionChanged()
{
    // With nothing selected this gives 0, not -1, so the buttons then act on the first row.
    presetRowCursor = firstSelectedRow(ui->tableWidget_presetSelection);
}

bool MainWindow::clientPresetsRefused()
{
    if (appSettings.getPresetsGenuine() != PresetType::Client || clientStoresEditable())
        return false;
    hintWidgetShow(tr("No client open: the Client store's presets cannot be edited"));
    return true;
}

void MainWindow::on_pushButton_presetSelection_new_clicked()
{
    if (clientPresetsRefused())
        return;
    setPresetType(appSettings.getPresetsGenuine());
    createPreset();
    ui->MainPage->setCurrentIndex(MainTab::Preset);
    // What the operator types next is the new record's name.
    ui->lineEdit_preset_name->setFocus();
}

// The order matters. selectItem sets the cursor before the record is created, and clearUIPreset
// resets presetIsNew, so it must run before insertNewPreset sets it. readPreset then relies on
// that flag to open the record by its position.
void MainWindow::createPreset()
{
    presetEditStore->selectItem(presetRowCursor);
    actualPreset = NameVersion();
    clearUIPreset();
    insertNewPreset();
    readPreset();
}

void MainWindow::insertNewPreset()
{
    presetEditStore->createItem();
    presetEditStore->setSignedAutorText(appSettings.operatorRecord.getNameText());
    // A new record has an empty name and version 0, which is no usable key, so its position is
    // remembered until the first write gives it a name. This relies on createItem leaving the
    // cursor on the new record.
    newPresetIndex = presetEditStore->cursor;
    presetIsNew = true;
}

void MainWindow::on_pushButton_presetSelection_delete_clicked()
{
    if (!presetListStore)
        return;
    // The editor's index is worked out before the erase, while the positions still hold. When the
    // erased record was the open one, clearing the editor also resets presetLoaded, so a later
    // savePreset does nothing.
    if (eraseRow(*presetListStore, presetRowCursor, presetEditStore, editedPresetIndex()))
        clearUIPreset();
    updatePresetsTable();
}

void MainWindow::on_pushButton_presetSelection_moveUp_clicked()
{
    // moveRow shifts presetRowCursor along with the record, and the refill selects that row again,
    // so repeated clicks keep moving the same preset. A refused move, as reported by the store,
    // leaves the table alone.
    if (presetListStore && moveRow(*presetListStore, presetRowCursor, true))
        updatePresetsTable();
}

void MainWindow::on_pushButton_presetSelection_moveDown_clicked()
{
    if (presetListStore && moveRow(*presetListStore, presetRowCursor, false))
        updatePresetsTable();
}

void MainWindow::on_pushButton_presetSelection_edit_clicked()
{
    qCDebug(windowLog) << "tw selct item" << presetRowCursor;
    // Opening an empty Client store makes a new preset there, as New does.
    if (!presetListStore || clientPresetsRefused())
        return;
    presetListStore->selectItem(presetRowCursor);
    // A row that names no preset (a search that shows none) opens none, rather than a preset
    // the list does not show; an empty store gets a new one, as New.
    if (!presetListStore->hasCurrent() && presetListStore->count > 0)
        return;
    actualPreset = NameVersion{presetListStore->getNameText(), presetListStore->getVersionInt()};
    setPresetType(appSettings.getPresetsGenuine());
    readPreset();
    ui->MainPage->setCurrentIndex(MainTab::Preset);
}

void MainWindow::on_tableWidget_presetSelection_cellDoubleClicked(int, int column)
{
    // The clicked row is not used: both actions go by presetRowCursor, which the selection slot
    // keeps. A double click on the notes column does nothing.
    switch (column) {
    case 0:
    case 1:
        if (programLoaded)
            on_pushButton_presetSelection_toProgram_clicked();
        break;
    case 3:
    case 4:
        on_pushButton_presetSelection_edit_clicked();
        break;
    default:
        break;
    }
}

void MainWindow::on_pushButton_presetSelection_toProgram_clicked()
{
    if (!presetListStore)
        return;
    presetListStore->selectItem(presetRowCursor);
    if (!presetListStore->hasCurrent())
        return;
    addPresetToProgram(NameVersion{presetListStore->getNameText(), presetListStore->getVersionInt()},
                       appSettings.getPresetsGenuine());
}

void MainWindow::addPresetToProgram(const NameVersion &preset, int store)
{
    if (!programLoaded) {
        hintWidgetShow(tr(" ERROR: no program open"));
        return;
    }
    // A client's preset is refused while programType is set. The caller passes the store's type
    // because the name and version alone do not tell where the preset comes from.
    if (store == PresetType::Client && programType) {
        hintWidgetShow(tr(" ERROR: client to global"));
        return;
    }
    hintWidgetShow(tr(" Added to program"));
    // The editor's filter is never on, so its first visible line is its first line.
    editorProgram.findFirstItem();
    editorProgram.create();
    // create has to leave the cursor on the new line, which is filled in through this reference.
    // The line holds just the preset's name and version, so its notes, work time and variable are
    // not copied into the program.
    Command &line = editorProgram.items[editorProgram.cursor];
    line.setNameText(preset.name);
    line.setVersionInt(preset.version);
    saveProgram();
}

// ---------------------------------------------------------------------------------------
// The preset editor

void MainWindow::readPreset()
{
    if (!presetEditStore)
        return;
    Presets &store = *presetEditStore;
    int index = presetIsNew ? newPresetIndex : -1;
    if (!presetIsNew && !actualPreset.name.isEmpty())
        index = recordToOpen(store, actualPreset.name, actualPreset.version);
    if (index < 0 || index >= store.count) {
        if (store.count == 0) {
            store.cursor = 0;
            insertNewPreset();
            index = newPresetIndex;
        } else {
            store.findFirstItem();
            index = store.hasCurrent() ? store.cursor : 0;
        }
    }
    store.cursor = index;
    const Preset &preset = store.items.at(index);
    storedPreset = NameVersion{preset.getNameText(), preset.getVersionInt()};
    storedPresetOccurrence = occurrenceOf(store, index);
    actualPreset = storedPreset;

    ui->label_preset_name_info->clear();
    presetEditorFilling = true;
    ui->label_preset_createdDate->setText(preset.getCreatedText());
    ui->lineEdit_preset_name->setText(preset.getNameText());
    ui->plainTextEdit_preset_notes->setPlainText(preset.getNotesText());
    ui->spinBox_preset_mutation->setValue(preset.getVersionInt());
    ui->label_preset_modifiedDate->setText(preset.getModifiedText());
    ui->lineEdit_preset_workTime->setText(preset.getWorkTimeText());
    ui->lineEdit_preset_variable->setText(preset.getVariableText());
    ui->comboBox_preset_forMachine->setCurrentIndex(preset.getForMachineInt());
    ui->comboBox_preset_obtained->setCurrentIndex(preset.getObtainedInt());
    presetEditorFilling = false;
    presetGranted = true;
    setGrandedPreset(true);
    ui->pushButton_preset_toProgram->setEnabled(programGranted);
    presetLoaded = true;
    presetProtected = false;
    presetOverwrite = false;
}

bool MainWindow::presetEditorChanged() const
{
    const int index = editedPresetIndex();
    if (index < 0)
        return true;
    const Preset &preset = presetEditStore->items.at(index);
    return ui->lineEdit_preset_name->text() != preset.getNameText()
            || ui->spinBox_preset_mutation->value() != preset.getVersionInt()
            || ui->plainTextEdit_preset_notes->toPlainText() != preset.getNotesText()
            || ui->lineEdit_preset_workTime->text() != preset.getWorkTimeText()
            || ui->lineEdit_preset_variable->text() != preset.getVariableText()
            || ui->comboBox_preset_forMachine->currentIndex() != preset.getForMachineInt()
            || ui->comboBox_preset_obtained->currentIndex() != preset.getObtainedInt();
}

void MainWindow::keepPresetEdit()
{
    // The edit stays on its record when the new store has one of that name and version, and is
    // written over it when the editor is left; otherwise it becomes a new record of the store.
    if (presetIsNew
        || matchRecords(*presetEditStore, storedPreset.name, storedPreset.version).count == 0) {
        presetEditStore->cursor = 0;
        insertNewPreset();
        storedPreset = NameVersion();
    }
    // The typed name was checked against the store that is gone.
    typedPreset = NameVersion{QString(), -1};
    testPresetExist();
}

int MainWindow::editedPresetIndex() const
{
    if (!presetLoaded || !presetEditStore)
        return -1;
    return editedRecordIndex(*presetEditStore, presetIsNew ? newPresetIndex : -1, storedPreset.name,
                             storedPreset.version, storedPresetOccurrence);
}

void MainWindow::setGrandedPreset(bool granted)
{
    ui->label_preset_status->clear();
    ui->lineEdit_preset_name->setReadOnly(!granted);
    ui->plainTextEdit_preset_notes->setReadOnly(!granted);
    ui->spinBox_preset_mutation->setReadOnly(!granted);
    ui->lineEdit_preset_workTime->setReadOnly(!granted);
    ui->lineEdit_preset_variable->setReadOnly(!granted);
}

void MainWindow::clearUIPreset()
{
    // The flag is still set on return and readPreset clears it after its fill. Until then typing
    // in the emptied editor changes neither actualPreset nor the protect and overwrite flags.
    presetEditorFilling = true;
    ui->label_preset_name_info->clear();
    ui->label_preset_createdDate->clear();
    ui->label_preset_modifiedDate->clear();
    ui->lineEdit_preset_name->clear();
    ui->plainTextEdit_preset_notes->clear();
    ui->lineEdit_preset_workTime->clear();
    ui->lineEdit_preset_variable->clear();
    ui->spinBox_preset_mutation->setValue(0);
    ui->comboBox_preset_forMachine->setCurrentIndex(0);
    ui->comboBox_preset_obtained->setCurrentIndex(0);
    presetIsNew = false;
    presetLoaded = false;
}

void MainWindow::showPreset()
{
    if (!presetLoaded) {
        ui->tab_preset->setEnabled(false);
        return;
    }
    ui->pushButton_preset_toProgram->setEnabled(programLoaded);
    ui->tab_preset->setEnabled(true);
    // Names the editor's store, which need not be the one the list shows now.
    ui->label_presetSelection->setText(StoreFile::storeWord(presetType));
}

void MainWindow::on_lineEdit_preset_name_textChanged(const QString &)
{
    testPresetExist();
}

void MainWindow::on_spinBox_preset_mutation_valueChanged(int)
{
    testPresetExist();
}

void MainWindow::testPresetExist()
{
    const NameVersion typed{ui->lineEdit_preset_name->text(), ui->spinBox_preset_mutation->value()};
    if (typed == typedPreset)
        return;
    // Remembered even during a fill, so that the pair just loaded counts as already seen and is
    // not checked when a slot reports it again.
    typedPreset = typed;
    if (presetEditorFilling)
        return;
    const int general = matchRecords(generalPresets, typed.name, typed.version).count;
    const int client = matchRecords(clientStore.history.presets, typed.name, typed.version).count;
    const int genuine = matchRecords(genuinePresets, typed.name, typed.version).count;
    actualPreset = typed;
    // A pair found in no store is free, and the record's own stored pair is allowed too, as saving
    // under it replaces nothing else.
    if ((general == 0 && client == 0 && genuine == 0) || typed == storedPreset) {
        ui->label_preset_name_info->clear();
        presetProtected = false;
        presetOverwrite = false;
        return;
    }
    // A match in the editor's own store comes first and permits an overwrite, even if another
    // store has the pair too. With a General preset open, typing a pair that General holds sets
    // presetOverwrite; one that just the client's store holds sets presetProtected, which blocks
    // saving.
    const int own = presetType == PresetType::Genuine
            ? genuine
            : (presetType == PresetType::General ? general : client);
    if (own > 0) {
        ui->label_preset_name_info->setText(
                tr("Please change the name or version, otherwise the preset will be "
                   "overwritten."));
        presetOverwrite = true;
        presetProtected = false;
        return;
    }
    // The other store named, by the order of the rules: General before the client's, the
    // client's before the Legitimate store.
    const QString inGeneral = tr("Protected can't save - preset exist in general, please change "
                                 "name or version");
    const QString inClient = tr("Protected can't save - preset exist in client, please change "
                                "name or version");
    const QString inLegitimate = tr("Protected can't save - preset exist in legitimate, please "
                                    "change name or version");
    QString message;
    // At this point the own store has no match and at least one other does, so testing one of the
    // two others is enough to name the right one.
    switch (presetType) {
    case PresetType::General:
        message = client > 0 ? inClient : inLegitimate;
        break;
    case PresetType::Genuine:
        message = general > 0 ? inGeneral : inClient;
        break;
    default:
        message = general > 0 ? inGeneral : inLegitimate;
        break;
    }
    ui->label_preset_name_info->setText(message);
    presetProtected = true;
    presetOverwrite = false;
}

void MainWindow::savePreset()
{
    presetNumbersRefused = false;
    if (!presetLoaded || !presetEditStore)
        return;
    if (presetIsNew && actualPreset.name.isEmpty()) {
        dropNewPreset();
        return;
    }
    if (!presetGranted || presetEditStore->count == 0)
        return;
    if (presetProtected) {
        if (presetIsNew)
            dropNewPreset();
        return;
    }
    // A preset without a name could not be opened again, so an emptied name keeps what it had.
    if (actualPreset.name.isEmpty())
        return;
    int edited = editedPresetIndex();
    if (edited < 0)
        return;
    // What is shown is what the device gets: a number it would read otherwise is refused,
    // and the stored preset keeps what it had.
    const QString refusal = presetNumbersRefusal(ui->lineEdit_preset_variable->text(),
                                                 ui->lineEdit_preset_workTime->text());
    if (!refusal.isEmpty()) {
        presetNumbersRefused = true;
        hintWidgetShow(refusal);
        if (presetIsNew)
            dropNewPreset();
        return;
    }
    if (presetOverwrite
        && eraseOverwritten(*presetEditStore, actualPreset.name, actualPreset.version, edited))
        presetOverwrite = false;
    writePresetEdit(edited);
}

void MainWindow::writePresetEdit(int index)
{
    presetIsNew = false;
    Preset &preset = presetEditStore->items[index];
    preset.setModified();
    preset.setNameText(ui->lineEdit_preset_name->text());
    preset.setNotesText(ui->plainTextEdit_preset_notes->toPlainText());
    preset.setVersionInt(ui->spinBox_preset_mutation->value());
    preset.setWorkTimeText(ui->lineEdit_preset_workTime->text());
    preset.setVariableText(ui->lineEdit_preset_variable->text());
    preset.setForMachineInt(ui->comboBox_preset_forMachine->currentIndex());
    preset.setObtainedInt(ui->comboBox_preset_obtained->currentIndex());
    storedPreset = NameVersion{preset.getNameText(), preset.getVersionInt()};
    storedPresetOccurrence = occurrenceOf(*presetEditStore, index);
    savePresetStore(presetType);
}

void MainWindow::dropNewPreset()
{
    // The lookup needs presetIsNew and presetLoaded, which clearUIPreset resets, so the editor is
    // cleared last. That happens even when the record is already gone.
    const int index = editedPresetIndex();
    if (index >= 0) {
        presetEditStore->cursor = index;
        presetEditStore->eraseItem();
        // Leaving the list had already written the new record to the file.
        savePresetStore(presetType);
    }
    clearUIPreset();
}

void MainWindow::on_pushButton_preset_toProgram_clicked()
{
    savePreset();
    // Adding the stored preset instead would hide that the typed one was not kept.
    if (presetNumbersRefused)
        return;
    // The preset open in the editor, as it is stored now; the list's row may name another
    // one since the list's search was emptied. A new preset that could not be kept is gone.
    if (editedPresetIndex() < 0) {
        hintWidgetShow(tr(" ERROR: preset not saved"));
        return;
    }
    addPresetToProgram(storedPreset, presetType);
}

void MainWindow::on_pushButton_preset_copy_clicked()
{
    // Before any preset was opened there is no store to clone into.
    if (!presetEditStore)
        return;
    createPreset();
    const QString name = ui->lineEdit_preset_name->text();
    presetListStore->filterOn = 0;
    presetListStore->cursor = 0;
    int highest = -1;
    for (const Preset &preset : std::as_const(presetListStore->items)) {
        if (preset.getNameText() == name)
            highest = qMax(highest, preset.getVersionInt());
    }
    ui->spinBox_preset_mutation->setValue(highest >= 0 ? qMax(highest + 1, 1) : 0);
    presetListStore->selectItem(presetRowCursor);
    savePreset();
    readPreset();
}
