// The program tabs: the program list (tab 2) and the program editor (tab 3), with the tab
// titles of the program, client and work pages.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "infoprogramname.h"
#include "mainwindow_p.h"
#include "storefile.h"

#include <QFile>
#include <QTabBar>

namespace {

namespace ProgramColumn {
// Shows the programs of one of two stores, general or loaded client, as a filtered list, and edits
// one of them on a private copy of its lines. A selected row becomes programRowCursor; new or edit
// sets programEditStore and actualProgram, readProgram fills the fields and editorProgram, and
// saveProgram writes them back to the record found through storedProgram. The list and the editor
// hold separate store pointers, so the list can change store while a program stays open. Three
// flags, programListRefreshing, programEditorFilling and programTableRefreshing, keep the change
// slots from taking the code's own filling for user input.
enum : int { Store = 0, Name = 1, Version = 2, Notes = 3, Time = 4, Frequency = 5 };
}

// Copies the lines with what a line stores: type, preset name and version, own work time.
void copyLines(const Program &from, Program &to)
{
    to.setFilterText(QString());
    // The target gets its full size first, because the loop writes to existing entries by index.
    to.recreateItems(from.count);
    for (int i = 0; i < from.count; ++i) {
        const Command &source = from.items.at(i);
        Command &line = to.items[i];
        line.setTypeInt(source.getTypeInt());
        line.setNameText(source.getNameText());
        line.setVersionInt(source.getVersionInt());
        // A negative time is copied as it stands: it means that the line follows its preset, and
        // it must still do so after a save.
        line.setWorkTimeInt(source.getWorkTimeInt());
    }
}

// Relies on the numbering of PresetType: each kind that stands for a found preset has to lie below
// NotFound.
bool resolved(int kind)
{
    return kind < PresetType::NotFound;
}

} // namespace

// Widths for name, version, notes and time. A table 1000 wide gives v = 960 and 300, 80, 500, 80;
// one 1260 wide gives v = 1220 and 353, 80, 707, 80. At v = 1060 both name formulas give 300, so
// the column does not jump. Notes take the rest and stop at 0 in a narrow table.
QList<int> programsTableColumnWidths(int tableWidth)
{
    const int v = tableWidth - 40;
    const int name = v < 1060 ? 300 : (v - 160) / 3;
    return {name, 80, qMax(v - 160 - name, 0), 80};
}

// Widths in the order of ProgramColumn. The name grows from 300 at v = 850 to 450 at v = 1151 and
// then stays, while notes take what is left. A table 1030 wide gives v = 1000 and 90, 375, 80,
// 285, 80, 90, which add up to v.
QList<int> programTableColumnWidths(int tableWidth)
{
    const int v = tableWidth - 30;
    const int name = v < 850 ? 300 : (v <= 1151 ? (v - 250) / 2 : 450);
    return {90, name, 80, qMax(v - 340 - name, 0), 80, 90};
}

// ---------------------------------------------------------------------------------------
// Stores

Programs *MainWindow::programStoreOf(bool general)
{
    // The result points into the live store, so changes made through it need only saveProgramStore
    // to reach the disk.
    return general ? &generalPrograms : &clientStore.history.programs;
}

void MainWindow::saveProgramStore(bool general, StoreSave when)
{
    if (!general)
        saveLoadedHistory(when);
    else if (when == StoreSave::Always)
        generalPrograms.saveBase();
    else
        generalPrograms.saveBaseWhenChanged();
}

void MainWindow::readPrograms()
{
    programListRefreshing = true;
    // The list shows the client's programs as its file holds them. Every tab writes its store
    // when it is left, so the files hold what memory does, unless a write failed: then the
    // list shows what is really stored rather than edits that a restart would lose. A note
    // confirmed in the notes dialog and not yet taken goes in first, or the reload would drop
    // it.
    notesPoll();
    // A first start has no client list yet; reading it again would only warn again.
    if (QFile::exists(appSettings.getDataFolder() + QStringLiteral("clients.dat")))
        clientStore.readBase();
    if (selectLoadedClient())
        clientStore.loadHistory();
    const bool general = appSettings.getProgramsGenuine();
    (general ? ui->radioButton_programGenuine : ui->radioButton_programClient)->setChecked(true);
    programListStore = programStoreOf(general);
    // A store keeps the filter of its last search; the list shows what the box says.
    programListStore->setFilterText(ui->lineEdit_programSelection_search->text());
    programListRefreshing = false;
}

