/*
 * Drives the main window's program list and program editor through their own widgets and checks
 * the result on screen, in memory and on disk. Most tests write the stores first, open the window
 * on them, put one row into the editor, change something, and then switch to another tab, because
 * leaving a tab is what saves its contents. The files are then read back and compared as
 * "name.v.version" lists. Each test row gets a fresh fixture, so nothing carries over between
 * rows. Anything a test wants the window to find has to be written before the window opens.
 */
#include "infoprogramname.h"
#include "mainwindow_p.h"
#include "storefile.h"
#include "windowfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

constexpr quint16 discoveryPort = 21180;

// Reads the widths from the live table in column order, so that one comparison with an expected
// list also catches a wrong number of columns.
QList<int> shownWidths(const QTableWidget *table)
{
    QList<int> widths;
    for (int column = 0; column < table->columnCount(); ++column)
        widths.append(table->columnWidth(column));
    return widths;
}

// A warning only: the save still goes through and replaces the other record. The two messages
// below begin with "Protected" and mean that the save is refused; nameCheck() relies on that
// prefix to tell them apart.
const QString overwriteMessage = QStringLiteral(
        "Please change the name or version, otherwise the program will be overwritten.");
// Shown while a General program is edited and the typed name and version exist in the client's
// store but not in General.
const QString inClientsMessage = QStringLiteral(
        "Protected can't save - program exist in clients, please change name or version");
// The mirror case: a client program is edited and the name exists in General only.
const QString inGeneralMessage = QStringLiteral(
        "Protected can't save - program exist in general, please change name or version");

} // namespace

// Qt Test runs init() and cleanup() around every row that a "_data" slot adds, not just once per
// test function. A test and its "_data" slot are paired by name, and the column names must match
// the QFETCH names and types.
class TestMainWindowPrograms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nameCheck_data();
    void nameCheck();
    void overwriteKeepsTheEditedRecord_data();
    void overwriteKeepsTheEditedRecord();
    void refusalDoesNotBlockTheNextSave();
    void editOpensTheRowsOwnOfTwoAlikePrograms();
    void newProgramNotKeptIsRemovedFromTheFile_data();
    void newProgramNotKeptIsRemovedFromTheFile();
    void emptiedNameIsNotSaved();
    void commandTableCells_data();
    void commandTableCells();
    void timeCellEdit_data();
    void timeCellEdit();
    void timeCellTypedIntoItsEditor();
    void programToWorkSendsTheEditedProgram_data();
    void programToWorkSendsTheEditedProgram();
    void programToWorkWithoutNameAsksForOne();
    void programToWorkWithProtectedNameSendsNothing_data();
    void programToWorkWithProtectedNameSendsNothing();
    void editOnRowWithoutProgramKeepsTheEditor();
    void sourceChoiceSurvivesRestart();
    void sourceSwitchShowsWhatTheSearchBoxSays();
    void lineMovesAndDelete();
    void listDeleteAndMoves_data();
    void listDeleteAndMoves();
    void columnWidths_data();
    void columnWidths();
    void listButtonsNeedAClientForTheClientStore_data();
    void listButtonsNeedAClientForTheClientStore();
    void operatorWalkThroughTheTabs();

private:
    // Anna's history holds the client programs; the General programs are in "programs.dat".
    void seed(const QList<ProgramInfo> &general, const QList<ProgramInfo> &client, bool listGeneral,
              const QList<Preset> &generalPresets = {});
    // Opens the list's row in the editor: search, select, Edit.
    void editRow(int row, const QString &search = QString());
    // Sets the name before the version, so the window briefly sees the new name with the old
    // version. Going from Own v1 to Alpha v2 passes through Alpha v1.
    void type(const QString &name, int version);
    // "name.v.version" of each row of the program list.
    QStringList shownNames() const;
    // The work list of the first device as "machines.dat" holds it.
    Work storedWork() const;
    // Asks the probe on each call instead of keeping the pointer, because a test may close the
    // window and open it again.
    Ui::MainWindow *ui() const { return fixture->probe.ui(); }

    // Owned here for one test row: made in init(), destroyed in cleanup(), null in between.
    std::unique_ptr<WindowFixture> fixture;
    // The one client that seed() writes. The same record is used to read the history back, so
    // tests must not swap it for another record of that name.
    Client anna;
};

void TestMainWindowPrograms::init()
{
    // The pattern matches any text, so any warning fails the test unless it was announced with
    // ignoreMessage(). Qt Test drops this setting after each test function, which is why it is set
    // here and not once at the start.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    // A failed check in init() makes Qt Test skip the test body, so no test runs on a fixture that
    // could not be set up.
    QVERIFY(fixture->isValid());
    // Must come before a test's own writes, which then replace the empty stores they concern.
    fixture->seedEmptyStores();
    anna = WindowFixture::client(QStringLiteral("Anna"));
}

void TestMainWindowPrograms::cleanup()
{
    // Destroys the fixture before the next init() builds one. Left to the assignment there, the
    // new fixture would be constructed while the old one still existed, both with the same port.
    fixture.reset();
}

// Writes everything first and opens the window last, so the window starts from these files. Files
// that a test needs beyond these, such as "machines.dat" or "genpresets.dat", have to be written
// before the call.
void TestMainWindowPrograms::seed(const QList<ProgramInfo> &general,
                                  const QList<ProgramInfo> &client, bool listGeneral,
                                  const QList<Preset> &generalPresets)
{
    fixture->writePrograms(general);
    fixture->writeClients({anna});
    fixture->writeClientStores(anna, {}, client);
    fixture->writePresets(QStringLiteral("presets.dat"), generalPresets);
    // Chooses the store that the program list shows at start: true for General, false for the
    // client's.
    fixture->writeSettings([&](Settings &settings) { settings.setProgramsGenuine(listGeneral); });
    fixture->open();
}

// The row is counted in the list as filtered by the search, not in the store. With the search
// "Beta", row 0 is Beta even if the store holds it at index 1. The checks at the end return from
// this helper only, so after a failure the calling test still runs on.
void TestMainWindowPrograms::editRow(int row, const QString &search)
{
    // If the editor was in front, this switch also saves the program open in it.
    fixture->switchTab(MainTab::Programs);
    // Set even when empty, so that a search left over from an earlier call cannot shift the rows.
    ui()->lineEdit_programSelection_search->setText(search);
    ui()->tableWidget_programSelection->selectRow(row);
    ui()->pushButton_programSelection_edit->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Program));
    QVERIFY(fixture->probe.programLoaded());
}

