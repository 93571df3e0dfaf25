/*
 * Checks a single Preset record through its text and integer accessors, its JSON form, its change
 * flag and the text it offers for signing. A test brings a preset to a known state, often with
 * create(), lowers the flag with clearDataChanged(), and then looks at what a setter or read()
 * leaves behind. Two rules run through the tables: number text that does not parse keeps the old
 * value, while a malformed stamp or an unknown code word replaces it with the unset stamp or code
 * 0. The order of calls matters where the flag is tested, because the setters used for preparation
 * can raise it too.
 */
#include "preset.h"
#include "storefile.h"
#include "testsupport.h"

#include <QCborMap>
#include <QCborValue>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

using TextSetter = void (Preset::*)(const QString &);

// Lets the rows of changeFlag_data() pick a setter by plain text. An unknown name gives a null
// member pointer, since QHash::value() then returns a default-constructed value, so the caller
// must check the result before calling through it.
TextSetter setterNamed(const QString &name)
{
    static const QHash<QString, TextSetter> setters = {
            {QStringLiteral("name"), &Preset::setNameText},
            {QStringLiteral("version"), &Preset::setVersionText},
            {QStringLiteral("created"), &Preset::setCreatedText},
            {QStringLiteral("modified"), &Preset::setModifiedText},
            {QStringLiteral("notes"), &Preset::setNotesText},
            {QStringLiteral("workTime"), &Preset::setWorkTimeText},
            {QStringLiteral("variable"), &Preset::setVariableText},
            {QStringLiteral("forMachine"), &Preset::setForMachineText},
            {QStringLiteral("obtained"), &Preset::setObtainedText},
            {QStringLiteral("author"), &Preset::setSignedAutorText},
            {QStringLiteral("signature"), &Preset::setSignatureText},
    };
    return setters.value(name);
}

// Starts from a fresh object, so the result holds just the keys that write() itself puts in. The
// size check in createDefaults() and the whole-object comparison in readNameAndVersionOnly()
// depend on that.
QJsonObject written(const Preset &preset)
{
    QJsonObject json;
    preset.write(json);
    return json;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data is not a test itself but fills the table for the slot it is named after, and init() runs
// before each test and again before each table row.
class TestPreset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construction();
    void createDefaults();
    void changeFlag_data();
    void changeFlag();
    void readNameAndVersionOnly();
    void readIgnoresNonStrings();
    void codeWords_data();
    void codeWords();
    void codesWithoutWord();
    void workTime_data();
    void workTime();
    void versionText_data();
    void versionText();
    void stamps_data();
    void stamps();
    void stampsNearClockChange_data();
    void stampsNearClockChange();
    void stampingNowRaisesFlag();
    void storedKeyOrder();
    void textForSignature();
};

