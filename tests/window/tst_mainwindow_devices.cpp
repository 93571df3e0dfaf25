/*
 * Drives the main window's device tab through its real widgets and checks that the record list,
 * the device objects in their slots and the visible fields agree afterwards. A test seeds records
 * through openWith, picks a row with selectRow, clicks or types, lets the fixture tick, and then
 * reads back the registry, the probe and the tables. Three positions must be kept apart: the row
 * shown in the fields, the row of the device the Work tab acts on, and the slot number a record
 * carries with it. Devices are imitated on loopback addresses, by announcers, a simulator or a
 * replaced ping program.
 */
#include "../device/veltorig.h"
#include "announcer.h"
#include "checkboxdelegate.h"
#include "storefile.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// init hands this port to the fixture and announce sends to it, so both must use the one constant
// or no announcement reaches the window.
constexpr quint16 discoveryPort = 21161;

QString loopbackText(int last)
{
    return QStringLiteral("127.0.16.%1").arg(last);
}

// n records "Box 0", "Box 1", ... at consecutive addresses from first.
QList<Machine> boxes(int n, int first)
{
    QList<Machine> records;
    for (int i = 0; i < n; ++i)
        records.append(WindowFixture::deviceRecord(QStringLiteral("40000016%1").arg(first + i),
                                                   QStringLiteral("Box %1").arg(i),
                                                   loopbackText(first + i)));
    return records;
}

// Returns the names in list order, so that one comparison with an expected list checks the number
// of records, their order and which ones are left.
QStringList nicknames(const Machines &registry)
{
    QStringList names;
    for (const Machine &record : registry.items)
        names.append(record.getNiNameText());
    return names;
}

// The stamp is local time in the stored format, which has whole seconds. The dropped fraction
// makes a record look up to one second older than asked, so ages near a limit need that much room.
QString stampSecondsAgo(int seconds)
{
    return QDateTime::currentDateTime().addSecs(-seconds).toString(StoreFile::machineStampFormat);
}

} // namespace

// Qt Test runs the private slots in order of declaration. A slot whose name ends in _data fills
// the table of rows for the slot of the same name, which then runs once per row.
class TestMainWindowDevices : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup surround each data row as well as each plain test, so no row sees the
    // window or the records of the row before.
    void init();
    void cleanup();

    void deviceAndLogTables();
    void add_data();
    void add();
    void addRefusesTextThatIsNoAddress_data();
    void addRefusesTextThatIsNoAddress();
    void addDirectIpKeepsRowRecord();
    void moves_data();
    void moves();
    void deleteLastRow();
    void fieldsFollowTheRowThatTheRebuildFallsBackTo();
    void deleteUnresponsive();
    void flushTable();
    void listEditsKeepTheSelectedRecord_data();
    void listEditsKeepTheSelectedRecord();
    void statusText_data();
    void statusText();
    void rowPastTheFifth();
    void workTabTitleNamesSelectedDevice();
    void connectAddress_data();
    void connectAddress();
    void announcementKeepsSelection();
    void announcedMarkupShowsAsText();
    void disconnectWhileConnecting();
    void disconnectWithdrawsPendingConnect();
    void pendingConnectEndsWithItsRecord();
    void connectUsesSelectedRecord();
    void autoToggles();

private:
    MainWindow *openWith(const QList<Machine> &records);
    // Shows the device tab, so that the table holds the registry, and selects row.
    void selectRow(int row);
    bool announce(const QString &from, const QString &serial, const QByteArray &type, bool occupied);
    // The slot of the record at row gives its device object the record's address and log.
    void verifySlotMatchesRecord(int row);
    // This is the window's live list, not a copy. References to its records should be fetched
    // again after an edit, because inserting or removing entries can move them.
    Machines &registry() { return fixture->probe.registry(); }
    QTableWidget *deviceTable() const
    {
        return fixture->child<QTableWidget>("tableWidget_machinesSelection");
    }
    QPushButton *button(const char *name) const { return fixture->child<QPushButton>(name); }
    // Reads the edit field instead of the registry, so a test can tell what the operator sees from
    // what is stored.
    QString nicknameField() const
    {
        return fixture->child<QLineEdit>("lineEdit_workMachineName")->text();
    }

    // Owns the window and its surroundings. It is built by init and given up by cleanup, so the
    // helpers may use it only in between.
    std::unique_ptr<WindowFixture> fixture;
    // These are owning raw pointers: announce adds to the list and cleanup deletes what is in it.
    QList<Announcer *> announcers;
};

void TestMainWindowDevices::init()
{
    // The pattern matches every text, so any warning fails the running test. A test that provokes
    // a warning on purpose has to register it with ignoreMessage beforehand. The call comes first
    // so that building the fixture is covered too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    // A failed check in init keeps Qt Test from running the test function, so no test works on a
    // fixture that could not be set up.
    QVERIFY(fixture->isValid());
    fixture->seedEmptyStores();
}

void TestMainWindowDevices::cleanup()
{
    // The announcers go before the fixture they send to. The list must be emptied as well, or the
    // next cleanup would delete the same pointers again.
    qDeleteAll(announcers);
    announcers.clear();
    fixture.reset();
}

MainWindow *TestMainWindowDevices::openWith(const QList<Machine> &records)
{
    // The records are written before the window opens, so that it starts up with them in place;
    // slots and device addresses are then already bound when a test begins.
    fixture->writeMachines(records);
    return fixture->open();
}

void TestMainWindowDevices::selectRow(int row)
{
    // The switch has to come first: the table holds the registry's rows only once the tab is
    // shown, and selecting a row that does not exist selects nothing.
    fixture->switchTab(7);
    deviceTable()->selectRow(row);
}

bool TestMainWindowDevices::announce(const QString &from, const QString &serial,
                                     const QByteArray &type, bool occupied)
{
    // The announcer is kept in the list beyond this call, so it still exists while later ticks
    // process what it sent.
    auto *announcer = new Announcer(QHostAddress(from));
    announcers.append(announcer);
    // Only the announcer's own address varies between imitated devices; the target is the local
    // host's discovery port for all of them.
    announcer->setTarget(QHostAddress::LocalHost, discoveryPort);
    announcer->setSerialText(serial);
    announcer->setTypeText(type);
    // Only an occupied device names a controller. Left out, the announcement describes a device
    // that is free, which the "no controller" rows of statusText depend on.
    if (occupied)
        announcer->setMaster(QHostAddress(QStringLiteral("127.0.16.49")), 40000, 1);
    return announcer->announce();
}

