/*
 * Imports small CSV files into a Presets list with imex, exports lists back to files, and compares
 * every result with the list or the bytes. Two layouts are read: the exchange form, with two
 * header lines and ten columns, only updates presets the list already holds, while the list form,
 * with four columns and no header, also adds new ones. Both match on name and version together.
 * Where a test checks it, importPresets returns true even if nothing was imported, so refusals
 * show only as warnings and an unchanged list; exportPresets returns false on failure.
 */
#include "imex.h"
#include "import.h"
#include "presets.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

// init gives every test function and every data row a fresh temporary home, so no row sees the
// files of another.
class TestImex : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void exchangeUpdatesHeldPresets_data();
    void exchangeUpdatesHeldPresets();
    void exchangeUpdatesLaterOfTwoMatches();
    void exchangeHeaderChecks_data();
    void exchangeHeaderChecks();
    void exchangeShortLinesAreSkipped();
    void listFormAddsAndUpdates_data();
    void listFormAddsAndUpdates();
    void listFormVersion_data();
    void listFormVersion();
    void listFormNeedsTheBlank();
    void listFormUpdateKeepsCreatedAndWorkTime();
    void listFormUpdatesLaterMatchAndWhatItAdded();
    void lookupTurnsFilterOff();
    void cursorIsRestored();
    void unopenableFile();
    void exportWritesVisiblePresets();
    void exportRoundTrip();
    void exportedCommaShiftsColumns();
    void exportFailures();
    void listerLogsFirstTwoColumns();

private:
    QString writeCsv(const QByteArray &content, bool crlf = false);

    QScopedPointer<TemporaryHome> home;
    // Counts on across tests and is never reset, so each writeCsv call gets a name of its own,
    // also within one test.
    int fileNumber = 0;
};

namespace {

// The second line of an exchange file, compared as a whole by the reader and written in the same
// form by the exporter. Its order gives the meaning of the ten fields in the records below.
const QByteArray columnLine
        = "name,version,variable,worktime,notes,created,modified,formachine,author,obtained";

// Appends straight to items, past cursor and filter, so count has to be brought in line by hand.
// The fixed values are the baseline: a variable still at "5000", or notes still "old notes", tells
// a test that the preset wasn't touched.
void addPreset(Presets &store, const QString &name, int version)
{
    Preset preset;
    // Sets the fields not given below. The export test shows them: work time 5, "W2 W3" and
    // "Calc".
    preset.create();
    preset.setNameText(name);
    preset.setVersionInt(version);
    preset.setVariableText(QStringLiteral("5000"));
    preset.setNotesText(QStringLiteral("old notes"));
    preset.setSignedAutorText(QStringLiteral("Ann"));
    preset.setCreatedText(QStringLiteral("01.01.2020 08:00"));
    preset.setModifiedText(QStringLiteral("01.01.2020 08:00"));
    store.items.append(preset);
    store.count = int(store.items.size());
}

QByteArray exchangeFile(const QByteArrayList &records)
{
    QByteArray content = "1,preset\n" + columnLine + '\n';
    for (const QByteArray &record : records)
        content += record + '\n';
    return content;
}

// Both layouts are read alike whatever the line ends.
void addLineEndRows()
{
    QTest::addColumn<bool>("crlf");
    QTest::newRow("LF") << false;
    QTest::newRow("CRLF") << true;
}

// Refers into store.items, so fetch it after the import; a reference taken earlier could dangle
// once presets are added.
const Preset &presetAt(const Presets &store, int index)
{
    return store.items.at(index);
}

// "name.version" of each preset in list order.
QStringList presetNames(const Presets &store)
{
    QStringList names;
    for (const Preset &preset : store.items)
        names.append(preset.getNameText() + QLatin1Char('.')
                     + QString::number(preset.getVersionInt()));
    return names;
}

} // namespace

void TestImex::init()
{
    // Needed before each test function, because Qt Test drops the patterns at the end of one. From
    // then on a skipped line or a refused file must be announced with ignoreMessage.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    home.reset(new TemporaryHome);
}

