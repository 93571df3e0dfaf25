/*
 * Checks how a note and a list of notes pass to and from JSON, and how their text and number
 * accessors treat values that don't fit. Single-note tests fill a Note through read() or
 * sampleNote(), write it back with written(), and compare the stored strings and the number forms.
 * List tests set the cursor, count and items of Notes directly, so these have to agree before a
 * forwarder or write() is called. Slots ending in _data supply the rows, and init() runs ahead of
 * the test functions so that an unexpected warning fails them.
 */
#include "codes.h"
#include "notes.h"
#include "storefile.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

// Qt Test finds the tests through the private slots, so a new test has to be declared here. A slot
// ending in _data is not a test of its own; it feeds rows to the slot with the same name before
// the suffix.
class TestNotes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readMember_data();
    void readMember();
    void readKeepsFieldsOnBadValues();
    void roundTrip();
    void writeKeepsOtherMembers();
    void createdNoteStoredForm();
    void textSettersKeepOldValueOnBadText();
    void variableInt_data();
    void variableInt();
    void noCurrentNote_data();
    void noCurrentNote();
    void forwardersActOnCurrentNote();
    void listRead_data();
    void listRead();
    void listWriteIgnoresFilter();
};

void TestNotes::init()
{
    // The pattern matches any text. Qt drops it again after a test function ends, which is why it
    // is set in init() and not once for the whole run.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

namespace {

// Starts from an empty object, so the members in the result come from Note::write() alone. The
// tests also use it as a snapshot: two notes count as equal when their written forms are equal.
QJsonObject written(const Note &note)
{
    QJsonObject json;
    note.write(json);
    return json;
}

// A key other than typ, col or tim falls through to the version. A row with a new key and a valid
// number would therefore be checked against the version until it gets a branch here; the cre rows
// carry an invalid number and do not reach this function.
int intForm(const Note &note, const QString &key)
{
    if (key == QLatin1String("typ"))
        return note.getTypeInt();
    if (key == QLatin1String("col"))
        return note.getColorInt();
    if (key == QLatin1String("tim"))
        return note.getWorkTimeInt();
    return note.getVersionInt();
}

// Version, color, variable and work time get values that differ from those create() leaves, so a
// field that is wrongly reset shows up in a comparison. create() has to come first, because it
// would overwrite what the setters put in.
Note sampleNote(const QString &text, int type)
{
    Note note;
    note.create();
    note.setNoteText(text);
    note.setTypeInt(type);
    note.setVersionInt(7);
    note.setColorInt(2);
    note.setVariableText(QStringLiteral("4400"));
    note.setWorkTimeInt(95);
    // Replaces the current time that create() fills in, so the sample is the same whatever minute
    // the test runs in.
    note.setCreatedText(QStringLiteral("05.03.2024 07:09"));
    return note;
}

} // namespace

// The fields treat odd input differently, and the rows fix that for each: an unknown type is
// dropped, a color outside the known numbers keeps its text, a work time out of range becomes -61,
// and a stamp that does not parse becomes empty.
void TestNotes::readMember_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("writtenBack");
    // The number form of the field, where it has one; an invalid value skips the check.
    QTest::addColumn<QVariant>("number");

    const QVariant none;
    QTest::newRow("typ Preset") << "typ" << QJsonValue("Preset") << "Preset" << QVariant(1);
    QTest::newRow("typ Program") << "typ" << QJsonValue("Program") << "Program" << QVariant(2);
    QTest::newRow("typ Notes") << "typ" << QJsonValue("Notes") << "Notes" << QVariant(3);
    QTest::newRow("typ PresetNote")
            << "typ" << QJsonValue("PresetNote") << "PresetNote" << QVariant(4);
    // Type words are matched with their case, and a JSON number is not taken as a type. The fresh
    // note then stays without a type, which is written as an empty string and reads as 0.
    QTest::newRow("typ lower case") << "typ" << QJsonValue("preset") << "" << QVariant(0);
    QTest::newRow("typ other word") << "typ" << QJsonValue("Memo") << "" << QVariant(0);
    QTest::newRow("typ number") << "typ" << QJsonValue(2) << "" << QVariant(0);
    QTest::newRow("col 3") << "col" << QJsonValue("3") << "3" << QVariant(3);
    QTest::newRow("col 6") << "col" << QJsonValue("6") << "6" << QVariant(6);
    // 6 is the highest color here that has a number form. "7" is still a number, so its text
    // survives a read and write, while getColorInt() gives 0 for it.
    QTest::newRow("col 7 kept, read as 0") << "col" << QJsonValue("7") << "7" << QVariant(0);
    QTest::newRow("col 9 kept, read as 0") << "col" << QJsonValue("9") << "9" << QVariant(0);
    QTest::newRow("col -2 kept, read as 0") << "col" << QJsonValue("-2") << "-2" << QVariant(0);
    // Unlike "7", this text is no number at all, so the fresh note keeps its "0". The JSON number
    // 3 in the next row ends the same way, as the member has to be a string.
    QTest::newRow("col no number") << "col" << QJsonValue("red") << "0" << QVariant(0);
    QTest::newRow("col JSON number") << "col" << QJsonValue(3) << "0" << QVariant(0);
    QTest::newRow("tim 0") << "tim" << QJsonValue("0") << "0" << QVariant(0);
    QTest::newRow("tim 90") << "tim" << QJsonValue("90") << "90" << QVariant(90);
    // The upper end of the work time range: 1439 comes back unchanged, while 1440 turns into -61
    // both as number and as stored text. -61 maps to itself, so reading and writing again changes
    // nothing further.
    QTest::newRow("tim 1439") << "tim" << QJsonValue("1439") << "1439" << QVariant(1439);
    QTest::newRow("tim 1440") << "tim" << QJsonValue("1440") << "-61" << QVariant(-61);
    QTest::newRow("tim -5") << "tim" << QJsonValue("-5") << "-61" << QVariant(-61);
    QTest::newRow("tim -61") << "tim" << QJsonValue("-61") << "-61" << QVariant(-61);
    // A fresh note already holds -61, so this row cannot tell a kept value from a reset one.
    // readKeepsFieldsOnBadValues() settles that by starting from 95.
    QTest::newRow("tim no number") << "tim" << QJsonValue("abc") << "-61" << QVariant(-61);
    QTest::newRow("cre valid") << "cre" << QJsonValue("05.03.2024 07:09") << "05.03.2024 07:09"
                               << none;
    QTest::newRow("cre 31 February") << "cre" << QJsonValue("31.02.2024 10:00") << "" << none;
    QTest::newRow("cre empty") << "cre" << QJsonValue("") << "" << none;
    QTest::newRow("cre with seconds") << "cre" << QJsonValue("05.03.2024 07:09:10") << "" << none;
    QTest::newRow("ver -3") << "ver" << QJsonValue("-3") << "-3" << QVariant(-3);
    QTest::newRow("ver fraction") << "ver" << QJsonValue("1.5") << "0" << QVariant(0);
    QTest::newRow("ver JSON number") << "ver" << QJsonValue(3) << "0" << QVariant(0);
    // One more than the largest 32-bit int. The conversion has to fail and leave 0, not wrap round
    // to a negative version.
    QTest::newRow("ver too large") << "ver" << QJsonValue("2147483648") << "0" << QVariant(0);
}

