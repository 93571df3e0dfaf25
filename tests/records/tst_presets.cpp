/*
 * Qt Test cases pin down how a Presets store reads, edits and saves its records. Many of them fill
 * a store through fillThree, act on it and compare the array from storedArray, which leaves out
 * cursor and filter, so those are checked separately. Files live in one temporary home shared by
 * the whole run. An unannounced warning fails a test, so ignoreMessage has to come before the call
 * that logs. The last cases read a file, alter the store or the file through touchStore, and check
 * whether saveBaseWhenChanged rewrites it.
 */
#include "imex.h"
#include "presets.h"
#include "storefile.h"
#include "testsupport.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// Three presets named Alpha, Beta, Alfa with distinct values, the cursor on Beta.
void fillThree(Presets &store)
{
    // The filter text "al" used further down matches Alpha and Alfa but not Beta, so visible row 1
    // is then index 2, not index 1.
    const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("Beta"),
                               QStringLiteral("Alfa")};
    for (int index = 0; index < names.size(); ++index) {
        // A new preset goes in at the cursor, so putting the cursor at the count appends. The
        // lines below rely on createItem leaving the cursor on the new record.
        store.cursor = store.count;
        store.createItem();
        Preset &preset = store.items[store.cursor];
        preset.setNameText(names.at(index));
        // Each value follows from the index, so a mixed-up record or field shows. Index 2 gets
        // version 3, variable 1002, work time 20, machine code 0 and obtained code 2.
        preset.setVersionInt(index + 1);
        preset.setVariableText(QString::number(1000 + index));
        preset.setNotesText(QStringLiteral("notes %1").arg(index));
        preset.setWorkTimeText(QString::number(10 * index));
        preset.setForMachineInt(index % 2);
        preset.setObtainedInt(index);
        preset.setSignedAutorText(QStringLiteral("op"));
        // A fixed stamp replaces whatever createItem set, which keeps the text for the signature
        // predictable.
        preset.setCreatedText(QStringLiteral("03.03.2025 14:05"));
    }
    // Neither 0 nor the count: a call that resets the cursor, or runs it to the end, becomes
    // visible.
    store.cursor = 1;
}

// Gives the records as they would be stored, in order. Count, cursor and filter are not part of
// the result, so equal arrays say nothing about them.
QJsonArray storedArray(const Presets &store)
{
    QJsonObject json;
    store.writeDB(json);
    return json.value("presets").toArray();
}

// Gives the expected file content for an object, and lets tests build well-formed files whose
// content is wrong.
QByteArray storeBytes(const QJsonObject &json)
{
    return StoreFile::encode(json);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name.
class TestPresets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construction();
    void readMissingFile();
    void readBaseMemRejects_data();
    void readBaseMemRejects();
    void readBaseMemEmptyStore();
    void readBaseMemKeepsFilter();
    void readUndecodableFileKeepsItAside();
    void saveThenRead();
    void savedBytesAreTheObjectsEncoding_data();
    void savedBytesAreTheObjectsEncoding();
    void saveFailures();
    void saveFailsPartWayKeepsOldFile();
    void eraseItem();
    void forwardersWithoutCurrent();
    void forwardersOnCurrent();
    void generateRandomData();
    void saveWhenChangedWritesOnlyAChange_data();
    void saveWhenChangedWritesOnlyAChange();
    void saveWhenChangedAfterFailedRead();

private:
    // Built once with the test object, so files outlast the test that wrote them. Tests that need
    // a file to be absent, or that count side copies, use a name of their own; those sharing
    // presets.dat write it before reading it.
    TemporaryHome home;
};