// Takes content with bare line feeds when crlf is set, since each one is widened to a pair. Gives
// an empty path if the file couldn't be written.
QString TestImex::writeCsv(const QByteArray &content, bool crlf)
{
    QByteArray bytes = content;
    if (crlf)
        bytes.replace("\n", "\r\n");
    const QString path = home->path() + QStringLiteral("/file%1.csv").arg(++fileNumber);
    if (!writeFileBytes(path, bytes))
        return {};
    return path;
}

void TestImex::exchangeUpdatesHeldPresets_data()
{
    addLineEndRows();
}

// Alpha version 1 is held, so all its columns are replaced. "Missing" isn't held and must not be
// added, which leaves the count at 2.
void TestImex::exchangeUpdatesHeldPresets()
{
    QFETCH(bool, crlf);

    Presets store;
    addPreset(store, QStringLiteral("Alpha"), 1);
    addPreset(store, QStringLiteral("Beta"), 2);
    store.cursor = 1;
    imex reader;
    reader.setFileName(writeCsv(
            exchangeFile(
                    {"Alpha,1,7830,12,new notes,01.02.2024 10:00,02.02.2024 11:30,W4,Bob,FScan",
                     "Missing,1,1,1,n,01.02.2024 10:00,01.02.2024 10:00,W4,Bob,Calc"}),
            crlf));
    MessageCatcher catcher;
    QVERIFY(reader.importPresets(store));

    QCOMPARE(store.count, 2);
    const Preset &alpha = presetAt(store, 0);
    QCOMPARE(alpha.getNameText(), QStringLiteral("Alpha"));
    QCOMPARE(alpha.getVersionInt(), 1);
    QCOMPARE(alpha.getVariableText(), QStringLiteral("7830"));
    QCOMPARE(alpha.getWorkTimeInt(), 12);
    QCOMPARE(alpha.getNotesText(), QStringLiteral("new notes"));
    QCOMPARE(alpha.getCreatedText(), QStringLiteral("01.02.2024 10:00"));
    QCOMPARE(alpha.getModifiedText(), QStringLiteral("02.02.2024 11:30"));
    // The file has words where the preset has numbers: "W4" is read as 1, and "FScan" below as 2.
    QCOMPARE(alpha.getForMachineInt(), 1);
    QCOMPARE(alpha.getSignedAutorText(), QStringLiteral("Bob"));
    QCOMPARE(alpha.getObtainedInt(), 2);
    QCOMPARE(presetAt(store, 1).getVariableText(), QStringLiteral("5000"));
    QCOMPARE(presetAt(store, 1).getNotesText(), QStringLiteral("old notes"));
    QCOMPARE(store.cursor, 1);
    // One line for the one record that found its preset; the record without a match logs none.
    QCOMPARE(catcher.count(QStringLiteral("duplicate: ")), 1);
}

// Of the presets at 0 and 2, which share name and version, only the later is updated. The one at 3
// has the same name but version 2 and is left alone.
void TestImex::exchangeUpdatesLaterOfTwoMatches()
{
    Presets store;
    addPreset(store, QStringLiteral("Alpha"), 1);
    addPreset(store, QStringLiteral("Other"), 1);
    addPreset(store, QStringLiteral("Alpha"), 1);
    addPreset(store, QStringLiteral("Alpha"), 2);
    imex reader;
    reader.setFileName(writeCsv(
            exchangeFile({"Alpha,1,7830,12,n,01.02.2024 10:00,02.02.2024 11:30,W4,Bob,FScan"})));
    MessageCatcher catcher;
    reader.importPresets(store);
    QCOMPARE(presetAt(store, 0).getVariableText(), QStringLiteral("5000"));
    QCOMPARE(presetAt(store, 2).getVariableText(), QStringLiteral("7830"));
    QCOMPARE(presetAt(store, 3).getVariableText(), QStringLiteral("5000"));
    const QStringList lines = catcher.lines(QtDebugMsg).filter(QStringLiteral("duplicate: "));
    QCOMPARE(lines.size(), 1);
    // The logged number is the position in the list, so 2 confirms which of the two was chosen.
    QVERIFY2(lines.first().contains(QStringLiteral(" 2 nam Alpha ver 1")),
             qPrintable(lines.first()));
}

