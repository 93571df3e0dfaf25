#include "codes.h"
#include "storefile.h"
#include "testsupport.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

QJsonObject sampleObject()
{
    // Numbers are text, as in the stores. The non-ASCII name tests the text encoding, and the
    // empty record and nested array test the structure.
    QJsonObject record{{"nam", "Café ß"}, {"ver", "3"}, {"tim", "-61"}};
    return QJsonObject{{"version", "1"},
                       {"presets", QJsonArray{record, QJsonObject{}}},
                       {"nested", QJsonObject{{"a", QJsonArray{"x", "y"}}}}};
}

QStringList asideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
}

// What the fast readings of a stamp text, as a stamp and as a stamp kept in its text form, do
// differently from the general parser in the same format; empty when they agree.
QString disagreement(const QString &text, const QString &format)
{
    // Qt's parser is the reference: whatever it decides is right, including which texts it
    // refuses.
    const QDateTime general = QDateTime::fromString(text, format);
    // The field starts with a valid stamp, so a reading that merely left it alone on bad text
    // would show up as a disagreement.
    QDateTime read = QDateTime::currentDateTime();
    StoreFile::readStamp(QJsonObject{{"cre", text}}, QStringLiteral("cre"), read, format);
    const auto shown = [](const QDateTime &stamp) {
        return stamp.isValid() ? stamp.toString(u"yyyy-MM-dd hh:mm:ss.zzz t")
                               : QStringLiteral("unset");
    };
    // Both must agree on whether there is a stamp at all, and then on the moment it names.
    if (read.isValid() != general.isValid() || read != general) {
        return QStringLiteral("\"%1\" in %2 read as %3, general parser %4")
                .arg(text, format, shown(read), shown(general));
    }
    // The second path goes from text to text without handing out a stamp. It must give what
    // formatting the parsed stamp gives, which is empty text where the parser finds none.
    const QString kept = StoreFile::stampTextFromText(text, format);
    if (kept != StoreFile::stampText(general, format))
        return QStringLiteral("\"%1\" in %2 kept as \"%3\"").arg(text, format, kept);
    return {};
}

} // namespace

class TestStoreFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void encodeDecodeRoundTrip();
    void encodingIsCborMapOfTextStrings();
    void decodeBadBytes_data();
    void decodeBadBytes();
    void decodesToMapAgreesWithDecode_data();
    void decodesToMapAgreesWithDecode();
    void fileStateTellsAWrite();
    void readInt_data();
    void readInt();
    void readText();
    void workTime_data();
    void workTime();
    void stamp_data();
    void stamp();
    void stampAgreesWithGeneralParser_data();
    void stampAgreesWithGeneralParser();
    void stampWithBadCharacterAgreesWithGeneralParser_data();
    void stampWithBadCharacterAgreesWithGeneralParser();
    void mutatedStampsAgreeWithGeneralParser_data();
    void mutatedStampsAgreeWithGeneralParser();
    void codeTables();
    void writeThenRead();
    void writeToMissingFolderFails();
    void writeErrorKeepsOldFile();
    void saveRemovesLeftoversOfInterruptedSave();
    void readMissingFile();
    void corruptFileKeptAside();
    void emptyFileNotKeptAside();
    void sameBytesKeptAsideOnce();
};

