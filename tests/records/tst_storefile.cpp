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
    QJsonObject record{{"nam", "Café ß"}, {"ver", "3"}, {"tim", "-61"}};
    return QJsonObject{{"version", "1"},
                       {"presets", QJsonArray{record, QJsonObject{}}},
                       {"nested", QJsonObject{{"a", QJsonArray{"x", "y"}}}}};
}

QStringList asideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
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
    void readInt_data();
    void readInt();
    void readText();
    void workTime_data();
    void workTime();
    void stamp_data();
    void stamp();
    void stampAgreesWithGeneralParser_data();
    void stampAgreesWithGeneralParser();
    void codeTables();
    void writeThenRead();
    void writeToMissingFolderFails();
    void writeErrorKeepsOldFile();
    void readMissingFile();
    void corruptFileKeptAside();
    void emptyFileNotKeptAside();
    void sameBytesKeptAsideOnce();
};

void TestStoreFile::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestStoreFile::encodeDecodeRoundTrip()
{
    bool decoded = false;
    const QJsonObject object = sampleObject();
    QCOMPARE(StoreFile::decode(StoreFile::encode(object), &decoded), object);
    QVERIFY(decoded);
    QCOMPARE(StoreFile::decode(StoreFile::encode(QJsonObject()), &decoded), QJsonObject());
    QVERIFY(decoded);
}

void TestStoreFile::encodingIsCborMapOfTextStrings()
{
    const QCborValue value = QCborValue::fromCbor(StoreFile::encode(sampleObject()));
    QVERIFY(value.isMap());
    const QCborValue name = value.toMap()
                                    .value(QStringLiteral("presets"))
                                    .toArray()
                                    .at(0)
                                    .toMap()
                                    .value(QStringLiteral("nam"));
    QVERIFY(name.isString());
    QCOMPARE(name.toString(), QStringLiteral("Café ß"));
    // Keys stand in ascending order.
    const QCborMap map = value.toMap();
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
    QRandomGenerator generator(42);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    random[0] = char(0xff); // a break code: never a valid first byte
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random") << random;
    QTest::newRow("truncated") << valid.left(valid.size() / 2);
    QTest::newRow("array") << QCborValue(QCborArray{1, 2}).toCbor();
    QTest::newRow("text") << QCborValue(QStringLiteral("presets")).toCbor();
}

void TestStoreFile::decodeBadBytes()
{
    QFETCH(QByteArray, bytes);
    bool decoded = true;
    QCOMPARE(StoreFile::decode(bytes, &decoded), QJsonObject());
    QVERIFY(!decoded);
}

void TestStoreFile::readInt_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("wasString");
    QTest::newRow("decimal") << QJsonValue("12") << 12 << true;
    QTest::newRow("negative") << QJsonValue("-3") << -3 << true;
    QTest::newRow("trailing text") << QJsonValue("12abc") << 77 << true;
    QTest::newRow("overflow") << QJsonValue("4294967296") << 77 << true;
    QTest::newRow("just above int") << QJsonValue("2147483648") << 77 << true;
    QTest::newRow("largest int") << QJsonValue("2147483647") << 2147483647 << true;
    QTest::newRow("hex") << QJsonValue("0x10") << 77 << true;
    QTest::newRow("empty") << QJsonValue("") << 77 << true;
    QTest::newRow("JSON number") << QJsonValue(5) << 77 << false;
    QTest::newRow("bool") << QJsonValue(true) << 77 << false;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 77 << false;
}

void TestStoreFile::readInt()
{
    QFETCH(QJsonValue, stored);
    QFETCH(int, expected);
    QFETCH(bool, wasString);
    int field = 77;
    QCOMPARE(StoreFile::readInt(QJsonObject{{"ver", stored}}, QStringLiteral("ver"), field),
             wasString);
    QCOMPARE(field, expected);

    int untouched = 77;
    QVERIFY(!StoreFile::readInt(QJsonObject(), QStringLiteral("ver"), untouched));
    QCOMPARE(untouched, 77);
}

