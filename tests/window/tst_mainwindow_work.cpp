/*
 * Exercises the main window's Work tab: a program's lines are resolved to presets, listed in a
 * device record and run on a simulated device. A test first writes its stores as files, then opens
 * the window that reads them, connects a simulator if it needs one, sends a program to the tab and
 * compares widgets, in-memory records, files and received packets. Seeding has to come before
 * opening, and connecting before Start is clicked. The tests share one fixture pointer, filled
 * anew for each data row, and reach the window's inner objects through its probe.
 */
#include "../device/drivenclock.h"
#include "../device/veltorig.h"
#include "announcer.h"
#include "codes.h"
#include "mainwindow_p.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The fixture is built with this port and the announcer in selectionFollowsAnnouncedDevice() sends
// to it. Both have to use the same number, or the window would not hear the announcement.
constexpr quint16 discoveryPort = 21160;

// Turns a last number into a loopback address: 10 gives 127.0.16.10. Each test in which a
// simulator listens has a number of its own (10 and 13 to 19). boxesWithWork() counts up from 20,
// which keeps its records clear of those and of the announcer at 40.
QString loopbackText(int last)
{
    return QStringLiteral("127.0.16.%1").arg(last);
}

// The minutes are passed as text. The tests use "-61" for a preset that has no work time, which is
// not the same as "0": zero counts as a time that was given.
Preset timedPreset(const QString &name, int version, const QString &lf, const QString &minutes,
                   const QString &notes = QString())
{
    Preset record = WindowFixture::preset(name, version, lf);
    record.setWorkTimeText(minutes);
    record.setNotesText(notes);
    return record;
}

// The notes of a client's history file as it was written.
Notes storedNotes(const QString &dataPath, const Client &client)
{
    // A History of its own reads the file, not the one in the window, so a note that was added in
    // memory but never saved would not be counted. The name goes in without ".dat"; the tests that
    // compare the file's raw bytes append that themselves.
    History history;
    history.setFilename(dataPath + client.getFileNameText());
    history.readBase();
    return history.notes;
}

// n device records "Box 0", "Box 1", ..., each with the work list of its own program "Prog i"
// of one item "Item i".
QList<Machine> boxesWithWork(int n)
{
    QList<Machine> records;
    for (int i = 0; i < n; ++i) {
        Machine record = WindowFixture::deviceRecord(QStringLiteral("40000020%1").arg(i),
                                                     QStringLiteral("Box %1").arg(i),
                                                     loopbackText(20 + i));
        Work *work = record.getWork();
        work->setProgramNameText(QStringLiteral("Prog %1").arg(i));
        work->setProgramVersionInt(1);
        work->setProgramDatabaseInt(PresetType::General);
        // Makes the one item that the reference below is bound to, so it has to run before
        // items[0] is touched.
        work->recreateItems(1);
        WorkItem &item = work->items[0];
        item.setNameText(QStringLiteral("Item %1").arg(i));
        item.setVersionInt(1);
        item.setDatabaseInt(PresetType::General);
        item.setVariableText(QString::number(1000 + i));
        item.setWorkTimeInt(1);
        records.append(record);
    }
    return records;
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to get the rows
// for the test of the same name. init() and cleanup() surround each single row, so no row sees the
// window or the files of another.
class TestMainWindowWork : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findPreset_data();
    void findPreset();
    void findPresetLeavesTheStoresAlone();

    void programToWork_data();
    void programToWork();
    void programStoreWord_data();
    void programStoreWord();
    void programWithoutLines();
    void longProgramTextsKeepTheWindowNarrow_data();
    void longProgramTextsKeepTheWindowNarrow();
    void unrunnableItemIsNamed_data();
    void unrunnableItemIsNamed();
    void withoutDevices();
    void progressColumnsDrawnAsBars();

    void startWritesHistoryAndLoadsSequencer();
    void startAndStopRules_data();
    void startAndStopRules();
    void longRunRefused_data();
    void longRunRefused();
    void zeroMinuteRunRefused();
    void startWithoutLoadedClient_data();
    void startWithoutLoadedClient();
    void startWritesTheLoadedClientsHistory();
    void stopEndsTransmissionAfterLinkDropped();
    void selectionFollowsAnnouncedDevice_data();
    void selectionFollowsAnnouncedDevice();

private:
    // The presets and the client Anna with one note; the device record at address, taken
    // through the connection sequence of a simulated device when one listens there.
    void seed(const QList<ProgramInfo> &programs, const QString &address, bool autoconnect);
    bool connectDevice(VeltoSimulator &device, const QString &address);
    // Seeded with the one program, opened, and connected to the device at 127.0.16.last.
    bool openConnected(VeltoSimulator &device, const ProgramInfo &program, int last);
    // "Program to Work" of the first General program, then the Work tab and one 250 ms tick.
    void sendFirstProgram();
    // These three look the widget up at each call and keep no pointer, because some tests open the
    // window a second time and a stored pointer would belong to the earlier one.
    QPushButton *start() const { return fixture->child<QPushButton>("pushButton_work_start"); }
    QPushButton *stop() const { return fixture->child<QPushButton>("pushButton_work_stop"); }
    QTableWidget *workTable() const { return fixture->child<QTableWidget>("tableWidget_work"); }

    // Owns the window and its data folder for one row. Simulators are locals of the tests and so
    // are destroyed before it.
    std::unique_ptr<WindowFixture> fixture;
    // The name of the history file comes from the client, so the tests write and read Anna's
    // history through this same object.
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
};

// Runs before each data row. If the check in it fails, Qt Test does not run the row's test at all.
void TestMainWindowWork::init()
{
    // Turns any warning into a failure. A test that provokes a warning on purpose therefore has to
    // hold a MessageCatcher for it while it can occur.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    fixture->seedEmptyStores();
}

// Runs after a failed row as well, where a QVERIFY has left the test function early, so the next
// row still starts without the old window.
void TestMainWindowWork::cleanup()
{
    fixture.reset();
}

// Writes files only, so it has to be called before fixture->open(); a window that is already open
// would not take these stores over. An empty address leaves the registry without a device record,
// which is how the tests get a window with no devices.
void TestMainWindowWork::seed(const QList<ProgramInfo> &programs, const QString &address,
                              bool autoconnect)
{
    // Each preset stands for one outcome of resolving a line. Alpha and Beta can run for 1 and 2
    // minutes, Twice exists twice under the same version, Timeless has no time, and Typo has a
    // frequency with the letter O that does not parse as a number.
    fixture->writePresets(QStringLiteral("presets.dat"),
                          {timedPreset("Calm", 1, "1000", "5", "general calm"),
                           timedPreset("Twice", 1, "1", "5"), timedPreset("Twice", 1, "2", "5"),
                           timedPreset("Timeless", 1, "1500", "-61", "no time"),
                           timedPreset("Typo", 1, "5OOO", "3", "typed O for 0"),
                           timedPreset("Alpha", 1, "4400", "1"),
                           timedPreset("Beta", 1, "5500", "2")});
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {timedPreset("Pure", 3, "3000", "6", "legitimate pure")});
    fixture->writePrograms(programs);
    fixture->writeClients({anna});
    // This one note is the baseline of the history checks: a count of 1 afterwards means that
    // nothing was written, and a larger count is 1 plus the notes of the run.
    fixture->writeHistory(anna, {QStringLiteral("earlier visit")});
    if (!address.isEmpty())
        fixture->writeMachines({WindowFixture::deviceRecord(
                QStringLiteral("4000000016"), QStringLiteral("Box"), address, autoconnect)});
}

