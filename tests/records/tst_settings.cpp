#include "secretbox.h"
#include "settings.h"
#include "storefile.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readWithoutFile();
    void roundTrip();
    void writeGivesExactlySixKeys();
    void readFallbacks_data();
    void readFallbacks();
    void operatorName_data();
    void operatorName();
    void operatorOfAnotherTypeIsIgnored_data();
    void operatorOfAnotherTypeIsIgnored();
    void randomBytes();
    void unwritableFileIsAFailure();
    void saveFailingPartWayKeepsOldFile();
    void foldersAreMadeWhenAsked();
    void passwordsOfAnotherHomeSurviveASave();
};

void TestSettings::init()
{
    // The pattern matches any text, so an unannounced warning fails the running test. Qt drops
    // this setting when a test function ends, which is why it is made in init, ahead of each test,
    // and not once at the start.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

namespace {

QString settingsFile(const TemporaryHome &home)
{
    // The name is appended without a separator, so dataPath has to end in a slash.
    return home.dataPath() + QStringLiteral("settings.dat");
}

} // namespace

void TestSettings::readWithoutFile()
{
    // The home comes before the Settings object because init gets a bare file name, and the path
    // checked below must lie under this home.
    TemporaryHome home;
    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    MessageCatcher catcher;
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    // A missing file makes readSettings return false, yet the object stays usable: the comparisons
    // below pin the defaults it then holds.
    QVERIFY(!settings.readSettings());
    // The path is logged even though the open fails, so the log tells which file was looked for.
    QVERIFY(catcher.lines(QtDebugMsg).contains(QStringLiteral("readSettings ") + settingsFile(home)));
    QCOMPARE(settings.operatorRecord.getNameText(), QStringLiteral("noname"));
    QCOMPARE(settings.getPresetsGenuine(), 0);
    QCOMPARE(settings.getProgramsGenuine(), false);
    QCOMPARE(settings.getMachineAutoconnect(), false);
    QVERIFY(settings.getGeometry().isEmpty());
}

void TestSettings::roundTrip()
{
    TemporaryHome home;
    // The length is given because the fifth byte is zero; without it the array would end after
    // four bytes and the test would miss a geometry cut short at a zero.
    const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03", 6);
    {
        // The writing object lives only in this block, so the values compared at the end can come
        // from nothing but the file.
        Settings settings;
        settings.init(QStringLiteral("settings.dat"));
        settings.setGeometry(geometry);
        settings.setMachineIP(QStringLiteral("192.168.1.40"));
        settings.setMachineAutoconnect(true);
        settings.setPresetsGenuine(2);
        settings.setProgramsGenuine(true);
        settings.operatorRecord.setNameText(QStringLiteral("Ann"));
        settings.operatorRecord.setEmailText(QStringLiteral("ann@example.org"));
        MessageCatcher catcher;
        QVERIFY(settings.saveSettings());
        QVERIFY(catcher.lines(QtDebugMsg)
                        .contains(QStringLiteral("saveSettings ") + settingsFile(home)));
    }

    // Decoding the file directly pins the stored form. A round trip alone would also pass if
    // reading and writing shared the same mistake.
    const QJsonObject stored = StoreFile::decode(readFileBytes(settingsFile(home)));
    QStringList keys = stored.keys();
    keys.sort();
    QCOMPARE(keys,
             (QStringList{"geometry", "machineAutoconnect", "machineIP", "operator",
                          "presetsGenuine", "programsGenuine"}));
    // Geometry is kept as lower-case hex, two digits a byte: the six bytes 01 d9 d0 cb 00 03
    // become twelve characters.
    QCOMPARE(stored.value("geometry").toString(), QStringLiteral("01d9d0cb0003"));
    // Flags and numbers are stored as text, so true is the string "1" and not a JSON bool. The
    // reader depends on this, as the fallback rows show.
    QCOMPARE(stored.value("machineAutoconnect").toString(), QStringLiteral("1"));
    QCOMPARE(stored.value("presetsGenuine").toString(), QStringLiteral("2"));
    QCOMPARE(stored.value("programsGenuine").toString(), QStringLiteral("1"));
    // The operator is a nested object, and its name stands under the key "typ".
    QCOMPARE(stored.value("operator").toObject().value("typ").toString(), QStringLiteral("Ann"));

    // A second object starts from defaults, so a key that failed to load would show up as a
    // default value here.
    Settings loaded;
    loaded.init(QStringLiteral("settings.dat"));
    QVERIFY(loaded.readSettings());
    QCOMPARE(loaded.getGeometry(), geometry);
    QCOMPARE(loaded.getMachineIP(), QStringLiteral("192.168.1.40"));
    QCOMPARE(loaded.getMachineAutoconnect(), true);
    QCOMPARE(loaded.getPresetsGenuine(), 2);
    QCOMPARE(loaded.getProgramsGenuine(), true);
    QCOMPARE(loaded.operatorRecord.getNameText(), QStringLiteral("Ann"));
    QCOMPARE(loaded.operatorRecord.getEmailText(), QStringLiteral("ann@example.org"));
}

void TestSettings::writeGivesExactlySixKeys()
{
    TemporaryHome home;
    Settings settings;
    // An unrelated entry is already present, to show that write adds to the object it is given and
    // does not clear it.
    QJsonObject json{{"other", QStringLiteral("stays")}};
    QVERIFY(settings.write(json));
    // One entry from before plus the six that write adds.
    QCOMPARE(json.size(), 7);
    QCOMPARE(json.value("other").toString(), QStringLiteral("stays"));
    for (const QString key :
         {"geometry", "machineIP", "machineAutoconnect", "presetsGenuine", "programsGenuine"})
        QVERIFY2(json.value(key).isString(), qPrintable(key));
    QVERIFY(json.value("operator").isObject());
    // Nothing was set on this object, so these are the defaults in their stored form.
    QCOMPARE(json.value("presetsGenuine").toString(), QStringLiteral("0"));
    // An absent key would give an empty string here too; the isString loop above is what proves
    // that the key was written.
    QCOMPARE(json.value("geometry").toString(), QString());
}

void TestSettings::readFallbacks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("expected");

    // Every row starts from non-default values, so a row that is ignored shows them.
    QTest::newRow("presets 2") << "presetsGenuine" << QJsonValue("2") << "2";
    // Zero is a legal value in its own right, while the next rows arrive at zero as the fallback
    // for text that is not accepted.
    QTest::newRow("presets 0") << "presetsGenuine" << QJsonValue("0") << "0";
    QTest::newRow("presets 3") << "presetsGenuine" << QJsonValue("3") << "0";
    // The text has to match exactly: "02" would be 2 as a number, yet it falls back to 0.
    QTest::newRow("presets 02") << "presetsGenuine" << QJsonValue("02") << "0";
    QTest::newRow("presets word") << "presetsGenuine" << QJsonValue("x") << "0";
    // A value that is no string is ignored and the starting value 1 stays, unlike a bad string,
    // which resets the field to 0.
    QTest::newRow("presets number") << "presetsGenuine" << QJsonValue(2) << "1";
    QTest::newRow("programs 0") << "programsGenuine" << QJsonValue("0") << "0";
    // Only "1" turns this flag on. Autoconnect is laxer: there "2" counts as on, and text without
    // a number counts as off.
    QTest::newRow("programs 2") << "programsGenuine" << QJsonValue("2") << "0";
    QTest::newRow("programs true") << "programsGenuine" << QJsonValue("true") << "0";
    QTest::newRow("programs bool") << "programsGenuine" << QJsonValue(false) << "1";
    QTest::newRow("autoconnect 2") << "machineAutoconnect" << QJsonValue("2") << "1";
    QTest::newRow("autoconnect 0") << "machineAutoconnect" << QJsonValue("0") << "0";
    QTest::newRow("autoconnect abc") << "machineAutoconnect" << QJsonValue("abc") << "0";
    QTest::newRow("autoconnect number") << "machineAutoconnect" << QJsonValue(0) << "1";
    // An odd number of digits is padded in front: "abc" is read as 0a bc and written back as
    // "0abc".
    QTest::newRow("geometry abc") << "geometry" << QJsonValue("abc") << "0abc";
    // Characters that are no hex digits are skipped, so "01zz02" gives the two bytes 01 02.
    QTest::newRow("geometry stray") << "geometry" << QJsonValue("01zz02") << "0102";
    QTest::newRow("geometry upper") << "geometry" << QJsonValue("0A0B") << "0a0b";
    // An empty string is a proper value and clears the geometry, whereas the number in the next
    // row leaves ff 00 in place.
    QTest::newRow("geometry empty") << "geometry" << QJsonValue("") << "";
    QTest::newRow("geometry number") << "geometry" << QJsonValue(12) << "ff00";
    QTest::newRow("ip number") << "machineIP" << QJsonValue(10) << "10.0.0.1";
    QTest::newRow("ip text") << "machineIP" << QJsonValue("10.0.0.2") << "10.0.0.2";
}