void TestStoreFile::readText()
{
    QString field = QStringLiteral("old");
    QVERIFY(!StoreFile::readText(QJsonObject{{"nam", 5}}, QStringLiteral("nam"), field));
    QCOMPARE(field, QStringLiteral("old"));
    QVERIFY(StoreFile::readText(QJsonObject{{"nam", ""}}, QStringLiteral("nam"), field));
    QCOMPARE(field, QString(""));
}

void TestStoreFile::workTime_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("writtenBack");
    // The field starts at 0:05 so that "unchanged" shows as "5".
    QTest::newRow("90") << QJsonValue("90") << true << "90";
    QTest::newRow("0") << QJsonValue("0") << true << "0";
    QTest::newRow("1439") << QJsonValue("1439") << true << "1439";
    QTest::newRow("1440") << QJsonValue("1440") << false << "-61";
    QTest::newRow("-5") << QJsonValue("-5") << false << "-61";
    QTest::newRow("-61") << QJsonValue("-61") << false << "-61";
    QTest::newRow("abc keeps") << QJsonValue("abc") << true << "5";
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
    QCOMPARE(StoreFile::workTimeMinutes(QTime()), -61);
    QCOMPARE(StoreFile::workTimeFromMinutes(90), QTime(1, 30));
}

void TestStoreFile::stamp_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("writtenBack");
    QTest::newRow("valid") << "05.03.2024 10:07" << true << "05.03.2024 10:07";
    QTest::newRow("no such day") << "31.02.2024 10:00" << false << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("other format") << "2024-03-05 10:07" << false << "";
}

void TestStoreFile::stamp()
{
    QFETCH(QString, stored);
    QFETCH(bool, valid);
    QFETCH(QString, writtenBack);
    QDateTime field = QDateTime::currentDateTime();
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
    const QDateTime none;
    QTest::newRow("record") << "29.02.2024 23:59" << record
                            << QDateTime(QDate(2024, 2, 29), QTime(23, 59));
    QTest::newRow("record, no leap day") << "29.02.2023 10:00" << record << none;
    QTest::newRow("record, hour 24") << "01.01.2024 24:00" << record << none;
    QTest::newRow("record, minute 60") << "01.01.2024 10:60" << record << none;
    QTest::newRow("record, zero day") << "00.01.2024 10:00" << record << none;
    QTest::newRow("record, letters") << "0a.01.2024 10:00" << record << none;
    QTest::newRow("record, short day") << "5.03.2024 10:07" << record << none;
    QTest::newRow("record, wrong separator") << "05-03-2024 10:07" << record << none;
    QTest::newRow("record, trailing space") << "05.03.2024 10:07 " << record << none;
    QTest::newRow("machine") << "05.03.2024 10:07:59" << machine
                             << QDateTime(QDate(2024, 3, 5), QTime(10, 7, 59));
    QTest::newRow("machine, second 60") << "05.03.2024 10:07:60" << machine << none;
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
    QDateTime field = QDateTime::currentDateTime();
    QVERIFY(StoreFile::readStamp(QJsonObject{{"cre", text}}, QStringLiteral("cre"), field, format));
    QCOMPARE(field.isValid(), stamp.isValid());
    if (stamp.isValid())
        QCOMPARE(field, stamp);
    // The quick path for the fixed positions decides as the general parser does.
    const QDateTime expected = QDateTime::fromString(text, format);
    QCOMPARE(field.isValid(), expected.isValid());
    QCOMPARE(field, expected);
}

void TestStoreFile::codeTables()
{
    int code = 9;
    QVERIFY(!StoreFile::recordTypeFromWord(QStringLiteral("preset"), code));
    QCOMPARE(code, 9);
    QVERIFY(StoreFile::recordTypeFromWord(QStringLiteral("PresetNote"), code));
    QCOMPARE(code, int(RecordType::PresetNote));
    QCOMPARE(StoreFile::recordTypeWord(7), QString());
    QCOMPARE(StoreFile::machineClassWord(1), QStringLiteral("W4"));
    QCOMPARE(StoreFile::machineClassWord(2), QString());
    QCOMPARE(StoreFile::originFromWord(QStringLiteral("DNA List")), 1);
    QCOMPARE(StoreFile::originFromWord(QStringLiteral("fscan")), 0);
    QCOMPARE(StoreFile::storeWord(PresetType::Genuine), QStringLiteral("Legitimate"));
    QCOMPARE(StoreFile::storeWord(PresetType::Duplicate), QStringLiteral("Legitimate"));
    QCOMPARE(StoreFile::storeFromWord(QStringLiteral("General")), int(PresetType::General));
    QCOMPARE(StoreFile::storeFromWord(QStringLiteral("general")), int(PresetType::Genuine));
}

