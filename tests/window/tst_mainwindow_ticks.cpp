/*
 * Drives a real main window through its 25 ms device tick and its 250 ms window tick and checks
 * what the ticks leave behind in the registry, the device slots, the sequencers and the widgets. A
 * row first writes its stores, then opens the window, and then feeds it input: a UDP announcement,
 * a simulated device, a raised event flag or a widget changed directly. Little shows until the
 * tick that handles it has run, so the tests either tick a fixed number of times or tick until a
 * condition holds. The registry row of a record and its slot are two different numbers: a new
 * record goes to row 0 and pushes the others down, while those keep the slot they had.
 */
#include "../device/veltorig.h"
#include "announcer.h"
#include "dialognotes.h"
#include "mainwindow_p.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QUdpSocket>

namespace {

// The port given to the window under test and aimed at by the announcers. They send to it on the
// local host, and the address that a sender is bound to becomes the record's address.
constexpr quint16 discoveryPort = 21141;

// last fills the final byte of an IPv4 address, so it has to stay within 0 to 255. The highest
// value used here is 121.
QHostAddress loopback(int last)
{
    return QHostAddress(QStringLiteral("127.0.14.%1").arg(last));
}

QString loopbackText(int last)
{
    return loopback(last).toString();
}

// The sequencer's state, read from its protected member.
class SequencerState : public Sequencer
{
public:
    static int of(const Sequencer &sequencer)
    {
        // Naming the member through the derived class is what makes the protected access legal.
        // The resulting pointer is still one to a member of Sequencer, so it applies to a plain
        // Sequencer and needs no cast.
        return sequencer.*(&SequencerState::sequencerState);
    }
};

// count records "Box 0" on, each with the serial 40000000<n> and the address 127.0.14.<n>, n
// counting from first.
QList<Machine> numberedRecords(int count, int first)
{
    QList<Machine> records;
    // numberedRecords(3, 110) gives "Box 0" to "Box 2" with the serials 40000000110 to
    // 40000000112. The serials differ within a list, so an announcement matches at most one of its
    // records.
    for (int i = 0; i < count; ++i)
        records.append(WindowFixture::deviceRecord(QStringLiteral("40000000%1").arg(first + i),
                                                   QStringLiteral("Box %1").arg(i),
                                                   loopbackText(first + i)));
    return records;
}

// Reads the widths back from the widget, so a comparison covers what the tick applied and not only
// what the width functions calculated.
QList<int> columnWidths(const QTableWidget *table)
{
    QList<int> widths;
    for (int column = 0; column < table->columnCount(); ++column)
        widths.append(table->columnWidth(column));
    return widths;
}

} // namespace

// Qt Test runs init and cleanup around every data row, so each row starts with new stores and a
// new window. A slot ending in _data fills the table for the slot of the same name without that
// ending.
class TestMainWindowTicks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // The 25 ms device tick.
    void firstDeviceRegisters();
    void operatorName_data();
    void operatorName();
    void operatorNameFromSerial_data();
    void operatorNameFromSerial();
    void registerAnnouncement_data();
    void registerAnnouncement();
    void untaggedDatagramChangesNothing();
    void fullRegistry_data();
    void fullRegistry();
    void sameSerialTwice();
    void rebindMatchesRecords();
    void rebindToNewAddressDisconnects();
    void registrationDuringRunKeepsRun();
    void serialFromTheDeviceKeepsTheLink();
    void programToWorkButtons_data();
    void programToWorkButtons();
    void programToWorkButtonsWithoutSlot_data();
    void programToWorkButtonsWithoutSlot();
    void selectedRecord_data();
    void selectedRecord();

    // The 250 ms window tick.
    void hintShownFor19Ticks();
    void secondHintStartsAgain();
    void hintLetsTheMouseThrough();
    void programStarting();
    void deviceInfoLine_data();
    void deviceInfoLine();
    void disconnectedEventEndsRun();
    void workTableWidths_data();
    void workTableWidths();
    void deviceTableWidths_data();
    void deviceTableWidths();
    void deviceTableRebuild_data();
    void deviceTableRebuild();
    void notesDialogResultIsStored();
    void resizeRestartsTimerAndPlacesInfoBar();

private:
    MainWindow *openWith(const QList<Machine> &records);
    bool announce(const QHostAddress &from, const QString &serial);
    // device, listening at 127.0.14.<last> with serialNumber, is announced with the serial
    // text announced into an empty registry and connects through slot 0.
    bool connectFirstDevice(VeltoSimulator &device, int last, quint32 serialNumber,
                            const QString &announced);
    // The window's live list, not a copy. A new record is inserted at the front, so a row number
    // taken before a registration means another record after it.
    Machines &registry() { return fixture->probe.registry(); }
    // The slot of the record at row, checked against what its device object was given.
    void verifySlotMatchesRecord(int row);

    // Owns the window and its stores for one row. It is empty between cleanup and the next init,
    // so the helpers below work only from within a test.
    std::unique_ptr<WindowFixture> fixture;
    // Owned through plain pointers: announce adds to the list, cleanup deletes.
    QList<Announcer *> announcers;
};

void TestMainWindowTicks::init()
{
    // Any warning fails the running test, so a test that provokes one on purpose has to catch it
    // itself, as hintLetsTheMouseThrough does.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    // Gives every store an empty starting state. Tests that need records, settings or clients
    // write over it before they open the window.
    fixture->seedEmptyStores();
}

void TestMainWindowTicks::cleanup()
{
    // qDeleteAll frees the objects but leaves their pointers in the list. Without the clear that
    // follows, the next cleanup would delete them a second time.
    qDeleteAll(announcers);
    announcers.clear();
    // Runs after the test function has returned, so a simulator that the test held as a local is
    // already gone when the window is torn down.
    fixture.reset();
}

// The records have to be in the file before the window opens, since that is when the window takes
// them over. The same holds for settings and clients, which tests write before calling this.
MainWindow *TestMainWindowTicks::openWith(const QList<Machine> &records)
{
    fixture->writeMachines(records);
    return fixture->open();
}

// A true result says only that the announcement was sent. The record appears in the registry
// during a later device tick, so callers follow this with tickUntil on the change they expect.
bool TestMainWindowTicks::announce(const QHostAddress &from, const QString &serial)
{
    auto *announcer = new Announcer(from);
    // Stored before it is used, so cleanup frees it even when sending fails and the test ends
    // early.
    announcers.append(announcer);
    announcer->setTarget(QHostAddress::LocalHost, discoveryPort);
    announcer->setSerialText(serial);
    return announcer->announce();
}

