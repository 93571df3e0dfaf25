/*
 * Tests the message log held in Logs, which keeps the newest line at index 0. The texts of a line
 * are read and changed through a cursor, so the tests first place logs.cursor and then call
 * getters or setters on the current line. numberedLogs() fills a log through read(), and
 * lineText() moves the cursor and fetches one text. The cases cover the length limit, a cursor
 * past the end, malformed stored data and the way through the store format and back.
 */
#include "logs.h"
#include "storefile.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

// Qt Test runs the private slots as test functions in the order they are declared. init() is
// called before each of them and before each data row, and a slot ending in _data supplies the
// rows for the slot it is named after.
class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newLogOnEmpty();
    void newLogDropsOldestAtLimit();
    void longerLogKeepsItsLength();
    void newLogKeepsCursorNumber_data();
    void newLogKeepsCursorNumber();
    void noCurrentLineGivesEmptyTexts();
    void setterOfCurrentLine();
    void unparsableStampWrittenBackEmpty();
    void wrongTypesLeaveFields();
    void logsNotAnArray_data();
    void logsNotAnArray();
    void storedVersionIgnored();
    void nonObjectLineReadsEmpty();
    void writeAndReadBack();
};

void TestLog::init()
{
    // Turns an unexpected warning into a failure, so reading malformed records must also stay
    // silent. Qt drops this setting after a test function, which is why it is renewed here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Fills the log through read() rather than newLog(), because read() also accepts more than 500
// lines. The stamp is the same in each line, so tests tell lines apart by their number.
static Logs numberedLogs(int lines)
{
    // Line 0 is the newest: "line <lines-1>" first, "line 0" last.
    QJsonArray array;
    for (int line = lines - 1; line >= 0; --line) {
        array.append(QJsonObject{{"cre", "01.02.2025 10:11:12.013"},
                                 {"log", QStringLiteral("line %1").arg(line)}});
    }
    Logs logs;
    logs.read(QJsonObject{{"version", "1"}, {"logs", array}});
    return logs;
}

// Leaves the cursor on the given index. Callers rely on this when they ask for getCreatedText()
// straight afterwards.
static QString lineText(Logs &logs, int index)
{
    logs.cursor = index;
    return logs.getLogText();
}

void TestLog::newLogOnEmpty()
{
    Logs logs;
    const QDateTime before = QDateTime::currentDateTime();
    logs.newLog(QStringLiteral("Connected"));
    QCOMPARE(logs.count, 1);
    QCOMPARE(logs.items.size(), 1);
    QCOMPARE(lineText(logs, 0), QStringLiteral("Connected"));
    const QString stamp = logs.getCreatedText();
    QCOMPARE(stamp.size(), QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz").size());
    const QDateTime parsed = QDateTime::fromString(stamp, StoreFile::logStampFormat);
    QVERIFY(parsed.isValid());
    // A result of zero or less means the stamp is not earlier than the time taken before the call.
    // With the next check it is enclosed between two clock readings.
    QVERIFY(parsed.msecsTo(before) <= 0);
    QVERIFY(parsed.msecsTo(QDateTime::currentDateTime()) >= 0);
}

void TestLog::newLogDropsOldestAtLimit()
{
    Logs logs = numberedLogs(500);
    logs.newLog(QStringLiteral("newest"));
    QCOMPARE(logs.count, 500);
    QCOMPARE(logs.items.size(), 500);
    QCOMPARE(lineText(logs, 0), QStringLiteral("newest"));
    QCOMPARE(lineText(logs, 1), QStringLiteral("line 499"));
    QCOMPARE(lineText(logs, 499), QStringLiteral("line 1"));
}

void TestLog::longerLogKeepsItsLength()
{
    // A stored log above the limit is neither refused nor cut back. newLog() then removes just one
    // line for the one it adds, so 600 stays 600 and does not shrink to 500.
    Logs logs = numberedLogs(600);
    QCOMPARE(logs.count, 600);
    logs.newLog(QStringLiteral("newest"));
    QCOMPARE(logs.count, 600);
    QCOMPARE(logs.items.size(), 600);
    QCOMPARE(lineText(logs, 0), QStringLiteral("newest"));
    QCOMPARE(lineText(logs, 599), QStringLiteral("line 1"));
}

void TestLog::newLogKeepsCursorNumber_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("current");

    QTest::newRow("cursor 0 shows the new line") << 3 << 0 << "new";
    QTest::newRow("cursor 1 shows the former newest") << 3 << 1 << "line 2";
    QTest::newRow("no current line turns into the oldest") << 3 << 3 << "line 0";
    // Here the count stays at 500 because the oldest line is dropped, so cursor 500 is still past
    // the end and the text stays empty.
    QTest::newRow("no current line at the limit stays none") << 500 << 500 << "";
}

void TestLog::newLogKeepsCursorNumber()
{
    QFETCH(int, lines);
    QFETCH(int, cursor);
    QFETCH(QString, current);

    Logs logs = numberedLogs(lines);
    logs.cursor = cursor;
    logs.newLog(QStringLiteral("new"));
    QCOMPARE(logs.cursor, cursor);
    QCOMPARE(logs.getLogText(), current);
}

void TestLog::noCurrentLineGivesEmptyTexts()
{
    Logs logs = numberedLogs(2);
    // A cursor equal to count is the first index without a line. Getters must then return empty
    // texts and setters must change nothing, which is checked below by reading both lines again.
    logs.cursor = logs.count;
    QCOMPARE(logs.getLogText(), QString());
    QCOMPARE(logs.getCreatedText(), QString());
    logs.setLogText(QStringLiteral("changed"));
    logs.setCreatedText(QStringLiteral("01.01.2020 00:00:00.000"));
    logs.setCreated();
    QCOMPARE(lineText(logs, 0), QStringLiteral("line 1"));
    QCOMPARE(lineText(logs, 1), QStringLiteral("line 0"));
    QCOMPARE(logs.getCreatedText(), QStringLiteral("01.02.2025 10:11:12.013"));
}

void TestLog::setterOfCurrentLine()
{
    Logs logs = numberedLogs(2);
    logs.cursor = 1;
    logs.setLogText(QStringLiteral("changed"));
    logs.setCreatedText(QStringLiteral("31.12.2024 23:59:58.999"));
    QCOMPARE(logs.getLogText(), QStringLiteral("changed"));
    QCOMPARE(logs.getCreatedText(), QStringLiteral("31.12.2024 23:59:58.999"));
    // Seconds and milliseconds are missing, so the text does not match the stamp format. The
    // former stamp is not kept in this case: it becomes empty.
    logs.setCreatedText(QStringLiteral("31.12.2024 23:59"));
    QCOMPARE(logs.getCreatedText(), QString());
    logs.setCreated();
    const QDateTime stamped = QDateTime::fromString(logs.getCreatedText(),
                                                    StoreFile::logStampFormat);
    QVERIFY(stamped.isValid());
    // One minute of tolerance in either direction keeps a slow test run from failing.
    QVERIFY(qAbs(stamped.msecsTo(QDateTime::currentDateTime())) < 60000);
    // The neighbour of the current line must be untouched by the setters above.
    QCOMPARE(lineText(logs, 0), QStringLiteral("line 1"));
}

void TestLog::unparsableStampWrittenBackEmpty()
{
    const QJsonObject stored{
            {"version", "1"},
            {"logs",
             QJsonArray{QJsonObject{{"cre", "01.02.2025 10:11"}, {"log", "short stamp"}},
                        QJsonObject{{"log", "no stamp"}}}}};
    Logs logs;
    QVERIFY(logs.read(stored));
    QCOMPARE(logs.count, 2);
    QJsonObject written;
    QVERIFY(logs.write(written));
    QCOMPARE(written.value("version").toString(), QStringLiteral("1"));
    const QJsonArray lines = written.value("logs").toArray();
    QCOMPARE(lines.size(), 2);
    for (const QJsonValue &line : lines) {
        // Needed beside the comparison below: toString() also gives an empty string for a missing
        // member, so only isString() shows that "cre" was really written.
        QVERIFY(line.toObject().value("cre").isString());
        QCOMPARE(line.toObject().value("cre").toString(), QString());
    }
    QCOMPARE(lines.at(0).toObject().value("log").toString(), QStringLiteral("short stamp"));
}

void TestLog::wrongTypesLeaveFields()
{
    Log line;
    line.setNameText(QStringLiteral("kept"));
    line.setCreatedText(QStringLiteral("02.03.2024 04:05:06.007"));
    // Members of the wrong JSON type are skipped without failing the read, so the text and stamp
    // set before must survive.
    QVERIFY(line.read(QJsonObject{{"cre", 5}, {"log", QJsonArray{"x"}}}));
    QCOMPARE(line.getNameText(), QStringLiteral("kept"));
    QCOMPARE(line.getCreatedText(), QStringLiteral("02.03.2024 04:05:06.007"));
    QCOMPARE(line.getVersionText(), QStringLiteral("0"));
    // The version of a single line is fixed: it reads as 0 even after being set to 7.
    line.setVersionInt(7);
    QCOMPARE(line.getVersionInt(), 0);
}

void TestLog::logsNotAnArray_data()
{
    QTest::addColumn<QJsonObject>("stored");

    QTest::newRow("missing") << QJsonObject{{"version", "1"}};
    QTest::newRow("text") << QJsonObject{{"version", "1"}, {"logs", "line"}};
    QTest::newRow("object") << QJsonObject{{"logs", QJsonObject{{"log", "x"}}}};
    QTest::newRow("odd version") << QJsonObject{{"version", 42}, {"logs", 3}};
}

void TestLog::logsNotAnArray()
{
    QFETCH(QJsonObject, stored);

    // Starts with 3 lines and cursor 2, since an empty Logs could not show that read() clears the
    // old lines and resets the cursor. read() still returns true for these inputs.
    Logs logs = numberedLogs(3);
    logs.cursor = 2;
    QVERIFY(logs.read(stored));
    QCOMPARE(logs.count, 0);
    QCOMPARE(logs.cursor, 0);
    QVERIFY(logs.items.isEmpty());
    QCOMPARE(logs.version, QStringLiteral("1"));
}

void TestLog::storedVersionIgnored()
{
    Logs logs;
    // Version "7" neither blocks the read nor is taken over. The list keeps "1" and writes that
    // back.
    QVERIFY(logs.read(QJsonObject{
            {"version", "7"},
            {"logs",
             QJsonArray{QJsonObject{{"cre", "01.02.2025 10:11:12.013"}, {"log", "kept"}}}}}));
    QCOMPARE(logs.count, 1);
    QCOMPARE(logs.version, QStringLiteral("1"));
    QCOMPARE(logs.getLogText(), QStringLiteral("kept"));
    QJsonObject written;
    logs.write(written);
    QCOMPARE(written.value("version").toString(), QStringLiteral("1"));
}

void TestLog::nonObjectLineReadsEmpty()
{
    Logs logs;
    // An element that is not an object still takes up a line with empty texts. Dropping it would
    // shift the following lines, and "second" would no longer be at index 1.
    QVERIFY(logs.read(QJsonObject{{"logs", QJsonArray{"text", QJsonObject{{"log", "second"}}, 5}}}));
    QCOMPARE(logs.count, 3);
    QCOMPARE(lineText(logs, 0), QString());
    QCOMPARE(logs.getCreatedText(), QString());
    QCOMPARE(lineText(logs, 1), QStringLiteral("second"));
    QCOMPARE(lineText(logs, 2), QString());
}

void TestLog::writeAndReadBack()
{
    Logs logs;
    logs.newLog(QStringLiteral("Try to connect"));
    logs.newLog(QStringLiteral("Connected"));
    QJsonObject written;
    logs.write(written);

    Logs again;
    // Passes through the encoded form of the store, so the test also covers what encode() and
    // decode() do to the object, not just read() and write().
    again.read(StoreFile::decode(StoreFile::encode(written)));
    QCOMPARE(again.count, 2);
    for (int index = 0; index < 2; ++index) {
        logs.cursor = index;
        again.cursor = index;
        QCOMPARE(again.getLogText(), logs.getLogText());
        QCOMPARE(again.getCreatedText(), logs.getCreatedText());
    }
    QCOMPARE(lineText(again, 0), QStringLiteral("Connected"));
}

// The guiless main needs no display. Because the Q_OBJECT class is defined in this source, its moc
// output has to be included below.
QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