// Blanks are trimmed from the ends of a header line but not around its fields, so "  1,preset"
// passes and "1, preset" doesn't. Extra fields after the first two are ignored in the first line,
// whereas the column line must match completely, including case.
void TestImex::exchangeHeaderChecks_data()
{
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QByteArray>("secondLine");
    QTest::addColumn<bool>("imported");

    QTest::newRow("exact") << QByteArray("1,preset") << columnLine << true;
    QTest::newRow("blanks around")
            << QByteArray("  1,preset \t") << QByteArray("   " + columnLine + "  ") << true;
    QTest::newRow("extra header field") << QByteArray("1,preset,x") << columnLine << true;
    // The constant is copied first, because replace changes the array it is called on.
    QTest::newRow("upper-case column")
            << QByteArray("1,preset") << QByteArray(columnLine).replace("name", "Name") << false;
    QTest::newRow("column line missing a column")
            << QByteArray("1,preset") << QByteArray(columnLine).replace(",obtained", "") << false;
    QTest::newRow("presets") << QByteArray("1,presets") << columnLine << false;
    QTest::newRow("version 2") << QByteArray("2,preset") << columnLine << false;
    QTest::newRow("one field") << QByteArray("1") << columnLine << false;
    QTest::newRow("blank after comma") << QByteArray("1, preset") << columnLine << false;
    QTest::newRow("empty first line") << QByteArray() << columnLine << false;
}

void TestImex::exchangeHeaderChecks()
{
    QFETCH(QByteArray, firstLine);
    QFETCH(QByteArray, secondLine);
    QFETCH(bool, imported);

    Presets store;
    addPreset(store, QStringLiteral("Alpha"), 1);
    const QByteArray content = firstLine + '\n' + secondLine + '\n'
            + "Alpha,1,7830,12,n,01.02.2024 10:00,02.02.2024 11:30,W4,Bob,FScan\n";
    imex reader;
    reader.setFileName(writeCsv(content));
    if (!imported) {
        // Either of the two refusal texts will do. The anchors make the pattern cover the whole
        // message, so any further text would fail.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("\\APreset import: .*\\.csv (is "
                                                               "neither|has no column line).* "
                                                               "nothing imported\\z")));
    }
    // True for refused files as well; whether the record was read is told by the variable below.
    QVERIFY(reader.importPresets(store));
    QCOMPARE(store.count, 1);
    QCOMPARE(presetAt(store, 0).getVariableText(),
             imported ? QStringLiteral("7830") : QStringLiteral("5000"));
}

// Too few fields lead to a skipped line and a warning, while too many are accepted and an empty
// line is passed over silently. A bad line doesn't stop the ones after it.
void TestImex::exchangeShortLinesAreSkipped()
{
    Presets store;
    addPreset(store, QStringLiteral("Alpha"), 1);
    addPreset(store, QStringLiteral("Beta"), 1);
    imex reader;
    reader.setFileName(writeCsv(exchangeFile(
            {"Alpha,1,7830,12,n,01.02.2024 10:00,02.02.2024 11:30,W4,Bob", "",
             "Beta,1,6000,7,notes, with comma,01.02.2024 10:00,02.02.2024 11:30,W4,Bob,FScan"})));
    QTest::ignoreMessage(QtWarningMsg,
                         "Preset import: line 3 has 9 fields where 10 are needed; skipped");
    QVERIFY(reader.importPresets(store));
    QCOMPARE(presetAt(store, 0).getVariableText(), QStringLiteral("5000"));
    // A comma in the notes shifts the later columns; that line is still read.
    const Preset &beta = presetAt(store, 1);
    QCOMPARE(beta.getVariableText(), QStringLiteral("6000"));
    QCOMPARE(beta.getNotesText(), QStringLiteral("notes"));
    // " with comma" arrives where a date belongs and comes out empty. The real creation date is
    // then read as the modified one, and "W4" as the author.
    QCOMPARE(beta.getCreatedText(), QString());
    QCOMPARE(beta.getModifiedText(), QStringLiteral("01.02.2024 10:00"));
    QCOMPARE(beta.getSignedAutorText(), QStringLiteral("W4"));
}

void TestImex::listFormAddsAndUpdates_data()
{
    addLineEndRows();
}