void TestPresets::init()
{
    // The setting lasts for one test function only, so it is made here, before each of them, and
    // not once at the start.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestPresets::construction()
{
    const Presets store;
    QCOMPARE(store.arrayKey, QStringLiteral("presets"));
    QCOMPARE(store.version, QStringLiteral("1"));
    // No path is set until initBase, which stores the path it is given unchanged.
    QCOMPARE(store.fileName, QString());
    QCOMPARE(store.count, 0);
}

void TestPresets::readMissingFile()
{
    const QString path = home.dataPath() + QStringLiteral("missing-presets.dat");
    Presets store;
    store.initBase(path);
    QCOMPARE(store.fileName, path);
    fillThree(store);

    // The debug line is not covered by ignoreMessage, so the catcher has to exist before readBase
    // logs it.
    MessageCatcher catcher;
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    QVERIFY(!store.readBase());
    QVERIFY(catcher.contains(QStringLiteral("readBase presets ") + path, QtDebugMsg));
    // A failed read must leave the old records in place. The count is a field beside the item
    // list, so both it and the stored array are checked.
    QCOMPARE(store.count, 3);
    QCOMPARE(store.cursor, 1);
    QCOMPARE(storedArray(store).size(), 3);
}

void TestPresets::readBaseMemRejects_data()
{
    // Each row is input that readBaseMem must turn down, from bytes that are no store at all to
    // well-formed data of the wrong shape.
    QTest::addColumn<QByteArray>("bytes");

    QByteArray random(512, Qt::Uninitialized);
    // A fixed seed gives the same 512 bytes in each run, so a failure in this row can be repeated.
    QRandomGenerator generator(4711);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    // Well-formed and with a version, but without the "presets" key: decoding alone is not enough
    // to accept it.
    const QJsonObject clients{{"version", "1"},
                              {"clients", QJsonArray{QJsonObject{{"name", "Smith"}}}}};

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random") << random;
    QTest::newRow("clients.dat") << storeBytes(clients);
    // Here the key is right and only the type of its value is wrong. An empty array in the same
    // place is accepted, as readBaseMemEmptyStore shows.
    QTest::newRow("presets is an object")
            << storeBytes(QJsonObject{{"version", "1"}, {"presets", QJsonObject()}});
    QTest::newRow("presets is a text")
            << storeBytes(QJsonObject{{"version", "1"}, {"presets", "none"}});
    QTest::newRow("array at the top") << QCborValue(QCborArray{1, 2}).toCbor();
    // Only the last three bytes are gone, so the beginning still looks like a store with presets.
    // The read has to reject the whole and not keep the part that decoded.
    QTest::newRow("truncated store")
            << storeBytes(QJsonObject{{"presets", QJsonArray{QJsonObject{{"nam", "x"}}}}}).chopped(3);
    QTest::newRow("html error page") << QByteArray("<html><body>404</body></html>");
}

void TestPresets::readBaseMemRejects()
{
    QFETCH(QByteArray, bytes);

    Presets store;
    // The store starts with records, cursor 1 and a filter, so that a read which clears or resets
    // anything before it finds the input bad is caught.
    fillThree(store);
    store.setFilterText(QStringLiteral("al"));
    const QJsonArray before = storedArray(store);

    // The bytes come from memory, so no file is named.
    QTest::ignoreMessage(QtWarningMsg, "Not a preset store; presets kept as they were: ");
    QVERIFY(!store.readBaseMem(bytes));
    QCOMPARE(store.count, 3);
    QCOMPARE(store.cursor, 1);
    QCOMPARE(store.filterOn, 1);
    QCOMPARE(store.filterText, QStringLiteral("al"));
    QCOMPARE(storedArray(store), before);
}

// An empty "presets" array is a valid store, unlike a missing one: the read succeeds and replaces
// the three records with none.
void TestPresets::readBaseMemEmptyStore()
{
    Presets store;
    store.initBase(home.dataPath() + QStringLiteral("empty-presets.dat"));
    fillThree(store);

    QVERIFY(store.readBaseMem(storeBytes(QJsonObject{{"version", "1"}, {"presets", QJsonArray()}})));
    QCOMPARE(store.count, 0);
    QCOMPARE(store.cursor, 0);
    QVERIFY(store.items.isEmpty());

    // Reading from memory leaves the path from initBase in force, so the now empty store is saved
    // there.
    QVERIFY(store.saveBase());
    // The flag is checked before the content, so that a failed decode is reported as such and not
    // as a wrong object.
    bool decoded = false;
    const QJsonObject json = StoreFile::decode(readFileBytes(store.fileName), &decoded);
    QVERIFY(decoded);
    // Comparing the whole object shows that the empty array is written and not left out. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(json, (QJsonObject{{"version", "1"}, {"presets", QJsonArray()}}));
}

void TestPresets::readBaseMemKeepsFilter()
{
    Presets source;
    fillThree(source);
    QJsonObject json;
    source.writeDB(json);

    Presets store;
    // The filter is set before the read and must outlive it. All three presets still load, hidden
    // Beta included, and the cursor goes to 0.
    store.setFilterText(QStringLiteral("al"));
    QVERIFY(store.readBaseMem(storeBytes(json)));
    QCOMPARE(store.count, 3);
    QCOMPARE(store.cursor, 0);
    QCOMPARE(store.filterOn, 1);
    QCOMPARE(store.filterText, QStringLiteral("al"));
    // Rows count visible presets only: row 0 is Alpha, row 1 is Alfa at index 2. Without the
    // filter, row 1 would be Beta.
    store.selectItem(1);
    QCOMPARE(store.getNameText(), QStringLiteral("Alfa"));
}

void TestPresets::readUndecodableFileKeepsItAside()
{
    const QString path = home.dataPath() + QStringLiteral("broken-presets.dat");
    // The explicit length is needed because the second byte is zero and would end a C string. The
    // 19 bytes include the literal's own closing zero.
    const QByteArray garbage("\xff\x00 not cbor at all", 19);
    QVERIFY(writeFileBytes(path, garbage));

    Presets store;
    store.initBase(path);
    fillThree(store);
    // Two warnings are due, one for the copy put aside and one for the rejected store. Each needs
    // its own announcement.
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(path));
    QTest::ignoreMessage(QtWarningMsg,
                         qUtf8Printable(QStringLiteral("Not a preset store; presets kept as they "
                                                       "were: ")
                                        + path));
    QVERIFY(!store.readBase());
    QCOMPARE(store.count, 3);

    // The end of the copy's name varies, hence the wildcard. Exactly one copy may appear, and it
    // must hold the original bytes.
    const QStringList copies
            = QDir(home.dataPath()).entryList({QStringLiteral("broken-presets.dat.unreadable-*")});
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readFileBytes(home.dataPath() + copies.first()), garbage);
}