void MainWindow::savePrograms()
{
    // A long list is often left as it was, and its file then already holds it.
    saveProgramStore(appSettings.getProgramsGenuine(), StoreSave::WhenChanged);
}

void MainWindow::setProgramType(bool general)
{
    // The flag and the pointer have to change together, because saving, the store label and the
    // name check go by programType while the records are reached through programEditStore.
    programType = general;
    programEditStore = programStoreOf(general);
}

// ---------------------------------------------------------------------------------------
// The program list

void MainWindow::updateProgramsTable()
{
    const int remembered = programRowCursor;
    QTableWidget *table = ui->tableWidget_programSelection;
    if (!programListStore || programListStore->count == 0) {
        table->setRowCount(0);
        return;
    }
    const QList<int> rows = visibleRecords(*programListStore);
    // Rows far down a long list are filled when shown, from the records as they are now.
    const QList<ProgramInfo> programs = programListStore->items;
    const QString editTip = tr("Double click to edit");
    fillReadOnlyTable(table, int(rows.size()), [table, rows, programs, editTip](int row) {
        const ProgramInfo &program = programs.at(rows.at(row));
        setReadOnlyCell(table, row, 0, program.getNameText(), editTip);
        setReadOnlyCell(table, row, 1, program.getVersionText(), editTip);
        setReadOnlyCell(table, row, 2, program.getNotesText(), program.getNotesText());
        setReadOnlyCell(table, row, 3, program.getWorkTimeText());
    });
    updateProgramsTableSize();
    table->selectRow(remembered);
}

void MainWindow::showPrograms()
{
    updateProgramsTable();
}

// Also runs from the window tick while the list is visible, so the buttons follow a client being
// loaded or closed without a redraw of the table.
void MainWindow::updateProgramsTableSize()
{
    QTableWidget *table = ui->tableWidget_programSelection;
    setColumnWidths(table, programsTableColumnWidths(table->width()));
    // Without a loaded client there is no client program store to edit.
    const bool editable = !ui->radioButton_programClient->isChecked() || clientStoresEditable();
    for (QPushButton *button :
         {ui->pushButton_programSelection_new, ui->pushButton_programSelection_delete,
          ui->pushButton_programSelection_moveUp, ui->pushButton_programSelection_moveDown,
          ui->pushButton_programSelection_edit})
        button->setEnabled(editable);
}

void MainWindow::on_radioButton_programGenuine_toggled(bool)
{
    if (programListRefreshing)
        return;
    // The order matters: the save goes to the store the setting still names, then the setting
    // changes, then the other store is read. With the setting changed first, the store being left
    // would not be saved.
    savePrograms();
    appSettings.setProgramsGenuine(ui->radioButton_programGenuine->isChecked());
    readPrograms();
    updateProgramsTable();
}

void MainWindow::on_lineEdit_programSelection_search_textChanged(const QString &text)
{
    if (!programListStore)
        return;
    programListStore->setFilterText(text);
    updateProgramsTable();
}

void MainWindow::on_pushButton_programSelection_clear_clicked()
{
    // Clearing the box fires textChanged, and that slot resets the filter and redraws the list.
    ui->lineEdit_programSelection_search->clear();
}

void MainWindow::on_tableWidget_programSelection_itemSelectionChanged()
{
    programRowCursor = firstSelectedRow(ui->tableWidget_programSelection);
}

void MainWindow::on_pushButton_programSelection_new_clicked()
{
    if (!appSettings.getProgramsGenuine() && !clientStoresEditable())
        return;
    qCDebug(windowLog) << "new program";
    setProgramType(appSettings.getProgramsGenuine());
    createProgram();
    ui->MainPage->setCurrentIndex(MainTab::Program);
    // What the operator types next is the new record's name.
    ui->lineEdit_program_name->setFocus();
}

void MainWindow::createProgram()
{
    programEditStore->selectItem(programRowCursor);
    actualProgram = NameVersion();
    // This has to come before insertNewProgram, because it resets programIsNew, which readProgram
    // needs to find the new record by its index.
    clearUIProgram();
    insertNewProgram();
    readProgram();
}

void MainWindow::insertNewProgram()
{
    programEditStore->createCommand();
    programEditStore->setSignedAutorText(appSettings.operatorRecord.getNameText());
    // The new record has no name to be found by yet, so its index identifies it until the first
    // write.
    newProgramIndex = programEditStore->cursor;
    programIsNew = true;
}