void TestSettings::readFallbacks()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    QFETCH(QString, expected);

    TemporaryHome home;
    Settings settings;
    settings.setPresetsGenuine(1);
    settings.setProgramsGenuine(true);
    settings.setMachineAutoconnect(true);
    settings.setGeometry(QByteArray("\xff\x00", 2));
    settings.setMachineIP(QStringLiteral("10.0.0.1"));
    // One key is given at a time, and read returns true for rejected and ignored values as well;
    // its result does not tell whether the value was taken.
    QVERIFY(settings.read(QJsonObject{{key, stored}}));

    QJsonObject written;
    // The outcome is looked at through write, so one text column can serve fields of different
    // types.
    settings.write(written);
    QCOMPARE(written.value(key).toString(), expected);
}

void TestSettings::operatorName_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks") << QJsonValue("   ") << "noname";
    QTest::newRow("empty") << QJsonValue("") << "noname";
    QTest::newRow("tab and newline") << QJsonValue("\t\n") << "noname";
    // Blanks only decide whether the name counts as empty; around real text they are kept, not
    // trimmed.
    QTest::newRow("blanks around") << QJsonValue(" Ann ") << " Ann ";
    QTest::newRow("number") << QJsonValue(7) << "noname";
    // Undefined marks the row in which the test leaves the key out altogether.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "noname";
}

