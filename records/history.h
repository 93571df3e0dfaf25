#pragma once

#include "notes.h"
#include "presets.h"
#include "programs.h"
#include "storefile.h"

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
    // saveBase unless the three lists are as they were last read from or written to this
    // history's file, and the file has not been touched since.
    bool saveBaseWhenChanged();
    void saveBaseMem(QJsonObject &json);

    void createRecord(int type);
    int countCommandsFromCursor();

    Notes notes;
    Programs programs;
    Presets presets;

private:
    void markInStep(const StoreFile::FileState &file);

    QString filePath;
    // The file as it stood when the three lists were last read from or written to it whole.
    StoreFile::FileState fileInStep;
};
