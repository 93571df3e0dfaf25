#pragma once

#include <QString>
#include <QTime>

class QJsonObject;

// One line of a program: the preset it plays, by name and version, and an optional work time
// of its own that replaces the preset's.
class Command
{
public:
    Command() = default;

    void create();

    void read(const QJsonObject &json);
    void write(QJsonObject &json) const;

    QString getNameText() const { return name; }
    void setNameText(const QString &text) { name = text; }

    QString getVersionText() const;
    int getVersionInt() const { return version; }
    void setVersionText(const QString &text);
    void setVersionInt(int value) { version = value; }

    QString getTypeText() const;
    int getTypeInt() const { return type; }
    void setTypeText(const QString &text);
    void setTypeInt(int value) { type = value; }

    // Minutes; -61 (unset) means the line follows its preset's work time.
    QString getWorkTimeText() const;
    int getWorkTimeInt() const;
    void setWorkTimeText(const QString &text);
    void setWorkTimeInt(int minutes);

    // Seconds; -3661 while unset. Kept in memory only.
    QString getProgressTimeText() const;
    int getProgressTimeInt() const;
    void setProgressTimeText(const QString &text);
    void setProgressTimeInt(int seconds);

    bool getTransmitting() const { return transmitting; }
    void setTransmitting(bool value) { transmitting = value; }
    bool getTransmitted() const { return transmitted; }
    void setTransmitted(bool value) { transmitted = value; }

private:
    QString name;
    int version = 0;
    int type = 0;
    QTime workTime;
    QTime progressTime;
    bool transmitting = false;
    bool transmitted = false;
};