void TestPresets::saveThenRead()
{
    const QString path = home.dataPath() + QStringLiteral("presets.dat");
    Presets store;
    store.initBase(path);
    fillThree(store);
    // The signature text lives only in memory. It is looked for in the raw file, and the reread
    // record must have none.
    store.items[0].setSignatureText(QStringLiteral("secret signature"));
    // The filter hides Beta; the file must still hold every preset.
    store.setFilterText(QStringLiteral("al"));

    MessageCatcher catcher;
    QVERIFY(store.saveBase());
    QVERIFY(catcher.contains(QStringLiteral("saveBase presets ") + path, QtDebugMsg));
    QVERIFY(!readFileBytes(path).contains("secret signature"));

    Presets reread;
    reread.initBase(path);
    QVERIFY(reread.readBase());
    QCOMPARE(reread.count, 3);
    QCOMPARE(reread.cursor, 0);
    QCOMPARE(storedArray(reread), storedArray(store));
    QCOMPARE(reread.items.at(1).getNameText(), QStringLiteral("Beta"));
    QCOMPARE(reread.items.at(0).getSignatureText(), QString());
}

// The rows aim at places where a hand-written encoder could differ from the general one: text
// lengths, text beyond ASCII, invalid text and the array's count.
void TestPresets::savedBytesAreTheObjectsEncoding_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("workTime");

    QTest::newRow("no presets") << QStringList() << QString() << QString();
    QTest::newRow("plain") << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}
                           << QStringLiteral("notes") << QStringLiteral("12");
    // A null name and null notes must be written just as the JSON route writes them; -61 is the
    // work time of a record that has none set.
    QTest::newRow("empty texts, unset time")
            << QStringList{QString()} << QString() << QStringLiteral("-61");
    QTest::newRow("beyond ASCII") << QStringList{QStringLiteral("Caf\u00e9 \u00fc"),
                                                 QStringLiteral("\u266b \U0001d11e")}
                                  << QStringLiteral("Gr\u00fc\u00dfe\nzweite Zeile")
                                  << QStringLiteral("1439");
    // The lengths at which a text's head takes one, two, four more bytes.
    for (const int length : {23, 24, 255, 256, 65535, 65536}) {
        // The notes are one character shorter than the name, but each of their characters takes
        // two bytes in UTF-8. For length 24 that is 23 characters and 46 bytes, so a head sized by
        // characters would come out too short.
        QTest::addRow("a text of %d characters", length)
                << QStringList{QString(length, QLatin1Char('n'))}
                << QString(length - 1, QChar(0x00e9)) << QStringLiteral("7");
    }
    // An inner zero must not end the text. A lone surrogate has no UTF-8 form, so both ways of
    // writing must substitute the same bytes for it.
    QTest::newRow("a control character and a lone surrogate")
            << QStringList{QStringLiteral("nul\u0000inside"), QString(QChar(0xd800))}
            << (QStringLiteral("end ") + QChar(0xdc00)) << QStringLiteral("0");
    // With the three from fillThree the array holds 303 presets, more than the 255 that one count
    // byte can express.
    QStringList many;
    for (int index = 0; index < 300; ++index)
        many.append(QStringLiteral("Preset %1").arg(index));
    QTest::newRow("more presets than a one-byte count")
            << many << QStringLiteral("n") << QStringLiteral("5");
}

