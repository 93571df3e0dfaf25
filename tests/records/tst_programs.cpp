/*
 * Qt Test cases cover program records, the Programs store that holds them and the list of lines
 * inside each program. appendProgram builds the data, and written and storedArray turn records
 * back into JSON for comparison. Two cursors matter throughout: the store's cursor picks the
 * current program, and that program's own cursor picks the line the command calls act on. Row
 * arguments count visible entries while a filter is on, whereas items is indexed over the whole
 * list. The file cases save and reread through a shared temporary home.
 */
#include "codes.h"
#include "programs.h"
#include "storefile.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace {

// Filled by position in braces: {"Sine", 1, RecordType::Preset, 15} is name, version, type and
// minutes. Reordering the fields would silently change the meaning of the two last numbers.
struct LineFields
{
    QString name;
    int version;
    int type;
    // The value -61 stands for a line without a time, as the Notes lines show.
    int minutes;
};

void appendProgram(Programs &store, const QString &name, int version,
                   const QList<LineFields> &lines = {})
{
    // Appends by placing the cursor at the count. Despite its name, createCommand adds a program
    // here and not a line; lines come from program.program.create() below.
    store.cursor = store.count;
    store.createCommand();
    ProgramInfo &program = store.items[store.cursor];
    program.setNameText(name);
    program.setVersionInt(version);
    program.setNotesText(name + QStringLiteral(" notes"));
    program.setSignedAutorText(QStringLiteral("author"));
    // Fixed stamps replace those from the creation, so a test can tell a copied stamp from a fresh
    // one.
    program.setCreatedText(QStringLiteral("01.02.2025 10:00"));
    program.setModifiedText(QStringLiteral("02.02.2025 11:30"));
    for (const LineFields &fields : lines) {
        // The same append pattern one level down. The line reference is fetched anew on each pass
        // because adding a line may move the list's storage.
        program.program.cursor = program.program.count;
        program.program.create();
        Command &line = program.program.items[program.program.cursor];
        line.setNameText(fields.name);
        line.setVersionInt(fields.version);
        line.setTypeInt(fields.type);
        line.setWorkTimeInt(fields.minutes);
    }
}

QJsonObject written(const ProgramInfo &program)
{
    QJsonObject json;
    program.write(json);
    return json;
}

// Programs with their lines, in stored order; cursors and filters are not included.
QJsonArray storedArray(const Programs &store)
{
    QJsonObject json;
    store.write(json);
    return json.value("programs").toArray();
}

// Programs named "A" 1, "A" 1, "A" 2 and "B" 1.
void fillWithDuplicates(Programs &store)
{
    appendProgram(store, QStringLiteral("A"), 1);
    appendProgram(store, QStringLiteral("A"), 1);
    appendProgram(store, QStringLiteral("A"), 2);
    appendProgram(store, QStringLiteral("B"), 1);
    // Moves the cursor off the last program appended, so that a search which runs it to the count
    // can be seen to do so.
    store.cursor = 0;
}

} // namespace

// Slots run in the order declared, with the _data slots feeding the tests of the same name.
class TestPrograms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createRecord();
    void recordRoundTrip();
    void unknownClassKeepsCode();
    void unsetStamp();
    void stampSkippedByClock();
    void nonObjectElement();

    void findProgramIndex_data();
    void findProgramIndex();
    void nextVersion_data();
    void nextVersion();
    void createProgram_data();
    void createProgram();
    void copyProgramUnderFilter();
    void copyProgramFilterOff();
    void copyProgramWithoutSource();

    void fileRoundTrip();
    void saveEmptyStore();
    void readMissingFile();
    void readUndecodableFile();
    void saveFailsPartWayKeepsOldFile();

    void forwarders();
    void lineOperationsWithoutProgram();
    void lineOperations();
    void saveWhenChangedWritesOnlyAChange_data();
    void saveWhenChangedWritesOnlyAChange();

private:
    // Shared by the whole run, so tests that would disturb each other's programs.dat use a prefix
    // or a subfolder.
    TemporaryHome home;
};

