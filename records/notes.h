/*
 * Offers the fields of the current note directly on the list. Each accessor passes a pointer to a
 * Note member function to the base class, which applies it to the note under the cursor, so the
 * cursor has to be placed first. A new Note field needs its own accessors here to be reachable
 * this way.
 */
#pragma once

#include "database.h"
#include "note.h"

// The history notes of one client. The array key is "history" inside a history file.
class Notes : public DataBase<Note>
{
public:
    // History replaces the key set here with its own.
    Notes();

    QString getColorText() const { return currentValue<QString>(&Note::getColorText); }
    // Gives the color to paint, while getColorText() gives the stored code: for a stored 9 they
    // return 0 and the text of 9.
    int getColorInt() const { return currentValue<int>(&Note::getColorInt); }
    QString getNoteText() const { return currentValue<QString>(&Note::getNoteText); }
    QString getCreatedText() const { return currentValue<QString>(&Note::getCreatedText); }
    QString getTypeText() const { return currentValue<QString>(&Note::getTypeText); }
    int getTypeInt() const { return currentValue<int>(&Note::getTypeInt); }
    QString getVersionText() const { return currentValue<QString>(&Note::getVersionText); }
    int getVersionInt() const { return currentValue<int>(&Note::getVersionInt); }
    QString getWorkTimeText() const { return currentValue<QString>(&Note::getWorkTimeText); }
    int getWorkTimeInt() const { return currentValue<int>(&Note::getWorkTimeInt); }
    QString getVariableText() const { return currentValue<QString>(&Note::getVariableText); }
    // -1 stands for a variable that is not an integer.
    int getVariableInt() const { return currentValue<int>(&Note::getVariableInt); }

    void setCreatedText(const QString &value) { setCurrent(&Note::setCreatedText, value); }
    // Takes no value: the note stamps itself with the current time.
    void setCreated() { setCurrent(&Note::setCreated); }
    void setColorInt(int value) { setCurrent(&Note::setColorInt, value); }
    void setColorText(const QString &value) { setCurrent(&Note::setColorText, value); }
    void setNoteText(const QString &value) { setCurrent(&Note::setNoteText, value); }
    void setTypeText(const QString &value) { setCurrent(&Note::setTypeText, value); }
    void setTypeInt(int value) { setCurrent(&Note::setTypeInt, value); }
    void setVersionText(const QString &value) { setCurrent(&Note::setVersionText, value); }
    void setVersionInt(int value) { setCurrent(&Note::setVersionInt, value); }
    void setVariableText(const QString &value) { setCurrent(&Note::setVariableText, value); }
    void setVariableInt(int value) { setCurrent(&Note::setVariableInt, value); }
    void setWorkTimeText(const QString &value) { setCurrent(&Note::setWorkTimeText, value); }
    void setWorkTimeInt(int minutes) { setCurrent(&Note::setWorkTimeInt, minutes); }

    // The result is true in every case, so it does not tell whether notes were found.
    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;
};