// The simulator has to listen before the wait begins, and the window has to be open, since its
// ticks drive the connection. Returns false when the address cannot be bound or the link is not
// complete in time, so callers wrap it in QVERIFY.
bool TestMainWindowWork::connectDevice(VeltoSimulator &device, const QString &address)
{
    if (!device.listen(QHostAddress(address)))
        return false;
    const Velto &velto = fixture->probe.device(0);
    // Both flags are awaited: stopEndsTransmissionAfterLinkDropped() shows that tcpConnected falls
    // when the link is lost, so one flag alone would not prove a usable connection.
    return fixture->tickUntil([&] { return velto.connected && velto.tcpConnected; }, 30000);
}

// The record is seeded with autoconnect on, and the window is opened before the simulator listens.
// The tests need no click to connect: the window reaches the device by itself during the ticks in
// connectDevice().
bool TestMainWindowWork::openConnected(VeltoSimulator &device, const ProgramInfo &program, int last)
{
    const QString address = loopbackText(last);
    seed({program}, address, true);
    fixture->open();
    return connectDevice(device, address);
}

void TestMainWindowWork::sendFirstProgram()
{
    // Row 0 below refers to whichever program list is shown, so the General list has to be chosen
    // first.
    fixture->probe.showProgramList(true);
    fixture->probe.programToWork(0);
    fixture->switchTab(6);
    // Start and Stop are brought up to date by the window's tick, so callers can check or click
    // them right after this returns.
    fixture->windowTick();
}

void TestMainWindowWork::findPreset_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("lf");
    // General: Calm v1, Twice v1 (two of them), Both v1; client: Own v2; Legitimate: Both v1,
    // Pure v3.
    QTest::newRow("General") << "Calm" << 1 << int(PresetType::General) << "general calm"
                             << "1000";
    // This preset is in no file: the test puts it into the loaded client's history after the
    // window is open.
    QTest::newRow("client") << "Own" << 2 << int(PresetType::Client) << "client own"
                            << "2000";
    QTest::newRow("Legitimate") << "Pure" << 3 << int(PresetType::Genuine) << "legitimate pure"
                                << "3000";
    QTest::newRow("not found") << "Nothing" << 1 << int(PresetType::NotFound) << "Not found"
                               << "";
    // Name and version have to match together: Calm exists, but only as version 1, so asking for
    // version 2 finds nothing.
    QTest::newRow("other version") << "Calm" << 2 << int(PresetType::NotFound) << "Not found"
                                   << "";
    QTest::newRow("case differs") << "calm" << 1 << int(PresetType::NotFound) << "Not found"
                                  << "";
    QTest::newRow("twice in one store") << "Twice" << 1 << int(PresetType::Duplicate) << "Duplicate"
                                        << "";
    // Both v1 is once in the General store and once in the Legitimate one. A match in one store
    // does not end the search, or this row would report the first hit in place of a duplicate.
    QTest::newRow("in two stores") << "Both" << 1 << int(PresetType::Duplicate) << "Duplicate"
                                   << "";
}

void TestMainWindowWork::findPreset()
{
    QFETCH(QString, name);
    QFETCH(int, version);
    QFETCH(int, kind);
    QFETCH(QString, notes);
    QFETCH(QString, lf);

    // Gives each preset its own notes and frequency, so the result shows not just that a preset
    // was found but from which store it came.
    const auto preset = [](const char *presetName, int presetVersion, const char *presetNotes,
                           const char *presetLf) {
        Preset record = WindowFixture::preset(QString::fromLatin1(presetName), presetVersion,
                                              QString::fromLatin1(presetLf));
        record.setNotesText(QString::fromLatin1(presetNotes));
        return record;
    };
    fixture->writePresets(QStringLiteral("presets.dat"),
                          {preset("Calm", 1, "general calm", "1000"),
                           preset("Twice", 1, "first", "1"), preset("Twice", 1, "second", "2"),
                           preset("Both", 1, "general both", "4")});
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {preset("Both", 1, "legitimate both", "5"),
                           preset("Pure", 3, "legitimate pure", "3000")});
    fixture->writeClients({anna});
    fixture->writeHistory(anna);
    fixture->open();
    // Set after opening, because opening loads the client's history. The list and its count are
    // separate fields and have to be changed together.
    Presets &own = fixture->probe.clients().history.presets;
    own.items = {preset("Own", 2, "client own", "2000")};
    own.count = 1;

    // The caller supplies the object to return when no single preset matches. findPreset() then
    // puts the reason, "Not found" or "Duplicate", into its notes, and the time 0 and the empty
    // frequency set here are what the caller gets back.
    Preset fallback;
    fallback.create();
    fallback.setWorkTimeText(QStringLiteral("0"));
    fallback.setVariableText(QString());
    int found = -1;
    const Preset *result = fixture->probe.findPreset(fallback, name, version, found);
    QCOMPARE(found, kind);
    QCOMPARE(result->getNotesText(), notes);
    QCOMPARE(result->getVariableText(), lf);
    // The codes for a preset in one of the three stores lie below NotFound, while NotFound and
    // Duplicate do not, so one comparison tells resolved from unresolved.
    const bool resolved = kind < PresetType::NotFound;
    // Compares addresses, not contents: a resolved preset has to be another object than the
    // fallback, and an unresolved one has to be the fallback itself.
    QCOMPARE(result == &fallback, !resolved);
    if (!resolved)
        QCOMPARE(result->getWorkTimeInt(), 0);
}