void TestMainWindowDevices::verifySlotMatchesRecord(int row)
{
    Machine &record = registry().items[row];
    // The slot number travels with the record and need not equal its row: after a move, row 1 may
    // hold the record of slot 2. The range is checked before k is used to fetch a device, since
    // records beyond the slots have none.
    const int k = record.getIndexTable();
    QVERIFY(k >= 0 && k < MainWindow::deviceSlotCount);
    const Velto &device = fixture->probe.device(k);
    QCOMPARE(DeviceSlotState::hostOf(device), record.getIPText());
    // Log pointers are compared, not log contents: the device has to write into this very record's
    // log, or its lines would turn up under another device.
    QCOMPARE(DeviceSlotState::logOf(device), record.getLogs());
    // The sequencer of a slot must drive the device of the same slot; otherwise starting work on
    // one record would run another one's device.
    QCOMPARE(fixture->probe.sequencer(k).device, &fixture->probe.device(k));
}

void TestMainWindowDevices::deviceAndLogTables()
{
    QList<Machine> records = boxes(2, 50);
    const QString heard = stampSecondsAgo(5);
    // The two records cover different columns: the first sets the stamp and auto-connect, the
    // second the type and a connecting address that differs from its announced one.
    records[0].setLastConnectedText(heard);
    records[0].setAutoconnect(true);
    records[1].setTypeText(QStringLiteral("Velto"));
    records[1].setSelectedIPText(loopbackText(49));
    openWith(records);
    // Both lines are logged before the tab is shown, so the first filling of the log table already
    // contains them.
    Logs *log = registry().items[0].getLogs();
    log->newLog(QStringLiteral("first line"));
    log->newLog(QStringLiteral("second line"));
    fixture->switchTab(7);

    QTableWidget *table = deviceTable();
    QCOMPARE(table->rowCount(), 2);
    const QStringList first = {"Box 0",    "Unknown", "4000001650", "127.0.16.50",
                               "Occupied", "1",       heard};
    // Column 3 shows the address used for connecting, here .49, and not the announced .51. The
    // announced one appears in that cell's tooltip, which is checked further down.
    const QStringList second = {"Box 1",
                                "Velto",
                                "4000001651",
                                "127.0.16.49",
                                "Occupied",
                                "0",
                                registry().items[1].getLastConnectedText()};
    for (int column = 0; column < 7; ++column) {
        QCOMPARE(table->item(0, column)->text(), first.at(column));
        QCOMPARE(table->item(1, column)->text(), second.at(column));
        QVERIFY(!(table->item(0, column)->flags() & Qt::ItemIsEditable));
        QVERIFY(table->item(0, column)->flags() & Qt::ItemIsSelectable);
    }
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(table->item(0, 6)->text())
                    .hasMatch());
    QCOMPARE(table->rowHeight(0), 25);
    QCOMPARE(table->item(0, 0)->toolTip(),
             QStringLiteral("Device nickname for easier orientation where it is located,\n for "
                            "example box 1, room2,...\nIf only one device is connected, leave "
                            "it blank."));
    QCOMPARE(table->item(0, 2)->toolTip(),
             QStringLiteral("The device serial number is located on the product label,\n on "
                            "the back of the device."));
    QCOMPARE(table->item(1, 3)->toolTip(),
             QStringLiteral("IP: connecting address\nScan IP:127.0.16.51\nMaster PC:"));
    QCOMPARE(table->item(0, 4)->toolTip(), QStringLiteral("Device status"));
    QCOMPARE(table->item(0, 5)->toolTip(), QStringLiteral("Automatic device connection."));
    QCOMPARE(table->item(0, 6)->toolTip(),
             QStringLiteral("The time when the device showed activity on the network."));
    // The delegate must have the table as its parent, because setting a delegate on a view does
    // not transfer ownership; the parent is what deletes it.
    auto *checkBoxes = qobject_cast<CheckBoxDelegate *>(table->itemDelegateForColumn(5));
    QVERIFY(checkBoxes);
    QCOMPARE(checkBoxes->parent(), table);
    QCOMPARE(table->itemDelegateForColumn(4), nullptr);
    // Rebuilt again, the table keeps its one delegate.
    fixture->probe.machinesTableDirty() = true;
    // The dirty flag makes the next window tick rebuild the table. It is set by hand because
    // nothing in the records has changed.
    fixture->windowTick();
    QCOMPARE(table->itemDelegateForColumn(5), checkBoxes);
    // Comparing the pointer alone would miss delegates that pile up unused under the table; with
    // one created per rebuild, the count would be 2 here.
    QCOMPARE(table->findChildren<CheckBoxDelegate *>().size(), 1);

    // The selected device's log, newest line first.
    QTableWidget *logs = fixture->child<QTableWidget>("tableWidget_veltoLogs");
    QCOMPARE(logs->rowCount(), 2);
    QCOMPARE(logs->item(0, 1)->text(), QStringLiteral("second line"));
    QCOMPARE(logs->item(1, 1)->text(), QStringLiteral("first line"));
    QVERIFY(QRegularExpression(
                    QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(logs->item(0, 0)->text())
                    .hasMatch());
    QVERIFY(!(logs->item(0, 1)->flags() & Qt::ItemIsEditable));
    QCOMPARE(logs->rowHeight(1), 25);
}

void TestMainWindowDevices::add_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");
    QTest::newRow("valid") << "127.0.16.52"
                           << "127.0.16.52";
    QTest::newRow("empty") << ""
                           << "169.254.88.88";
}

