/*
 * Checks a registry of device records: how a new record gets its row and slot, how the records are
 * saved and read back, what a received announcement changes, and how the registry's getters and
 * setters act on the current record through cursor. Many tests fill the registry directly and then
 * compare slots or serials row by row. A cursor equal to count means that no record is current,
 * and several tests set it so on purpose. The files lie in one temporary home that lasts for the
 * whole run, so tests that depend on what is in the folder use one of their own.
 */
#include "machines.h"
#include "storefile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int slotCount = 5;

// The slot is taken as given, without a look at other records, so tests can build duplicates and
// numbers out of range. -1 stands for no slot.
Machine record(const QString &serial, int slot = -1)
{
    Machine machine;
    machine.create();
    machine.setSNText(serial);
    machine.registerIndexTable(slot);
    return machine;
}

// Goes round Machines::create(), so no slot is given out, no record is dropped and cursor stays
// where it is. count is a field of its own and has to be kept equal to the size of items.
void append(Machines &registry, const Machine &machine)
{
    registry.items.append(machine);
    registry.count = int(registry.items.size());
}

// The numbers come in row order, so one comparison checks both the slots and the order of the
// records.
QList<int> slotsOf(const Machines &registry)
{
    QList<int> slotList;
    for (const Machine &machine : registry.items)
        slotList.append(machine.getIndexTable());
    return slotList;
}

QStringList serialsOf(const Machines &registry)
{
    QStringList serials;
    for (const Machine &machine : registry.items)
        serials.append(machine.getSNText());
    return serials;
}

// A received announcement, as the discovery listener leaves it.
Machine announcement(const QString &serial, const QString &address)
{
    Machine received;
    received.setSNText(serial);
    received.setIPText(address);
    received.setMaskText(QStringLiteral("255.255.255.0"));
    received.setMACText(QStringLiteral("02:00:00:a0:b0:c0"));
    received.setPortInt(8888);
    received.setType(Machine::TypeVelto3);
    received.setStatusReadyForConnect(true);
    received.setMachineStatusInt(0x80);
    received.setMachineErrorInt(0x0100);
    received.setMasterIPPortInt(4444);
    return received;
}

} // namespace

class TestMachines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createGivesLowestFreeSlot_data();
    void createGivesLowestFreeSlot();
    void registerIndexTableNeedsCurrentRecord();
    void registerIndexTableExaminesHundredRecords_data();
    void registerIndexTableExaminesHundredRecords();
    void readNumbersFirstTenSlots_data();
    void readNumbersFirstTenSlots();
    void roundTripKeepsOrderWorkListsAndLogs();
    void unreadableFiles();
    void failedSaveKeepsOldFile();
    void setMachineNewRecord();
    void setMachineKnownRecord();
    void getWork_data();
    void getWork();
    void namesAndForwarders();
    void forwardersWithoutCurrentRecord();

private:
    // Built with the test object and destroyed with it after the last test, so files that one test
    // writes are still there for the next.
    TemporaryHome home;
};

// Set again before each test function and data row, because Qt Test drops it afterwards. A warning
// that a test expects has to be announced with ignoreMessage.
void TestMachines::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// The new record comes first in both expected lists, under its default serial "---".
void TestMachines::createGivesLowestFreeSlot_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QStringList>("serials");

    QTest::newRow("empty") << QList<int>() << QList<int>{0} << QStringList{"---"};
    QTest::newRow("slots 0..2 taken") << QList<int>{0, 1, 2} << QList<int>{3, 0, 1, 2}
                                      << QStringList{"---", "S0", "S1", "S2"};
    // Slot 1 lies free between 0 and 2, so it is given out before 3.
    QTest::newRow("gap") << QList<int>{0, 2} << QList<int>{1, 0, 2}
                         << QStringList{"---", "S0", "S1"};
    // A record with -1 takes up no slot. Only 0 is taken, so the new record gets 1.
    QTest::newRow("records without slot")
            << QList<int>{-1, 0} << QList<int>{1, -1, 0} << QStringList{"---", "S0", "S1"};
    // With five records for five slots the last record is dropped, and its slot is the one that
    // becomes free: S4 held 4 here, and 0 in the reversed row below.
    QTest::newRow("full") << QList<int>{0, 1, 2, 3, 4} << QList<int>{4, 0, 1, 2, 3}
                          << QStringList{"---", "S0", "S1", "S2", "S3"};
    QTest::newRow("full, reversed slots") << QList<int>{4, 3, 2, 1, 0} << QList<int>{0, 4, 3, 2, 1}
                                          << QStringList{"---", "S0", "S1", "S2", "S3"};
    // More records than slots come only from a file; nothing is dropped and no slot is free.
    QTest::newRow("more records than slots")
            << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{5, 0, 1, 2, 3, 4, 5}
            << QStringList{"---", "S0", "S1", "S2", "S3", "S4", "S5"};
}