void TestMainWindowPrograms::type(const QString &name, int version)
{
    ui()->lineEdit_program_name->setText(name);
    ui()->spinBox_program_version->setValue(version);
}

QStringList TestMainWindowPrograms::shownNames() const
{
    // Reads the table and not the store, so programs filtered out by the search box are missing
    // from the result.
    return WindowFixture::shownNames(ui()->tableWidget_programSelection);
}

// Loads the file into a Machines object of its own, so the result shows what was written to disk
// and not what the window holds in memory.
Work TestMainWindowPrograms::storedWork() const
{
    Machines stored;
    stored.initBase(fixture->dataPath());
    stored.readBase();
    const Work *work = stored.getWork(0);
    // Returns a copy, since the registry object ends with this function. Without a device the
    // result is an empty Work, and the caller's name comparison fails instead of a null pointer
    // being read.
    return work ? *work : Work();
}

// The edited program is row 0 of the store under test: Alpha for General, Beta for the client.
// Each row states the message expected and the content of both stores after the save.
void TestMainWindowPrograms::nameCheck_data()
{
    QTest::addColumn<bool>("general");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("generalAfter");
    QTest::addColumn<QStringList>("clientAfter");

    // General: Alpha, Shared, OnlyGeneral; client: Beta, Shared, OnlyClient; all version 1.
    const QStringList general{"Alpha.v.1", "Shared.v.1", "OnlyGeneral.v.1"};
    const QStringList client{"Beta.v.1", "Shared.v.1", "OnlyClient.v.1"};
    // A free name renames the record in place: Alpha at index 0 becomes Fresh, and the order
    // stays.
    QTest::newRow("General, free")
            << true << "Fresh" << QString()
            << QStringList{"Fresh.v.1", "Shared.v.1", "OnlyGeneral.v.1"} << client;
    // The edited record takes the name and the one that held it goes: Alpha, Shared, OnlyGeneral
    // becomes OnlyGeneral, Shared.
    QTest::newRow("General, own store") << true << "OnlyGeneral" << overwriteMessage
                                        << QStringList{"OnlyGeneral.v.1", "Shared.v.1"} << client;
    // When both stores hold the name, the store being edited decides: this is an overwrite, not a
    // refusal, and the other store keeps its own Shared.
    QTest::newRow("General, both stores") << true << "Shared" << overwriteMessage
                                          << QStringList{"Shared.v.1", "OnlyGeneral.v.1"} << client;
    // A refusal leaves both stores as they were, so the edited record is still Alpha on disk.
    QTest::newRow("General, client store only")
            << true << "OnlyClient" << inClientsMessage << general << client;
    // The record being edited does not count as a clash with itself, so its old name gives no
    // message.
    QTest::newRow("General, its own name typed back")
            << true << "Alpha" << QString() << general << client;
    QTest::newRow("Client, free") << false << "Fresh" << QString() << general
                                  << QStringList{"Fresh.v.1", "Shared.v.1", "OnlyClient.v.1"};
    QTest::newRow("Client, own store") << false << "OnlyClient" << overwriteMessage << general
                                       << QStringList{"OnlyClient.v.1", "Shared.v.1"};
    QTest::newRow("Client, both stores") << false << "Shared" << overwriteMessage << general
                                         << QStringList{"Shared.v.1", "OnlyClient.v.1"};
    QTest::newRow("Client, General store only")
            << false << "OnlyGeneral" << inGeneralMessage << general << client;
    QTest::newRow("Client, its own name typed back")
            << false << "Beta" << QString() << general << client;
}

// Types a free name first and the tested name second, then saves by leaving the tab.
void TestMainWindowPrograms::nameCheck()
{
    QFETCH(bool, general);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QStringList, generalAfter);
    QFETCH(QStringList, clientAfter);

    seed({WindowFixture::program("Alpha", 1), WindowFixture::program("Shared", 1),
          WindowFixture::program("OnlyGeneral", 1)},
         {WindowFixture::program("Beta", 1), WindowFixture::program("Shared", 1),
          WindowFixture::program("OnlyClient", 1)},
         general);
    editRow(0);
    // This makes the own-name rows a real change back to the old name. It also gives the title a
    // known value to stay at when the next name is refused.
    type(QStringLiteral("Scratch"), 1);
    QVERIFY(ui()->label_program_name_info->text().isEmpty());
    type(name, 1);
    QCOMPARE(ui()->label_program_name_info->text(), message);
    // The title follows the typed name unless it is refused.
    const QString title = message.startsWith(QStringLiteral("Protected"))
            ? QStringLiteral("Program\nScratch.v.1")
            : QStringLiteral("Program\n") + name + QStringLiteral(".v.1");
    // For "OnlyClient" in a General program the title stays at "Scratch.v.1", while for "Shared"
    // it already reads "Shared.v.1" although saving will overwrite.
    QCOMPARE(ui()->MainPage->tabText(MainTab::Program), title);

    // Leaving the editor does the save. Tools serves as a tab outside the program tabs.
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(WindowFixture::recordNames(fixture->readPrograms()), generalAfter);
    // Both stores are compared in every row, because a save into one must not touch the other.
    QCOMPARE(WindowFixture::recordNames(fixture->readHistory(anna).programs.items), clientAfter);
}

// The record that disappears may lie below or above the edited one; the second case shifts the
// edited record's index.
void TestMainWindowPrograms::overwriteKeepsTheEditedRecord_data()
{
    QTest::addColumn<int>("editedRow");
    QTest::addColumn<QStringList>("after");
    // Edited holds the line "Mine", Target the line "Theirs".
    QTest::newRow("other below") << 0 << QStringList{"Target.v.2", "Middle.v.1"};
    // The store is Target, Middle, Edited. Removing Target at index 0 moves the edited record from
    // index 2 to 1, so a save that kept using index 2 would miss it.
    QTest::newRow("other above") << 2 << QStringList{"Middle.v.1", "Target.v.2"};
}