void TestStoreFile::init()
{
    // Tests that expect a warning call ignoreMessage first. That also makes them fail if the
    // warning does not come, so both its absence and its surplus are noticed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestStoreFile::encodeDecodeRoundTrip()
{
    // Starts as false, so the check below proves that decode sets it.
    bool decoded = false;
    const QJsonObject object = sampleObject();
    QCOMPARE(StoreFile::decode(StoreFile::encode(object), &decoded), object);
    QVERIFY(decoded);
    // An empty object encodes to a valid map. Since decode also returns an empty object on
    // failure, the flag is the only way to tell the two apart.
    QCOMPARE(StoreFile::decode(StoreFile::encode(QJsonObject()), &decoded), QJsonObject());
    QVERIFY(decoded);
}

void TestStoreFile::encodingIsCborMapOfTextStrings()
{
    // Qt's CBOR reader is used here instead of StoreFile::decode, so an error made the same way in
    // both directions cannot hide.
    const QCborValue value = QCborValue::fromCbor(StoreFile::encode(sampleObject()));
    QVERIFY(value.isMap());
    const QCborValue name = value.toMap()
                                    .value(QStringLiteral("presets"))
                                    .toArray()
                                    .at(0)
                                    .toMap()
                                    .value(QStringLiteral("nam"));
    // Names must be CBOR text strings and not byte strings; the accented letters would show a
    // wrong encoding.
    QVERIFY(name.isString());
    QCOMPARE(name.toString(), QStringLiteral("Café ß"));
    // Keys stand in ascending order.
    const QCborMap map = value.toMap();
    // A QCborMap keeps its entries in the order they were read, so walking through it shows the
    // order in the bytes. The sample lists its keys the other way round.
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.append(it.key().toString());
    QCOMPARE(keys, QStringList({"nested", "presets", "version"}));
}

void TestStoreFile::decodeBadBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray valid = StoreFile::encode(sampleObject());
    QByteArray random(512, Qt::Uninitialized);
    // A fixed seed keeps this row the same on each run.
    QRandomGenerator generator(42);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    random[0] = char(0xff); // a break code: never a valid first byte
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random") << random;
    // Cutting a valid encoding in half leaves a good start with a missing end, so decode must not
    // hand out the part it could read.
    QTest::newRow("truncated") << valid.left(valid.size() / 2);
    // This row and the next are well-formed CBOR, but their top level is no map, and decode
    // refuses that too.
    QTest::newRow("array") << QCborValue(QCborArray{1, 2}).toCbor();
    QTest::newRow("text") << QCborValue(QStringLiteral("presets")).toCbor();
}

void TestStoreFile::decodeBadBytes()
{
    QFETCH(QByteArray, bytes);
    // Starts as true, so decode has to clear it for each of the rows.
    bool decoded = true;
    QCOMPARE(StoreFile::decode(bytes, &decoded), QJsonObject());
    QVERIFY(!decoded);
}

void TestStoreFile::decodesToMapAgreesWithDecode_data()
{
    decodeBadBytes_data();
    const QByteArray valid = StoreFile::encode(sampleObject());
    QTest::newRow("valid") << valid;
    QTest::newRow("valid with bytes after it") << valid + QByteArray("\x01\x02", 2);
    QTest::newRow("empty map") << StoreFile::encode(QJsonObject());
    // Each shorter head of a valid store, and each with one byte changed.
    for (int length = 1; length < valid.size(); length += 7)
        QTest::addRow("cut to %d bytes", length) << valid.left(length);
    for (int at = 0; at < valid.size(); at += 5) {
        QByteArray changed = valid;
        changed[at] = char(changed.at(at) ^ 0x5a);
        QTest::addRow("byte %d changed", at) << changed;
    }
}

void TestStoreFile::decodesToMapAgreesWithDecode()
{
    QFETCH(QByteArray, bytes);
    bool decoded = false;
    StoreFile::decode(bytes, &decoded);
    QCOMPARE(StoreFile::decodesToMap(bytes), decoded);
}

void TestStoreFile::fileStateTellsAWrite()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("store.dat"));
    QVERIFY(!StoreFile::fileState(path).isValid());
    QVERIFY(StoreFile::writeFile(path, sampleObject()));
    const StoreFile::FileState written = StoreFile::fileState(path);
    QVERIFY(written.isValid());
    QCOMPARE(written.path, path);
    QCOMPARE(StoreFile::fileState(path), written);
    // Reading leaves it; the same bytes written again within the same moment do not.
    QJsonObject json;
    QVERIFY(StoreFile::readFile(path, json));
    QCOMPARE(StoreFile::fileState(path), written);
    QVERIFY(StoreFile::writeFile(path, sampleObject()));
    QVERIFY(StoreFile::fileState(path) != written);
    QVERIFY(QFile::remove(path));
    QVERIFY(!StoreFile::fileState(path).isValid());
}