void MainWindow::on_pushButton_programSelection_delete_clicked()
{
    qCDebug(windowLog) << "delete program";
    if (!programListStore)
        return;
    // When the open program was the one erased, clearing the editor turns programLoaded off, and a
    // later saveProgram writes nothing.
    if (eraseRow(*programListStore, programRowCursor, programEditStore, editedProgramIndex()))
        clearUIProgram();
    updateProgramsTable();
}

void MainWindow::on_pushButton_programSelection_moveUp_clicked()
{
    if (programListStore && moveRow(*programListStore, programRowCursor, true))
        updateProgramsTable();
}

void MainWindow::on_pushButton_programSelection_moveDown_clicked()
{
    if (programListStore && moveRow(*programListStore, programRowCursor, false))
        updateProgramsTable();
}

void MainWindow::on_pushButton_programSelection_edit_clicked()
{
    qCDebug(windowLog) << "programs select item" << programRowCursor;
    if (!programListStore)
        return;
    programListStore->selectItem(programRowCursor);
    // A row that names no program opens none, and leaves the program open in the editor with
    // the store it is saved into.
    if (!programListStore->hasCurrent())
        return;
    actualProgram = NameVersion{programListStore->getNameText(), programListStore->getVersionInt()};
    setProgramType(appSettings.getProgramsGenuine());
    readProgram();
    ui->MainPage->setCurrentIndex(MainTab::Program);
}

void MainWindow::on_tableWidget_programSelection_cellDoubleClicked(int, int column)
{
    // Only the name and version columns open the editor, the same two that carry the tip about it.
    if (column == 0 || column == 1)
        on_pushButton_programSelection_edit_clicked();
}

void MainWindow::on_pushButton_programSelection_toWork_clicked()
{
    programToWork(programRowCursor);
    ui->MainPage->setCurrentIndex(MainTab::Work);
}

// ---------------------------------------------------------------------------------------
// The program editor

void MainWindow::readProgram()
{
    if (!programEditStore || programEditStore->count == 0)
        return;
    Programs &store = *programEditStore;
    int index = programIsNew ? newProgramIndex : -1;
    if (!programIsNew && !actualProgram.name.isEmpty())
        index = recordToOpen(store, actualProgram.name, actualProgram.version);
    if (index < 0 || index >= store.count) {
        index = 0;
        actualProgram = NameVersion{store.items.at(0).getNameText(),
                                    store.items.at(0).getVersionInt()};
    }
    // Header and lines come from the record that saves go back into.
    store.cursor = index;
    const ProgramInfo &program = store.items.at(index);
    storedProgram = actualProgram;
    storedProgramOccurrence = occurrenceOf(store, index);
    updateProgramActualInfo(actualProgram.name, actualProgram.version);
    copyLines(program.program, editorProgram);

    programEditorFilling = true;
    ui->lineEdit_program_name->setText(program.getNameText());
    ui->spinBox_program_version->setValue(program.getVersionInt());
    ui->label_program_name_info->clear();
    typedProgram = NameVersion{program.getNameText(), program.getVersionInt()};
    ui->plainTextEdit_program_notes->setPlainText(program.getNotesText());
    ui->label_program_created->setText(program.getCreatedText());
    ui->label_program_modified->setText(program.getModifiedText());
    ui->label_program_totalTime->setText(program.getWorkTimeText());

    programOverwrite = false;
    // A refusal belongs to the name typed for the program that was open before.
    programProtected = false;
    programEditorFilling = false;
    setGrandedProgram(true);
    programLoaded = true;
}

int MainWindow::editedProgramIndex() const
{
    if (!programLoaded || !programEditStore)
        return -1;
    return editedRecordIndex(*programEditStore, programIsNew ? newProgramIndex : -1,
                             storedProgram.name, storedProgram.version, storedProgramOccurrence);
}

void MainWindow::showProgram()
{
    if (!programLoaded) {
        ui->tab_program->setEnabled(false);
        ui->tableWidget_program->setRowCount(0);
        return;
    }
    ui->tab_program->setEnabled(true);
    ui->label_programSelection->setText(
            StoreFile::storeWord(programType ? PresetType::General : PresetType::Client));
    updateProgramTable();
}

