/*
 * Runs History through its three lists (notes, presets, programs) and through the file that holds
 * them, checking both the lists in memory and the bytes on disk. The file cases call setFilename
 * first, then readBase or saveBase, and several decode the stored file on their own with
 * StoreFile. One temporary home serves the whole run, so each test that writes there uses its own
 * base name. A warning that a test doesn't announce beforehand with ignoreMessage makes that test
 * fail.
 */
#include "codes.h"
#include "history.h"
#include "storefile.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

// Qt Test runs the private slots as tests, apart from the set-up, clean-up and _data ones. A slot
// X_data supplies the rows and X then runs once for each row, so the two names must stay paired. A
// test that isn't a private slot is not run at all.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void cleanupTestCase();
    void setFilename_data();
    void setFilename();
    void saveThenLoad();
    void saveBaseMemKeepsOtherMembers();
    void missingFileEmptiesAllLists();
    void partialFile_data();
    void partialFile();
    void loadTurnsOnlyNotesFilterOff();
    void undecodableFileKeptAside();
    void saveFailsWhenFolderIsMissing();
    void createRecordOnEmptyList();
    void createRecordAtCursor_data();
    void createRecordAtCursor();
    void countCommandsFromCursor_data();
    void countCommandsFromCursor();
    void saveWhenChangedWritesOnlyAChange_data();
    void saveWhenChangedWritesOnlyAChange();
    void fileMadeUnreadableAfterReadIsKeptAside();

private:
    // Joined straight to file names without a separator, so it has to end with one.
    QString dataPath;
    // Owned here: created in initTestCase and deleted in cleanupTestCase, so files written by one
    // test are still there for the next.
    TemporaryHome *home = nullptr;
};