void TestPreset::init()
{
    // Turns a warning that was not announced with QTest::ignoreMessage() into a failure. Qt Test
    // drops this setting when a test function ends, so it is made here and not once for the whole
    // run.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// A new preset has no work time, shown as -61. Zero could not play that part, because 0 minutes is
// a valid work time (see the "zero" row of workTime_data()).
void TestPreset::construction()
{
    const Preset preset;
    QCOMPARE(preset.getCreatedText(), QString());
    QCOMPARE(preset.getWorkTimeInt(), -61);
    QCOMPARE(preset.getVariableText(), QString());
    QCOMPARE(preset.getVersionInt(), 0);
    QVERIFY(!preset.getDataChanged());
    QVERIFY(!preset.CheckLock());
}

// create() fills in the defaults but leaves author and signature alone, so both are set beforehand
// and must still be there afterwards.
void TestPreset::createDefaults()
{
    Preset preset;
    preset.setSignedAutorText(QStringLiteral("operator"));
    preset.setSignatureText(QStringLiteral("sig"));
    // The two setters above may have raised the flag; lowering it makes sure that the raised flag
    // seen below comes from create().
    preset.clearDataChanged();

    // The clock is read on both sides of create() because the minute may change in between. If it
    // is 14:05 before and 14:06 after, either text is a correct stamp.
    const QString before = QDateTime::currentDateTime().toString(StoreFile::recordStampFormat);
    preset.create();
    const QString after = QDateTime::currentDateTime().toString(StoreFile::recordStampFormat);

    QVERIFY(preset.getDataChanged());
    QVERIFY(preset.getCreatedText() == before || preset.getCreatedText() == after);
    QVERIFY(preset.getModifiedText() == before || preset.getModifiedText() == after);
    QCOMPARE(preset.getWorkTimeInt(), 5);
    QCOMPARE(preset.getVariableText(), QStringLiteral("5000"));
    QCOMPARE(preset.getNameText(), QString());
    QCOMPARE(preset.getSignedAutorText(), QStringLiteral("operator"));
    QCOMPARE(preset.getSignatureText(), QStringLiteral("sig"));

    const QJsonObject json = written(preset);
    // The ten keys are nam, ver, not, cre, mod, var, tim, obt, for and aut. The signature is held
    // in memory but is not written.
    QCOMPARE(json.size(), 10);
    // Numbers are stored as JSON texts. Had 5 been written as a JSON number, toString() would
    // return an empty string and the comparison would fail.
    QCOMPARE(json.value("tim").toString(), QStringLiteral("5"));
    QCOMPARE(json.value("var").toString(), QStringLiteral("5000"));
    QCOMPARE(json.value("ver").toString(), QStringLiteral("0"));
    QCOMPARE(json.value("obt").toString(), QStringLiteral("Calc"));
    QCOMPARE(json.value("for").toString(), QStringLiteral("W2 W3"));
    QCOMPARE(json.value("cre").toString(), preset.getCreatedText());
    QCOMPARE(json.value("aut").toString(), QStringLiteral("operator"));
    QVERIFY(!json.contains("signature"));
}

// The flag follows the value that ends up in the preset, not the text handed in. A text that is
// rejected, or that maps to the value already held, must leave the flag down.
void TestPreset::changeFlag_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("raised");

    // Starting point: the create() defaults with the stamps at 03.03.2025 14:05.
    QTest::newRow("same name") << "name"
                               << "" << false;
    QTest::newRow("new name") << "name"
                              << "Alpha" << true;
    QTest::newRow("same version") << "version"
                                  << "0" << false;
    // The text does not parse, so version 0 stays and nothing has changed.
    QTest::newRow("version no number") << "version"
                                       << "abc" << false;
    QTest::newRow("new version") << "version"
                                 << "2" << true;
    QTest::newRow("same stamp") << "created"
                                << "03.03.2025 14:05" << false;
    // An empty text is a valid way to clear a stamp, and going from a date to no date is a change.
    QTest::newRow("stamp unset") << "created"
                                 << "" << true;
    QTest::newRow("new modified") << "modified"
                                  << "04.03.2025 14:05" << true;
    QTest::newRow("same notes") << "notes"
                                << "" << false;
    QTest::newRow("same work time") << "workTime"
                                    << "5" << false;
    QTest::newRow("work time no number") << "workTime"
                                         << "abc" << false;
    // 1440 parses but lies past the last minute of the day, 1439, so the value goes from 5 to -61
    // and the flag rises. In the row above, "abc" does not parse, 5 is kept and the flag stays
    // down.
    QTest::newRow("work time too large") << "workTime"
                                         << "1440" << true;
    QTest::newRow("new work time") << "workTime"
                                   << "90" << true;
    QTest::newRow("same variable") << "variable"
                                   << "5000" << false;
    QTest::newRow("new variable") << "variable"
                                  << "7830" << true;
    QTest::newRow("same class") << "forMachine"
                                << "W2 W3" << false;
    // An unknown word gives code 0, the code for "W2 W3" that create() has already set, so the
    // value is the same as before.
    QTest::newRow("unknown class is 0") << "forMachine"
                                        << "W9" << false;
    QTest::newRow("new class") << "forMachine"
                               << "W4" << true;
    // Words are matched with their case: "dna list" is not "DNA List", so it gives code 0, which
    // is the "Calc" already held.
    QTest::newRow("unknown origin is 0") << "obtained"
                                         << "dna list" << false;
    QTest::newRow("new origin") << "obtained"
                                << "FScan" << true;
    QTest::newRow("new author") << "author"
                                << "someone" << true;
    // Setting the signature does not count as a change of the preset's data, whatever the text.
    QTest::newRow("signature") << "signature"
                               << "anything" << false;
}

void TestPreset::changeFlag()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, raised);

    Preset preset;
    preset.create();
    // create() stamps the current time, which would differ from run to run. Fixed stamps let the
    // "same stamp" row repeat the exact text, and the flag is lowered last because these setters
    // raise it.
    preset.setCreatedText(QStringLiteral("03.03.2025 14:05"));
    preset.setModifiedText(QStringLiteral("03.03.2025 14:05"));
    preset.clearDataChanged();

    const TextSetter setter = setterNamed(field);
    // A misspelt field name in the table ends the row here instead of calling through a null
    // member pointer.
    QVERIFY(setter);
    (preset.*setter)(text);
    QCOMPARE(preset.getDataChanged(), raised);

    // A raised flag stays up whatever the next setter does.
    preset.setDataChanged();
    (preset.*setter)(text);
    QVERIFY(preset.getDataChanged());
}