// The store writes its file straight from the records; it must be the very bytes that
// encoding its JSON object gives, which every reader and the backup rely on.
void TestPresets::savedBytesAreTheObjectsEncoding()
{
    QFETCH(QStringList, names);
    QFETCH(QString, notes);
    QFETCH(QString, workTime);
    const QString path = home.dataPath() + QStringLiteral("presets.dat");
    Presets store;
    store.initBase(path);
    fillThree(store);
    for (const QString &name : std::as_const(names)) {
        store.cursor = store.count;
        store.createItem();
        Preset &preset = store.items[store.cursor];
        preset.setNameText(name);
        preset.setNotesText(notes);
        // Name and notes joined give a third, longer text in the same record, mixing one-byte and
        // two-byte characters in the length rows.
        preset.setSignedAutorText(name + notes);
        preset.setWorkTimeText(workTime);
    }
    // The row without names wants an empty store, so the three presets go too. Items and count are
    // separate fields and have to be cleared together.
    if (names.isEmpty()) {
        store.items.clear();
        store.count = 0;
    }

    QVERIFY(store.saveBase());
    QJsonObject json;
    store.writeDB(json);
    QCOMPARE(readFileBytes(path), storeBytes(json));
}

void TestPresets::saveFailures()
{
    const QString folder = home.dataPath();
    // A folder that does not exist, and a path that names a folder holding a file.
    const QString missingFolder = folder + QStringLiteral("no-such-folder/presets.dat");
    // The path names a folder with content. The file inside shows that a failed save does not
    // clear the folder away to make room.
    const QString folderPath = folder + QStringLiteral("a-folder");
    QVERIFY(QDir().mkpath(folderPath));
    QVERIFY(writeFileBytes(folderPath + QStringLiteral("/inside"), "kept"));

    for (const QString &path : {missingFolder, folderPath}) {
        Presets store;
        store.initBase(path);
        fillThree(store);
        // An announcement is used up by one message, so it is repeated for each path.
        QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
        QVERIFY2(!store.saveBase(), qPrintable(path));
    }
    QVERIFY(!QFile::exists(missingFolder));
    QCOMPARE(readFileBytes(folderPath + QStringLiteral("/inside")), QByteArray("kept"));
}