void TestStoreFile::writeThenRead()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("presets.dat"));
    QVERIFY(StoreFile::writeFile(path, sampleObject()));
    QCOMPARE(readFileBytes(path), StoreFile::encode(sampleObject()));
    QJsonObject object;
    bool decoded = false;
    QVERIFY(StoreFile::readFile(path, object, &decoded));
    QVERIFY(decoded);
    QCOMPARE(object, sampleObject());
    QVERIFY(asideFiles(folder.path()).isEmpty());
}

void TestStoreFile::writeToMissingFolderFails()
{
    QTemporaryDir folder;
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!StoreFile::writeFile(folder.filePath(QStringLiteral("missing/x.dat")), sampleObject()));
}

void TestStoreFile::writeErrorKeepsOldFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("programs.dat"));
    const QByteArray old = StoreFile::encode(QJsonObject{{"version", "1"}});
    QVERIFY(writeFileBytes(path, old));

    QJsonObject large = sampleObject();
    large[QStringLiteral("padding")] = QString(4096, QLatin1Char('x'));
    bool written = true;
    {
        WriteSizeCap cap(1024);
        QVERIFY(cap.isActive());
        QTest::ignoreMessage(QtWarningMsg, writeFailedWarning(path));
        written = StoreFile::writeFile(path, large);
    }
    QVERIFY(!written);
    QCOMPARE(readFileBytes(path), old);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"programs.dat"}));
}

void TestStoreFile::readMissingFile()
{
    QTemporaryDir folder;
    QJsonObject object{{"stale", "x"}};
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!StoreFile::readFile(folder.filePath(QStringLiteral("none.dat")), object));
    QCOMPARE(object, QJsonObject());
}

void TestStoreFile::corruptFileKeptAside()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clients.dat"));
    const QByteArray garbage("\xff\x00garbage that is not CBOR", 25);
    QVERIFY(writeFileBytes(path, garbage));

    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(path));
    QJsonObject object;
    bool decoded = true;
    QVERIFY(StoreFile::readFile(path, object, &decoded));
    QVERIFY(!decoded);
    QCOMPARE(object, QJsonObject());

    const QStringList aside = asideFiles(folder.path());
    QCOMPARE(aside.size(), 1);
    QVERIFY(aside.first().startsWith(QStringLiteral("clients.dat.unreadable-")));
    const QString asidePath = folder.filePath(aside.first());
    QCOMPARE(readFileBytes(asidePath), garbage);

    // The save that follows replaces the store, and the unreadable bytes survive it.
    QVERIFY(StoreFile::writeFile(path, sampleObject()));
    QCOMPARE(readFileBytes(asidePath), garbage);
}

void TestStoreFile::emptyFileNotKeptAside()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("work.dat"));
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
    QVERIFY(writeFileBytes(earlier, garbage));
    QVERIFY(writeFileBytes(path, garbage));

    QJsonObject object;
    QVERIFY(StoreFile::readFile(path, object));
    QVERIFY(StoreFile::replaceFile(path, sampleObject()));
    QCOMPARE(asideFiles(folder.path()), QStringList({QFileInfo(earlier).fileName()}));

    // Other unreadable bytes get a copy of their own.
    QVERIFY(writeFileBytes(path, QByteArray("\xff other bytes")));
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(path));
    QVERIFY(StoreFile::replaceFile(path, sampleObject()));
    QCOMPARE(asideFiles(folder.path()).size(), 2);
    QCOMPARE(readFileBytes(earlier), garbage);
}

QTEST_GUILESS_MAIN(TestStoreFile)
#include "tst_storefile.moc"