void MainWindow::clearUIProgram()
{
    // The flag stays set on return and is cleared by readProgram, so until a program is read,
    // field changes do not alter actualProgram.
    programEditorFilling = true;
    emptyList(editorProgram);
    setTabProgramName(QString());
    ui->label_program_status->clear();
    ui->lineEdit_program_name->setReadOnly(true);
    ui->spinBox_program_version->setReadOnly(true);
    ui->plainTextEdit_program_notes->setReadOnly(true);
    for (QPushButton *button : {ui->pushButton_program_addPreset, ui->pushButton_program_deleteLine,
                                ui->pushButton_program_moveUp, ui->pushButton_program_moveDown,
                                ui->pushButton_program_edit})
        button->setEnabled(false);
    programIsNew = false;
    programLoaded = false;
}

void MainWindow::setGrandedProgram(bool granted)
{
    // saveProgram checks this flag too, so without the grant nothing is written even if the fields
    // hold text.
    programGranted = granted;
    ui->lineEdit_program_name->setReadOnly(!granted);
    ui->spinBox_program_version->setReadOnly(!granted);
    ui->plainTextEdit_program_notes->setReadOnly(!granted);
    for (QPushButton *button : {ui->pushButton_program_addPreset, ui->pushButton_program_deleteLine,
                                ui->pushButton_program_moveUp, ui->pushButton_program_moveDown})
        button->setEnabled(granted);
}

// Callers use the result without a null check and read kind to learn whether the preset was found.
// They own fallback and have to keep it alive as long as they use the pointer.
const Preset *MainWindow::linePreset(const Command &line, Preset &fallback, int &kind)
{
    fallback.setWorkTimeText(QStringLiteral("0"));
    fallback.setVariableText(QString());
    return findPreset(fallback, line.getNameText(), line.getVersionInt(), kind);
}

void MainWindow::updateProgramTable()
{
    const int remembered = programLineRowCursor;
    QTableWidget *table = ui->tableWidget_program;
    programTableRefreshing = true;
    // The cells are rewritten in place: a line's time edit rebuilds the table while the cell's
    // editor is still handing its text over, and removing the rows would take that editor
    // from the view under it.
    table->setRowCount(editorProgram.count);
    if (editorProgram.count == 0) {
        programTableRefreshing = false;
        return;
    }
    int total = 0;
    for (int row = 0; row < editorProgram.count; ++row) {
        const Command &line = editorProgram.items.at(row);
        QString store;
        QString notes;
        QString time;
        QString frequency;
        bool timeEditable = false;
        if (line.getTypeInt() == RecordType::Preset) {
            Preset fallback;
            int kind = PresetType::NotFound;
            const Preset *preset = linePreset(line, fallback, kind);
            const int ownMinutes = line.getWorkTimeInt();
            notes = preset->getNotesText();
            timeEditable = true;
            if (resolved(kind)) {
                store = StoreFile::storeWord(kind);
                frequency = preset->getVariableText();
                const int presetMinutes = preset->getWorkTimeInt();
                if (ownMinutes < 0) {
                    time = QString::number(presetMinutes);
                    // A preset without a work time adds nothing.
                    total += qMax(presetMinutes, 0);
                } else {
                    time = QStringLiteral("%1 (%2)").arg(ownMinutes).arg(presetMinutes);
                    total += ownMinutes;
                }
            } else {
                total += qMax(ownMinutes, 0);
            }
        }
        rewriteCell(table, row, ProgramColumn::Store, store);
        rewriteCell(table, row, ProgramColumn::Name, line.getNameText());
        rewriteCell(table, row, ProgramColumn::Version, line.getVersionText());
        rewriteCell(table, row, ProgramColumn::Notes, notes);
        rewriteCell(table, row, ProgramColumn::Time, time,
                    timeEditable ? tr("Double click to change time") : QString());
        QTableWidgetItem *timeCell = table->item(row, ProgramColumn::Time);
        const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        timeCell->setFlags(timeEditable ? readOnly | Qt::ItemIsEditable : readOnly);
        rewriteCell(table, row, ProgramColumn::Frequency, frequency);
        qCDebug(windowLog) << "program" << line.getNameText();
    }
    ui->label_program_totalTime->setText(QString::number(total));
    programTotalTime = total;
    programTableRefreshing = false;
    table->selectRow(remembered);
}

void MainWindow::updateProgramTableSize()
{
    QTableWidget *table = ui->tableWidget_program;
    setColumnWidths(table, programTableColumnWidths(table->width()));
}

void MainWindow::on_tableWidget_program_itemSelectionChanged()
{
    programLineRowCursor = firstSelectedRow(ui->tableWidget_program);
    qCDebug(windowLog) << "program_row" << programLineRowCursor;
}