void TestPrograms::init()
{
    // Repeated before each test function, as the setting ends with the function it was made for.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestPrograms::createRecord()
{
    // Gives the record old content first, to show which of it create resets and which it keeps.
    ProgramInfo program;
    program.setForMachineInt(1);
    program.setSignedAutorText(QStringLiteral("op"));
    program.setNameText(QStringLiteral("old"));
    program.program.create();

    // The clock is read on both sides of the call because the minute may turn in between. With
    // 10:59 before and 11:00 after, either stamp is right.
    const QString before = QDateTime::currentDateTime().toString(StoreFile::recordStampFormat);
    program.create();
    const QString after = QDateTime::currentDateTime().toString(StoreFile::recordStampFormat);

    QCOMPARE(program.getNameText(), QString());
    QCOMPARE(program.getVersionInt(), 0);
    // A created record has time 0, while a record that was only constructed has -61, as unsetStamp
    // shows.
    QCOMPARE(program.getWorkTimeText(), QStringLiteral("0"));
    QVERIFY(program.getCreatedText() == before || program.getCreatedText() == after);
    QVERIFY(program.getModifiedText() == before || program.getModifiedText() == after);
    // Machine code, author and lines survive create. Code that reuses a record for a new program
    // has to reset these itself.
    QCOMPARE(program.getForMachineInt(), 1);
    QCOMPARE(program.getSignedAutorText(), QStringLiteral("op"));
    QCOMPARE(program.program.count, 1);
}

void TestPrograms::recordRoundTrip()
{
    Programs store;
    appendProgram(store, QStringLiteral("Morning"), 3,
                  {{"Sine", 1, RecordType::Preset, 15}, {"Rest", 0, RecordType::Notes, -61}});
    ProgramInfo &program = store.items[0];
    // The program's time is a value of its own: 90 is kept although the only timed line takes 15
    // minutes.
    program.setWorkTimeText(QStringLiteral("90"));
    program.setForMachineText(QStringLiteral("W4"));

    const QJsonObject json = written(program);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. The full list
    // also catches a key that is added or lost.
    QCOMPARE(json.keys(),
             (QStringList{"aut", "cre", "for", "mod", "nam", "not", "program", "programVersion",
                          "tim", "ver", "version"}));
    // The class is stored as its text and not as the code; numbers such as time and version are
    // stored as text too.
    QCOMPARE(json.value("for").toString(), QStringLiteral("W4"));
    QCOMPARE(json.value("tim").toString(), QStringLiteral("90"));
    QCOMPARE(json.value("ver").toString(), QStringLiteral("3"));
    QCOMPARE(json.value("version").toString(), QStringLiteral("1"));
    QCOMPARE(json.value("cre").toString(), QStringLiteral("01.02.2025 10:00"));
    QCOMPARE(json.value("program").toArray().size(), 2);

    ProgramInfo reread;
    QVERIFY(reread.read(json));
    // Writing the reread record must give the same object, which checks the fields and lines
    // together.
    QCOMPARE(written(reread), json);
    QCOMPARE(reread.program.items.at(1).getTypeInt(), int(RecordType::Notes));
}

void TestPrograms::unknownClassKeepsCode()
{
    ProgramInfo fresh;
    // "W3" alone is not accepted as a class text, so the code stays at 0, whose text is "W2 W3".
    fresh.read(QJsonObject{{"for", "W3"}});
    QCOMPARE(fresh.getForMachineInt(), 0);
    QCOMPARE(written(fresh).value("for").toString(), QStringLiteral("W2 W3"));

    ProgramInfo w4;
    // Starting from 1 shows that the earlier code is kept and not reset to 0. Neither the read nor
    // the setter below moves it.
    w4.setForMachineInt(1);
    w4.read(QJsonObject{{"for", "w4"}});
    w4.setForMachineText(QStringLiteral("W2"));
    QCOMPARE(w4.getForMachineInt(), 1);

    // A code outside the known classes has no text, so the getter gives an empty one.
    w4.setForMachineInt(7);
    QCOMPARE(w4.getForMachineText(), QString());
}

void TestPrograms::unsetStamp()
{
    ProgramInfo program;
    // A stamp that was never set is written as empty text and not as some default date.
    QCOMPARE(written(program).value("cre").toString(), QString());
    QCOMPARE(written(program).value("tim").toString(), QStringLiteral("-61"));

    // A valid stamp is set first, so that reading must clear it. Empty text and the impossible 31
    // February both give no stamp, unlike an unknown class, which leaves the old value.
    program.setCreatedText(QStringLiteral("01.02.2025 10:00"));
    program.read(QJsonObject{{"cre", ""}, {"mod", "31.02.2024 10:00"}});
    QCOMPARE(program.getCreatedText(), QString());
    QCOMPARE(program.getModifiedText(), QString());
}

void TestPrograms::stampSkippedByClock()
{
    // The zone has to be in force before the stamps are read, since the gap exists only in local
    // time.
    const LocalTimeZone berlin("Europe/Berlin");
    if (!berlin.isActive())
        QSKIP("The system has no Europe/Berlin time zone");
    // 02:30 on 31 March 2030 does not exist in Berlin; the repeated 02:30 in October does.
    ProgramInfo program;
    program.read(QJsonObject{{"cre", "31.03.2030 02:30"}, {"mod", "27.10.2030 02:30"}});
    QCOMPARE(program.getCreatedText(), QString());
    QCOMPARE(written(program).value("cre").toString(), QString());
    QCOMPARE(program.getModifiedText(), QStringLiteral("27.10.2030 02:30"));
    // The first minute after the gap is valid again and must come back unchanged.
    program.setCreatedText(QStringLiteral("31.03.2030 03:00"));
    QCOMPARE(program.getCreatedText(), QStringLiteral("31.03.2030 03:00"));
}

// An element that is not an object is not skipped. It becomes a record with nothing set, so X
// keeps its position at index 1.
void TestPrograms::nonObjectElement()
{
    Programs store;
    store.read(QJsonObject{{"programs", QJsonArray{"text", QJsonObject{{"nam", "X"}}}}});
    QCOMPARE(store.count, 2);
    QCOMPARE(store.items.at(0).getNameText(), QString());
    QCOMPARE(store.items.at(0).getWorkTimeText(), QStringLiteral("-61"));
    QCOMPARE(store.items.at(0).program.count, 0);
    QCOMPARE(store.items.at(1).getNameText(), QStringLiteral("X"));
}

void TestPrograms::findProgramIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");
    // A result of 0 or more is the index of the single match, -1 means no match and -2 means more
    // than one.
    QTest::addColumn<int>("expected");

    QTest::newRow("duplicate") << "A" << 1 << -2;
    QTest::newRow("single") << "A" << 2 << 2;
    QTest::newRow("last program") << "B" << 1 << 3;
    // Names are compared with case, so "a" 2 does not find "A" 2.
    QTest::newRow("case differs") << "a" << 2 << -1;
    QTest::newRow("version differs") << "B" << 2 << -1;
    QTest::newRow("unknown") << "C" << 0 << -1;
}