// Reads an object with a single member into a fresh note and looks at that member after writing,
// so a row depends on no other field.
void TestNotes::readMember()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    QFETCH(QString, writtenBack);
    QFETCH(QVariant, number);

    Note note;
    QVERIFY(note.read(QJsonObject{{key, stored}}));
    const QJsonObject json = written(note);
    QCOMPARE(json.value(key).toString(), writtenBack);
    // toString() also gives an empty text for a missing member or a JSON number. This check is
    // what tells a stored empty string from those in the rows that expect "".
    QVERIFY(json.value(key).isString());
    if (number.isValid())
        QCOMPARE(intForm(note, key), number.toInt());
}

// Starts from a filled note, because in a fresh one a kept value and a default look the same. For
// "tim" with "abc", for example, 95 must remain and not turn into -61.
void TestNotes::readKeepsFieldsOnBadValues()
{
    Note note = sampleNote(QStringLiteral("Session"), RecordType::Notes);
    const QJsonObject before = written(note);
    // Mixes text that does not convert with values of the wrong JSON type, and adds a key the note
    // does not know. The creation stamp is left out because it follows another rule, checked
    // below.
    note.read(QJsonObject{{"typ", "Memo"},
                          {"ver", "x"},
                          {"col", QJsonValue(1)},
                          {"not", QJsonValue(true)},
                          {"var", QJsonValue::Null},
                          {"tim", "abc"},
                          {"unknown", "1"}});
    QCOMPARE(written(note), before);

    // A stamp that does not parse is not kept: it becomes unset.
    note.read(QJsonObject{{"cre", "yesterday"}});
    QCOMPARE(note.getCreatedText(), QString());
}