void TestMainWindowDevices::add()
{
    QFETCH(QString, typed);
    QFETCH(QString, address);
    openWith(boxes(2, 53));
    selectRow(1);
    fixture->child<QLineEdit>("lineEdit_manulaIP")->setText(typed);
    // Cleared just before the click, so that finding the flag set afterwards proves that the click
    // itself asked for the rebuild.
    fixture->probe.machinesTableDirty() = false;
    button("pushButton_addMachine")->click();

    QCOMPARE(registry().count, 3);
    // A new record enters at row 0 and pushes the others down. Here the cursor goes with the new
    // record, although row 1 was selected before.
    const Machine &added = registry().items.at(0);
    QCOMPARE(added.getIPText(), address);
    QCOMPARE(added.getSelectedIPText(), address);
    QCOMPARE(added.getTypeText(), QStringLiteral("Velto"));
    // A record added from the typed address has an empty nickname, unlike the one from the direct
    // address button, which is named "--".
    QCOMPARE(nicknames(registry()), QStringList({"", "Box 0", "Box 1"}));
    QCOMPARE(fixture->probe.machineRowCursor(), 0);
    QVERIFY(fixture->probe.machinesTableDirty());
    // The slots are bound again; only a dotted address reaches a device object.
    for (int row = 0; row < 3; ++row)
        verifySlotMatchesRecord(row);
    QCOMPARE(fixture->child<QLabel>("label_workNetIP")->text(), address);
    QVERIFY(fixture->probe.hintWidget()->isHidden());
    // The rebuild has to restore the table's highlighted row from the cursor; without this check
    // the fields and the highlighted row could name different records.
    fixture->windowTick();
    QCOMPARE(deviceTable()->selectionModel()->selectedRows().first().row(), 0);
}

// Some of these texts are addresses by other rules, such as "::1" in IPv6 or the three-part
// notation some parsers take. The field demands exactly four parts up to 255 with nothing before
// or after them, and it does not trim.
void TestMainWindowDevices::addRefusesTextThatIsNoAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a part above 255") << "127.0.16.300";
    QTest::newRow("address with a command") << "127.0.16.52 -c 9999";
    QTest::newRow("three parts") << "127.0.16";
    QTest::newRow("host name") << "box.local";
    QTest::newRow("IPv6") << "::1";
    QTest::newRow("a blank") << " ";
    // A line pasted from a terminal or a spreadsheet keeps its line break.
    QTest::newRow("a pasted line") << "127.0.16.52\n";
    QTest::newRow("a blank before") << " 127.0.16.52";
    QTest::newRow("five parts") << "127.0.16.52.1";
}

void TestMainWindowDevices::addRefusesTextThatIsNoAddress()
{
    QFETCH(QString, typed);
    // A full registry: an added record would push the last device out.
    openWith(boxes(MainWindow::deviceSlotCount, 60));
    selectRow(2);
    const QStringList before = nicknames(registry());
    fixture->child<QLineEdit>("lineEdit_manulaIP")->setText(typed);
    fixture->probe.machinesTableDirty() = false;
    // One click per slot: if each click added a record at the top, this many would have pushed out
    // all the seeded ones.
    for (int click = 0; click < MainWindow::deviceSlotCount; ++click)
        button("pushButton_addMachine")->click();

    QCOMPARE(nicknames(registry()), before);
    // A refusal must leave everything as it was: the cursor stays on row 2 and no rebuild is
    // requested. Only the hint appears, quoting the text as typed.
    QCOMPARE(fixture->probe.machineRowCursor(), 2);
    QVERIFY(!fixture->probe.machinesTableDirty());
    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    QCOMPARE(fixture->probe.hintLabel()->text(),
             QStringLiteral("Not added: \"%1\" is not an IPv4 address such as 192.168.1.20")
                     .arg(typed));
    for (int row = 0; row < MainWindow::deviceSlotCount; ++row)
        verifySlotMatchesRecord(row);
}

void TestMainWindowDevices::addDirectIpKeepsRowRecord()
{
    openWith(boxes(2, 56));
    selectRow(1);
    QCOMPARE(nicknameField(), QStringLiteral("Box 1"));
    // This button takes no typed text: it adds a record with a fixed address, port and the
    // nickname "--".
    button("pushButton_3")->click();

    QCOMPARE(registry().count, 3);
    const Machine &added = registry().items.at(0);
    QCOMPARE(added.getNiNameText(), QStringLiteral("--"));
    QCOMPARE(added.getIPText(), QStringLiteral("169.254.88.88"));
    QCOMPARE(added.getSelectedIPText(), QStringLiteral("169.254.88.88"));
    QCOMPARE(added.getPortText(), QStringLiteral("8888"));
    QCOMPARE(added.getTypeText(), QStringLiteral("Velto"));
    for (int row = 0; row < 3; ++row)
        verifySlotMatchesRecord(row);
    // The row still names the record the operator picked.
    QCOMPARE(fixture->probe.machineRowCursor(), 2);
    QCOMPARE(nicknameField(), QStringLiteral("Box 1"));
    // The new record at row 0 moves "Box 1" from row 1 to row 2. Its slot number does not change,
    // so the selected slot has to be read from the record and not from the row.
    QCOMPARE(fixture->probe.selectedSlot(), registry().items.at(2).getIndexTable());
    fixture->windowTick();
    QCOMPARE(deviceTable()->selectionModel()->selectedRows().first().row(), 2);
}

// The cursor follows the moved record: Move Up on row 2 turns 0, 1, 2 into 0, 2, 1 and leaves the
// cursor on row 1. At either end the list stays as it is and does not wrap around.
void TestMainWindowDevices::moves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("rowAfter");
    QTest::newRow("up on row 0: nothing")
            << 0 << true << QStringList{"Box 0", "Box 1", "Box 2"} << 0;
    QTest::newRow("down on the last row: nothing")
            << 2 << false << QStringList{"Box 0", "Box 1", "Box 2"} << 2;
    QTest::newRow("up on row 2") << 2 << true << QStringList{"Box 0", "Box 2", "Box 1"} << 1;
    QTest::newRow("down on row 0") << 0 << false << QStringList{"Box 1", "Box 0", "Box 2"} << 1;
}

