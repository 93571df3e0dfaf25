/*
 * Checks how a single Command and the Program list holding such lines keep their values, both
 * through setters and through JSON. Line tests start from a known value, feed in good or bad input
 * and compare the getter with what write() stores. List tests move the public cursor before each
 * create(), since that is where a line goes in, and then inspect count, cursor and items. Bad
 * input has two outcomes: a number out of range resets a time to its unset value, while text that
 * cannot be parsed leaves the earlier value alone.
 */
#include "codes.h"
#include "command.h"
#include "program.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

QJsonObject written(const Command &line)
{
    QJsonObject json;
    line.write(json);
    return json;
}

// All four values are strings, numbers included, because that is the stored form. A JSON number
// would compare unequal to what write() produces.
QJsonObject lineObject(const QString &name, const QString &version, const QString &type,
                       const QString &minutes)
{
    return {{"nam", name}, {"ver", version}, {"typ", type}, {"tim", minutes}};
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its _data slot by name, so a new
// test must be declared here to run at all.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createLine();
    void workTime_data();
    void workTime();
    void version_data();
    void version();
    void type_data();
    void type();
    void progressTime_data();
    void progressTime();
    void writeLine();

    void writeEmptyList();
    void readList();
    void readListWithoutArray_data();
    void readListWithoutArray();
    void writeFilteredList();
    void createAtCursor();
    void recreateItems();
    void forwarders();
};

void TestProgram::init()
{
    // init() runs before every test and every data row, so an unexpected warning anywhere fails
    // that row.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestProgram::createLine()
{
    Command line;
    // A constructed line has type 0, while create() gives it Preset. The name and version are
    // filled first so that the comparisons below prove a reset and not just untouched defaults.
    QCOMPARE(line.getTypeInt(), 0);
    line.setNameText(QStringLiteral("x"));
    line.setVersionInt(4);
    line.create();
    QCOMPARE(line.getTypeInt(), int(RecordType::Preset));
    QCOMPARE(line.getNameText(), QString());
    QCOMPARE(line.getVersionInt(), 0);
    QCOMPARE(line.getWorkTimeInt(), -61);
    QCOMPARE(line.getProgressTimeInt(), -3661);
    QVERIFY(!line.getTransmitting());
    QVERIFY(!line.getTransmitted());
}

void TestProgram::workTime_data()
{
    // Three outcomes are covered. Whole numbers from 0 up to below 1440 are taken, other whole
    // numbers become -61, and anything that is not numeric text leaves the starting 7. So "1440"
    // gives -61 but "abc" gives 7.
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("minutes");

    // The line starts at 7 minutes of its own.
    QTest::newRow("unset text") << QJsonValue("-61") << -61;
    QTest::newRow("minus one") << QJsonValue("-1") << -61;
    QTest::newRow("a whole day") << QJsonValue("1440") << -61;
    QTest::newRow("zero is a time") << QJsonValue("0") << 0;
    QTest::newRow("90") << QJsonValue("90") << 90;
    QTest::newRow("no number") << QJsonValue("abc") << 7;
    QTest::newRow("empty") << QJsonValue("") << 7;
    QTest::newRow("JSON number") << QJsonValue(90) << 7;
}

void TestProgram::workTime()
{
    QFETCH(QJsonValue, stored);
    QFETCH(int, minutes);

    Command line;
    line.setWorkTimeInt(7);
    line.read(QJsonObject{{"tim", stored}});
    QCOMPARE(line.getWorkTimeInt(), minutes);
    QCOMPARE(written(line).value("tim").toString(), QString::number(minutes));

    Command set;
    set.setWorkTimeInt(7);
    // The JSON number row has no text to pass to the setter, so there the second line simply keeps
    // its 7. The other rows must give the same result through setWorkTimeText() as through read().
    if (stored.isString())
        set.setWorkTimeText(stored.toString());
    QCOMPARE(set.getWorkTimeInt(), minutes);
}

void TestProgram::version_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("version");

    // Negative versions are valid, unlike negative minutes. Text that is not a 32-bit integer
    // keeps the starting 9; 2147483648 is one more than the largest int and so falls in that
    // group.
    QTest::newRow("positive") << QJsonValue("12") << 12;
    QTest::newRow("negative") << QJsonValue("-3") << -3;
    QTest::newRow("fraction") << QJsonValue("1.5") << 9;
    QTest::newRow("empty") << QJsonValue("") << 9;
    QTest::newRow("beyond 32 bits") << QJsonValue("2147483648") << 9;
    QTest::newRow("JSON number") << QJsonValue(12) << 9;
}

void TestProgram::version()
{
    QFETCH(QJsonValue, stored);
    QFETCH(int, version);

    Command line;
    line.setVersionInt(9);
    line.read(QJsonObject{{"ver", stored}});
    QCOMPARE(line.getVersionInt(), version);
    QCOMPARE(written(line).value("ver").toString(), QString::number(version));
}