void TestNotes::roundTrip()
{
    const Note original = sampleNote(QStringLiteral("Evening run"), RecordType::PresetNote);
    const QJsonObject json = written(original);
    // QJsonObject gives its keys in sorted order, so the expected list is alphabetical. A member
    // added to or dropped from the stored form fails here.
    QCOMPARE(json.keys(), QStringList({"col", "cre", "not", "tim", "typ", "var", "ver"}));
    QCOMPARE(json.value("typ").toString(), QStringLiteral("PresetNote"));
    QCOMPARE(json.value("tim").toString(), QStringLiteral("95"));

    Note copy;
    copy.read(json);
    // Comparing the second written form with the first covers the seven stored members at once.
    // The getters below then show that the values really arrived in the copy, and that the name is
    // the note text.
    QCOMPARE(written(copy), json);
    QCOMPARE(copy.getNameText(), QStringLiteral("Evening run"));
    QCOMPARE(copy.getWorkTimeInt(), 95);
}

// write() goes into an object that may already hold members of others: it replaces its own and
// leaves the rest. The old "stale" gives way to the empty type of a default note.
void TestNotes::writeKeepsOtherMembers()
{
    QJsonObject json{{"FileName", "abc"}, {"typ", "stale"}};
    Note().write(json);
    QCOMPARE(json.value("FileName").toString(), QStringLiteral("abc"));
    QCOMPARE(json.value("typ").toString(), QString());
    // The seven note members plus FileName. As toString() would also be empty for a removed typ,
    // this count is what shows that the member is still there.
    QCOMPARE(json.size(), 8);
}

// Pins what create() sets, which differs from a note that was merely constructed: the work time is
// 0 and not -61, and the variable is "0" and not empty.
void TestNotes::createdNoteStoredForm()
{
    const QDateTime before = QDateTime::currentDateTime();
    Note note;
    note.create();
    const QDateTime after = QDateTime::currentDateTime();

    const QJsonObject json = written(note);
    QCOMPARE(json.value("typ").toString(), QString());
    QCOMPARE(json.value("col").toString(), QStringLiteral("0"));
    QCOMPARE(json.value("var").toString(), QStringLiteral("0"));
    QCOMPARE(json.value("tim").toString(), QStringLiteral("0"));
    QCOMPARE(json.value("ver").toString(), QStringLiteral("0"));
    QCOMPARE(json.value("not").toString(), QString());

    const QString stamp = json.value("cre").toString();
    const QString earliest = before.toString(StoreFile::recordStampFormat);
    const QString latest = after.toString(StoreFile::recordStampFormat);
    // The minute may change while create() runs, so either end of the interval is accepted. With
    // 10:04:59 before and 10:05:00 after, both 10:04 and 10:05 are right; a single comparison
    // would fail now and then.
    QVERIFY2(stamp == earliest || stamp == latest, qPrintable(stamp));
}

// Text that does not convert leaves the old value, so the checks look for the 7, 2, Program and 95
// that were set before. The lower-case "program" counts as such text.
void TestNotes::textSettersKeepOldValueOnBadText()
{
    Note note = sampleNote(QStringLiteral("n"), RecordType::Program);
    note.setVersionText(QStringLiteral("12abc"));
    note.setColorText(QString());
    note.setTypeText(QStringLiteral("program"));
    note.setWorkTimeText(QStringLiteral("1h"));
    QCOMPARE(note.getVersionInt(), 7);
    QCOMPARE(note.getColorText(), QStringLiteral("2"));
    QCOMPARE(note.getTypeInt(), int(RecordType::Program));
    QCOMPARE(note.getWorkTimeInt(), 95);

    // This text is a number, just out of range, so it is not refused like "1h" but replaces 95
    // with -61.
    note.setWorkTimeText(QStringLiteral("1500"));
    QCOMPARE(note.getWorkTimeInt(), -61);
    // The setter takes a color without a number form, so the text reads "42" while the number
    // reads 0. Code that needs the stored value has to use the text.
    note.setColorInt(42);
    QCOMPARE(note.getColorText(), QStringLiteral("42"));
    QCOMPARE(note.getColorInt(), 0);
    note.setVariableInt(-250);
    QCOMPARE(note.getVariableText(), QStringLiteral("-250"));
}

