// A data file read one record at a time (StoreFile::readArrays) against the same file decoded
// whole (StoreFile::decode): every store must be given the same JSON for every record, and end
// up the same, whatever the file holds.
#include "clients.h"
#include "history.h"
#include "presets.h"
#include "programs.h"
#include "storefile.h"
#include "testsupport.h"

#include <QCborValue>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

// The tests go from the reader outwards. The first three compare the callbacks of readArrays()
// with the object from decode(), on handmade rows, fuzz seeds and damaged seeds.
// storesReadAsFromWholeObject() then loads the same bytes into real stores by both routes, and
// refusedPresetsKeepTheirRecords() checks what a store keeps when it refuses its input. The
// _data() slots supply the rows for the slot of the same name.
class TestReadArrays : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void cleanupTestCase();
    void sameAsWholeObject_data();
    void sameAsWholeObject();
    void fuzzSeedsSameAsWholeObject();
    void mutatedFuzzSeedsSameAsWholeObject();
    void storesReadAsFromWholeObject_data();
    void storesReadAsFromWholeObject();
    void refusedPresetsKeepTheirRecords_data();
    void refusedPresetsKeepTheirRecords();

private:
    // Made in initTestCase() and deleted in cleanupTestCase(), so one home serves all the rows.
    // Tests that write files into it have to remove them again.
    TemporaryHome *home = nullptr;
    // File names are appended to this directly, so it has to end with a separator.
    QString dataPath;
};

