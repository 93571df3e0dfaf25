/*
 * Pins down how WorkItem and Work accept values, keep them and turn them into JSON, first in
 * memory and then through a file. Work holds a header and a list of items, and its cursor picks
 * the item that calls such as setNotesText() reach, so the tests place the cursor first. In the
 * rejected cases, number text that does not parse leaves the old value, while a time outside one
 * day becomes -61. The file tests bind a path with initBase() before they call saveBase() or
 * readBase(). Each test builds its own objects, so no state passes between them.
 */
#include "storefile.h"
#include "testsupport.h"
#include "work.h"
#include "workitem.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

class TestWork : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void constructedAndBound();
    void freshListStoredForm();
    void itemRead_data();
    void itemRead();
    void itemWithoutOrg();
    void itemTypeText();
    void itemTimes();
    void itemForMachine();
    void headerStoreWord_data();
    void headerStoreWord();
    void headerTotalTime();
    void recreateItems_data();
    void recreateItems();
    void forwardersWithoutCurrentItem();
    void forwardersOnCurrentItem();
    void saveAndReadBack();
    void readBaseMemWithoutArray();
    void saveFailures();
    void saveFailingPartWayKeepsOldFile();
};

void TestWork::init()
{
    // An expected warning must be announced with QTest::ignoreMessage() before the call that
    // prints it; such a message is consumed first and does not count as a failure here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestWork::constructedAndBound()
{
    // Before initBase() the object has placeholder values for the array key and version.
    // initBase() supplies the key under which the items are stored, the version and the file name.
    Work work;
    QCOMPARE(work.arrayKey, QStringLiteral("--none--"));
    QCOMPARE(work.version, QStringLiteral("0"));
    QCOMPARE(work.count, 0);
    // -61 is the value of a work time that was never set; 0 is a valid time and cannot serve for
    // that.
    QCOMPARE(work.getProgramWorkTimeInt(), -61);
    work.initBase(QStringLiteral("/some/work.dat"));
    QCOMPARE(work.arrayKey, QStringLiteral("program"));
    QCOMPARE(work.version, QStringLiteral("1"));
    QCOMPARE(work.fileName, QStringLiteral("/some/work.dat"));
}

void TestWork::freshListStoredForm()
{
    Work work;
    work.initBase(QString());
    QJsonObject json;
    QVERIFY(work.saveBaseMem(json));
    // Numbers are stored as strings. "ver" is the program's own version, still 0, while "version"
    // is the one that initBase() set to 1. The empty item list is still written, as an empty
    // array.
    const QJsonObject expected{{"bse", "Client"}, {"nam", ""},      {"ver", "0"},
                               {"tim", "-61"},    {"version", "1"}, {"program", QJsonArray()}};
    QCOMPARE(json, expected);
}

void TestWork::itemRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("expected");

    // The item starts as type Program, store 1, 30 minutes, so ignored values show.
    QTest::newRow("typ Preset") << "typ" << QJsonValue("Preset") << "Preset";
    QTest::newRow("typ Notes") << "typ" << QJsonValue("Notes") << "Notes";
    // An unknown word leaves the type as it was, so the starting "Program" is written back. The
    // match is exact, which is why "preset" in the next row fails too.
    QTest::newRow("typ PresetNote") << "typ" << QJsonValue("PresetNote") << "Program";
    QTest::newRow("typ lower case") << "typ" << QJsonValue("preset") << "Program";
    QTest::newRow("typ number") << "typ" << QJsonValue(1) << "Program";
    // An item stores its store code as digits, unlike the header, which uses words. Words are
    // therefore ignored here and the starting 1 stays.
    QTest::newRow("bse 11") << "bse" << QJsonValue("11") << "11";
    QTest::newRow("bse 10") << "bse" << QJsonValue("10") << "10";
    QTest::newRow("bse 0") << "bse" << QJsonValue("0") << "0";
    QTest::newRow("bse word") << "bse" << QJsonValue("General") << "1";
    QTest::newRow("bse Legitimate") << "bse" << QJsonValue("Legitimate") << "1";
    QTest::newRow("bse number") << "bse" << QJsonValue(2) << "1";
    QTest::newRow("tim 90") << "tim" << QJsonValue("90") << "90";
    QTest::newRow("tim 0") << "tim" << QJsonValue("0") << "0";
    QTest::newRow("tim 1439") << "tim" << QJsonValue("1439") << "1439";
    // The valid range is 0 to 1439, the minutes of one day. 1440 parses but lies outside it, so it
    // becomes -61 instead of leaving the starting 30, as "abc" does below.
    QTest::newRow("tim 1440") << "tim" << QJsonValue("1440") << "-61";
    QTest::newRow("tim -5") << "tim" << QJsonValue("-5") << "-61";
    QTest::newRow("tim -61") << "tim" << QJsonValue("-61") << "-61";
    QTest::newRow("tim abc") << "tim" << QJsonValue("abc") << "30";
    // A JSON number is not a string, so it is ignored even though 90 would be in range.
    QTest::newRow("tim number") << "tim" << QJsonValue(90) << "30";
    QTest::newRow("ver -3") << "ver" << QJsonValue("-3") << "-3";
    // The whole text has to be a number; the leading 12 is not taken on its own.
    QTest::newRow("ver 12abc") << "ver" << QJsonValue("12abc") << "7";
    // This is 2 to the power 32, too large for a 32-bit int, so the parse fails and 7 stays.
    QTest::newRow("ver too large") << "ver" << QJsonValue("4294967296") << "7";
    QTest::newRow("nam") << "nam" << QJsonValue("Alpha") << "Alpha";
    QTest::newRow("val") << "val" << QJsonValue("7830") << "7830";
    QTest::newRow("not") << "not" << QJsonValue("a note") << "a note";
}

