#pragma once

#include "notes.h"
#include "presets.h"
#include "programs.h"

#include <QJsonObject>
#include <QString>

// One client's history file: the history notes and the client's own presets and programs.
class History
{
public:
    History();

    Programs *getPrograms() { return &programs; }
    Presets *getPresets() { return &presets; }

    // The path is used as given, with ".dat" behind it.
    void setFilename(const QString &path);
    bool readBase();
    // The three lists from the object of a history file; the filter of the notes goes off.
    void readBaseMem(const QJsonObject &json);
    bool saveBase();
    void saveBaseMem(QJsonObject &json);

    void createRecord(int type);
    int countCommandsFromCursor();

    Notes notes;
    Programs programs;
    Presets presets;

private:
    QString filePath;
};