void TestHistory::init()
{
    // Qt Test forgets these patterns when a test function ends, so they are set before each one
    // rather than once in initTestCase. A message named by ignoreMessage is taken out first and
    // doesn't count as a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

namespace {

// One record of each type the tests use. Numbers are kept as strings, as they are in the stored
// file. The first two records name the program "Morning" version 2 and the preset "Alpha" version
// 1 that the fixtures below define.
const QJsonArray noteFixture{
        QJsonObject{{"typ", "Program"},
                    {"not", "Morning"},
                    {"ver", "2"},
                    {"col", "4"},
                    {"cre", "05.03.2024 07:09"},
                    {"var", "0"},
                    {"tim", "0"}},
        QJsonObject{{"typ", "PresetNote"},
                    {"not", "Alpha"},
                    {"ver", "1"},
                    {"col", "5"},
                    {"cre", ""},
                    {"var", "5000"},
                    {"tim", "30"}},
        QJsonObject{{"typ", "Notes"},
                    {"not", "slept well"},
                    {"ver", "0"},
                    {"col", "3"},
                    {"cre", "06.03.2024 18:30"},
                    {"var", "0"},
                    {"tim", "0"}},
};
// Beta has only four of Alpha's seven members, so loading also has to cope with missing ones.
const QJsonArray presetFixture{
        QJsonObject{{"nam", "Alpha"},
                    {"ver", "1"},
                    {"var", "5000"},
                    {"tim", "30"},
                    {"not", "own preset"},
                    {"cre", "01.03.2024 10:00"},
                    {"for", "W4"}},
        QJsonObject{{"nam", "Beta"}, {"ver", "3"}, {"var", "727"}, {"tim", "5"}},
};
// Steps sit in a nested "program" array and point to presets by name and version. The round trip
// compares whole objects, so these inner members have to survive it too.
const QJsonArray programFixture{
        QJsonObject{
                {"nam", "Morning"},
                {"ver", "2"},
                {"not", "daily"},
                {"tim", "35"},
                {"program",
                 QJsonArray{
                         QJsonObject{
                                 {"nam", "Alpha"}, {"ver", "1"}, {"typ", "Preset"}, {"tim", "-61"}},
                         QJsonObject{
                                 {"nam", "Beta"}, {"ver", "3"}, {"typ", "Preset"}, {"tim", "5"}}}}},
};

QJsonObject fullFixture()
{
    return QJsonObject{{"version", "1"},
                       {"history", noteFixture},
                       {"presets", presetFixture},
                       {"programs", programFixture}};
}

// Fills the lists without touching a file. Tests use it both to have something to save and to have
// old content that a later readBase must replace. The object passed in needs the notes under
// "history".
void fill(History &history, const QJsonObject &json)
{
    history.notes.read(json);
    history.presets.readDB(json);
    history.programs.readDB(json);
}

// A snapshot of all three lists in the stored form, so two histories can be compared as a whole
// instead of field by field.
QJsonObject contents(History &history)
{
    QJsonObject json;
    history.saveBaseMem(json);
    return json;
}

// Sorted by name, which puts "broken.dat" before "broken.dat.unreadable-...". The test that looks
// at first() and last() depends on that order.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

void TestHistory::initTestCase()
{
    home = new TemporaryHome;
    QVERIFY(home->isValid());
    dataPath = home->dataPath();
}

void TestHistory::cleanupTestCase()
{
    delete home;
}

// The suffix is added without looking at what is there: an empty name becomes ".dat", and a name
// that already ends in ".dat" gets a second one. Callers therefore pass the path without its
// suffix.
void TestHistory::setFilename_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("used");

    QTest::newRow("client path") << "/data/3f2a"
                                 << "/data/3f2a.dat";
    QTest::newRow("empty") << ""
                           << ".dat";
    QTest::newRow("already .dat") << "/data/x.dat"
                                  << "/data/x.dat.dat";
}

// The name in use is observed through the debug line that readBase writes before anything else, so
// the wording of that line is part of what is tested.
void TestHistory::setFilename()
{
    QFETCH(QString, given);
    QFETCH(QString, used);

    History history;
    history.setFilename(given);
    MessageCatcher catcher;
    // Only the debug line matters; there is no file to read.
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    history.readBase();
    QVERIFY(!catcher.lines(QtDebugMsg).isEmpty());
    QCOMPARE(catcher.lines(QtDebugMsg).first(), QStringLiteral("readBase History ") + used);
}

// Checks the round trip in two halves: first the file is decoded without History, then a second
// History reads it. A mistake made alike in saving and loading would otherwise cancel out.
void TestHistory::saveThenLoad()
{
    const QString base = dataPath + QStringLiteral("roundtrip");
    History history;
    fill(history, fullFixture());
    history.setFilename(base);

    MessageCatcher catcher;
    QVERIFY(history.saveBase());
    // Compares the whole list, so a second debug line from saveBase would fail here as well.
    QCOMPARE(catcher.lines(QtDebugMsg),
             QStringList{QStringLiteral("saveBase History ") + base + QStringLiteral(".dat")});

    bool decoded = false;
    const QJsonObject stored = StoreFile::decode(readFileBytes(base + QStringLiteral(".dat")),
                                                 &decoded);
    QVERIFY(decoded);
    // QJsonObject returns its keys sorted, so the expected names are in alphabetical order
    // whatever order they were written in.
    QCOMPARE(stored.keys(), QStringList({"history", "presets", "programs", "version"}));
    QCOMPARE(stored.value("version").toString(), QStringLiteral("1"));
    QCOMPARE(stored.value("history").toArray().size(), 3);
    QCOMPARE(stored.value("presets").toArray().size(), 2);
    QCOMPARE(stored.value("programs").toArray().size(), 1);

    History loaded;
    loaded.setFilename(base);
    QVERIFY(loaded.readBase());
    QCOMPARE(loaded.notes.count, 3);
    QCOMPARE(loaded.presets.count, 2);
    QCOMPARE(loaded.programs.count, 1);
    QCOMPARE(loaded.notes.items.at(1).getNoteText(), QStringLiteral("Alpha"));
    // The fixture holds the string "30"; the getter gives it back as a number.
    QCOMPARE(loaded.notes.items.at(1).getWorkTimeInt(), 30);
    QCOMPARE(loaded.getPresets()->items.at(1).getNameText(), QStringLiteral("Beta"));
    QCOMPARE(loaded.getPrograms()->items.at(0).getNameText(), QStringLiteral("Morning"));
    // Saving what was just loaded has to give the same object as the file, so a load followed by a
    // save changes nothing.
    QCOMPARE(contents(loaded), stored);
    QCOMPARE(contents(loaded), contents(history));
}

// saveBaseMem adds its four members to the object it is given and leaves the others alone. This
// lets a caller put a member such as "FileName" into the same object beforehand.
void TestHistory::saveBaseMemKeepsOtherMembers()
{
    History history;
    fill(history, fullFixture());
    QJsonObject json{{"FileName", "3f2a"}};
    history.saveBaseMem(json);
    QCOMPARE(json.keys(), QStringList({"FileName", "history", "presets", "programs", "version"}));
    QCOMPARE(json.value("FileName").toString(), QStringLiteral("3f2a"));

    // The notes are stored under "history" even when the list's key was changed meanwhile.
    history.notes.arrayKey = QStringLiteral("notes");
    QJsonObject again;
    history.saveBaseMem(again);
    QVERIFY(!again.contains("notes"));
    QCOMPARE(again.value("history").toArray().size(), 3);
}

// A missing file is reported with false, yet the lists are emptied all the same: the 3 notes, 2
// presets and 1 program filled in before must not stay behind as if they belonged to the new name.
void TestHistory::missingFileEmptiesAllLists()
{
    History history;
    fill(history, fullFixture());
    // Moved off 0 so that the check below can tell a reset cursor from one that was never touched.
    history.notes.cursor = 2;
    history.setFilename(dataPath + QStringLiteral("nobody"));

    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    QVERIFY(!history.readBase());
    QCOMPARE(history.notes.count, 0);
    QCOMPARE(history.notes.items.size(), 0);
    QCOMPARE(history.notes.cursor, 0);
    QCOMPARE(history.presets.count, 0);
    QCOMPARE(history.presets.items.size(), 0);
    QCOMPARE(history.programs.count, 0);
    QCOMPARE(history.programs.items.size(), 0);
    // Reading must not create the file; only the save that follows does.
    QVERIFY(!QFile::exists(dataPath + QStringLiteral("nobody.dat")));

    // The failed read doesn't block saving. Empty lists are written as empty arrays, not left out,
    // so the file has all four members.
    QVERIFY(history.saveBase());
    const QJsonObject stored = StoreFile::decode(
            readFileBytes(dataPath + QStringLiteral("nobody.dat")));
    QCOMPARE(stored,
             QJsonObject({{"version", "1"},
                          {"history", QJsonArray()},
                          {"presets", QJsonArray()},
                          {"programs", QJsonArray()}}));
}

// A member that is absent or has the wrong type counts as an empty list and isn't an error. The
// last row shows that notes are looked for only under "history": three notes stored under "notes"
// give a count of 0.
void TestHistory::partialFile_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<int>("noteCount");
    QTest::addColumn<int>("presetCount");
    QTest::addColumn<int>("programCount");

    QTest::newRow("only history") << QJsonObject{{"history", noteFixture}} << 3 << 0 << 0;
    QTest::newRow("no history") << QJsonObject{{"presets", presetFixture},
                                               {"programs", programFixture}}
                                << 0 << 2 << 1;
    QTest::newRow("wrong types") << QJsonObject{{"history", "x"},
                                                {"presets", QJsonObject()},
                                                {"programs", 4}}
                                 << 0 << 0 << 0;
    QTest::newRow("notes under the list's own key")
            << QJsonObject{{"notes", noteFixture}} << 0 << 0 << 0;
}