// The lists that show the stores keep their searches and rows while lines are resolved.
void TestMainWindowWork::findPresetLeavesTheStoresAlone()
{
    // Each store gets two presets, so that row 1 is a valid cursor position in all of them. Calm
    // is in all three, which makes it the reference that is found more than once.
    fixture->writePresets(QStringLiteral("presets.dat"),
                          {WindowFixture::preset("Calm", 1), WindowFixture::preset("Cold", 1)});
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {WindowFixture::preset("Pure", 3), WindowFixture::preset("Calm", 1)});
    fixture->writeClients({anna});
    fixture->writeHistory(anna);
    fixture->open();
    Presets &own = fixture->probe.clients().history.presets;
    own.items = {WindowFixture::preset("Own", 2), WindowFixture::preset("Calm", 1)};
    own.count = 2;
    QList<Presets *> stores = {&fixture->probe.generalPresets(), &own,
                               &fixture->probe.genuinePresets()};
    // Neither value is a default: with a filter set and the cursor off row 0, a lookup that
    // searched by way of the store's own filter or cursor would leave a visible trace.
    for (Presets *store : stores) {
        store->setFilterText(QStringLiteral("o"));
        store->cursor = 1;
    }
    // Found more than once, once in each store, and not at all.
    const QList<QPair<QString, int>> references = {
            {"Calm", 1}, {"Cold", 1}, {"Own", 2}, {"Pure", 3}, {"Nothing", 1}};
    for (const auto &[name, version] : references) {
        Preset fallback;
        int kind = -1;
        fixture->probe.findPreset(fallback, name, version, kind);
        // Checked after each lookup and in all three stores, since a search passes through stores
        // that do not hold the preset too.
        for (Presets *store : stores) {
            QCOMPARE(store->filterOn, 1);
            QCOMPARE(store->filterText, QStringLiteral("o"));
            QCOMPARE(store->cursor, 1);
        }
    }
}

// What one program line has to become: the item in the work list and its row in the table. The
// minutes are the item's number, while timeCell is the text shown, because an item without a
// usable time has no cell there at all.
struct ExpectedItem
{
    int code;
    QString notes;
    QString lf;
    int minutes;
    QString selection;
    // Null and empty differ here: the rows pass {} for a null string, and the test asks isNull()
    // to decide whether a cell may exist.
    QString timeCell; // null: the row has no time cell
    // Expected in both bar columns, 5 and 6: "0" for an item that can run and has not started,
    // "-1" for one that cannot run.
    QString progress;
};
// Lets the struct pass through a data column, from addColumn() to QFETCH; the same holds for
// Command below.
Q_DECLARE_METATYPE(ExpectedItem)
Q_DECLARE_METATYPE(Command)

void TestMainWindowWork::programToWork_data()
{
    QTest::addColumn<Command>("line");
    QTest::addColumn<ExpectedItem>("item");
    // The minutes this line adds to the program. The test itself adds the 1 minute of Alpha, which
    // stands before it.
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("unresolved");

    const auto line = &WindowFixture::programLine;
    // A line time of -61 means that the line sets none, so the preset's 5 minutes apply.
    QTest::newRow("General")
            << line("Calm", 1, -61)
            << ExpectedItem{PresetType::General, "general calm", "1000", 5, "General", "5", "0"}
            << 5 << false;
    QTest::newRow("Client") << line("Own", 2, -61)
                            << ExpectedItem{PresetType::Client, "client own", "2000", 4,
                                            "Client",           "4",          "0"}
                            << 4 << false;
    QTest::newRow("Legitimate") << line("Pure", 3, -61) << ExpectedItem{PresetType::Genuine,
                                                                        "legitimate pure",
                                                                        "3000",
                                                                        6,
                                                                        "Legitimate",
                                                                        "6",
                                                                        "0"}
                                << 6 << false;
    // An unresolved line still makes an item, with 0 minutes and without a store word, so the
    // operator sees which line is the problem.
    QTest::newRow("missing") << line("Nothing", 1, -61)
                             << ExpectedItem{PresetType::NotFound, "Not found", "", 0, "", {}, "-1"}
                             << 0 << true;
    QTest::newRow("duplicate") << line(
            "Twice", 1,
            -61) << ExpectedItem{PresetType::Duplicate, "Duplicate", "", 0, "", {}, "-1"}
                               << 0 << true;
    // The line's 20 minutes replace the preset's 5. With Alpha's 1 minute the tab has to show a
    // total of 21.
    QTest::newRow("own time wins")
            << line("Calm", 1, 20)
            << ExpectedItem{PresetType::General, "general calm", "1000", 20, "General", "20", "0"}
            << 20 << false;
    // Neither the line nor the preset has a time. The item keeps -61, but the total must not take
    // it over: 1 + 0 is expected, not 1 - 61.
    QTest::newRow("no time: unresolved, adds nothing")
            << line("Timeless", 1, -61)
            << ExpectedItem{PresetType::General, "no time", "1500", -61, "General", {}, "-1"} << 0
            << true;
    QTest::newRow("no time but an own one")
            << line("Timeless", 1, 7)
            << ExpectedItem{PresetType::General, "no time", "1500", 7, "General", "7", "0"} << 7
            << false;
    // The preset is found and its 3 minutes count towards the total (1 + 3 = 4), yet the item
    // cannot run. Being found and being able to run are separate conditions.
    QTest::newRow("LF not a number: unresolved")
            << line("Typo", 1, -61)
            << ExpectedItem{PresetType::General, "typed O for 0", "5OOO", 3, "General", "3", "-1"}
            << 3 << true;
}

// Checks one line in three places: the item in memory, the row in the table and the registry file.
// Alpha goes first, so that the total is a real sum and a line that cannot run is seen not to
// spoil the row before it.
void TestMainWindowWork::programToWork()
{
    QFETCH(Command, line);
    QFETCH(ExpectedItem, item);
    QFETCH(int, total);
    QFETCH(bool, unresolved);
    VeltoSimulator device;
    QVERIFY(openConnected(device,
                          WindowFixture::programOf(QStringLiteral("Mixed"), 2,
                                                   {WindowFixture::programLine("Alpha", 1), line}),
                          10));
    // Own v2 has to be in the client's store before sendFirstProgram(), because the lines are
    // resolved when the program is sent to work.
    Presets &own = fixture->probe.clients().history.presets;
    own.items = {timedPreset("Own", 2, "2000", "4", "client own")};
    own.count = 1;

    sendFirstProgram();
    const Work &work = *fixture->probe.registry().items[0].getWork();
    QCOMPARE(work.count, 2);
    const WorkItem &made = work.items.at(1);
    QCOMPARE(made.getNameText(), line.getNameText());
    QCOMPARE(made.getDatabaseInt(), item.code);
    QCOMPARE(made.getNotesText(), item.notes);
    QCOMPARE(made.getVariableText(), item.lf);
    QCOMPARE(made.getWorkTimeInt(), item.minutes);
    QCOMPARE(work.hasUnresolvedItem, unresolved);

    // Row 0 is Alpha (1 minute, resolved); row 1 is the line of this case.
    QTableWidget *table = workTable();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 0)->text(), item.selection);
    QCOMPARE(table->item(1, 1)->text(),
             line.getNameText() + QStringLiteral(".v.") + QString::number(line.getVersionInt()));
    QCOMPARE(table->item(1, 2)->text(), item.notes);
    QCOMPARE(table->item(1, 3)->text(), item.lf);
    // The cell has to be absent, not merely empty, when no time is expected. Asking first also
    // keeps the next check from using a null item.
    QCOMPARE(table->item(1, 4) == nullptr, item.timeCell.isNull());
    if (!item.timeCell.isNull())
        QCOMPARE(table->item(1, 4)->text(), item.timeCell);
    QCOMPARE(table->item(1, 5)->text(), item.progress);
    QCOMPARE(table->item(1, 6)->text(), item.progress);
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("0"));
    QCOMPARE(fixture->child<QLabel>("label_work_totalTime")->text(), QString::number(1 + total));
    // The device is connected and the list is not empty, so the unresolved item alone decides.
    // Start and Stop are opposites here.
    QCOMPARE(start()->isEnabled(), !unresolved);
    QCOMPARE(stop()->isEnabled(), unresolved);

    // The registry holds the list, read back by its own classes.
    Machines stored;
    stored.initBase(fixture->dataPath());
    QVERIFY(stored.readBase());
    const Work &read = *stored.getWork(0);
    QCOMPARE(read.getProgramNameText(), QStringLiteral("Mixed"));
    QCOMPARE(read.getProgramVersionInt(), 2);
    QCOMPARE(read.count, 2);
    QCOMPARE(read.items.at(0).getNameText(), QStringLiteral("Alpha"));
    QCOMPARE(read.items.at(1).getNameText(), line.getNameText());
    QCOMPARE(read.items.at(1).getDatabaseInt(), item.code);
    QCOMPARE(read.items.at(1).getVariableText(), item.lf);
    QCOMPARE(read.items.at(1).getWorkTimeInt(), item.minutes);
    // The stored total follows the same rule as the label: a line without a usable time adds 0.
    QCOMPARE(read.getProgramWorkTimeInt(), 1 + total);
}

