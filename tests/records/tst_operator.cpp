/*
 * Runs Qt tests on how the operator record keeps its two passwords. SecretBox turns a password
 * into protected text with a key held in a file of its own, User moves that text into and out of
 * JSON, and Settings keeps the JSON in a file that StoreFile can decode. The tests follow values
 * in both directions, then disturb one link: the key, the stored text or the key file's
 * permissions. TemporaryHome decides which key file is in use, so a test that needs two machines
 * makes two homes. A warning that a test did not announce beforehand fails it.
 */
#include "operator.h"
#include "secretbox.h"
#include "settings.h"
#include "storefile.h"
#include "testsupport.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <type_traits>
#include <utility>

// Qt Test finds the private slots by name: init runs before each test function and each data row,
// and a slot ending in _data supplies the rows for its namesake. Tests that touch files or keys
// build their own home, so they do not depend on order.
class TestOperator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void savedFileHoldsNoPassword();
    void plainLegacyValueIsProtectedAtNextSave();
    void emptyPasswordStaysEmpty();
    void unrecoverableValue_data();
    void unrecoverableValue();
    void unrecoverableValueIsKeptUntilReplaced();
    void eachSaveUsesAFreshNonce();
    void keyFileIsOwnerOnly();
    void damagedKeyFileIsReplaced();
    void keyFileOpenToOthersIsMadeOwnerOnly();
    void noDebugFormOfPasswordHolders();
    void readLeavesMissingMembers();
    void serverIsNotStored();
};

void TestOperator::init()
{
    // The pattern matches any text, so a warning passes only if ignoreMessage announced it. Qt
    // drops this setting when a test function ends, which is why it is made in init and not once
    // at the start.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

namespace {

const QString masterPassword = QStringLiteral("Master-Secret-7781");
// The umlauts make the two encodings differ: Ä is the bytes C3 84 in UTF-8 but C4 in Latin-1. They
// also show whether a password outside ASCII survives the round trip.
const QString mailPassword = QStringLiteral("Mail-Secret-ÄÖ-42");

QString settingsFile(const TemporaryHome &home)
{
    return home.dataPath() + QStringLiteral("settings.dat");
}

// Looks for both encodings, because a leak written as Latin-1 would go unnoticed in a search for
// the UTF-8 bytes alone.
bool bytesHold(const QByteArray &bytes, const QString &text)
{
    return bytes.contains(text.toUtf8()) || bytes.contains(text.toLatin1());
}

// A failed protect gives an empty string here instead of stopping the test, so callers check the
// result through isProtected, isEmpty or a later recover.
QString protectedValue(const QString &plain)
{
    QString stored;
    if (!SecretBox::protect(plain, stored))
        return {};
    return stored;
}

} // namespace

void TestOperator::savedFileHoldsNoPassword()
{
    TemporaryHome home;
    // Installed before the first Settings exists, so messages from both saving and loading are
    // collected for the check at the end.
    MessageCatcher catcher;
    {
        Settings settings;
        settings.init(QStringLiteral("settings.dat"));
        settings.operatorRecord.setNameText(QStringLiteral("Ann"));
        settings.operatorRecord.setPasswordText(masterPassword);
        settings.operatorRecord.setEmailText(QStringLiteral("ann@example.org"));
        settings.operatorRecord.setEmailPasswordText(mailPassword);
        QVERIFY(settings.saveSettings());
    }
    const QByteArray bytes = readFileBytes(settingsFile(home));
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!bytesHold(bytes, masterPassword));
    QVERIFY(!bytesHold(bytes, mailPassword));
    const QJsonObject stored = StoreFile::decode(bytes).value("operator").toObject();
    // Without these two checks, a save that simply dropped the passwords would pass the byte
    // search above.
    QVERIFY(!stored.value("psw").toString().isEmpty());
    QVERIFY(!stored.value("epw").toString().isEmpty());

    // A second object has only the file to draw on, so the values compared below cannot be left
    // over from the one that saved.
    Settings loaded;
    loaded.init(QStringLiteral("settings.dat"));
    QVERIFY(loaded.readSettings());
    QCOMPARE(loaded.operatorRecord.getPasswordText(), masterPassword);
    QCOMPARE(loaded.operatorRecord.getEmailPasswordText(), mailPassword);
    QCOMPARE(loaded.operatorRecord.getEmailText(), QStringLiteral("ann@example.org"));

    for (const QString &line : catcher.lines()) {
        QVERIFY2(!line.contains(masterPassword), qPrintable(line));
        QVERIFY2(!line.contains(mailPassword), qPrintable(line));
    }
}

