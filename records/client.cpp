/*
 * Fills, stores and checks one client record. Both create and read leave the record with a usable
 * history file name: create draws a random one, and read replaces a name that isValidFileName
 * turns down. The header's setter and write take a name as it stands, so whoever builds a path
 * from it has to check it first.
 */
#include "client.h"

#include "recordslog.h"
#include "storefile.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

void Client::create()
{
    name.clear();
    notes1.clear();
    notes2.clear();
    createFileName();
}

void Client::createFileName()
{
    // Without braces and hyphens the 38 characters of the UUID text shrink to 32 hex digits,
    // within the 64 that isValidFileName allows.
    static const QRegularExpression decoration(QStringLiteral("{|}|-"));
    fileName = QUuid::createUuid().toString().remove(decoration);
}

void Client::read(const QJsonObject &json)
{
    StoreFile::readText(json, QStringLiteral("name"), name);
    StoreFile::readText(json, QStringLiteral("notes1"), notes1);
    StoreFile::readText(json, QStringLiteral("notes2"), notes2);
    StoreFile::readText(json, QStringLiteral("file"), fileName);
    if (!isValidFileName(fileName)) {
        // Copied because createFileName overwrites the member before the warning is written.
        const QString rejected = fileName;
        createFileName();
        qCWarning(recordsLog) << "Client" << name << "has an unusable history file name" << rejected
                              << "and gets the new name" << fileName;
    }
}

void Client::write(QJsonObject &json) const
{
    json[QStringLiteral("name")] = name;
    json[QStringLiteral("notes1")] = notes1;
    json[QStringLiteral("notes2")] = notes2;
    json[QStringLiteral("file")] = fileName;
}

bool Client::isValidFileName(const QString &fileName)
{
    // At least one character is needed, so an empty name fails. With no dot or slash allowed,
    // "../x" fails as well.
    static const QRegularExpression plainName(QStringLiteral("\\A[A-Za-z0-9_-]{1,64}\\z"));
    // Compared without case, as the data folder may lie on a file system that ignores it.
    static const QStringList storeNames = {
            QStringLiteral("clients"), QStringLiteral("settings"),   QStringLiteral("machines"),
            QStringLiteral("presets"), QStringLiteral("genpresets"), QStringLiteral("programs"),
            QStringLiteral("work"),
    };
    return plainName.match(fileName).hasMatch()
            && !storeNames.contains(fileName, Qt::CaseInsensitive);
}