void TestMainWindowWork::programStoreWord_data()
{
    QTest::addColumn<bool>("general");
    QTest::addColumn<QString>("word");
    QTest::newRow("General programs") << true << "General";
    QTest::newRow("the client's programs") << false << "Client";
}

void TestMainWindowWork::programStoreWord()
{
    QFETCH(bool, general);
    QFETCH(QString, word);
    // The same program is put into the General store and into the client's, so row 0 is valid in
    // both lists and the word on the tab alone tells which one was used.
    ProgramInfo duo = WindowFixture::programOf(QStringLiteral("Duo"), 4,
                                               {WindowFixture::programLine("Alpha", 1)});
    duo.setNotesText(QStringLiteral("for the evening"));
    seed({duo}, loopbackText(11), false);
    fixture->open();
    Programs &own = fixture->probe.clients().history.programs;
    own.items = {duo};
    own.count = 1;
    // Decides which store row 0 of the next call is taken from, so the two calls have to stay in
    // this order.
    fixture->probe.showProgramList(general);
    fixture->probe.programToWork(0);
    fixture->switchTab(6);
    QCOMPARE(fixture->child<QLabel>("label_workSelectionDB")->text(), word);
    QCOMPARE(fixture->child<QLabel>("label_programName")->text(), QStringLiteral("Duo.v.4"));
    QCOMPARE(fixture->child<QLabel>("label_programNotes")->text(),
             QStringLiteral("for the evening"));
    QCOMPARE(workTable()->rowCount(), 1);

    // The notes live in memory only: the list read back from the file has none.
    fixture->open();
    fixture->switchTab(6);
    QCOMPARE(fixture->child<QLabel>("label_workSelectionDB")->text(), word);
    QCOMPARE(fixture->child<QLabel>("label_programName")->text(), QStringLiteral("Duo.v.4"));
    QCOMPARE(fixture->child<QLabel>("label_programNotes")->text(), QString());
    QCOMPARE(workTable()->rowCount(), 1);
}

void TestMainWindowWork::programWithoutLines()
{
    // The first program has one line that cannot be resolved. That gives the second, empty program
    // a row and a flag to clear away.
    seed({WindowFixture::programOf(QStringLiteral("Duo"), 1,
                                   {WindowFixture::programLine("Nothing", 1)}),
          WindowFixture::programOf(QStringLiteral("Empty"), 1, {})},
         loopbackText(12), false);
    fixture->open();
    sendFirstProgram();
    QCOMPARE(workTable()->rowCount(), 1);
    QVERIFY(fixture->probe.registry().items[0].getWork()->hasUnresolvedItem);

    fixture->switchTab(0);
    fixture->probe.programToWork(1);
    fixture->switchTab(6);
    // An empty list has no unresolved item, so the flag has to fall with the old items. Start
    // stays off all the same, because there is nothing to run.
    const Work &work = *fixture->probe.registry().items[0].getWork();
    QCOMPARE(work.count, 0);
    QCOMPARE(workTable()->rowCount(), 0);
    // Nothing of the list shown before stays.
    QCOMPARE(fixture->child<QLabel>("label_work_totalTime")->text(), QStringLiteral("0"));
    QVERIFY(!work.hasUnresolvedItem);
    fixture->windowTick();
    QVERIFY(!start()->isEnabled());
}

void TestMainWindowWork::longProgramTextsKeepTheWindowNarrow_data()
{
    QTest::addColumn<bool>("longName");
    QTest::newRow("program name") << true;
    QTest::newRow("program notes") << false;
}

// The Work tab shows the program's name and notes, which may be of any length.
void TestMainWindowWork::longProgramTextsKeepTheWindowNarrow()
{
    QFETCH(bool, longName);
    // Showing a window makes the offscreen platform say that it cannot pass size hints on.
    MessageCatcher catcher(QRegularExpression(QStringLiteral("propagateSizeHints")));
    // Opens a fresh window with the given text as name or notes and returns its width on screen.
    // QVERIFY cannot be used in here, since it leaves with a plain return; -1 reports the failure,
    // and the checks of the results catch it.
    const auto shownWidth = [&](const QString &text) {
        // The copy before saves its stores as it closes.
        fixture->close();
        ProgramInfo program = WindowFixture::program(longName ? text : QStringLiteral("Evening"), 1,
                                                     {{QStringLiteral("Calm"), 1}});
        program.setNotesText(longName ? QStringLiteral("calm") : text);
        seed({program}, loopbackText(30), false);
        MainWindow *window = fixture->open();
        window->show();
        // A window that has not been exposed may not have its final size yet, so its width would
        // mean nothing.
        if (!QTest::qWaitForWindowExposed(window))
            return -1;
        sendFirstProgram();
        // The layouts pass a label's new size up one level per round of the event loop.
        QTest::qWait(100);
        return window->width();
    };
    // The width with a short text is the measure, so the test does not depend on fonts or on a
    // fixed number of pixels.
    const int usual = shownWidth(QStringLiteral("Calm"));
    QVERIFY(usual > 0);
    // 28 characters repeated 100 times make 2800, far more than a window could show in one line.
    const QString longText = QStringLiteral("A long text of the program, ").repeated(100);
    QCOMPARE(shownWidth(longText), usual);
    // The label holds the whole text and shows what fits.
    const QLabel *label = fixture->child<QLabel>(longName ? "label_programName"
                                                          : "label_programNotes");
    // The name label appends the version to the name, while the notes are shown as they are.
    QCOMPARE(label->text(), longName ? longText + QStringLiteral(".v.1") : longText);
}