void TestMainWindowDevices::moves()
{
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(QStringList, order);
    QFETCH(int, rowAfter);
    openWith(boxes(3, 59));
    selectRow(row);
    button(up ? "pushButton_workMoveUp" : "pushButton_workMoveDown")->click();

    QCOMPARE(nicknames(registry()), order);
    QCOMPARE(fixture->probe.machineRowCursor(), rowAfter);
    // Each record keeps its slot and its device object writes into its own log.
    for (int i = 0; i < 3; ++i) {
        // The seeded slot number equals the digit in the name, so "Box 2" must still report slot 2
        // when it has moved to row 1. Taking the last character works only for single-digit names.
        const Machine &record = registry().items.at(i);
        QCOMPARE(record.getIndexTable(), record.getNiNameText().right(1).toInt());
        verifySlotMatchesRecord(i);
    }
    // The name comes from the row before the move: the fields keep showing the record that was
    // picked, wherever it now stands.
    QCOMPARE(nicknameField(), QStringLiteral("Box %1").arg(row));
}

void TestMainWindowDevices::deleteLastRow()
{
    openWith(boxes(3, 62));
    selectRow(2);
    button("pushButton_workDelete")->click();

    QCOMPARE(nicknames(registry()), QStringList({"Box 0", "Box 1"}));
    // The removed record's slot lets go of its log.
    QCOMPARE(DeviceSlotState::logOf(fixture->probe.device(2)), nullptr);
    verifySlotMatchesRecord(0);
    verifySlotMatchesRecord(1);
    // Row 2 no longer names a record, so the field is empty at once, before any tick.
    QCOMPARE(nicknameField(), QString());
    fixture->windowTick();
    // After the rebuild no row is highlighted although the cursor is back at 0, so the highlight
    // cannot be used to find out which record the buttons act on.
    QVERIFY(deviceTable()->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(fixture->probe.machineRowCursor(), 0);
    QCOMPARE(fixture->probe.selectedMachineRow(), 0);
}

// The row of a deleted last record gives way to the first row at the next rebuild: the fields
// then show that row's record, which their edits and buttons act on.
void TestMainWindowDevices::fieldsFollowTheRowThatTheRebuildFallsBackTo()
{
    openWith(boxes(3, 62));
    selectRow(2);
    button("pushButton_workDelete")->click();
    QCOMPARE(nicknameField(), QString());
    fixture->windowTick();

    QCOMPARE(fixture->probe.machineRowCursor(), 0);
    QCOMPARE(nicknameField(), QStringLiteral("Box 0"));
    QCOMPARE(fixture->child<QLabel>("label_workNetSerialNumber")->text(),
             registry().items.at(0).getSNText());
    QCOMPARE(fixture->child<QLineEdit>("lineEdit_MachineDirectIP")->text(), loopbackText(62));
    // setText emits textChanged but not textEdited, so the name reaches the registry by way of
    // textChanged. It must land in "Box 0", the record now shown, and not in a neighbour of the
    // deleted one.
    fixture->child<QLineEdit>("lineEdit_workMachineName")->setText(QStringLiteral("Front"));
    QCOMPARE(nicknames(registry()), QStringList({"Front", "Box 1"}));
}

void TestMainWindowDevices::deleteUnresponsive()
{
    // "Box 0" at 31 seconds and "Box 2" at 3600 are removed while "Box 1" at 20 stays, which puts
    // the limit between 20 and 31 seconds. "Box 3" keeps the stamp that deviceRecord gave it and
    // counts as responsive.
    QList<Machine> records = boxes(4, 65);
    records[0].setLastConnectedText(stampSecondsAgo(31));
    records[1].setLastConnectedText(stampSecondsAgo(20));
    records[2].setLastConnectedText(stampSecondsAgo(3600));
    openWith(records);
    selectRow(3);
    button("pushButton_machinesDelUnresposive")->click();

    QCOMPARE(nicknames(registry()), QStringList({"Box 1", "Box 3"}));
    // The table shrinks within the click, without waiting for a tick.
    QCOMPARE(deviceTable()->rowCount(), 2);
    verifySlotMatchesRecord(0);
    verifySlotMatchesRecord(1);
    // The survivors keep slots 1 and 3 and do not close up; slots 0 and 2 have lost their records
    // and must no longer point to a log.
    QCOMPARE(DeviceSlotState::logOf(fixture->probe.device(0)), nullptr);
    QCOMPARE(DeviceSlotState::logOf(fixture->probe.device(2)), nullptr);
}

void TestMainWindowDevices::flushTable()
{
    openWith(boxes(3, 69));
    selectRow(1);
    button("pushButton_machinesFluschTable")->click();
    QCOMPARE(registry().count, 0);
    QCOMPARE(deviceTable()->rowCount(), 0);
    // All slots are checked, not just the three that were used, since a log pointer left behind
    // would outlive its record.
    for (int k = 0; k < MainWindow::deviceSlotCount; ++k)
        QCOMPARE(DeviceSlotState::logOf(fixture->probe.device(k)), nullptr);
    fixture->windowTick();
    QVERIFY(!button("pushButton_veltoAuto")->isEnabled());
    QVERIFY(!button("pushButton_machine_connect")->isEnabled());
    QVERIFY(!button("pushButton_machine_disconnect")->isEnabled());
    // A device that announces itself again is registered anew, with auto-connect on.
    QVERIFY(announce(loopbackText(70), QStringLiteral("4000001670"), "Velto3", false));
    // The announcement arrives through the event loop, so the window is ticked until the record
    // appears instead of being checked at once.
    QVERIFY(fixture->tickUntil([&] { return registry().count == 1; }));
    QVERIFY(registry().items.at(0).getAutoconnect());
}

// The records listed in silent get a stamp an hour old, so that Del Unresponsive removes them. The
// column told says whether the operator must see a hint that the selection moved to another
// record.
void TestMainWindowDevices::listEditsKeepTheSelectedRecord_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("silent");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("selected"); // "" for none
    QTest::addColumn<bool>("told");

    const QString unresponsive = QStringLiteral("pushButton_machinesDelUnresposive");
    // The selected record only shifts from row 2 to row 1. It is still the same record, so no hint
    // is due.
    QTest::newRow("Del Unresponsive above the selected")
            << 3 << QList<int>{0} << 2 << unresponsive << QStringList{"Box 1", "Box 2"} << "Box 2"
            << false;
    // Nothing follows the removed last row, so the selection falls back to the first record.
    QTest::newRow("Del Unresponsive of the selected, the last row")
            << 3 << QList<int>{2} << 2 << unresponsive << QStringList{"Box 0", "Box 1"} << "Box 0"
            << true;
    // "Box 2" moves up into row 1 and takes over the selection; being a different device, it has
    // to be announced by the hint.
    QTest::newRow("Delete of the selected") << 3 << QList<int>{} << 1 << "pushButton_workDelete"
                                            << QStringList{"Box 0", "Box 2"} << "Box 2" << true;
    QTest::newRow("Fluch table") << 3 << QList<int>{} << 1 << "pushButton_machinesFluschTable"
                                 << QStringList{} << "" << true;
    // "Box 4" leaves row 4, the last one the Work tab can act on, for row 5. The selection stays
    // in row 4 and so passes to "Box 5", which the operator must be told.
    QTest::newRow("Move Down past the fifth row")
            << 6 << QList<int>{} << 4 << "pushButton_workMoveDown"
            << QStringList{"Box 0", "Box 1", "Box 2", "Box 3", "Box 5", "Box 4"} << "Box 5" << true;
    QTest::newRow("Move up within the first five")
            << 3 << QList<int>{} << 2 << "pushButton_workMoveUp"
            << QStringList{"Box 0", "Box 2", "Box 1"} << "Box 2" << false;
}