void TestMachines::createGivesLowestFreeSlot()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(QStringList, serials);

    Machines registry;
    for (int index = 0; index < before.size(); ++index)
        append(registry, record(QStringLiteral("S%1").arg(index), before.at(index)));
    // One past the last row, so no record is current. create() must work all the same and move the
    // cursor to the new record in row 0.
    registry.cursor = registry.count;

    QVERIFY(registry.create(slotCount));
    QCOMPARE(slotsOf(registry), after);
    QCOMPARE(serialsOf(registry), serials);
    QCOMPARE(registry.count, int(after.size()));
    QCOMPARE(registry.cursor, 0);
    QCOMPARE(registry.getPortInt(), 8888);
    QVERIFY(!registry.testResponsive());
}

void TestMachines::registerIndexTableNeedsCurrentRecord()
{
    Machines registry;
    QVERIFY(!registry.registerIndexTable(slotCount));
    append(registry, record("A", 0));
    // 7 lies outside 0..4. As A holds slot 0, B is given 1 further down.
    append(registry, record("B", 7));
    // Equal to count, so there is no current record to give a slot to.
    registry.cursor = 2;
    QVERIFY(!registry.registerIndexTable(slotCount));
    registry.cursor = 1;
    QVERIFY(registry.registerIndexTable(slotCount));
    QCOMPARE(slotsOf(registry), QList<int>({0, 1}));
    QCOMPARE(registry.cursor, 1);
}

void TestMachines::registerIndexTableExaminesHundredRecords_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("expected");

    QTest::newRow("one hundred") << 100 << 0;
    // Past the hundredth record nothing is known, so no slot counts as free.
    QTest::newRow("one hundred and one") << 101 << slotCount;
}

// All records carry -1, so slot 0 is unused in both rows and only the number of records decides.
// With 101 of them the result is slotCount itself, 5, one past the last real slot.
void TestMachines::registerIndexTableExaminesHundredRecords()
{
    QFETCH(int, records);
    QFETCH(int, expected);

    Machines registry;
    for (int index = 0; index < records; ++index)
        append(registry, record(QStringLiteral("S%1").arg(index)));
    registry.cursor = 0;
    QVERIFY(registry.registerIndexTable(slotCount));
    QCOMPARE(registry.getIndexTable(), expected);
}

// Reading gives slots by row and ignores the stored ones: all records are written with slot 3.
// Rows 0 to 9 get their row number, and rows 10 and 11 get -1.
void TestMachines::readNumbersFirstTenSlots_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("none") << 0 << QList<int>();
    QTest::newRow("three") << 3 << QList<int>{0, 1, 2};
    QTest::newRow("twelve") << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1};
}

void TestMachines::readNumbersFirstTenSlots()
{
    QFETCH(int, records);
    QFETCH(QList<int>, expected);

    Machines written;
    written.initBase(home.dataPath());
    for (int index = 0; index < records; ++index)
        append(written, record(QStringLiteral("S%1").arg(index), 3));
    QVERIFY(written.saveBase());

    // Made after the save, so it holds only the lines that reading writes.
    MessageCatcher catcher;
    Machines registry;
    registry.initBase(home.dataPath());
    QVERIFY(registry.readBase());
    QVERIFY(catcher.contains("readBase machines " + home.dataPath() + "machines.dat", QtDebugMsg));
    QCOMPARE(slotsOf(registry), expected);
    QCOMPARE(registry.count, records);
    // With 3 records the cursor ends at 3, equal to count, so none is current; with 12 it ends at
    // 10.
    QCOMPARE(registry.cursor, qMin(records, 10));
}

