/*
 * Drives the client list, the client page and its history table through the widgets of a real main
 * window, working on store files seeded for each test. A test writes its clients, histories and
 * other stores through the fixture, opens the window, and then selects rows, clicks, types and
 * switches tabs. Seeding has to come before the opening, because the window starts from those
 * files. The results are compared in up to three places: the widgets, the window's memory through
 * the probe, and the files as read back by fresh store objects. Leaving a page or reaching the
 * next window tick is what triggers much of the saving, so the order of tab switches and ticks is
 * part of what is tested.
 */
#include "codes.h"
#include "dialognotes.h"
#include "windowfixture.h"

#include <QApplication>
#include <QColor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr quint16 discoveryPort = 21170;

// These two are compared letter by letter with the label beside the name box, so a change of
// wording in the window has to be made here as well.
const QString clashText = QStringLiteral("Will not be saved, client exist, please change name");
const QString emptyNameText = QStringLiteral("Will not be saved, empty name, please enter a name");
// writeNotes() puts this on each seeded note in place of the creation time, which lets
// historyRowTexts() compare the date column with a fixed text.
const QString stamp = QStringLiteral("01.02.2024 10:30");

// One note of a seeded history.
struct NoteSeed
{
    // Seeds are written as brace lists, so the order of the fields matters. Trailing ones may be
    // left out: {RecordType::Notes, "Other"} gives version 0, 0 minutes and colour 0.
    int type = RecordType::Notes;
    QString text;
    int version = 0;
    int minutes = 0;
    int color = 0;
};

} // namespace

// Qt Test runs the private slots one after another. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row, with init() before and cleanup() after each
// row, so rows share no window and no files through the fixture.
class TestMainWindowClients : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newClientLeftUnnamedIsDropped_data();
    void newClientLeftUnnamedIsDropped();
    void newClientWithNameIsSaved();
    void emptiedNameIsRefused_data();
    void emptiedNameIsRefused();
    void clashingNameShowsLabelAndSavesNothing();
    void renameKeepsHistoryFile();
    void deletedClientHistoryIsGone_data();
    void deletedClientHistoryIsGone();
    void clientMoves_data();
    void clientMoves();
    void editOnRowWithoutClientUnloads();
    void sameNamedClientsKeepTheirOwnHistory();
    void clientWithRefusedRenameIsReadAgain();
    void historySaveAfterSearchGoesToLoadedClient();
    void historyRowTexts_data();
    void historyRowTexts();
    void markupInStoredTextsShowsAsWritten();
    void entitiesInStoredTextsShowAsWritten();
    void newNotes_data();
    void newNotes();
    void notesEditOnUpperOfEqualNotes();
    void notesEditKeepsFilterAndTableInStep();
    void noteMovedPastAHiddenNoteStaysSelected();
    void notesConfirmedWithinOneTick();
    void notesConfirmedBeforeTheTick_data();
    void notesConfirmedBeforeTheTick();
    void renewSendsHistoryRecordToWork();
    void clientTableWidths_data();
    void clientTableWidths();
    void historyTableWidths_data();
    void historyTableWidths();
    void historyRowsAreFittedOncePerWidth();
    void tabLeavesTheAddress();

private:
    // Writes the clients with one history file each (the texts as Notes records) and opens
    // the window; the first client is loaded.
    QList<Client> openWith(const QStringList &names, const QList<QStringList> &notes = {});
    // Anna (loaded) and Bert, with the notes "a1" and "b1".
    QList<Client> openAnnaAndBert();
    // Writes the history directly, with type, version, time and colour, where openWith() takes
    // just texts. It has to run before the window opens, and the client itself still has to be
    // written with writeClients().
    void writeNotes(const Client &client, const QList<NoteSeed> &notes);
    QString historyFile(const Client &client) const;
    QStringList storedNames() const;
    QList<Client> storedClients() const;
    // Gives the note texts as they are on disk, or the single text "<no file>" if the history file
    // is missing or cannot be read.
    QStringList storedNotes(const Client &client) const;
    QStringList memoryNotes();
    QStringList tableColumn(const char *table, int column) const;
    QLineEdit *nameBox() const;
    QString nameLabel() const;
    void click(const char *button) const;
    void selectRow(const char *table, int row) const;
    // Opens the client of the list's row on the client page.
    void editClient(int row) const;
    // Shows the notes dialog through the button and checks that it is open.
    DialogNotes *openNotesDialog(const char *button);
    void finishDialog(DialogNotes *dialog, QDialogButtonBox::StandardButton button);

    // Replaced by init() and released by cleanup(). Pointers taken from it, such as the dialog or
    // a table, are valid within one test row.
    std::unique_ptr<WindowFixture> fixture;
};

void TestMainWindowClients::init()
{
    // Any warning logged during a test fails it. Qt Test forgets the pattern after each test
    // function, so it is set again here each time.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    // A failure here returns from init(), and Qt Test then skips the test function instead of
    // running it on a broken fixture.
    QVERIFY(fixture->isValid());
    // Comes first so that a test may write over the stores it cares about and leave the others
    // empty.
    fixture->seedEmptyStores();
}

void TestMainWindowClients::cleanup()
{
    // Without this the next init() would build its new fixture while the old one is still alive,
    // since the assignment destroys the old object last. Both would then hold the same port
    // number.
    fixture.reset();
}

// Returns the very records that were written. Their file names are what historyFile(),
// storedNotes() and the byte comparisons use to find each client's history later, even after a
// rename or a delete.
QList<Client> TestMainWindowClients::openWith(const QStringList &names,
                                              const QList<QStringList> &notes)
{
    QList<Client> clients;
    for (const QString &name : names)
        clients.append(WindowFixture::client(name));
    fixture->writeClients(clients);
    // value(i) gives an empty list where no notes were passed, so each client gets a history file
    // even when the notes argument is shorter than the names or left out.
    for (int i = 0; i < clients.size(); ++i)
        fixture->writeHistory(clients.at(i), notes.value(i));
    fixture->open();
    return clients;
}

QList<Client> TestMainWindowClients::openAnnaAndBert()
{
    return openWith({QStringLiteral("Anna"), QStringLiteral("Bert")}, {{"a1"}, {"b1"}});
}

void TestMainWindowClients::writeNotes(const Client &client, const QList<NoteSeed> &notes)
{
    History history;
    // The name is set without its ending, while historyFile() appends ".dat" to the same text to
    // find the file on disk.
    history.setFilename(fixture->dataPath() + client.getFileNameText());
    for (const NoteSeed &seed : notes) {
        // The cursor is put behind the last record so that the seeds keep their order: it is 0 for
        // the first seed and 1 for the second. The setters below take no index and work on the
        // record that createRecord() has just made.
        history.notes.cursor = history.notes.count;
        history.createRecord(seed.type);
        history.notes.setNoteText(seed.text);
        history.notes.setVersionInt(seed.version);
        history.notes.setWorkTimeInt(seed.minutes);
        history.notes.setColorInt(seed.color);
        history.notes.setCreatedText(stamp);
    }
    // In a helper, a failed QVERIFY returns from the helper alone. The calling test runs on,
    // though it is already marked as failed.
    QVERIFY(history.saveBase());
}

QString TestMainWindowClients::historyFile(const Client &client) const
{
    return fixture->dataFile(client.getFileNameText() + QStringLiteral(".dat"));
}