void TestStoreFile::readInt_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("expected");
    // This is the return value of readInt. It tells whether the key held a string, not whether the
    // string was a number.
    QTest::addColumn<bool>("wasString");
    QTest::newRow("decimal") << QJsonValue("12") << 12 << true;
    QTest::newRow("negative") << QJsonValue("-3") << -3 << true;
    // The whole text must be a number; 12 is not taken from the front, and the field keeps its 77.
    QTest::newRow("trailing text") << QJsonValue("12abc") << 77 << true;
    // This is 2 to the power 32, which would turn into 0 if it were cut down to 32 bits. The next
    // two rows stand on either side of the largest int.
    QTest::newRow("overflow") << QJsonValue("4294967296") << 77 << true;
    QTest::newRow("just above int") << QJsonValue("2147483648") << 77 << true;
    QTest::newRow("largest int") << QJsonValue("2147483647") << 2147483647 << true;
    // Only base ten is read, so this gives neither 16 nor 0.
    QTest::newRow("hex") << QJsonValue("0x10") << 77 << true;
    QTest::newRow("empty") << QJsonValue("") << 77 << true;
    // Real JSON numbers are refused, because the stores keep numbers as text.
    QTest::newRow("JSON number") << QJsonValue(5) << 77 << false;
    QTest::newRow("bool") << QJsonValue(true) << 77 << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 77 << false;
}

void TestStoreFile::readInt()
{
    QFETCH(QJsonValue, stored);
    QFETCH(int, expected);
    QFETCH(bool, wasString);
    // No row's text or a wrapped form of it comes to 77, so finding 77 afterwards means the field
    // was left alone.
    int field = 77;
    QCOMPARE(StoreFile::readInt(QJsonObject{{"ver", stored}}, QStringLiteral("ver"), field),
             wasString);
    QCOMPARE(field, expected);

    int untouched = 77;
    // A missing key behaves like a value of the wrong type: false, and no change.
    QVERIFY(!StoreFile::readInt(QJsonObject(), QStringLiteral("ver"), untouched));
    QCOMPARE(untouched, 77);
}

void TestStoreFile::readText()
{
    QString field = QStringLiteral("old");
    QVERIFY(!StoreFile::readText(QJsonObject{{"nam", 5}}, QStringLiteral("nam"), field));
    QCOMPARE(field, QStringLiteral("old"));
    // An empty string is a value like any other and replaces the old text; only a value that is no
    // string is skipped.
    QVERIFY(StoreFile::readText(QJsonObject{{"nam", ""}}, QStringLiteral("nam"), field));
    QCOMPARE(field, QString(""));
}

// Work times are minutes since midnight, kept as text. Numbers from 0 to 1439 give a time, other
// numbers make the field invalid, and text that is no number leaves the field as it was.
void TestStoreFile::workTime_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("writtenBack");
    // The field starts at 0:05 so that "unchanged" shows as "5".
    QTest::newRow("90") << QJsonValue("90") << true << "90";
    QTest::newRow("0") << QJsonValue("0") << true << "0";
    // The last minute of the day: 23 times 60 plus 59. One more, in the next row, is no time of
    // day any longer.
    QTest::newRow("1439") << QJsonValue("1439") << true << "1439";
    QTest::newRow("1440") << QJsonValue("1440") << false << "-61";
    // Any number out of range is written back as -61, the one text for "no time"; the -5 itself is
    // not preserved.
    QTest::newRow("-5") << QJsonValue("-5") << false << "-61";
    QTest::newRow("-61") << QJsonValue("-61") << false << "-61";
    QTest::newRow("abc keeps") << QJsonValue("abc") << true << "5";
    // A JSON number is skipped although 90 would be in range, as readInt does.
    QTest::newRow("number keeps") << QJsonValue(90) << true << "5";
}

void TestStoreFile::workTime()
{
    QFETCH(QJsonValue, stored);
    QFETCH(bool, valid);
    QFETCH(QString, writtenBack);
    QTime field(0, 5);
    StoreFile::readWorkTime(QJsonObject{{"tim", stored}}, QStringLiteral("tim"), field);
    QCOMPARE(field.isValid(), valid);
    QCOMPARE(StoreFile::workTimeText(field), writtenBack);
    // The marker in the other direction: an invalid QTime gives -61, which reads back as invalid.
    QCOMPARE(StoreFile::workTimeMinutes(QTime()), -61);
    // 90 minutes are one hour and thirty minutes.
    QCOMPARE(StoreFile::workTimeFromMinutes(90), QTime(1, 30));
}