void TestOperator::plainLegacyValueIsProtectedAtNextSave()
{
    TemporaryHome home;
    // Both passwords stand here as bare text. The file is written directly through StoreFile,
    // since saving through Settings would already protect them.
    const QJsonObject legacy{
            {"typ", "Ann"}, {"psw", "old-plain-pw"}, {"eml", "a@b.c"}, {"epw", "old-mail-pw"}};
    QVERIFY(StoreFile::writeFile(settingsFile(home), QJsonObject{{"operator", legacy}}));

    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    QVERIFY(settings.readSettings());
    QCOMPARE(settings.operatorRecord.getPasswordText(), QStringLiteral("old-plain-pw"));
    QCOMPARE(settings.operatorRecord.getEmailPasswordText(), QStringLiteral("old-mail-pw"));
    // Reading accepts the plain values as they are; it is this save that replaces them with
    // protected text.
    QVERIFY(settings.saveSettings());

    const QByteArray bytes = readFileBytes(settingsFile(home));
    QVERIFY(!bytesHold(bytes, QStringLiteral("old-plain-pw")));
    QVERIFY(!bytesHold(bytes, QStringLiteral("old-mail-pw")));

    Settings loaded;
    loaded.init(QStringLiteral("settings.dat"));
    QVERIFY(loaded.readSettings());
    QCOMPARE(loaded.operatorRecord.getPasswordText(), QStringLiteral("old-plain-pw"));
    QCOMPARE(loaded.operatorRecord.getEmailPasswordText(), QStringLiteral("old-mail-pw"));
}

void TestOperator::emptyPasswordStaysEmpty()
{
    TemporaryHome home;
    User user;
    user.setNameText(QStringLiteral("Ann"));
    QJsonObject json;
    QVERIFY(user.write(json));
    // The expected value is a JSON string, so a missing member, which reads as undefined, would
    // fail as well.
    QCOMPARE(json.value("psw"), QJsonValue(QString()));
    QCOMPARE(json.value("epw"), QJsonValue(QString()));

    User loaded;
    // The earlier password proves that an empty stored value overwrites the field, unlike a
    // missing member, which leaves it alone.
    loaded.setPasswordText(QStringLiteral("before"));
    QVERIFY(loaded.read(json));
    QCOMPARE(loaded.getPasswordText(), QString());
    QCOMPARE(loaded.getEmailPasswordText(), QString());
}

void TestOperator::unrecoverableValue_data()
{
    // The column holds the word that unrecoverableValue compares against, which may differ from
    // the row name. A word that matches no branch leaves the value intact, and the row then fails
    // because the password is recovered.
    QTest::addColumn<QString>("damage");
    QTest::newRow("other key") << "other key";
    QTest::newRow("one byte changed") << "byte";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("not base64") << "garbage";
    QTest::newRow("key file gone") << "no key";
}