void TestHistory::partialFile()
{
    QFETCH(QJsonObject, stored);
    QFETCH(int, noteCount);
    QFETCH(int, presetCount);
    QFETCH(int, programCount);

    const QString base = dataPath + QStringLiteral("partial");
    QVERIFY(writeFileBytes(base + QStringLiteral(".dat"), StoreFile::encode(stored)));
    History history;
    // Old content makes the counts meaningful. In the "only history" row, 3 held notes plus 3 read
    // ones would give 6 if loading appended, and the old 2 presets and 1 program must drop to 0.
    fill(history, fullFixture());
    history.setFilename(base);
    QVERIFY(history.readBase());
    QCOMPARE(history.notes.count, noteCount);
    QCOMPARE(history.presets.count, presetCount);
    QCOMPARE(history.programs.count, programCount);
    QCOMPARE(history.notes.items.size(), noteCount);
}

// Loading switches the notes filter off but keeps its text, while the filters of presets and
// programs stay on with theirs. Code that loads a file can't assume that all three lists show
// everything afterwards.
void TestHistory::loadTurnsOnlyNotesFilterOff()
{
    const QString base = dataPath + QStringLiteral("filters");
    QVERIFY(writeFileBytes(base + QStringLiteral(".dat"), StoreFile::encode(fullFixture())));
    History history;
    history.notes.setFilterText(QStringLiteral("slept"));
    history.presets.setFilterText(QStringLiteral("Al"));
    history.programs.setFilterText(QStringLiteral("Mo"));
    history.setFilename(base);
    QVERIFY(history.readBase());

    QCOMPARE(history.notes.filterOn, 0);
    QCOMPARE(history.notes.filterText, QStringLiteral("slept"));
    QCOMPARE(history.presets.filterOn, 1);
    QCOMPARE(history.presets.filterText, QStringLiteral("Al"));
    QCOMPARE(history.programs.filterOn, 1);
    // Every note is visible after loading.
    int visible = 0;
    // The walk goes through findFirstItem and nextItem, the calls that respect the filter. Just
    // one of the three notes contains "slept", so a count of 3 shows that the filter is really off
    // and not only flagged so.
    for (history.notes.findFirstItem(); history.notes.hasCurrent(); history.notes.nextItem())
        ++visible;
    QCOMPARE(visible, 3);
}