void TestStoreFile::stamp_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("writtenBack");
    QTest::newRow("valid") << "05.03.2024 10:07" << true << "05.03.2024 10:07";
    // The shape is right but February has no day 31. The field becomes invalid and is written back
    // as empty text; it is not moved on to March.
    QTest::newRow("no such day") << "31.02.2024 10:00" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("other format") << "2024-03-05 10:07" << false << "";
    QTest::newRow("letter in the year") << "27.10.2u24 02:30" << false << "";
    // A sign in front of digits would pass an ordinary number conversion, so each place of the
    // year has to be checked for a digit.
    QTest::newRow("sign in the year") << "27.10.-024 02:30" << false << "";
}

void TestStoreFile::stamp()
{
    QFETCH(QString, stored);
    QFETCH(bool, valid);
    QFETCH(QString, writtenBack);
    QDateTime field = QDateTime::currentDateTime();
    // The result is true even for text that names no stamp, since the key held a string. Unlike
    // readInt, bad text clears the field instead of keeping it. No format is passed, so the
    // default one is tested here.
    QVERIFY(StoreFile::readStamp(QJsonObject{{"cre", stored}}, QStringLiteral("cre"), field));
    QCOMPARE(field.isValid(), valid);
    QCOMPARE(StoreFile::stampText(field), writtenBack);
}

void TestStoreFile::stampAgreesWithGeneralParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    // The stamp the text stands for, in local time; invalid where it names none.
    QTest::addColumn<QDateTime>("stamp");
    const QString record = StoreFile::recordStampFormat;
    const QString machine = StoreFile::machineStampFormat;
    const QString log = StoreFile::logStampFormat;
    // An invalid stamp stands for "must be refused" in the expected column.
    const QDateTime none;
    // 2024 is a leap year and 2023 is not, so this row and the next differ only in whether the day
    // exists.
    QTest::newRow("record") << "29.02.2024 23:59" << record
                            << QDateTime(QDate(2024, 2, 29), QTime(23, 59));
    QTest::newRow("record, no leap day") << "29.02.2023 10:00" << record << none;
    QTest::newRow("record, hour 24") << "01.01.2024 24:00" << record << none;
    QTest::newRow("record, minute 60") << "01.01.2024 10:60" << record << none;
    QTest::newRow("record, zero day") << "00.01.2024 10:00" << record << none;
    QTest::newRow("record, letters") << "0a.01.2024 10:00" << record << none;
    // The day needs both digits; a single one also moves all that follows out of its fixed
    // position.
    QTest::newRow("record, short day") << "5.03.2024 10:07" << record << none;
    QTest::newRow("record, wrong separator") << "05-03-2024 10:07" << record << none;
    QTest::newRow("record, trailing space") << "05.03.2024 10:07 " << record << none;
    QTest::newRow("machine") << "05.03.2024 10:07:59" << machine
                             << QDateTime(QDate(2024, 3, 5), QTime(10, 7, 59));
    QTest::newRow("machine, second 60") << "05.03.2024 10:07:60" << machine << none;
    // Each format takes only its own length: a text without seconds is no machine stamp, and one
    // without milliseconds is no log stamp.
    QTest::newRow("machine, record text") << "05.03.2024 10:07" << machine << none;
    QTest::newRow("log") << "05.03.2024 10:07:59.123" << log
                         << QDateTime(QDate(2024, 3, 5), QTime(10, 7, 59, 123));
    QTest::newRow("log, comma") << "05.03.2024 10:07:59,123" << log << none;
    QTest::newRow("log, machine text") << "05.03.2024 10:07:59" << log << none;
}

void TestStoreFile::stampAgreesWithGeneralParser()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QDateTime, stamp);
    // The current time is valid, so rows that expect no stamp prove that the field was cleared.
    QDateTime field = QDateTime::currentDateTime();
    QVERIFY(StoreFile::readStamp(QJsonObject{{"cre", text}}, QStringLiteral("cre"), field, format));
    // The outcome is checked against the hand-written value first and against Qt's parser
    // afterwards. The first would catch a change in the parser itself, the second a quick path
    // that strays from it.
    QCOMPARE(field.isValid(), stamp.isValid());
    if (stamp.isValid())
        QCOMPARE(field, stamp);
    // The quick path for the fixed positions decides as the general parser does.
    const QDateTime expected = QDateTime::fromString(text, format);
    QCOMPARE(field.isValid(), expected.isValid());
    QCOMPARE(field, expected);
}