namespace {

// Pieces of CBOR, put together byte by byte so that a file can hold what no writer of the
// application makes: keys twice, keys that are no text, tags.
QByteArray item(const QCborValue &value)
{
    // The encoder of Qt writes single values here. Containers and tags are put together by hand
    // below, because QCborMap would not let a test choose duplicate keys or a length left open.
    return value.toCbor();
}

QByteArray text(const char *value)
{
    return item(QCborValue(QString::fromUtf8(value)));
}

// Writes the head that opens a CBOR item: the major type in the top three bits, and the value or
// length in the other five or in the bytes that follow. It takes the shortest form: head(4, 2) is
// the single byte 82, and head(5, 300) is b9 01 2c.
QByteArray head(quint8 major, quint64 value)
{
    QByteArray bytes;
    const char type = char(major << 5);
    // Values up to 23 fit in the low five bits. 24 to 27 are taken there to announce 1, 2, 4 or 8
    // bytes to follow, so 24 itself already needs a second byte: 18 18 for major type 0.
    if (value < 24) {
        bytes.append(char(type | char(value)));
        return bytes;
    }
    int length = 8;
    if (value <= 0xff)
        length = 1;
    else if (value <= 0xffff)
        length = 2;
    else if (value <= 0xffffffffu)
        length = 4;
    bytes.append(char(type | char(length == 1 ? 24 : length == 2 ? 25 : length == 4 ? 26 : 27)));
    // CBOR puts the most significant byte first. With a length of 2 the shifts are 8 and then 0,
    // so 300 comes out as 01 2c.
    for (int shift = 8 * (length - 1); shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
    return bytes;
}

// A tag is a head of major type 6 directly before the value it applies to, so calls can be nested
// to put a tag on a tag.
QByteArray tagged(quint64 tag, const QByteArray &value)
{
    return head(6, tag) + value;
}

using Entries = QList<QPair<QByteArray, QByteArray>>;

// The head counts pairs, not items, and the entries are written in the order given, with no look
// at duplicates or at the kind of key. The rows about keys that stand twice depend on that.
QByteArray mapOf(const Entries &entries)
{
    QByteArray bytes = head(5, quint64(entries.size()));
    for (const auto &[key, value] : entries)
        bytes += key + value;
    return bytes;
}

// Here the length is left open: bf starts the map and the break byte ff ends it, so a reader can't
// know the number of entries beforehand.
QByteArray indefiniteMapOf(const Entries &entries)
{
    QByteArray bytes("\xbf");
    for (const auto &[key, value] : entries)
        bytes += key + value;
    return bytes + "\xff";
}

QByteArray arrayOf(const QList<QByteArray> &elements)
{
    QByteArray bytes = head(4, quint64(elements.size()));
    for (const QByteArray &element : elements)
        bytes += element;
    return bytes;
}

// The counterpart of arrayOf() with no count in its head. A reader can't tell the size when the
// array starts, which is why differenceFromWholeObject() accepts a size of 0 for an array that
// does have elements.
QByteArray indefiniteArrayOf(const QList<QByteArray> &elements)
{
    return "\x9f" + elements.join() + "\xff";
}

QByteArray preset(const char *name, const char *version)
{
    return mapOf({{text("nam"), text(name)},
                  {text("ver"), text(version)},
                  {text("not"), text("notes")},
                  {text("cre"), text("05.03.2024 07:09")},
                  {text("tim"), text("90")}});
}

// The version entry stands after the records on purpose: a reader has to get past the array
// correctly to reach it, and cutting a few bytes off the end damages this entry while the array
// stays complete.
QByteArray store(const QByteArray &records)
{
    return mapOf({{text("presets"), records}, {text("version"), text("1")}});
}

// The byte 81 is the head of an array with one element, so nested(2, text("a")) is 81 81 61 61.
// One byte for each level makes it cheap to come near the nesting limit.
QByteArray nested(int levels, const QByteArray &inner)
{
    QByteArray bytes;
    for (int level = 0; level < levels; ++level)
        bytes += "\x81";
    return bytes + inner;
}

// Every way a stored value can be other than a JSON text, as record members.
QByteArray oddMembers()
{
    // Byte strings that contain a zero byte are given with their length, as they would otherwise
    // end at it. The raw items are forms item() would not write: a half precision 1.0 (f9 3c 00),
    // a simple type in two bytes, and strings in chunks, where 62 "na" and 61 "m" make up "nam".
    // "largest" and "smallest" are 2^64 - 1 and -2^64, both outside the range of a qint64.
    return mapOf({
            {text("bytes"), item(QCborValue(QByteArray("\x00\xfa\xfb\xfc", 4)))},
            {text("empty bytes"), item(QCborValue(QByteArray()))},
            {text("undefined"), item(QCborValue())},
            {text("null"), item(QCborValue(nullptr))},
            {text("simple"), item(QCborValue(QCborSimpleType(16)))},
            {text("simple 255"), QByteArray("\xf8\xff", 2)},
            {text("true"), item(QCborValue(true))},
            {text("double"), item(QCborValue(1.5))},
            {text("half"), QByteArray("\xf9\x3c\x00", 3)},
            {text("nan"), item(QCborValue(qQNaN()))},
            {text("infinite"), item(QCborValue(qInf()))},
            {text("largest"), head(0, 0xffffffffffffffffull)},
            {text("smallest"), head(1, 0xffffffffffffffffull)},
            {text("array"), arrayOf({text("a"), item(QCborValue(2))})},
            {text("map"), mapOf({{text("a"), text("b")}})},
            {text("text in chunks"), QByteArray("\x7f\x62na\x61m\xff", 7)},
            {text("bytes in chunks"), QByteArray("\x5f\x41\x01\x42\x02\x03\xff", 7)},
            {text("non-ASCII"), text("Ärger \xf0\x9f\x98\x80 caf\xc3\xa9")},
            {text("empty"), text("")},
    });
}

QByteArray taggedMembers()
{
    // Tags can change how a value becomes JSON, so known ones stand here with content that suits
    // them and with content that does not, such as a UUID of 3 bytes instead of 16. The bytes fb
    // ff show which alphabet was used: they are "-_8" in base64url, "+/8=" in base64 and "fbff" in
    // base16.
    return mapOf({
            {text("date"), tagged(0, text("2024-03-05T07:09:00Z"))},
            {text("no date"), tagged(0, text("31.02.2024 10:00"))},
            {text("date of a number"), tagged(0, item(QCborValue(5)))},
            {text("epoch"), tagged(1, item(QCborValue(1700000000)))},
            {text("url"), tagged(32, text("https://example.invalid/a b"))},
            {text("expression"), tagged(35, text("^a+$"))},
            {text("uuid"), tagged(37, item(QCborValue(QByteArray(16, '\x11'))))},
            {text("short uuid"), tagged(37, item(QCborValue(QByteArray(3, '\x11'))))},
            {text("base64url"), tagged(21, item(QCborValue(QByteArray("\xfb\xff", 2))))},
            {text("base64"), tagged(22, item(QCborValue(QByteArray("\xfb\xff", 2))))},
            {text("base16"), tagged(23, item(QCborValue(QByteArray("\xfb\xff", 2))))},
            {text("unknown tag"), tagged(1000, text("x"))},
            {text("tagged map"), tagged(1000, mapOf({{text("a"), text("b")}}))},
            {text("tagged array"), tagged(1000, arrayOf({text("a")}))},
            {text("tags on tags"),
             tagged(1000, tagged(21, item(QCborValue(QByteArray("\x01", 1)))))},
            {text("tagged undefined"), tagged(1000, item(QCborValue()))},
    });
}

QByteArray keysThatAreNoText()
{
    // JSON has text keys only, so these have to be converted or dropped. The plain "nam" comes
    // last, after two tagged keys around the same text, so that any clash between them shows. The
    // test does not lay down the result, only that both ways of reading agree on it.
    return mapOf({
            {item(QCborValue(1)), text("one")},
            {item(QCborValue(-7)), text("minus seven")},
            {item(QCborValue(2.5)), text("two and a half")},
            {item(QCborValue(QByteArray("\x01\x02", 2))), text("bytes")},
            {arrayOf({text("a"), item(QCborValue(1))}), text("array")},
            {mapOf({{text("a"), text("b")}}), text("map")},
            {tagged(1000, text("nam")), text("tagged")},
            {tagged(32, text("nam")), text("url")},
            {item(QCborValue(true)), text("true")},
            {item(QCborValue(nullptr)), text("null")},
            {item(QCborValue()), text("undefined")},
            {item(QCborValue(QCborSimpleType(16))), text("simple")},
            {text("nam"), text("Calm")},
    });
}

QByteArray keysTwice()
{
    // Covers the orders that matter when two entries end up under one key: text after text with
    // another key in between, a number before the same text (7), the text before the number (8),
    // and a second value of another type ("not").
    return mapOf({
            {text("nam"), text("first")},
            {text("ver"), text("1")},
            {text("nam"), text("second")},
            {item(QCborValue(7)), text("number")},
            {text("7"), text("text")},
            {text("8"), text("text")},
            {item(QCborValue(8)), text("number")},
            {text("not"), text("kept")},
            {text("not"), item(QCborValue(5))},
    });
}

} // namespace

void TestReadArrays::init()
{
    // Qt Test forgets this setting at the end of a test function, so it has to be made again in
    // init() and not once in initTestCase(). With it a warning that a test does not expect makes
    // that test fail.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestReadArrays::initTestCase()
{
    home = new TemporaryHome;
    QVERIFY(home->isValid());
    dataPath = home->dataPath();
}

void TestReadArrays::cleanupTestCase()
{
    delete home;
    home = nullptr;
}

namespace {

// Keys that get readers even where the file lacks them, so that the callbacks for an absent member
// are checked too. "missing" is in none of the handmade rows.
const QStringList storeKeys = {QStringLiteral("presets"),  QStringLiteral("programs"),
                               QStringLiteral("clients"),  QStringLiteral("history"),
                               QStringLiteral("machines"), QStringLiteral("version"),
                               QStringLiteral("missing")};

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What readArrays hands one reader.
struct Recorded
{
    // May be more than one: an array can be started again when its key stands twice or the file is
    // read again whole.
    int starts = 0;
    int finishes = 0;
    // Negative stands for a member that is no array. The initial -2 is merely a value that no
    // array can have.
    qsizetype size = -2;
    QList<QJsonObject> elements;
};

// Empty when readArrays hands the readers of every member of decode()'s object (and of every
// store key) what the whole object holds: whether it is an array, the same elements in order,
// each the same JSON down to its encoding. Otherwise what differs. All members are read in
// one go, as a history file's three lists are, and each by two readers.
QString differenceFromWholeObject(const QByteArray &bytes)
{
    bool decoded = false;
    // On failure the comparison still goes on with the object decode() returned, so readers have
    // to be left matching it even for bytes that do not decode.
    const QJsonObject whole = StoreFile::decode(bytes, &decoded);
    QStringList keys = whole.keys() + storeKeys;
    keys.removeDuplicates();
    // Has its final size before the readers are made, because their lambdas keep references to its
    // elements. Appending to it later could move the elements and leave those references dangling.
    QList<Recorded> recorded(2 * keys.size());
    QList<StoreFile::ArrayReader> readers;
    for (qsizetype index = 0; index < recorded.size(); ++index) {
        Recorded &record = recorded[index];
        // Halving the index gives two readers in a row the same key: with three keys, records 0
        // and 1 take the first, 2 and 3 the second, 4 and 5 the third. A reader that used up the
        // array for itself would leave its neighbour short.
        readers.append({keys.at(index / 2),
                        [&record](qsizetype size) {
                            ++record.starts;
                            record.size = size;
                            // A new start makes void what came before it. Without this, the
                            // elements of the first of two arrays under one key would be counted
                            // along with those of the second.
                            record.elements.clear();
                        },
                        [&record](const QJsonObject &element) { record.elements.append(element); },
                        [&record] { ++record.finishes; }});
    }
    // All callbacks have run when this returns, so the records can be looked at from here on.
    if (StoreFile::readArrays(bytes, readers) != decoded)
        return QStringLiteral("decoded or not");
    for (qsizetype index = 0; index < recorded.size(); ++index) {
        const Recorded &record = recorded.at(index);
        const QString &key = keys.at(index / 2);
        const QJsonValue member = whole.value(key);
        // The contract a reader can rely on: at least one start, also for an absent member or
        // bytes that do not decode, and exactly one finish.
        if (record.starts < 1 || record.finishes != 1)
            return key
                    + QStringLiteral(": started %1 times, finished %2 times")
                              .arg(record.starts)
                              .arg(record.finishes);
        if ((record.size >= 0) != member.isArray())
            return key + QStringLiteral(": array or not");
        const QJsonArray elements = member.toArray();
        // A size of 0 is let through whatever the number of elements, since an array of open
        // length has none to announce. A positive size is a promise and has to be exact.
        if (record.size > 0 && record.size != elements.size())
            return key + QStringLiteral(": started for %1 elements").arg(record.size);
        if (record.elements.size() != elements.size())
            return key
                    + QStringLiteral(": %1 elements instead of %2")
                              .arg(record.elements.size())
                              .arg(elements.size());
        // An element that is no object is not skipped: toObject() makes an empty object of it, and
        // the reader must have been handed one in its place. Otherwise the later elements would
        // move up by one.
        for (qsizetype element = 0; element < elements.size(); ++element) {
            const QJsonObject expected = elements.at(element).toObject();
            const QJsonObject taken = record.elements.at(element);
            if (taken != expected || StoreFile::encode(taken) != StoreFile::encode(expected))
                return QStringLiteral("%1[%2]: %3 instead of %4")
                        .arg(key)
                        .arg(element)
                        .arg(compact(taken), compact(expected));
        }
    }
    return {};
}

// The data file seeds of the fuzz targets, in the form each target reads (the JSON text ones
// as the CBOR of their object).
QList<QPair<QString, QByteArray>> fuzzSeeds()
{
    QList<QPair<QString, QByteArray>> seeds;
    const QStringList targets = {"clients",  "download", "history",  "machines", "presets",
                                 "programs", "restore",  "settings", "work"};
    for (const QString &target : targets) {
        // The macro is a string literal set from outside this file and joined to "/" at compile
        // time. A folder that does not exist gives no files and no error, which is why the callers
        // check how much they were given.
        QDirIterator files(QStringLiteral(QUORIMATICS_FUZZ_CORPUS "/") + target, QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            QByteArray bytes = readFileBytes(path);
            // JSON text that does not parse becomes an empty object here, and so still gives a
            // valid seed.
            if (path.endsWith(QLatin1String(".json")))
                bytes = StoreFile::encode(QJsonDocument::fromJson(bytes).object());
            seeds.append({target + QLatin1Char('/') + QFileInfo(path).fileName(), bytes});
        }
    }
    return seeds;
}

} // namespace

void TestReadArrays::sameAsWholeObject_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray records = arrayOf({preset("Calm", "1"), preset("Focus", "2")});
    QTest::newRow("a store") << store(records);
    QTest::newRow("an empty store") << store(arrayOf({}));
    QTest::newRow("elements that are no object")
            << store(arrayOf({item(QCborValue(5)), text("text"), item(QCborValue(QByteArray("b"))),
                              item(QCborValue(nullptr)), item(QCborValue()), item(QCborValue(true)),
                              item(QCborValue(QCborSimpleType(16))), item(QCborValue(1.5)),
                              arrayOf({preset("Calm", "1")}), mapOf({})}));
    QTest::newRow("members of every kind") << store(arrayOf({oddMembers()}));
    QTest::newRow("tagged members") << store(arrayOf({taggedMembers()}));
    QTest::newRow("keys that are no text") << store(arrayOf({keysThatAreNoText()}));
    QTest::newRow("keys that stand twice") << store(arrayOf({keysTwice()}));
    QTest::newRow("tagged elements")
            << store(arrayOf({tagged(1000, preset("Calm", "1")), tagged(0, text("x")),
                              tagged(21, item(QCborValue(QByteArray("b")))),
                              tagged(1000, tagged(1001, preset("Focus", "1")))}));
    QTest::newRow("lengths not given") << indefiniteMapOf(
            {{text("presets"),
              indefiniteArrayOf({indefiniteMapOf({{text("nam"), text("a")}}), preset("Calm", "1")})},
             {text("version"), text("1")}});
    QTest::newRow("elements nested deep")
            << store(arrayOf({mapOf({{text("nam"), nested(200, text("deep"))}}),
                              mapOf({{text("deep"), nested(1000, text("deep"))}})}));
    // Store map, record array and 1022 further arrays make 1024 containers inside one another. The
    // next row has one more, so the two stand on either side of the limit.
    QTest::newRow("nested to the limit") << store(arrayOf({nested(1022, text("deep"))}));
    QTest::newRow("nested past the limit") << store(arrayOf({nested(1023, text("deep"))}));

    // The next rows change which entry under the key is the last one, and whether it is an array.
    // A reader that goes through the file from the front learns only at the end whether the array
    // it has read still counts.
    QTest::newRow("store key twice, array last") << mapOf(
            {{text("presets"), arrayOf({preset("Old", "1")})}, {text("presets"), records}});
    QTest::newRow("store key twice, text last")
            << mapOf({{text("presets"), records}, {text("presets"), text("none")}});
    QTest::newRow("store key twice, text first")
            << mapOf({{text("presets"), text("none")}, {text("presets"), records}});
    QTest::newRow("store key twice, tagged undefined last") << mapOf(
            {{text("presets"), records}, {text("presets"), tagged(1000, item(QCborValue()))}});
    QTest::newRow("store keys that are no text")
            << mapOf({{item(QCborValue(1)), records},
                      {tagged(32, text("presets")), records},
                      {tagged(1000, text("presets")), arrayOf({preset("Tagged", "1")})},
                      {item(QCborValue(QByteArray("presets"))), records}});
    QTest::newRow("a text key after a number key of the same text")
            << mapOf({{item(QCborValue(5)), arrayOf({preset("Number", "1")})},
                      {text("5"), records},
                      {text("presets"), text("none")}});
    QTest::newRow("tagged array") << mapOf(
            {{text("presets"), tagged(1000, records)}, {text("version"), text("1")}});
    QTest::newRow("array tagged as a date") << mapOf({{text("presets"), tagged(0, records)}});
    QTest::newRow("array of a history file")
            << mapOf({{text("history"), arrayOf({mapOf({{text("not"), text("n")}})})},
                      {text("presets"), records},
                      {text("programs"),
                       arrayOf({mapOf({{text("nam"), text("P")},
                                       {text("program"), arrayOf({preset("Calm", "1")})}})})},
                      {text("version"), text("1")}});

    QTest::newRow("empty bytes") << QByteArray();
    QTest::newRow("not CBOR") << QByteArray("\xff\xfe garbage");
    QTest::newRow("an array") << records;
    QTest::newRow("a text") << text("presets");
    QTest::newRow("a number") << item(QCborValue(5));
    // The last 10 bytes are the version entry: 8 for the key, 2 for the text. Without 7 of them
    // the file stops after "ve", so the records have been passed in full before the damage is
    // reached.
    QTest::newRow("cut short") << store(records).chopped(7);
    QTest::newRow("bytes after the map") << store(records) + "\xff\x00garbage";
    // The head 62 announces two bytes of text, but c3 has to be followed by a continuation byte
    // and 28 is none.
    QTest::newRow("text that is no UTF-8")
            << store(arrayOf({mapOf({{text("nam"), QByteArray("\x62\xc3\x28", 3)}})}));
    // The head announces 2^40 elements and the file ends right there, so an announced length can't
    // be taken as a measure of what follows.
    QTest::newRow("a length past the end") << mapOf({{text("presets"), head(4, 1ull << 40)}});
}

void TestReadArrays::sameAsWholeObject()
{
    QFETCH(QByteArray, bytes);
    const QString difference = differenceFromWholeObject(bytes);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestReadArrays::fuzzSeedsSameAsWholeObject()
{
    const auto seeds = fuzzSeeds();
    // Guards against passing without a test: with an empty or misplaced corpus the loop below
    // would have nothing to compare.
    QVERIFY(seeds.size() >= 20);
    for (const auto &[name, bytes] : seeds) {
        const QString difference = differenceFromWholeObject(bytes);
        QVERIFY2(difference.isEmpty(), qPrintable(name + QStringLiteral(": ") + difference));
    }
}

void TestReadArrays::mutatedFuzzSeedsSameAsWholeObject()
{
    // Each store file seed cut short at every length and with every byte changed to a few
    // others (heads of several kinds, some with no length given, a tag, a byte that is no CBOR
    // head): files that decode to something else, or not at all.
    QSet<QByteArray> seen;
    int files = 0;
    for (const auto &[name, seed] : fuzzSeeds()) {
        // Targets may share a seed. Its mutants would be the same ones again, so equal bytes are
        // gone through once only.
        if (name.startsWith(QLatin1String("restore/")) || seen.contains(seed))
            continue;
        seen.insert(seed);
        for (qsizetype at = 0; at < seed.size(); ++at) {
            // Each position gives eight files: the seed cut off before it, and seven with the byte
            // there replaced. At position 0 the cut leaves empty bytes.
            QList<QByteArray> mutants{seed.left(at)};
            for (const char replacement : {'\x00', '\x1b', '\x5f', '\x9f', '\xbf', '\xc1', '\xff'}) {
                QByteArray mutant = seed;
                mutant[at] = replacement;
                mutants.append(mutant);
            }
            for (const QByteArray &mutant : std::as_const(mutants)) {
                ++files;
                const QString difference = differenceFromWholeObject(mutant);
                // The message holds the whole mutant in hex, so that a failure can be repeated
                // from the log alone.
                if (!difference.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("%1 changed at %2: %3 (%4)")
                                             .arg(name)
                                             .arg(at)
                                             .arg(difference, QString::fromLatin1(mutant.toHex()))));
            }
        }
    }
    // At eight files for each byte, 126 bytes of seeds are enough to get past this. It shows that
    // the corpus was found and the loops ran.
    QVERIFY(files > 1000);
}

namespace {

// A store as it is written: what a test compares, without what a read may make up (the new
// history file names that Clients gives, which are random).
using Written = std::function<QJsonObject(const QByteArray &bytes, bool throughFile)>;

QJsonObject withoutFileNames(QJsonObject json)
{
    // toArray() and toObject() give copies, so the changed object has to be put back into the
    // array and the array into the JSON. The key is set even if it was absent, which does no harm
    // as both sides of the comparison go through here.
    QJsonArray clients = json.value(QStringLiteral("clients")).toArray();
    for (auto client = clients.begin(); client != clients.end(); ++client) {
        QJsonObject object = client->toObject();
        object.remove(QStringLiteral("file"));
        *client = object;
    }
    json[QStringLiteral("clients")] = clients;
    return json;
}

// The record arrays of each store, every element a map of texts under the keys its record
// reads, with a different text in each so that an element read twice or out of place shows.
QByteArray program(const char *name)
{
    // One of the two lines is tagged, so that an array inside a record meets the same conversions
    // as the records themselves.
    return mapOf({{text("nam"), text(name)},
                  {text("ver"), text("3")},
                  {text("program"),
                   arrayOf({mapOf({{text("nam"), text("Calm")}, {text("typ"), text("Preset")}}),
                            tagged(1000, mapOf({{text("nam"), text("Tagged line")}}))})}});
}

QByteArray client(const char *name, const char *fileName)
{
    return mapOf({{text("name"), text(name)},
                  {text("notes1"), item(QCborValue(QByteArray("bytes")))},
                  {text("file"), text(fileName)}});
}

QByteArray note(const char *text_)
{
    return mapOf(
            {{text("not"), text(text_)}, {text("typ"), text("Notes")}, {text("col"), text("2")}});
}

// Two different arrays for one key. "others" goes where it should not win, so its names turning up
// in a result show that the wrong array was read.
struct Shapes
{
    QByteArray records;
    QByteArray others;
};

Shapes shapesFor(const QString &key)
{
    if (key == QLatin1String("programs"))
        return {arrayOf({program("Morning"), tagged(1000, program("Evening")), text("no object")}),
                arrayOf({program("Other")})};
    // "annfile" is given to two clients, and one name leads out of the folder, so that reading
    // also comes to where Clients hands out new file names.
    if (key == QLatin1String("clients"))
        return {arrayOf({client("Ann", "annfile"), tagged(1000, client("Bob", "bobfile")),
                         client("Cid", "annfile"), client("Eve", "../evil")}),
                arrayOf({client("Dee", "deefile")})};
    if (key == QLatin1String("history"))
        return {arrayOf({note("first"), tagged(1000, note("tagged")), keysTwice()}),
                arrayOf({note("other")})};
    return {arrayOf({preset("Calm", "1"), tagged(1000, preset("Tagged", "2")), oddMembers(),
                     keysThatAreNoText(), keysTwice(), item(QCborValue(5))}),
            arrayOf({preset("Other", "1")})};
}

// A file with the given array keys in one of several shapes.
QByteArray fileOfShape(const QString &shape, const QStringList &keys)
{
    Entries entries;
    for (const QString &key : keys) {
        const QByteArray name = item(QCborValue(key));
        const Shapes shapes = shapesFor(key);
        // The three shapes have the same entries. The last two differ only in what is done to the
        // finished bytes below.
        if (shape == QLatin1String("plain") || shape == QLatin1String("cut short")
            || shape == QLatin1String("bytes after"))
            entries.append({name, shapes.records});
        else if (shape == QLatin1String("key twice"))
            entries += {{name, shapes.others}, {name, shapes.records}};
        else if (shape == QLatin1String("key twice, text last"))
            entries += {{name, shapes.records}, {name, text("none")}};
        else if (shape == QLatin1String("tagged array"))
            entries.append({name, tagged(1000, shapes.records)});
        else if (shape == QLatin1String("no array"))
            entries.append({name, mapOf({{text("a"), shapes.records}})});
        else if (shape == QLatin1String("nested deep"))
            // Deep enough that the file is read again whole, which still decodes it.
            entries.append({name,
                            arrayOf({mapOf({{text("nam"), text("Deep")},
                                            {text("name"), text("Deep")},
                                            {text("file"), text("deepfile")},
                                            {text("not"), text("deep")},
                                            {text("deep"), nested(1010, text("d"))}}),
                                     preset("Calm", "1")})});
        else if (shape == QLatin1String("key that is no text"))
            entries += {{tagged(32, name), shapes.others}, {item(QCborValue(1)), shapes.records}};
    }
    entries.append({text("version"), text("1")});
    // For "nested deep" the store map, the array, the record and 1010 arrays make 1013 levels,
    // which is below the 1024 reached in sameAsWholeObject_data().
    const QByteArray bytes = mapOf(entries);
    if (shape == QLatin1String("cut short"))
        return bytes.chopped(5);
    if (shape == QLatin1String("bytes after"))
        return bytes + "\xff\xff";
    return bytes;
}

} // namespace

void TestReadArrays::storesReadAsFromWholeObject_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QByteArray>("bytes");