void TestImex::listFormAddsAndUpdates()
{
    QFETCH(bool, crlf);

    Presets store;
    // The stamps have no seconds. One made at 10:05:42 reads back as 10:05:00, which is earlier
    // than the start of the test, so the limit is set a minute back.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    imex reader;
    reader.setFileName(writeCsv("Actinomyces israelii ,1,1000,first note\n"
                                "Bacillus  cereus,4,2000,  spaced   out \n"
                                "short,line\n"
                                "Caf\xe9,2,3000,na\xefve\n"
                                "Actinomyces israelii ,1,1111,updated\n",
                                crlf));
    MessageCatcher catcher;
    QTest::ignoreMessage(QtWarningMsg,
                         "Preset import: line 3 has 2 fields where 4 are needed; skipped");
    QVERIFY(reader.importPresets(store));

    QCOMPARE(store.count, 3);
    QCOMPARE(int(store.items.size()), 3);
    const QStringList names{"Actinomyces israelii", "Bacillus cereus", QStringLiteral("Café")};
    for (int index = 0; index < 3; ++index) {
        const Preset &preset = presetAt(store, index);
        // Blanks at the ends are dropped and runs of them inside become one, in names and in notes
        // alike. Lookups therefore see the cleaned name.
        QCOMPARE(preset.getNameText(), names.at(index));
        // This form has no columns for author, source, machine or work time, so every added preset
        // gets the same values for them.
        QCOMPARE(preset.getSignedAutorText(), QStringLiteral("Velto Genuine"));
        QCOMPARE(preset.getObtainedText(), QStringLiteral("DNA List"));
        QCOMPARE(preset.getForMachineInt(), 0);
        QCOMPARE(preset.getWorkTimeInt(), 5);
        QVERIFY(QDateTime::fromString(preset.getCreatedText(), "dd.MM.yyyy hh:mm") >= before);
        QVERIFY(QDateTime::fromString(preset.getModifiedText(), "dd.MM.yyyy hh:mm") >= before);
    }
    QCOMPARE(presetAt(store, 0).getVariableText(), QStringLiteral("1111"));
    QCOMPARE(presetAt(store, 0).getNotesText(), QStringLiteral("updated"));
    QCOMPARE(presetAt(store, 1).getVersionInt(), 4);
    QCOMPARE(presetAt(store, 1).getNotesText(), QStringLiteral("spaced out"));
    QCOMPARE(presetAt(store, 2).getNotesText(), QStringLiteral("naïve"));
    QVERIFY(catcher.lines(QtDebugMsg)
                    .contains(QStringLiteral("line  2 name Bacillus cereus 4 2000 spaced out")));
}

// Text that isn't a whole number gives 0, and so does 4294967296, which doesn't fit a 32-bit int.
// Blanks around a number are ignored. A negative number is not treated like unreadable text: it
// becomes 50.
void TestImex::listFormVersion_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<int>("expected");
    QTest::newRow("7") << QByteArray("7") << 7;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("negative") << QByteArray("-3") << 50;
    QTest::newRow("fraction") << QByteArray("2.5") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("blanks") << QByteArray("  ") << 0;
    QTest::newRow("word") << QByteArray("v2") << 0;
    QTest::newRow("too large") << QByteArray("4294967296") << 0;
    QTest::newRow("padded") << QByteArray(" 12 ") << 12;
}

void TestImex::listFormVersion()
{
    QFETCH(QByteArray, version);
    QFETCH(int, expected);

    Presets store;
    imex reader;
    reader.setFileName(writeCsv("Actinomyces israelii ," + version + ",1000,n\n"));
    QVERIFY(reader.importPresets(store));
    QCOMPARE(store.count, 1);
    QCOMPARE(presetAt(store, 0).getVersionInt(), expected);
}

// The content differs from an accepted list only in the blank after the first name. That blank is
// part of how the form is recognised; without it nothing is imported, not even the second line.
void TestImex::listFormNeedsTheBlank()
{
    Presets store;
    imex reader;
    reader.setFileName(writeCsv("Actinomyces israelii,1,1000,n\nBacillus,1,2000,m\n"));
    QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral("\\APreset import: .*\\.csv is neither a "
                                              "preset exchange file nor a preset "
                                              "list; nothing imported\\z")));
    QVERIFY(reader.importPresets(store));
    QCOMPARE(store.count, 0);
    QVERIFY(store.items.isEmpty());
}