// The simulator listens before it is announced, so the address answers by the time the window
// tries it. The registry starts empty, which puts the device in row 0 and slot 0. False means that
// the address could not be taken, the announcement was not sent, or no link came up in time.
bool TestMainWindowTicks::connectFirstDevice(VeltoSimulator &device, int last, quint32 serialNumber,
                                             const QString &announced)
{
    // No warm-up wait, so a run started later goes on air without one.
    device.setWarmUpMilliseconds(0);
    device.setSerialNumber(serialNumber);
    if (!device.listen(loopback(last)))
        return false;
    openWith({});
    // Auto-connect: the ping cycle finds it reachable, then it connects and polls.
    return announce(loopback(last), announced)
            && fixture->tickUntil([&] { return fixture->probe.device(0).connected; }, 30000)
            && device.hasClient();
}

// Checks that the slot named by the record at row was bound to that same record: address,
// auto-connect, log and sequencer. A failed check returns from this helper only; the test is
// marked as failed, but its calling function goes on.
void TestMainWindowTicks::verifySlotMatchesRecord(int row)
{
    Machine &record = registry().items[row];
    const int k = record.getIndexTable();
    // Guards the lookups below: a record without a slot carries a number outside this range, which
    // must not be used as a device index.
    QVERIFY(k >= 0 && k < MainWindow::deviceSlotCount);
    const Velto &device = fixture->probe.device(k);
    QCOMPARE(DeviceSlotState::hostOf(device), record.getIPText());
    QCOMPARE(DeviceSlotState::autoConnectOf(device), record.getAutoconnect());
    // Compares pointers, not contents: the device has to write into this very record's log. An
    // equal copy would not do.
    QCOMPARE(DeviceSlotState::logOf(device), record.getLogs());
    QCOMPARE(fixture->probe.sequencer(k).device, &fixture->probe.device(k));
}

// Registers two devices one after the other. The second goes to row 0 but takes slot 1, while the
// first moves to row 1 and keeps slot 0, so both pairs are verified at the end.
void TestMainWindowTicks::firstDeviceRegisters()
{
    openWith({});
    QVERIFY(announce(loopback(2), QStringLiteral("4000000001")));
    QVERIFY(fixture->tickUntil([&] { return registry().count == 1; }));

    const Machine &first = registry().items.at(0);
    // The serial also becomes the name of a new record, and the announced address also becomes its
    // selected address.
    QCOMPARE(first.getSNText(), QStringLiteral("4000000001"));
    QCOMPARE(first.getNiNameText(), QStringLiteral("4000000001"));
    QCOMPARE(first.getIPText(), loopbackText(2));
    QCOMPARE(first.getSelectedIPText(), loopbackText(2));
    QVERIFY(first.getAutoconnect());
    QCOMPARE(first.getIndexTable(), 0);
    QVERIFY(first.testResponsive());
    QVERIFY(fixture->probe.machinesTableDirty());
    QCOMPARE(fixture->probe.settings().operatorRecord.getNameText(), QStringLiteral("4000000001"));
    verifySlotMatchesRecord(0);

    QVERIFY(announce(loopback(3), QStringLiteral("4000000002")));
    QVERIFY(fixture->tickUntil([&] { return registry().count == 2; }));
    QCOMPARE(registry().items.at(0).getSNText(), QStringLiteral("4000000002"));
    QCOMPARE(registry().items.at(0).getIndexTable(), 1);
    QCOMPARE(registry().items.at(1).getSNText(), QStringLiteral("4000000001"));
    // The second device does not rename the operator.
    QCOMPARE(fixture->probe.settings().operatorRecord.getNameText(), QStringLiteral("4000000001"));
    verifySlotMatchesRecord(0);
    verifySlotMatchesRecord(1);
}

// The operator is renamed only when the stored name is exactly "noname", the registry is empty and
// something printable is left of the serial. Each row breaks at most one of these conditions.
void TestMainWindowTicks::operatorName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("noname takes the serial") << "noname" << false << "4000000001"
                                             << "4000000001";
    QTest::newRow("an own name stays") << "Anna" << false << "4000000001"
                                       << "Anna";
    QTest::newRow("only noname exactly") << "NoName" << false << "4000000001"
                                         << "NoName";
    QTest::newRow("only into an empty registry") << "noname" << true << "4000000001"
                                                 << "noname";
    // The tab and the escape character go, but the "[2J" after the escape is printable and stays:
    // 40, 00, [2J and 01 join to "4000[2J01".
    QTest::newRow("control characters dropped") << "noname" << false << "40\t00\x1b[2J01"
                                                << "4000[2J01";
    // Filtering leaves an empty text here, and an empty text must not replace the stored name.
    QTest::newRow("nothing printable keeps noname") << "noname" << false << "\x01\x02"
                                                    << "noname";
}

void TestMainWindowTicks::operatorName()
{
    QFETCH(QString, stored);
    QFETCH(bool, registered);
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    fixture->writeSettings([&](Settings &settings) { settings.operatorRecord.setNameText(stored); });
    QList<Machine> records;
    // The known record has another serial than the announced one, so the announcement still counts
    // as new and only the non-empty registry keeps the name from changing.
    if (registered)
        records.append(WindowFixture::deviceRecord("4000000009", "Known", loopbackText(9)));
    openWith(records);
    QVERIFY(announce(loopback(4), serial));
    // Waiting for the new record matters most where the name is expected to stay: it shows that
    // the announcement was handled, not merely that it had yet to arrive.
    QVERIFY(fixture->tickUntil([&] { return registry().count == records.size() + 1; }));
    QCOMPARE(fixture->probe.settings().operatorRecord.getNameText(), expected);
}

void TestMainWindowTicks::operatorNameFromSerial_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "4000000001"
                           << "4000000001";
    // Thirty characters is the limit itself: this text passes whole, and the row after it loses
    // its last fifteen.
    QTest::newRow("thirty kept") << QString(30, QLatin1Char('7')) << QString(30, QLatin1Char('7'));
    QTest::newRow("longer cut to thirty")
            << QString(45, QLatin1Char('8')) << QString(30, QLatin1Char('8'));
    QTest::newRow("line breaks and escapes") << "A\nB\rC\x1b"
                                             << "ABC";
    QTest::newRow("blanks are printable") << "Box 1"
                                          << "Box 1";
    // The first character takes two UTF-16 units but uses up one of the thirty places, so 29 nines
    // follow it. The result has 31 QChars, and a cut that counted QChars would keep one nine too
    // few.
    QTest::newRow("a character outside the basic plane counts once")
            << QString::fromUtf8("\xF0\x9F\x93\xA1") + QString(40, QLatin1Char('9'))
            << QString::fromUtf8("\xF0\x9F\x93\xA1") + QString(29, QLatin1Char('9'));
}