void TestMainWindowPrograms::overwriteKeepsTheEditedRecord()
{
    QFETCH(int, editedRow);
    QFETCH(QStringList, after);

    const ProgramInfo edited = WindowFixture::program("Edited", 1, {{"Mine", 1}});
    const ProgramInfo target = WindowFixture::program("Target", 2, {{"Theirs", 1}});
    const ProgramInfo middle = WindowFixture::program("Middle", 1);
    // The edited program goes first or last, so editedRow is its index in either order.
    seed(editedRow == 0 ? QList<ProgramInfo>{edited, middle, target}
                        : QList<ProgramInfo>{target, middle, edited},
         {}, true);
    editRow(editedRow);
    type(QStringLiteral("Target"), 2);
    QCOMPARE(ui()->label_program_name_info->text(), overwriteMessage);
    fixture->switchTab(MainTab::Tools);

    const QList<ProgramInfo> stored = fixture->readPrograms();
    QCOMPARE(WindowFixture::recordNames(stored), after);
    // The position comes from the expected list, 0 or 1. The comparison before it has already
    // shown that the stored list has the same order.
    const ProgramInfo &saved = stored.at(after.indexOf(QStringLiteral("Target.v.2")));
    // Names alone cannot tell which of the two records survived; the line can. "Theirs" here would
    // mean that the edited program was lost.
    QCOMPARE(WindowFixture::lineNames(saved.program), QStringList{"Mine"});
}

// A refused name must hold back only the program it was typed for. The first half provokes the
// refusal, the second saves another program in the same window.
void TestMainWindowPrograms::refusalDoesNotBlockTheNextSave()
{
    seed({WindowFixture::program("Alpha", 1), WindowFixture::program("Beta", 1)},
         {WindowFixture::program("Taken", 1)}, true);
    editRow(0);
    type(QStringLiteral("Taken"), 1);
    QCOMPARE(ui()->label_program_name_info->text(), inClientsMessage);
    fixture->switchTab(MainTab::Programs);
    QCOMPARE(WindowFixture::recordNames(fixture->readPrograms()),
             (QStringList{"Alpha.v.1", "Beta.v.1"}));

    // Only the notes change, so no name check runs for this program.
    editRow(1);
    // Leaves name and version alone, so nothing on this path would clear a refusal left over from
    // the first program.
    ui()->plainTextEdit_program_notes->setPlainText(QStringLiteral("changed"));
    fixture->switchTab(MainTab::Tools);
    const QList<ProgramInfo> stored = fixture->readPrograms();
    QCOMPARE(WindowFixture::recordNames(stored), (QStringList{"Alpha.v.1", "Beta.v.1"}));
    // The notes reach the file only if the refusal of "Taken" is no longer in force.
    QCOMPARE(stored.at(1).getNotesText(), QStringLiteral("changed"));
}

// A store may hold two programs of one name and version (an older file, a restore): Edit
// opens the row's own and the editor saves into it.
void TestMainWindowPrograms::editOpensTheRowsOwnOfTwoAlikePrograms()
{
    ProgramInfo first = WindowFixture::program("Twin", 1);
    first.setNotesText(QStringLiteral("first"));
    // Same name and version as the first, but with other notes and one line, so each check can
    // tell which of the two it got.
    ProgramInfo second = WindowFixture::program("Twin", 1, {{"Calm", 1}});
    second.setNotesText(QStringLiteral("second"));
    seed({first, second}, {}, true);
    editRow(0);
    QCOMPARE(ui()->plainTextEdit_program_notes->toPlainText(), QStringLiteral("first"));
    // The first twin has no lines. A count of 1 would mean that the editor shows the second one's.
    QCOMPARE(fixture->probe.editorProgram().count, 0);
    // The rename shows which record is saved into: only index 0 may change its name.
    type(QStringLiteral("Solo"), 1);
    fixture->switchTab(MainTab::Tools);
    const QList<ProgramInfo> stored = fixture->readPrograms();
    QCOMPARE(WindowFixture::recordNames(stored), (QStringList{"Solo.v.1", "Twin.v.1"}));
    QCOMPARE(stored.at(0).getNotesText(), QStringLiteral("first"));
    // The second twin keeps its line, so the save neither replaced nor removed it.
    QCOMPARE(WindowFixture::lineNames(stored.at(1).program), QStringList{"Calm"});

    editRow(1);
    QCOMPARE(ui()->plainTextEdit_program_notes->toPlainText(), QStringLiteral("second"));
}

// Two ways in which a new program ends up without a usable name. It starts at version 0, which is
// why "Taken" is seeded with version 0 too.
void TestMainWindowPrograms::newProgramNotKeptIsRemovedFromTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("left unnamed") << QString();
    QTest::newRow("refused as protected") << QStringLiteral("Taken");
}

void TestMainWindowPrograms::newProgramNotKeptIsRemovedFromTheFile()
{
    QFETCH(QString, name);
    seed({WindowFixture::program("A", 1), WindowFixture::program("B", 1)},
         {WindowFixture::program("Taken", 0)}, true);
    fixture->switchTab(MainTab::Programs);
    // The selection fixes where the new record goes: index 1, between A and B.
    ui()->tableWidget_programSelection->selectRow(1);
    ui()->pushButton_programSelection_new->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Program));
    // Leaving the list wrote the new record, in the row that was selected.
    QCOMPARE(WindowFixture::recordNames(fixture->readPrograms()),
             (QStringList{"A.v.1", ".v.0", "B.v.1"}));

    // For the unnamed row this changes nothing. For "Taken" it produces the refusal, as the
    // client's store holds that name in version 0.
    type(name, 0);
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(WindowFixture::recordNames(fixture->readPrograms()), (QStringList{"A.v.1", "B.v.1"}));
    // The list in memory is checked as well; a record removed only from the file would come back
    // with the next write.
    QCOMPARE(WindowFixture::recordNames(fixture->probe.generalPrograms().items),
             (QStringList{"A.v.1", "B.v.1"}));
    // The editor has nothing left to show or save.
    fixture->switchTab(MainTab::Program);
    // The whole page is disabled once no program is loaded, so nothing can be typed that has no
    // record to go to.
    QVERIFY(!ui()->tab_program->isEnabled());
}