void TestWork::itemRead()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    QFETCH(QString, expected);

    WorkItem item;
    item.setTypeInt(2);
    item.setDatabaseInt(1);
    item.setWorkTimeInt(30);
    item.setVersionInt(7);
    // read() returns true even when it ignores the value, so only the text written back shows
    // whether the value was taken. The object has a single key, which leaves the other starting
    // values alone.
    QVERIFY(item.read(QJsonObject{{key, stored}}));
    QJsonObject written;
    QVERIFY(item.write(written));
    QCOMPARE(written.value(key).toString(), expected);
}

void TestWork::itemWithoutOrg()
{
    WorkItem item;
    item.read(QJsonObject{{"nam", "Alpha"}, {"tim", "12"}});
    QCOMPARE(item.getPresetWorkTimeInt(), -61);
    QJsonObject written;
    item.write(written);
    // Only two keys were read, yet write() puts out the full set of eight, with defaults for the
    // rest.
    QCOMPARE(written.size(), 8);
    for (auto member = written.constBegin(); member != written.constEnd(); ++member)
        QVERIFY2(member->isString(), qPrintable(member.key()));
    QCOMPARE(written.value("org").toString(), QStringLiteral("-61"));
    QCOMPARE(written.value("tim").toString(), QStringLiteral("12"));
    // Type 0 has no word, so it is written as an empty string.
    QCOMPARE(written.value("typ").toString(), QString());
}

void TestWork::itemTypeText()
{
    WorkItem item;
    // create() makes the item a Preset, type 1, whereas a newly constructed item has type 0.
    item.create();
    QCOMPARE(item.getTypeText(), QStringLiteral("Preset"));
    item.setTypeText(QStringLiteral("Notes"));
    QCOMPARE(item.getTypeInt(), 3);
    item.setTypeText(QStringLiteral("PresetNote"));
    // The type was already 3, so the unknown word has changed nothing.
    QCOMPARE(item.getTypeInt(), 3);
    // A code without a word gives empty text, both from the getter and in the JSON.
    item.setTypeInt(4);
    QCOMPARE(item.getTypeText(), QString());
    QJsonObject written;
    item.write(written);
    QCOMPARE(written.value("typ").toString(), QString());
}