void TestPrograms::findProgramIndex()
{
    QFETCH(QString, name);
    QFETCH(int, version);
    QFETCH(int, expected);

    Programs store;
    fillWithDuplicates(store);
    // The filter hides "B"; the search still sees every program.
    store.setFilterText(QStringLiteral("a"));
    QCOMPARE(store.findProgramIndex(name, version), expected);
    // The search walks the whole store and leaves the cursor at the count. It also switches the
    // filter off but keeps its text, so a caller that needs the old row or the filtered view has
    // to restore them.
    QCOMPARE(store.cursor, store.count);
    QCOMPARE(store.filterOn, 0);
    QCOMPARE(store.filterText, QStringLiteral("a"));

    // An empty store gives -1 for any of the rows, even for the one that is a duplicate elsewhere.
    Programs empty;
    QCOMPARE(empty.findProgramIndex(name, version), -1);
    QCOMPARE(empty.cursor, 0);
}

void TestPrograms::nextVersion_data()
{
    QTest::addColumn<QList<int>>("versions");
    // The result is one more than the highest version under that name, but at least 1 once the
    // name exists: {7, 2, 5} gives 8 and {-5} gives 1. An unknown name gives 0.
    QTest::addColumn<int>("expected");

    QTest::newRow("0 and 3") << QList<int>{0, 3} << 4;
    QTest::newRow("only 0") << QList<int>{0} << 1;
    QTest::newRow("only negative") << QList<int>{-5} << 1;
    QTest::newRow("none") << QList<int>{} << 0;
    QTest::newRow("unsorted") << QList<int>{7, 2, 5} << 8;
}