// Reads the client list with a store object of its own, so the result shows what is on disk now
// and the window's own list is not touched. Each call reads the file again.
QList<Client> TestMainWindowClients::storedClients() const
{
    Clients store;
    store.initBase(fixture->dataPath());
    store.readBase();
    return store.items;
}

QStringList TestMainWindowClients::storedNames() const
{
    QStringList names;
    for (const Client &client : storedClients())
        names.append(client.getNameText());
    return names;
}

QStringList TestMainWindowClients::storedNotes(const Client &client) const
{
    History history;
    history.setFilename(fixture->dataPath() + client.getFileNameText());
    // The existence check comes first, so readBase() is not tried on a missing file. The marker
    // text keeps "no file" apart from an empty list, which means a history file without notes.
    if (!QFile::exists(historyFile(client)) || !history.readBase())
        return {QStringLiteral("<no file>")};
    QStringList texts;
    // The const view keeps the range loop from detaching, and so copying, the shared list.
    for (const Note &note : std::as_const(history.notes.items))
        texts.append(note.getNoteText());
    return texts;
}

// The counterpart of storedNotes(): it reads the history the window holds at the moment. Comparing
// the two tells an edit that has been saved from one that exists in memory alone.
QStringList TestMainWindowClients::memoryNotes()
{
    QStringList texts;
    for (const Note &note : std::as_const(fixture->probe.clients().history.notes.items))
        texts.append(note.getNoteText());
    return texts;
}

QStringList TestMainWindowClients::tableColumn(const char *table, int column) const
{
    const QTableWidget *widget = fixture->child<QTableWidget>(table);
    QStringList texts;
    for (int row = 0; row < widget->rowCount(); ++row) {
        // item() returns null for a cell that was never filled. The marker keeps such a cell apart
        // from one that holds an empty text, as the row of a blank new note does.
        const QTableWidgetItem *cell = widget->item(row, column);
        texts.append(cell ? cell->text() : QStringLiteral("<none>"));
    }
    return texts;
}

QLineEdit *TestMainWindowClients::nameBox() const
{
    return fixture->child<QLineEdit>("lineEdit_client_name");
}

// An empty text means that the window accepts the typed name. Otherwise it is compared with
// clashText or emptyNameText.
QString TestMainWindowClients::nameLabel() const
{
    return fixture->child<QLabel>("label_client_name_info")->text();
}

// click() does nothing on a disabled button, just as for a user, so a test cannot reach a handler
// this way while its button is off. The connected handlers have run by the time it returns.
void TestMainWindowClients::click(const char *button) const
{
    fixture->child<QPushButton>(button)->click();
}

// The row counts what the table shows, not the position in the store. While a search hides entries
// the two differ.
void TestMainWindowClients::selectRow(const char *table, int row) const
{
    fixture->child<QTableWidget>(table)->selectRow(row);
}

void TestMainWindowClients::editClient(int row) const
{
    selectRow("tableWidget_clientSelection", row);
    click("pushButton_clientSelection_edit");
}

DialogNotes *TestMainWindowClients::openNotesDialog(const char *button)
{
    click(button);
    DialogNotes *dialog = fixture->probe.notesDialog();
    // QVERIFY cannot be used in a function that returns a value, so the failure is recorded by
    // hand. The dialog is returned all the same and the test goes on with it.
    if (dialog->isHidden())
        QTest::qFail("the notes dialog is not shown", __FILE__, __LINE__);
    return dialog;
}

void TestMainWindowClients::finishDialog(DialogNotes *dialog,
                                         QDialogButtonBox::StandardButton button)
{
    dialog->findChild<QDialogButtonBox *>()->button(button)->click();
    // The window takes the dialog's result in its tick, not in the click, so without this call the
    // note would still be unchanged. Tests about the time between the two click the button
    // themselves.
    fixture->windowTick();
}

// Each row is another way to leave a new client without a usable name. The columns are the text
// searched for before New, whether a note is added, and the names typed one after another.
void TestMainWindowClients::newClientLeftUnnamedIsDropped_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<QStringList>("typed");

    QTest::newRow("untouched") << "" << false << QStringList();
    QTest::newRow("with a note") << "" << true << QStringList();
    // Leaving the list empties its search box, whose rebuild moves the store cursor away.
    QTest::newRow("after a search") << "Be" << false << QStringList();
    QTest::newRow("first name clashes") << "" << false << QStringList{"Anna"};
    // The name in the box when the page is left is the one that counts. An earlier, acceptable
    // "Carl" must not keep the client alive.
    QTest::newRow("named, then clashing") << "" << false << QStringList{"Carl", "Anna"};
    QTest::newRow("named, then emptied") << "" << true << QStringList{"Carl", ""};
}

void TestMainWindowClients::newClientLeftUnnamedIsDropped()
{
    QFETCH(QString, search);
    QFETCH(bool, withNote);
    QFETCH(QStringList, typed);

    const QList<Client> clients = openAnnaAndBert();
    const QByteArray annaBytes = readFileBytes(historyFile(clients.at(0)));
    const QByteArray bertBytes = readFileBytes(historyFile(clients.at(1)));

    // For the rows with an empty search this changes nothing, as the box is empty already and no
    // change signal is sent.
    fixture->child<QLineEdit>("lineEdit_clientSelection_search")->setText(search);
    // Bert is meant in both cases: he is on row 1 of the full list, but on row 0 once "Be" has
    // hidden Anna.
    selectRow("tableWidget_clientSelection", search.isEmpty() ? 1 : 0);
    click("pushButton_clientSelection_new");
    QCOMPARE(fixture->probe.currentTab(), 1);
    QVERIFY(fixture->probe.clientIsNew());
    QVERIFY(fixture->probe.clientLoaded());
    QCOMPARE(nameBox()->text(), QString());
    QVERIFY(memoryNotes().isEmpty());
    // Leaving the list wrote the new record in Bert's place.
    QCOMPARE(storedNames(), (QStringList{"Anna", "", "Bert"}));
    // Kept now because its file name is needed to look for the history file after the record
    // itself has been dropped.
    const Client created = storedClients().at(1);

    if (withNote) {
        DialogNotes *dialog = openNotesDialog("pushButton_history_new");
        finishDialog(dialog, QDialogButtonBox::Cancel);
        // The new note was saved as soon as the dialog opened and Cancel leaves it in place, so
        // the client now has a history with one blank note. This gives the later check for the
        // removed file something to prove.
        QCOMPARE(storedNotes(created), QStringList{QString()});
    }
    for (const QString &name : typed)
        nameBox()->setText(name);
    // Leaving the client page is the moment at which the unnamed client is dropped.
    fixture->switchTab(0);

    QCOMPARE(storedNames(), (QStringList{"Anna", "Bert"}));
    QCOMPARE(fixture->probe.clients().count, 2);
    QVERIFY(!QFile::exists(historyFile(created)));
    // Comparing bytes rather than note texts also catches a neighbour's file that was rewritten
    // with other contents but the same texts.
    QCOMPARE(readFileBytes(historyFile(clients.at(0))), annaBytes);
    QCOMPARE(readFileBytes(historyFile(clients.at(1))), bertBytes);
    // The client loaded before New is back.
    QVERIFY(!fixture->probe.clientIsNew());
    QVERIFY(fixture->probe.clientLoaded());
    QCOMPARE(fixture->probe.clientName(), QStringLiteral("Anna"));
    QCOMPARE(nameBox()->text(), QStringLiteral("Anna"));
    QCOMPARE(memoryNotes(), QStringList{"a1"});
}