void TestWork::itemTimes()
{
    WorkItem item;
    QCOMPARE(item.getWorkTimeInt(), -61);
    // Progress is counted in seconds and has its own unset value, -3661, separate from the -61 of
    // the minute fields.
    QCOMPARE(item.getProgressTimeInt(), -3661);
    item.setProgressTimeInt(3725);
    QCOMPARE(item.getProgressTimeInt(), 3725);
    QCOMPARE(item.getProgressTimeText(), QStringLiteral("3725"));
    item.setProgressTimeText(QStringLiteral("x"));
    QCOMPARE(item.getProgressTimeInt(), 3725);
    // 86399 is the last second of a day. The next value, 86400, is out of range and turns into the
    // unset value, as a negative one does.
    item.setProgressTimeInt(86399);
    QCOMPARE(item.getProgressTimeInt(), 86399);
    item.setProgressTimeInt(86400);
    QCOMPARE(item.getProgressTimeInt(), -3661);
    item.setProgressTimeInt(-30);
    QCOMPARE(item.getProgressTimeInt(), -3661);

    item.setWorkTimeText(QStringLiteral("90"));
    QCOMPARE(item.getWorkTimeInt(), 90);
    item.setWorkTimeText(QStringLiteral("ninety"));
    QCOMPARE(item.getWorkTimeInt(), 90);
    item.setPresetWorkTimeInt(1440);
    QCOMPARE(item.getPresetWorkTimeText(), QStringLiteral("-61"));
    // "2.5" is not a whole number, so the version keeps its initial 0 and is not cut to 2.
    item.setVersionText(QStringLiteral("2.5"));
    QCOMPARE(item.getVersionInt(), 0);
    item.setDatabaseText(QStringLiteral("11"));
    QCOMPARE(item.getDatabaseInt(), 11);
    item.setDatabaseText(QStringLiteral("Duplicate"));
    QCOMPARE(item.getDatabaseInt(), 11);
}

void TestWork::itemForMachine()
{
    WorkItem item;
    item.setForMachineText(QStringLiteral("W4"));
    QCOMPARE(item.getForMachineInt(), 1);
    // Unlike the type and number setters, this one does not keep the old value on unknown text: it
    // falls back to 0. Setting "W4" again before trying "w4" makes that reset visible.
    item.setForMachineText(QStringLiteral("W2 W3"));
    QCOMPARE(item.getForMachineInt(), 0);
    item.setForMachineText(QStringLiteral("W4"));
    item.setForMachineText(QStringLiteral("w4"));
    QCOMPARE(item.getForMachineInt(), 0);
    item.setForMachineInt(5);
    QCOMPARE(item.getForMachineText(), QString());
    item.setForMachineInt(1);
    QCOMPARE(item.getForMachineText(), QStringLiteral("W4"));
}

void TestWork::headerStoreWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("written");

    QTest::newRow("General") << "General" << 1 << "General";
    QTest::newRow("Client") << "Client" << 0 << "Client";
    QTest::newRow("Legitimate") << "Legitimate" << 2 << "Legitimate";
    // A word that is not known exactly, or is empty, becomes code 2. Saving then writes
    // "Legitimate", so the word that was read does not survive a round trip.
    QTest::newRow("lower case") << "general" << 2 << "Legitimate";
    QTest::newRow("empty") << "" << 2 << "Legitimate";
}

void TestWork::headerStoreWord()
{
    QFETCH(QString, word);
    QFETCH(int, code);
    QFETCH(QString, written);

    Work work;
    work.initBase(QString());
    work.readBaseMem(QJsonObject{{"bse", word}});
    QCOMPARE(work.getProgramDatabaseInt(), code);
    QJsonObject json;
    work.saveBaseMem(json);
    QCOMPARE(json.value("bse").toString(), written);
}

void TestWork::headerTotalTime()
{
    Work work;
    // Code 10 is valid for an item, but the header has words for three stores only, and 10 comes
    // out as "Legitimate".
    work.setProgramDatabaseInt(10);
    QCOMPARE(work.getProgramDatabaseText(), QStringLiteral("Legitimate"));
    work.setProgramWorkTimeInt(1439);
    QCOMPARE(work.getProgramWorkTimeText(), QStringLiteral("1439"));
    work.setProgramWorkTimeInt(1440);
    QCOMPARE(work.getProgramWorkTimeText(), QStringLiteral("-61"));
    work.setProgramWorkTimeText(QStringLiteral("45"));
    QCOMPARE(work.getProgramWorkTimeInt(), 45);
    work.setProgramWorkTimeText(QStringLiteral("x"));
    QCOMPARE(work.getProgramWorkTimeInt(), 45);
    work.setProgramVersionText(QStringLiteral("-4"));
    QCOMPARE(work.getProgramVersionInt(), -4);
    work.setProgramVersionText(QStringLiteral("4x"));
    QCOMPARE(work.getProgramVersionInt(), -4);
    work.setModified(true);
    QVERIFY(work.checkIsModified());
}

void TestWork::recreateItems_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("seven") << 7 << 7;
    // A negative count is treated as zero and gives an empty list.
    QTest::newRow("negative") << -2 << 0;
}