// What the Work tab, Start, Stop and Connect act on stays the record the operator selected, or
// is said to have changed, with the title naming it either way.
void TestMainWindowDevices::listEditsKeepTheSelectedRecord()
{
    QFETCH(int, records);
    QFETCH(QList<int>, silent);
    QFETCH(int, row);
    QFETCH(QString, edit);
    QFETCH(QStringList, remaining);
    QFETCH(QString, selected);
    QFETCH(bool, told);
    QList<Machine> seeded = boxes(records, 40);
    for (const int i : silent)
        seeded[i].setLastConnectedText(stampSecondsAgo(3600));
    openWith(seeded);
    selectRow(row);
    // Makes sure that a hint found after the click comes from the edit and not from opening the
    // window or selecting the row.
    QVERIFY(fixture->probe.hintWidget()->isHidden());
    button(qPrintable(edit))->click();

    QCOMPARE(nicknames(registry()), remaining);
    const QString title = fixture->probe.ui()->MainPage->tabText(6);
    if (selected.isEmpty()) {
        // With an empty list the selected row is -1 and not 0, because row 0 would name a record
        // that does not exist.
        QCOMPARE(fixture->probe.selectedMachineRow(), -1);
        QCOMPARE(title, QStringLiteral("Work"));
        QCOMPARE(fixture->probe.hintLabel()->text(),
                 QStringLiteral("The selected device is gone: no device is left to select"));
    } else {
        const Machine &record = registry().items.at(fixture->probe.selectedMachineRow());
        QCOMPARE(record.getNiNameText(), selected);
        // Its own slot, or none for a record read past the fifth.
        const int k = record.getIndexTable();
        // In the Move Down case "Box 5" was read as the sixth record. Moving into row 4 gives it
        // no slot, so the selected slot is expected to be -1.
        QCOMPARE(fixture->probe.selectedSlot(), k < MainWindow::deviceSlotCount ? k : -1);
        QCOMPARE(title, QStringLiteral("Work\n") + selected);
        if (told)
            QCOMPARE(fixture->probe.hintLabel()->text(),
                     QStringLiteral("The selected device changed: the Work tab now acts on ")
                             + selected);
    }
    // Compared in both directions: a hint without a change of device is as wrong here as a change
    // without a hint.
    QCOMPARE(!fixture->probe.hintWidget()->isHidden(), told);
    // The table's next rebuilds keep that selection.
    fixture->windowTick(2);
    if (!selected.isEmpty())
        QCOMPARE(registry().items.at(fixture->probe.selectedMachineRow()).getNiNameText(), selected);
}

// Says how far contact with the device goes before its status is read; statusText takes the
// matching steps for each value.
enum class Contact { Silent, Announced, AnnouncedAndPinged, Connected };
// Makes the enum usable as a QVariant, which is how test data columns and QFETCH carry their
// values.
Q_DECLARE_METATYPE(Contact)

void TestMainWindowDevices::statusText_data()
{
    QTest::addColumn<Contact>("contact");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<QString>("status");
    QTest::newRow("not heard for a minute")
            << Contact::Silent << QByteArray("Velto3") << false << "Unresponsive";
    QTest::newRow("boot loader") << Contact::Announced << QByteArray("BootVelto3") << false
                                 << "Starting";
    QTest::newRow("no controller")
            << Contact::Announced << QByteArray("Velto3") << false << "Ready to connect";
    QTest::newRow("another controller")
            << Contact::Announced << QByteArray("Velto3") << true << "Occupied";
    QTest::newRow("no controller, ping answered")
            << Contact::AnnouncedAndPinged << QByteArray("Velto3") << false << "Ping OK";
    // An occupied device stays "Occupied" even when it answers pings; "Ping OK" appears only when
    // no controller is named.
    QTest::newRow("another controller, ping answered")
            << Contact::AnnouncedAndPinged << QByteArray("Velto3") << true << "Occupied";
    // This case goes through the simulator and sends no announcement, so its type and occupied
    // columns have no effect.
    QTest::newRow("connected: the device's own text")
            << Contact::Connected << QByteArray("Velto3") << true << "Ready";
}