void TestMainWindowTicks::operatorNameFromSerial()
{
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    // The leading :: is needed because this test slot has the same name as the free function and
    // would hide it.
    QCOMPARE(::operatorNameFromSerial(serial), expected);
}

// current is the list position at which the record is expected afterwards, indexAfter the slot
// that it should have. There are five slots, 0 to 4; an index of 5 means no slot.
void TestMainWindowTicks::registerAnnouncement_data()
{
    QTest::addColumn<QStringList>("serials");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("serialsAfter");
    QTest::addColumn<int>("indexAfter");
    const QStringList two = {"A", "B"};
    const QStringList five = {"A", "B", "C", "D", "E"};
    QTest::newRow("into an empty registry")
            << QStringList() << "N" << true << 0 << QStringList{"N"} << 0;
    QTest::newRow("known") << two << "B" << false << 1 << two << 1;
    // Two records share the serial "A", at positions 0 and 2. The search settles on the later one,
    // so the cursor is 2 and nothing is inserted.
    QTest::newRow("same serial twice: the later") << QStringList{"A", "B", "A", "C"} << "A" << false
                                                  << 2 << QStringList{"A", "B", "A", "C"} << 2;
    // "b" does not match "B", so it is inserted as new. The two known records hold slots 0 and 1,
    // which makes 2 the first free one.
    QTest::newRow("case counts") << two << "b" << true << 0 << QStringList{"b", "A", "B"} << 2;
    // E is dropped from the end of the list, and its slot 4 goes to the new record.
    QTest::newRow("five held: the last makes room")
            << five << "N" << true << 0 << QStringList{"N", "A", "B", "C", "D"} << 4;
    // Nothing is dropped from a list that is already too long. A to E hold all five slots, so N is
    // added with index 5, that is, without one.
    QTest::newRow("six held: no slot for the new one")
            << (five + QStringList{"F"}) << "N" << true << 0
            << QStringList{"N", "A", "B", "C", "D", "E", "F"} << 5;
}

void TestMainWindowTicks::registerAnnouncement()
{
    QFETCH(QStringList, serials);
    QFETCH(QString, announced);
    QFETCH(bool, isNew);
    QFETCH(int, current);
    QFETCH(QStringList, serialsAfter);
    QFETCH(int, indexAfter);
    Machines store;
    QJsonObject file;
    QList<Machine> records;
    for (const QString &serial : serials)
        records.append(WindowFixture::deviceRecord(serial, serial + QStringLiteral(" box"),
                                                   loopbackText(120)));
    store.items = records;
    store.count = int(records.size());
    // The list takes a trip through JSON because reading it is what assigns the slots by position;
    // records put straight into the list would not have them.
    store.writeDB(file);
    // Read as from "machines.dat": the slots of the list positions.
    store.readBaseMem(file);
    // Wherever the list starts with records, this is a position past its end that no row expects,
    // so a matching cursor afterwards must have been set by the call.
    store.cursor = store.count;

    const Machine received = WindowFixture::deviceRecord(announced, QString(), loopbackText(121));
    QCOMPARE(::registerAnnouncement(store, received, MainWindow::deviceSlotCount), isNew);
    QCOMPARE(store.cursor, current);
    QStringList after;
    for (const Machine &record : std::as_const(store.items))
        after.append(record.getSNText());
    QCOMPARE(after, serialsAfter);
    const Machine &merged = store.items.at(current);
    QCOMPARE(merged.getIndexTable(), indexAfter);
    QCOMPARE(merged.getIPText(), loopbackText(121));
    QVERIFY(merged.testResponsive());
    // A new record is filled from the announcement: auto-connect on, the serial as its name, both
    // addresses the announced one. A known record takes only the current address (121) and keeps
    // its name and its selected address (120).
    if (isNew) {
        QVERIFY(merged.getAutoconnect());
        QCOMPARE(merged.getNiNameText(), announced);
        QCOMPARE(merged.getSelectedIPText(), loopbackText(121));
    } else {
        QCOMPARE(merged.getNiNameText(), announced + QStringLiteral(" box"));
        QCOMPARE(merged.getSelectedIPText(), loopbackText(120));
    }
}

void TestMainWindowTicks::untaggedDatagramChangesNothing()
{
    openWith({});
    QUdpSocket stranger;
    // Port 0 lets the system pick any free sending port.
    QVERIFY(stranger.bind(loopback(5), 0));
    // The text is 19 bytes long; the terminating null is not sent.
    QCOMPARE(stranger.writeDatagram("not an announcement", QHostAddress::LocalHost, discoveryPort),
             qint64(19));
    // A real announcement after it shows when the first one has been read.
    QVERIFY(announce(loopback(6), QStringLiteral("4000000006")));
    QVERIFY(fixture->tickUntil([&] { return registry().count > 0; }));
    // Further ticks, in which a second record would show up if the stray datagram had been taken
    // for a device after all.
    fixture->tick(5);
    QCOMPARE(registry().count, 1);
    QCOMPARE(registry().items.at(0).getSNText(), QStringLiteral("4000000006"));
    // Nothing is left to read, so both datagrams were consumed and the stray one does not linger
    // in the queue.
    QVERIFY(!fixture->probe.discovery().readSocketUDP());
}

void TestMainWindowTicks::fullRegistry_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("countAfter");
    QTest::addColumn<int>("newIndex");
    // The new record takes over slot 4 from the one that is dropped, and the count stays at five.
    QTest::newRow("five: the last makes room") << 5 << 5 << 4;
    // Seven records are left, and with every slot held the new one gets index 5.
    QTest::newRow("six from the file: nothing dropped") << 6 << 7 << 5;
}

