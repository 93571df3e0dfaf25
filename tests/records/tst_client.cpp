/*
 * Checks how a client record is created, written to JSON and read back, with most cases spent on
 * which stored history file names are accepted. A usable name is kept as it is, while an unusable
 * one is replaced by a generated name and reported with a warning. The tests work on JSON objects
 * in memory and share no client. The name pattern below and the rule that unexpected warnings fail
 * a test apply throughout.
 */
#include "client.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

class TestClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createGivesFreshFileNames();
    void storedForm();
    void readKeepsFieldsOfOtherTypes();
    void versionIsAlwaysZero();
    void readFileName_data();
    void readFileName();
};

void TestClient::init()
{
    // Also proves the silent cases: a test that announces no warning fails if reading a client
    // prints one.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

namespace {

// 32 lower case hex digits and nothing else. The anchor \z, unlike $, doesn't let a trailing
// newline through.
const QRegularExpression generatedName(QStringLiteral("\\A[0-9a-f]{32}\\z"));

} // namespace

void TestClient::createGivesFreshFileNames()
{
    Client first;
    // Set before create() to show that creating clears what the object held.
    first.setNameText(QStringLiteral("old"));
    first.create();
    Client second;
    second.create();

    QVERIFY2(generatedName.match(first.getFileNameText()).hasMatch(),
             qPrintable(first.getFileNameText()));
    QVERIFY2(generatedName.match(second.getFileNameText()).hasMatch(),
             qPrintable(second.getFileNameText()));
    QVERIFY(first.getFileNameText() != second.getFileNameText());
    QCOMPARE(first.getNameText(), QString());
    QVERIFY(Client::isValidFileName(first.getFileNameText()));

    const QString before = first.getFileNameText();
    // Can also be called alone on a client that already has a name, and replaces it.
    first.createFileName();
    QVERIFY(first.getFileNameText() != before);
}

void TestClient::storedForm()
{
    Client client;
    client.create();
    client.setNameText(QStringLiteral("Müller"));
    // The umlauts and the line break must survive the way through JSON unchanged.
    client.setNotes1Text(QStringLiteral("Hauptstraße 1\n12345 Ort"));
    client.setNotes2Text(QStringLiteral("prefers mornings"));

    QJsonObject json;
    client.write(json);
    // QJsonObject returns its keys sorted, so this order says nothing about the order of writing.
    // The comparison also rules out extra keys, such as one for the version.
    QCOMPARE(json.keys(), QStringList({"file", "name", "notes1", "notes2"}));
    QCOMPARE(json.value("file").toString(), client.getFileNameText());
    QVERIFY(generatedName.match(json.value("file").toString()).hasMatch());
    QCOMPARE(json.value("name").toString(), QStringLiteral("Müller"));
    QCOMPARE(json.value("notes1").toString(), QStringLiteral("Hauptstraße 1\n12345 Ort"));
    QCOMPARE(json.value("notes2").toString(), QStringLiteral("prefers mornings"));

    // Reading into a fresh object and writing again must give equal JSON, so no stored field is
    // lost or altered on the way.
    Client copy;
    copy.read(json);
    QJsonObject again;
    copy.write(again);
    QCOMPARE(again, json);
}

void TestClient::readKeepsFieldsOfOtherTypes()
{
    Client client;
    // The number and the null are not turned into text such as "5", and they don't stop the valid
    // fields after them from being read. The file name is usable, so no warning is due.
    client.read(QJsonObject{
            {"name", 5}, {"notes1", QJsonValue::Null}, {"notes2", "n2"}, {"file", "customer_7"}});
    QCOMPARE(client.getNameText(), QString());
    QCOMPARE(client.getNotes1Text(), QString());
    QCOMPARE(client.getNotes2Text(), QStringLiteral("n2"));
    QCOMPARE(client.getFileNameText(), QStringLiteral("customer_7"));
}

void TestClient::versionIsAlwaysZero()
{
    Client client;
    // Both setters are called with 4 to show that neither changes what the getters return.
    client.setVersionInt(4);
    client.setVersionText(QStringLiteral("4"));
    QCOMPARE(client.getVersionInt(), 0);
    QCOMPARE(client.getVersionText(), QStringLiteral("0"));
}

void TestClient::readFileName_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("kept");

    QTest::newRow("generated") << QJsonValue("0f3c9a1b2d4e5f60718293a4b5c6d7e8") << true;
    QTest::newRow("legacy plain name") << QJsonValue("Client_01-a") << true;
    // This row and the next pin the limit: 64 characters are accepted, 65 are not.
    QTest::newRow("64 characters") << QJsonValue(QString(64, QLatin1Char('a'))) << true;
    QTest::newRow("65 characters") << QJsonValue(QString(65, QLatin1Char('a'))) << false;
    // Undefined stands for a key that is left out of the object; readFileName() checks for it.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("JSON number") << QJsonValue(12) << false;
    QTest::newRow("empty") << QJsonValue("") << false;
    QTest::newRow("parent folders") << QJsonValue("../../x") << false;
    QTest::newRow("parent folder") << QJsonValue("../x") << false;
    QTest::newRow("sub folder") << QJsonValue("a/b") << false;
    QTest::newRow("backslash") << QJsonValue("a\\b") << false;
    QTest::newRow("absolute") << QJsonValue("/etc/passwd") << false;
    QTest::newRow("dot") << QJsonValue(".") << false;
    QTest::newRow("space") << QJsonValue("a b") << false;
    // Would slip past a check that ends its pattern with $, which also matches before a final
    // newline.
    QTest::newRow("trailing newline") << QJsonValue("abc\n") << false;
    QTest::newRow("non-ASCII letter") << QJsonValue("kundeä") << false;
    QTest::newRow("extension") << QJsonValue("abc.dat") << false;
    // From here on the names have valid characters but are reserved. Case makes no difference, so
    // "Clients" is refused as well, but the whole name has to match, so "workshop" is kept.
    QTest::newRow("clients") << QJsonValue("clients") << false;
    QTest::newRow("settings") << QJsonValue("settings") << false;
    QTest::newRow("machines") << QJsonValue("machines") << false;
    QTest::newRow("presets") << QJsonValue("presets") << false;
    QTest::newRow("genpresets") << QJsonValue("genpresets") << false;
    QTest::newRow("programs") << QJsonValue("programs") << false;
    QTest::newRow("work") << QJsonValue("work") << false;
    QTest::newRow("store name in capitals") << QJsonValue("Clients") << false;
    QTest::newRow("store name as prefix") << QJsonValue("workshop") << true;
}

void TestClient::readFileName()
{
    QFETCH(QJsonValue, stored);
    QFETCH(bool, kept);

    // The name is needed because the warning quotes it.
    QJsonObject json{{"name", "Anna"}};
    if (!stored.isUndefined())
        json.insert(QStringLiteral("file"), stored);
    Client client;
    // Announced for refused names alone, so a warning about a name that should be kept fails the
    // test.
    if (!kept) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                     "\\AClient \"Anna\" has an unusable history file name .* and "
                                     "gets the new name \"[0-9a-f]{32}\"\\z")));
    }
    client.read(json);

    if (kept) {
        QCOMPARE(client.getFileNameText(), stored.toString());
    } else {
        // The replacement must be a generated name, not a repaired form of the stored one.
        QVERIFY2(generatedName.match(client.getFileNameText()).hasMatch(),
                 qPrintable(client.getFileNameText()));
    }
    // The static check must agree with what read() did. For the missing value and the number,
    // toString() gives an empty string, which is refused too.
    QCOMPARE(Client::isValidFileName(stored.toString()), kept);
}

QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"