// Keys missing from the JSON leave the constructor's values in place, and write() then puts out
// the full set of ten keys. The unset work time appears as "-61", and code 0 appears as "Calc" and
// "W2 W3".
void TestPreset::readNameAndVersionOnly()
{
    Preset preset;
    preset.read(QJsonObject{{"nam", "Alpha"}, {"ver", "3"}});
    QVERIFY(preset.getDataChanged());

    const QJsonObject expected{{"nam", "Alpha"}, {"ver", "3"}, {"not", ""},    {"cre", ""},
                               {"mod", ""},      {"var", ""},  {"tim", "-61"}, {"obt", "Calc"},
                               {"for", "W2 W3"}, {"aut", ""}};
    QCOMPARE(written(preset), expected);
}

// A value of another JSON type is passed over, not converted: the number 90 under "tim" does not
// become a work time of 90, and the 5 from create() stays.
void TestPreset::readIgnoresNonStrings()
{
    Preset preset;
    preset.create();
    preset.clearDataChanged();
    preset.read(QJsonObject{{"nam", 5},
                            {"ver", 7},
                            {"tim", 90},
                            {"var", QJsonValue::Null},
                            {"obt", true},
                            {"for", QJsonObject()}});
    // The flag is lowered before read(), so this also shows that passing over values does not
    // count as a change.
    QVERIFY(!preset.getDataChanged());
    QCOMPARE(preset.getNameText(), QString());
    QCOMPARE(preset.getVersionInt(), 0);
    QCOMPARE(preset.getWorkTimeInt(), 5);
    QCOMPARE(preset.getVariableText(), QStringLiteral("5000"));
}

void TestPreset::codeWords_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("code");
    // The word that write() gives after the read. It differs from the stored text wherever that
    // text was not a known word, so reading and saving replaces unknown words with the word for
    // code 0.
    QTest::addColumn<QString>("rewritten");

    QTest::newRow("W2 W3") << "for"
                           << "W2 W3" << 0 << "W2 W3";
    QTest::newRow("W4") << "for"
                        << "W4" << 1 << "W4";
    // The whole text must match. "W2" is just a part of "W2 W3", so it is unknown, gets code 0 and
    // is written back as "W2 W3".
    QTest::newRow("W2 alone") << "for"
                              << "W2" << 0 << "W2 W3";
    QTest::newRow("w4 lower case") << "for"
                                   << "w4" << 0 << "W2 W3";
    QTest::newRow("class empty") << "for"
                                 << "" << 0 << "W2 W3";
    QTest::newRow("Calc") << "obt"
                          << "Calc" << 0 << "Calc";
    QTest::newRow("DNA List") << "obt"
                              << "DNA List" << 1 << "DNA List";
    QTest::newRow("FScan") << "obt"
                           << "FScan" << 2 << "FScan";
    QTest::newRow("dna list lower case") << "obt"
                                         << "dna list" << 0 << "Calc";
    // The stored form is the word, not the code: "2" is the code of FScan written as a number, yet
    // it reads as an unknown word and gives 0.
    QTest::newRow("origin number") << "obt"
                                   << "2" << 0 << "Calc";
}

void TestPreset::codeWords()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, code);
    QFETCH(QString, rewritten);

    // Start from the other code, so that an unknown word visibly resets to 0.
    Preset preset;
    preset.setForMachineInt(1);
    preset.setObtainedInt(2);
    preset.read(QJsonObject{{key, stored}});
    QCOMPARE(key == "for" ? preset.getForMachineInt() : preset.getObtainedInt(), code);
    QCOMPARE(written(preset).value(key).toString(), rewritten);
}