void TestMainWindowWork::unrunnableItemIsNamed_data()
{
    QTest::addColumn<QStringList>("presets");
    // The text the tab has to show; an empty one means that no hint may be visible. Items are
    // counted from 1, as an operator would count the rows.
    QTest::addColumn<QString>("hint");
    QTest::newRow("all can run") << QStringList{"Alpha", "Beta"} << QString();
    QTest::newRow("not found") << QStringList{"Alpha", "Nothing"}
                               << "Start is off: item 2 \"Nothing.v.1\": not found";
    QTest::newRow("duplicate") << QStringList{"Alpha", "Twice"}
                               << "Start is off: item 2 \"Twice.v.1\": duplicate";
    QTest::newRow("frequency") << QStringList{"Typo", "Alpha"}
                               << "Start is off: item 1 \"Typo.v.1\": the frequency \"5OOO\" is "
                                  "not a number";
    QTest::newRow("no work time") << QStringList{"Alpha", "Timeless"}
                                  << "Start is off: item 2 \"Timeless.v.1\": no work time";
    // Items 1, 3 and 4 cannot run. The first is named with its reason and the other two are only
    // counted; item 2 can run and is left out of the number.
    QTest::newRow("three") << QStringList{"Nothing", "Alpha", "Twice", "Typo"}
                           << "Start is off: item 1 \"Nothing.v.1\": not found (and 2 more "
                              "items that cannot run)";
}

void TestMainWindowWork::unrunnableItemIsNamed()
{
    QFETCH(QStringList, presets);
    QFETCH(QString, hint);
    QList<Command> lines;
    for (const QString &name : std::as_const(presets))
        lines.append(WindowFixture::programLine(name, 1));
    seed({WindowFixture::programOf(QStringLiteral("Mixed"), 1, lines)}, loopbackText(15), false);
    fixture->open();
    sendFirstProgram();
    QCOMPARE(fixture->probe.registry().items[0].getWork()->hasUnresolvedItem, !hint.isEmpty());
    // No device is connected in this test, so Start is off even in the row where all items can
    // run. The hint speaks about items alone and stays hidden in that row.
    QVERIFY(!start()->isEnabled());
    QCOMPARE(fixture->probe.hintWidget()->isHidden(), hint.isEmpty());
    if (!hint.isEmpty())
        QCOMPARE(fixture->probe.hintLabel()->text(), hint);

    // Shown again whenever the list is shown, so a later look at the tab is explained too.
    fixture->switchTab(0);
    fixture->windowTick(20);
    QVERIFY(fixture->probe.hintWidget()->isHidden());
    fixture->switchTab(6);
    QCOMPARE(fixture->probe.hintWidget()->isHidden(), hint.isEmpty());
}

void TestMainWindowWork::withoutDevices()
{
    seed({WindowFixture::programOf(QStringLiteral("Solo"), 1,
                                   {WindowFixture::programLine("Alpha", 1)})},
         QString(), false);
    // Read before the window opens, so that a write at any point from opening to the end of the
    // clicks would be noticed.
    const QByteArray machinesBefore = readFileBytes(
            fixture->dataFile(QStringLiteral("machines.dat")));
    fixture->open();
    sendFirstProgram();
    for (const char *name : {"label_workSelectionDB", "label_programName", "label_programNotes",
                             "label_work_totalTime", "label_work_remainingTime"})
        QCOMPARE(fixture->child<QLabel>(name)->text(), QStringLiteral("--"));
    QCOMPARE(workTable()->rowCount(), 0);
    QVERIFY(!start()->isEnabled());
    QVERIFY(!stop()->isEnabled());
    // No work list to fill: nothing is written.
    QCOMPARE(readFileBytes(fixture->dataFile(QStringLiteral("machines.dat"))), machinesBefore);
    // A disabled button ignores click(), so the handlers are called by name to prove that they
    // cope with an empty registry on their own. The result of invokeMethod() only says that a slot
    // of that name was found; the checks after it judge what the handler did.
    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), "on_pushButton_work_start_clicked"));
    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), "on_pushButton_work_stop_clicked"));
    QVERIFY(!fixture->probe.sequencer(0).transmitting);
    QCOMPARE(fixture->probe.sequencer(0).getState(), int(S_IDLE));
    QCOMPARE(storedNotes(fixture->dataPath(), anna).count, 1);
}

void TestMainWindowWork::progressColumnsDrawnAsBars()
{
    seed({}, QString(), false);
    fixture->open();
    // Going to the Work tab twice makes the window fill the table twice, which is what would add a
    // second pair of delegates.
    fixture->switchTab(6);
    fixture->switchTab(0);
    fixture->switchTab(6);
    QTableWidget *table = workTable();
    QAbstractItemDelegate *progress = table->itemDelegateForColumn(5);
    QAbstractItemDelegate *sensor = table->itemDelegateForColumn(6);
    QVERIFY(dynamic_cast<ProgressBarDelegate *>(progress));
    QVERIFY(dynamic_cast<ProgressBarDelegate *>(sensor));
    QVERIFY(progress != sensor);
    // A view does not own the delegates set on it. With the table as their parent they are deleted
    // along with it.
    QCOMPARE(progress->parent(), table);
    QCOMPARE(sensor->parent(), table);
    // One pair, however often the table is rebuilt.
    int bars = 0;
    for (QObject *child : table->children())
        bars += dynamic_cast<ProgressBarDelegate *>(child) ? 1 : 0;
    QCOMPARE(bars, 2);
    // No delegate is set for the time column, so it is drawn as plain text.
    QCOMPARE(table->itemDelegateForColumn(4), nullptr);
}