void TestOperator::unrecoverableValue()
{
    QFETCH(QString, damage);

    QString stored;
    if (damage == QLatin1String("other key")) {
        // This home ends with the block, and its key with it, so the value made here meets a
        // different key below.
        TemporaryHome otherMachine;
        stored = protectedValue(masterPassword);
    }
    TemporaryHome home;
    // This machine has a key of its own, so only the wrong key can be the reason.
    const QString ownValue = protectedValue(mailPassword);
    QVERIFY(QFileInfo::exists(SecretBox::keyPath()));
    if (damage != QLatin1String("other key"))
        stored = protectedValue(masterPassword);
    QVERIFY(SecretBox::isProtected(stored));

    if (damage == QLatin1String("byte")) {
        // The first five characters are a mark in front of the base64 text. Flipping the lowest
        // bit of the last byte keeps both the length and the base64 form valid, so only a check of
        // the content itself can refuse the value.
        QByteArray sealed = QByteArray::fromBase64(stored.mid(5).toLatin1());
        sealed[sealed.size() - 1] = char(sealed.at(sealed.size() - 1) ^ 0x01);
        stored = stored.left(5) + QString::fromLatin1(sealed.toBase64());
    } else if (damage == QLatin1String("truncated")) {
        // Eight characters are two whole base64 groups, at most six bytes, so the rest still
        // decodes but is too short.
        stored.chop(8);
    } else if (damage == QLatin1String("garbage")) {
        // The mark stays in front, so the value still presents itself as protected and not as a
        // plain legacy password.
        stored = stored.left(5) + QStringLiteral("!!not*base64!!");
    } else if (damage == QLatin1String("no key")) {
        // Removed only after the values were made, because protecting them needs the key.
        QVERIFY(QFile::remove(SecretBox::keyPath()));
    }

    const QJsonObject json{
            {"typ", "Ann"}, {"psw", stored}, {"eml", "ann@example.org"}, {"epw", stored}};
    User user;
    MessageCatcher catcher;
    // One for each of the two passwords.
    for (int password = 0; password < 2; ++password) {
        // Each call covers one warning. Fewer than two fail the test as announced but not
        // received, and a third fails it through init.
        QTest::ignoreMessage(QtWarningMsg,
                             "A protected password could not be recovered; it reads as empty.");
    }
    QVERIFY(user.read(json));
    QCOMPARE(user.getPasswordText(), QString());
    QCOMPARE(user.getEmailPasswordText(), QString());
    // An unreadable password does not fail the read or disturb the other fields.
    QCOMPARE(user.getNameText(), QStringLiteral("Ann"));
    QCOMPARE(user.getEmailText(), QStringLiteral("ann@example.org"));
    for (const QString &line : catcher.lines()) {
        // Twelve characters after the mark are enough to spot stored text in a message; in the
        // garbage row they are "!!not*base64".
        QVERIFY2(!line.contains(stored.mid(5, 12)), qPrintable(line));
        QVERIFY2(!line.contains(masterPassword), qPrintable(line));
    }
    // A failed recovery must leave the existing key usable for other values. The row without a key
    // is left out, as ownValue was lost with the file.
    if (damage != QLatin1String("no key"))
        QCOMPARE(SecretBox::recover(ownValue), mailPassword);
}