// The accepted counterpart of the test above: a free name keeps the record, in front of Bert, who
// was selected when New was clicked. The name, the notes field and the history file must all be
// there after the page is left.
void TestMainWindowClients::newClientWithNameIsSaved()
{
    const QList<Client> clients = openWith({QStringLiteral("Anna"), QStringLiteral("Bert")});
    selectRow("tableWidget_clientSelection", 1);
    click("pushButton_clientSelection_new");
    nameBox()->setText(QStringLiteral("Carl"));
    // The tab title follows the typed name at once, before anything is saved under it.
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(1), QStringLiteral("Client\nCarl"));
    fixture->probe.ui()->plainTextEdit_client_notes1->setPlainText(QStringLiteral("Hill 3"));
    fixture->switchTab(0);

    const QList<Client> stored = storedClients();
    QCOMPARE(storedNames(), (QStringList{"Anna", "Carl", "Bert"}));
    QCOMPARE(stored.at(1).getNotes1Text(), QStringLiteral("Hill 3"));
    // An empty list, not the "<no file>" marker: the client has its history file although no note
    // was ever added.
    QCOMPARE(storedNotes(stored.at(1)), QStringList());
    QCOMPARE(tableColumn("tableWidget_clientSelection", 0), (QStringList{"Anna", "Carl", "Bert"}));
    QCOMPARE(fixture->probe.clientName(), QStringLiteral("Carl"));
}

// Three ways to an empty box. In the second the stored name must come back rather than the one
// typed in between, and in the third the clash found for "Bert" must not outlast the emptying.
void TestMainWindowClients::emptiedNameIsRefused_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::newRow("emptied") << QStringList{""};
    QTest::newRow("renamed, then emptied") << QStringList{"Annabel", ""};
    QTest::newRow("clashing, then emptied") << QStringList{"Bert", ""};
}

void TestMainWindowClients::emptiedNameIsRefused()
{
    QFETCH(QStringList, typed);
    const QList<Client> clients = openAnnaAndBert();
    fixture->switchTab(1);
    // A second edit on the same page, to show that an empty name holds back the name alone. With a
    // clashing name the whole page is dropped instead, as clashingNameShowsLabelAndSavesNothing()
    // checks.
    fixture->probe.ui()->plainTextEdit_client_notes1->setPlainText(QStringLiteral("New street"));
    for (const QString &name : typed)
        nameBox()->setText(name);
    QCOMPARE(nameLabel(), emptyNameText);
    // An empty name is refused but is not a clash, so the flag has to be off even after "Bert" was
    // typed before.
    QVERIFY(!fixture->probe.clientExists());
    fixture->switchTab(8);

    // The page is saved under the stored name.
    const QList<Client> stored = storedClients();
    QCOMPARE(storedNames(), (QStringList{"Anna", "Bert"}));
    QCOMPARE(stored.at(0).getFileNameText(), clients.at(0).getFileNameText());
    QCOMPARE(stored.at(0).getNotes1Text(), QStringLiteral("New street"));
    QCOMPARE(storedNotes(clients.at(0)), QStringList{"a1"});
    QCOMPARE(fixture->probe.clientName(), QStringLiteral("Anna"));
    QCOMPARE(nameBox()->text(), QStringLiteral("Anna"));
    QCOMPARE(nameLabel(), QString());
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(1), QStringLiteral("Client\nAnna"));
}

// Makes three edits before leaving the page: a deleted note, a changed notes field and a clashing
// name. The clash must keep all three out of the files, and the window must then show the stored
// state again.
void TestMainWindowClients::clashingNameShowsLabelAndSavesNothing()
{
    const QList<Client> clients = openWith({QStringLiteral("Anna"), QStringLiteral("Bert")},
                                           {{"a1", "a2"}, {"b1"}});
    fixture->switchTab(1);
    // Read after the switch to the client page, because leaving the list writes the client store.
    // Bytes taken earlier might differ for that reason alone.
    const QByteArray storeBytes = readFileBytes(fixture->dataFile(QStringLiteral("clients.dat")));
    const QByteArray annaBytes = readFileBytes(historyFile(clients.at(0)));

    selectRow("tableWidget_clientHistory", 0);
    click("pushButton_history_delete");
    // The delete has changed the history in memory, while the file must still hold both notes at
    // the end of the test.
    QCOMPARE(memoryNotes(), QStringList{"a2"});
    fixture->probe.ui()->plainTextEdit_client_notes1->setPlainText(QStringLiteral("Elsewhere"));
    nameBox()->setText(QStringLiteral("Bert"));
    QCOMPARE(nameLabel(), clashText);
    QVERIFY(fixture->probe.clientExists());
    QCOMPARE(fixture->probe.clientName(), QStringLiteral("Anna"));
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(1), QStringLiteral("Client\nAnna"));
    fixture->switchTab(8);

    QCOMPARE(readFileBytes(fixture->dataFile(QStringLiteral("clients.dat"))), storeBytes);
    QCOMPARE(readFileBytes(historyFile(clients.at(0))), annaBytes);
    // The dropped edits are read back from the file.
    QCOMPARE(memoryNotes(), (QStringList{"a1", "a2"}));

    // A free name clears the label again.
    fixture->switchTab(1);
    // The name begins with "Bert", yet it is free: the clash check is about the whole name, not
    // its beginning.
    nameBox()->setText(QStringLiteral("Berta"));
    QCOMPARE(nameLabel(), QString());
    QVERIFY(!fixture->probe.clientExists());
}

// The history file is tied to the file name stored in the client record, not to the client's name.
// A rename must therefore leave that field, the file and its notes alone, or the history would be
// lost to the client.
void TestMainWindowClients::renameKeepsHistoryFile()
{
    const QList<Client> clients = openAnnaAndBert();
    // Compared again after the rename, which shows that no file was added under the new name and
    // none was removed.
    const QStringList filesBefore = fixture->dataFiles();
    fixture->switchTab(1);
    nameBox()->setText(QStringLiteral("Annabel"));
    QCOMPARE(nameLabel(), QString());
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(1), QStringLiteral("Client\nAnnabel"));
    fixture->switchTab(8);

    const QList<Client> stored = storedClients();
    QCOMPARE(storedNames(), (QStringList{"Annabel", "Bert"}));
    QCOMPARE(stored.at(0).getFileNameText(), clients.at(0).getFileNameText());
    QCOMPARE(storedNotes(clients.at(0)), QStringList{"a1"});
    QCOMPARE(fixture->dataFiles(), filesBefore);

    // Typing the saved name back is this client's own name, not a collision.
    fixture->switchTab(1);
    // The box already holds "Annabel", and setting an equal text sends no change signal. The
    // detour makes the second call a real change that is checked.
    nameBox()->setText(QStringLiteral("Annabel2"));
    nameBox()->setText(QStringLiteral("Annabel"));
    QCOMPARE(nameLabel(), QString());
    QVERIFY(!fixture->probe.clientExists());
}