void TestMainWindowDevices::statusText()
{
    QFETCH(Contact, contact);
    QFETCH(QByteArray, type);
    QFETCH(bool, occupied);
    QFETCH(QString, status);
    const QString address = loopbackText(72);
    // The last argument turns on auto-connect for the connected case alone, where no button is
    // pressed to start the connection.
    Machine record = WindowFixture::deviceRecord(QStringLiteral("4000001672"),
                                                 QStringLiteral("Box"), address,
                                                 contact == Contact::Connected);
    // A stamp a minute old starts the record as unresponsive, so its turning responsive later
    // proves that the announcement was taken in.
    record.setLastConnectedText(stampSecondsAgo(60));
    openWith({record});
    // Declared outside the switch so that the simulated device is still there when the status cell
    // is read.
    VeltoSimulator device;
    const Velto &velto = fixture->probe.device(0);
    switch (contact) {
    case Contact::Silent:
        break;
    case Contact::Announced:
    case Contact::AnnouncedAndPinged:
        QVERIFY(announce(address, record.getSNText(), type, occupied));
        QVERIFY(fixture->tickUntil([&] { return registry().items.at(0).testResponsive(); }));
        if (contact == Contact::AnnouncedAndPinged)
            QVERIFY(fixture->tickUntil([&] { return velto.getPingStatus(); }));
        break;
    case Contact::Connected:
        QVERIFY(device.listen(QHostAddress(address)));
        QVERIFY(fixture->tickUntil([&] { return velto.getStatusText() == QStringLiteral("Ready"); },
                                   30000));
        break;
    }
    // The tab is shown only after the contact is made, so the table is filled with the final
    // status.
    fixture->switchTab(7);
    QCOMPARE(deviceTable()->item(0, 4)->text(), status);
}

void TestMainWindowDevices::rowPastTheFifth()
{
    openWith(boxes(7, 74));
    // Remembers the address of every device object, so the end of the test can show that editing a
    // record without a slot changed none of them.
    QList<QString> hosts;
    for (int k = 0; k < MainWindow::deviceSlotCount; ++k)
        hosts.append(DeviceSlotState::hostOf(fixture->probe.device(k)));
    selectRow(6);
    QCOMPARE(nicknameField(), QStringLiteral("Box 6"));
    QCOMPARE(fixture->child<QLabel>("label_workNetIP")->text(), loopbackText(80));
    // The selected device is the fifth record's, which these fields do not show.
    QCOMPARE(fixture->probe.selectedMachineRow(), 4);
    fixture->windowTick();
    // The fields show row 6 but the selected device belongs to row 4. Left enabled, these buttons
    // would act on a device other than the one shown.
    QVERIFY(!button("pushButton_machine_connect")->isEnabled());
    QVERIFY(!button("pushButton_machine_disconnect")->isEnabled());

    QLineEdit *address = fixture->child<QLineEdit>("lineEdit_MachineDirectIP");
    address->setText(loopbackText(99));
    QTest::keyClick(address, Qt::Key_Return);
    QCOMPARE(registry().items.at(6).getSelectedIPText(), loopbackText(99));
    // The other records must keep their own addresses, .74 for row 0 up to .79 for row 5, above
    // all row 4, whose device is the selected one.
    for (int row = 0; row < 6; ++row)
        QCOMPARE(registry().items.at(row).getSelectedIPText(), loopbackText(74 + row));
    button("pushButton_veltoAuto")->click();
    // Auto is stored in the record even though no device can take it over; the loop below checks
    // that it did not spill into a slot.
    QVERIFY(registry().items.at(6).getAutoconnect());
    for (int k = 0; k < MainWindow::deviceSlotCount; ++k) {
        QCOMPARE(DeviceSlotState::hostOf(fixture->probe.device(k)), hosts.at(k));
        QVERIFY(!DeviceSlotState::autoConnectOf(fixture->probe.device(k)));
    }
}

void TestMainWindowDevices::workTabTitleNamesSelectedDevice()
{
    openWith(boxes(7, 74));
    // A lambda, so that each check reads the tab's current text. Tab 6 is the Work tab.
    const auto title = [this] { return fixture->probe.ui()->MainPage->tabText(6); };
    QLineEdit *nickname = fixture->child<QLineEdit>("lineEdit_workMachineName");
    selectRow(2);
    QCOMPARE(title(), QStringLiteral("Work\nBox 2"));
    nickname->setText(QStringLiteral("Desk"));
    // The title follows the nickname while it is being edited, without a window tick.
    QCOMPARE(title(), QStringLiteral("Work\nDesk"));

    // Row 6 shows the seventh record, while the Work tab acts on the fifth.
    selectRow(6);
    QCOMPARE(nicknameField(), QStringLiteral("Box 6"));
    QCOMPARE(title(), QStringLiteral("Work\nBox 4"));
    nickname->setText(QStringLiteral("Shelf"));
    // The edit goes to the record shown, the seventh, while the title goes on naming the fifth,
    // because the two rows differ.
    QCOMPARE(registry().items.at(6).getNiNameText(), QStringLiteral("Shelf"));
    QCOMPARE(title(), QStringLiteral("Work\nBox 4"));

    // The deleted row names no record now; the Work tab still acts on the fifth.
    button("pushButton_workDelete")->click();
    QCOMPARE(nicknameField(), QString());
    QCOMPARE(title(), QStringLiteral("Work\nBox 4"));
}

void TestMainWindowDevices::connectAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("hint");
    // The record was announced at .81, connects to .82; binding gave the device .81.
    QTest::newRow("a new address") << "127.0.16.83"
                                   << "127.0.16.83"
                                   << "127.0.16.83" << false;
    // Entering the stored address again applies nothing: the device keeps .81 from the binding
    // instead of switching to .82.
    QTest::newRow("the same address") << "127.0.16.82"
                                      << "127.0.16.82"
                                      << "127.0.16.81" << false;
    // The refused rows mostly contain a usable address with something around it. None may be cut
    // down to that address: .82 stays stored, the device keeps .81 and the hint appears.
    QTest::newRow("an address with more text") << "127.0.16.83; reboot"
                                               << "127.0.16.82"
                                               << "127.0.16.81" << true;
    QTest::newRow("ping options") << "-f 127.0.16.83"
                                  << "127.0.16.82"
                                  << "127.0.16.81" << true;
    QTest::newRow("five parts") << "127.0.16.83.1"
                                << "127.0.16.82"
                                << "127.0.16.81" << true;
    QTest::newRow("a part above 255") << "127.0.16.256"
                                      << "127.0.16.82"
                                      << "127.0.16.81" << true;
    QTest::newRow("a blank before") << " 127.0.16.83"
                                    << "127.0.16.82"
                                    << "127.0.16.81" << true;
    QTest::newRow("a pasted line") << "127.0.16.83\n"
                                   << "127.0.16.82"
                                   << "127.0.16.81" << true;
}