void TestProgram::type_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rewritten");

    // In the rows with a recognised word the start code differs from the expected one, so a pass
    // proves the word was applied. Matching is case-sensitive: "preset" leaves code 2, which is
    // written back as "Program".
    QTest::newRow("Preset") << 2 << QJsonValue("Preset") << 1 << "Preset";
    QTest::newRow("Program") << 1 << QJsonValue("Program") << 2 << "Program";
    QTest::newRow("Notes") << 1 << QJsonValue("Notes") << 3 << "Notes";
    QTest::newRow("lower case") << 2 << QJsonValue("preset") << 2 << "Program";
    QTest::newRow("history word") << 3 << QJsonValue("PresetNote") << 3 << "Notes";
    QTest::newRow("missing on a constructed line") << 0 << QJsonValue() << 0 << "";
    QTest::newRow("unknown on a constructed line") << 0 << QJsonValue("Other") << 0 << "";
    // Code 4 survives although it has no word, so getTypeText() and the stored "typ" are empty.
    // Writing such a line and reading it into a fresh one therefore loses the code.
    QTest::newRow("code without a word") << 4 << QJsonValue("Other") << 4 << "";
    QTest::newRow("JSON number") << 1 << QJsonValue(2) << 1 << "Preset";
}

void TestProgram::type()
{
    QFETCH(int, start);
    QFETCH(QJsonValue, stored);
    QFETCH(int, type);
    QFETCH(QString, rewritten);

    Command line;
    line.setTypeInt(start);
    QJsonObject json;
    // A null value stands for a missing key, so "typ" is left out of the object altogether instead
    // of being stored as null.
    if (!stored.isNull())
        json.insert("typ", stored);
    line.read(json);
    QCOMPARE(line.getTypeInt(), type);
    QCOMPARE(line.getTypeText(), rewritten);
    QCOMPARE(written(line).value("typ").toString(), rewritten);
}

void TestProgram::progressTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("expected");

    // 1 * 3600 + 2 * 60 + 5 = 3725. The accepted range ends at 86399; 86400 and every negative row
    // become -3661.
    QTest::newRow("one hour two minutes five seconds") << 3725 << 3725;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("last second of the day") << 86399 << 86399;
    QTest::newRow("a whole day") << 86400 << -3661;
    QTest::newRow("minus one") << -1 << -3661;
    QTest::newRow("minus one hour") << -3600 << -3661;
}

void TestProgram::progressTime()
{
    QFETCH(int, seconds);
    QFETCH(int, expected);

    Command line;
    // Starting from 10 shows that a rejected number really overwrites the old value with -3661 and
    // does not merely leave it.
    line.setProgressTimeInt(10);
    line.setProgressTimeInt(seconds);
    QCOMPARE(line.getProgressTimeInt(), expected);
    QCOMPARE(line.getProgressTimeText(), QString::number(expected));

    line.setProgressTimeInt(10);
    line.setProgressTimeText(QString::number(seconds));
    QCOMPARE(line.getProgressTimeInt(), expected);
    // Text that is no number is ignored, so the result of the previous call must still be there.
    line.setProgressTimeText(QStringLiteral("soon"));
    QCOMPARE(line.getProgressTimeInt(), expected);
}

void TestProgram::writeLine()
{
    Command line;
    line.create();
    line.setNameText(QStringLiteral("Sine"));
    line.setVersionInt(-2);
    line.setWorkTimeInt(75);
    line.setProgressTimeInt(30);
    line.setTransmitted(true);
    // The progress and the flags are not stored.
    QCOMPARE(written(line), lineObject("Sine", "-2", "Preset", "75"));
}

void TestProgram::writeEmptyList()
{
    const Program program;
    // write() adds its keys to the object it is given. The "nam" entry must survive, because a
    // caller may already have put its own fields there.
    QJsonObject json{{"nam", "header"}};
    QVERIFY(program.write(json));
    const QJsonObject expected{
            {"nam", "header"}, {"programVersion", "1"}, {"version", "1"}, {"program", QJsonArray()}};
    QCOMPARE(json, expected);
}

void TestProgram::readList()
{
    // The stored version texts "7" and "9" are not taken over; the list keeps "1". The line
    // created beforehand is replaced, giving 3 lines and not 4, and the filter "b" stays set
    // without dropping line "A".
    const QJsonObject json{{"programVersion", "7"},
                           {"version", "9"},
                           {"program",
                            QJsonArray{lineObject("A", "1", "Preset", "-61"), 5,
                                       lineObject("B", "2", "Notes", "30")}}};
    Program program;
    program.create();
    program.setFilterText(QStringLiteral("b"));
    QVERIFY(program.read(json));
    QCOMPARE(program.count, 3);
    QCOMPARE(program.cursor, 0);
    QCOMPARE(program.version, QStringLiteral("1"));
    QCOMPARE(program.filterText, QStringLiteral("b"));
    // An element that is no object is a line as construction leaves it.
    QCOMPARE(program.items.at(1).getTypeInt(), 0);
    QCOMPARE(program.items.at(1).getWorkTimeInt(), -61);
    QCOMPARE(program.items.at(2).getTypeInt(), int(RecordType::Notes));
    QCOMPARE(program.items.at(2).getWorkTimeInt(), 30);
}