void TestPrograms::nextVersion()
{
    QFETCH(QList<int>, versions);
    QFETCH(int, expected);

    Programs store;
    // These two must not count: "a" differs in case and "B" in name. If the case were ignored,
    // each row would give 51.
    appendProgram(store, QStringLiteral("a"), 50);
    appendProgram(store, QStringLiteral("B"), 9);
    for (int version : versions)
        appendProgram(store, QStringLiteral("A"), version);
    // The filter hides the programs named "A", yet their versions must still be found.
    store.setFilterText(QStringLiteral("b"));
    QCOMPARE(store.findItemNextVersionPrograms(QStringLiteral("A")), expected);
    QCOMPARE(store.cursor, store.count);
    QCOMPARE(store.filterOn, 0);
}

void TestPrograms::createProgram_data()
{
    QTest::addColumn<int>("programs");
    QTest::addColumn<QString>("filter");
    // The row counts visible programs; the index is where the new one lands in the whole list.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("index");

    QTest::newRow("empty store") << 0 << "" << 0 << 0;
    QTest::newRow("row 2 of four") << 4 << "" << 2 << 2;
    // Without a filter, a row past the end falls back to the front. With a filter it goes to the
    // end instead, as the next rows show.
    QTest::newRow("row beyond the count") << 4 << "" << 9 << 0;
    // Programs are P0..P3; "P2" shows one program, so row 1 runs past the visible ones.
    QTest::newRow("filter, row past the visible") << 4 << "P2" << 1 << 4;
    QTest::newRow("filter, row 2 past the visible") << 4 << "P2" << 2 << 4;
    // Row 0 under the filter is P2, which sits at index 2, so the new program goes in just before
    // it.
    QTest::newRow("filter, row 0") << 4 << "P2" << 0 << 2;
}

void TestPrograms::createProgram()
{
    QFETCH(int, programs);
    QFETCH(QString, filter);
    QFETCH(int, row);
    QFETCH(int, index);

    Programs store;
    for (int number = 0; number < programs; ++number)
        appendProgram(store, QStringLiteral("P%1").arg(number), 1);
    store.setFilterText(filter);

    store.createProgram(row, QStringLiteral("operator"));
    QCOMPARE(store.count, programs + 1);
    QCOMPARE(store.items.size(), programs + 1);
    // The cursor has to end on the new program, so that the calls that follow act on it.
    QCOMPARE(store.cursor, index);
    const ProgramInfo &created = store.items.at(index);
    QCOMPARE(created.getSignedAutorText(), QStringLiteral("operator"));
    QCOMPARE(created.getNameText(), QString());
    QCOMPARE(created.getVersionInt(), 0);
    QCOMPARE(created.getWorkTimeText(), QStringLiteral("0"));
    QVERIFY(!created.getCreatedText().isEmpty());
}

