#pragma once

#include "database.h"
#include "programinfo.h"
#include "storefile.h"

#include <QJsonObject>
#include <QString>

// A store of programs: the General one ("programs.dat") or, without a file of its own, a
// client's programs inside its history file.
class Programs : public DataBase<ProgramInfo>
{
public:
    Programs();

    // folder ends with a separator.
    void initBase(const QString &folder);
    bool readBase();
    bool saveBase() const;
    // saveBase unless the store is as it was last read from or written to its file, and the
    // file has not been touched since: then the file already holds what would be written.
    bool saveBaseWhenChanged() const;
    bool write(QJsonObject &json) const;
    bool read(const QJsonObject &json);

    // -1 none, the list index for exactly one, -2 for several. Turns the filter off and
    // leaves no current program.
    int findProgramIndex(const QString &name, const int &version);
    // 1 + the highest version of the name (at least 1), or 0 when no program has it.
    int findItemNextVersionPrograms(const QString &name);

    void createProgram(int row, const QString &author);
    void createCommand() { createItem(); }
    void copyProgram(int sourceRow, int destRow, const QString &author);

    // The current program's lines, or nullptr when there is no current program.
    Program *getSelectedProgram();
    int getCommandsCount() const;

    QString getCreatedText() const { return currentValue<QString>(&ProgramInfo::getCreatedText); }
    QString getModifiedText() const { return currentValue<QString>(&ProgramInfo::getModifiedText); }
    QString getNotesText() const { return currentValue<QString>(&ProgramInfo::getNotesText); }
    QString getWorkTimeText() const { return currentValue<QString>(&ProgramInfo::getWorkTimeText); }
    QString getForMachineText() const
    {
        return currentValue<QString>(&ProgramInfo::getForMachineText);
    }
    int getForMachineInt() const { return currentValue<int>(&ProgramInfo::getForMachineInt); }
    QString getSignedAutorText() const
    {
        return currentValue<QString>(&ProgramInfo::getSignedAutorText);
    }

    void setCreated() { setCurrent(&ProgramInfo::setCreated); }
    void setCreatedText(const QString &text) { setCurrent(&ProgramInfo::setCreatedText, text); }
    void setModified() { setCurrent(&ProgramInfo::setModified); }
    void setModifiedText(const QString &text) { setCurrent(&ProgramInfo::setModifiedText, text); }
    void setNotesText(const QString &text) { setCurrent(&ProgramInfo::setNotesText, text); }
    void setWorkTimeText(const QString &text) { setCurrent(&ProgramInfo::setWorkTimeText, text); }
    void setForMachineText(const QString &text)
    {
        setCurrent(&ProgramInfo::setForMachineText, text);
    }
    void setForMachineInt(int value) { setCurrent(&ProgramInfo::setForMachineInt, value); }
    void setSignedAutorText(const QString &text)
    {
        setCurrent(&ProgramInfo::setSignedAutorText, text);
    }

    // The lines of the current program, with the container's rules and the lines' own filter.
    bool findFirstCommands();
    bool nextCommand();
    bool selectCommand(int row);
    bool moveUpCommands(int row);
    bool moveDownCommands(int row);
    void eraseCommand();
    bool notLastCommands() const;

    QString fileName;

private:
    // The file as it stood when the store last read or wrote it whole.
    mutable StoreFile::FileState fileInStep;
};