void TestWork::recreateItems()
{
    QFETCH(int, n);
    QFETCH(int, expected);

    Work work;
    work.initBase(QString());
    work.recreateItems(5);
    // Gives the five items values that differ from the defaults, so anything carried over would
    // show. In the row "seven" the list grows, and the first five must still come out blank.
    for (WorkItem &item : work.items) {
        item.create();
        item.setNameText(QStringLiteral("old"));
        item.setWorkTimeInt(10);
    }
    // Index 4 would lie past the end of a list of three, so recreateItems() has to move the cursor
    // back to 0.
    work.cursor = 4;

    work.recreateItems(n);
    QCOMPARE(work.count, expected);
    QCOMPARE(int(work.items.size()), expected);
    QCOMPARE(work.cursor, 0);
    for (const WorkItem &item : std::as_const(work.items)) {
        QCOMPARE(item.getNameText(), QString());
        QCOMPARE(item.getVersionInt(), 0);
        // Recreated items are as newly constructed, with type 0; create() has not been called on
        // them.
        QCOMPARE(item.getTypeInt(), 0);
        QCOMPARE(item.getWorkTimeInt(), -61);
        QCOMPARE(item.getDatabaseInt(), 0);
    }
}

void TestWork::forwardersWithoutCurrentItem()
{
    Work work;
    work.initBase(QString());
    work.recreateItems(2);
    // Valid positions are 0 and 1, so 2 is one past the end and no item is current.
    work.cursor = 2;
    // Without a current item the getter gives 0, not -61, so a caller cannot tell this from a real
    // time of 0 by the number alone.
    QCOMPARE(work.getWorkTimeInt(), 0);
    QCOMPARE(work.getWorkTimeText(), QString());
    QCOMPARE(work.getTypeText(), QString());
    QCOMPARE(work.getPresetWorkTimeInt(), 0);
    QCOMPARE(work.getForMachineText(), QString());
    // Setters without a current item do nothing. The loop below checks that no item took a value.
    work.setNotesText(QStringLiteral("lost"));
    work.setWorkTimeInt(20);
    work.setDatabaseInt(11);
    work.setTypeInt(1);
    for (const WorkItem &item : std::as_const(work.items)) {
        QCOMPARE(item.getNotesText(), QString());
        QCOMPARE(item.getWorkTimeInt(), -61);
        QCOMPARE(item.getDatabaseInt(), 0);
        QCOMPARE(item.getTypeInt(), 0);
    }
    work.cursor = -1;
    QCOMPARE(work.getDatabaseInt(), 0);
}

void TestWork::forwardersOnCurrentItem()
{
    Work work;
    work.initBase(QString());
    work.recreateItems(3);
    work.cursor = 1;
    work.setTypeInt(1);
    work.setNotesText(QStringLiteral("notes"));
    work.setVariableText(QStringLiteral("7830"));
    work.setWorkTimeInt(25);
    work.setPresetWorkTimeText(QStringLiteral("5"));
    work.setDatabaseInt(10);
    work.setForMachineText(QStringLiteral("W4"));
    // Looks at the item directly, which proves that the setter reached index 1 and not merely that
    // setter and getter agree.
    QCOMPARE(work.items.at(1).getTypeText(), QStringLiteral("Preset"));
    QCOMPARE(work.getNotesText(), QStringLiteral("notes"));
    QCOMPARE(work.getVariableText(), QStringLiteral("7830"));
    QCOMPARE(work.getWorkTimeText(), QStringLiteral("25"));
    QCOMPARE(work.getPresetWorkTimeInt(), 5);
    QCOMPARE(work.getDatabaseInt(), 10);
    QCOMPARE(work.getForMachineInt(), 1);
    QCOMPARE(work.items.at(0).getNotesText(), QString());
    QCOMPARE(work.items.at(2).getNotesText(), QString());
}