// An update from the list form replaces variable, notes, author and machine and renews the
// modified stamp, but it keeps the creation stamp and the work time, which the form doesn't carry.
void TestImex::listFormUpdateKeepsCreatedAndWorkTime()
{
    Presets store;
    addPreset(store, QStringLiteral("Other"), 1);
    addPreset(store, QStringLiteral("Actinomyces israelii"), 3);
    store.items[1].setWorkTimeText(QStringLiteral("20"));
    // Different from what the import sets, so the 0 checked below can only come from the update.
    store.items[1].setForMachineInt(1);
    imex reader;
    reader.setFileName(writeCsv("Actinomyces israelii ,3,1234,fresh\n"));
    QVERIFY(reader.importPresets(store));
    QCOMPARE(store.count, 2);
    const Preset &preset = presetAt(store, 1);
    QCOMPARE(preset.getCreatedText(), QStringLiteral("01.01.2020 08:00"));
    QVERIFY(preset.getModifiedText() != QStringLiteral("01.01.2020 08:00"));
    QCOMPARE(preset.getWorkTimeInt(), 20);
    QCOMPARE(preset.getVariableText(), QStringLiteral("1234"));
    QCOMPARE(preset.getForMachineInt(), 0);
    QCOMPARE(preset.getSignedAutorText(), QStringLiteral("Velto Genuine"));
    QCOMPARE(presetAt(store, 0).getSignedAutorText(), QStringLiteral("Ann"));
}

// Matches are looked up in the list as it grows, so a later line finds what an earlier one added.
// Alpha goes to position 2, the later of the two held, both times. Beta version 2 is new beside
// version 1 and lands at 4, where its second line changes 3000 to 3300.
void TestImex::listFormUpdatesLaterMatchAndWhatItAdded()
{
    Presets store;
    addPreset(store, QStringLiteral("Alpha"), 1);
    addPreset(store, QStringLiteral("Beta"), 1);
    addPreset(store, QStringLiteral("Alpha"), 1);
    imex reader;
    reader.setFileName(writeCsv("Actinomyces israelii ,1,1000,added\n"
                                "Alpha,1,2000,later of two\n"
                                "Beta,2,3000,another version\n"
                                "Actinomyces israelii ,1,1100,added then updated\n"
                                "Beta,2,3300,another version updated\n"
                                "Alpha,1,2200,later of two again\n"));
    QVERIFY(reader.importPresets(store));
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces.
    QCOMPARE(presetNames(store),
             (QStringList{"Alpha.1", "Beta.1", "Alpha.1", "Actinomyces israelii.1", "Beta.2"}));
    const QStringList variables{"5000", "5000", "2200", "1100", "3300"};
    for (int index = 0; index < store.count; ++index)
        QCOMPARE(presetAt(store, index).getVariableText(), variables.at(index));
    QCOMPARE(presetAt(store, 0).getNotesText(), QStringLiteral("old notes"));
    QCOMPARE(presetAt(store, 3).getNotesText(), QStringLiteral("added then updated"));
}

// A filter could hide a held preset from the lookup, so the import switches it off. It stays off
// afterwards, with the text kept, and a caller that wants it back has to turn it on again.
void TestImex::lookupTurnsFilterOff()
{
    Presets store;
    addPreset(store, QStringLiteral("Alpha"), 1);
    store.setFilterText(QStringLiteral("zzz"));
    imex reader;
    reader.setFileName(writeCsv("Actinomyces israelii ,1,1000,n\n"));
    reader.importPresets(store);
    QCOMPARE(store.count, 2);
    QCOMPARE(store.filterOn, 0);
    QCOMPARE(store.filterText, QStringLiteral("zzz"));
}

void TestImex::cursorIsRestored()
{
    Presets store;
    addPreset(store, QStringLiteral("Alpha"), 1);
    addPreset(store, QStringLiteral("Beta"), 1);
    addPreset(store, QStringLiteral("Gamma"), 1);
    store.cursor = 2;
    imex reader;
    reader.setFileName(writeCsv(
            exchangeFile({"Alpha,1,7830,12,n,01.02.2024 10:00,02.02.2024 11:30,W4,Bob,FScan"})));
    reader.importPresets(store);
    QCOMPARE(store.cursor, 2);

    // Equal to the count, which means past the last preset. One preset is added, so the count
    // becomes 4 while the cursor keeps its number and now stands on the new one.
    store.cursor = 3;
    reader.setFileName(writeCsv("Actinomyces israelii ,1,1000,n\n"));
    reader.importPresets(store);
    QCOMPARE(store.count, 4);
    QCOMPARE(store.cursor, 3);

    // A cursor that was out of range comes back clamped.
    store.cursor = 9;
    // Reads the same file again, since the reader keeps its file name. The preset is now held, so
    // the count stays 4 and the highest cursor allowed is 4, not 3.
    reader.importPresets(store);
    QCOMPARE(store.cursor, 4);
    store.cursor = -2;
    reader.importPresets(store);
    QCOMPARE(store.cursor, 0);
}