void TestPrograms::copyProgramUnderFilter()
{
    Programs store;
    appendProgram(store, QStringLiteral("Beta"), 1, {{"Tone", 1, RecordType::Preset, 5}});
    // Three lines, of which the line filter "sin" set below shows Sine and Sinus but not Square.
    appendProgram(store, QStringLiteral("Alpha"), 1,
                  {{"Sine", 2, RecordType::Preset, 15},
                   {"Square", 1, RecordType::Preset, 20},
                   {"Sinus", 4, RecordType::Program, -61}});
    appendProgram(store, QStringLiteral("Gamma"), 1);
    appendProgram(store, QStringLiteral("Alpha"), 3);
    // A code other than the default, so that the copy can be seen to take it over.
    store.items[1].setForMachineInt(1);
    // Only the source's visible lines are copied.
    store.items[1].program.setFilterText(QStringLiteral("sin"));
    store.setFilterText(QStringLiteral("al"));
    const QJsonArray before = storedArray(store);

    // Visible rows: 0 Alpha 1 (index 1), 1 Alpha 3 (index 3); the copy goes in at index 3.
    store.copyProgram(0, 1, QStringLiteral("operator"));

    QCOMPARE(store.count, 5);
    QCOMPARE(store.cursor, 3);
    const QJsonArray after = storedArray(store);
    QCOMPARE(after.at(0), before.at(0));
    QCOMPARE(after.at(1), before.at(1));
    QCOMPARE(after.at(2), before.at(2));
    // The program that stood at index 3 moves to 4; the others keep their places and content.
    QCOMPARE(after.at(4), before.at(3));

    const ProgramInfo &copy = store.items.at(3);
    QCOMPARE(copy.getNameText(), QStringLiteral("Alpha"));
    // The highest version of Alpha is 3, so the copy gets 4, not the source's 1 plus one.
    QCOMPARE(copy.getVersionInt(), 4);
    QCOMPARE(copy.getNotesText(), QStringLiteral("Alpha notes"));
    QCOMPARE(copy.getForMachineInt(), 1);
    // Author and creation stamp are new, while name, notes and class come from the source.
    QCOMPARE(copy.getSignedAutorText(), QStringLiteral("operator"));
    QVERIFY(copy.getCreatedText() != QStringLiteral("01.02.2025 10:00"));
    QCOMPARE(copy.program.count, 2);
    QCOMPARE(copy.program.items.at(0).getNameText(), QStringLiteral("Sine"));
    QCOMPARE(copy.program.items.at(0).getVersionInt(), 2);
    QCOMPARE(copy.program.items.at(0).getWorkTimeInt(), 15);
    QCOMPARE(copy.program.items.at(1).getNameText(), QStringLiteral("Sinus"));
    QCOMPARE(copy.program.items.at(1).getTypeInt(), int(RecordType::Program));
    QCOMPARE(copy.program.items.at(1).getWorkTimeInt(), -61);
    QCOMPARE(copy.program.cursor, 0);
    // The walk over the source's visible lines ends, like every walk, at the line count.
    QCOMPARE(store.items.at(1).program.cursor, store.items.at(1).program.count);
}

void TestPrograms::copyProgramFilterOff()
{
    Programs store;
    appendProgram(store, QStringLiteral("Alpha"), 2, {{"Sine", 1, RecordType::Preset, 15}});
    appendProgram(store, QStringLiteral("Beta"), 1);

    // Row 1 is the source and row 0 the place. The copy of Beta 1 goes in at index 0 as version 2
    // and pushes the source from 1 to 2, so the source must not be looked up by its old index
    // after the insertion.
    store.copyProgram(1, 0, QStringLiteral("operator"));
    QCOMPARE(store.count, 3);
    QCOMPARE(store.cursor, 0);
    QCOMPARE(store.items.at(0).getNameText(), QStringLiteral("Beta"));
    QCOMPARE(store.items.at(0).getVersionInt(), 2);
    QCOMPARE(store.items.at(1).getNameText(), QStringLiteral("Alpha"));
    QCOMPARE(store.items.at(1).program.count, 1);
    QCOMPARE(store.items.at(2).getNameText(), QStringLiteral("Beta"));
    QCOMPARE(store.items.at(2).getVersionInt(), 1);
}

void TestPrograms::copyProgramWithoutSource()
{
    Programs store;
    appendProgram(store, QStringLiteral("Alpha"), 1);
    // No program matches, so row 0 has no source. Nothing may be inserted, not even an empty
    // program.
    store.setFilterText(QStringLiteral("zzz"));
    const QJsonArray before = storedArray(store);
    store.copyProgram(0, 0, QStringLiteral("operator"));
    QCOMPARE(store.count, 1);
    QCOMPARE(storedArray(store), before);
}

