// The client tabs: the client list (tab 0) and the loaded client with its history (tab 1).

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "codes.h"
#include "dialognotes.h"
#include "mainwindow_p.h"

#include <QColor>
#include <QTableWidgetItem>

namespace {

// Column widths of the client table for the table's width.
QList<int> clientsTableColumnWidths(int tableWidth)
{
    const int width = tableWidth - 40;
    int address = 400;
    if (width < 750)
        address = 250;
    else if (width <= 1202)
        address = width / 3;
    return {250, address, qMax(width - 250 - address, 300)};
}

QList<int> historyTableColumnWidths(int tableWidth)
{
    return {100, qMax(tableWidth - 150, 300)};
}

// The background of a note's colour code; none for white, 6 and any other code.
QColor noteBackground(int code)
{
    switch (code) {
    case NoteColor::Red:
        return QColor(255, 200, 200);
    case NoteColor::Yellow:
        return QColor(255, 255, 200);
    case NoteColor::Green:
        return QColor(200, 255, 200);
    case NoteColor::StartedProgram:
        return QColor(255, 180, 180);
    case NoteColor::StartedPreset:
        return QColor(220, 140, 140);
    default:
        return QColor();
    }
}

void setBackground(QTableWidgetItem *cell, int code)
{
    const QColor background = noteBackground(code);
    if (background.isValid())
        cell->setBackground(background);
}

QString nameVersion(const Note &note)
{
    return note.getNoteText() + QStringLiteral(".v.") + QString::number(note.getVersionInt());
}

// The name and version of a preset note, with its minutes when it has a time.
QString presetText(const Note &note)
{
    const int minutes = note.getWorkTimeInt();
    if (minutes <= 0)
        return nameVersion(note);
    return nameVersion(note) + QStringLiteral(".tim:") + QString::number(minutes);
}

QString presetToolTip(const Note &note)
{
    return MainWindow::tr("Double click to load preset %1 to client program, preset, not "
                          "implemented yet")
            .arg(nameVersion(note));
}

// The "Notes" column of a note's row, or none for a record type that has no such cell.
QTableWidgetItem *historyNoteCell(const Note &note)
{
    switch (note.getTypeInt()) {
    case RecordType::Preset:
        return readOnlyCell(QStringLiteral("pre: ") + presetText(note), presetToolTip(note));
    case RecordType::Program:
        return readOnlyCell(QStringLiteral("pro: ") + nameVersion(note),
                            MainWindow::tr("Double click to load program %1 to client program, not "
                                           "implemented yes")
                                    .arg(nameVersion(note)));
    case RecordType::Notes: {
        QTableWidgetItem *cell = readOnlyCell(note.getNoteText(),
                                              MainWindow::tr("Double click to edit"));
        // Only the three colours that the notes dialog offers tint the text.
        const int code = note.getColorInt();
        if (code >= NoteColor::Red && code <= NoteColor::Green)
            setBackground(cell, code);
        return cell;
    }
    case RecordType::PresetNote:
        return readOnlyCell(QStringLiteral(" - ") + presetText(note), presetToolTip(note));
    default:
        return nullptr;
    }
}

void emptyHistory(History &history)
{
    emptyList(history.notes);
    emptyList(history.presets);
    emptyList(history.programs);
}

} // namespace

int noteIndex(const Notes &notes, quint64 noteId)
{
    for (int index = 0; index < notes.count; ++index) {
        if (notes.items.at(index).getNoteId() == noteId)
            return index;
    }
    return -1;
}

int MainWindow::loadedClientIndex() const
{
    if (loadedClient.file.isEmpty())
        return -1;
    for (int index = 0; index < clientStore.count; ++index) {
        if (clientStore.items.at(index).getFileNameText() == loadedClient.file)
            return index;
    }
    return -1;
}

bool MainWindow::selectLoadedClient()
{
    const int index = loadedClientIndex();
    clientStore.cursor = index < 0 ? clientStore.count : index;
    return index >= 0;
}

bool MainWindow::clientStoresEditable() const
{
    return clientLoaded && !ui->lineEdit_client_name->text().isEmpty();
}

bool MainWindow::saveLoadedHistory(StoreSave when)
{
    if (!selectLoadedClient())
        return false;
    return when == StoreSave::Always ? clientStore.saveHistory()
                                     : clientStore.saveHistoryWhenChanged();
}

void MainWindow::unloadClient()
{
    clientStore.cursor = clientStore.count;
    loadedClient = ClientKey();
    clientIsNew = false;
    emptyHistory(clientStore.history);
    clearUIClient();
    setTabClientName(QString());
}