void TestMainWindowWork::startWritesHistoryAndLoadsSequencer()
{
    VeltoSimulator device;
    QVERIFY(openConnected(device,
                          WindowFixture::programOf(QStringLiteral("Duo"), 3,
                                                   {WindowFixture::programLine("Alpha", 1),
                                                    WindowFixture::programLine("Beta", 1)}),
                          13));
    sendFirstProgram();
    QVERIFY(start()->isEnabled());
    QVERIFY(!stop()->isEnabled());
    // One click has effects in three places, checked in turn below: the notes in the history file,
    // the items of the sequencer and the time handed to the device.
    start()->click();

    const Notes notes = storedNotes(fixture->dataPath(), anna);
    // One note for the program, one for each of its two items, and the earlier visit.
    QCOMPARE(notes.count, 4);
    const Note &program = notes.items.at(0);
    QCOMPARE(program.getTypeInt(), int(RecordType::Program));
    QCOMPARE(program.getNameText(), QStringLiteral("Duo"));
    QCOMPARE(program.getVersionInt(), 3);
    QCOMPARE(program.getColorInt(), int(NoteColor::StartedProgram));
    const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
    const QStringList lfs = {QStringLiteral("4400"), QStringLiteral("5500")};
    for (int j = 0; j < 2; ++j) {
        // New notes go in front of the old ones, but the block of one run keeps the program's
        // order: the program at 0, Alpha at 1, Beta at 2.
        const Note &item = notes.items.at(1 + j);
        QCOMPARE(item.getTypeInt(), int(RecordType::PresetNote));
        QCOMPARE(item.getNameText(), names.at(j));
        QCOMPARE(item.getVersionInt(), 1);
        QCOMPARE(item.getVariableText(), lfs.at(j));
        QCOMPARE(item.getWorkTimeInt(), 1 + j);
        QCOMPARE(item.getColorInt(), int(NoteColor::StartedPreset));
    }
    QCOMPARE(notes.items.at(3).getNoteText(), QStringLiteral("earlier visit"));

    const Sequencer &sequencer = fixture->probe.sequencer(0);
    QCOMPARE(sequencer.items.size(), 2);
    QCOMPARE(sequencer.items.at(0).name, QStringLiteral("Alpha.v.1"));
    QCOMPARE(sequencer.items.at(0).variable, QStringLiteral("4400"));
    QCOMPARE(sequencer.items.at(0).workTime, QTime(0, 1));
    QCOMPARE(sequencer.items.at(1).name, QStringLiteral("Beta.v.1"));
    QCOMPARE(sequencer.items.at(1).variable, QStringLiteral("5500"));
    QCOMPARE(sequencer.items.at(1).workTime, QTime(0, 2));
    // The list counts in minutes, the sequencer and the device in seconds: 1 + 2 minutes make 180.
    QCOMPARE(sequencer.getWorkTimeInt(), 180);
    QVERIFY(sequencer.transmitting);
    // A click does not put the device on air at once: the sequencer first waits for the device to
    // become ready.
    QCOMPARE(sequencer.getState(), int(S_WAIT_RF_READY));
    QCOMPARE(fixture->probe.device(0).presetTime, 180);

    // While it runs, Start is off and Stop on.
    fixture->windowTick();
    QVERIFY(!start()->isEnabled());
    QVERIFY(stop()->isEnabled());
}

// The states that Start and Stop have to tell apart. The first four and NoSlot are reached by
// seeding and setup alone; Transmitting, Stopping and OnAirWithoutRun also need actions after the
// program has been sent to work.
enum class Situation {
    EmptyRegistry,
    NotConnected,
    Unresolved,
    EmptyList,
    Ready,
    Transmitting,
    Stopping,
    OnAirWithoutRun,
    NoSlot
};
Q_DECLARE_METATYPE(Situation)

void TestMainWindowWork::startAndStopRules_data()
{
    QTest::addColumn<Situation>("situation");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("stopEnabled");
    QTest::newRow("registry empty") << Situation::EmptyRegistry << false << false;
    // Stop is on although nothing is known to run: for a record with a slot it is available
    // whenever Start is not. It is off with Start only when there is no record or no slot to act
    // on.
    QTest::newRow("device not connected") << Situation::NotConnected << false << true;
    QTest::newRow("unresolved item") << Situation::Unresolved << false << true;
    QTest::newRow("empty list") << Situation::EmptyList << false << true;
    QTest::newRow("connected, all resolved") << Situation::Ready << true << false;
    QTest::newRow("sequencer transmitting") << Situation::Transmitting << false << true;
    QTest::newRow("sequencer still stopping") << Situation::Stopping << false << true;
    QTest::newRow("device on air without a run") << Situation::OnAirWithoutRun << false << true;
    QTest::newRow("record without a slot") << Situation::NoSlot << false << false;
}

// Brings the window into one situation, checks the two buttons, and then calls Start's handler
// directly to see that it obeys the rule without the help of a disabled button.
void TestMainWindowWork::startAndStopRules()
{
    QFETCH(Situation, situation);
    QFETCH(bool, startEnabled);
    QFETCH(bool, stopEnabled);
    const QString address = loopbackText(14);
    const QList<Command> lines = situation == Situation::EmptyList
            ? QList<Command>{}
            : QList<Command>{WindowFixture::programLine(
                    situation == Situation::Unresolved ? "Nothing" : "Alpha", 1)};
    // Also passed to seed() as autoconnect, so the window does not try to reach an address where
    // nothing listens.
    const bool connected = situation != Situation::EmptyRegistry
            && situation != Situation::NotConnected && situation != Situation::NoSlot;
    seed({WindowFixture::programOf(QStringLiteral("Solo"), 1, lines)},
         situation == Situation::EmptyRegistry ? QString() : address, connected);
    fixture->open();
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    if (connected)
        QVERIFY(connectDevice(device, address));
    // Slots are numbered from 0, so the slot count itself is one past the last valid slot. Set
    // before the program is sent, so the tab already sees the record without a slot when it is
    // filled.
    if (situation == Situation::NoSlot)
        fixture->probe.registry().items[0].registerIndexTable(MainWindow::deviceSlotCount);
    sendFirstProgram();

    Sequencer &sequencer = fixture->probe.sequencer(0);
    Velto &velto = fixture->probe.device(0);
    switch (situation) {
    case Situation::Transmitting:
        start()->click();
        break;
    case Situation::Stopping:
        start()->click();
        // Lets the window take up the running state, because Stop is still disabled right after
        // Start and a click on it would be lost.
        fixture->windowTick();
        stop()->click();
        fixture->tick(5);
        QCOMPARE(sequencer.getState(), int(S_STOP_TRANSMIT));
        break;
    case Situation::OnAirWithoutRun:
        // As after a rebinding: the device was started, the window's sequencer knows nothing.
        velto.presetTime = 60;
        velto.setStartTransmit();
        QVERIFY(fixture->tickUntil([&] { return velto.checkTransmitting(); }));
        QCOMPARE(sequencer.getState(), int(S_IDLE));
        break;
    default:
        break;
    }
    fixture->windowTick();
    QCOMPARE(start()->isEnabled(), startEnabled);
    QCOMPARE(stop()->isEnabled(), stopEnabled);

    // Start's handler keeps the same rule: a run that cannot begin writes no history.
    const int notesBefore = storedNotes(fixture->dataPath(), anna).count;
    const int stateBefore = sequencer.getState();
    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), "on_pushButton_work_start_clicked"));
    const int written = storedNotes(fixture->dataPath(), anna).count - notesBefore;
    // One note for the program and one for its single item.
    QCOMPARE(written, startEnabled ? 2 : 0);
    // Being refused has to leave a run in progress alone too: while transmitting or stopping, the
    // sequencer must stay in the state it was in.
    if (!startEnabled)
        QCOMPARE(sequencer.getState(), stateBefore);
    else
        QVERIFY(sequencer.transmitting);
}