void TestStoreFile::stampWithBadCharacterAgreesWithGeneralParser_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    // Day 5 of a month has no clock change in any zone, nor has any day a digit turns it into.
    const QList<std::pair<QString, QString>> samples = {
            {QStringLiteral("05.03.2024 10:07"), StoreFile::recordStampFormat},
            {QStringLiteral("05.03.2024 10:07:59"), StoreFile::machineStampFormat},
            {QStringLiteral("05.03.2024 10:07:59.123"), StoreFile::logStampFormat},
    };
    // A letter, the signs, a space, digits that put a number out of range, a separator, and
    // digits of other scripts (Arabic-Indic three, fullwidth one).
    const QString replacements = QStringLiteral("u+- 90.:\u0663\uFF11");
    // Each sample is tried with each replacement at each position. The 16-character record stamp
    // gives 160 combinations, less the 9 in which the character is already there: 151 rows.
    for (const auto &[sample, format] : samples) {
        for (int position = 0; position < sample.size(); ++position) {
            for (const QChar replacement : replacements) {
                // Putting in the same character would only repeat the valid sample.
                if (replacement == sample.at(position))
                    continue;
                QString text = sample;
                text[position] = replacement;
                // The row name gives the code point as a number, so it stays readable for
                // characters outside ASCII.
                QTest::addRow("%s, U+%04X at %d", qPrintable(format), replacement.unicode(), position)
                        << text << format;
            }
        }
    }
    const QString record = StoreFile::recordStampFormat;
    // These rows have digits and separators in all the right places and differ only in range, so a
    // check of the characters alone cannot decide them.
    QTest::newRow("day 32") << "32.01.2024 10:00" << record;
    QTest::newRow("month 13") << "05.13.2024 10:00" << record;
    QTest::newRow("month 0") << "05.00.2024 10:00" << record;
    // QDate knows no year 0, while year 1 is a proper year, so the two rows lie on either side of
    // that limit.
    QTest::newRow("year 0") << "05.03.0000 10:00" << record;
    QTest::newRow("year 1") << "05.03.0001 10:00" << record;
    QTest::newRow("31 April") << "31.04.2024 10:00" << record;
}