// -1 stands for text that is no int, yet negative values are allowed, as the -7 row shows. The ok
// or err at the end of the debug line is what tells the two apart, so the line is checked word for
// word.
void TestNotes::variableInt_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("debugLine");

    QTest::newRow("5000") << "5000" << 5000 << "getVariableNote 5000 ok";
    QTest::newRow("negative") << "-7" << -7 << "getVariableNote -7 ok";
    QTest::newRow("zero") << "0" << 0 << "getVariableNote 0 ok";
    QTest::newRow("fraction") << "12.5" << -1 << "getVariableNote -1 err";
    QTest::newRow("empty") << "" << -1 << "getVariableNote -1 err";
    QTest::newRow("too large") << "2147483648" << -1 << "getVariableNote -1 err";
    QTest::newRow("text") << "LF" << -1 << "getVariableNote -1 err";
}

void TestNotes::variableInt()
{
    QFETCH(QString, variable);
    QFETCH(int, expected);
    QFETCH(QString, debugLine);

    Note note;
    note.setVariableText(variable);
    // Set up after the setter, so the getter is the call whose messages are compared. The list
    // must hold exactly one debug line.
    MessageCatcher catcher;
    QCOMPARE(note.getVariableInt(), expected);
    QCOMPARE(catcher.lines(QtDebugMsg), QStringList{debugLine});
}

void TestNotes::noCurrentNote_data()
{
    QTest::addColumn<int>("noteCount");
    QTest::newRow("empty list") << 0;
    QTest::newRow("cursor at count") << 2;
}

// With no note under the cursor, getters return an empty text or 0 and setters change nothing.
// These are not the values a note would give: the work time is 0 here and not -61, and the
// variable is 0 and not -1.
void TestNotes::noCurrentNote()
{
    QFETCH(int, noteCount);

    Notes notes;
    for (int index = 0; index < noteCount; ++index) {
        notes.cursor = notes.count;
        // The list has to grow first, as items[index] must exist before the sample can replace it.
        notes.createItem();
        notes.items[index] = sampleNote(QStringLiteral("note"), RecordType::PresetNote);
    }
    // Cursors from 0 to count - 1 point at a note. With two notes 2 is the first value past the
    // end, and with an empty list 0 already is.
    notes.cursor = notes.count;
    QJsonObject before;
    notes.write(before);

    QCOMPARE(notes.getColorText(), QString());
    QCOMPARE(notes.getColorInt(), 0);
    QCOMPARE(notes.getNoteText(), QString());
    QCOMPARE(notes.getNameText(), QString());
    QCOMPARE(notes.getCreatedText(), QString());
    QCOMPARE(notes.getTypeText(), QString());
    QCOMPARE(notes.getTypeInt(), 0);
    QCOMPARE(notes.getVersionText(), QString());
    QCOMPARE(notes.getVersionInt(), 0);
    QCOMPARE(notes.getWorkTimeText(), QString());
    QCOMPARE(notes.getWorkTimeInt(), 0);
    QCOMPARE(notes.getVariableText(), QString());
    {
        // A note logs a debug line for this getter whether or not the text converts, so silence
        // shows that no note was asked.
        MessageCatcher catcher;
        QCOMPARE(notes.getVariableInt(), 0);
        QVERIFY(catcher.lines().isEmpty());
    }

    notes.setCreatedText(QStringLiteral("01.01.2020 10:00"));
    notes.setCreated();
    notes.setColorInt(3);
    notes.setColorText(QStringLiteral("1"));
    notes.setNoteText(QStringLiteral("changed"));
    notes.setTypeText(QStringLiteral("Notes"));
    notes.setTypeInt(2);
    notes.setVersionText(QStringLiteral("9"));
    notes.setVersionInt(9);
    notes.setVariableText(QStringLiteral("1"));
    notes.setVariableInt(1);
    notes.setWorkTimeText(QStringLiteral("5"));
    notes.setWorkTimeInt(5);

    QJsonObject after;
    notes.write(after);
    // The written form covers the contents of the notes; count and cursor are checked on their own
    // below.
    QCOMPARE(after, before);
    QCOMPARE(notes.count, noteCount);
    QCOMPARE(notes.cursor, noteCount);
}