    const QStringList shapes = {"plain",        "key twice", "key twice, text last",
                                "tagged array", "no array",  "key that is no text",
                                "nested deep",  "cut short", "bytes after"};
    // The history file holds three arrays, so for this store a shape is applied to three keys in
    // one file.
    const QList<QPair<QString, QStringList>> stores = {
            {"presets", {"presets"}},
            {"programs", {"programs"}},
            {"clients", {"clients"}},
            {"history", {"history", "presets", "programs"}},
    };
    for (const auto &[store, keys] : stores) {
        for (const QString &shape : shapes)
            QTest::addRow("%s, %s", qPrintable(store), qPrintable(shape))
                    << store << fileOfShape(shape, keys);
        QTest::addRow("%s, not CBOR", qPrintable(store)) << store << QByteArray("\xff\x01");
    }
}

void TestReadArrays::storesReadAsFromWholeObject()
{
    QFETCH(QString, store);
    QFETCH(QByteArray, bytes);
    const QString path = dataPath + store + QStringLiteral(".dat");
    // What the reads may warn of: an undecodable file kept aside, clients given new history
    // file names, a download that is no preset store.
    MessageCatcher catcher(QRegularExpression(
            QStringLiteral("Unreadable data file|history file name|Not a preset store")));

    // Takes one of four forms, each filling a fresh store and writing it out again. With
    // throughFile set, the content argument is not used: the store reads the file, which therefore
    // has to be written first.
    Written written;
    if (store == QLatin1String("presets")) {
        written = [&path](const QByteArray &content, bool throughFile) {
            Presets presets;
            presets.initBase(path);
            if (throughFile) {
                presets.readBase();
            } else {
                bool decoded = false;
                const QJsonObject json = StoreFile::decode(content, &decoded);
                // Does by hand what readBase() is expected to do: without an array under "presets"
                // the store is not touched, and what is compared is a store that has read nothing.
                if (decoded && json.value(QStringLiteral("presets")).isArray())
                    presets.readDB(json);
            }
            QJsonObject json;
            presets.writeDB(json);
            return json;
        };
    } else if (store == QLatin1String("programs")) {
        written = [this](const QByteArray &content, bool throughFile) {
            Programs programs;
            programs.initBase(dataPath);
            if (throughFile)
                programs.readBase();
            else
                programs.read(StoreFile::decode(content));
            QJsonObject json;
            programs.write(json);
            return json;
        };
    } else if (store == QLatin1String("clients")) {
        written = [this](const QByteArray &content, bool throughFile) {
            Clients clients;
            clients.initBase(dataPath);
            if (throughFile)
                clients.readBase();
            else
                clients.read(StoreFile::decode(content));
            QJsonObject json;
            clients.write(json);
            return withoutFileNames(json);
        };
    } else {
        written = [this](const QByteArray &content, bool throughFile) {
            History history;
            // The stores are told their place in different ways: Presets takes the full path,
            // Programs and Clients the folder, and History a path without the ending. They all
            // have to arrive at the one file written below.
            history.setFilename(dataPath + QStringLiteral("history"));
            if (throughFile)
                history.readBase();
            else
                history.readBaseMem(StoreFile::decode(content));
            QJsonObject json;
            history.saveBaseMem(json);
            return json;
        };
    }

    // The reading from memory goes first, while the folder has no file yet. Its warnings are then
    // put aside and the catcher cleared, so that those of the second reading stand alone.
    const QJsonObject expected = written(bytes, false);
    const QStringList expectedWarnings = catcher.lines(QtWarningMsg);
    catcher.clear();
    QVERIFY(writeFileBytes(path, bytes));
    const QJsonObject read = written(bytes, true);
    QCOMPARE(compact(read), compact(expected));
    QCOMPARE(StoreFile::encode(read), StoreFile::encode(expected));

    // The reading through the file warns as the reading of the object does, and also of the
    // file kept aside when it does not decode, and of a refused preset store; a client's new
    // file name is random.
    QStringList warnings = catcher.lines(QtWarningMsg);
    bool decoded = false;
    // Decoded once more because the lambdas do not pass on whether it worked, and the warnings to
    // expect depend on it.
    const QJsonObject json = StoreFile::decode(bytes, &decoded);
    // Position matters: the notice of the file kept aside comes first, the refusal by the preset
    // store last. For a preset file cut short both are taken off, and the rest has to equal the
    // warnings from memory.
    if (!decoded)
        QVERIFY(warnings.takeFirst().contains(QStringLiteral("kept aside")));
    if (store == QLatin1String("presets") && !(decoded && json.value(store).isArray()))
        QVERIFY(warnings.takeLast().contains(QStringLiteral("Not a preset store")));
    const QRegularExpression newName(QStringLiteral("and gets the new name .*"));
    // replaceInStrings() changes the list it is called on, hence the copy of the constant one.
    // Only the random name at the end is cut off; which client was renamed, and why, still has to
    // match.
    QCOMPARE(warnings.replaceInStrings(newName, QString()),
             QStringList(expectedWarnings).replaceInStrings(newName, QString()));
    // Takes away the data file and also any copy kept aside, so that the next row starts with an
    // empty folder.
    for (const QString &name : QDir(dataPath).entryList(QDir::Files))
        QVERIFY(QFile::remove(dataPath + name));
}