// The integer setters take codes that have no word. Such a code stays in memory, but its text is
// empty, so it does not survive storing: 5 is written as an empty text and read back as 0.
void TestPreset::codesWithoutWord()
{
    Preset preset;
    preset.setForMachineInt(5);
    preset.setObtainedInt(3);
    QCOMPARE(preset.getForMachineInt(), 5);
    QCOMPARE(preset.getObtainedInt(), 3);
    QCOMPARE(preset.getForMachineText(), QString());
    QCOMPARE(preset.getObtainedText(), QString());

    const QJsonObject json = written(preset);
    QCOMPARE(json.value("for").toString(), QString());
    QCOMPARE(json.value("obt").toString(), QString());

    Preset reread;
    // Starting from 1 makes the reset to 0 visible; a new preset already holds 0 in both fields.
    reread.setForMachineInt(1);
    reread.setObtainedInt(1);
    reread.read(json);
    QCOMPARE(reread.getForMachineInt(), 0);
    QCOMPARE(reread.getObtainedInt(), 0);
}

// Text that parses is kept from 0 to 1439 and otherwise becomes -61, the unset value. Text that
// does not parse changes nothing.
void TestPreset::workTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes");

    // The preset starts at 5 minutes; a text that is no number keeps them.
    QTest::newRow("90") << "90" << 90;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("last minute of the day") << "1439" << 1439;
    QTest::newRow("a whole day") << "1440" << -61;
    QTest::newRow("negative") << "-5" << -61;
    // An unset work time is written as "-61", so this text has to lead back to the unset state.
    QTest::newRow("unset text") << "-61" << -61;
    QTest::newRow("no number") << "abc" << 5;
    QTest::newRow("empty") << "" << 5;
    QTest::newRow("trailing letters") << "12abc" << 5;
    // This is 2 to the power of 32, too large for an int, so it counts as no number and keeps 5.
    // The smaller 1440 does parse and is turned into -61.
    QTest::newRow("beyond 32 bits") << "4294967296" << 5;
}

void TestPreset::workTime()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);

    Preset preset;
    preset.setWorkTimeText(QStringLiteral("5"));
    preset.setWorkTimeText(text);
    QCOMPARE(preset.getWorkTimeInt(), minutes);
    QCOMPARE(preset.getWorkTimeText(), QString::number(minutes));

    // The same text goes in through read() as well, which has to follow the setter's rules. Both
    // presets start at 5 so that a kept value can be told from 0 and from -61.
    Preset stored;
    stored.setWorkTimeText(QStringLiteral("5"));
    stored.read(QJsonObject{{"tim", text}});
    QCOMPARE(stored.getWorkTimeInt(), minutes);
}

// The version has no range of its own: whatever fits an int is taken, negative numbers included.
// Other texts keep the 7 that the test sets first.
void TestPreset::versionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("version");

    QTest::newRow("positive") << "12" << 12;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("fraction") << "1.5" << 7;
    QTest::newRow("trailing letters") << "12abc" << 7;
    QTest::newRow("empty") << "" << 7;
    // One more than 2147483647, the largest 32-bit int.
    QTest::newRow("beyond 32 bits") << "2147483648" << 7;
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal with a
    // minus sign would have a wider type than the column's int.
    QTest::newRow("lowest 32-bit") << "-2147483648" << -2147483647 - 1;
}

void TestPreset::versionText()
{
    QFETCH(QString, text);
    QFETCH(int, version);

    Preset preset;
    preset.setVersionInt(7);
    preset.setVersionText(text);
    QCOMPARE(preset.getVersionInt(), version);
    QCOMPARE(preset.getVersionText(), QString::number(version));
}

// A stamp must have exactly the form of the first row, with two-digit day, month, hour and minute
// and no seconds, and must name a real date and time. Anything else is stored as an empty text.
void TestPreset::stamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    QTest::newRow("valid") << "03.03.2025 14:05"
                           << "03.03.2025 14:05";
    QTest::newRow("empty") << ""
                           << "";
    // The form is right but February has no 31st day, so checking digits and dots alone would not
    // be enough.
    QTest::newRow("no such day") << "31.02.2024 10:00"
                                 << "";
    QTest::newRow("seconds form") << "03.03.2025 14:05:10"
                                  << "";
    QTest::newRow("one-digit day") << "3.3.2025 14:05"
                                   << "";
    QTest::newRow("hour 24") << "03.03.2025 24:00"
                             << "";
    QTest::newRow("letter for a digit") << "0a.03.2025 14:05"
                                        << "";
    QTest::newRow("leading blank") << " 03.03.2025 14:05"
                                   << "";
    QTest::newRow("leap day") << "29.02.2024 23:59"
                              << "29.02.2024 23:59";
}