void TestMainWindowTicks::fullRegistry()
{
    QFETCH(int, records);
    QFETCH(int, countAfter);
    QFETCH(int, newIndex);
    openWith(numberedRecords(records, 10));
    // With six records the last one has no slot, so the check stops at the number of slots.
    for (int row = 0; row < qMin(records, MainWindow::deviceSlotCount); ++row)
        verifySlotMatchesRecord(row);

    QVERIFY(announce(loopback(30), QStringLiteral("4000000030")));
    QVERIFY(fixture->tickUntil(
            [&] { return registry().items.at(0).getSNText() == QStringLiteral("4000000030"); }));
    QCOMPARE(registry().count, countAfter);
    QCOMPARE(registry().items.at(0).getIndexTable(), newIndex);
    // The five serials end in 10 to 14. After the insertion the one ending in 14 is gone and the
    // one ending in 13 is last.
    if (records == 5) {
        // The dropped record's slot serves the new device; the others keep theirs.
        QCOMPARE(registry().items.at(4).getSNText(), QStringLiteral("4000000013"));
        for (int row = 0; row < 5; ++row)
            verifySlotMatchesRecord(row);
    } else {
        // The record pushed to the sixth place is no longer served, and its slot lets go of
        // the record's log.
        QCOMPARE(registry().items.at(5).getIndexTable(), 4);
        QCOMPARE(DeviceSlotState::logOf(fixture->probe.device(4)), nullptr);
        // Starts at row 1 because the new record in row 0 has no slot to compare with. Rows 1 to 4
        // are the former rows 0 to 3, still on slots 0 to 3.
        for (int row = 1; row < 5; ++row)
            verifySlotMatchesRecord(row);
    }
}

// Two records with one serial: the announcement has to renew exactly one of them and add none.
void TestMainWindowTicks::sameSerialTwice()
{
    // So old that both records start out unresponsive. Whichever turns responsive is therefore the
    // one that the announcement reached.
    const QString longAgo = QStringLiteral("01.01.2020 10:00:00");
    Machine front = WindowFixture::deviceRecord("4000000020", "Front", loopbackText(20));
    Machine back = WindowFixture::deviceRecord("4000000020", "Back", loopbackText(21));
    front.setLastConnectedText(longAgo);
    back.setLastConnectedText(longAgo);
    openWith({front, back});
    QVERIFY(announce(loopback(22), QStringLiteral("4000000020")));
    // The later record in list order is the one renewed, and the one that takes the announced
    // address.
    QVERIFY(fixture->tickUntil([&] { return registry().items.at(1).testResponsive(); }));
    QCOMPARE(registry().count, 2);
    QCOMPARE(registry().items.at(1).getIPText(), loopbackText(22));
    QCOMPARE(registry().items.at(0).getIPText(), loopbackText(20));
    QCOMPARE(registry().items.at(0).getLastConnectedText(), longAgo);
    QVERIFY(!registry().items.at(0).testResponsive());
}

void TestMainWindowTicks::rebindMatchesRecords()
{
    // The middle record has auto-connect off, so a slot bound to the wrong neighbour would differ
    // in that flag as well as in address and log.
    openWith({WindowFixture::deviceRecord("4000000031", "A", loopbackText(31), true),
              WindowFixture::deviceRecord("4000000032", "B", loopbackText(32), false),
              WindowFixture::deviceRecord("4000000033", "C", loopbackText(33), true)});
    for (int row = 0; row < 3; ++row)
        verifySlotMatchesRecord(row);

    QVERIFY(announce(loopback(34), QStringLiteral("4000000034")));
    QVERIFY(fixture->tickUntil([&] { return registry().count == 4; }));
    // Slots 0 to 2 are held, so the new record takes slot 3 although it stands in row 0. The loop
    // below then checks that the other three kept theirs through the shift.
    QCOMPARE(registry().items.at(0).getIndexTable(), 3);
    for (int row = 0; row < 4; ++row)
        verifySlotMatchesRecord(row);
}

void TestMainWindowTicks::rebindToNewAddressDisconnects()
{
    VeltoSimulator device;
    QVERIFY(connectFirstDevice(device, 40, 4000000040u, QStringLiteral("4000000040")));
    QVERIFY(fixture->tickUntil([&] {
        return fixture->child<QLabel>("label_work_remainingTime")->text()
                == fixture->probe.device(0).getTimeToEndText();
    }));

    // The device now announces itself from another address: the record follows at once, the
    // slot at the next binding.
    QVERIFY(announce(loopback(41), QStringLiteral("4000000040")));
    QVERIFY(fixture->tickUntil(
            [&] { return registry().items.at(0).getIPText() == loopbackText(41); }));
    // The change of the record alone does not touch the link; it takes the next binding, brought
    // on below by the registration of another device.
    QVERIFY(device.hasClient());

    QVERIFY(announce(loopback(42), QStringLiteral("4000000042")));
    QVERIFY(fixture->tickUntil([&] { return registry().count == 2; }));
    QCOMPARE(DeviceSlotState::hostOf(fixture->probe.device(0)), loopbackText(41));
    // The binding found another address for slot 0, so the slot drops its link and its sequencer
    // is idle. The host checked above is already the new one.
    QVERIFY(!fixture->probe.device(0).connected);
    QCOMPARE(SequencerState::of(fixture->probe.sequencer(0)), int(S_IDLE));
    // The old link is closed: the new record does not drive the old device.
    QVERIFY(fixture->tickUntil([&] { return !device.hasClient(); }));
    // The first device's record has moved to row 1, behind the one just registered, and still uses
    // slot 0.
    verifySlotMatchesRecord(1);
}