void TestReadArrays::refusedPresetsKeepTheirRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");

    const QByteArray records = arrayOf({preset("Calm", "1")});
    QTest::newRow("a store") << store(records) << true;
    QTest::newRow("a tagged array") << mapOf({{text("presets"), tagged(1000, records)}}) << true;
    // The hard case for a store that reads record by record: the array is complete and valid, and
    // only the entry after it makes it void. The old records may not be given up before the end of
    // the file is known.
    QTest::newRow("array before a text of the same key")
            << mapOf({{text("presets"), records}, {text("presets"), text("none")}}) << false;
    QTest::newRow("a key of bytes")
            << mapOf({{item(QCborValue(QByteArray("presets"))), records}}) << false;
    QTest::newRow("a map") << mapOf({{text("presets"), mapOf({{text("a"), records}})}}) << false;
    QTest::newRow("cut short") << store(records).chopped(3) << false;
}

void TestReadArrays::refusedPresetsKeepTheirRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    // The message becomes a duty as well as a permission: the test fails if it does not come. Rows
    // that are taken announce nothing, so a warning there fails through init().
    if (!taken)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Not a preset store")));

    Presets presets;
    // The item named "Kept" is made first and yet looked for with last() below, so the test counts
    // on createItem() putting the second item before it.
    presets.createItem();
    presets.items[0].setNameText(QStringLiteral("Kept"));
    presets.createItem();
    // Set to a value other than 0, so that a cursor put back by a successful reading can be told
    // from one left alone by a refused one.
    presets.cursor = 1;
    presets.setFilterText(QStringLiteral("e"));
    QCOMPARE(presets.readBaseMem(bytes), taken);
    QCOMPARE(presets.count, taken ? 1 : 2);
    QCOMPARE(presets.cursor, taken ? 0 : 1);
    // The filter text belongs to the user and not to the records, so it stays in both cases, while
    // count and cursor follow the new records.
    QCOMPARE(presets.filterText, QStringLiteral("e"));
    QCOMPARE(presets.items.last().getNameText(),
             taken ? QStringLiteral("Calm") : QStringLiteral("Kept"));
}

// Needs no display, as the application object it makes has no GUI. The include after it brings in
// the moc output for the class, which has to be compiled here because the class is declared in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestReadArrays)
#include "tst_readarrays.moc"