void TestPreset::stamps()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);

    Preset preset;
    // create() puts the current time in both stamps, so an empty result shows that a bad text
    // clears the stamp. This differs from version and work time, where a bad text keeps the old
    // value.
    preset.create();
    preset.read(QJsonObject{{"cre", text}, {"mod", text}});
    const QJsonObject json = written(preset);
    QCOMPARE(json.value("cre").toString(), stored);
    QCOMPARE(json.value("mod").toString(), stored);
}

void TestPreset::stampsNearClockChange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    // Berlin, 2030: the clock skips 02:00-03:00 on 31 March and repeats it on 27 October.
    QTest::newRow("skipped by the clock") << "31.03.2030 02:30"
                                          << "";
    QTest::newRow("before the change") << "31.03.2030 01:59"
                                       << "31.03.2030 01:59";
    QTest::newRow("after the change") << "31.03.2030 03:00"
                                      << "31.03.2030 03:00";
    QTest::newRow("day after the change") << "01.04.2030 02:30"
                                          << "01.04.2030 02:30";
    QTest::newRow("repeated hour") << "27.10.2030 02:30"
                                   << "27.10.2030 02:30";
}

void TestPreset::stampsNearClockChange()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);

    // Set up before the first QDateTime, because fromString() reads a text without a zone as local
    // time and the expected results hold for Berlin.
    const LocalTimeZone berlin("Europe/Berlin");
    if (!berlin.isActive())
        QSKIP("The system has no Europe/Berlin time zone");
    // A stamp held as text must read as a local QDateTime would.
    const QDateTime general = QDateTime::fromString(text, StoreFile::recordStampFormat);
    // First the way through QDateTime, then below the way through a preset's text; both must give
    // the same. For 31.03.2030 02:30, a time that Berlin's clocks skip, that is an empty text.
    QCOMPARE(StoreFile::stampText(general), stored);

    Preset preset;
    preset.read(QJsonObject{{"cre", text}, {"mod", text}});
    QCOMPARE(preset.getCreatedText(), stored);
    QCOMPARE(written(preset).value("mod").toString(), stored);
}

void TestPreset::stampingNowRaisesFlag()
{
    Preset preset;
    // Both stamps get the current time first, so the calls in the loop will usually set the very
    // same minute again.
    preset.setCreated();
    preset.setModified();
    // Twice within the same minute: the current time is still a new value each time.
    for (void (Preset::*stamp)() : {&Preset::setCreated, &Preset::setModified}) {
        // Lowered in each round, otherwise the flag raised by setCreated() would hide a
        // setModified() that fails to raise it.
        preset.clearDataChanged();
        (preset.*stamp)();
        QVERIFY(preset.getDataChanged());
    }
}

void TestPreset::storedKeyOrder()
{
    Preset preset;
    preset.create();
    QJsonObject json;
    preset.write(json);
    // The order of the map entries in the bytes, as a reader of the file meets them.
    const QCborMap map = QCborValue::fromCbor(StoreFile::encode(json)).toMap();
    QStringList keys;
    for (const QCborValue &key : map.keys())
        keys.append(key.toString());
    QCOMPARE(keys,
             (QStringList{"aut", "cre", "for", "mod", "nam", "not", "obt", "tim", "var", "ver"}));
}

// The text joins the fields without separators, in this order: name, version, created, modified,
// notes, work time, variable, class word, author, origin word. Thus "n907830W4" is the note "n",
// 90 minutes, variable 7830 and the word for class code 1. Changing the order or the form of a
// field changes the text that gets signed.
void TestPreset::textForSignature()
{
    Preset preset;
    preset.setNameText(QStringLiteral("Alpha"));
    preset.setVersionInt(-2);
    preset.setCreatedText(QStringLiteral("03.03.2025 14:05"));
    preset.setNotesText(QStringLiteral("n"));
    preset.setWorkTimeText(QStringLiteral("90"));
    preset.setVariableText(QStringLiteral("7830"));
    preset.setForMachineInt(1);
    preset.setSignedAutorText(QStringLiteral("op"));
    preset.setObtainedInt(2);
    // The signature must stay out of the text, or storing a signature would alter the very text it
    // was made for.
    preset.setSignatureText(QStringLiteral("ignored"));
    QCOMPARE(preset.getTextForSignature(),
             QStringLiteral("Alpha-203.03.2025 14:05n907830W4opFScan"));
    // The modified stamp follows the created one.
    preset.setModifiedText(QStringLiteral("04.03.2025 15:06"));
    QCOMPARE(preset.getTextForSignature(),
             QStringLiteral("Alpha-203.03.2025 14:0504.03.2025 15:06n907830W4opFScan"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPreset)
#include "tst_preset.moc"