void TestSettings::operatorName()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, expected);

    TemporaryHome home;
    QJsonObject operatorObject;
    if (!stored.isUndefined())
        operatorObject.insert("typ", stored);
    // The file holds nothing but the operator, so this also shows that readSettings accepts a file
    // lacking the other keys.
    QVERIFY(StoreFile::writeFile(settingsFile(home), QJsonObject{{"operator", operatorObject}}));

    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    QVERIFY(settings.readSettings());
    QCOMPARE(settings.operatorRecord.getNameText(), expected);
}

void TestSettings::operatorOfAnotherTypeIsIgnored_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("text") << QJsonValue("Bob");
    // The array contains an object that would be a fitting operator by itself, to show that read
    // does not look inside for one.
    QTest::newRow("array") << QJsonValue(QJsonArray{QJsonObject{{"typ", "Bob"}}});
    QTest::newRow("number") << QJsonValue(3);
}

void TestSettings::operatorOfAnotherTypeIsIgnored()
{
    QFETCH(QJsonValue, stored);

    Settings settings;
    settings.operatorRecord.setNameText(QStringLiteral("Ann"));
    settings.operatorRecord.setEmailText(QStringLiteral("ann@example.org"));
    // The machine address in the same object must still be taken: a wrong type for the operator
    // skips that entry and does not stop the read.
    QVERIFY(settings.read(QJsonObject{{"operator", stored}, {"machineIP", "10.0.0.9"}}));
    QCOMPARE(settings.operatorRecord.getNameText(), QStringLiteral("Ann"));
    QCOMPARE(settings.operatorRecord.getEmailText(), QStringLiteral("ann@example.org"));
    QCOMPARE(settings.getMachineIP(), QStringLiteral("10.0.0.9"));
}

void TestSettings::randomBytes()
{
    TemporaryHome home;
    QByteArray bytes(4096, Qt::Uninitialized);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(1234);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    // A leading 0xff would be a CBOR "break"; make sure this is no map either way.
    bytes[0] = char(0x7f);
    QVERIFY(writeFileBytes(settingsFile(home), bytes));

    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(settingsFile(home)));
    // Reading undecodable content still counts as success, with defaults in the fields; only a
    // file that cannot be opened gives false, as in readWithoutFile.
    QVERIFY(settings.readSettings());
    QCOMPARE(settings.operatorRecord.getNameText(), QStringLiteral("noname"));
    QCOMPARE(settings.getPresetsGenuine(), 0);
    QCOMPARE(settings.getProgramsGenuine(), false);
    QVERIFY(settings.getGeometry().isEmpty());
    // The unreadable file is not destroyed by the next save.
    QVERIFY(settings.saveSettings());
    const QStringList aside = QDir(home.dataPath())
                                      .entryList({QStringLiteral("settings.dat.unreadable-*")});
    // Exactly one copy: the read already kept these bytes aside, so the save adds no second one
    // and logs no further warning.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFileBytes(home.dataPath() + aside.first()), bytes);
}