void TestStoreFile::stampWithBadCharacterAgreesWithGeneralParser()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    const QString difference = disagreement(text, format);
    // The description is the failure message, so a failing row shows the text, the format and both
    // readings.
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestStoreFile::mutatedStampsAgreeWithGeneralParser_data()
{
    QTest::addColumn<QByteArray>("zone");
    // Berlin first: the stamp layer learns per day whether the local clock changes, and a day
    // learnt in a zone without changes would be wrong in one with them.
    QTest::newRow("Europe/Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("UTC") << QByteArray("UTC");
}

void TestStoreFile::mutatedStampsAgreeWithGeneralParser()
{
    QFETCH(QByteArray, zone);
    // The object has to live for the whole test, because the parser and the quick reading both
    // work in local time.
    const LocalTimeZone local(zone);
    if (!local.isActive())
        QSKIP("The system does not know the time zone");
    const QStringList formats = {StoreFile::recordStampFormat, StoreFile::machineStampFormat,
                                 StoreFile::logStampFormat};
    // Digits are frequent so that many edits still give a plausible stamp; the separators, signs,
    // letters and the non-ASCII digit aim at the character checks.
    const QString characters = QStringLiteral("0123456789 +-.:,ua\u0663");
    // The fixed seed makes each run go through the same texts, so a reported disagreement comes
    // back for debugging.
    QRandomGenerator random(1102);
    // These limits keep the year at four digits or fewer, which the pattern yyyy pads to exactly
    // four.
    const qint64 firstDay = QDate(1, 1, 1).toJulianDay();
    const qint64 lastDay = QDate(9999, 12, 31).toJulianDay();
    for (int round = 0; round < 3000; ++round) {
        const QString &format = formats.at(random.bounded(3));
        // Every other stamp falls in the last week of March or October, where the clocks
        // change, at night.
        QDate date;
        QTime time;
        if (round % 2 == 0) {
            // The upper bound is excluded, hence the added day: without it the last day of 9999
            // could never be drawn.
            date = QDate::fromJulianDay(random.bounded(firstDay, lastDay + 1));
            time = QTime(random.bounded(24), random.bounded(60), random.bounded(60),
                         random.bounded(1000));
        } else {
            // Days 25 to 31 exist in both months, so the date is valid, and the last Sunday always
            // falls among them.
            date = QDate(random.bounded(1970, 2040), random.bounded(2) ? 3 : 10,
                         random.bounded(25, 32));
            // Hours 1 to 3 surround the change. In Berlin the hour from 2 to 3 is missing in March
            // and comes twice in October, where a quick reading can most easily differ from the
            // parser.
            time = QTime(random.bounded(1, 4), random.bounded(60), random.bounded(60),
                         random.bounded(1000));
        }
        // The date and the space after it take 11 characters, so mid(11) leaves the time part of
        // the format. Parts the format does not name, such as seconds in a record stamp, are
        // dropped.
        QString text = date.toString(u"dd.MM.yyyy") + u' ' + time.toString(format.mid(11));
        // Up to three edits; with none the stamp stays valid.
        for (int edit = random.bounded(4); edit > 0; --edit) {
            const QChar character = characters.at(random.bounded(int(characters.size())));
            // The text cannot run empty: the shortest has 16 characters and at most three are
            // removed.
            const int position = random.bounded(int(text.size()));
            // Two of six draws change the length and four replace a character. Replacing is
            // favoured because a text of the right length gets past a length check and reaches the
            // checks of the single positions.
            switch (random.bounded(6)) {
            case 0:
                text.remove(position, 1);
                break;
            case 1:
                text.insert(position, character);
                break;
            default:
                text[position] = character;
                break;
            }
        }
        const QString difference = disagreement(text, format);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestStoreFile::codeTables()
{
    // A refused word must leave the code alone, which the 9 shows.
    int code = 9;
    // Words are matched exactly; this one lacks the capital letter and is refused.
    QVERIFY(!StoreFile::recordTypeFromWord(QStringLiteral("preset"), code));
    QCOMPARE(code, 9);
    QVERIFY(StoreFile::recordTypeFromWord(QStringLiteral("PresetNote"), code));
    QCOMPARE(code, int(RecordType::PresetNote));
    // A code without a word gives empty text, not an error.
    QCOMPARE(StoreFile::recordTypeWord(7), QString());
    QCOMPARE(StoreFile::machineClassWord(1), QStringLiteral("W4"));
    QCOMPARE(StoreFile::machineClassWord(2), QString());
    QCOMPARE(StoreFile::originFromWord(QStringLiteral("DNA List")), 1);
    // The origin lookup has no success flag; a word without an entry of its own simply comes out
    // as 0.
    QCOMPARE(StoreFile::originFromWord(QStringLiteral("fscan")), 0);
    QCOMPARE(StoreFile::storeWord(PresetType::Genuine), QStringLiteral("Legitimate"));
    // Two types share one word, so the difference between Genuine and Duplicate is lost once
    // written; reading the word back cannot restore it.
    QCOMPARE(StoreFile::storeWord(PresetType::Duplicate), QStringLiteral("Legitimate"));
    QCOMPARE(StoreFile::storeFromWord(QStringLiteral("General")), int(PresetType::General));
    // The case matters here too: the lower-case word is not recognised and falls back to Genuine,
    // while the line above finds General.
    QCOMPARE(StoreFile::storeFromWord(QStringLiteral("general")), int(PresetType::Genuine));
}

void TestStoreFile::writeThenRead()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("presets.dat"));
    QVERIFY(StoreFile::writeFile(path, sampleObject()));
    // The file holds the encoding and nothing else, with no header or trailer around it.
    QCOMPARE(readFileBytes(path), StoreFile::encode(sampleObject()));
    QJsonObject object;
    bool decoded = false;
    QVERIFY(StoreFile::readFile(path, object, &decoded));
    QVERIFY(decoded);
    QCOMPARE(object, sampleObject());
    // Reading a good file must leave no copy behind.
    QVERIFY(asideFiles(folder.path()).isEmpty());
}

void TestStoreFile::writeToMissingFolderFails()
{
    QTemporaryDir folder;
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    // The folder is not made on the way: writing reports failure, and creating the folder is up to
    // the caller.
    QVERIFY(!StoreFile::writeFile(folder.filePath(QStringLiteral("missing/x.dat")), sampleObject()));
}

void TestStoreFile::writeErrorKeepsOldFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("programs.dat"));
    const QByteArray old = StoreFile::encode(QJsonObject{{"version", "1"}});
    QVERIFY(writeFileBytes(path, old));
    // What an interrupted earlier save left may hold newer content than the store: only a
    // save that succeeds removes it.
    const QString leftover = path + QStringLiteral(".AbCdEf");
    // The name has the form of a save's temporary file, a dot and six letters, so a successful
    // save would delete it.
    QVERIFY(writeFileBytes(leftover, old));

    QJsonObject large = sampleObject();
    // 4096 characters of padding against a cap of 1024 bytes make the write fail part way, after
    // the file could be opened.
    large[QStringLiteral("padding")] = QString(4096, QLatin1Char('x'));
    bool written = true;
    {
        // The block limits the cap to this one save, so the reads and checks after it work
        // normally.
        WriteSizeCap cap(1024);
        QVERIFY(cap.isActive());
        QTest::ignoreMessage(QtWarningMsg, writeFailedWarning(path));
        written = StoreFile::writeFile(path, large);
    }
    QVERIFY(!written);
    QCOMPARE(readFileBytes(path), old);
    // The list is exact: the failed save cleaned up its own temporary file and left the older
    // leftover alone.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({"programs.dat", "programs.dat.AbCdEf"}));
}