// The cursor stands on the middle one of three notes, so a forwarder that took the first or last
// note instead would be noticed. The setters go through the list, and the first check reads the
// item itself.
void TestNotes::forwardersActOnCurrentNote()
{
    Notes notes;
    notes.createItem();
    notes.createItem();
    notes.createItem();
    notes.cursor = 1;
    notes.setNoteText(QStringLiteral("middle"));
    notes.setTypeText(QStringLiteral("Program"));
    notes.setColorText(QStringLiteral("4"));
    notes.setWorkTimeText(QStringLiteral("61"));
    notes.setVariableInt(3300);
    notes.setVersionText(QStringLiteral("12"));
    // A leap day, so this valid stamp must not be turned down.
    notes.setCreatedText(QStringLiteral("29.02.2024 23:59"));

    QCOMPARE(notes.items.at(1).getNoteText(), QStringLiteral("middle"));
    QCOMPARE(notes.getNameText(), QStringLiteral("middle"));
    QCOMPARE(notes.getTypeInt(), int(RecordType::Program));
    QCOMPARE(notes.getColorInt(), int(NoteColor::StartedProgram));
    QCOMPARE(notes.getWorkTimeInt(), 61);
    QCOMPARE(notes.getVariableText(), QStringLiteral("3300"));
    QCOMPARE(notes.getVersionInt(), 12);
    QCOMPARE(notes.getCreatedText(), QStringLiteral("29.02.2024 23:59"));
    QCOMPARE(notes.items.at(0).getNoteText(), QString());
    QCOMPARE(notes.items.at(2).getNoteText(), QString());
    QCOMPARE(notes.items.at(0).getTypeInt(), 0);
}

// An array under another key is not taken, and a value under "notes" that is no array gives an
// empty list, not a failed read.
void TestNotes::listRead_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<int>("expectedCount");

    const QJsonObject note{{"not", "first"}, {"typ", "Notes"}};
    QTest::newRow("no array key") << QJsonObject{{"history", QJsonArray{note}}} << 0;
    QTest::newRow("object under key") << QJsonObject{{"notes", note}} << 0;
    QTest::newRow("string under key") << QJsonObject{{"notes", "x"}} << 0;
    QTest::newRow("empty array") << QJsonObject{{"notes", QJsonArray()}} << 0;
    // The number is no object but still takes a place, so count is 2 and the positions match those
    // in the array.
    QTest::newRow("note and number") << QJsonObject{{"notes", QJsonArray{note, 5}}} << 2;
}

// The list starts with an item, a filter and a moved cursor, so the test can tell what read()
// resets from what it keeps: items, count and cursor are renewed, and the filter stays.
void TestNotes::listRead()
{
    QFETCH(QJsonObject, stored);
    QFETCH(int, expectedCount);

    Notes notes;
    notes.createItem();
    notes.setFilterText(QStringLiteral("fir"));
    notes.cursor = 1;
    QVERIFY(notes.read(stored));
    QCOMPARE(notes.count, expectedCount);
    QCOMPARE(notes.items.size(), expectedCount);
    QCOMPARE(notes.cursor, 0);
    QCOMPARE(notes.filterText, QStringLiteral("fir"));
    QCOMPARE(notes.filterOn, 1);
    if (expectedCount == 2) {
        QCOMPARE(notes.items.at(0).getNoteText(), QStringLiteral("first"));
        QCOMPARE(notes.items.at(0).getTypeInt(), int(RecordType::Notes));
        // Not an object: construction defaults, not those of create().
        QCOMPARE(notes.items.at(1).getVariableText(), QString());
        QCOMPARE(notes.items.at(1).getWorkTimeInt(), -61);
        QCOMPARE(notes.items.at(1).getCreatedText(), QString());
    }
}

// "al" occurs in alpha and alfa but not in beta. Finding beta at index 1 of three shows that the
// filter does not reduce or reorder what is stored.
void TestNotes::listWriteIgnoresFilter()
{
    Notes notes;
    notes.items = {sampleNote(QStringLiteral("alpha"), 3), sampleNote(QStringLiteral("beta"), 4),
                   sampleNote(QStringLiteral("alfa"), 2)};
    // count is a separate field that assigning items does not touch, so it has to be set by hand
    // to match.
    notes.count = 3;
    notes.setFilterText(QStringLiteral("al"));

    QJsonObject json{{"other", "kept"}};
    QVERIFY(notes.write(json));
    QCOMPARE(json.value("version").toString(), QStringLiteral("1"));
    QCOMPARE(json.value("other").toString(), QStringLiteral("kept"));
    const QJsonArray array = json.value("notes").toArray();
    QCOMPARE(array.size(), 3);
    QCOMPARE(array.at(1).toObject().value("not").toString(), QStringLiteral("beta"));

    Notes copy;
    copy.read(json);
    QJsonObject again;
    copy.write(again);
    // Compares the arrays alone, because json also holds "other", which the copy does not pass on.
    QCOMPARE(again.value("notes"), json.value("notes"));
}

// Starts the tests without a GUI application, so they need no display. The moc include has to
// follow because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestNotes)
#include "tst_notes.moc"