void TestMainWindowTicks::registrationDuringRunKeepsRun()
{
    VeltoSimulator device;
    QVERIFY(connectFirstDevice(device, 50, 4000000050u, QStringLiteral("4000000050")));
    Velto &velto = fixture->probe.device(0);

    // Time for the item passes only when the test advances this clock, so the progress figures do
    // not depend on how fast the test runs.
    DrivenClock clock;
    Sequencer &sequencer = fixture->probe.sequencer(0);
    sequencer.setClock(&clock);
    sequencer.reinitItems(1);
    sequencer.items[0].setNameText(QStringLiteral("Calm.v.1"));
    sequencer.items[0].setVariableText(QStringLiteral("5000"));
    // The item is given in minutes and the whole program, two lines down, in seconds: one item of
    // one minute.
    sequencer.items[0].setWorkTimeInt(1);
    sequencer.setWorkTimeInt(60);
    sequencer.startTransmit();
    QVERIFY(fixture->tickUntil([&] { return SequencerState::of(sequencer) == S_SEND_LF; }, 30000));
    QCOMPARE(device.mode(), VeltoSimulator::Mode::OnAir);
    clock.advanceSeconds(30);
    fixture->tick();
    // 30 of the item's 60 seconds have passed, which makes 50 percent.
    QCOMPARE(sequencer.getProgress(0), 50);

    // A second device registers: the slots are bound again while the first one runs.
    QVERIFY(announce(loopback(51), QStringLiteral("4000000051")));
    QVERIFY(fixture->tickUntil([&] { return registry().count == 2; }));
    // The slot of the running device keeps the same address, so binding it again must leave its
    // run and its link alone.
    QVERIFY(sequencer.transmitting);
    QCOMPARE(SequencerState::of(sequencer), int(S_SEND_LF));
    QVERIFY(velto.connected);
    QVERIFY(device.hasClient());
    verifySlotMatchesRecord(1);

    // The run goes on to its end: the item completes and the stop command reaches the device.
    clock.advanceSeconds(31);
    QVERIFY(fixture->tickUntil([&] { return SequencerState::of(sequencer) == S_IDLE; }));
    QCOMPARE(sequencer.items.at(0).progress, 100);
    QVERIFY(fixture->tickUntil([&] { return !device.received(0x38, 3).isEmpty(); }));
    // Row 1, because the registration during the run moved the running device's record down by
    // one.
    QVERIFY(logLines(*registry().items[1].getLogs()).contains(QStringLiteral("Stop transmit")));
    QVERIFY(device.hasClient());
}

void TestMainWindowTicks::serialFromTheDeviceKeepsTheLink()
{
    VeltoSimulator device;
    // Announced in another form than the decimal one that its configuration answer gives.
    QVERIFY(connectFirstDevice(device, 55, 4000000055u, QStringLiteral("SN-4000000055")));
    Velto &velto = fixture->probe.device(0);
    // Waits until the serial from the device's own answer has replaced the announced text. The
    // binding below then meets a record whose serial changed while its address did not.
    QVERIFY(fixture->tickUntil(
            [&] { return registry().items.at(0).getSNText() == QStringLiteral("4000000055"); }));

    // The same record at the same address: a binding for another device leaves its link.
    QVERIFY(announce(loopback(56), QStringLiteral("4000000056")));
    QVERIFY(fixture->tickUntil([&] { return registry().count == 2; }));
    QCOMPARE(registry().items.at(1).getSNText(), QStringLiteral("4000000055"));
    QVERIFY(velto.connected);
    // A few more ticks, so that a disconnect that only takes effect later would be seen too.
    fixture->tick(5);
    QVERIFY(velto.connected);
    QVERIFY(device.hasClient());
    verifySlotMatchesRecord(1);
}

void TestMainWindowTicks::programToWorkButtons_data()
{
    QTest::addColumn<bool>("transmitting");
    QTest::addColumn<bool>("general");
    QTest::addColumn<QString>("clientName");
    QTest::addColumn<bool>("editorEnabled");
    QTest::addColumn<bool>("listEnabled");
    QTest::newRow("transmitting") << true << true << "Anna" << false << false;
    QTest::newRow("General list") << false << true << "" << true << true;
    QTest::newRow("Client list with a client") << false << false << "Anna" << true << true;
    // Without a client only the button in the program list is off; the one in the editor does not
    // depend on a client.
    QTest::newRow("Client list without a client") << false << false << "" << true << false;
}

void TestMainWindowTicks::programToWorkButtons()
{
    QFETCH(bool, transmitting);
    QFETCH(bool, general);
    QFETCH(QString, clientName);
    QFETCH(bool, editorEnabled);
    QFETCH(bool, listEnabled);
    openWith({WindowFixture::deviceRecord("4000000060", "A", loopbackText(60))});
    Ui::MainWindow *ui = fixture->probe.ui();
    (general ? ui->radioButton_programGenuine : ui->radioButton_programClient)->setChecked(true);
    ui->lineEdit_client_name->setText(clientName);
    // Both buttons start in the opposite of the expected state, so a tick that never touches them
    // fails the test.
    ui->pushButton_program_programToWork->setEnabled(!editorEnabled);
    ui->pushButton_programSelection_toWork->setEnabled(!listEnabled);
    // The flag is set directly, without a run or a linked device, as only its effect on the
    // buttons is checked.
    fixture->probe.sequencer(0).transmitting = transmitting;
    fixture->tick();
    QCOMPARE(ui->pushButton_program_programToWork->isEnabled(), editorEnabled);
    QCOMPARE(ui->pushButton_programSelection_toWork->isEnabled(), listEnabled);
}

void TestMainWindowTicks::programToWorkButtonsWithoutSlot_data()
{
    QTest::addColumn<bool>("withRecord");
    QTest::newRow("empty registry") << false;
    QTest::newRow("selected record without a slot") << true;
}

void TestMainWindowTicks::programToWorkButtonsWithoutSlot()
{
    QFETCH(bool, withRecord);
    QList<Machine> records;
    if (withRecord)
        records.append(WindowFixture::deviceRecord("4000000061", "A", loopbackText(61)));
    openWith(records);
    // The number of slots is the first index past the last one, which marks the record as having
    // no slot.
    if (withRecord)
        registry().items[0].registerIndexTable(MainWindow::deviceSlotCount);
    Ui::MainWindow *ui = fixture->probe.ui();
    ui->radioButton_programGenuine->setChecked(true);
    // Both would be enabled by a tick that reached them: the tick ends before.
    ui->pushButton_program_programToWork->setEnabled(false);
    ui->pushButton_programSelection_toWork->setEnabled(false);
    fixture->tick();
    QVERIFY(!ui->pushButton_program_programToWork->isEnabled());
    QVERIFY(!ui->pushButton_programSelection_toWork->isEnabled());
}

// The rows amount to this: limit the row to 0 to 4, then fall back to 0 if no record stands there,
// and give -1 for an empty registry. So 9 with four records becomes 4, which is past the end, and
// then 0, while 6 with seven records stays at 4.
void TestMainWindowTicks::selectedRecord_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("selected");
    QTest::newRow("empty registry") << 0 << 0 << -1;
    QTest::newRow("first row by default") << 3 << 0 << 0;
    QTest::newRow("a row of the first five") << 3 << 2 << 2;
    QTest::newRow("negative counts as 0") << 3 << -2 << 0;
    QTest::newRow("past the fifth counts as the fifth") << 7 << 6 << 4;
    QTest::newRow("a stale row past the end: the first") << 3 << 4 << 0;
    QTest::newRow("past the fifth and the end: the first") << 4 << 9 << 0;
}