void TestProgram::readListWithoutArray_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::newRow("missing") << QJsonObject{{"version", "1"}};
    QTest::newRow("object") << QJsonObject{{"program", QJsonObject{{"nam", "A"}}}};
    QTest::newRow("text") << QJsonObject{{"program", "A"}};
}

void TestProgram::readListWithoutArray()
{
    QFETCH(QJsonObject, json);
    Program program;
    // Two existing lines make the clearing visible: without a usable array read() still returns
    // true and leaves an empty list.
    program.create();
    program.create();
    QVERIFY(program.read(json));
    QCOMPARE(program.count, 0);
    QVERIFY(program.items.isEmpty());
}

void TestProgram::writeFilteredList()
{
    Program program;
    for (const QString &name : {QStringLiteral("Sine"), QStringLiteral("Square")}) {
        // create() inserts at the cursor, so setting it to count first appends and keeps the names
        // in order.
        program.cursor = program.count;
        program.create();
        program.items[program.cursor].setNameText(name);
    }
    program.setFilterText(QStringLiteral("sq"));
    QJsonObject json;
    program.write(json);
    // The filter "sq" matches only Square, yet both lines must be stored, otherwise saving under a
    // filter would lose data.
    const QJsonArray lines = json.value("program").toArray();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).toObject(), lineObject("Sine", "0", "Preset", "-61"));

    Program reread;
    reread.read(json);
    QJsonObject again;
    reread.write(again);
    QCOMPARE(again, json);
}

void TestProgram::createAtCursor()
{
    Program program;
    program.create();
    program.items[0].setNameText(QStringLiteral("first"));
    // The list goes from [first] to [first, last], and the next create() at cursor 1 gives [first,
    // new, last]. The cursor stays on the new line, so the forwarder getTypeInt() reads Preset
    // from it.
    program.cursor = 1;
    program.create();
    program.items[1].setNameText(QStringLiteral("last"));
    program.cursor = 1;
    program.create();
    QCOMPARE(program.count, 3);
    QCOMPARE(program.cursor, 1);
    QCOMPARE(program.getTypeInt(), int(RecordType::Preset));
    QCOMPARE(program.items.at(2).getNameText(), QStringLiteral("last"));
}

void TestProgram::recreateItems()
{
    Program program;
    program.create();
    program.items[0].setNameText(QStringLiteral("old"));
    // The old line is discarded, not kept as the first of the three. New lines are as construction
    // leaves them, with type 0, not the Preset that create() would set. A negative size counts as
    // an empty list.
    program.recreateItems(3);
    QCOMPARE(program.count, 3);
    QCOMPARE(program.items.size(), 3);
    QCOMPARE(program.cursor, 0);
    for (const Command &line : program.items) {
        QCOMPARE(line.getNameText(), QString());
        QCOMPARE(line.getTypeInt(), 0);
    }
    program.recreateItems(-2);
    QCOMPARE(program.count, 0);
    QVERIFY(program.items.isEmpty());
}

void TestProgram::forwarders()
{
    Program program;
    // With no line under the cursor, getters return 0 or empty text and setters do nothing. This 0
    // differs from the -61 of an unset line, so 0 alone does not tell that a line exists.
    QCOMPARE(program.getWorkTimeInt(), 0);
    QCOMPARE(program.getWorkTimeText(), QString());
    QCOMPARE(program.getTypeText(), QString());
    program.setWorkTimeInt(5);
    program.setTypeInt(2);
    QCOMPARE(program.count, 0);

    program.create();
    program.create();
    program.cursor = 1;
    program.setWorkTimeText(QStringLiteral("45"));
    program.setTypeText(QStringLiteral("Notes"));
    QCOMPARE(program.getWorkTimeInt(), 45);
    QCOMPARE(program.items.at(1).getTypeText(), QStringLiteral("Notes"));
    QCOMPARE(program.items.at(0).getWorkTimeInt(), -61);

    // A cursor equal to count is a legal position past the end. Writing there must neither add a
    // line nor touch the last one, which keeps its 45.
    program.cursor = program.count;
    program.setWorkTimeInt(5);
    QCOMPARE(program.items.at(1).getWorkTimeInt(), 45);
    QCOMPARE(program.getWorkTimeInt(), 0);
}

// The moc include has to follow the class, since a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