void MainWindow::readClient()
{
    if (clientStore.count == 0)
        return;
    clientExists = false;
    // A client without a name is opened only as the new one; none that was chosen, or one
    // that is gone, loads nothing, and another client's history is never taken for it.
    if ((!clientIsNew && loadedClient.name.isEmpty()) || !selectLoadedClient()) {
        unloadClient();
        return;
    }
    if (!clientIsNew)
        clientStore.loadHistory();
    const QString name = clientStore.getNameText();
    loadedClient.name = name;
    setTabClientName(name);
    // The name box's check finds the client's own stored name: no collision.
    ui->lineEdit_client_name->setText(name);
    ui->plainTextEdit_client_notes1->setPlainText(clientStore.getNotes1Text());
    ui->plainTextEdit_client_notes2->setPlainText(clientStore.getNotes2Text());
    ui->label_client_name_info->clear();
    clientLoaded = true;
}

void MainWindow::saveClient()
{
    if (clientStore.count == 0 || !clientLoaded)
        return;
    const bool present = selectLoadedClient();
    const QString typedName = ui->lineEdit_client_name->text();
    if (clientIsNew && (loadedClient.name.isEmpty() || clientExists || typedName.isEmpty())) {
        // A new client that has no name it could be saved under is dropped again.
        if (present) {
            clientStore.deleteHistory();
            clientStore.eraseItemDB();
            clientStore.saveBase();
        }
        unloadClient();
        loadedClient = previousClient;
        readClient();
        return;
    }
    clientIsNew = false;
    if (!present) {
        unloadClient();
        return;
    }
    if (clientExists) {
        // The typed name is another client's: this page's edits are dropped.
        clientStore.loadHistory();
        return;
    }
    clientStore.saveHistory();
    // An emptied name box keeps the stored name.
    const QString name = typedName.isEmpty() ? clientStore.getNameText() : typedName;
    loadedClient.name = name;
    setTabClientName(name);
    clientStore.items[clientStore.cursor].setNameText(name);
    clientStore.setNotes1Text(ui->plainTextEdit_client_notes1->toPlainText());
    clientStore.setNotes2Text(ui->plainTextEdit_client_notes2->toPlainText());
    clientStore.saveBase();
    if (typedName.isEmpty())
        ui->lineEdit_client_name->setText(name);
}

void MainWindow::testClientExist()
{
    const QString text = ui->lineEdit_client_name->text();
    // The loaded client's own name as stored is never a collision, whoever else has it.
    const int loaded = loadedClientIndex();
    const QString storedName = loaded < 0 ? QString() : clientStore.items.at(loaded).getNameText();
    if (text.isEmpty()) {
        ui->label_client_name_info->setText(
                tr("Will not be saved, empty name, please enter a name"));
        clientExists = false;
    } else if (text == storedName || matchRecords(clientStore, text, 0).count == 0) {
        ui->label_client_name_info->clear();
        loadedClient.name = text;
        setTabClientName(text);
        clientExists = false;
    } else {
        ui->label_client_name_info->setText(
                tr("Will not be saved, client exist, please change name"));
        clientExists = true;
    }
}

void MainWindow::createClient()
{
    previousClient = loadedClient;
    clientStore.createItem();
    loadedClient = ClientKey{clientStore.getFileName(), clientStore.getNameText()};
    // The file path stays until the history is next loaded or saved for the current client.
    emptyHistory(clientStore.history);
    clearUIPreset();
    clearUIProgram();
    clientIsNew = true;
    readClient();
}

void MainWindow::clearUIClient()
{
    ui->lineEdit_client_name->clear();
    ui->plainTextEdit_client_notes1->clear();
    ui->plainTextEdit_client_notes2->clear();
    ui->label_client_name_info->clear();
    ui->tableWidget_clientHistory->setRowCount(0);
    clientLoaded = false;
}

void MainWindow::setTabClientName(const QString &name)
{
    setTabTitle(MainTab::Client, tr("Client") + QLatin1Char('\n'), name);
}

void MainWindow::updateClientsTable()
{
    QTableWidget *table = ui->tableWidget_clientSelection;
    const int remembered = clientRowCursor;
    if (clientStore.count == 0) {
        table->setRowCount(0);
        return;
    }
    // The walk leaves the cursor past the last client; selectLoadedClient puts it back.
    const QList<int> rows = visibleRecords(clientStore);
    // Rows far down a long list are filled when shown, from the records as they are now.
    const QList<Client> clients = clientStore.items;
    const QString editTip = tr("Double click to edit");
    fillReadOnlyTable(table, int(rows.size()), [table, rows, clients, editTip](int row) {
        const Client &client = clients.at(rows.at(row));
        setReadOnlyCell(table, row, 0, client.getNameText(), editTip);
        setReadOnlyCell(table, row, 1, client.getNotes1Text(), client.getNotes1Text());
        setReadOnlyCell(table, row, 2, client.getNotes2Text(), client.getNotes2Text());
    });
    updateClientsTableSize();
    table->selectRow(remembered);
}