void TestImex::unopenableFile()
{
    Presets store;
    addPreset(store, QStringLiteral("Alpha"), 1);
    store.cursor = 1;
    imex reader;
    const QString path = home->path() + QStringLiteral("/missing.csv");
    reader.setFileName(path);
    // The path is escaped because its dots, among others, would mean something else in a pattern.
    // The end is left open for the reason that follows the blank.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("\\APreset import: couldn't open ")
                                            + QRegularExpression::escape(path) + QLatin1Char(' ')));
    // A file that can't be opened still gives true; only the warning tells the caller.
    QVERIFY(reader.importPresets(store));
    QCOMPARE(store.count, 1);
    QCOMPARE(store.cursor, 1);
}

// Export writes what the filter shows, not the whole list. "al" is matched without regard to case
// and leaves Alpha and Alfa of the five.
void TestImex::exportWritesVisiblePresets()
{
    Presets store;
    for (const char *name : {"Alpha", "Beta", "Alfa", "Gamma", "Delta"})
        addPreset(store, QString::fromLatin1(name), 1);
    store.items[2].setWorkTimeText(QStringLiteral("1440"));
    store.items[2].setForMachineInt(1);
    store.items[2].setObtainedInt(2);
    store.setFilterText(QStringLiteral("al"));
    store.cursor = 3;
    const QString path = home->path() + QStringLiteral("/export.csv");
    imex writer;
    writer.setFileName(path);
    QVERIFY(writer.exportPresets(store));
    // The cursor stood on Gamma, which the filter hides, and must be back there after the walk
    // over the visible presets.
    QCOMPARE(store.cursor, 3);

    const QList<QByteArray> lines = readFileBytes(path).split('\n');
    // Two header lines and two presets, plus the empty piece that split returns after the last
    // line feed.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QByteArray("1,preset"));
    QCOMPARE(lines.at(1), columnLine);
    // Checks the constant itself: changing columnLine and the exporter in the same way would pass
    // the comparison above but not this one.
    QCOMPARE(lines.at(1).size(), 80);
    QCOMPARE(lines.at(2),
             QByteArray("Alpha,1,5000,5,old notes,01.01.2020 08:00,01.01.2020 08:00,W2 W3,Ann,"
                        "Calc"));
    // The work time was set to "1440" and is written as -61. The numbers for machine and source
    // are written as the words that the import reads back.
    QCOMPARE(lines.at(3),
             QByteArray("Alfa,1,5000,-61,old notes,01.01.2020 08:00,01.01.2020 08:00,W4,Ann,"
                        "FScan"));
    QCOMPARE(lines.at(4), QByteArray());
}

// Letters outside ASCII have to survive in the notes and also in the name, because the import
// finds its preset by that name.
void TestImex::exportRoundTrip()
{
    Presets source;
    addPreset(source, QStringLiteral("Größe"), 4);
    source.items[0].setNotesText(QStringLiteral("Ünïcode notes"));
    source.items[0].setForMachineInt(1);
    const QString path = home->path() + QStringLiteral("/roundtrip.csv");
    imex file;
    file.setFileName(path);
    QVERIFY(file.exportPresets(source));

    Presets target;
    // The exchange form adds nothing, so the target must already hold the same name and version.
    // Its variable is made different to show that the import really wrote it.
    addPreset(target, QStringLiteral("Größe"), 4);
    target.items[0].setVariableText(QStringLiteral("1"));
    QVERIFY(file.importPresets(target));
    QCOMPARE(target.items.at(0).getNotesText(), QStringLiteral("Ünïcode notes"));
    QCOMPARE(target.items.at(0).getVariableText(), QStringLiteral("5000"));
    QCOMPARE(target.items.at(0).getForMachineInt(), 1);
}