// Unlike a missing file, one that can't be decoded makes readBase return true with empty lists.
// Its bytes must not be lost, so they end up in a file beside it whose name gets ".unreadable-"
// and a further ending.
void TestHistory::undecodableFileKeptAside()
{
    // A folder of its own, because the test counts every file in it.
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("broken"));
    const QByteArray garbage("\xff\xfe not a history", 16);
    QVERIFY(writeFileBytes(base + QStringLiteral(".dat"), garbage));

    History history;
    fill(history, fullFixture());
    history.setFilename(base);
    // Allows for exactly one such warning over the read and the save together; a second one would
    // fail the test.
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(base + QStringLiteral(".dat")));
    QVERIFY(history.readBase());
    QCOMPARE(history.notes.count, 0);
    QCOMPARE(history.presets.count, 0);
    QCOMPARE(history.programs.count, 0);

    history.createRecord(RecordType::Notes);
    QVERIFY(history.saveBase());
    const QStringList files = entries(folder.path());
    // Two files: the new broken.dat with the one note created above, and the old 16 bytes
    // unchanged under the other name.
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.first(), QStringLiteral("broken.dat"));
    QVERIFY(files.last().startsWith(QStringLiteral("broken.dat.unreadable-")));
    QCOMPARE(readFileBytes(folder.filePath(files.last())), garbage);
    QCOMPARE(StoreFile::decode(readFileBytes(base + QStringLiteral(".dat")))
                     .value("history")
                     .toArray()
                     .size(),
             1);
}

// Saving doesn't create missing folders. It returns false, and the caller has to see to the folder
// first.
void TestHistory::saveFailsWhenFolderIsMissing()
{
    History history;
    fill(history, fullFixture());
    history.setFilename(dataPath + QStringLiteral("no-such-folder/client"));
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    QVERIFY(!history.saveBase());
    QVERIFY(!QFile::exists(dataPath + QStringLiteral("no-such-folder")));
}

