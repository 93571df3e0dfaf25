#pragma once

#include <QString>

class QJsonObject;

// One client: a name, the address and notes texts, and the base name of the history file.
class Client
{
public:
    QString getNameText() const { return name; }
    void setNameText(const QString &value) { name = value; }
    QString getNotes1Text() const { return notes1; }
    void setNotes1Text(const QString &value) { notes1 = value; }
    QString getNotes2Text() const { return notes2; }
    void setNotes2Text(const QString &value) { notes2 = value; }
    QString getFileNameText() const { return fileName; }
    void setFileNameText(const QString &value) { fileName = value; }

    // Clients have no version, so a lookup matches by name alone.
    QString getVersionText() const { return QStringLiteral("0"); }
    int getVersionInt() const { return 0; }
    void setVersionText(const QString &) { }
    void setVersionInt(int) { }

    void create();
    void createFileName();
    void read(const QJsonObject &json);
    void write(QJsonObject &json) const;

    // A history file name is joined to the data folder, so only a plain name that is not
    // one of the store files may be used as one.
    static bool isValidFileName(const QString &fileName);

private:
    QString name;
    QString notes1;
    QString notes2;
    QString fileName;
};