void MainWindow::on_tableWidget_program_cellChanged(int row, int column)
{
    if (programTableRefreshing)
        return;
    const int remembered = programLineRowCursor;
    if (editorProgram.count == 0)
        return;
    editorProgram.selectItem(row);
    // The column needs no check: time cells are the only ones the user can edit, and changes made
    // by code are caught by the flag above.
    QTableWidgetItem *cell = ui->tableWidget_program->item(row, column);
    if (!editorProgram.hasCurrent() || !cell)
        return;
    Command &line = editorProgram.items[editorProgram.cursor];
    Preset fallback;
    int kind = PresetType::NotFound;
    const Preset *preset = linePreset(line, fallback, kind);
    if (!resolved(kind)) {
        // A line without its preset has no time to change.
        programTableRefreshing = true;
        // Setting the text fires this slot again, hence the flag around it.
        cell->setText(QString());
        programTableRefreshing = false;
        return;
    }
    int presetMinutes = -1;
    StoreFile::parseInt(preset->getWorkTimeText(), presetMinutes);
    int minutes = 0;
    // Typing the preset's own minutes makes the line follow the preset again: with a preset of 20,
    // typing 20 stores -1 and typing 15 stores 15. Text that is not a number leaves the line
    // alone, and the redraw brings back the old display.
    if (StoreFile::parseInt(cell->text().trimmed(), minutes))
        line.setWorkTimeInt(minutes == presetMinutes ? -1 : minutes);
    updateProgramTable();
    ui->tableWidget_program->selectRow(remembered);
}

void MainWindow::on_pushButton_program_moveUp_clicked()
{
    if (editorProgram.count == 0)
        return;
    // Only the editor's copy is reordered; the stored program keeps its order until it is saved.
    moveRow(editorProgram, programLineRowCursor, true);
    updateProgramTable();
}

void MainWindow::on_pushButton_program_moveDown_clicked()
{
    if (editorProgram.count == 0)
        return;
    moveRow(editorProgram, programLineRowCursor, false);
    updateProgramTable();
}

void MainWindow::on_pushButton_program_deleteLine_clicked()
{
    // The editor's own lines decide, whichever store the list shows.
    if (editorProgram.count == 0)
        return;
    qCDebug(windowLog) << "delete program";
    const int row = qMax(programLineRowCursor, 0);
    // The cursor may point past the last line, and then nothing is erased.
    if (row < editorProgram.count) {
        editorProgram.cursor = row;
        editorProgram.eraseItemDB();
    }
    updateProgramTable();
}

void MainWindow::on_pushButton_program_addPreset_clicked()
{
    ui->MainPage->setCurrentIndex(MainTab::Presets);
}

void MainWindow::on_lineEdit_program_name_textChanged(const QString &)
{
    testProgramExist();
    // While a name is refused, the tab keeps the title it had before.
    if (!programProtected)
        updateProgramActualInfo(actualProgram.name, actualProgram.version);
}

void MainWindow::on_spinBox_program_version_valueChanged(int)
{
    testProgramExist();
    if (!programProtected)
        updateProgramActualInfo(actualProgram.name, actualProgram.version);
}

// Sorts a typed name and version into free, overwriting or refused. saveProgram acts on the two
// flags set here.
void MainWindow::testProgramExist()
{
    const NameVersion typed{ui->lineEdit_program_name->text(), ui->spinBox_program_version->value()};
    if (typed == typedProgram)
        return;
    // Recorded even while the editor is being filled, so that the loaded pair counts as known and
    // is not checked again.
    typedProgram = typed;
    if (programEditorFilling)
        return;
    const int general = matchRecords(generalPrograms, typed.name, typed.version).count;
    const int client = matchRecords(clientStore.history.programs, typed.name, typed.version).count;
    // Set before the result is known, so it may hold a refused name; programProtected is what then
    // stops the save.
    actualProgram = typed;
    // The program's own stored name is no clash, so typing it back lifts an earlier warning.
    if ((general == 0 && client == 0) || typed == storedProgram) {
        ui->label_program_name_info->clear();
        programProtected = false;
        programOverwrite = false;
        return;
    }
    // The editor's own store is asked first. For a general program, a name found in both stores
    // gives the overwrite warning, and one found only among the client's programs is refused.
    if ((programType ? general : client) > 0) {
        ui->label_program_name_info->setText(
                tr("Please change the name or version, otherwise the program will be "
                   "overwritten."));
        programOverwrite = true;
        programProtected = false;
        return;
    }
    ui->label_program_name_info->setText(
            programType ? tr("Protected can't save - program exist in clients, please change "
                             "name or version")
                        : tr("Protected can't save - program exist in general, please change "
                             "name or version"));
    programProtected = true;
    programOverwrite = false;
}