namespace {

// What a save killed between linking its temporary file and the rename leaves: the store's
// name, a dot and six letters, with complete content.
const QStringList leftovers = {"presets.dat.AbCdEf", "presets.dat.zzzzzz"};
// Everything else beside the store stays, however close its name.
const QStringList keptBeside = {
        "presets.dat.unreadable-20240301-101500", // a copy kept aside for the person
        "presets.dat.Ab1dEf",                     // a digit: no temporary file of the save has one
        "presets.dat.AbCdE",
        "presets.dat.AbCdEfG",
        "presets.dat.bak",
        "PRESETS.DAT.AbCdEf", // another name on a file system that minds case
        "genpresets.dat.AbCdEf",
        "xpresets.dat.AbCdEf",
        "presets.dat",
};

// Each file gets valid store content, so what is deleted later can depend only on the name.
void writeBeside(const QTemporaryDir &folder, const QStringList &names)
{
    for (const QString &name : names)
        QVERIFY(writeFileBytes(folder.filePath(name),
                               StoreFile::encode(QJsonObject{{"version", "1"}})));
}

} // namespace

void TestStoreFile::saveRemovesLeftoversOfInterruptedSave()
{
    QTemporaryDir folder;
    // Leftovers and lookalikes stand side by side, so one save has to tell them apart.
    writeBeside(folder, leftovers + keptBeside);
    // A folder of that form is no file the save made.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("presets.dat.Folder")));
    const QString other = folder.filePath(QStringLiteral("programs.dat"));
    // The clean-up belongs to the store being saved; otherwise saving one store could delete the
    // temporary file of another.
    QVERIFY(StoreFile::writeFile(other, sampleObject()));
    // Saving another store leaves this one's leftovers.
    for (const QString &name : leftovers)
        QVERIFY2(QFile::exists(folder.filePath(name)), qPrintable(name));

    const QString path = folder.filePath(QStringLiteral("presets.dat"));
    QVERIFY(StoreFile::writeFile(path, sampleObject()));
    // The list of kept names includes the store itself with old content, so this shows that it was
    // replaced and not just left there.
    QCOMPARE(readFileBytes(path), StoreFile::encode(sampleObject()));
    for (const QString &name : leftovers)
        QVERIFY2(!QFile::exists(folder.filePath(name)), qPrintable(name));
    for (const QString &name : keptBeside)
        QVERIFY2(QFile::exists(folder.filePath(name)), qPrintable(name));
    // "Folder" has six letters and fits the pattern of a temporary name, so only its being a
    // folder spares it.
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("presets.dat.Folder"))).isDir());
    // The save's own temporary file is gone too.
    QStringList expected = keptBeside + QStringList{"programs.dat", "presets.dat.Folder"};
    // Both lists are sorted the same way, because the order of a folder listing need not match
    // plain string order where upper and lower case are mixed.
    expected.sort();
    QStringList present = QDir(folder.path())
                                  .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                             QDir::Name);
    present.sort();
    QCOMPARE(present, expected);
}