void TestPrograms::fileRoundTrip()
{
    const QString folder = home.dataPath();
    Programs store;
    store.initBase(folder);
    // initBase only puts "programs.dat" after the text it is given. A folder therefore needs its
    // closing slash, and "empty-" serves as a name prefix elsewhere.
    QCOMPARE(store.fileName, folder + QStringLiteral("programs.dat"));
    appendProgram(store, QStringLiteral("Alpha"), 1,
                  {{"Sine", 2, RecordType::Preset, 15}, {"Rest", 0, RecordType::Notes, -61}});
    appendProgram(store, QStringLiteral("Beta"), 2);
    appendProgram(store, QStringLiteral("Alfa"), 3, {{"Square", 1, RecordType::Preset, 0}});
    // Hides Beta; the file must still hold three programs.
    store.setFilterText(QStringLiteral("al"));
    QVERIFY(store.saveBase());

    bool decoded = false;
    const QJsonObject json = StoreFile::decode(readFileBytes(store.fileName), &decoded);
    QVERIFY(decoded);
    QCOMPARE(json.keys(), (QStringList{"programs", "version"}));
    QCOMPARE(json.value("version").toString(), QStringLiteral("1"));
    QCOMPARE(json.value("programs").toArray().size(), 3);

    Programs reread;
    reread.initBase(folder);
    // Set before the read, and kept by it. Alpha and Alfa do not match but are loaded all the
    // same.
    reread.setFilterText(QStringLiteral("b"));
    QVERIFY(reread.readBase());
    QCOMPARE(reread.count, 3);
    QCOMPARE(reread.cursor, 0);
    QCOMPARE(reread.filterText, QStringLiteral("b"));
    QCOMPARE(storedArray(reread), storedArray(store));
    QCOMPARE(reread.items.at(0).program.items.at(1).getTypeText(), QStringLiteral("Notes"));
}

void TestPrograms::saveEmptyStore()
{
    Programs store;
    store.initBase(home.dataPath() + QStringLiteral("empty-"));
    QVERIFY(store.saveBase());
    // The parentheses shield the commas inside the braces from the macro.
    QCOMPARE(StoreFile::decode(readFileBytes(store.fileName)),
             (QJsonObject{{"version", "1"}, {"programs", QJsonArray()}}));
}

void TestPrograms::readMissingFile()
{
    Programs store;
    store.initBase(home.dataPath() + QStringLiteral("missing-"));
    appendProgram(store, QStringLiteral("Alpha"), 1);
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    QVERIFY(!store.readBase());
    // A file that cannot be opened leaves the store as it was.
    QCOMPARE(store.count, 1);
    QCOMPARE(store.items.at(0).getNameText(), QStringLiteral("Alpha"));
}

void TestPrograms::readUndecodableFile()
{
    // A folder of its own, so that the count of side copies below sees just the one made here.
    const QString folder = home.dataPath() + QStringLiteral("broken/");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeFileBytes(folder + QStringLiteral("programs.dat"), "\xff\xfe garbage"));

    Programs store;
    store.initBase(folder);
    appendProgram(store, QStringLiteral("Alpha"), 1);
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(folder + QStringLiteral("programs.dat")));
    // An undecodable file is put aside and then treated as an empty store: the read reports
    // success and Alpha is gone. A missing file, in contrast, fails and keeps the records.
    QVERIFY(store.readBase());
    QCOMPARE(store.count, 0);
    QCOMPARE(QDir(folder).entryList({QStringLiteral("programs.dat.unreadable-*")}).size(), 1);
}

void TestPrograms::saveFailsPartWayKeepsOldFile()
{
    const QString folder = home.dataPath() + QStringLiteral("full/");
    QVERIFY(QDir().mkpath(folder));
    Programs old;
    old.initBase(folder);
    appendProgram(old, QStringLiteral("Alpha"), 1);
    QVERIFY(old.saveBase());
    const QByteArray oldBytes = readFileBytes(old.fileName);

    Programs store;
    store.initBase(folder);
    // Fifty programs with a line each are well beyond the one old program plus 64 bytes.
    for (int number = 0; number < 50; ++number)
        appendProgram(store, QStringLiteral("P%1").arg(number), 1,
                      {{"Sine", 1, RecordType::Preset, 15}});
    // Only a reported failure turns this to false. The cap lives in the inner block, so it is over
    // before the checks.
    bool saved = true;
    {
        WriteSizeCap cap(oldBytes.size() + 64);
        if (!cap.isActive())
            QSKIP("The file size cannot be capped here");
        QTest::ignoreMessage(QtWarningMsg, writeFailedWarning(old.fileName));
        saved = store.saveBase();
    }
    QVERIFY(!saved);
    QCOMPARE(readFileBytes(old.fileName), oldBytes);
}