void TestMainWindowDevices::connectAddress()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, host);
    QFETCH(bool, hint);
    Machine record = WindowFixture::deviceRecord(QStringLiteral("4000001681"),
                                                 QStringLiteral("Box"), loopbackText(81));
    // The announced and the connecting address differ on purpose, so each later check shows which
    // of the two was used.
    record.setSelectedIPText(loopbackText(82));
    openWith({record});
    selectRow(0);
    fixture->probe.machinesTableDirty() = false;
    QLineEdit *address = fixture->child<QLineEdit>("lineEdit_MachineDirectIP");
    QCOMPARE(address->text(), loopbackText(82));
    address->setText(typed);
    QTest::keyClick(address, Qt::Key_Return);

    QCOMPARE(registry().items.at(0).getSelectedIPText(), stored);
    QCOMPARE(DeviceSlotState::hostOf(fixture->probe.device(0)), host);
    // A rebuild is due only when the stored address changed. That holds for the new address, but
    // neither for the repeated one nor for the refused texts.
    QCOMPARE(fixture->probe.machinesTableDirty(), stored != loopbackText(82));
    QCOMPARE(!fixture->probe.hintWidget()->isHidden(), hint);

    // ">" copies the announced address and applies it the same way.
    button("pushButton_copyNetIP")->click();
    QCOMPARE(address->text(), loopbackText(81));
    // The copied address takes effect without a press of Return.
    QCOMPARE(registry().items.at(0).getSelectedIPText(), loopbackText(81));
    QCOMPARE(DeviceSlotState::hostOf(fixture->probe.device(0)), loopbackText(81));
}

void TestMainWindowDevices::announcementKeepsSelection()
{
    openWith(boxes(3, 85));
    selectRow(2);
    // Serial and slot are kept for the comparison because the row will not do: the new record at
    // row 0 pushes the picked one from row 2 to row 3.
    const QString picked = registry().items.at(2).getSNText();
    const int pickedSlot = fixture->probe.selectedSlot();
    QVERIFY(announce(loopbackText(88), QStringLiteral("4000001688"), "Velto3", false));
    QVERIFY(fixture->tickUntil([&] { return registry().count == 4; }));

    QCOMPARE(registry().items.at(0).getSNText(), QStringLiteral("4000001688"));
    QCOMPARE(fixture->probe.machineRowCursor(), 3);
    QCOMPARE(registry().items.at(fixture->probe.selectedMachineRow()).getSNText(), picked);
    QCOMPARE(fixture->probe.selectedSlot(), pickedSlot);
    QCOMPARE(nicknameField(), QStringLiteral("Box 2"));
    QCOMPARE(fixture->child<QLabel>("label_workNetSerialNumber")->text(), picked);
    fixture->windowTick();
    QCOMPARE(deviceTable()->selectionModel()->selectedRows().first().row(), 3);
    // The rebuild selects a row in the table, which must not move the cursor in turn.
    QCOMPARE(fixture->probe.machineRowCursor(), 3);
}

// Any host on the network can announce a serial, which becomes a new record's nickname.
void TestMainWindowDevices::announcedMarkupShowsAsText()
{
    const QString serial = QStringLiteral("<h1 style=color:red>X</h1>");
    openWith({});
    QVERIFY(announce(loopbackText(87), serial, "Velto3", false));
    QVERIFY(fixture->tickUntil([&] { return registry().count == 1; }));
    QLabel *info = fixture->probe.veltoInfoLabel();
    // Auto-connect is on for a new device: its attempt shows in the info bar.
    QVERIFY(fixture->tickUntil([&] {
        // The info bar needs window ticks to be refreshed, so one is run before each look at its
        // text.
        fixture->windowTick();
        return info->text().contains(serial);
    }));
    selectRow(0);
    QLabel *serialField = fixture->child<QLabel>("label_workNetSerialNumber");
    QCOMPARE(serialField->text(), serial);
    QCOMPARE(nicknameField(), serial);
    for (QLabel *label : {serialField, info}) {
        // Under automatic detection a QLabel would take this serial for rich text and render it,
        // so the format itself must be fixed to plain text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // Laid out as the characters they are, not as a heading of one letter.
        QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(serial));
    }
    // Every label of the window and its dialogs takes its text as it is.
    for (QLabel *label : fixture->window->findChildren<QLabel *>())
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
}

void TestMainWindowDevices::disconnectWhileConnecting()
{
    // Nothing listens there: every attempt is refused and retried.
    openWith({WindowFixture::deviceRecord(QStringLiteral("4000001690"), QStringLiteral("Box"),
                                          loopbackText(90), true)});
    Velto &velto = fixture->probe.device(0);
    // Waits until an attempt is really under way, so that the click below interrupts it.
    QVERIFY(fixture->tickUntil([&] { return velto.connecting; }));
    fixture->switchTab(7);
    fixture->windowTick();
    QVERIFY(!button("pushButton_machine_connect")->isEnabled());
    QVERIFY(button("pushButton_machine_disconnect")->isEnabled());

    button("pushButton_machine_disconnect")->click();
    QCOMPARE(fixture->child<QLabel>("label_work_remainingTime")->text(), QStringLiteral("--"));
    fixture->tick();
    QVERIFY(!velto.connecting);
    // Disconnect has to turn auto-connect off as well, or the next retry would start the
    // connection again.
    QVERIFY(!DeviceSlotState::autoConnectOf(velto));
    const Logs &log = *registry().items[0].getLogs();
    // The number of retries up to now depends on timing, so it is counted here and only required
    // not to grow.
    const int attempts = int(logLines(log).count(QStringLiteral("Try to connect")));
    // Past the retry delay and another ping: no new attempt.
    fixture->tick(800);
    QVERIFY(!velto.connecting);
    QCOMPARE(int(logLines(log).count(QStringLiteral("Try to connect"))), attempts);
    fixture->windowTick();
    QVERIFY(button("pushButton_machine_connect")->isEnabled());
    QVERIFY(!button("pushButton_machine_disconnect")->isEnabled());
}