void TestMainWindowTicks::selectedRecord()
{
    QFETCH(int, records);
    QFETCH(int, row);
    QFETCH(int, selected);
    openWith(numberedRecords(records, 110));
    fixture->probe.machineRowCursor() = row;
    QCOMPARE(fixture->probe.selectedMachineRow(), selected);
    // Read from the file: each of the first five serves the slot of its position.
    QCOMPARE(fixture->probe.selectedSlot(), selected);
}

// 19 ticks of 250 ms keep a hint up for 4.75 seconds. It is still there after the 18th tick and
// gone with the 19th.
void TestMainWindowTicks::hintShownFor19Ticks()
{
    openWith({});
    fixture->probe.showHint(QStringLiteral(" Added to program"));
    QWidget *hint = fixture->probe.hintWidget();
    QCOMPARE(fixture->probe.hintLabel()->text(), QStringLiteral(" Added to program"));
    QVERIFY(!hint->isHidden());
    fixture->windowTick(18);
    QVERIFY(!hint->isHidden());
    fixture->windowTick();
    QVERIFY(hint->isHidden());
    // One tick more than needed: the countdown has to rest at 0 and not run on below it.
    fixture->windowTick();
    QCOMPARE(fixture->probe.hintCountdown(), 0);
}

// After ten ticks the first hint has nine left. Unless the second one restarted the count, it
// would be hidden within the 18 ticks below.
void TestMainWindowTicks::secondHintStartsAgain()
{
    openWith({});
    fixture->probe.showHint(QStringLiteral("first"));
    fixture->windowTick(10);
    fixture->probe.showHint(QStringLiteral("second"));
    QCOMPARE(fixture->probe.hintLabel()->text(), QStringLiteral("second"));
    fixture->windowTick(18);
    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    fixture->windowTick();
    QVERIFY(fixture->probe.hintWidget()->isHidden());
}

void TestMainWindowTicks::hintLetsTheMouseThrough()
{
    // Showing the window can make the platform plugin warn that it does not support size hints,
    // which init has turned into a failure. The catcher has to be in place before show.
    MessageCatcher catcher(QRegularExpression(QStringLiteral("propagateSizeHints")));
    MainWindow *window = openWith({});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *button = fixture->child<QPushButton>("pushButton_clientSelection_clear");
    const QPoint inWindow = button->mapTo(window, button->rect().center());
    // The hint appears at the pointer, so the pointer is put over the button's centre before the
    // hint is shown.
    QCursor::setPos(window->mapToGlobal(inWindow));
    fixture->probe.showHint(QStringLiteral(" Added to program"));

    // At the pointer, over the button, and every click still reaches the button.
    QWidget *hint = fixture->probe.hintWidget();
    QVERIFY(!hint->isHidden());
    QCOMPARE(hint->pos(), inWindow);
    QSignalSpy clicks(button, &QPushButton::clicked);
    // The clicks go to the window and not straight to the button, so Qt looks up the widget under
    // the point as it does for a real mouse. Sent to the button itself, they would arrive whatever
    // lay above it.
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, inWindow);
    QCOMPARE(clicks.count(), 3);
    QCOMPARE(window->childAt(inWindow), button);
    // Still shown after the clicks, so they passed through a visible hint and did not close it.
    QVERIFY(!hint->isHidden());
}

void TestMainWindowTicks::programStarting()
{
    openWith({});
    QLabel *label = fixture->probe.systemInfoLabel();
    QCOMPARE(label->text(), QStringLiteral("Program starting   "));
    QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The start-up text stays for nine ticks and is cleared by the tenth, 2.5 seconds in at the
    // timer's pace.
    fixture->windowTick(9);
    QCOMPARE(label->text(), QStringLiteral("Program starting   "));
    fixture->windowTick();
    QCOMPARE(label->text(), QStringLiteral("   "));
}

using EventSetter = void (Velto::*)();
// Lets a QVariant hold the type, which Qt Test needs for its data columns. The macro has to stand
// at namespace scope.
Q_DECLARE_METATYPE(EventSetter)

struct RaisedEvent
{
    // Equals the record's row in this test, because records read from the file take the slot of
    // their position.
    int slot;
    // Called on the device in that slot, so one table can raise different events.
    EventSetter raise;
};
Q_DECLARE_METATYPE(QList<RaisedEvent>)

void TestMainWindowTicks::deviceInfoLine_data()
{
    QTest::addColumn<QList<RaisedEvent>>("events");
    QTest::addColumn<QString>("line");
    // The text that the label holds before any event. Rows that expect it check that the tick did
    // not write to the label at all.
    const QString before = QStringLiteral("Velto info");
    QTest::newRow("no events: the label keeps its text") << QList<RaisedEvent>{} << before;
    QTest::newRow("try to connect") << QList<RaisedEvent>{{0, &Velto::setFlagSatusTryConnect}}
                                    << "Velto Alpha Try To Connect ";
    // Raised in reverse on purpose: Connected first, Connecting second. The line still says
    // Connected, so the fixed order of the events decides and not the order in which they were
    // raised.
    QTest::newRow("connecting then connected: the later one")
            << QList<RaisedEvent>{{0, &Velto::setFlagSatusConnected},
                                  {0, &Velto::setFlagSatusConnecting}}
            << "Velto Alpha Connected ";
    QTest::newRow("ready") << QList<RaisedEvent>{{1, &Velto::setFlagSatusReady}}
                           << "Velto Beta Ready ";
    QTest::newRow("warming") << QList<RaisedEvent>{{2, &Velto::setFlagSatusWarming}}
                             << "Velto Gamma WARMING ";
    QTest::newRow("on air wins over ready")
            << QList<RaisedEvent>{{1, &Velto::setFlagSatusOnAir}, {1, &Velto::setFlagSatusReady}}
            << "Velto Beta TRANSMITTING ";
    // Gamma's event is raised before Alpha's, but the line is put together by walking the devices,
    // so Alpha comes first.
    QTest::newRow("two devices in registry order")
            << QList<RaisedEvent>{{2, &Velto::setFlagSatusReady}, {0, &Velto::setFlagSatusWarming}}
            << "Velto Alpha WARMING Velto Gamma Ready ";
    QTest::newRow("tuning has no text")
            << QList<RaisedEvent>{{0, &Velto::setFlagSatusTuning}} << before;
}