void TestOperator::unrecoverableValueIsKeptUntilReplaced()
{
    // Stored on another machine, whose key stays there.
    TemporaryHome otherMachine;
    const QString storedMaster = protectedValue(masterPassword);
    const QString storedMail = protectedValue(mailPassword);
    // Declared outside the block because it carries the saved values from the second machine back
    // to the first.
    QJsonObject firstSave;
    {
        TemporaryHome home;
        // Gives this home a key of its own, so that the values fail because of a wrong key and not
        // a missing one.
        QVERIFY(!protectedValue(QStringLiteral("own")).isEmpty());
        User user;
        for (int password = 0; password < 2; ++password) {
            QTest::ignoreMessage(QtWarningMsg,
                                 "A protected password could not be recovered; it reads as empty.");
        }
        QVERIFY(user.read(QJsonObject{
                {"typ", "Ann"}, {"psw", storedMaster}, {"eml", "a@b.c"}, {"epw", storedMail}}));
        QCOMPARE(user.getPasswordText(), QString());
        QVERIFY(user.write(firstSave));
        // Writing returns the stored text unchanged, although the password reads as empty; writing
        // the empty value would destroy the only copy.
        QCOMPARE(firstSave.value("psw").toString(), storedMaster);
        QCOMPARE(firstSave.value("epw").toString(), storedMail);
        QVERIFY(user.hasUnrecoveredPasswords());

        // The operator dialog confirmed with its boxes as they were shown.
        user.setPasswordText(QString());
        user.setEmailPasswordText(QString());
        QJsonObject unchanged;
        user.write(unchanged);
        QCOMPARE(unchanged.value("psw").toString(), storedMaster);
        QCOMPARE(unchanged.value("epw").toString(), storedMail);

        // A password typed anew replaces its stored text, and only its own.
        user.setPasswordText(QStringLiteral("typed anew"));
        QJsonObject replaced;
        user.write(replaced);
        QVERIFY(replaced.value("psw").toString() != storedMaster);
        QCOMPARE(SecretBox::recover(replaced.value("psw").toString()), QStringLiteral("typed anew"));
        QCOMPARE(replaced.value("epw").toString(), storedMail);
        // The flag covers both passwords together, so it stays set until the second one is
        // replaced too.
        QVERIFY(user.hasUnrecoveredPasswords());
        user.setEmailPasswordText(QStringLiteral("mail anew"));
        QVERIFY(!user.hasUnrecoveredPasswords());

        // Values that this key recovers, read later, leave nothing unrecovered.
        User later;
        for (int password = 0; password < 2; ++password) {
            QTest::ignoreMessage(QtWarningMsg,
                                 "A protected password could not be recovered; it reads as empty.");
        }
        // Loads the unrecoverable texts first, so that the next read has something to clear.
        later.read(firstSave);
        QVERIFY(later.hasUnrecoveredPasswords());
        later.read(QJsonObject{{"psw", protectedValue(QStringLiteral("p"))},
                               {"epw", protectedValue(QStringLiteral("m"))}});
        QVERIFY(!later.hasUnrecoveredPasswords());
        QCOMPARE(later.getPasswordText(), QStringLiteral("p"));
        QJsonObject ordinary;
        later.write(ordinary);
        // The kept text from the first read must not win over the newly read password when
        // writing.
        QCOMPARE(SecretBox::recover(ordinary.value("epw").toString()), QStringLiteral("m"));
    }
    // Back on the machine that stored them, nothing was lost.
    User original;
    // The inner home is gone, so the first machine's key applies again. No warning is announced
    // here, so one would fail the test.
    QVERIFY(original.read(firstSave));
    QCOMPARE(original.getPasswordText(), masterPassword);
    QCOMPARE(original.getEmailPasswordText(), mailPassword);
    QVERIFY(!original.hasUnrecoveredPasswords());
}

void TestOperator::eachSaveUsesAFreshNonce()
{
    TemporaryHome home;
    User user;
    user.setPasswordText(masterPassword);
    QJsonObject first;
    QJsonObject second;
    user.write(first);
    user.write(second);
    // A repeated nonce would turn equal passwords into equal stored texts and so reveal that they
    // match. Reading the second one back shows that the difference does no harm.
    QVERIFY(first.value("psw").toString() != second.value("psw").toString());
    User loaded;
    loaded.read(second);
    QCOMPARE(loaded.getPasswordText(), masterPassword);
}

void TestOperator::keyFileIsOwnerOnly()
{
    TemporaryHome home;
    const QString keyPath = SecretBox::keyPath();
    QVERIFY(keyPath.startsWith(home.path()));
    // Asking for the path does not create the file; the save below does, when it first needs a
    // key.
    QVERIFY(!QFileInfo::exists(keyPath));

    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    settings.operatorRecord.setPasswordText(masterPassword);
    QVERIFY(settings.saveSettings());

    const QFileInfo key(keyPath);
    QVERIFY(key.isFile());
    QCOMPARE(key.size(), 32);
    // Only these bits are masked out and compared, since Qt may also report separate flags for
    // what the current user can do.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ExeOwner;
    QCOMPARE(key.permissions() & others, QFile::Permissions());
    QVERIFY(key.permissions().testFlag(QFile::ReadOwner));
    QVERIFY(key.permissions().testFlag(QFile::WriteOwner));
    // The key never travels with the data files or the backups.
    QVERIFY(!keyPath.startsWith(settings.getDataFolder()));
    QVERIFY(!keyPath.startsWith(settings.getBackupFolder()));
}