void TestPrograms::forwarders()
{
    Programs store;
    // On an empty store the getters give empty text or 0, and the setters must not create a
    // program to write to.
    QCOMPARE(store.getNotesText(), QString());
    QCOMPARE(store.getForMachineInt(), 0);
    QCOMPARE(store.getWorkTimeText(), QString());
    store.setNotesText(QStringLiteral("x"));
    store.setCreated();
    QCOMPARE(store.count, 0);

    appendProgram(store, QStringLiteral("Alpha"), 1);
    appendProgram(store, QStringLiteral("Beta"), 1);
    store.cursor = 1;
    store.setNotesText(QStringLiteral("changed"));
    store.setWorkTimeText(QStringLiteral("120"));
    store.setForMachineText(QStringLiteral("W4"));
    store.setModifiedText(QStringLiteral("05.05.2025 08:00"));
    QCOMPARE(store.getNotesText(), QStringLiteral("changed"));
    QCOMPARE(store.getWorkTimeText(), QStringLiteral("120"));
    QCOMPARE(store.getForMachineInt(), 1);
    QCOMPARE(store.getModifiedText(), QStringLiteral("05.05.2025 08:00"));
    QCOMPARE(store.items.at(0).getNotesText(), QStringLiteral("Alpha notes"));

    // Past the last program there is nothing to write to, so the text is dropped and does not land
    // in Beta.
    store.cursor = store.count;
    store.setNotesText(QStringLiteral("lost"));
    QCOMPARE(store.items.at(1).getNotesText(), QStringLiteral("changed"));
}

void TestPrograms::lineOperationsWithoutProgram()
{
    Programs store;
    appendProgram(store, QStringLiteral("Alpha"), 1, {{"Sine", 1, RecordType::Preset, 5}});
    // With no current program, the line calls must not fall back to Alpha's line, which is why one
    // exists here.
    store.cursor = store.count;
    QCOMPARE(store.getSelectedProgram(), nullptr);
    QCOMPARE(store.getCommandsCount(), 0);
    QVERIFY(!store.findFirstCommands());
    QVERIFY(!store.nextCommand());
    QVERIFY(!store.selectCommand(0));
    QVERIFY(!store.moveUpCommands(1));
    QVERIFY(!store.moveDownCommands(0));
    // True does not promise that a line exists: it is also the answer without a program.
    QVERIFY(store.notLastCommands());
    store.eraseCommand();
    QCOMPARE(store.items.at(0).program.count, 1);
}