void TestImex::exportedCommaShiftsColumns()
{
    Presets source;
    addPreset(source, QStringLiteral("Alpha"), 1);
    source.items[0].setNotesText(QStringLiteral("one, two"));
    source.items[0].setObtainedInt(2);
    const QString path = home->path() + QStringLiteral("/comma.csv");
    imex file;
    file.setFileName(path);
    QVERIFY(file.exportPresets(source));
    // Fields are written without quoting: ten columns need 9 commas, and the one in the notes
    // makes 10.
    QCOMPARE(readFileBytes(path).split('\n').at(2).count(','), 10);

    Presets target;
    addPreset(target, QStringLiteral("Alpha"), 1);
    QVERIFY(file.importPresets(target));
    const Preset &alpha = presetAt(target, 0);
    QCOMPARE(alpha.getNotesText(), QStringLiteral("one"));
    // " two" lands in the created column, the created stamp in the modified one, and so on.
    QCOMPARE(alpha.getCreatedText(), QString());
    QCOMPARE(alpha.getModifiedText(), QStringLiteral("01.01.2020 08:00"));
    QCOMPARE(alpha.getSignedAutorText(), QStringLiteral("W2 W3"));
    // The author "Ann" lands in this column and isn't a known source, which gives 0. The real
    // "FScan" is the eleventh field and is ignored.
    QCOMPARE(alpha.getObtainedInt(), 0);
}

void TestImex::exportFailures()
{
    Presets store;
    // At 77 or more bytes a line this makes over 30000 bytes, far above the cap of 4096 set below,
    // so the write is sure to fail part of the way.
    for (int index = 0; index < 400; ++index)
        addPreset(store, QStringLiteral("Preset %1").arg(index), 1);
    imex writer;
    const QString missingFolder = home->path() + QStringLiteral("/no/such/folder/x.csv");
    writer.setFileName(missingFolder);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("\\ACouldn't open the preset file ")
                                            + QRegularExpression::escape(missingFolder)
                                            + QLatin1Char(' ')));
    QVERIFY(!writer.exportPresets(store));
    writer.setFileName(QString());
    // Two blanks at the end, because the empty file name would stand between them.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("\\ACouldn't open the preset file  ")));
    QVERIFY(!writer.exportPresets(store));

    const QString path = home->path() + QStringLiteral("/old.csv");
    QVERIFY(writeFileBytes(path, "old content\n"));
    writer.setFileName(path);
    // Declared outside the block, so that the result can be checked once the size cap has gone out
    // of scope. It starts as true, so only a reported failure passes.
    bool exported = true;
    {
        WriteSizeCap limit(4096);
        // Without the cap the export would succeed and prove nothing, so the test is skipped
        // there.
        if (!limit.isActive())
            QSKIP("The file size cannot be capped here");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("\\ACouldn't write the preset file ")
                                                + QRegularExpression::escape(path)
                                                + QLatin1Char(' ')));
        exported = writer.exportPresets(store);
    }
    QVERIFY(!exported);
    // A failed write must leave the earlier file complete, not cut short or half replaced.
    QCOMPARE(readFileBytes(path), QByteArray("old content\n"));
}

// Import only logs here: the first two fields of each line that has at least two. "single" has one
// field and gives no line, and the third field "c" is dropped.
void TestImex::listerLogsFirstTwoColumns()
{
    // 1030 is 1024 + 6, and only the six letters after the first 1024 are logged together with
    // "tail". A change to how much is read at a time would change the expected text.
    const QByteArray longLine = QByteArray(1030, 'x') + ",tail";
    const QString path = writeCsv("a,b,c\nsingle\n" + longLine + "\r\nlast,one\n");
    Import lister;
    MessageCatcher catcher;
    QVERIFY(lister.csvFileToPresets(path));
    const QStringList lines = catcher.lines(QtDebugMsg);
    QCOMPARE(lines, (QStringList{"data a , b", "data xxxxxx , tail", "data last , one"}));
    // A missing file also gives true, and without any warning, since none is announced here.
    QVERIFY(lister.csvFileToPresets(home->path() + QStringLiteral("/missing.csv")));
}

QTEST_GUILESS_MAIN(TestImex)
#include "tst_imex.moc"