void TestSettings::unwritableFileIsAFailure()
{
    TemporaryHome home;
    // A folder in the file's place: nothing can be written there.
    QVERIFY(QDir().mkpath(settingsFile(home)));
    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    QVERIFY(!settings.saveSettings());
    // The failed save must not have removed or replaced what stands in the file's place.
    QVERIFY(QFileInfo(settingsFile(home)).isDir());
}

void TestSettings::saveFailingPartWayKeepsOldFile()
{
    TemporaryHome home;
    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    settings.operatorRecord.setNameText(QStringLiteral("Ann"));
    QVERIFY(settings.saveSettings());
    const QByteArray oldBytes = readFileBytes(settingsFile(home));

    // Written as hex, 8192 bytes take 16384 characters, far beyond the 512 bytes of slack allowed
    // below, so the write has to break off part way.
    settings.setGeometry(QByteArray(8192, 'g'));
    // Starts as true, so only a failure reported by saveSettings can satisfy the check after the
    // block.
    bool saved = true;
    {
        // The cap ends with this block, before the file is read back and compared.
        WriteSizeCap limit(oldBytes.size() + 512);
        if (!limit.isActive())
            QSKIP("The file size cannot be capped here");
        QTest::ignoreMessage(QtWarningMsg, writeFailedWarning(settingsFile(home)));
        saved = settings.saveSettings();
    }
    QVERIFY(!saved);
    QCOMPARE(readFileBytes(settingsFile(home)), oldBytes);
}

void TestSettings::foldersAreMadeWhenAsked()
{
    TemporaryHome home;
    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    const QString dataFolder = settings.getDataFolder();
    QCOMPARE(dataFolder, home.dataPath());
    QVERIFY(QDir(dataFolder).removeRecursively());
    QVERIFY(!QFileInfo::exists(dataFolder));
    // This call does two jobs: it must return the same path as before and make the folder again,
    // which the next line checks.
    QCOMPARE(settings.getDataFolder(), dataFolder);
    QVERIFY(QFileInfo(dataFolder).isDir());

    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The other folders are compared in full, trailing slash included, since callers can append a
    // file name directly, as this test's helper does.
    QCOMPARE(settings.getBackupFolder(), appData + QStringLiteral("/backup/"));
    QCOMPARE(settings.getExternFolder(), appData + QStringLiteral("/ext/"));
    QCOMPARE(settings.getExportFolder(), documents + QStringLiteral("/Quorimatics/export/"));
    for (const QString &folder :
         {settings.getBackupFolder(), settings.getExternFolder(), settings.getExportFolder()})
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    // The export folder was made under the documents location, so this confirms that it went into
    // the temporary home and not into the user's own documents.
    QVERIFY(documents.startsWith(home.path()));
}

void TestSettings::passwordsOfAnotherHomeSurviveASave()
{
    QString master;
    QString mail;
    {
        TemporaryHome otherHome;
        QVERIFY(SecretBox::protect(QStringLiteral("master of the other home"), master));
        QVERIFY(SecretBox::protect(QStringLiteral("mail of the other home"), mail));
    }
    TemporaryHome home;
    const QJsonObject stored{{"typ", "Ann"}, {"psw", master}, {"eml", "a@b.c"}, {"epw", mail}};
    QVERIFY(StoreFile::writeFile(settingsFile(home), QJsonObject{{"operator", stored}}));
    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    for (int password = 0; password < 2; ++password) {
        QTest::ignoreMessage(QtWarningMsg,
                             "A protected password could not be recovered; it reads as empty.");
    }
    QVERIFY(settings.readSettings());
    QCOMPARE(settings.operatorRecord.getPasswordText(), QString());
    settings.setPresetsGenuine(2);
    QVERIFY(settings.saveSettings());

    const QJsonObject saved = StoreFile::decode(readFileBytes(settingsFile(home)));
    QCOMPARE(saved.value("presetsGenuine").toString(), QStringLiteral("2"));
    QCOMPARE(saved.value("operator").toObject(), stored);
    QVERIFY(settings.operatorRecord.hasUnrecoveredPasswords());
}

// No window is needed, so a core application is enough. The moc output is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