void MainWindow::updateProgramActualInfo(const QString &name, int version)
{
    // A program named Test with version 2 gives the title "Test.v.2".
    setTabProgramName(name.isEmpty() ? QString()
                                     : name + QStringLiteral(".v.") + QString::number(version));
}

void MainWindow::saveProgram()
{
    if (!programLoaded || !programEditStore)
        return;
    // A new program already has a record in the store, so leaving it unnamed means removing that
    // record, not just skipping the save.
    if (programIsNew && actualProgram.name.isEmpty()) {
        dropNewProgram();
        return;
    }
    if (!programGranted || programEditStore->count == 0)
        return;
    // A refused name removes a new program, while an existing one keeps its last saved state.
    if (programProtected) {
        if (programIsNew)
            dropNewProgram();
        return;
    }
    // An existing program whose name was emptied keeps what it had.
    if (actualProgram.name.isEmpty())
        return;
    int edited = editedProgramIndex();
    if (edited < 0)
        return;
    // Records holding the typed name go before the write. Afterwards the edited record has the
    // same name and version and could not be told from them by these.
    if (programOverwrite
        && eraseOverwritten(*programEditStore, actualProgram.name, actualProgram.version, edited))
        programOverwrite = false;
    writeProgramEdit(edited);
}

void MainWindow::writeProgramEdit(int index)
{
    programIsNew = false;
    ProgramInfo &program = programEditStore->items[index];
    copyLines(editorProgram, program.program);
    program.setWorkTimeText(editorProgram.count > 0 ? QString::number(programTotalTime)
                                                    : QStringLiteral("0"));
    program.setNameText(ui->lineEdit_program_name->text());
    program.setVersionInt(ui->spinBox_program_version->value());
    program.setNotesText(ui->plainTextEdit_program_notes->toPlainText());
    program.setModified();
    actualProgram = NameVersion{program.getNameText(), program.getVersionInt()};
    storedProgram = actualProgram;
    storedProgramOccurrence = occurrenceOf(*programEditStore, index);
    saveProgramStore(programType);
}

void MainWindow::dropNewProgram()
{
    // Taken before clearUIProgram, which turns programLoaded off and would make this search return
    // -1.
    const int index = editedProgramIndex();
    if (index >= 0) {
        programEditStore->cursor = index;
        programEditStore->eraseItemDB();
        // Leaving the list had already written the new record to the file.
        saveProgramStore(programType);
    }
    clearUIProgram();
}

void MainWindow::on_pushButton_program_programToWork_clicked()
{
    if (actualProgram.name.isEmpty()) {
        programNameDialog->show();
        return;
    }
    // The lines on screen cannot be saved under a name that the other store holds, and the
    // program as stored is not what the editor shows: nothing goes to work.
    if (programProtected) {
        hintWidgetShow(ui->label_program_name_info->text());
        return;
    }
    saveProgram();
    // The program open in the editor goes to work as it now stands in its store, whichever
    // store and search the list shows.
    const int index = editedProgramIndex();
    if (index < 0)
        return;
    sendProgramToWork(&programEditStore->items.at(index),
                      programType ? PresetType::General : PresetType::Client);
    ui->MainPage->setCurrentIndex(MainTab::Work);
}

void MainWindow::setTabProgramName(const QString &name)
{
    setTabTitle(MainTab::Program, tr("Program") + QLatin1Char('\n'), name);
}

void MainWindow::setTabWorkName(const QString &name)
{
    setTabTitle(MainTab::Work, name.isEmpty() ? tr("Work") : tr("Work") + QLatin1Char('\n'), name);
}

void MainWindow::setTabTitle(int tab, const QString &prefix, const QString &name)
{
    // The tab bar has no scroll buttons, so its titles set the window's least width: a long
    // name is cut short on its tab and shown whole in the tab's tool tip.
    QTabBar *bar = ui->MainPage->tabBar();
    const QString shown = bar->fontMetrics().elidedText(name, Qt::ElideRight, maxTabNameWidth);
    // An ampersand of the name would make the letter after it the tab's shortcut.
    ui->MainPage->setTabText(
            tab, prefix + QString(shown).replace(QLatin1Char('&'), QLatin1String("&&")));
    ui->MainPage->setTabToolTip(tab, shown == name ? QString() : plainToolTip(name));
}