void TestMainWindowClients::deletedClientHistoryIsGone_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("the loaded client") << 0 << QStringList{"Bert", "Carl"};
    QTest::newRow("another client") << 1 << QStringList{"Anna", "Carl"};
}

// Deletes one of three clients and follows what goes with it. The first client is the loaded one,
// so row 0 also has to unload the page and close both editors, while row 1 must leave Anna, her
// notes and the editors as they were.
void TestMainWindowClients::deletedClientHistoryIsGone()
{
    QFETCH(int, row);
    QFETCH(QStringList, remaining);
    // One preset and one program give the two editors something to open. Like the settings, they
    // have to be written before openWith(), which opens the window.
    fixture->writePresets(QStringLiteral("presets.dat"),
                          {WindowFixture::preset(QStringLiteral("Calm"), 1)});
    fixture->writePrograms({WindowFixture::program(QStringLiteral("Evening"), 1)});
    fixture->writeSettings([](Settings &settings) {
        settings.setPresetsGenuine(PresetType::General);
        settings.setProgramsGenuine(true);
    });
    const QList<Client> clients = openWith(
            {QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Carl")},
            {{"a1"}, {"b1"}, {"c1"}});
    // Holds the contents of each history before the delete, in client order, so that checkFiles()
    // can compare by index.
    QList<QByteArray> bytes;
    for (const Client &client : clients)
        bytes.append(readFileBytes(historyFile(client)));
    // Both editors are open, on General records.
    fixture->switchTab(4);
    click("pushButton_presetSelection_edit");
    fixture->switchTab(2);
    click("pushButton_programSelection_edit");
    QVERIFY(fixture->probe.presetLoaded());
    QVERIFY(fixture->probe.programLoaded());
    fixture->switchTab(0);

    selectRow("tableWidget_clientSelection", row);
    click("pushButton_clientSelection_delete");

    QCOMPARE(storedNames(), remaining);
    QCOMPARE(tableColumn("tableWidget_clientSelection", 0), remaining);
    // Used right after the delete and again after the pages were left. A failed check returns from
    // the lambda alone, so the test itself runs on.
    const auto checkFiles = [&] {
        for (int i = 0; i < clients.size(); ++i) {
            if (i == row)
                QVERIFY(!QFile::exists(historyFile(clients.at(i))));
            else
                QCOMPARE(readFileBytes(historyFile(clients.at(i))), bytes.at(i));
        }
    };
    checkFiles();
    const QStringList filesAfterDelete = fixture->dataFiles();
    // With three clients this is 8 files: the two histories that remain and six others. The count
    // is fixed to the set of files the window and the fixture write, so a new data file changes
    // it.
    QCOMPARE(filesAfterDelete.size(), clients.size() + 5);
    const bool loadedDeleted = row == 0;
    QCOMPARE(fixture->probe.clientLoaded(), !loadedDeleted);
    QCOMPARE(memoryNotes(), loadedDeleted ? QStringList() : QStringList{"a1"});
    QCOMPARE(nameBox()->text(), loadedDeleted ? QString() : QStringLiteral("Anna"));
    // The editors close with the loaded client, whatever store they edit, and the page's title
    // names no client that is gone.
    QCOMPARE(fixture->probe.presetLoaded(), !loadedDeleted);
    QCOMPARE(fixture->probe.programLoaded(), !loadedDeleted);
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(1),
             loadedDeleted ? QStringLiteral("Client\n") : QStringLiteral("Client\nAnna"));

    // Leaving the list and the client page writes no history.
    fixture->switchTab(1);
    // Leaving the client page would normally save its history. With the loaded client gone this
    // must not bring the deleted file back, which the next two checks look at.
    fixture->switchTab(8);
    checkFiles();
    QCOMPARE(fixture->dataFiles(), filesAfterDelete);
    QCOMPARE(fixture->probe.clientLoaded(), !loadedDeleted);
}

// rowAfter is where the selection must end up, which is on the client that moved: up from row 1
// ends on row 0. At both ends the list keeps its order, so a move does not wrap around.
void TestMainWindowClients::clientMoves_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("rowAfter");

    const QStringList unchanged{"Anna", "Bert", "Carl"};
    const QStringList swapped{"Bert", "Anna", "Carl"};
    QTest::newRow("up from row 1") << "pushButton_clientSelection_moveUp" << 1 << swapped << 0;
    QTest::newRow("up on the first") << "pushButton_clientSelection_moveUp" << 0 << unchanged << 0;
    QTest::newRow("down from row 0") << "pushButton_clientSelection_moveDown" << 0 << swapped << 1;
    QTest::newRow("down on the last")
            << "pushButton_clientSelection_moveDown" << 2 << unchanged << 2;
}

void TestMainWindowClients::clientMoves()
{
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QStringList, order);
    QFETCH(int, rowAfter);
    openWith({QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Carl")});

    selectRow("tableWidget_clientSelection", row);
    // qPrintable() points into a temporary that lives until the end of this statement, which is
    // long enough for the call.
    click(qPrintable(button));
    QCOMPARE(tableColumn("tableWidget_clientSelection", 0), order);
    QCOMPARE(fixture->probe.clientRowCursor(), rowAfter);
    // Written when the list is left.
    QCOMPARE(storedNames(), (QStringList{"Anna", "Bert", "Carl"}));
    // The move so far exists in the window alone; this switch is what writes the new order to the
    // client store.
    fixture->switchTab(8);
    QCOMPARE(storedNames(), order);
    // The loaded client stays loaded wherever it moved.
    QCOMPARE(fixture->probe.clientName(), QStringLiteral("Anna"));
    // Anna's history was seeded without notes, so an empty list is what she has when she is still
    // the loaded client.
    QCOMPARE(memoryNotes(), QStringList());
    QVERIFY(fixture->probe.clientLoaded());
}

void TestMainWindowClients::editOnRowWithoutClientUnloads()
{
    const QList<Client> clients = openAnnaAndBert();
    const QByteArray annaBytes = readFileBytes(historyFile(clients.at(0)));
    // No name matches, so the table has no row and Edit has no client to open. Anna, who was
    // loaded when the window opened, must not stay on the page as if she had been chosen.
    fixture->child<QLineEdit>("lineEdit_clientSelection_search")->setText(QStringLiteral("zzz"));
    QCOMPARE(fixture->child<QTableWidget>("tableWidget_clientSelection")->rowCount(), 0);
    click("pushButton_clientSelection_edit");

    QCOMPARE(fixture->probe.currentTab(), 1);
    QVERIFY(!fixture->probe.clientLoaded());
    QCOMPARE(nameBox()->text(), QString());
    QVERIFY(memoryNotes().isEmpty());
    // No note can be added without a client.
    click("pushButton_history_new");
    QVERIFY(memoryNotes().isEmpty());
    QVERIFY(fixture->probe.notesDialog()->isHidden());
    fixture->switchTab(8);
    // Unloading Anna emptied the history in memory. Her file must not be overwritten with that
    // empty state when the page is left.
    QCOMPARE(readFileBytes(historyFile(clients.at(0))), annaBytes);
    QCOMPARE(storedNames(), (QStringList{"Anna", "Bert"}));
}

// Two clients of one name, as a restore or an older client list may hold them: each is its
// own record, with its own history file.
void TestMainWindowClients::sameNamedClientsKeepTheirOwnHistory()
{
    const QList<Client> clients = openWith({QStringLiteral("Anna"), QStringLiteral("Anna")},
                                           {{"first anna"}, {"second anna"}});
    QCOMPARE(memoryNotes(), QStringList{"first anna"});
    // Adds one note in front of the first row of whichever client is loaded, then returns to the
    // list, so that editClient() can be called next.
    const auto addNote = [&](const QString &text) {
        fixture->switchTab(1);
        selectRow("tableWidget_clientHistory", 0);
        DialogNotes *dialog = openNotesDialog("pushButton_history_new");
        dialog->findChild<QPlainTextEdit *>()->setPlainText(text);
        finishDialog(dialog, QDialogButtonBox::Ok);
        fixture->switchTab(0);
    };

    editClient(1);
    QCOMPARE(memoryNotes(), QStringList{"second anna"});
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1), QStringList{"second anna"});
    addNote(QStringLiteral("to the second"));
    editClient(0);
    QCOMPARE(memoryNotes(), QStringList{"first anna"});
    addNote(QStringLiteral("to the first"));

    // Each new note comes first because it is inserted at the selected row 0. If the clients were
    // looked up by name, both notes would end up in one of the two files.
    QCOMPARE(storedNotes(clients.at(0)), (QStringList{"to the first", "first anna"}));
    QCOMPARE(storedNotes(clients.at(1)), (QStringList{"to the second", "second anna"}));
    QCOMPARE(storedNames(), (QStringList{"Anna", "Anna"}));
}