void MainWindow::updateClientsTableSize()
{
    QTableWidget *table = ui->tableWidget_clientSelection;
    setColumnWidths(table, clientsTableColumnWidths(table->width()));
}

void MainWindow::updateHistoryTable()
{
    QTableWidget *table = ui->tableWidget_clientHistory;
    const int remembered = historyRowCursor;
    // Rows differ in which cells they have, so none is reused.
    table->setRowCount(0);
    historyFittedWidth = -1;
    // One delegate serves every rebuild; the table owns it.
    if (!dynamic_cast<notesColorDelegate *>(table->itemDelegate()))
        table->setItemDelegate(new notesColorDelegate(table));
    Notes &notes = clientStore.history.notes;
    if (notes.count == 0)
        return;
    const QList<int> rows = visibleRecords(notes);
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const Note &note = notes.items.at(rows.at(row));
        // The items of a run stand below their program without a date of their own.
        if (note.getTypeInt() != RecordType::PresetNote) {
            QTableWidgetItem *date = readOnlyCell(note.getCreatedText());
            setBackground(date, note.getColorInt());
            table->setItem(row, 0, date);
        }
        if (QTableWidgetItem *text = historyNoteCell(note))
            table->setItem(row, 1, text);
    }
    updateHistoryTableSize();
    table->selectRow(remembered);
}

void MainWindow::updateHistoryTableSize()
{
    QTableWidget *table = ui->tableWidget_clientHistory;
    const QList<int> widths = historyTableColumnWidths(table->width());
    setColumnWidths(table, widths);
    // Fitting a row measures its note; the window tick asks four times a second, so only a
    // rebuild or another width fits a long history again.
    if (widths.at(1) == historyFittedWidth)
        return;
    historyFittedWidth = widths.at(1);
    table->resizeRowsToContents();
}

void MainWindow::showClients()
{
    updateClientsTable();
}

void MainWindow::showClient()
{
    if (clientLoaded)
        updateHistoryTable();
}

void MainWindow::setHistoryCursor()
{
    clientStore.history.notes.selectItem(historyRowCursor);
}

void MainWindow::saveClients()
{
    clientStore.saveBase();
}

void MainWindow::on_tableWidget_clientSelection_itemSelectionChanged()
{
    clientRowCursor = firstSelectedRow(ui->tableWidget_clientSelection);
}

void MainWindow::on_lineEdit_clientSelection_search_textChanged(const QString &text)
{
    qCDebug(windowLog).noquote() << "filter" << text;
    clientStore.setFilterText(text);
    updateClientsTable();
}

void MainWindow::on_pushButton_clientSelection_clear_clicked()
{
    ui->lineEdit_clientSelection_search->clear();
}

void MainWindow::on_pushButton_clientSelection_new_clicked()
{
    clientStore.selectItem(clientRowCursor);
    createClient();
    clearUIPreset();
    clearUIProgram();
    ui->MainPage->setCurrentIndex(MainTab::Client);
    // What the operator types next is the new record's name.
    ui->lineEdit_client_name->setFocus();
}

void MainWindow::on_pushButton_clientSelection_delete_clicked()
{
    clientStore.selectItem(clientRowCursor);
    if (clientStore.hasCurrent()) {
        // Compared by history file, which no two clients share, rather than by name.
        const bool loaded = clientStore.cursor == loadedClientIndex();
        clientStore.deleteHistory();
        clientStore.eraseItemDB();
        clientStore.saveBase();
        if (loaded) {
            unloadClient();
            clearUIPreset();
            clearUIProgram();
        }
    }
    updateClientsTable();
}

void MainWindow::on_pushButton_clientSelection_moveUp_clicked()
{
    if (moveRow(clientStore, clientRowCursor, true))
        updateClientsTable();
}

void MainWindow::on_pushButton_clientSelection_moveDown_clicked()
{
    if (moveRow(clientStore, clientRowCursor, false))
        updateClientsTable();
}

void MainWindow::on_pushButton_clientSelection_edit_clicked()
{
    // The row's own client, by its history file: another client may have the same name.
    clientStore.selectItem(clientRowCursor);
    loadedClient = ClientKey{clientStore.getFileName(), clientStore.getNameText()};
    readClient();
    clearUIPreset();
    clearUIProgram();
    ui->MainPage->setCurrentIndex(MainTab::Client);
}

void MainWindow::on_tableWidget_clientSelection_cellDoubleClicked(int, int)
{
    on_pushButton_clientSelection_edit_clicked();
}