// The records get 3, 1 and 2 work items and texts with their own serial, so data mixed up between
// records would show.
void TestMachines::roundTripKeepsOrderWorkListsAndLogs()
{
    Machines registry;
    registry.initBase(home.dataPath());
    for (const QString &serial : QStringList{"30", "10", "20"}) {
        // create() puts the record in row 0 and makes it current, so the setters, getWork(0) and
        // getLogs() that follow all reach this record. For the same reason the work pointer is
        // fetched anew in each pass.
        registry.create(slotCount);
        registry.setSNText(serial);
        registry.setNameText("Nick " + serial);
        Work *work = registry.getWork(0);
        QVERIFY(work);
        work->setProgramNameText("Program " + serial);
        work->recreateItems(serial.toInt() / 10);
        work->items[0].setVariableText(serial + "000");
        registry.getLogs()->newLog("Connected " + serial);
    }
    MessageCatcher catcher;
    QVERIFY(registry.saveBase());
    QVERIFY(catcher.contains("saveBase machines " + registry.fileName, QtDebugMsg));
    const QJsonObject stored = StoreFile::decode(readFileBytes(registry.fileName));
    QCOMPARE(stored.value("version").toString(), QStringLiteral("1"));

    Machines loaded;
    loaded.initBase(home.dataPath());
    QVERIFY(loaded.readBase());
    // Each new record went to the front, so the serials created as 30, 10, 20 stand in reverse.
    QCOMPARE(serialsOf(loaded), QStringList({"20", "10", "30"}));
    // Comparing what write() gives for both sides covers the stored fields, work lists and logs
    // included, without naming them one by one.
    for (int row = 0; row < 3; ++row) {
        QJsonObject original;
        QJsonObject copy;
        registry.items.at(row).write(original);
        loaded.items.at(row).write(copy);
        QCOMPARE(copy, original);
    }
    // This also makes row 2 current, so the getLogs() and getNameText() calls below read record
    // 30.
    Work *work = loaded.getWork(2);
    QVERIFY(work);
    QCOMPARE(work->getProgramNameText(), QStringLiteral("Program 30"));
    QCOMPARE(work->count, 3);
    QCOMPARE(work->items.at(0).getVariableText(), QStringLiteral("30000"));
    QCOMPARE(loaded.getLogs()->count, 1);
    QCOMPARE(loaded.getLogs()->items.at(0).getNameText(), QStringLiteral("Connected 30"));
    QCOMPARE(loaded.getNameText(), QStringLiteral("Nick 30"));
}

// Only a file that cannot be opened makes readBase() return false and leave the records alone. In
// the other cases here it returns true and replaces them with what could be read, down to none at
// all.
void TestMachines::unreadableFiles()
{
    // A folder of its own, so that no machines.dat from another test is found and the count of
    // files kept aside starts at zero.
    const QString folder = home.dataPath() + "unreadable/";
    QVERIFY(QDir().mkpath(folder));
    Machines registry;
    registry.initBase(folder);
    append(registry, record("kept", 0));

    // ignoreMessage also fails the test when the warning does not come, so this line is a check as
    // well.
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!registry.readBase());
    QCOMPARE(serialsOf(registry), QStringList{"kept"});

    // Bytes that do not decode give an empty registry; the file itself is kept aside.
    QVERIFY(writeFileBytes(registry.fileName, "not cbor at all"));
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(registry.fileName));
    QVERIFY(registry.readBase());
    QCOMPARE(registry.count, 0);
    QCOMPARE(registry.items.size(), 0);
    const QStringList aside = QDir(folder).entryList({"machines.dat.unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);

    // An object without a "machines" array, or with elements that are not objects.
    QVERIFY(writeFileBytes(registry.fileName, StoreFile::encode(QJsonObject{{"machines", "none"}})));
    QVERIFY(registry.readBase());
    QCOMPARE(registry.count, 0);
    QVERIFY(writeFileBytes(registry.fileName,
                           StoreFile::encode(QJsonObject{{"machines", QJsonArray{1, "x"}}})));
    QVERIFY(registry.readBase());
    // An element that is not an object still makes a record, with default values and the slot of
    // its row.
    QCOMPARE(serialsOf(registry), QStringList({"---", "---"}));
    QCOMPARE(slotsOf(registry), QList<int>({0, 1}));
}

// Two ways for a save to fail: part-way through the writing, where the old file has to survive,
// and before it, when the file cannot be opened.
void TestMachines::failedSaveKeepsOldFile()
{
    const QString folder = home.dataPath() + "atomic/";
    QVERIFY(QDir().mkpath(folder));
    Machines registry;
    registry.initBase(folder);
    registry.create(slotCount);
    registry.setSNText("first");
    QVERIFY(registry.saveBase());
    const QByteArray before = readFileBytes(registry.fileName);

    // Enough records that the new file cannot be written whole under the cap.
    for (int index = 0; index < 40; ++index)
        append(registry, record(QStringLiteral("record %1").arg(index)));
    {
        // The cap leaves room for the old file and 100 bytes more, so it is the 40 added records
        // that make the save fail. The block ends the cap before the file is read back and the
        // next save is tried.
        WriteSizeCap cap(before.size() + 100);
        if (!cap.isActive())
            QSKIP("The file size cap is not available here");
        QTest::ignoreMessage(QtWarningMsg, writeFailedWarning(registry.fileName));
        QVERIFY(!registry.saveBase());
    }
    // Equal bytes show that the failed save did not write over the file under its own name.
    QCOMPARE(readFileBytes(registry.fileName), before);

    // A folder that cannot hold the file.
    Machines nowhere;
    // The folder does not exist, so the file cannot even be opened, which gives another warning
    // than a write that fails part-way.
    nowhere.initBase(folder + "missing/");
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!nowhere.saveBase());
}

