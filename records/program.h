#pragma once

#include "command.h"
#include "database.h"

#include <QJsonObject>

// The lines of one program, in the order they play.
class Program : public DataBase<Command>
{
public:
    Program();

    QString getTypeText() const { return currentValue<QString>(&Command::getTypeText); }
    int getTypeInt() const { return currentValue<int>(&Command::getTypeInt); }
    void setTypeText(const QString &text) { setCurrent(&Command::setTypeText, text); }
    void setTypeInt(int value) { setCurrent(&Command::setTypeInt, value); }

    QString getWorkTimeText() const { return currentValue<QString>(&Command::getWorkTimeText); }
    int getWorkTimeInt() const { return currentValue<int>(&Command::getWorkTimeInt); }
    void setWorkTimeText(const QString &text) { setCurrent(&Command::setWorkTimeText, text); }
    void setWorkTimeInt(int minutes) { setCurrent(&Command::setWorkTimeInt, minutes); }

    // A new preset line at the cursor, which then rests on it.
    void create() { createItem(); }
    // n lines as construction leaves them.
    void recreateItems(int n);

    // The lines live inside the object of the program record that owns them.
    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;
};