// Unlike a new program, an existing one is not removed when its name is emptied: the stored record
// stays as it was.
void TestMainWindowPrograms::emptiedNameIsNotSaved()
{
    seed({WindowFixture::program("Alpha", 1, {{"Mine", 1}})}, {}, true);
    editRow(0);
    type(QString(), 1);
    ui()->plainTextEdit_program_notes->setPlainText(QStringLiteral("changed"));
    fixture->switchTab(MainTab::Tools);
    const QList<ProgramInfo> stored = fixture->readPrograms();
    QCOMPARE(WindowFixture::recordNames(stored), QStringList{"Alpha.v.1"});
    // The edit is dropped as a whole. The notes typed along with the empty name are not stored
    // under the old name either.
    QVERIFY(stored.first().getNotesText().isEmpty());
}

// The cells are store, name, version, notes, time and the preset's value. An ownMinutes of -1
// means that the line has no time of its own, so the preset's counts.
void TestMainWindowPrograms::commandTableCells_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("ownMinutes");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("total");

    // General: Calm v1 (5 min, 1000 Hz), Twice v1 twice; Legitimate: Pure v1 (7 min, 3000 Hz).
    QTest::newRow("preset's own time")
            << "Calm" << -1 << QStringList{"General", "Calm", "1", "calm notes", "5", "1000"}
            << "5";
    // The line's own time comes first, with the preset's in brackets, and only the own time goes
    // into the total: 12, not 17.
    QTest::newRow("line's own time")
            << "Calm" << 12 << QStringList{"General", "Calm", "1", "calm notes", "12 (5)", "1000"}
            << "12";
    QTest::newRow("Legitimate") << "Pure" << -1
                                << QStringList{"Legitimate", "Pure", "1", "pure notes", "7", "3000"}
                                << "7";
    QTest::newRow("not found") << "Nothing" << -1
                               << QStringList{"", "Nothing", "1", "Not found", "", ""} << "0";
    // The time cell stays empty without a preset, yet the line's own 4 minutes still count in the
    // total.
    QTest::newRow("not found, own time")
            << "Nothing" << 4 << QStringList{"", "Nothing", "1", "Not found", "", ""} << "4";
    // Two matches in one store leave the choice open, so the line shows neither store nor time and
    // adds 0 to the total.
    QTest::newRow("twice in one store")
            << "Twice" << -1 << QStringList{"", "Twice", "1", "Duplicate", "", ""} << "0";
}

void TestMainWindowPrograms::commandTableCells()
{
    QFETCH(QString, preset);
    QFETCH(int, ownMinutes);
    QFETCH(QStringList, cells);
    QFETCH(QString, total);

    // No work time is set here: the 5 minutes expected in the rows are what the fixture gives a
    // preset by default.
    Preset calm = WindowFixture::preset(QStringLiteral("Calm"), 1, QStringLiteral("1000"));
    calm.setNotesText(QStringLiteral("calm notes"));
    Preset pure = WindowFixture::preset(QStringLiteral("Pure"), 1, QStringLiteral("3000"));
    pure.setNotesText(QStringLiteral("pure notes"));
    pure.setWorkTimeText(QStringLiteral("7"));
    // Written before seed(), which opens the window and itself writes only "presets.dat" among the
    // preset files.
    fixture->writePresets(QStringLiteral("genpresets.dat"), {pure});
    const Preset twice = WindowFixture::preset(QStringLiteral("Twice"), 1);
    seed({WindowFixture::program("P", 1, {{preset, 1, ownMinutes}})}, {}, true,
         {calm, twice, twice});
    editRow(0);

    QTableWidget *table = ui()->tableWidget_program;
    // Ends the test on a wrong row count, before item(0, column) could return null.
    QCOMPARE(table->rowCount(), 1);
    QStringList shown;
    for (int column = 0; column < table->columnCount(); ++column)
        shown.append(table->item(0, column)->text());
    QCOMPARE(shown, cells);
    QCOMPARE(ui()->label_program_totalTime->text(), total);
    // Only the time cell can be edited.
    for (int column = 0; column < table->columnCount(); ++column)
        QCOMPARE(bool(table->item(0, column)->flags() & Qt::ItemIsEditable), column == 4);
    QCOMPARE(table->item(0, 4)->toolTip(), QStringLiteral("Double click to change time"));
}

// A stored time below 0 means that the line has none of its own. Seeded lines carry -1, and a line
// whose time has been cleared holds -61.
void TestMainWindowPrograms::timeCellEdit_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("ownMinutes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("ownAfter");
    QTest::addColumn<QString>("shownAfter");

    // Calm takes 5 minutes.
    QTest::newRow("own time") << "Calm" << -1 << "12" << 12 << "12 (5)";
    // Typing the preset's own 5 removes the line's 12, so the line follows the preset again and
    // the cell shows no brackets.
    QTest::newRow("the preset's time clears the own one") << "Calm" << 12 << "5" << -61 << "5";
    // Text that is no number is thrown away: the line keeps 12 and the cell is put back to "12
    // (5)".
    QTest::newRow("not a number") << "Calm" << 12 << "soon" << 12 << "12 (5)";
    // Without a preset there is nothing to set the time against: the typed 7 is not kept and the
    // cell goes back to empty.
    QTest::newRow("preset not found") << "Nothing" << -1 << "7" << -61 << "";
}

void TestMainWindowPrograms::timeCellEdit()
{
    QFETCH(QString, preset);
    QFETCH(int, ownMinutes);
    QFETCH(QString, typed);
    QFETCH(int, ownAfter);
    QFETCH(QString, shownAfter);

    seed({WindowFixture::program("P", 1, {{preset, 1, ownMinutes}})}, {}, true,
         {WindowFixture::preset(QStringLiteral("Calm"), 1)});
    editRow(0);
    QTableWidget *table = ui()->tableWidget_program;
    // Changing the item's text sends the table's change signal, as a finished edit does. The
    // window then stores the number and rewrites the cell, so "12" becomes "12 (5)".
    table->item(0, 4)->setText(typed);
    QCOMPARE(fixture->probe.editorProgram().items.at(0).getWorkTimeInt(), ownAfter);
    // Fetches the item again instead of keeping a pointer, as the window may have filled the table
    // anew in response.
    QCOMPARE(table->item(0, 4)->text(), shownAfter);

    // Kept when the editor is left.
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(fixture->readPrograms().first().program.items.at(0).getWorkTimeInt(), ownAfter);
}