void TestMachines::setMachineNewRecord()
{
    Machines registry;
    // Without a current record there is nothing to fill in, and setMachine() adds none itself.
    registry.setMachine(true, announcement("123", "10.0.0.5"));
    QCOMPARE(registry.count, 0);

    registry.create(slotCount);
    Machine received = announcement("123", "10.0.0.5");
    received.setStatusConnected(true);
    // With true as first argument the name becomes the serial and the selected address becomes the
    // received one. The known record in the next test is updated with false and keeps its own
    // values for both.
    registry.setMachine(true, received);
    QVERIFY(registry.getStatusConnected());
    QVERIFY(!registry.getStatusBootloader());
    QCOMPARE(registry.getSNText(), QStringLiteral("123"));
    QCOMPARE(registry.getNameText(), QStringLiteral("123"));
    QCOMPARE(registry.getIPText(), QStringLiteral("10.0.0.5"));
    QCOMPARE(registry.getSelectedIPText(), QStringLiteral("10.0.0.5"));
    QCOMPARE(registry.getMaskText(), QStringLiteral("255.255.255.0"));
    QCOMPARE(registry.getMACText(), QStringLiteral("02:00:00:a0:b0:c0"));
    QCOMPARE(registry.getType(), int(Machine::TypeVelto3));
    QVERIFY(registry.getStatusReadyForConnect());
    QCOMPARE(registry.getMachineStatusInt(), quint32(0x80));
    // Only whether the device reports an error is kept.
    QCOMPARE(registry.getMachineErrorInt(), quint32(1));
    QCOMPARE(registry.getStatusText(), QStringLiteral("Unresponsive"));
    QCOMPARE(registry.getIndexTable(), 0);
    QVERIFY(!registry.getAutoconnect());
}

// An announcement renews what the device reports, such as its address, but leaves what the record
// gathered otherwise: nickname, selected address, slot, autoconnect, last connection, logs and
// work list.
void TestMachines::setMachineKnownRecord()
{
    Machines registry;
    append(registry, record("other", 0));
    Machine known = record("123", 3);
    known.setNiNameText("Bench");
    known.setSelectedIPText("192.168.7.7");
    known.setMasterIPText("10.0.0.9");
    known.setSocketStatusInt(2);
    known.setMasterIPPortInt(1111);
    known.setAutoconnect(true);
    known.setLastConnectedText("01.02.2026 03:04:05");
    known.getLogs()->newLog("Connected");
    known.getWork()->recreateItems(2);
    append(registry, known);
    // The known record sits in row 1 on purpose. An update that went to row 0 instead would show
    // in the last check of this test.
    QCOMPARE(registry.findItem("123", 0), 1);
    QVERIFY(registry.getStatusChanged());

    Machine received = announcement("123", "10.0.0.5");
    received.setStatusBootloader(true);
    registry.setMachine(false, received);
    QVERIFY(registry.getStatusBootloader());
    QVERIFY(!registry.getStatusConnected());
    QCOMPARE(registry.getIPText(), QStringLiteral("10.0.0.5"));
    QCOMPARE(registry.getNameText(), QStringLiteral("Bench"));
    QCOMPARE(registry.getSelectedIPText(), QStringLiteral("192.168.7.7"));
    // No controller holds the device now; the master address stays as it was.
    QCOMPARE(registry.getSocketStatusInt(), 0);
    QCOMPARE(registry.getMasterIPText(), QString());
    registry.setSocketStatusInt(1);
    QCOMPARE(registry.getMasterIPText(), QStringLiteral("10.0.0.9"));

    const Machine &updated = registry.items.at(1);
    // 1111 was stored and 4444 announced; the stored port stays.
    QCOMPARE(updated.getMasterIPPortInt(), 1111);
    QCOMPARE(updated.getIndexTable(), 3);
    QVERIFY(updated.getAutoconnect());
    QCOMPARE(updated.getLastConnectedText(), QStringLiteral("01.02.2026 03:04:05"));
    QCOMPARE(registry.getLogs()->count, 1);
    QCOMPARE(registry.getWork(1)->count, 2);
    // This is the default address, so the other record was not touched.
    QCOMPARE(registry.items.at(0).getIPText(), QStringLiteral("169.254.88.88"));
}