void TestMainWindowClients::clientWithRefusedRenameIsReadAgain()
{
    const QList<Client> clients = openAnnaAndBert();
    const QByteArray annaBytes = readFileBytes(historyFile(clients.at(0)));
    const QByteArray bertBytes = readFileBytes(historyFile(clients.at(1)));
    editClient(1);
    QCOMPARE(memoryNotes(), QStringList{"b1"});
    // An acceptable name followed by a clashing one: neither may be saved, and Bert must not be
    // mistaken for the Anna whose name is in the box.
    nameBox()->setText(QStringLiteral("Bertha"));
    nameBox()->setText(QStringLiteral("Anna"));
    QCOMPARE(nameLabel(), clashText);
    // Not saved; the client is still Bert, held by its own history file, and is read again
    // as it is stored.
    fixture->switchTab(0);
    QCOMPARE(storedNames(), (QStringList{"Anna", "Bert"}));
    fixture->switchTab(1);

    QVERIFY(fixture->probe.clientLoaded());
    QCOMPARE(memoryNotes(), QStringList{"b1"});
    QCOMPARE(nameBox()->text(), QStringLiteral("Bert"));
    QCOMPARE(nameLabel(), QString());
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(1), QStringLiteral("Client\nBert"));
    fixture->switchTab(8);
    QCOMPARE(readFileBytes(historyFile(clients.at(0))), annaBytes);
    QCOMPARE(readFileBytes(historyFile(clients.at(1))), bertBytes);
    QCOMPARE(storedNames(), (QStringList{"Anna", "Bert"}));
}

void TestMainWindowClients::historySaveAfterSearchGoesToLoadedClient()
{
    const QList<Client> clients = openAnnaAndBert();
    const QByteArray annaBytes = readFileBytes(historyFile(clients.at(0)));
    editClient(1);
    fixture->switchTab(0);
    // This hides Bert, who is the loaded client, so neither the shown rows nor the list's cursor
    // point to him any more.
    fixture->child<QLineEdit>("lineEdit_clientSelection_search")->setText(QStringLiteral("An"));
    QCOMPARE(tableColumn("tableWidget_clientSelection", 0), QStringList{"Anna"});
    // Leaving the list empties the search box; the rebuild leaves the cursor past the last
    // client.
    fixture->switchTab(1);
    QCOMPARE(fixture->child<QLineEdit>("lineEdit_clientSelection_search")->text(), QString());

    selectRow("tableWidget_clientHistory", 0);
    DialogNotes *dialog = openNotesDialog("pushButton_history_new");
    // New Notes saves the blank note at once, so the file already shows whether the save went to
    // the loaded client or to the one the list points at.
    QCOMPARE(storedNotes(clients.at(1)), (QStringList{"", "b1"}));
    dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("b2"));
    finishDialog(dialog, QDialogButtonBox::Ok);

    QCOMPARE(storedNotes(clients.at(1)), (QStringList{"b2", "b1"}));
    QCOMPARE(readFileBytes(historyFile(clients.at(0))), annaBytes);
}

// The first three columns seed one note, the others are what its row must show. The types and
// colours are plain numbers, so renumbering the values in the code, which would misread histories
// already stored, makes these rows fail.
void TestMainWindowClients::historyRowTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("color");
    QTest::addColumn<bool>("hasDate");
    QTest::addColumn<QColor>("dateBackground");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QColor>("textBackground");

    // Every note is named "Calm" with version 2.
    const QString presetTip = QStringLiteral(
            "Double click to load preset Calm.v.2 to client program, preset, not implemented yet");
    const QString programTip = QStringLiteral(
            "Double click to load program Calm.v.2 to client program, not implemented yes");
    const QString editTip = QStringLiteral("Double click to edit");
    // A default-constructed colour is not valid. The check below reads it as "this cell has no
    // background".
    const QColor none;
    const QColor red(255, 200, 200);
    const QColor yellow(255, 255, 200);
    const QColor green(200, 255, 200);
    const QColor program(255, 180, 180);
    const QColor preset(220, 140, 140);
    // A negative time counts as not set. The rows that use it expect no ".tim:" part, the same as
    // the row with 0 minutes.
    const int unset = -61;
    const QString noCell = QStringLiteral("<none>");

    QTest::newRow("preset with time")
            << 1 << 15 << 5 << true << preset << "pre: Calm.v.2.tim:15" << presetTip << none;
    QTest::newRow("preset of 0 minutes")
            << 1 << 0 << 0 << true << none << "pre: Calm.v.2" << presetTip << none;
    QTest::newRow("preset time unset")
            << 1 << unset << 0 << true << none << "pre: Calm.v.2" << presetTip << none;
    QTest::newRow("program") << 2 << 30 << 4 << true << program << "pro: Calm.v.2" << programTip
                             << none;
    QTest::newRow("notes white") << 3 << 0 << 0 << true << none << "Calm" << editTip << none;
    QTest::newRow("notes red") << 3 << 0 << 1 << true << red << "Calm" << editTip << red;
    QTest::newRow("notes yellow") << 3 << 0 << 2 << true << yellow << "Calm" << editTip << yellow;
    QTest::newRow("notes green") << 3 << 0 << 3 << true << green << "Calm" << editTip << green;
    // Colours 1 to 3 tint both cells of a free note. Colour 4 tints its date cell alone, and 0 and
    // 6 tint neither.
    QTest::newRow("notes of a program colour")
            << 3 << 0 << 4 << true << program << "Calm" << editTip << none;
    QTest::newRow("notes colour 6") << 3 << 0 << 6 << true << none << "Calm" << editTip << none;
    // Such a record has no date cell at all, and its text begins with " - " in place of "pre: ".
    // Its colour 5 therefore shows nowhere.
    QTest::newRow("preset note") << 4 << 15 << 5 << false << none << " - Calm.v.2.tim:15"
                                 << presetTip << none;
    QTest::newRow("preset note time unset")
            << 4 << unset << 5 << false << none << " - Calm.v.2" << presetTip << none;
    // The date cell is still filled and tinted, but there is no text cell. The tool tip and text
    // background columns are then not compared.
    QTest::newRow("unknown type") << 0 << 0 << 1 << true << red << noCell << QString() << none;
}

