/*
 * Keeps a program's header and its items in memory, with two groups of accessors over them. Those
 * with Program in their name act on the header, and the rest forward to the item at the cursor
 * through currentValue and setCurrent, so the cursor has to be placed before they are used. The
 * text and number forms of a value share one field, so setting either changes what both return.
 */
#pragma once

#include "database.h"
#include "workitem.h"

#include <QJsonObject>
#include <QString>
#include <QTime>

// The work list of a device: the items of one program and a header naming that program.
class Work : public DataBase<WorkItem>
{
public:
    Work() = default;

    // Until this has run fileName is empty, and both readBase and saveBase return false.
    void initBase(const QString &path);

    QString getProgramDatabaseText() const;
    // The field holds a number; the text form goes through StoreFile's table of store words, and
    // it is the word that saveBaseMem stores.
    void setProgramDatabaseText(const QString &text);
    int getProgramDatabaseInt() const { return programDatabase; }
    void setProgramDatabaseInt(int value) { programDatabase = value; }

    QString getProgramNameText() const { return programName; }
    void setProgramNameText(const QString &text) { programName = text; }

    QString getProgramVersionText() const;
    void setProgramVersionText(const QString &text);
    int getProgramVersionInt() const { return programVersion; }
    void setProgramVersionInt(int value) { programVersion = value; }

    QString getProgramNotesText() const { return programNotes; }
    void setProgramNotesText(const QString &text) { programNotes = text; }

    QString getProgramWorkTimeText() const;
    void setProgramWorkTimeText(const QString &text);
    int getProgramWorkTimeInt() const;
    // Whole minutes from 0 to 1439. Any other value unsets the time, which then reads as -61.
    void setProgramWorkTimeInt(int minutes);

    // Purely the caller's flag: the setters here do not raise it, and neither saveBase nor
    // readBase clears it.
    void setModified(bool value) { modified = value; }
    bool checkIsModified() const { return modified; }

    void recreateItems(int n);

    // Fills the object without touching a file and always returns true; the result of the disk
    // write comes from saveBase alone.
    bool saveBaseMem(QJsonObject &json) const;
    void readBaseMem(const QJsonObject &json);
    bool saveBase() const;
    bool readBase();

    // The item at the cursor; with none, getters give "" or 0 and setters do nothing.
    QString getTypeText() const { return currentValue<QString>(&WorkItem::getTypeText); }
    int getTypeInt() const { return currentValue<int>(&WorkItem::getTypeInt); }
    QString getNotesText() const { return currentValue<QString>(&WorkItem::getNotesText); }
    QString getWorkTimeText() const { return currentValue<QString>(&WorkItem::getWorkTimeText); }
    // Tells two empty cases apart: 0 when there is no item at the cursor, -61 when there is one
    // whose time is unset.
    int getWorkTimeInt() const { return currentValue<int>(&WorkItem::getWorkTimeInt); }
    QString getPresetWorkTimeText() const
    {
        return currentValue<QString>(&WorkItem::getPresetWorkTimeText);
    }
    int getPresetWorkTimeInt() const { return currentValue<int>(&WorkItem::getPresetWorkTimeInt); }
    QString getVariableText() const { return currentValue<QString>(&WorkItem::getVariableText); }
    int getDatabaseInt() const { return currentValue<int>(&WorkItem::getDatabaseInt); }
    QString getForMachineText() const
    {
        return currentValue<QString>(&WorkItem::getForMachineText);
    }
    int getForMachineInt() const { return currentValue<int>(&WorkItem::getForMachineInt); }

    void setTypeText(const QString &text) { setCurrent(&WorkItem::setTypeText, text); }
    void setTypeInt(int value) { setCurrent(&WorkItem::setTypeInt, value); }
    void setNotesText(const QString &text) { setCurrent(&WorkItem::setNotesText, text); }
    void setWorkTimeText(const QString &text) { setCurrent(&WorkItem::setWorkTimeText, text); }
    void setWorkTimeInt(int minutes) { setCurrent(&WorkItem::setWorkTimeInt, minutes); }
    void setPresetWorkTimeText(const QString &text)
    {
        setCurrent(&WorkItem::setPresetWorkTimeText, text);
    }
    void setPresetWorkTimeInt(int minutes) { setCurrent(&WorkItem::setPresetWorkTimeInt, minutes); }
    void setVariableText(const QString &text) { setCurrent(&WorkItem::setVariableText, text); }
    void setDatabaseInt(int value) { setCurrent(&WorkItem::setDatabaseInt, value); }
    // "W4" selects class 1 and any other text class 0, so an unknown word overwrites the old
    // value.
    void setForMachineText(const QString &text) { setCurrent(&WorkItem::setForMachineText, text); }
    void setForMachineInt(const int &value) { setCurrent(&WorkItem::setForMachineInt, value); }

    QString fileName;
    bool hasUnresolvedItem = false;

private:
    // A default QTime is invalid, so a new list reports -61 minutes and not 0.
    QTime programWorkTime;
    int programDatabase = 0;
    bool modified = false;
    // Held in memory only: saveBaseMem does not write the notes and readBaseMem does not fill
    // them.
    QString programNotes;
    QString programName;
    int programVersion = 0;
};
