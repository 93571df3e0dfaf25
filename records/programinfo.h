#pragma once

#include "program.h"

#include <QJsonObject>
#include <QString>
#include <QTime>

// One program: its header and its lines.
class ProgramInfo
{
public:
    ProgramInfo() = default;

    void create();
    void recreateCommands(int n) { program.recreateItems(n); }

    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;

    QString getNameText() const { return name; }
    void setNameText(const QString &text) { name = text; }

    QString getVersionText() const;
    int getVersionInt() const { return version; }
    void setVersionText(const QString &text);
    void setVersionInt(int value) { version = value; }

    QString getCreatedText() const { return created; }
    void setCreatedText(const QString &text);
    void setCreated();

    QString getModifiedText() const { return modified; }
    void setModifiedText(const QString &text);
    void setModified();

    QString getNotesText() const { return notes; }
    void setNotesText(const QString &text) { notes = text; }

    QString getWorkTimeText() const;
    void setWorkTimeText(const QString &text);

    // A program keeps its class when the word is unknown.
    QString getForMachineText() const;
    void setForMachineText(const QString &text);
    int getForMachineInt() const { return forMachine; }
    void setForMachineInt(int value) { forMachine = value; }

    QString getSignedAutorText() const { return signedAutor; }
    void setSignedAutorText(const QString &text) { signedAutor = text; }

    // The lines, read and changed in place through the store's current program.
    Program program;

private:
    // The stamps are held in their stored text form ("" when unset), as in a preset.
    QString created;
    QString modified;
    QString name;
    int version = 0;
    int forMachine = 0;
    QString notes;
    QTime workTime;
    QString signedAutor;
};