void TestMainWindowClients::historyRowTexts()
{
    QFETCH(int, type);
    QFETCH(int, minutes);
    QFETCH(int, color);
    QFETCH(bool, hasDate);
    QFETCH(QColor, dateBackground);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QColor, textBackground);

    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    fixture->writeClients({anna});
    writeNotes(anna, {{type, QStringLiteral("Calm"), 2, minutes, color}});
    fixture->open();
    fixture->switchTab(1);

    const QTableWidget *table = fixture->child<QTableWidget>("tableWidget_clientHistory");
    QCOMPARE(table->rowCount(), 1);
    // The cast gives null if the table has any other delegate, which fails the check.
    QVERIFY(dynamic_cast<notesColorDelegate *>(table->itemDelegate()));
    // An invalid colour is checked through the brush style, because an unset brush still reports a
    // colour, black, and comparing colours would not show that it is unset.
    const auto checkBackground = [](const QTableWidgetItem *cell, const QColor &expected) {
        if (expected.isValid())
            QCOMPARE(cell->background().color(), expected);
        else
            QCOMPARE(cell->background().style(), Qt::NoBrush);
    };
    const QTableWidgetItem *date = table->item(0, 0);
    // Checks both directions: a missing date cell fails, and so does one that appears on a row
    // that should have none.
    QCOMPARE(date != nullptr, hasDate);
    if (date) {
        QCOMPARE(date->text(), stamp);
        checkBackground(date, dateBackground);
    }
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1), QStringList{text});
    if (const QTableWidgetItem *cell = table->item(0, 1)) {
        QCOMPARE(cell->toolTip(), toolTip);
        checkBackground(cell, textBackground);
    }
}

void TestMainWindowClients::markupInStoredTextsShowsAsWritten()
{
    const QString address = QStringLiteral("<b>Main</b> street 1");
    const QString program = QStringLiteral("<i>Calm</i>");
    Client anna = WindowFixture::client(QStringLiteral("Anna"));
    anna.setNotes1Text(address);
    fixture->writeClients({anna});
    writeNotes(anna, {{RecordType::Program, program, 2}});
    fixture->open();
    const QTableWidget *clients = fixture->child<QTableWidget>("tableWidget_clientSelection");
    QCOMPARE(clients->item(0, 1)->text(), address);
    // Qt renders a tool tip that looks like markup, so the raw tip could lose its tags on screen.
    // The comparison is therefore made with the text as shown, not with the stored tip.
    QCOMPARE(WindowFixture::shownToolTip(clients->item(0, 1)->toolTip()), address);
    fixture->switchTab(1);
    const QTableWidget *history = fixture->child<QTableWidget>("tableWidget_clientHistory");
    QCOMPARE(WindowFixture::shownToolTip(history->item(0, 1)->toolTip()),
             QStringLiteral("Double click to load program <i>Calm</i>.v.2 to client program, not "
                            "implemented yes"));
    // A text without markup is kept as it is.
    QCOMPARE(clients->item(0, 0)->toolTip(), QStringLiteral("Double click to edit"));
}

// A text without a tag can still look like markup to a tool tip, by an entity.
void TestMainWindowClients::entitiesInStoredTextsShowAsWritten()
{
    // Taken as markup this would show as "Dose 5 < 7 & more", so the entities must still be
    // readable as they were typed.
    const QString notes = QStringLiteral("Dose 5 &lt; 7 &amp; more");
    Client anna = WindowFixture::client(QStringLiteral("Anna"));
    anna.setNotes2Text(notes);
    fixture->writeClients({anna});
    // An empty list still creates the history file, just without notes.
    writeNotes(anna, {});
    fixture->open();
    const QTableWidget *clients = fixture->child<QTableWidget>("tableWidget_clientSelection");
    QCOMPARE(clients->item(0, 2)->text(), notes);
    QCOMPARE(WindowFixture::shownToolTip(clients->item(0, 2)->toolTip()), notes);
}

void TestMainWindowClients::newNotes_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// New Notes first saves a blank note and then opens the dialog on it. OK fills that note; Cancel
// discards the typed text and the chosen colour but does not take the note away.
void TestMainWindowClients::newNotes()
{
    QFETCH(bool, confirm);
    const QList<Client> clients = openWith({QStringLiteral("Anna")}, {{"old"}});
    fixture->switchTab(1);
    selectRow("tableWidget_clientHistory", 0);
    DialogNotes *dialog = openNotesDialog("pushButton_history_new");

    // Saved at once, in front of the selected note, and shown in the table.
    QCOMPARE(storedNotes(clients.at(0)), (QStringList{"", "old"}));
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1), (QStringList{"", "old"}));
    // A reference to the window's own notes, so the checks at the end see the record as it is
    // after the tick.
    const Notes &notes = fixture->probe.clients().history.notes;
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_notes_date"))->text(),
             notes.items.at(0).getCreatedText());
    QCOMPARE(dialog->getNotes(), QString());

    dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Called back"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_notes_colorG"))->click();
    finishDialog(dialog, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    QVERIFY(dialog->isHidden());

    const QString text = confirm ? QStringLiteral("Called back") : QString();
    QCOMPARE(storedNotes(clients.at(0)), (QStringList{text, "old"}));
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1), (QStringList{text, "old"}));
    QCOMPARE(notes.items.at(0).getColorInt(), confirm ? int(NoteColor::Green) : 0);
    QCOMPARE(notes.items.at(0).getTypeInt(), int(RecordType::Notes));
}

// Two notes with the same text cannot be told apart by their contents. The edit has to go by
// position, so the upper one changes and the lower one stays.
void TestMainWindowClients::notesEditOnUpperOfEqualNotes()
{
    const QList<Client> clients = openWith({QStringLiteral("Anna")}, {{"Same", "Same"}});
    fixture->switchTab(1);
    selectRow("tableWidget_clientHistory", 0);
    DialogNotes *dialog = openNotesDialog("pushButton_history_edit");
    QCOMPARE(dialog->getNotes(), QStringLiteral("Same"));
    dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Changed"));
    finishDialog(dialog, QDialogButtonBox::Ok);

    QCOMPARE(memoryNotes(), (QStringList{"Changed", "Same"}));
    QCOMPARE(storedNotes(clients.at(0)), (QStringList{"Changed", "Same"}));
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1), (QStringList{"Changed", "Same"}));
}

