#include "clients.h"

#include "recordslog.h"
#include "storefile.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>

#include <memory>

Clients::Clients()
{
    arrayKey = QStringLiteral("clients");
    version = QStringLiteral("1");
}

void Clients::initBase(const QString &folder)
{
    // With count and cursor both 0 hasCurrent is false, so the accessors give default values until
    // a store is read.
    count = 0;
    filterOn = 0;
    cursor = 0;
    // Paths are made by plain joining, so the folder has to end with its separator: "data/" gives
    // "data/clients.dat".
    dataFolder = folder;
}

bool Clients::readBase()
{
    fileNamesMended = false;
    if (!StoreFile::readCollection(storePath(), *this, fileInStep))
        return false;
    // The new names are only in memory until the next save.
    if (fileNamesMended)
        fileInStep = StoreFile::FileState();
    return true;
}

bool Clients::saveBase()
{
    QJsonObject json;
    write(json);
    // A file that this store read or wrote whole and nobody touched since is known readable.
    if (!StoreFile::replaceFile(storePath(), json, fileInStep))
        return false;
    markUnchanged();
    fileInStep = StoreFile::fileState(storePath());
    return true;
}

bool Clients::saveBaseWhenChanged()
{
    if (!isChanged() && StoreFile::fileState(storePath()) == fileInStep)
        return true;
    return saveBase();
}

void Clients::write(QJsonObject &json) const
{
    writeDB(json);
}

void Clients::read(const QJsonObject &json)
{
    readDB(json);
}

void Clients::readDB(const QJsonObject &json)
{
    DataBase<Client>::readDB(json);
    QSet<QString> seen;
    for (Client &client : items) {
        if (!seen.contains(client.getFileNameText())) {
            seen.insert(client.getFileNameText());
            continue;
        }
        // Deleting either of two clients that share a file would remove the other's history.
        const QString shared = client.getFileNameText();
        client.createFileName();
        fileNamesMended = true;
        qCWarning(recordsLog) << "Client" << client.getNameText() << "shares the history file name"
                              << shared << "and gets the new name" << client.getFileNameText();
        seen.insert(client.getFileNameText());
    }
}

StoreFile::ArrayReader Clients::arrayReader()
{
    // Reading a client may warn (a history file name that is not usable), so the clients are
    // read only when the file has been, from their JSON kept until then: a file that turns out
    // not to decode, or holds the array twice, warns only of the clients that it holds.
    const auto elements = std::make_shared<QJsonArray>();
    const auto isArray = std::make_shared<bool>(false);
    return {arrayKey,
            [elements, isArray](qsizetype size) {
                *elements = QJsonArray();
                *isArray = size >= 0;
            },
            [elements](const QJsonObject &element) { elements->append(element); },
            [this, elements, isArray] {
                QJsonObject json;
                if (*isArray)
                    json[arrayKey] = *elements;
                readDB(json);
            }};
}

bool Clients::loadHistory()
{
    return onHistoryFile(&History::readBase);
}

bool Clients::saveHistory()
{
    return onHistoryFile(&History::saveBase);
}

bool Clients::saveHistoryWhenChanged()
{
    return onHistoryFile(&History::saveBaseWhenChanged);
}

bool Clients::onHistoryFile(bool (History::*operation)())
{
    const QString path = historyPath();
    if (path.isEmpty())
        return false;
    // The path goes in without ".dat", whereas deleteHistory adds the ending itself.
    history.setFilename(path);
    // History reports its own failures; the client's history counts as loaded or saved.
    (history.*operation)();
    return true;
}

bool Clients::deleteHistory()
{
    const QString path = historyPath();
    if (path.isEmpty())
        return false;
    // Also false when the client has no history file on disk, as there is nothing to remove.
    return QFile::remove(path + QStringLiteral(".dat"));
}

QString Clients::historyPath() const
{
    if (!hasCurrent())
        return {};
    const QString fileName = items.at(cursor).getFileNameText();
    // Checked again at use, because setFileName stores any text.
    if (!Client::isValidFileName(fileName)) {
        if (!fileName.isEmpty())
            qCWarning(recordsLog) << "History file name not used:" << fileName;
        return {};
    }
    return dataFolder + fileName;
}

QString Clients::storePath() const
{
    return dataFolder + QStringLiteral("clients.dat");
}