void TestWork::saveAndReadBack()
{
    TemporaryHome home;
    const QString path = home.dataPath() + QStringLiteral("work.dat");
    Work work;
    work.initBase(path);
    work.setProgramDatabaseInt(1);
    work.setProgramNameText(QStringLiteral("Program A"));
    work.setProgramVersionInt(3);
    work.setProgramNotesText(QStringLiteral("memory only"));
    work.setProgramWorkTimeInt(40);
    work.recreateItems(2);
    for (int index = 0; index < 2; ++index) {
        // setTypeInt() and the other calls on work act on the item at the cursor, so it has to
        // follow index. Name and version are set on the item itself.
        work.cursor = index;
        work.setTypeInt(1);
        work.items[index].setNameText(QStringLiteral("Preset %1").arg(index));
        work.items[index].setVersionInt(index + 1);
        work.setDatabaseInt(index == 0 ? 2 : 11);
        work.setVariableText(QStringLiteral("500%1").arg(index));
        work.setWorkTimeInt(20);
    }
    // The filter matches only the second item, but both must be saved: it does not limit what goes
    // into the file.
    work.setFilterText(QStringLiteral("Preset 1"));
    QVERIFY(work.saveBase());

    const QJsonObject stored = StoreFile::decode(readFileBytes(path));
    QCOMPARE(stored.value("bse").toString(), QStringLiteral("General"));
    QCOMPARE(stored.value("tim").toString(), QStringLiteral("40"));
    // Program notes stay in memory. They are not stored, and the loaded object below has none.
    QVERIFY(!stored.contains("programNotes"));
    QCOMPARE(stored.value("program").toArray().size(), 2);
    QCOMPARE(stored.value("program").toArray().at(1).toObject().value("bse").toString(),
             QStringLiteral("11"));

    // A second object is used so that the values checked can only come from the file.
    Work loaded;
    loaded.initBase(path);
    QVERIFY(loaded.readBase());
    QCOMPARE(loaded.count, 2);
    QCOMPARE(loaded.getProgramNameText(), QStringLiteral("Program A"));
    QCOMPARE(loaded.getProgramVersionInt(), 3);
    QCOMPARE(loaded.getProgramDatabaseInt(), 1);
    QCOMPARE(loaded.getProgramNotesText(), QString());
    QCOMPARE(loaded.items.at(0).getNameText(), QStringLiteral("Preset 0"));
    QCOMPARE(loaded.items.at(0).getDatabaseInt(), 2);
    QCOMPARE(loaded.items.at(1).getVersionInt(), 2);
    QCOMPARE(loaded.items.at(1).getVariableText(), QStringLiteral("5001"));
    QCOMPARE(loaded.items.at(1).getWorkTimeInt(), 20);
}

void TestWork::readBaseMemWithoutArray()
{
    Work work;
    work.initBase(QString());
    work.recreateItems(3);
    // "program" holds an object where an array is expected. The three old items are dropped, yet
    // the header is still read; its time of 2000 is above 1439 and becomes -61.
    work.readBaseMem(QJsonObject{
            {"nam", "Header"}, {"ver", "2"}, {"tim", "2000"}, {"program", QJsonObject()}});
    QCOMPARE(work.count, 0);
    QVERIFY(work.items.isEmpty());
    QCOMPARE(work.getProgramNameText(), QStringLiteral("Header"));
    QCOMPARE(work.getProgramVersionInt(), 2);
    QCOMPARE(work.getProgramWorkTimeInt(), -61);
}

void TestWork::saveFailures()
{
    TemporaryHome home;
    Work unbound;
    unbound.initBase(QString());
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!unbound.saveBase());

    const QString path = home.dataPath() + QStringLiteral("work.dat");
    // Creates a directory where the file should be, so opening it for writing fails whatever the
    // user's permissions are.
    QVERIFY(QDir().mkpath(path));
    Work work;
    work.initBase(path);
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!work.saveBase());

    Work missing;
    missing.initBase(home.dataPath() + QStringLiteral("none.dat"));
    // Reading a missing file prints the same "save file" text as a failed save.
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!missing.readBase());
}

void TestWork::saveFailingPartWayKeepsOldFile()
{
    TemporaryHome home;
    const QString path = home.dataPath() + QStringLiteral("work.dat");
    Work work;
    work.initBase(path);
    QVERIFY(work.saveBase());
    const QByteArray oldBytes = readFileBytes(path);

    // Makes the new content much larger than the old, so that the write starts but cannot finish
    // under the cap of the old size plus 512 bytes.
    work.recreateItems(300);
    bool saved = true;
    {
        // The cap object lives only in this block, so it is gone before the file is read back.
        WriteSizeCap limit(oldBytes.size() + 512);
        if (!limit.isActive())
            QSKIP("The file size cannot be capped here");
        QTest::ignoreMessage(QtWarningMsg, writeFailedWarning(path));
        saved = work.saveBase();
    }
    QVERIFY(!saved);
    // A save that fails midway must leave the previous file byte for byte as it was, neither
    // shortened nor replaced.
    QCOMPARE(readFileBytes(path), oldBytes);
}

QTEST_GUILESS_MAIN(TestWork)
#include "tst_work.moc"