void TestMainWindowPrograms::timeCellTypedIntoItsEditor()
{
    // As the operator does it: the cell's own editor, Return, then the next line's cell.
    seed({WindowFixture::program("P", 1, {{"Calm", 1}, {"Calm", 1}})}, {}, true,
         {WindowFixture::preset(QStringLiteral("Calm"), 1)});
    editRow(0);
    QTableWidget *table = ui()->tableWidget_program;
    // Two rows in turn, because the first edit rewrites the table and must leave the second cell
    // editable.
    for (int row = 0; row < 2; ++row) {
        table->editItem(table->item(row, 4));
        // Returns the editor that editItem() has just opened, or null if the cell did not go into
        // editing.
        QWidget *editor = table->indexWidget(table->model()->index(row, 4));
        QVERIFY(editor);
        // Types 2 and then 3, both different from the preset's 5, so each is kept as the line's
        // own time.
        Operator::typeInto(editor, QString::number(row + 2));
        QTest::keyClick(editor, Qt::Key_Return);
        // The item delegate commits and closes on Return through a queued call, so nothing has
        // been stored until the events have run.
        QCoreApplication::processEvents();
        QVERIFY(!table->indexWidget(table->model()->index(row, 4)));
    }
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("2 (5)"));
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("3 (5)"));
    // The sum of the two own times, 2 + 3. The preset's times would give 10.
    QCOMPARE(ui()->label_program_totalTime->text(), QStringLiteral("5"));
}

// In both rows the list no longer matches the editor when the program is sent, so picking the
// program by list row would send the wrong one.
void TestMainWindowPrograms::programToWorkSendsTheEditedProgram_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("listToClient");
    // The search leaves Beta in row 0 of the list, while index 0 of the store is Alpha.
    QTest::newRow("after a search on the list") << "Beta" << false;
    QTest::newRow("list switched to the other store") << "" << true;
}

void TestMainWindowPrograms::programToWorkSendsTheEditedProgram()
{
    QFETCH(QString, search);
    QFETCH(bool, listToClient);

    // Written before seed() opens the window, so that a device is there to take the work.
    fixture->writeMachines({WindowFixture::deviceRecord("4000000180", "Box", "127.0.18.2")});
    // Beta differs from the others in version, line and time, so each value checked at the end can
    // come from Beta alone.
    seed({WindowFixture::program("Alpha", 1, {{"Calm", 1}}),
          WindowFixture::program("Beta", 2, {{"Pure", 1, 9}})},
         {WindowFixture::program("Own", 1, {{"Calm", 1}})}, true,
         {WindowFixture::preset(QStringLiteral("Calm"), 1)});
    // Beta is row 1 of the full list, but row 0 once the search has hidden Alpha.
    editRow(search.isEmpty() ? 1 : 0, search);
    QCOMPARE(ui()->lineEdit_program_name->text(), QStringLiteral("Beta"));
    if (listToClient) {
        fixture->switchTab(MainTab::Programs);
        ui()->radioButton_programClient->click();
        // Makes sure that the list really shows the client's store before the program is sent.
        QCOMPARE(ui()->tableWidget_programSelection->item(0, 0)->text(), QStringLiteral("Own"));
        fixture->switchTab(MainTab::Program);
    }
    // The list's row 0 is now another program, of the other store when the list switched.
    ui()->pushButton_program_programToWork->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Work));

    const Work work = storedWork();
    QCOMPARE(work.getProgramNameText(), QStringLiteral("Beta"));
    QCOMPARE(work.getProgramVersionInt(), 2);
    // The store recorded is the edited program's, even when the list shows the client's.
    QCOMPARE(work.getProgramDatabaseInt(), int(PresetType::General));
    QCOMPARE(work.count, 1);
    QCOMPARE(work.items.at(0).getNameText(), QStringLiteral("Pure"));
    // The line's own 9 minutes go along with the program.
    QCOMPARE(work.items.at(0).getWorkTimeInt(), 9);
}

void TestMainWindowPrograms::programToWorkWithoutNameAsksForOne()
{
    fixture->writeMachines({WindowFixture::deviceRecord("4000000181", "Box", "127.0.18.3")});
    seed({WindowFixture::program("Alpha", 1, {{"Calm", 1}})}, {}, true);
    fixture->switchTab(MainTab::Programs);
    ui()->pushButton_programSelection_new->click();
    // Showing the dialog makes a platform plugin such as "offscreen" print this warning, which
    // init() would turn into a failure. It must be announced before the click, and the test also
    // fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
    ui()->pushButton_program_programToWork->click();
    QVERIFY(fixture->probe.programNameDialog()->isVisible());
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Program));
    // Nothing was handed to the device: its work still has no program name.
    QVERIFY(fixture->probe.registry().getWork(0)->getProgramNameText().isEmpty());
    // Closed here so that the dialog is not still open when cleanup() takes the window down.
    fixture->probe.programNameDialog()->close();
}

void TestMainWindowPrograms::programToWorkWithProtectedNameSendsNothing_data()
{
    QTest::addColumn<bool>("newProgram");
    QTest::newRow("an existing program") << false;
    QTest::newRow("a new program") << true;
}