void TestMainWindowClients::notesEditKeepsFilterAndTableInStep()
{
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    fixture->writeClients({anna});
    // A free note "Test" above the record of a run of the program "Test" v0.
    writeNotes(anna,
               {{RecordType::Notes, QStringLiteral("Other")},
                {RecordType::Notes, QStringLiteral("Test")},
                {RecordType::Program, QStringLiteral("Test"), 0, 0, NoteColor::StartedProgram}});
    fixture->open();
    fixture->switchTab(1);
    fixture->child<QLineEdit>("lineEdit_history_search")->setText(QStringLiteral("Test"));
    // Table row 0 is now note 1 and row 1 is note 2, since "Other" is hidden. An edit or a delete
    // that mixed up the two counts would hit the wrong note.
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1), (QStringList{"Test", "pro: Test.v.0"}));

    selectRow("tableWidget_clientHistory", 0);
    DialogNotes *dialog = openNotesDialog("pushButton_history_edit");
    // The new text still contains the searched word, so the row has to stay visible after the
    // edit.
    dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("Test, called"));
    finishDialog(dialog, QDialogButtonBox::Ok);
    QCOMPARE(memoryNotes(), (QStringList{"Other", "Test, called", "Test"}));
    QCOMPARE(storedNotes(anna), (QStringList{"Other", "Test, called", "Test"}));
    // The filter still holds, as the search box says.
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1),
             (QStringList{"Test, called", "pro: Test.v.0"}));

    // So the next Delete removes the row that the table shows.
    selectRow("tableWidget_clientHistory", 1);
    click("pushButton_history_delete");
    // Row 1 stood for the program record at position 2. Had the edit dropped the filter behind the
    // table's back, position 1, the edited note, would have been deleted instead.
    QCOMPARE(memoryNotes(), (QStringList{"Other", "Test, called"}));
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1), QStringList{"Test, called"});
}

// OK is taken by the next window tick; what the operator does before it must neither lose a
// confirmed text nor put it into another note.
void TestMainWindowClients::noteMovedPastAHiddenNoteStaysSelected()
{
    openWith({QStringLiteral("Anna")}, {{"call 1", "paid", "call 2"}});
    fixture->switchTab(1);
    fixture->child<QLineEdit>("lineEdit_history_search")->setText(QStringLiteral("call"));
    // Row 1 is "call 2", which is at position 2 of the history because "paid" between the two
    // calls is hidden.
    selectRow("tableWidget_clientHistory", 1);
    click("pushButton_history_moveUp");
    // It passed the note that the search hides; the table shows the same rows.
    QCOMPARE(memoryNotes(), (QStringList{"call 1", "call 2", "paid"}));
    QCOMPARE(tableColumn("tableWidget_clientHistory", 1), (QStringList{"call 1", "call 2"}));
    QCOMPARE(fixture->probe.historyRowCursor(), 1);
    // Editing without a new selection shows that row 1 still leads to "call 2", now at position 1
    // of the history.
    DialogNotes *dialog = openNotesDialog("pushButton_history_edit");
    QCOMPARE(dialog->getNotes(), QStringLiteral("call 2"));
    finishDialog(dialog, QDialogButtonBox::Cancel);
}

void TestMainWindowClients::notesConfirmedWithinOneTick()
{
    const QList<Client> clients = openWith({QStringLiteral("Anna")}, {{"n1", "n2", "n3"}});
    fixture->switchTab(1);
    // The same dialog serves all the edits of this test, so it is fetched once and opened again
    // and again.
    DialogNotes *dialog = fixture->probe.notesDialog();
    // Opens the dialog and confirms it without a tick, unlike finishDialog(). The next call opens
    // it again while the last text is still waiting, so that text must be taken before the dialog
    // is filled anew.
    const auto confirm = [&](const char *button, int row, const QString &shown,
                             const QString &text) {
        selectRow("tableWidget_clientHistory", row);
        click(button);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->getNotes(), shown);
        dialog->findChild<QPlainTextEdit *>()->setPlainText(text);
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
    confirm("pushButton_history_edit", 0, QStringLiteral("n1"), QStringLiteral("first"));
    // A double click on the next row, and New Notes, before any tick.
    confirm("pushButton_history_edit", 1, QStringLiteral("n2"), QStringLiteral("second"));
    confirm("pushButton_history_new", 1, QString(), QStringLiteral("third"));
    // The edits of n1 and n2 have been stored, and the blank note was inserted at row 1, in front
    // of "second". The text "third" was confirmed but is still waiting for a tick.
    QCOMPARE(storedNotes(clients.at(0)), (QStringList{"first", "", "second", "n3"}));
    // The window ends before the tick that would take the last one.
    fixture->close();
    QCOMPARE(storedNotes(clients.at(0)), (QStringList{"first", "third", "second", "n3"}));
}

// The first column names the step taken between OK and the tick, and the test turns it into clicks
// or tab switches. The edited note is always n2, on row 1.
void TestMainWindowClients::notesConfirmedBeforeTheTick_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("the program list reads the history again")
            << "programs" << QStringList{"n1", "edited", "n3"};
    // The edited note itself moves from row 1 to row 0. Text taken later by the old position would
    // land in n1.
    QTest::newRow("a move") << "moveUp" << QStringList{"edited", "n1", "n3"};
    QTest::newRow("another note deleted") << "delete" << QStringList{"edited", "n3"};
    QTest::newRow("the client list, leaving it reads the client again")
            << "clients" << QStringList{"n1", "edited", "n3"};
}

void TestMainWindowClients::notesConfirmedBeforeTheTick()
{
    QFETCH(QString, then);
    QFETCH(QStringList, stored);
    const QList<Client> clients = openWith({QStringLiteral("Anna")}, {{"n1", "n2", "n3"}});
    fixture->switchTab(1);
    selectRow("tableWidget_clientHistory", 1);
    DialogNotes *dialog = openNotesDialog("pushButton_history_edit");
    dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("edited"));
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();

    // "delete" has no branch of its own: any other word ends in the last one, which removes the
    // first note, n1. A new data row with a new word needs a new branch.
    if (then == QLatin1String("programs")) {
        fixture->switchTab(2);
    } else if (then == QLatin1String("clients")) {
        fixture->switchTab(0);
        fixture->switchTab(1);
    } else if (then == QLatin1String("moveUp")) {
        click("pushButton_history_moveUp");
    } else {
        selectRow("tableWidget_clientHistory", 0);
        click("pushButton_history_delete");
    }
    // The tick comes after the other step, when the text must already be in its note or still find
    // the right one. Leaving the page then writes the history that is compared.
    fixture->windowTick();
    fixture->switchTab(8);
    QCOMPARE(storedNotes(clients.at(0)), stored);
}

