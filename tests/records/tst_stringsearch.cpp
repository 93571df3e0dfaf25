/*
 * Checks StringContains() one table row at a time: contains_data() supplies a text, a pattern and
 * the expected answer, and contains() compares. The rows describe a search that ignores case and
 * accents, whether an accent is part of the letter or a separate mark. Letters without a canonical
 * decomposition, such as ø, ł and ß, stay distinct from their plain look-alikes.
 */
#include "stringsearch.h"

#include <QRegularExpression>
#include <QTest>

class TestStringSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void contains_data();
    void contains();
};

void TestStringSearch::init()
{
    // Qt Test forgets this setting after each test run, so it is made again before every row.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestStringSearch::contains_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    // Appended to a plain "e", this mark gives the two-character form of "é".
    const QString combiningAcute = QString(QChar(0x0301));
    QTest::newRow("empty pattern") << QStringLiteral("Velto") << QString() << true;
    QTest::newRow("empty both") << QString() << QString() << true;
    QTest::newRow("empty text") << QString() << QStringLiteral("a") << false;
    QTest::newRow("case") << QStringLiteral("velocity") << QStringLiteral("VEL") << true;
    QTest::newRow("middle") << QStringLiteral("Alpha") << QStringLiteral("lph") << true;
    QTest::newRow("absent") << QStringLiteral("Alpha") << QStringLiteral("beta") << false;
    QTest::newRow("accent in text") << QStringLiteral("Café") << QStringLiteral("cafe") << true;
    QTest::newRow("accent in pattern") << QStringLiteral("CAFE") << QStringLiteral("café") << true;
    QTest::newRow("decomposed pattern")
            << QStringLiteral("é") << (QStringLiteral("e") + combiningAcute) << true;
    QTest::newRow("decomposed text")
            << (QStringLiteral("Re") + combiningAcute + QStringLiteral("sume"))
            << QStringLiteral("résumé") << true;
    // With marks ignored nothing is left to look for, so this pattern matches as an empty one
    // does.
    QTest::newRow("lone combining mark") << QStringLiteral("abc") << combiningAcute << true;
    // Full case folding would expand "ß" to "ss" and match here; both directions must fail.
    QTest::newRow("sharp s vs SS") << QStringLiteral("SS") << QStringLiteral("ß") << false;
    QTest::newRow("SS vs sharp s") << QStringLiteral("ß") << QStringLiteral("SS") << false;
    QTest::newRow("o vs o-slash") << QStringLiteral("ø") << QStringLiteral("o") << false;
    QTest::newRow("l vs l-stroke") << QStringLiteral("ł") << QStringLiteral("l") << false;
    // "pha" alone would match, so this row shows that the pattern's trailing space counts.
    QTest::newRow("trailing space") << QStringLiteral("Alpha") << QStringLiteral("pha ") << false;
    QTest::newRow("non-ASCII case") << QStringLiteral("ÄRZTE") << QStringLiteral("ärz") << true;
    QTest::newRow("umlaut ignored") << QStringLiteral("Müller") << QStringLiteral("MULL") << true;
}

void TestStringSearch::contains()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    QCOMPARE(StringContains(text, pattern), expected);
}

QTEST_GUILESS_MAIN(TestStringSearch)
#include "tst_stringsearch.moc"