// A row equal to count selects no record, while a row outside 0..count falls back to row 0. With 3
// records, row 3 gives null but rows 4 and -1 give P0. In an empty registry row 0 equals count, so
// the fallback gives null there too.
void TestMachines::getWork_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first") << 3 << 0 << "P0";
    QTest::newRow("last") << 3 << 2 << "P2";
    QTest::newRow("at the end") << 3 << 3 << "";
    QTest::newRow("negative") << 3 << -1 << "P0";
    QTest::newRow("past the end") << 3 << 4 << "P0";
    QTest::newRow("empty registry, row 0") << 0 << 0 << "";
    QTest::newRow("empty registry, row -1") << 0 << -1 << "";
    QTest::newRow("empty registry, row 1") << 0 << 1 << "";
}

void TestMachines::getWork()
{
    QFETCH(int, records);
    QFETCH(int, row);
    QFETCH(QString, expected);

    Machines registry;
    for (int index = 0; index < records; ++index) {
        Machine machine = record(QStringLiteral("S%1").arg(index));
        machine.getWork()->setProgramNameText(QStringLiteral("P%1").arg(index));
        append(registry, machine);
    }
    Work *work = registry.getWork(row);
    // An empty text stands for a null pointer here, since each record has a program name of its
    // own.
    QCOMPARE(work ? work->getProgramNameText() : QString(), expected);
    if (work) {
        // The selected record stays current.
        work->setProgramNotesText("changed");
        // The change shows through the registry, so getWork() handed out the record's own work
        // list and not a copy.
        QCOMPARE(registry.items[registry.cursor].getWork()->getProgramNotesText(),
                 QStringLiteral("changed"));
    } else {
        // A null work list means that no record is current, and then there are no logs either.
        QVERIFY(!registry.getLogs());
    }
}

void TestMachines::namesAndForwarders()
{
    Machines registry;
    // Without a current record getters give empty values; setters do nothing.
    QCOMPARE(registry.getIndexTable(), 0);
    QCOMPARE(registry.getSNText(), QString());
    QCOMPARE(registry.getStatusText(), QString());
    QVERIFY(!registry.testResponsive());
    registry.setNameText("ignored");
    registry.setLastConnected();
    QCOMPARE(registry.count, 0);

    append(registry, record("111", 0));
    append(registry, record("222", 1));
    registry.cursor = 1;
    // On the registry the name is the current record's nickname. On the record itself
    // getNameText() gives the serial, which this call leaves as it was.
    registry.setNameText("Lab");
    QCOMPARE(registry.getNameText(), QStringLiteral("Lab"));
    QCOMPARE(registry.items.at(1).getNameText(), QStringLiteral("222"));
    // The container's lookup and filter use the serial, not the nickname.
    QCOMPARE(registry.findItem("Lab", 0), 0);
    // No serial is "Lab", so the 0 above is the result of a search without a match and not a find
    // in row 0.
    QCOMPARE(registry.findItem("222", 0), 1);
    QCOMPARE(registry.cursor, 1);
    // "11" is part of 111 but not of 222, so the first item that passes the filter is row 0.
    registry.setFilterText("11");
    registry.findFirstItem();
    QCOMPARE(registry.cursor, 0);
    registry.setFilterText(QString());

    // The record in row 1 has slot 1, so the 0 read here shows that a cursor equal to count
    // reaches no record.
    registry.cursor = 2;
    QCOMPARE(registry.getIndexTable(), 0);
    QVERIFY(!registry.getStatusChanged());
    registry.cursor = 1;
    QCOMPARE(registry.getIndexTable(), 1);
    registry.setLastConnected();
    QCOMPARE(registry.getStatusText(), QStringLiteral("Occupied"));
    registry.setStatusError(true);
    QVERIFY(registry.getStatusError());
    registry.clearStatusChanged();
    registry.clearStatusUpdated();
    QVERIFY(!registry.getStatusChanged());
    QVERIFY(!registry.getStatusUpdated());
}