void TestMainWindowWork::longRunRefused_data()
{
    QTest::addColumn<int>("secondMinutes");
    QTest::addColumn<bool>("started");
    // 1000 + 92 minutes are 1092 x 60 = 65520 s, within the limit of 65532 s. Work times are whole
    // minutes, so the next possible run, 65580 s, is already beyond it.
    QTest::newRow("65520 s: the longest that fits") << 92 << true;
    QTest::newRow("65580 s: too long for the device") << 93 << false;
}

void TestMainWindowWork::longRunRefused()
{
    QFETCH(int, secondMinutes);
    QFETCH(bool, started);
    VeltoSimulator device;
    QVERIFY(openConnected(
            device,
            WindowFixture::programOf(QStringLiteral("Long"), 1,
                                     {WindowFixture::programLine("Calm", 1, 1000),
                                      WindowFixture::programLine("Calm", 1, secondMinutes)}),
            15));
    sendFirstProgram();
    // Start is enabled in both rows: the length is not judged by the button but when it is
    // clicked, which is why the refusal needs a hint.
    QVERIFY(start()->isEnabled());
    start()->click();

    const Sequencer &sequencer = fixture->probe.sequencer(0);
    QCOMPARE(sequencer.transmitting, started);
    // A started run adds one note for the program and two for its items to the earlier visit. A
    // refused one must leave the history as it was.
    QCOMPARE(storedNotes(fixture->dataPath(), anna).count, started ? 4 : 1);
    QCOMPARE(!fixture->probe.hintWidget()->isHidden(), !started);
    if (!started) {
        QCOMPARE(fixture->probe.hintLabel()->text(),
                 QStringLiteral("Not started: the run takes 65580 s, a device takes at most "
                                "65532 s"));
        QCOMPARE(sequencer.getState(), int(S_IDLE));
    } else {
        QCOMPARE(fixture->probe.device(0).presetTime, 65520);
    }
}

void TestMainWindowWork::zeroMinuteRunRefused()
{
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    // A line time of 0 is a time of its own: it replaces the 5 minutes of Calm and the 1 minute of
    // Alpha. Both items count as resolved and Start can be clicked.
    QVERIFY(openConnected(device,
                          WindowFixture::programOf(QStringLiteral("Instant"), 1,
                                                   {WindowFixture::programLine("Calm", 1, 0),
                                                    WindowFixture::programLine("Alpha", 1, 0)}),
                          19));
    sendFirstProgram();
    QCOMPARE(fixture->child<QLabel>("label_work_totalTime")->text(), QStringLiteral("0"));
    start()->click();

    // Nothing to transmit: the device is not put on air for the three seconds it would add.
    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    QCOMPARE(fixture->probe.hintLabel()->text(),
             QStringLiteral("Not started: the items last 0 minutes"));
    QCOMPARE(fixture->probe.sequencer(0).getState(), int(S_IDLE));
    QCOMPARE(storedNotes(fixture->dataPath(), anna).count, 1);
    // Gives a frame time to reach the simulator. Checked right after the click, the list could be
    // empty simply because nothing had arrived yet.
    fixture->tick(60);
    QVERIFY(device.received(0x38, 2).isEmpty());
    // Only the connection's own transmit time.
    for (const VeltoSimulator::Packet &time : device.received(0x08))
        QCOMPARE(time.field(1, 2), 100u);
    QVERIFY(device.mode() != VeltoSimulator::Mode::OnAir);
}

void TestMainWindowWork::startWithoutLoadedClient_data()
{
    QTest::addColumn<bool>("unnamedClient");
    QTest::newRow("no client at all") << false;
    QTest::newRow("a client that is not loaded") << true;
}

void TestMainWindowWork::startWithoutLoadedClient()
{
    QFETCH(bool, unnamedClient);
    const QString address = loopbackText(16);
    // Also writes Anna and her history. The client list is written again below, before the window
    // opens, so she is not among the clients it loads.
    seed({WindowFixture::programOf(QStringLiteral("Solo"), 1,
                                   {WindowFixture::programLine("Alpha", 1)})},
         address, true);
    // A first client without a name is not loaded at start; its history was never read.
    const Client unnamed = WindowFixture::client(QString());
    fixture->writeClients(unnamedClient ? QList<Client>{unnamed} : QList<Client>{});
    fixture->writeHistory(unnamed, {QStringLiteral("must stay")});
    const QString historyFile = fixture->dataPath() + unnamed.getFileNameText()
            + QStringLiteral(".dat");
    // The whole file is compared byte by byte, which would also reveal a rewrite that keeps the
    // number of notes.
    const QByteArray historyBefore = readFileBytes(historyFile);
    fixture->open();
    QVERIFY(!fixture->probe.clientLoaded());
    VeltoSimulator device;
    QVERIFY(connectDevice(device, address));
    sendFirstProgram();
    start()->click();

    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    QCOMPARE(fixture->probe.hintLabel()->text(),
             QStringLiteral("No client loaded: the run is not written to a history"));
    QCOMPARE(readFileBytes(historyFile), historyBefore);
    // The note must not be kept in memory either, where it could reach a file at a later save.
    QCOMPARE(fixture->probe.clients().history.notes.count, 0);
    // The run starts all the same.
    QVERIFY(fixture->probe.sequencer(0).transmitting);
    QCOMPARE(fixture->probe.sequencer(0).items.size(), 1);
}

// The client list's cursor may rest on another client (a search, a table rebuild): the run
// still goes into the history of the client the operator has open.
void TestMainWindowWork::startWritesTheLoadedClientsHistory()
{
    const QString address = loopbackText(18);
    seed({WindowFixture::programOf(QStringLiteral("Solo"), 1,
                                   {WindowFixture::programLine("Alpha", 1)})},
         address, true);
    const Client bert = WindowFixture::client(QStringLiteral("Bert"));
    fixture->writeClients({anna, bert});
    fixture->writeHistory(bert, {QStringLiteral("bert's visit")});
    const QString bertFile = fixture->dataPath() + bert.getFileNameText() + QStringLiteral(".dat");
    const QByteArray bertBefore = readFileBytes(bertFile);
    fixture->open();
    QCOMPARE(fixture->probe.clientName(), QStringLiteral("Anna"));
    VeltoSimulator device;
    QVERIFY(connectDevice(device, address));
    sendFirstProgram();
    // Moved right before the click, so that Start's handler is what meets a cursor on Bert while
    // Anna is still the loaded client.
    fixture->probe.clients().cursor = 1;
    start()->click();

    const Notes notes = storedNotes(fixture->dataPath(), anna);
    // The program, its one item and the earlier visit, all in Anna's file.
    QCOMPARE(notes.count, 3);
    QCOMPARE(notes.items.at(0).getNameText(), QStringLiteral("Solo"));
    QCOMPARE(notes.items.at(2).getNoteText(), QStringLiteral("earlier visit"));
    QCOMPARE(readFileBytes(bertFile), bertBefore);
}