// Sends history rows to the work list: a preset note, then a program, then a program that no store
// holds. The store, version and time must come along, and the missing program must not disturb
// what is there.
void TestMainWindowClients::renewSendsHistoryRecordToWork()
{
    fixture->writePresets(QStringLiteral("presets.dat"),
                          {WindowFixture::preset(QStringLiteral("Calm"), 2)});
    ProgramInfo evening;
    evening.create();
    evening.setNameText(QStringLiteral("Evening"));
    evening.setVersionInt(3);
    evening.program.createItem();
    evening.program.items[0].setNameText(QStringLiteral("Calm"));
    evening.program.items[0].setVersionInt(2);
    fixture->writePrograms({evening});
    fixture->writeMachines({WindowFixture::deviceRecord(
            QStringLiteral("4000000001"), QStringLiteral("Box"), QStringLiteral("127.0.17.2"))});
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    fixture->writeClients({anna});
    writeNotes(anna,
               {{RecordType::Program, QStringLiteral("Evening"), 3, 0, NoteColor::StartedProgram},
                {RecordType::PresetNote, QStringLiteral("Calm"), 2, 15, NoteColor::StartedPreset},
                {RecordType::Program, QStringLiteral("Missing"), 1}});
    MainWindow *window = fixture->open();
    fixture->switchTab(1);
    // invokeMethod() finds the slot by its name and returns false if there is none. On the same
    // thread the call is made directly, so its results can be checked right after it.
    const auto renew = [&](int row) {
        selectRow("tableWidget_clientHistory", row);
        // Its button is never enabled; the handler is reached directly.
        QVERIFY(QMetaObject::invokeMethod(window, "on_pushButton_history_toWork_clicked"));
    };

    renew(1);
    // Read from the file by an object of its own, so this also shows that the handler saved the
    // work list.
    Work saved;
    saved.initBase(fixture->dataFile(QStringLiteral("work.dat")));
    QVERIFY(saved.readBase());
    QCOMPARE(saved.count, 1);
    QCOMPARE(saved.items.at(0).getNameText(), QStringLiteral("Calm"));
    QCOMPARE(saved.items.at(0).getVersionInt(), 2);
    // The 15 minutes come from the history record, and the record's type PresetNote has become
    // Preset in the work list.
    QCOMPARE(saved.items.at(0).getWorkTimeInt(), 15);
    QCOMPARE(saved.items.at(0).getTypeInt(), int(RecordType::Preset));

    renew(0);
    const Work *work = fixture->probe.registry().getWork(0);
    QCOMPARE(work->getProgramNameText(), QStringLiteral("Evening"));
    QCOMPARE(work->getProgramDatabaseInt(), int(PresetType::General));
    // The program has one item, and the count is still 1: the program took the place of the preset
    // sent before instead of being added to it.
    QCOMPARE(work->count, 1);
    QCOMPARE(work->items.at(0).getDatabaseInt(), int(PresetType::General));

    // A program that the General store does not hold leaves the work list alone.
    renew(2);
    QCOMPARE(fixture->probe.registry().getWork(0)->getProgramNameText(), QStringLiteral("Evening"));
}

// The columns never get narrower than 250, 250 and 300, so a table of 100 still has 800 of
// columns. From 1000 on they fill the width less 40: 250 + 320 + 390 is 960.
void TestMainWindowClients::clientTableWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("narrow") << 100 << QList<int>{250, 250, 300};
    QTest::newRow("789") << 789 << QList<int>{250, 250, 300};
    QTest::newRow("790") << 790 << QList<int>{250, 250, 300};
    QTest::newRow("1000") << 1000 << QList<int>{250, 320, 390};
    QTest::newRow("1242") << 1242 << QList<int>{250, 400, 552};
    // The second column stops at 400, and the third takes what is left: 2000 - 40 - 250 - 400 is
    // 1310.
    QTest::newRow("2000") << 2000 << QList<int>{250, 400, 1310};
}

void TestMainWindowClients::clientTableWidths()
{
    QFETCH(int, width);
    QFETCH(QList<int>, widths);
    openWith({QStringLiteral("Anna")});
    QTableWidget *table = fixture->child<QTableWidget>("tableWidget_clientSelection");
    table->resize(width, 300);
    // The columns are fitted in the window's tick, so the widths are read after one.
    fixture->windowTick();
    // The extra parentheses are needed: without them the macro would split its arguments at the
    // commas inside the braces.
    QCOMPARE((QList<int>{table->columnWidth(0), table->columnWidth(1), table->columnWidth(2)}),
             widths);
}

void TestMainWindowClients::historyTableWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("narrow") << 100 << QList<int>{100, 300};
    // Just at the limit: 450 less 50 and the first column's 100 leaves 300, the least the text
    // column gets. At 900 the same sum gives 750.
    QTest::newRow("450") << 450 << QList<int>{100, 300};
    QTest::newRow("900") << 900 << QList<int>{100, 750};
}

void TestMainWindowClients::historyTableWidths()
{
    QFETCH(int, width);
    QFETCH(QList<int>, widths);
    openWith({QStringLiteral("Anna")}, {{"first\nsecond line"}});
    fixture->switchTab(1);
    QTableWidget *table = fixture->child<QTableWidget>("tableWidget_clientHistory");
    // Lower than any fitted row may be, so that a fit shows.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->resize(width, 300);
    fixture->windowTick();
    QCOMPARE((QList<int>{table->columnWidth(0), table->columnWidth(1)}), widths);
    // Fitted to the two lines of the note: fitting again changes nothing.
    const int shown = table->rowHeight(0);
    // A height other than the default shows that the tick has fitted the row at all. The refit
    // below then shows that it was fitted to the contents.
    QVERIFY(shown != table->verticalHeader()->defaultSectionSize());
    table->resizeRowsToContents();
    QCOMPARE(shown, table->rowHeight(0));
}

// Fitting rows costs more the longer a history is, so the tick should do it when the width has
// changed and not each time. A height set by hand serves as the marker that a fit would wipe out.
void TestMainWindowClients::historyRowsAreFittedOncePerWidth()
{
    openWith({QStringLiteral("Anna")}, {{"first\nsecond line"}});
    fixture->switchTab(1);
    QTableWidget *table = fixture->child<QTableWidget>("tableWidget_clientHistory");
    // Lower than any fitted row may be, so that a fit shows.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->resize(600, 300);
    fixture->windowTick();
    // Nothing changed: the tick leaves the rows as they are, however long the history.
    table->setRowHeight(0, 5);
    fixture->windowTick();
    // The 5 is possible because the minimum was lowered to 1, and two lines of text need more, so
    // a fit would have changed it.
    QCOMPARE(table->rowHeight(0), 5);
    // Another width fits them again.
    table->resize(900, 300);
    fixture->windowTick();
    const int shown = table->rowHeight(0);
    QVERIFY(shown > 5);
    table->resizeRowsToContents();
    QCOMPARE(shown, table->rowHeight(0));
}

void TestMainWindowClients::tabLeavesTheAddress()
{
    // Some platform plugins print this message when a window is shown, and init() makes any
    // warning a failure. The catcher has to exist before show() and stay until the end of the
    // test.
    MessageCatcher catcher(QRegularExpression(QStringLiteral("propagateSizeHints")));
    openWith({QStringLiteral("Anna")});
    MainWindow *window = fixture->window.get();
    window->show();
    // Keyboard focus needs an active window. Without the wait, focusWidget() could still be null
    // when the Tab key is sent.
    QVERIFY(QTest::qWaitForWindowActive(window));
    fixture->switchTab(1);
    QPlainTextEdit *address = fixture->probe.ui()->plainTextEdit_client_notes1;
    address->setFocus();
    QTest::keyClicks(address, QStringLiteral("Hill 3"));
    // Sent to whatever has the focus, as a real key press would be. A plain text edit by default
    // takes Tab as a character, so the text is compared afterwards to show that none was inserted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(address->toPlainText(), QStringLiteral("Hill 3"));
    // The notes box comes next and takes what is typed there.
    QCOMPARE(QApplication::focusWidget(), fixture->probe.ui()->plainTextEdit_client_notes2);
    // With no widget given, Qt Test sends the keys to the focused one, so the text arrives in the
    // notes box only if Tab really moved the focus there.
    QTest::keyClicks(nullptr, QStringLiteral("calm"));
    QCOMPARE(fixture->probe.ui()->plainTextEdit_client_notes2->toPlainText(),
             QStringLiteral("calm"));
}

QTEST_MAIN(TestMainWindowClients)
#include "tst_mainwindow_clients.moc"