void TestMachines::forwardersWithoutCurrentRecord()
{
    Machines registry;
    append(registry, record("111", 0));
    // The registry is not empty here. A forwarder that asked only whether there are records,
    // without looking at the cursor, would read or change record 111.
    registry.cursor = registry.count;

    const QStringList texts{registry.getSNText(),
                            registry.getNameText(),
                            registry.getTypeText(),
                            registry.getIPText(),
                            registry.getSelectedIPText(),
                            registry.getMaskText(),
                            registry.getMasterIPText(),
                            registry.getMACText(),
                            registry.getPortText(),
                            registry.getAutoconnectText(),
                            registry.getLastConnectedText(),
                            registry.getStatusText()};
    // The expected list takes its length from the actual one, so a getter added above needs no
    // change here.
    QCOMPARE(texts, QStringList(texts.size(), QString()));
    const QList<bool> flags{registry.getAutoconnect(),      registry.testResponsive(),
                            registry.getStatusBootloader(), registry.getStatusReadyForConnect(),
                            registry.getStatusConnected(),  registry.getStatusError(),
                            registry.getStatusUpdated(),    registry.getStatusChanged()};
    QCOMPARE(flags, QList<bool>(flags.size(), false));
    // qint64 holds both the int and the quint32 results without loss.
    const QList<qint64> numbers{registry.getType(),
                                registry.getPortInt(),
                                registry.getSocketStatusInt(),
                                registry.getMachineStatusInt(),
                                registry.getMachineErrorInt(),
                                registry.getIndexTable()};
    QCOMPARE(numbers, QList<qint64>(numbers.size(), 0));
    QVERIFY(!registry.getLogs());

    // Setters do nothing: the one record keeps its create() defaults.
    registry.setSNText("x");
    registry.setNameText("x");
    registry.setTypeText("Velto3");
    registry.setIPText("10.0.0.1");
    registry.setSelectedIPText("10.0.0.1");
    registry.setMaskText("255.0.0.0");
    registry.setMasterIPText("10.0.0.1");
    registry.setMACText("01:02:03:04:05:06");
    registry.setPortText("1");
    registry.setAutoconnect(true);
    registry.setAutoconnectText("1");
    registry.setLastConnectedText("01.02.2026 03:04:05");
    registry.setLastConnected();
    registry.setStatusBootloader(true);
    registry.setStatusReadyForConnect(true);
    registry.setStatusConnected(true);
    registry.setStatusError(true);
    registry.setSocketStatusInt(1);
    registry.setMachineStatusInt(1);
    registry.setMachineErrorInt(1);
    QJsonObject untouched;
    // A second record made in the same way serves as the expected state.
    record("111", 0).write(untouched);
    QJsonObject now;
    registry.items.at(0).write(now);
    // LastConnected is taken out of both objects, so the comparison covers the other stored
    // fields.
    untouched.remove("LastConnected");
    now.remove("LastConnected");
    QCOMPARE(now, untouched);
    // These values are read through getters, so the checks do not depend on whether write() stores
    // them.
    const Machine &kept = registry.items.at(0);
    QVERIFY(!kept.testResponsive());
    QVERIFY(!kept.getStatusBootloader() && !kept.getStatusReadyForConnect());
    QVERIFY(!kept.getStatusConnected() && !kept.getStatusError());
    QCOMPARE(kept.getSocketStatusInt(), 0);
    QCOMPARE(kept.getMachineStatusInt(), quint32(0));
    QCOMPARE(kept.getMaskText(), QStringLiteral("255.255.0.0"));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestMachines)
#include "tst_machines.moc"