void TestPresets::saveFailsPartWayKeepsOldFile()
{
    const QString path = home.dataPath() + QStringLiteral("full-disk-presets.dat");
    Presets old;
    old.initBase(path);
    fillThree(old);
    QVERIFY(old.saveBase());
    const QByteArray oldBytes = readFileBytes(path);

    Presets store;
    store.initBase(path);
    // This makes 100 presets against the three in the old file, so the content cannot fit into the
    // old size plus 64 bytes.
    store.generateRandomData(QStringLiteral("op"));
    // Starting from true means that only a save that really reports failure lets the test pass.
    // The inner block ends the cap's life before the file is checked.
    bool saved = true;
    {
        // The new content is far larger than the cap, so the write stops part-way.
        WriteSizeCap limit(oldBytes.size() + 64);
        if (!limit.isActive())
            QSKIP("The file size cannot be capped here");
        QTest::ignoreMessage(QtWarningMsg, writeFailedWarning(path));
        saved = store.saveBase();
    }
    QVERIFY(!saved);
    // The old bytes must survive whole, which rules out writing the new content over the file in
    // place.
    QCOMPARE(readFileBytes(path), oldBytes);
}

void TestPresets::eraseItem()
{
    Presets store;
    // The result matches the number of presets left: 0 for an empty store, where nothing is
    // erased, and 2 after one of three has gone.
    QCOMPARE(store.eraseItem(), 0);
    QCOMPARE(store.cursor, 0);

    fillThree(store);
    store.cursor = 2;
    QCOMPARE(store.eraseItem(), 2);
    // Erasing the last preset leaves no record at index 2, so the cursor steps back to 1, which is
    // Beta.
    QCOMPARE(store.cursor, 1);
    QCOMPARE(store.getNameText(), QStringLiteral("Beta"));

    // A cursor at the count stands on no preset, so nothing is erased and the number stays 2.
    store.cursor = store.count;
    QCOMPARE(store.eraseItem(), 2);
}

void TestPresets::forwardersWithoutCurrent()
{
    Presets store;
    fillThree(store);
    // A cursor equal to the count means there is no current preset. Getters then answer with empty
    // text, 0, false or null, and setters must neither write nor add a record.
    store.cursor = store.count;
    const QJsonArray before = storedArray(store);

    QCOMPARE(store.getWorkTimeText(), QString());
    QCOMPARE(store.getWorkTimeInt(), 0);
    QCOMPARE(store.getForMachineInt(), 0);
    QCOMPARE(store.getObtainedInt(), 0);
    QCOMPARE(store.getVariableText(), QString());
    QCOMPARE(store.getTextForSignature(), QString());
    QVERIFY(!store.getDataChanged());
    QCOMPARE(store.getPresetItem(), nullptr);

    store.setNotesText(QStringLiteral("x"));
    store.setWorkTimeText(QStringLiteral("1"));
    store.setForMachineInt(1);
    store.setCreated();
    store.setDataChanged();
    QCOMPARE(storedArray(store), before);
}

void TestPresets::forwardersOnCurrent()
{
    Presets store;
    fillThree(store);
    store.selectItem(2);
    // Cleared first, so that the flag seen below can only come from the setters called in between.
    store.clearDataChanged();
    QVERIFY(!store.getDataChanged());

    store.setVariableText(QStringLiteral("7830"));
    store.setObtainedText(QStringLiteral("FScan"));
    store.setForMachineText(QStringLiteral("W4"));
    store.setModifiedText(QStringLiteral("05.05.2025 08:00"));
    QVERIFY(store.getDataChanged());

    const Preset *preset = store.getPresetItem();
    QVERIFY(preset);
    QCOMPARE(preset->getNameText(), QStringLiteral("Alfa"));
    QCOMPARE(preset->getVariableText(), QStringLiteral("7830"));
    QCOMPARE(store.getObtainedInt(), 2);
    QCOMPARE(store.getForMachineText(), QStringLiteral("W4"));
    QCOMPARE(store.getModifiedText(), QStringLiteral("05.05.2025 08:00"));
    // The parts run together without separators: name Alfa, version 3, created, modified, notes 2,
    // work time 20, variable 7830, W4, author op, FScan. A change of order or format would change
    // the text that gets signed.
    QCOMPARE(store.getTextForSignature(),
             QStringLiteral("Alfa303.03.2025 14:0505.05.2025 08:00notes 2207830W4opFScan"));
    // The other presets are untouched.
    QCOMPARE(store.items.at(0).getVariableText(), QStringLiteral("1000"));
}