// Pins the start values of a new record. The creation time depends on the clock, so it is only
// checked for being there.
void TestHistory::createRecordOnEmptyList()
{
    History history;
    MessageCatcher catcher;
    history.createRecord(RecordType::Notes);
    QCOMPARE(catcher.lines(QtDebugMsg), QStringList{QStringLiteral("create record typ: 3")});
    QCOMPARE(history.notes.count, 1);
    QCOMPARE(history.notes.cursor, 0);
    QCOMPARE(history.notes.getTypeInt(), int(RecordType::Notes));
    QCOMPARE(history.notes.getColorInt(), 0);
    QCOMPARE(history.notes.getVariableText(), QStringLiteral("0"));
    QCOMPARE(history.notes.getWorkTimeInt(), 0);
    QVERIFY(!history.notes.getCreatedText().isEmpty());
}

void TestHistory::createRecordAtCursor_data()
{
    QTest::addColumn<int>("cursor");
    QTest::newRow("first of five") << 0;
    QTest::newRow("third of five") << 2;
    QTest::newRow("at count") << 5;
}

// The new record takes the place at the cursor, later ones move down by one, and the cursor stays
// on the new record. With cursor 2 the texts become "0", "1", "", "2", "3", "4". A cursor equal to
// the count appends.
void TestHistory::createRecordAtCursor()
{
    QFETCH(int, cursor);

    History history;
    for (int index = 0; index < 5; ++index) {
        // Putting the cursor at the current count before each createItem appends, so the texts end
        // up in the order 0 to 4.
        history.notes.cursor = index;
        history.notes.createItem();
        history.notes.setNoteText(QString::number(index));
    }
    history.notes.cursor = cursor;
    history.createRecord(RecordType::Program);

    QCOMPARE(history.notes.count, 6);
    QCOMPARE(history.notes.items.size(), 6);
    QCOMPARE(history.notes.cursor, cursor);
    QCOMPARE(history.notes.items.at(cursor).getTypeInt(), int(RecordType::Program));
    // The new record is the only one without text, which is how the order check below finds it.
    QCOMPARE(history.notes.items.at(cursor).getNoteText(), QString());
    QStringList order;
    for (const Note &note : history.notes.items)
        order.append(note.getNoteText());
    QStringList expected{"0", "1", "2", "3", "4"};
    expected.insert(cursor, QString());
    QCOMPARE(order, expected);
}

// Counts the PresetNote records that follow the cursor's record until one of another type or the
// end comes. The cursor's own record is not counted: with the cursor on 1 in program, item, item,
// item, note the result is 2. 0 means another record follows directly; -1 means there is no
// current record or nothing after it.
void TestHistory::countCommandsFromCursor_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("expected");

    const int program = RecordType::Program;
    const int note = RecordType::Notes;
    const int item = RecordType::PresetNote;
    QTest::newRow("two items then notes")
            << QList<int>{program, item, item, note} << 0 << QString() << 2;
    QTest::newRow("items end the list") << QList<int>{program, item, item} << 0 << QString() << 2;
    QTest::newRow("one item ends the list") << QList<int>{program, item} << 0 << QString() << 1;
    QTest::newRow("notes follow directly")
            << QList<int>{program, note, item} << 0 << QString() << 0;
    QTest::newRow("cursor inside a run")
            << QList<int>{program, item, item, item, note} << 1 << QString() << 2;
    QTest::newRow("second run") << QList<int>{program, item, note, program, item, item} << 3
                                << QString() << 2;
    QTest::newRow("cursor on last note") << QList<int>{program, item} << 1 << QString() << -1;
    QTest::newRow("no current note") << QList<int>{program, item} << 2 << QString() << -1;
    QTest::newRow("empty list") << QList<int>{} << 0 << QString() << -1;
    // The filter hides the Notes record, so the run goes on past it.
    QTest::newRow("filter hides a note")
            << QList<int>{program, item, note, item} << 0 << QStringLiteral("x") << 2;
}