void TestMainWindowDevices::disconnectWithdrawsPendingConnect()
{
    // This ping program never gives the device a good answer, which keeps a Connect waiting.
    FakePing silent({});
    QVERIFY(silent.isValid());
    openWith({WindowFixture::deviceRecord(QStringLiteral("4000001689"), QStringLiteral("Box"),
                                          loopbackText(89))});
    Velto &velto = fixture->probe.device(0);
    velto.setPingProgram(silent.program());
    // Both conditions are needed: the ping has been called, and the device is idle again, so the
    // failure is known before Connect is pressed.
    QVERIFY(fixture->tickUntil(
            [&] { return silent.wasCalled() && velto.getMachineState() == M_IDLE; }));
    selectRow(0);
    fixture->windowTick();
    QVERIFY(button("pushButton_machine_connect")->isEnabled());
    QVERIFY(!button("pushButton_machine_disconnect")->isEnabled());

    // The ping failed: the Connect waits for a good one, and the operator can call it off.
    button("pushButton_machine_connect")->click();
    fixture->tick();
    QVERIFY(velto.connectPending());
    fixture->windowTick();
    QVERIFY(!button("pushButton_machine_connect")->isEnabled());
    QVERIFY(button("pushButton_machine_disconnect")->isEnabled());
    button("pushButton_machine_disconnect")->click();
    // Nothing was under way: the request takes the long path, whose stop finds no link.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("not connected, frame not sent")));
    // The warning registered above appears during this tick; unregistered, it would fail the test
    // because of the rule set in init.
    fixture->tick();
    fixture->windowTick();
    QVERIFY(button("pushButton_machine_connect")->isEnabled());
    QVERIFY(!button("pushButton_machine_disconnect")->isEnabled());

    // When the address answers later, nothing connects to it.
    velto.setPingProgram(fixture->ping.program());
    // A good ping is what a pending Connect waits for, so one that had survived the Disconnect
    // would start from here on.
    QVERIFY(fixture->tickUntil([&] { return velto.getPingStatus(); }));
    fixture->tick(5);
    QVERIFY(!velto.connecting);
    // The log also reveals an attempt that began and ended between two ticks, which the connecting
    // flag alone would miss.
    QVERIFY(!logLines(*registry().items[0].getLogs()).contains(QStringLiteral("Try to connect")));
}

// A Connect that waits for a good ping belongs to its record: once the record is gone, the
// slot's next record is not connected by it.
void TestMainWindowDevices::pendingConnectEndsWithItsRecord()
{
    FakePing silent({});
    QVERIFY(silent.isValid());
    openWith({WindowFixture::deviceRecord(QStringLiteral("4000001690"), QStringLiteral("Box"),
                                          loopbackText(90))});
    Velto &velto = fixture->probe.device(0);
    velto.setPingProgram(silent.program());
    QVERIFY(fixture->tickUntil(
            [&] { return silent.wasCalled() && velto.getMachineState() == M_IDLE; }));
    selectRow(0);
    button("pushButton_machine_connect")->click();
    fixture->tick();
    QVERIFY(velto.connectPending());

    // Deleting and adding without a tick in between puts the new record straight into the freed
    // slot 0, so velto now belongs to another record.
    button("pushButton_workDelete")->click();
    fixture->child<QLineEdit>("lineEdit_manulaIP")->setText(loopbackText(91));
    button("pushButton_addMachine")->click();
    QCOMPARE(registry().count, 1);
    QCOMPARE(registry().items[0].getIndexTable(), 0);
    QVERIFY(!velto.connectPending());

    // The new record's address answers; its Auto is off and nobody pressed Connect.
    velto.setPingProgram(fixture->ping.program());
    // Gives the ping time to succeed, the moment at which a Connect left over from the deleted
    // record would go ahead.
    fixture->tick(20);
    QVERIFY(!velto.connecting);
    QVERIFY(!logLines(*registry().items[0].getLogs()).contains(QStringLiteral("Try to connect")));
}

void TestMainWindowDevices::connectUsesSelectedRecord()
{
    QList<Machine> records = boxes(3, 91);
    records[2].setSelectedIPText(loopbackText(95));
    openWith(records);
    // The binding gave the device the announced .93; the connecting address .95 is taken over only
    // when Connect is pressed.
    QCOMPARE(DeviceSlotState::hostOf(fixture->probe.device(2)), loopbackText(93));
    // A leftover time is planted here so that the "--" found after the selection proves that
    // selecting a row resets the label.
    fixture->child<QLabel>("label_work_remainingTime")->setText(QStringLiteral("1:00"));
    selectRow(2);
    // Not connected: no remaining time.
    QCOMPARE(fixture->child<QLabel>("label_work_remainingTime")->text(), QStringLiteral("--"));
    fixture->windowTick();
    QVERIFY(button("pushButton_machine_connect")->isEnabled());
    button("pushButton_machine_connect")->click();
    // The address is applied within the click itself, and only in the slot of the selected record.
    QCOMPARE(DeviceSlotState::hostOf(fixture->probe.device(2)), loopbackText(95));
    QCOMPARE(DeviceSlotState::hostOf(fixture->probe.device(0)), loopbackText(91));
}

void TestMainWindowDevices::autoToggles()
{
    openWith(boxes(2, 96));
    selectRow(1);
    fixture->probe.machinesTableDirty() = false;
    button("pushButton_veltoAuto")->click();
    QVERIFY(registry().items.at(1).getAutoconnect());
    // The click has to reach the record, which the table shows, and the device in its slot, which
    // acts on it; slot 0 stays untouched.
    QVERIFY(DeviceSlotState::autoConnectOf(fixture->probe.device(1)));
    QVERIFY(!DeviceSlotState::autoConnectOf(fixture->probe.device(0)));
    QVERIFY(fixture->probe.machinesTableDirty());
    fixture->windowTick();
    QCOMPARE(deviceTable()->item(1, 5)->text(), QStringLiteral("1"));
    button("pushButton_veltoAuto")->click();
    QVERIFY(!registry().items.at(1).getAutoconnect());
    QVERIFY(!DeviceSlotState::autoConnectOf(fixture->probe.device(1)));
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindowDevices)
#include "tst_mainwindow_devices.moc"