void TestOperator::damagedKeyFileIsReplaced()
{
    TemporaryHome home;
    const QString keyPath = SecretBox::keyPath();
    // No key has been made in this fresh home, so its folder may not exist yet.
    QVERIFY(QDir().mkpath(QFileInfo(keyPath).absolutePath()));
    QVERIFY(writeFileBytes(keyPath, QByteArrayLiteral("short")));
    // Owner-only, as the program makes it, so that only the damage is reported.
    QVERIFY(QFile::setPermissions(keyPath, QFile::ReadOwner | QFile::WriteOwner));

    QTest::ignoreMessage(
            QtWarningMsg,
            qUtf8Printable(QStringLiteral("The password key file %1 is damaged").arg(keyPath)));
    // The first use of the key meets 5 bytes instead of 32, reports them and goes on with a new
    // key.
    const QString stored = protectedValue(masterPassword);
    QVERIFY(SecretBox::isProtected(stored));
    QCOMPARE(SecretBox::recover(stored), masterPassword);
    QCOMPARE(QFileInfo(keyPath).size(), 32);
    // The damaged file is renamed, not deleted. Exactly one such file also shows that the recover
    // call accepted the new key.
    const QStringList aside = QFileInfo(keyPath).dir().entryList({"operator.key.damaged-*"});
    QCOMPARE(aside.size(), 1);
}

void TestOperator::keyFileOpenToOthersIsMadeOwnerOnly()
{
    TemporaryHome home;
    // Protecting a value first creates the key file whose permissions are then widened.
    const QString stored = protectedValue(masterPassword);
    const QString keyPath = SecretBox::keyPath();
    QVERIFY(QFile::setPermissions(
            keyPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    QTest::ignoreMessage(QtWarningMsg,
                         qUtf8Printable(QStringLiteral("The password key file %1 was open to other "
                                                       "users; it is made owner-only again")
                                                .arg(keyPath)));
    // The value still recovers, so the permissions were corrected without replacing the key.
    QCOMPARE(SecretBox::recover(stored), masterPassword);
    QCOMPARE(QFile::permissions(keyPath) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    // Taking away all permissions would satisfy the previous check but lock the owner out.
    QVERIFY(QFile::permissions(keyPath).testFlag(QFile::ReadOwner));
}

namespace {

// Fallback for types that cannot be streamed into QDebug; the second parameter exists only to let
// the specialization below compete.
template<typename T, typename = void>
struct HasDebugForm : std::false_type
{ };
// Chosen only if the streaming expression compiles; otherwise void_t drops it without an error. A
// type that converts implicitly to something printable counts as well.
template<typename T>
struct HasDebugForm<T, std::void_t<decltype(std::declval<QDebug &>() << std::declval<const T &>())>>
    : std::true_type
{ };

} // namespace

void TestOperator::noDebugFormOfPasswordHolders()
{
    // The check itself works: a text has a debug form.
    QVERIFY(HasDebugForm<QString>::value);
    // Adding a debug operator for one of these types would let a password slip into the log, and
    // this test would then fail.
    QVERIFY(!HasDebugForm<User>::value);
    QVERIFY(!HasDebugForm<Settings>::value);
}

void TestOperator::readLeavesMissingMembers()
{
    TemporaryHome home;
    User user;
    user.setNameText(QStringLiteral("Ann"));
    user.setPasswordText(QStringLiteral("kept"));
    user.setEmailText(QStringLiteral("kept@example.org"));
    // Covers three ways of having no usable value: a number where text belongs, a null, and no psw
    // member at all. Each leaves the field as it was, and the read still succeeds.
    QVERIFY(user.read(QJsonObject{{"typ", 5}, {"eml", QJsonValue::Null}}));
    QCOMPARE(user.getNameText(), QStringLiteral("Ann"));
    QCOMPARE(user.getPasswordText(), QStringLiteral("kept"));
    QCOMPARE(user.getEmailText(), QStringLiteral("kept@example.org"));
}

void TestOperator::serverIsNotStored()
{
    TemporaryHome home;
    User user;
    user.setServerText(QStringLiteral("smtp.example.org"));
    // The foreign member shows that write adds to the given object and does not replace it.
    QJsonObject json{{"other", "stays"}};
    QVERIFY(user.write(json));
    QStringList keys = json.keys();
    keys.sort();
    // Comparing the complete key list also catches a newly stored field. The extra parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(keys, (QStringList{"eml", "epw", "other", "psw", "typ"}));
    User loaded;
    loaded.read(json);
    QCOMPARE(loaded.getServerText(), QString());
}

// Starts the tests with a core application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestOperator)
#include "tst_operator.moc"