void TestPresets::generateRandomData()
{
    Presets store;
    store.generateRandomData(QStringLiteral("op"));
    QCOMPARE(store.count, 100);
    QCOMPARE(store.items.size(), 100);
    QCOMPARE(store.cursor, 0);

    const QRegularExpression form(QStringLiteral("^preset (\\d+) [0-9a-f]{8}$"));
    // The names carry the number in which they were made: index 0 holds 99 and index 99 holds 0.
    for (int index = 0; index < store.count; ++index) {
        const QRegularExpressionMatch match = form.match(store.items.at(index).getNameText());
        QVERIFY2(match.hasMatch(), qPrintable(store.items.at(index).getNameText()));
        // Every preset went in at the same index, so the last one made comes first.
        QCOMPARE(match.captured(1).toInt(), 99 - index);
        QCOMPARE(store.items.at(index).getSignedAutorText(), QStringLiteral("op"));
        QCOMPARE(store.items.at(index).getVariableText(), QStringLiteral("5000"));
    }
}

namespace {

// What happens to a store between its read and a save of its list's leave.
enum class StoreTouch {
    Nothing,
    LookedAt,
    Edited,
    Inserted,
    Erased,
    Moved,
    Downloaded,
    Restored,
    Imported,
    // This touch and the next leave the records alone and change only the file, so a save that
    // looked just at its own records would wrongly skip the write.
    FileRemoved,
    FileReplaced,
};

// One preset named Other, so loading it or finding it in the file is a real difference from the
// three of fillThree.
QByteArray otherStoreBytes()
{
    Presets other;
    other.cursor = 0;
    other.createItem();
    other.items[0].setNameText(QStringLiteral("Other"));
    QJsonObject json;
    other.writeDB(json);
    return StoreFile::encode(json);
}

// Called right after a successful read, so the cursor is at 0 and the insert and the erase act at
// the front.
void touchStore(Presets &store, StoreTouch what, const QString &folder)
{
    switch (what) {
    case StoreTouch::Nothing:
        break;
    case StoreTouch::LookedAt:
        store.setFilterText(QStringLiteral("al"));
        store.selectItem(1);
        store.findItem(QStringLiteral("Beta"), 2);
        (void)store.getNotesText();
        (void)storedArray(store);
        break;
    case StoreTouch::Edited:
        store.selectItem(0);
        store.setNotesText(QStringLiteral("edited"));
        break;
    case StoreTouch::Inserted:
        store.createItem();
        break;
    case StoreTouch::Erased:
        store.eraseItem();
        break;
    case StoreTouch::Moved:
        // Alpha and Beta swap places. No record's content changes, so the order itself has to
        // count as a change.
        store.moveDownItem(0);
        break;
    case StoreTouch::Downloaded:
        store.readBaseMem(otherStoreBytes());
        break;
    case StoreTouch::Restored:
        store.readDB(StoreFile::decode(otherStoreBytes()));
        break;
    case StoreTouch::Imported: {
        const QString list = folder + QStringLiteral("list.csv");
        writeFileBytes(list, "Actinomyces israelii ,1,5000,first\n");
        imex exchange;
        exchange.setFileName(list);
        exchange.importPresets(store);
        break;
    }
    case StoreTouch::FileRemoved:
        QFile::remove(store.fileName);
        break;
    case StoreTouch::FileReplaced:
        writeFileBytes(store.fileName, otherStoreBytes());
        // Gives the new file the same old time as the one that was read, so the modification time
        // alone cannot reveal the replacement.
        ageFile(store.fileName);
        break;
    }
}

} // namespace

// Lets the enum travel through the test table's columns. It has to stand outside any namespace and
// before the first use in addColumn.
Q_DECLARE_METATYPE(StoreTouch)