// The lines on screen cannot be saved under the typed name, which the other store holds; the
// program as stored is not what the editor shows.
void TestMainWindowPrograms::programToWorkWithProtectedNameSendsNothing()
{
    QFETCH(bool, newProgram);
    fixture->writeMachines({WindowFixture::deviceRecord("4000000182", "Box", "127.0.18.4")});
    seed({WindowFixture::program("Alpha", 1, {{"Calm", 1}})},
         {WindowFixture::program("Own", 1, {{"Calm", 1}})}, true,
         {WindowFixture::preset(QStringLiteral("Calm"), 1)});
    // Taken once the window is open, so anything written while opening does not count as a change.
    const QByteArray machinesBefore = readFileBytes(
            fixture->dataFile(QStringLiteral("machines.dat")));
    if (newProgram) {
        fixture->switchTab(MainTab::Programs);
        ui()->pushButton_programSelection_new->click();
    } else {
        editRow(0);
        // Makes the editor differ from the stored Alpha: no line is left on screen, one is still
        // in the file.
        ui()->pushButton_program_deleteLine->click();
    }
    type(QStringLiteral("Own"), 1);
    QCOMPARE(ui()->label_program_name_info->text(), inClientsMessage);
    ui()->pushButton_program_programToWork->click();

    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Program));
    QVERIFY(fixture->probe.registry().getWork(0)->getProgramNameText().isEmpty());
    // Comparing bytes also catches a rewrite of the file that the name check on the device's work
    // would not show.
    QCOMPARE(readFileBytes(fixture->dataFile(QStringLiteral("machines.dat"))), machinesBefore);
    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    QCOMPARE(fixture->probe.hintLabel()->text(), inClientsMessage);
    // The editor still shows what was typed, for another name.
    QVERIFY(fixture->probe.programLoaded());
    QCOMPARE(ui()->lineEdit_program_name->text(), QStringLiteral("Own"));
    // A name that neither store holds in version 2 lifts the refusal, and the same button now
    // works without opening the program again.
    type(QStringLiteral("Alpha"), 2);
    ui()->pushButton_program_programToWork->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Work));
    const Work work = storedWork();
    QCOMPARE(work.getProgramNameText(), QStringLiteral("Alpha"));
    QCOMPARE(work.getProgramVersionInt(), 2);
    // No lines in either row: the existing program's only line was deleted, and the new one never
    // had any. A count of 1 would mean that the stored Alpha was sent.
    QCOMPARE(work.count, 0);
}

// Edit on a list whose row names no program (the client has none) leaves the program open in
// the editor where it was, saved into its own store.
void TestMainWindowPrograms::editOnRowWithoutProgramKeepsTheEditor()
{
    seed({WindowFixture::program("Alpha", 1, {{"Calm", 1}})}, {}, true,
         {WindowFixture::preset(QStringLiteral("Calm"), 1)});
    editRow(0);
    fixture->switchTab(MainTab::Programs);
    ui()->radioButton_programClient->click();
    QCOMPARE(ui()->tableWidget_programSelection->rowCount(), 0);
    // The button depends on there being a client, not on the list having rows, so the click below
    // does reach the window.
    QVERIFY(ui()->pushButton_programSelection_edit->isEnabled());
    ui()->pushButton_programSelection_edit->click();

    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Programs));
    fixture->switchTab(MainTab::Program);
    // The editor still names its own store, although the list has been switched to the client's.
    QCOMPARE(ui()->label_programSelection->text(), QStringLiteral("General"));
    ui()->plainTextEdit_program_notes->setPlainText(QStringLiteral("kept"));
    fixture->switchTab(MainTab::Tools);
    // The notes arrive in "programs.dat", so the save follows the editor's store and not the
    // list's.
    QCOMPARE(fixture->readPrograms().first().getNotesText(), QStringLiteral("kept"));
}

void TestMainWindowPrograms::sourceChoiceSurvivesRestart()
{
    seed({WindowFixture::program("General one", 1)}, {WindowFixture::program("Client one", 1)},
         true);
    fixture->switchTab(MainTab::Programs);
    QTableWidget *table = ui()->tableWidget_programSelection;
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("General one"));
    // With the file gone, finding it again after the switch proves that the switch wrote it.
    QVERIFY(QFile::remove(fixture->dataFile(QStringLiteral("programs.dat"))));
    ui()->radioButton_programClient->click();
    // The store switched away from is written at once.
    QVERIFY(fixture->dataFiles().contains(QStringLiteral("programs.dat")));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Client one"));
    fixture->close();

    // Opened without another seed(), so the choice can only come from what the first window
    // stored.
    fixture->open();
    QVERIFY(ui()->radioButton_programClient->isChecked());
    QVERIFY(!ui()->radioButton_programGenuine->isChecked());
    fixture->switchTab(MainTab::Programs);
    // The table belonged to the closed window, so the pointer has to be fetched again.
    table = ui()->tableWidget_programSelection;
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Client one"));
}

void TestMainWindowPrograms::sourceSwitchShowsWhatTheSearchBoxSays()
{
    // Each store has one name that contains "Al" and one that does not, so a list shown without
    // the filter has two rows instead of one.
    seed({WindowFixture::program("Alpha", 1), WindowFixture::program("Beta", 1)},
         {WindowFixture::program("Alpine", 1), WindowFixture::program("Own", 1)}, true);
    fixture->switchTab(MainTab::Programs);
    ui()->lineEdit_programSelection_search->setText(QStringLiteral("Al"));
    QCOMPARE(shownNames(), QStringList{"Alpha.v.1"});
    // The other store is shown through the search the box holds.
    ui()->radioButton_programClient->click();
    QCOMPARE(shownNames(), QStringList{"Alpine.v.1"});
    ui()->pushButton_programSelection_clear->click();
    QCOMPARE(shownNames(), (QStringList{"Alpine.v.1", "Own.v.1"}));
    // An empty box hides none of the store switched back to.
    ui()->radioButton_programGenuine->click();
    QCOMPARE(shownNames(), (QStringList{"Alpha.v.1", "Beta.v.1"}));
}

void TestMainWindowPrograms::lineMovesAndDelete()
{
    seed({WindowFixture::program("P", 1, {{"One", 1}, {"Two", 1}, {"Three", 1}})}, {}, true);
    editRow(0);
    // The list now shows the empty client store, which has no say over the editor's lines.
    fixture->switchTab(MainTab::Programs);
    ui()->radioButton_programClient->click();
    QCOMPARE(ui()->tableWidget_programSelection->rowCount(), 0);
    fixture->switchTab(MainTab::Program);
    QTableWidget *table = ui()->tableWidget_program;
    // Selected once only. The later clicks rely on the selection moving along with the line
    // "Three".
    table->selectRow(2);
    ui()->pushButton_program_moveUp->click();
    QCOMPARE(WindowFixture::lineNames(fixture->probe.editorProgram()),
             (QStringList{"One", "Three", "Two"}));
    ui()->pushButton_program_moveUp->click();
    // "Three" reached the top with the click before, so this one must change nothing.
    ui()->pushButton_program_moveUp->click();
    QCOMPARE(WindowFixture::lineNames(fixture->probe.editorProgram()),
             (QStringList{"Three", "One", "Two"}));
    ui()->pushButton_program_moveDown->click();
    QCOMPARE(WindowFixture::lineNames(fixture->probe.editorProgram()),
             (QStringList{"One", "Three", "Two"}));
    // Deletes the line that the selection has followed, "Three" at index 1, and leaves One and
    // Two.
    ui()->pushButton_program_deleteLine->click();
    QCOMPARE(WindowFixture::lineNames(fixture->probe.editorProgram()), (QStringList{"One", "Two"}));
    QCOMPARE(table->rowCount(), 2);

    fixture->switchTab(MainTab::Tools);
    QCOMPARE(WindowFixture::lineNames(fixture->readPrograms().first().program),
             (QStringList{"One", "Two"}));
}

