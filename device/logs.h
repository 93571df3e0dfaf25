#pragma once

#include "database.h"
#include "log.h"

// One device's log: line 0 is the newest, the list keeps at most maxLines lines.
class Logs : public DataBase<Log>
{
public:
    static constexpr int maxLines = 500;

    Logs();

    // Adds a line stamped now at the front and drops the oldest one when the log would grow
    // past maxLines. The cursor keeps its number, not the line it pointed at.
    void newLog(const QString &text);

    QString getLogText() const { return currentValue<QString>(&Log::getNameText); }
    QString getCreatedText() const { return currentValue<QString>(&Log::getCreatedText); }
    void setLogText(const QString &text) { setCurrent(&Log::setNameText, text); }
    void setCreatedText(const QString &text) { setCurrent(&Log::setCreatedText, text); }
    void setCreated() { setCurrent(&Log::setCreated); }

    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;
};