void TestPresets::saveWhenChangedWritesOnlyAChange_data()
{
    QTest::addColumn<StoreTouch>("what");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing") << StoreTouch::Nothing << false;
    QTest::newRow("only looked at and searched") << StoreTouch::LookedAt << false;
    QTest::newRow("a preset edited") << StoreTouch::Edited << true;
    QTest::newRow("a preset inserted") << StoreTouch::Inserted << true;
    QTest::newRow("a preset erased") << StoreTouch::Erased << true;
    QTest::newRow("a preset moved") << StoreTouch::Moved << true;
    QTest::newRow("a download") << StoreTouch::Downloaded << true;
    QTest::newRow("a restore") << StoreTouch::Restored << true;
    QTest::newRow("an import") << StoreTouch::Imported << true;
    QTest::newRow("the file removed") << StoreTouch::FileRemoved << true;
    QTest::newRow("the file replaced by another writer") << StoreTouch::FileReplaced << true;
}

void TestPresets::saveWhenChangedWritesOnlyAChange()
{
    QFETCH(StoreTouch, what);
    QFETCH(bool, written);
    const QString path = home.dataPath() + QStringLiteral("presets.dat");
    {
        // A separate store writes the file and is gone before the test starts, so the store under
        // test knows the file only from its own read.
        Presets writer;
        writer.initBase(path);
        fillThree(writer);
        QVERIFY(writer.saveBase());
    }
    // Done before the read, so the store sees the old time. A later write then shows up clearly,
    // even within the same clock tick.
    QVERIFY(ageFile(path));
    Presets store;
    store.initBase(path);
    QVERIFY(store.readBase());
    touchStore(store, what, home.dataPath());

    // Taken after the touch, because some touches remove or replace the file themselves.
    const FileStamp before = fileStamp(path);
    // True means that the file is in step, whether or not a write was needed.
    QVERIFY(store.saveBaseWhenChanged());
    const FileStamp after = fileStamp(path);
    if (!written) {
        QCOMPARE(after, before);
        QCOMPARE(after.modified, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        return;
    }
    // A new identity shows that the save puts a new file in place of the old one.
    QVERIFY(after.identity != before.identity);
    QVERIFY(after.modified != QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    Presets reread;
    reread.initBase(path);
    QVERIFY(reread.readBase());
    QCOMPARE(storedArray(reread), storedArray(store));
    // Once written, the store is in step with its file again.
    const FileStamp saved = fileStamp(path);
    QVERIFY(store.saveBaseWhenChanged());
    QCOMPARE(fileStamp(path), saved);
}

void TestPresets::saveWhenChangedAfterFailedRead()
{
    // A store that never read its file, or read one that was not a preset store, is written.
    const QString path = home.dataPath() + QStringLiteral("presets.dat");
    // This store has records but never read the path, and earlier tests may have left a file
    // there. It must write anyway.
    Presets fresh;
    fresh.initBase(path);
    fillThree(fresh);
    QVERIFY(fresh.saveBaseWhenChanged());
    Presets reread;
    reread.initBase(path);
    QVERIFY(reread.readBase());
    QCOMPARE(storedArray(reread), storedArray(fresh));

    const QByteArray notAStore = StoreFile::encode(QJsonObject{{"clients", QJsonArray()}});
    QVERIFY(writeFileBytes(path, notAStore));
    QTest::ignoreMessage(QtWarningMsg,
                         qUtf8Printable(QStringLiteral("Not a preset store; presets kept as they "
                                                       "were: ")
                                        + path));
    // This store read a good file before and its records have not changed since. The failed read
    // must still end its being in step, or the next save would leave the wrong content in place.
    QVERIFY(!reread.readBase());
    QVERIFY(reread.saveBaseWhenChanged());
    QVERIFY(readFileBytes(path) != notAStore);
    Presets again;
    again.initBase(path);
    QVERIFY(again.readBase());
    QCOMPARE(storedArray(again), storedArray(fresh));
}

// Supplies a main function with an application object but no GUI. The moc include that follows is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