// Covers a device that goes on transmitting after its link was lost. The window's run has ended by
// then, so Stop has to go by what the device reports and not by the sequencer.
void TestMainWindowWork::stopEndsTransmissionAfterLinkDropped()
{
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    QVERIFY(openConnected(device,
                          WindowFixture::programOf(QStringLiteral("Solo"), 1,
                                                   {WindowFixture::programLine("Alpha", 1)}),
                          17));
    Sequencer &sequencer = fixture->probe.sequencer(0);
    Velto &velto = fixture->probe.device(0);
    // The item does not end while the test looks.
    DrivenClock clock;
    // Has to be in place before Start, so that the run is timed by the driven clock from its
    // beginning.
    sequencer.setClock(&clock);
    sendFirstProgram();
    start()->click();
    QVERIFY(fixture->tickUntil([&] { return sequencer.getState() == S_SEND_LF; }));
    QCOMPARE(device.mode(), VeltoSimulator::Mode::OnAir);

    {
        // The device object writes to the closed link until its watchdog reconnects.
        MessageCatcher catcher(QRegularExpression(QStringLiteral("not connected, frame not sent")));
        device.dropClient();
        QVERIFY(fixture->tickUntil([&] { return !velto.tcpConnected; }));
        fixture->windowTick();
        // Losing the link ends the run in the window, while the simulator stays on air, as the
        // check of its mode after this block confirms.
        QCOMPARE(sequencer.getState(), int(S_IDLE));
        QVERIFY(fixture->tickUntil(
                [&] { return velto.connected && velto.tcpConnected && device.hasClient(); }, 30000));
        // Polled again: a fresh status answer of the device, still on air, is taken.
        QLabel *remaining = fixture->child<QLabel>("label_work_remainingTime");
        // A marker text: the label changes only when the window next writes the remaining time,
        // which proves that the device is being polled again and that the status bit checked next
        // is not an old one.
        remaining->setText(QStringLiteral("waiting"));
        QVERIFY(fixture->tickUntil([&] { return remaining->text() != QStringLiteral("waiting"); }));
        QVERIFY(velto.getStatus() & Velto::statusOsc);
        // The catcher keeps warnings from failing the test by themselves, so this loop makes sure
        // that no other kind slipped in under its cover.
        for (const QString &warning : catcher.lines(QtWarningMsg))
            QVERIFY2(warning.contains(QStringLiteral("not connected, frame not sent")),
                     qPrintable(warning));
    }
    QCOMPARE(device.mode(), VeltoSimulator::Mode::OnAir);
    QCOMPARE(sequencer.getState(), int(S_IDLE));
    fixture->windowTick();
    QVERIFY(!start()->isEnabled());
    QVERIFY(stop()->isEnabled());

    // Such packets may have arrived before the click, so the test waits for the number to grow
    // instead of for a first one.
    const int stopsBefore = int(device.received(0x38, 3).size());
    stop()->click();
    QVERIFY(fixture->tickUntil([&] { return device.received(0x38, 3).size() > stopsBefore; }));
    QCOMPARE(device.mode(), VeltoSimulator::Mode::Ready);
    QVERIFY(logLines(*fixture->probe.registry().items[0].getLogs())
                    .contains(QStringLiteral("Stop transmit")));
    // Once the device reports that it is off air, a new run may start.
    QVERIFY(fixture->tickUntil([&] { return !(velto.getStatus() & Velto::statusOsc); }));
    fixture->windowTick();
    QVERIFY(start()->isEnabled());
    QVERIFY(!stop()->isEnabled());
    // The clock is a local of this test, while the sequencer belongs to the fixture and lives
    // until cleanup(). It must not keep the pointer.
    sequencer.setClock(nullptr);
}

void TestMainWindowWork::selectionFollowsAnnouncedDevice_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("shown");
    // Says whether the operator gets a hint. It is expected when the tab now acts on another
    // record, not when the same record has merely moved.
    QTest::addColumn<bool>("told");
    // The last of three moves down a row and stays selected.
    QTest::newRow("three, the last selected") << 3 << 2 << false;
    // The fifth of five is dropped to make room; the fifth of six moves past the fifth row.
    // Either way the record now in the fifth row is selected.
    QTest::newRow("five, the fifth selected") << 5 << 3 << true;
    QTest::newRow("six, the fifth selected") << 6 << 3 << true;
}

// A device announced while the Work tab is shown: the tab, its title and what Start runs name
// one record.
void TestMainWindowWork::selectionFollowsAnnouncedDevice()
{
    QFETCH(int, records);
    QFETCH(int, shown);
    QFETCH(bool, told);
    // The selection list reaches no further than the slots: three records give row 2, while five
    // and six both give row 4.
    const int picked = qMin(records, MainWindow::deviceSlotCount) - 1;
    fixture->writeMachines(boxesWithWork(records));
    fixture->open();
    fixture->switchTab(MainTab::Devices);
    fixture->child<QTableWidget>("tableWidget_machinesSelection")->selectRow(picked);
    fixture->switchTab(MainTab::Work);
    QLabel *programName = fixture->child<QLabel>("label_programName");
    QCOMPARE(programName->text(), QStringLiteral("Prog %1.v.1").arg(picked));

    Announcer announcer(QHostAddress(loopbackText(40)));
    announcer.setTarget(QHostAddress::LocalHost, discoveryPort);
    announcer.setSerialText(QStringLiteral("4000002040"));
    QVERIFY(announcer.announce());
    Machines &registry = fixture->probe.registry();
    // The new record goes in at row 0 and pushes the others down. With five boxes the rows become
    // new, Box 0, Box 1, Box 2, Box 3, which puts Box 3 into the fifth row.
    QVERIFY(fixture->tickUntil(
            [&] { return registry.items.at(0).getSNText() == QStringLiteral("4000002040"); }));

    const QString box = QStringLiteral("Box %1").arg(shown);
    QCOMPARE(programName->text(), QStringLiteral("Prog %1.v.1").arg(shown));
    QCOMPARE(workTable()->rowCount(), 1);
    QCOMPARE(workTable()->item(0, 1)->text(), QStringLiteral("Item %1.v.1").arg(shown));
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(MainTab::Work), QStringLiteral("Work\n") + box);
    // Start runs the selected record's list on its slot.
    const Machine &selected = registry.items.at(fixture->probe.selectedMachineRow());
    QCOMPARE(selected.getNiNameText(), box);
    QCOMPARE(fixture->probe.selectedSlot(), selected.getIndexTable());
    QCOMPARE(!fixture->probe.hintWidget()->isHidden(), told);
    if (told)
        QCOMPARE(fixture->probe.hintLabel()->text(),
                 QStringLiteral("The selected device changed: the Work tab now acts on ") + box);
}

// Supplies main() with the application object that widgets need. The moc file has to be included
// after it because the class with Q_OBJECT is defined in a .cpp file and not in a header.
QTEST_MAIN(TestMainWindowWork)
#include "tst_mainwindow_work.moc"