void TestMainWindowPrograms::listDeleteAndMoves_data()
{
    // The fixture supplies the rows, with the word "program" passed in. They have to provide the
    // five columns that listDeleteAndMoves() fetches.
    WindowFixture::addListEditRows("program");
}

void TestMainWindowPrograms::listDeleteAndMoves()
{
    QFETCH(bool, otherStore);
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QStringList, order);
    QFETCH(bool, editorOpen);

    seed({WindowFixture::program("A", 1), WindowFixture::program("B", 1),
          WindowFixture::program("C", 1)},
         {WindowFixture::program("X", 1), WindowFixture::program("Y", 1)}, true);
    // Opens B from General, so a row can tell whether the list action closes the editor or leaves
    // it on B.
    editRow(1);
    fixture->switchTab(MainTab::Programs);
    if (otherStore)
        ui()->radioButton_programClient->click();
    // Reads the file anew on each call, from the store that the row works on, so it can be
    // compared before the action and after the save.
    const auto stored = [&] {
        return WindowFixture::recordNames(otherStore ? fixture->readHistory(anna).programs.items
                                                     : fixture->readPrograms());
    };
    const QStringList before = stored();
    ui()->tableWidget_programSelection->selectRow(row);
    // The button comes as an object name from the data row, so one test body covers the different
    // list buttons.
    fixture->child<QPushButton>(qPrintable(button))->click();
    QCOMPARE(shownNames(), order);
    QCOMPARE(fixture->probe.programLoaded(), editorOpen);
    // A closed editor keeps its boxes' texts; its title names no program.
    QCOMPARE(ui()->MainPage->tabText(MainTab::Program),
             editorOpen ? QStringLiteral("Program\nB.v.1") : QStringLiteral("Program\n"));
    // Written when the list is left; the other store is left alone.
    QCOMPARE(stored(), before);
    // Only now may the file take on the new order; up to here the change was in memory and on
    // screen.
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(stored(), order);
    if (otherStore)
        QCOMPARE(WindowFixture::recordNames(fixture->readPrograms()),
                 (QStringList{"A.v.1", "B.v.1", "C.v.1"}));
}

// The list's columns add up to 40 less than the table and the command table's to 30 less. At 1100
// the list has 900 to share after its two columns of 80: 300 for the name and 600 for the
// description.
void TestMainWindowPrograms::columnWidths_data()
{
    QTest::addColumn<bool>("commandTable");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("list 1100") << false << 1100 << QList<int>{300, 80, 600, 80};
    QTest::newRow("list 1400") << false << 1400 << QList<int>{400, 80, 800, 80};
    // The name keeps its minimum of 300 even when that fills the whole table, and the description
    // shrinks to 0 rather than below it.
    QTest::newRow("list narrow: description 0") << false << 300 << QList<int>{300, 80, 0, 80};
    QTest::newRow("commands 880") << true << 880 << QList<int>{90, 300, 80, 210, 80, 90};
    QTest::newRow("commands 1000") << true << 1000 << QList<int>{90, 360, 80, 270, 80, 90};
    // Name and notes share 811 here. The name gets 450 and the notes 361, so the odd pixel goes to
    // the notes.
    QTest::newRow("commands 1181") << true << 1181 << QList<int>{90, 450, 80, 361, 80, 90};
    QTest::newRow("commands narrow: notes 0") << true << 400 << QList<int>{90, 300, 80, 0, 80, 90};
}

void TestMainWindowPrograms::columnWidths()
{
    QFETCH(bool, commandTable);
    QFETCH(int, width);
    QFETCH(QList<int>, widths);
    // Checks the calculation by itself first, so a failure here points to the numbers and not to
    // the window.
    QCOMPARE(commandTable ? programTableColumnWidths(width) : programsTableColumnWidths(width),
             widths);

    // Through the window tick on the table's own tab.
    seed({WindowFixture::program("P", 1)}, {}, true);
    editRow(0);
    // editRow() ends on the editor's tab, which is right for the command table; the list has to be
    // brought to the front again.
    if (!commandTable)
        fixture->switchTab(MainTab::Programs);
    QTableWidget *table = commandTable ? ui()->tableWidget_program
                                       : ui()->tableWidget_programSelection;
    table->resize(width, 300);
    // The widths are applied on the window's tick, so resizing alone is not enough.
    fixture->windowTick();
    QCOMPARE(shownWidths(table), widths);
}

// General needs no client, and the client's store does. The lists are empty in every row, so the
// buttons do not depend on there being programs.
void TestMainWindowPrograms::listButtonsNeedAClientForTheClientStore_data()
{
    QTest::addColumn<bool>("general");
    QTest::addColumn<QString>("clientName");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("General") << true << "" << true;
    QTest::newRow("Client with a client") << false << "Anna" << true;
    QTest::newRow("Client without a client") << false << "" << false;
}

void TestMainWindowPrograms::listButtonsNeedAClientForTheClientStore()
{
    QFETCH(bool, general);
    QFETCH(QString, clientName);
    QFETCH(bool, enabled);
    seed({}, {}, general);
    fixture->switchTab(MainTab::Programs);
    // The name box of the client tab decides whether there is a client. Clearing it is enough,
    // although seed() has written Anna.
    ui()->lineEdit_client_name->setText(clientName);
    // The buttons are switched on the tick, not when the name changes.
    fixture->windowTick();
    for (QPushButton *button :
         {ui()->pushButton_programSelection_new, ui()->pushButton_programSelection_delete,
          ui()->pushButton_programSelection_moveUp, ui()->pushButton_programSelection_moveDown,
          ui()->pushButton_programSelection_edit})
        QCOMPARE(button->isEnabled(), enabled);
}

