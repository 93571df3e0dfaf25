/*
 * Turns an operator record into JSON and back, passing both passwords through SecretBox on the
 * way. Name and e-mail address are stored as they are.
 */
#include "operator.h"

#include "recordslog.h"
#include "secretbox.h"
#include "storefile.h"

namespace {

void readPassword(const QJsonObject &json, const QString &key, QString &password)
{
    QString stored;
    // If the key can't be read, the password in memory stays as it was.
    if (StoreFile::readString(json, key, stored))
        password = SecretBox::recover(stored);
}

QString protectedText(const QString &password)
{
    QString stored;
    // A failure is only logged, and User::write() still completes and returns true.
    if (!SecretBox::protect(password, stored))
        qCWarning(recordsLog).noquote()
                << "An operator password could not be protected and is not stored.";
    return stored;
}

} // namespace

bool User::read(const QJsonObject &json)
{
    // The name is stored under "typ", the key that notes use for their type.
    StoreFile::readText(json, QStringLiteral("typ"), name);
    readPassword(json, QStringLiteral("psw"), password);
    StoreFile::readText(json, QStringLiteral("eml"), email);
    readPassword(json, QStringLiteral("epw"), emailPassword);
    return true;
}

bool User::write(QJsonObject &json) const
{
    json[QStringLiteral("typ")] = name;
    json[QStringLiteral("psw")] = protectedText(password);
    json[QStringLiteral("eml")] = email;
    json[QStringLiteral("epw")] = protectedText(emailPassword);
    return true;
}