void TestStoreFile::readMissingFile()
{
    QTemporaryDir folder;
    // The object holds an entry from before, to show that a failed read empties it and the caller
    // does not go on with old data.
    QJsonObject object{{"stale", "x"}};
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!StoreFile::readFile(folder.filePath(QStringLiteral("none.dat")), object));
    QCOMPARE(object, QJsonObject());
}

void TestStoreFile::corruptFileKeptAside()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clients.dat"));
    // The length is passed because the second byte is zero and would otherwise end the array
    // there.
    const QByteArray garbage("\xff\x00garbage that is not CBOR", 25);
    QVERIFY(writeFileBytes(path, garbage));

    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(path));
    QJsonObject object;
    bool decoded = true;
    // The return value says that the file could be read, and the flag that its content could be
    // understood. A caller needs both to tell a missing store from a damaged one.
    QVERIFY(StoreFile::readFile(path, object, &decoded));
    QVERIFY(!decoded);
    QCOMPARE(object, QJsonObject());

    const QStringList aside = asideFiles(folder.path());
    QCOMPARE(aside.size(), 1);
    QVERIFY(aside.first().startsWith(QStringLiteral("clients.dat.unreadable-")));
    const QString asidePath = folder.filePath(aside.first());
    // The copy has the original bytes unchanged, so the content could still be recovered from it.
    QCOMPARE(readFileBytes(asidePath), garbage);

    // The save that follows replaces the store, and the unreadable bytes survive it.
    QVERIFY(StoreFile::writeFile(path, sampleObject()));
    QCOMPARE(readFileBytes(asidePath), garbage);
}

void TestStoreFile::emptyFileNotKeptAside()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("work.dat"));
    // An empty file decodes to nothing as well, but it has no bytes worth keeping, so there must
    // be neither a copy nor a warning.
    QVERIFY(writeFileBytes(path, QByteArray()));
    QJsonObject object;
    QVERIFY(StoreFile::readFile(path, object));
    QVERIFY(asideFiles(folder.path()).isEmpty());
}

void TestStoreFile::sameBytesKeptAsideOnce()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clients.dat"));
    const QByteArray garbage("\xff not CBOR");
    // A copy from an earlier second, as when a read and the save after it straddle a second.
    const QString earlier = path + QStringLiteral(".unreadable-20000101-000000");
    // The copy carries a time far in the past, so the match has to be found by content; comparing
    // names or times would not find it.
    QVERIFY(writeFileBytes(earlier, garbage));
    QVERIFY(writeFileBytes(path, garbage));

    QJsonObject object;
    // No warning is announced here, so this line and the next also check that nothing is logged
    // when the bytes have been kept already.
    QVERIFY(StoreFile::readFile(path, object));
    QVERIFY(StoreFile::replaceFile(path, sampleObject()));
    // Only the older copy is there, although both the read and the replacement met the unreadable
    // bytes.
    QCOMPARE(asideFiles(folder.path()), QStringList({QFileInfo(earlier).fileName()}));

    // Other unreadable bytes get a copy of their own.
    QVERIFY(writeFileBytes(path, QByteArray("\xff other bytes")));
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(path));
    // There is no read before this one, so replaceFile must look at the old content itself before
    // overwriting it.
    QVERIFY(StoreFile::replaceFile(path, sampleObject()));
    QCOMPARE(asideFiles(folder.path()).size(), 2);
    // The first copy is untouched: a new one is added beside it and does not take its place.
    QCOMPARE(readFileBytes(earlier), garbage);
}

// Files and data are all that is tested, so this program runs without a GUI application too.
QTEST_GUILESS_MAIN(TestStoreFile)
#include "tst_storefile.moc"