void TestHistory::countCommandsFromCursor()
{
    QFETCH(QList<int>, types);
    QFETCH(int, cursor);
    QFETCH(QString, filter);
    QFETCH(int, expected);

    History history;
    for (int index = 0; index < types.size(); ++index) {
        history.notes.cursor = index;
        history.createRecord(types.at(index));
        // Only rows with a filter hide anything. There the Notes record gets "n", which doesn't
        // contain the filter text "x", and the others get "nx", which does.
        const bool hidden = !filter.isEmpty() && types.at(index) == RecordType::Notes;
        history.notes.items[index].setNoteText(hidden ? QStringLiteral("n") : QStringLiteral("nx"));
    }
    history.notes.setFilterText(filter);
    // Set after the loop, which uses the cursor to append.
    history.notes.cursor = cursor;

    QCOMPARE(history.countCommandsFromCursor(), expected);
    // Counting has to walk the list, so it must put the cursor back and leave the records as they
    // were.
    QCOMPARE(history.notes.cursor, cursor);
    QCOMPARE(history.notes.count, types.size());
}

// Searching and moving the cursor are not changes. Reading from memory is one even though the
// "restore" row reads the very content the file already has: what counts is that the lists were
// replaced, not whether they differ.
void TestHistory::saveWhenChangedWritesOnlyAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("notes searched") << QStringLiteral("search") << false;
    QTest::newRow("a note added") << QStringLiteral("note") << true;
    QTest::newRow("a client preset edited") << QStringLiteral("preset") << true;
    QTest::newRow("a client program erased") << QStringLiteral("program") << true;
    QTest::newRow("read again from a backup") << QStringLiteral("restore") << true;
}

void TestHistory::saveWhenChangedWritesOnlyAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, written);
    const QString base = dataPath + QStringLiteral("changes");
    const QString path = base + QStringLiteral(".dat");
    QVERIFY(writeFileBytes(path, StoreFile::encode(fullFixture())));
    QVERIFY(ageFile(path));
    History history;
    history.setFilename(base);
    QVERIFY(history.readBase());
    if (change == QLatin1String("search")) {
        history.notes.setFilterText(QStringLiteral("x"));
        history.notes.findFirstItem();
    } else if (change == QLatin1String("note")) {
        history.createRecord(RecordType::Notes);
    } else if (change == QLatin1String("preset")) {
        history.presets.cursor = 0;
        history.presets.setNotesText(QStringLiteral("edited"));
    } else if (change == QLatin1String("program")) {
        history.programs.cursor = 0;
        history.programs.eraseItemDB();
    } else if (change == QLatin1String("restore")) {
        history.readBaseMem(fullFixture());
    }
    // Taken after the change and just before the save, so a differing stamp can only come from
    // saveBaseWhenChanged.
    const FileStamp before = fileStamp(path);
    // True also when there was nothing to write; the result tells success, not whether the file
    // was touched.
    QVERIFY(history.saveBaseWhenChanged());
    QCOMPARE(fileStamp(path) != before, written);
}

void TestHistory::fileMadeUnreadableAfterReadIsKeptAside()
{
    // The save knows the file it read to be readable only while nobody touched it since.
    const QString base = dataPath + QStringLiteral("later");
    const QString path = base + QStringLiteral(".dat");
    QVERIFY(writeFileBytes(path, StoreFile::encode(fullFixture())));
    History history;
    history.setFilename(base);
    QVERIFY(history.readBase());
    // Replaces the good file after it was read, so what readBase learned about it no longer holds
    // and saveBase has to look at the file again before overwriting it.
    const QByteArray garbage("\xff\xfe written later", 17);
    QVERIFY(writeFileBytes(path, garbage));
    history.createRecord(RecordType::Notes);
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(path));
    QVERIFY(history.saveBase());
    // The folder is shared with the other tests, so the pattern picks out only what belongs to
    // this file.
    const QStringList aside = QDir(dataPath).entryList({QStringLiteral("later.dat.unreadable-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFileBytes(dataPath + aside.first()), garbage);
}

// Starts the tests with a core application and no window system. The include after it is needed
// because the Q_OBJECT class is declared in a .cpp file; without it the slots' meta-object code
// would not be built in.
QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
