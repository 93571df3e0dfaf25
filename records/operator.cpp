/*
 * Reads and writes the operator record as JSON, with both passwords passing through SecretBox on
 * the way. Each password is paired with a second string that keeps its stored form when recovery
 * fails, and write() prefers that form until a new password clears it.
 */
#include "operator.h"

#include "recordslog.h"
#include "secretbox.h"
#include "storefile.h"

namespace {

void readPassword(const QJsonObject &json, const QString &key, QString &password,
                  QString &unrecovered)
{
    QString stored;
    // Without the key, both the password and its kept form stay as they were.
    if (!StoreFile::readString(json, key, stored))
        return;
    const bool recovered = SecretBox::recover(stored, password);
    // Success empties the kept form; otherwise protectedText() would go on writing the old value.
    unrecovered = recovered ? QString() : stored;
}

// A value that could not be recovered is written as it was read, so that the key that made it
// can still recover it.
QString protectedText(const QString &password, const QString &unrecovered)
{
    if (!unrecovered.isEmpty())
        return unrecovered;
    QString stored;
    // The warning names the failure only, never the password.
    if (!SecretBox::protect(password, stored))
        qCWarning(recordsLog).noquote()
                << "An operator password could not be protected and is not stored.";
    return stored;
}

} // namespace

bool User::read(const QJsonObject &json)
{
    StoreFile::readText(json, QStringLiteral("typ"), name);
    readPassword(json, QStringLiteral("psw"), password, unrecoveredPassword);
    StoreFile::readText(json, QStringLiteral("eml"), email);
    readPassword(json, QStringLiteral("epw"), emailPassword, unrecoveredEmailPassword);
    return true;
}

bool User::write(QJsonObject &json) const
{
    json[QStringLiteral("typ")] = name;
    json[QStringLiteral("psw")] = protectedText(password, unrecoveredPassword);
    json[QStringLiteral("eml")] = email;
    json[QStringLiteral("epw")] = protectedText(emailPassword, unrecoveredEmailPassword);
    return true;
}