// Goes the whole way with the widgets alone: client, preset, program, work. It starts from the
// empty stores of init() plus one device, then closes the window and checks each file.
void TestMainWindowPrograms::operatorWalkThroughTheTabs()
{
    fixture->writeMachines({WindowFixture::deviceRecord("4000000182", "Box", "127.0.18.4")});
    fixture->open();

    // A client.
    ui()->pushButton_clientSelection_new->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Client));
    ui()->lineEdit_client_name->setText(QStringLiteral("Anna"));
    ui()->plainTextEdit_client_notes1->setPlainText(QStringLiteral("Hill 3"));
    fixture->switchTab(MainTab::Clients);

    // A General preset.
    fixture->switchTab(MainTab::Presets);
    ui()->radioButton_presetGeneral->click();
    ui()->pushButton_presetSelection_new->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Preset));
    ui()->lineEdit_preset_name->setText(QStringLiteral("Calm"));
    ui()->spinBox_preset_mutation->setValue(1);
    ui()->lineEdit_preset_variable->setText(QStringLiteral("4400"));
    ui()->lineEdit_preset_workTime->setText(QStringLiteral("7"));

    // A General program of two lines from it, the second with a time of its own.
    fixture->switchTab(MainTab::Programs);
    ui()->radioButton_programGenuine->click();
    ui()->pushButton_programSelection_new->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Program));
    type(QStringLiteral("Evening"), 1);
    // Each round adds the same preset once. Adding leaves the Presets tab in front, so the test
    // goes back to the editor itself.
    for (int line = 0; line < 2; ++line) {
        ui()->pushButton_program_addPreset->click();
        QCOMPARE(fixture->probe.currentTab(), int(MainTab::Presets));
        ui()->tableWidget_presetSelection->selectRow(0);
        ui()->pushButton_presetSelection_toProgram->click();
        // The leading space is part of the text shown.
        QCOMPARE(fixture->probe.hintLabel()->text(), QStringLiteral(" Added to program"));
        fixture->switchTab(MainTab::Program);
    }
    QCOMPARE(ui()->tableWidget_program->rowCount(), 2);
    // Gives only the second line a time of its own, so that the two kinds of line can be told
    // apart in the files.
    ui()->tableWidget_program->item(1, 4)->setText(QStringLiteral("3"));
    QCOMPARE(ui()->tableWidget_program->item(1, 4)->text(), QStringLiteral("3 (7)"));
    // 7 from the preset for the first line and 3 of its own for the second.
    QCOMPARE(ui()->label_program_totalTime->text(), QStringLiteral("10"));
    ui()->pushButton_program_programToWork->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Work));
    // Closed before any file is read, so what the window writes on closing is included.
    fixture->close();

    // Every file holds what was made, read back by the store classes.
    Clients clients;
    clients.initBase(fixture->dataPath());
    QVERIFY(clients.readBase());
    QCOMPARE(clients.count, 1);
    // Hides the member of the same name on purpose of the next call: the history file is found
    // through the stored record, which is the client that the window itself made.
    const Client &anna = clients.items.at(0);
    QCOMPARE(anna.getNameText(), QStringLiteral("Anna"));
    QCOMPARE(anna.getNotes1Text(), QStringLiteral("Hill 3"));
    const History history = fixture->readHistory(anna);
    QVERIFY(QFile::exists(fixture->dataFile(anna.getFileNameText() + QStringLiteral(".dat"))));
    // All three lists are empty, as the preset and the program went to General.
    QCOMPARE(history.notes.count + history.presets.count + history.programs.count, 0);

    const QList<Preset> presets = fixture->readPresets(QStringLiteral("presets.dat"));
    QCOMPARE(WindowFixture::recordNames(presets), QStringList{"Calm.v.1"});
    QCOMPARE(presets.at(0).getVariableText(), QStringLiteral("4400"));
    QCOMPARE(presets.at(0).getWorkTimeInt(), 7);
    QCOMPARE(presets.at(0).getSignedAutorText(), QStringLiteral("noname"));
    QVERIFY(fixture->readPresets(QStringLiteral("genpresets.dat")).isEmpty());

    const QList<ProgramInfo> programs = fixture->readPrograms();
    QCOMPARE(WindowFixture::recordNames(programs), QStringList{"Evening.v.1"});
    const ProgramInfo &evening = programs.at(0);
    QCOMPARE(WindowFixture::recordNames(evening.program.items),
             (QStringList{"Calm.v.1", "Calm.v.1"}));
    // The program file does not copy the preset's 7 into the first line; the line only refers to
    // the preset.
    QVERIFY(evening.program.items.at(0).getWorkTimeInt() < 0);
    QCOMPARE(evening.program.items.at(1).getWorkTimeInt(), 3);
    QCOMPARE(evening.getWorkTimeText(), QStringLiteral("10"));
    QCOMPARE(evening.getSignedAutorText(), QStringLiteral("noname"));

    const Work work = storedWork();
    QCOMPARE(work.getProgramNameText(), QStringLiteral("Evening"));
    QCOMPARE(work.getProgramVersionInt(), 1);
    QCOMPARE(work.getProgramDatabaseInt(), int(PresetType::General));
    QCOMPARE(work.count, 2);
    // The work holds copies of the values instead: the variable 4400 and a resolved time, 7 for
    // the first line and 3 for the second.
    for (int i = 0; i < 2; ++i) {
        const WorkItem &item = work.items.at(i);
        QCOMPARE(item.getNameText(), QStringLiteral("Calm"));
        QCOMPARE(item.getVariableText(), QStringLiteral("4400"));
        QCOMPARE(item.getDatabaseInt(), int(PresetType::General));
        QCOMPARE(item.getWorkTimeInt(), i == 0 ? 7 : 3);
    }

    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    QVERIFY(settings.readSettings());
    // The preset choice is stored as a PresetType number, while the program choice below is a
    // plain yes or no.
    QCOMPARE(settings.getPresetsGenuine(), int(PresetType::General));
    QVERIFY(settings.getProgramsGenuine());
}

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// below it for the build to find the meta-object code.
QTEST_MAIN(TestMainWindowPrograms)
#include "tst_mainwindow_programs.moc"