void MainWindow::on_lineEdit_client_name_textChanged(const QString &)
{
    testClientExist();
}

void MainWindow::on_tableWidget_clientHistory_itemSelectionChanged()
{
    historyRowCursor = firstSelectedRow(ui->tableWidget_clientHistory);
}

void MainWindow::on_lineEdit_history_search_textChanged(const QString &text)
{
    clientStore.history.notes.setFilterText(text);
    updateHistoryTable();
}

void MainWindow::on_pushButton_history_clear_clicked()
{
    ui->lineEdit_history_search->clear();
}

quint64 MainWindow::noteIdAtRow(int row)
{
    // The row of the table as it shows the notes, through the search filter.
    Notes &notes = clientStore.history.notes;
    if (notes.count == 0)
        return 0;
    notes.selectItem(row);
    return notes.hasCurrent() ? notes.items.at(notes.cursor).getNoteId() : 0;
}

void MainWindow::openNotesDialog(int index)
{
    const Note &note = clientStore.history.notes.items.at(index);
    notesDialogNote = DialogNote{loadedClient.file, note.getNoteId()};
    notesDialog->setParam(note.getNoteText(), note.getCreatedText(), note.getColorInt());
    notesDialog->show();
}

void MainWindow::on_pushButton_history_new_clicked()
{
    // Without a loaded client the note could be saved nowhere.
    if (!clientLoaded)
        return;
    // The selected row's note, taken before a result still pending goes into its own note
    // and rebuilds the table.
    const quint64 selected = noteIdAtRow(historyRowCursor);
    notesPoll();
    Notes &notes = clientStore.history.notes;
    if (notes.count > 0) {
        const int index = noteIndex(notes, selected);
        if (index >= 0)
            notes.cursor = index;
        else
            notes.selectItem(historyRowCursor);
    }
    clientStore.history.createRecord(RecordType::Notes);
    const int created = notes.cursor;
    saveLoadedHistory();
    // The rows must name the notes they show, the new one included, whatever the dialog ends
    // with.
    updateHistoryTable();
    openNotesDialog(created);
}

void MainWindow::on_pushButton_history_edit_clicked()
{
    // The selected row's own note; the filter stays on, as the table shows it.
    const quint64 selected = noteIdAtRow(historyRowCursor);
    if (selected == 0)
        return;
    notesPoll();
    const int index = noteIndex(clientStore.history.notes, selected);
    if (index < 0 || clientStore.history.notes.items.at(index).getTypeInt() != RecordType::Notes)
        return;
    openNotesDialog(index);
}

void MainWindow::on_tableWidget_clientHistory_cellDoubleClicked(int, int)
{
    on_pushButton_history_edit_clicked();
}

void MainWindow::on_pushButton_history_moveUp_clicked()
{
    if (moveRow(clientStore.history.notes, historyRowCursor, true))
        updateHistoryTable();
}

void MainWindow::on_pushButton_history_moveDown_clicked()
{
    if (moveRow(clientStore.history.notes, historyRowCursor, false))
        updateHistoryTable();
}

void MainWindow::on_pushButton_history_delete_clicked()
{
    Notes &notes = clientStore.history.notes;
    if (notes.count > 0) {
        notes.selectItem(historyRowCursor);
        notes.eraseItemDB();
    }
    if (historyRowCursor > 0)
        --historyRowCursor;
    updateHistoryTable();
}

void MainWindow::on_pushButton_history_toWork_clicked()
{
    Notes &notes = clientStore.history.notes;
    if (notes.count > 0)
        notes.selectItem(historyRowCursor);
    qCDebug(windowLog).noquote() << QStringLiteral("to work on cursor %1name:%2")
                                            .arg(historyRowCursor)
                                            .arg(notes.getNoteText());
    switch (notes.getTypeInt()) {
    case RecordType::Program: {
        // The General store's own index, not a row of the program list's filtered view;
        // -1 (none) and -2 (several) name no program to send.
        const int index = generalPrograms.findProgramIndex(notes.getNoteText(),
                                                           notes.getVersionInt());
        if (index >= 0)
            sendProgramToWork(&generalPrograms.items.at(index), PresetType::General);
        break;
    }
    case RecordType::PresetNote: {
        savedWork.findFirstItem();
        savedWork.createItem();
        WorkItem &item = savedWork.items[savedWork.cursor];
        item.setTypeInt(RecordType::Preset);
        item.setNameText(notes.getNoteText());
        item.setVersionInt(notes.getVersionInt());
        item.setWorkTimeInt(notes.getWorkTimeInt());
        savedWork.setModified(false);
        savedWork.saveBase();
        break;
    }
    default:
        break;
    }
}