void TestMainWindowTicks::deviceInfoLine()
{
    QFETCH(QList<RaisedEvent>, events);
    QFETCH(QString, line);
    openWith({WindowFixture::deviceRecord("4000000070", "Alpha", loopbackText(70)),
              WindowFixture::deviceRecord("4000000071", "Beta", loopbackText(71)),
              WindowFixture::deviceRecord("4000000072", "Gamma", loopbackText(72))});
    for (const RaisedEvent &event : events)
        (fixture->probe.device(event.slot).*event.raise)();
    fixture->windowTick();
    QCOMPARE(fixture->probe.veltoInfoLabel()->text(), line);
    // Every event was taken: the next tick leaves the line as it is.
    fixture->windowTick();
    QCOMPARE(fixture->probe.veltoInfoLabel()->text(), line);
}

void TestMainWindowTicks::disconnectedEventEndsRun()
{
    openWith({WindowFixture::deviceRecord("4000000080", "Alpha", loopbackText(80)),
              WindowFixture::deviceRecord("4000000081", "Beta", loopbackText(81))});
    // Slot 1 is Beta, while the selected device is Alpha in row 0. A run has to end with its link
    // whether or not its device is selected.
    Sequencer &sequencer = fixture->probe.sequencer(1);
    sequencer.reinitItems(1);
    sequencer.items[0].setVariableText(QStringLiteral("5000"));
    sequencer.items[0].setWorkTimeInt(1);
    sequencer.startTransmit();
    QVERIFY(sequencer.transmitting);
    QLabel *remaining = fixture->child<QLabel>("label_work_remainingTime");
    // Some text other than the expected one, so that "--" afterwards can only have been written by
    // the tick.
    remaining->setText(QStringLiteral("01:00"));

    // Beta is not the selected device, and a later event of the same tick gives the text.
    DeviceSlotState::raiseLinkDisconnected(fixture->probe.device(1));
    fixture->probe.device(1).setFlagSatusReady();
    // No device tick runs in this test, so the end of the run comes from the window tick taking
    // the event.
    fixture->windowTick();
    QCOMPARE(fixture->probe.veltoInfoLabel()->text(), QStringLiteral("Velto Beta Ready "));
    QCOMPARE(remaining->text(), QStringLiteral("--"));
    QVERIFY(!sequencer.transmitting);
    QCOMPARE(SequencerState::of(sequencer), int(S_IDLE));
}

// Five columns are fixed and take 90 + 90 + 3 * 80 = 420. From a width of 1040 on, the two wide
// ones share what is left after these and a margin of 20: 1241 - 440 = 801 gives 400 and 401, the
// odd pixel going to the second. Below that they stay at 300.
void TestMainWindowTicks::workTableWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("narrow") << 600 << QList<int>{90, 300, 300, 90, 80, 80, 80};
    QTest::newRow("1039") << 1039 << QList<int>{90, 300, 300, 90, 80, 80, 80};
    QTest::newRow("1040") << 1040 << QList<int>{90, 300, 300, 90, 80, 80, 80};
    QTest::newRow("1241, odd") << 1241 << QList<int>{90, 400, 401, 90, 80, 80, 80};
    QTest::newRow("1600") << 1600 << QList<int>{90, 580, 580, 90, 80, 80, 80};
}

void TestMainWindowTicks::workTableWidths()
{
    QFETCH(int, width);
    QFETCH(QList<int>, widths);
    QCOMPARE(workTableColumnWidths(width), widths);
    // Below 1040 the widths are a fixed set with the sum 1020, which does not follow the table's
    // width.
    if (width > 1039) {
        int sum = 0;
        for (int column : widths)
            sum += column;
        QCOMPARE(sum, width - 20);
    }

    // Through the tick, on the Work tab.
    openWith({});
    fixture->switchTab(6);
    QTableWidget *table = fixture->child<QTableWidget>("tableWidget_work");
    // The tick takes the width from the table itself, so the resize has to come first.
    table->resize(width, 300);
    fixture->windowTick();
    QCOMPARE(columnWidths(table), widths);
    // An empty registry offers neither Start nor Stop.
    QVERIFY(!fixture->child<QPushButton>("pushButton_work_start")->isEnabled());
    QVERIFY(!fixture->child<QPushButton>("pushButton_work_stop")->isEnabled());
}

// The name column gets the group's width less 735, but at least 100: 1100 gives 365 and 835 gives
// exactly 100. The second log column gets the width less 275, with no lower limit, so 200 gives
// -75.
void TestMainWindowTicks::deviceTableWidths_data()
{
    QTest::addColumn<int>("groupWidth");
    QTest::addColumn<QList<int>>("deviceWidths");
    QTest::addColumn<QList<int>>("logWidths");
    QTest::newRow("narrow: name at least 100")
            << 700 << QList<int>{100, 60, 90, 140, 150, 60, 170} << QList<int>{210, 425};
    QTest::newRow("835") << 835 << QList<int>{100, 60, 90, 140, 150, 60, 170}
                         << QList<int>{210, 560};
    QTest::newRow("1100") << 1100 << QList<int>{365, 60, 90, 140, 150, 60, 170}
                          << QList<int>{210, 825};
    QTest::newRow("log column below zero is left")
            << 200 << QList<int>{100, 60, 90, 140, 150, 60, 170} << QList<int>{210, -75};
}

void TestMainWindowTicks::deviceTableWidths()
{
    QFETCH(int, groupWidth);
    QFETCH(QList<int>, deviceWidths);
    QFETCH(QList<int>, logWidths);
    QCOMPARE(machinesTableColumnWidths(groupWidth), deviceWidths);
    QCOMPARE(logTableColumnWidths(groupWidth), logWidths);

    openWith({});
    fixture->switchTab(7);
    QTableWidget *logs = fixture->child<QTableWidget>("tableWidget_veltoLogs");
    // Remembered for the row with a negative result: such a width is not applied, and the column
    // must keep the one it had.
    const int logBefore = logs->columnWidth(1);
    fixture->child<QGroupBox>("groupBox_40")->resize(groupWidth, 300);
    fixture->windowTick();
    QCOMPARE(columnWidths(fixture->child<QTableWidget>("tableWidget_machinesSelection")),
             deviceWidths);
    QCOMPARE(logs->columnWidth(0), 210);
    QCOMPARE(logs->columnWidth(1), logWidths.at(1) < 0 ? logBefore : logWidths.at(1));
    // Without records the device fields are off.
    QVERIFY(!fixture->child<QPushButton>("pushButton_veltoAuto")->isEnabled());
    QVERIFY(!fixture->child<QPushButton>("pushButton_machine_connect")->isEnabled());
}

