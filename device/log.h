#pragma once

#include <QDateTime>
#include <QString>

class QJsonObject;

// One time-stamped line of a device's log. The text is the line's name, so the container's
// search filter matches against it; a line has no version.
class Log
{
public:
    Log() = default;

    void create();

    QString getNameText() const { return text; }
    void setNameText(const QString &value) { text = value; }

    void setCreated();
    QString getCreatedText() const;
    void setCreatedText(const QString &value);

    QString getVersionText() const { return QStringLiteral("0"); }
    int getVersionInt() const { return 0; }
    void setVersionText(const QString &) { }
    void setVersionInt(const int &) { }

    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;

private:
    QDateTime created;
    QString text;
};
