#pragma once

#include "client.h"
#include "database.h"
#include "history.h"
#include "storefile.h"

#include <QJsonObject>
#include <QString>

// The client store ("clients.dat") with the history of the loaded client.
class Clients : public DataBase<Client>
{
public:
    Clients();

    void initBase(const QString &folder);
    bool readBase();
    bool saveBase();
    // saveBase unless the store is as it was last read from or written to its file, and the
    // file has not been touched since: then the file already holds what would be written.
    bool saveBaseWhenChanged();
    void write(QJsonObject &json) const;
    void read(const QJsonObject &json);
    // Hides the container's reader: two clients may never share one history file.
    void readDB(const QJsonObject &json);
    // Hides the container's reader of a data file, which reads through readDB.
    StoreFile::ArrayReader arrayReader();

    // All three act on the current client's history file and are false, touching no file,
    // when there is no current client or its file name is not usable.
    bool loadHistory();
    bool saveHistory();
    // saveHistory, touching no file when the history is as it was last read from or written
    // to the current client's history file (History::saveBaseWhenChanged).
    bool saveHistoryWhenChanged();
    bool deleteHistory();

    int getCustomersCount() const { return count; }
    QString getNotes1Text() const { return currentValue<QString>(&Client::getNotes1Text); }
    QString getNotes2Text() const { return currentValue<QString>(&Client::getNotes2Text); }
    QString getFileName() const { return currentValue<QString>(&Client::getFileNameText); }
    void setNotes1Text(const QString &text) { setCurrent(&Client::setNotes1Text, text); }
    void setNotes2Text(const QString &text) { setCurrent(&Client::setNotes2Text, text); }
    void setFileName(const QString &text) { setCurrent(&Client::setFileNameText, text); }

    History history;

private:
    // Binds the history to the current client's file and applies the operation; false when
    // there is no file to use.
    bool onHistoryFile(bool (History::*operation)());
    // The current client's history file without ".dat", or "" when there is none to use.
    QString historyPath() const;
    QString storePath() const;

    QString dataFolder;
    // The file as it stood when the store last read or wrote it whole.
    StoreFile::FileState fileInStep;
    // Set by readDB when it gave a client a new history file name, which is not in the file.
    bool fileNamesMended = false;
};