void TestMainWindowTicks::deviceTableRebuild_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("dirty");
    // Counted back from now: 1500 puts the refresh mark one and a half seconds in the past, and
    // -5000 puts it five seconds in the future.
    QTest::addColumn<int>("markAgoMilliseconds");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<bool>("markMoved");
    const int devices = MainTab::Devices;
    QTest::newRow("dirty") << devices << true << -5000 << true << false;
    QTest::newRow("clean, mark ahead") << devices << false << -5000 << false << false;
    // Only whole seconds past the mark count. 500 ms make zero of them and the table is left
    // alone, while the 1500 ms of the next row make one.
    QTest::newRow("clean, under a second past the mark")
            << devices << false << 500 << false << false;
    QTest::newRow("clean, a whole second past the mark")
            << devices << false << 1500 << true << true;
    QTest::newRow("Work tab: neither") << int(MainTab::Work) << true << 1500 << false << false;
}

void TestMainWindowTicks::deviceTableRebuild()
{
    QFETCH(int, tab);
    QFETCH(bool, dirty);
    QFETCH(int, markAgoMilliseconds);
    QFETCH(bool, rebuilt);
    QFETCH(bool, markMoved);
    openWith({WindowFixture::deviceRecord("4000000090", "Alpha", loopbackText(90))});
    // Opening the Devices tab fills the table, so the name "Alpha" is there to compare with even
    // in the row that goes on to the Work tab.
    fixture->switchTab(MainTab::Devices);
    if (tab != MainTab::Devices)
        fixture->switchTab(tab);
    QTableWidget *table = fixture->child<QTableWidget>("tableWidget_machinesSelection");
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Alpha"));
    // Changed behind the table's back: only a rebuild shows it.
    registry().items[0].setNiNameText(QStringLiteral("Renamed"));
    // Set after the tab switches and right before the tick, so that nothing they do can replace
    // the mark or the flag under test.
    const QDateTime mark = QDateTime::currentDateTime().addMSecs(-markAgoMilliseconds);
    fixture->probe.machinesRefreshTime() = mark;
    fixture->probe.machinesTableDirty() = dirty;
    fixture->windowTick();
    QCOMPARE(table->item(0, 0)->text(),
             rebuilt ? QStringLiteral("Renamed") : QStringLiteral("Alpha"));
    // A rebuild clears the dirty flag; only a forced one moves the mark 10 s ahead.
    QCOMPARE(fixture->probe.machinesTableDirty(), dirty && !rebuilt);
    if (markMoved) {
        const qint64 ahead = QDateTime::currentDateTime().msecsTo(
                fixture->probe.machinesRefreshTime());
        // The mark was set 10 seconds ahead during the tick and a little time has passed since, so
        // up to one second less is accepted.
        QVERIFY2(ahead > 9000 && ahead <= 10000, qPrintable(QString::number(ahead)));
    } else {
        QCOMPARE(fixture->probe.machinesRefreshTime(), mark);
    }
}

void TestMainWindowTicks::notesDialogResultIsStored()
{
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    fixture->writeClients({anna});
    // Two notes, so that a result stored in the wrong one is noticed.
    fixture->writeHistory(anna, {QStringLiteral("first"), QStringLiteral("second")});
    openWith({});
    QCOMPARE(fixture->probe.clients().history.notes.count, 2);
    // Opened on the second note; the result goes into the note that opened the dialog.
    fixture->switchTab(1);
    fixture->child<QTableWidget>("tableWidget_clientHistory")->selectRow(1);
    fixture->child<QPushButton>("pushButton_history_edit")->click();

    DialogNotes *dialog = fixture->probe.notesDialog();
    QVERIFY(dialog->isVisible());
    dialog->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("second, edited"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_notes_colorY"))->click();
    // Accepting the dialog does not store anything by itself as far as this test relies on it: the
    // window tick below picks up the result and writes it to the history file.
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    fixture->windowTick();

    // Read back from the file into a separate object, so the check covers what was saved and not
    // what the window holds in memory.
    History stored;
    stored.setFilename(fixture->dataPath() + anna.getFileNameText());
    QVERIFY(stored.readBase());
    QCOMPARE(stored.notes.count, 2);
    stored.notes.selectItem(1);
    QCOMPARE(stored.notes.getNoteText(), QStringLiteral("second, edited"));
    QCOMPARE(stored.notes.getColorInt(), int(NoteColor::Yellow));
    stored.notes.selectItem(0);
    QCOMPARE(stored.notes.getNoteText(), QStringLiteral("first"));

    // Taken once: a second tick writes nothing.
    const QString file = fixture->dataPath() + anna.getFileNameText() + QStringLiteral(".dat");
    // The file is taken away and a second tick is run: if the result were handled twice, the file
    // would be there again. Its content is put back before the window closes.
    const QByteArray written = readFileBytes(file);
    QVERIFY(QFile::remove(file));
    fixture->windowTick();
    QVERIFY(!QFile::exists(file));
    QVERIFY(writeFileBytes(file, written));
}

void TestMainWindowTicks::resizeRestartsTimerAndPlacesInfoBar()
{
    MainWindow *window = openWith({});
    // Stopped first, so an active timer below proves that the resize started it.
    fixture->probe.resizeTimer()->stop();
    window->resize(900, 640);
    // The window is never shown here, and Qt holds back the resize event of a hidden widget, so
    // the event is delivered by hand. sendEvent returns only after the handler has run.
    QResizeEvent event(window->size(), QSize(1097, 753));
    QCoreApplication::sendEvent(window, &event);
    QTimer *timer = fixture->probe.resizeTimer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 250);
    QWidget *info = fixture->probe.infoWidget();
    QCOMPARE(info->width(), 900);
    // The bar is as wide as the window and sits on its lower edge, its top being the window's
    // height less its own.
    QCOMPARE(info->y(), 640 - info->height());
    QCOMPARE(info->x(), 0);
    // The tick stops the timer while it runs and starts it again at its end.
    timer->stop();
    fixture->windowTick();
    QVERIFY(timer->isActive());
}

// Supplies main with an application object and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindowTicks)
#include "tst_mainwindow_ticks.moc"