void TestPrograms::lineOperations()
{
    Programs store;
    appendProgram(store, QStringLiteral("Alpha"), 1,
                  {{"Sine", 1, RecordType::Preset, 5},
                   {"Square", 1, RecordType::Preset, 5},
                   {"Sinus", 1, RecordType::Preset, 5}});
    store.cursor = 0;
    Program *program = store.getSelectedProgram();
    QVERIFY(program);
    QCOMPARE(store.getCommandsCount(), 3);

    QVERIFY(store.selectCommand(0));
    QVERIFY(store.selectCommand(2));
    QCOMPARE(program->cursor, 2);
    // Rows run from 0 to 2, so a row equal to the count is refused, and notLastCommands is false
    // afterwards.
    QVERIFY(!store.selectCommand(3));
    QVERIFY(!store.notLastCommands());
    QVERIFY(!store.selectCommand(-1));
    QVERIFY(!store.selectCommand(4));

    // Sine and Square swap, giving Square, Sine, Sinus; moveDownCommands(0) below swaps them back.
    // The first line cannot go up and the last cannot go down.
    QVERIFY(store.moveUpCommands(1));
    QCOMPARE(program->items.at(0).getNameText(), QStringLiteral("Square"));
    QVERIFY(!store.moveUpCommands(0));
    QVERIFY(!store.moveDownCommands(3));
    QVERIFY(!store.moveDownCommands(2));
    QVERIFY(store.moveDownCommands(0));
    QCOMPARE(program->items.at(0).getNameText(), QStringLiteral("Sine"));

    // The lines' own filter: "sin" shows Sine and Sinus.
    program->setFilterText(QStringLiteral("sin"));
    // The walk goes from index 0 straight to 2, as Square is hidden, and ends there.
    QVERIFY(store.findFirstCommands());
    QVERIFY(store.nextCommand());
    QCOMPARE(program->cursor, 2);
    QVERIFY(!store.nextCommand());
    // Visible row 1 is Sinus, so the cursor goes to index 2. Row 2 is refused although the list
    // holds three lines.
    QVERIFY(store.selectCommand(1));
    QCOMPARE(program->cursor, 2);
    QVERIFY(!store.selectCommand(2));
    program->setFilterText(QStringLiteral("none"));
    QVERIFY(!store.findFirstCommands());
    // Row 0 is accepted even when the filter shows no line, so a true result does not prove that a
    // line was found.
    QVERIFY(store.selectCommand(0));
    program->setFilterText(QString());

    // Erasing the last of three lines leaves two and moves the cursor back to 1. Two more erasures
    // empty the list and bring it to 0.
    program->cursor = 2;
    store.eraseCommand();
    QCOMPARE(store.getCommandsCount(), 2);
    QCOMPARE(program->cursor, 1);
    QVERIFY(store.notLastCommands());
    store.eraseCommand();
    store.eraseCommand();
    QCOMPARE(store.getCommandsCount(), 0);
    QCOMPARE(program->cursor, 0);
    // Without a filter this is true for an empty list as well, so the count has to be checked
    // before a line is used. A further erase does nothing.
    QVERIFY(store.findFirstCommands());
    store.eraseCommand();
    QCOMPARE(store.getCommandsCount(), 0);
}

void TestPrograms::saveWhenChangedWritesOnlyAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("searched and looked up") << QStringLiteral("search") << false;
    QTest::newRow("a program moved") << QStringLiteral("move") << true;
    QTest::newRow("a line of a program erased") << QStringLiteral("line") << true;
    QTest::newRow("a program created") << QStringLiteral("create") << true;
}

void TestPrograms::saveWhenChangedWritesOnlyAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, written);
    const QString folder = home.dataPath();
    {
        // The writer is gone before the test, so the store learns of the file only by reading it.
        Programs writer;
        writer.initBase(folder);
        appendProgram(writer, QStringLiteral("Alpha"), 1, {{"Sine", 2, RecordType::Preset, 15}});
        appendProgram(writer, QStringLiteral("Beta"), 2);
        QVERIFY(writer.saveBase());
    }
    Programs store;
    store.initBase(folder);
    // Ages the file before the read, so the store notes the old time and a later write stands out.
    QVERIFY(ageFile(store.fileName));
    QVERIFY(store.readBase());
    if (change == QLatin1String("search")) {
        store.setFilterText(QStringLiteral("b"));
        // The search moves the cursor and switches the filter off, and neither may count as a
        // change.
        QCOMPARE(store.findProgramIndex(QStringLiteral("Beta"), 2), 1);
        // The filter is off after the search, so row 0 is Alpha, which has one line. With "b"
        // still in force it would be Beta, which has none.
        store.selectItem(0);
        QCOMPARE(store.getCommandsCount(), 1);
    } else if (change == QLatin1String("move")) {
        // Only the order changes, which is enough to require a write.
        QVERIFY(store.moveDownItem(0));
    } else if (change == QLatin1String("line")) {
        store.selectItem(0);
        QVERIFY(store.selectCommand(0));
        // The change lies in a line inside a program, so comparing the programs' own fields would
        // miss it.
        store.eraseCommand();
    } else if (change == QLatin1String("create")) {
        store.createProgram(0, QStringLiteral("author"));
    }
    const FileStamp before = fileStamp(store.fileName);
    // The call reports true in each row, also when it has nothing to write.
    QVERIFY(store.saveBaseWhenChanged());
    // One comparison covers both outcomes: the stamp must differ exactly when a write is expected.
    QCOMPARE(fileStamp(store.fileName) != before, written);
}

QTEST_GUILESS_MAIN(TestPrograms)
#include "tst_programs.moc"
