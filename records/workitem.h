/*
 * Holds one entry of a work list as plain values, with read() and write() exchanging it with a
 * QJsonObject. Fields with both a text and an int accessor have a single member behind them, so
 * the two forms can't drift apart. The inline setters store what they are given without a range
 * check.
 */
#pragma once

#include <QString>
#include <QTime>

class QJsonObject;

// One item of a work list: a preset of the program with the time it is played for and the
// code of the store it was found in.
class WorkItem
{
public:
    WorkItem() = default;

    void create();
    bool read(const QJsonObject &json);
    bool write(QJsonObject &json) const;

    QString getNameText() const { return name; }
    void setNameText(const QString &text) { name = text; }

    QString getVersionText() const;
    void setVersionText(const QString &text);
    int getVersionInt() const { return version; }
    void setVersionInt(int value) { version = value; }

    QString getNotesText() const { return notes; }
    void setNotesText(const QString &text) { notes = text; }

    QString getTypeText() const;
    void setTypeText(const QString &text);
    int getTypeInt() const { return type; }
    void setTypeInt(int value) { type = value; }

    QString getWorkTimeText() const;
    void setWorkTimeText(const QString &text);
    int getWorkTimeInt() const;
    // Counted in minutes, whereas setProgressTimeInt() counts seconds, so a value passed from one
    // to the other needs scaling: 2 here is 120 there.
    void setWorkTimeInt(const int &minutes);

    QString getPresetWorkTimeText() const;
    void setPresetWorkTimeText(const QString &text);
    int getPresetWorkTimeInt() const;
    void setPresetWorkTimeInt(int minutes);

    QString getProgressTimeText() const;
    void setProgressTimeText(const QString &text);
    int getProgressTimeInt() const;
    void setProgressTimeInt(const int &seconds);

    bool getTransmitting() const { return transmitting; }
    void setTransmitting(const bool &value) { transmitting = value; }
    bool getTransmitted() const { return transmitted; }
    void setTransmitted(const bool &value) { transmitted = value; }

    QString getVariableText() const { return variable; }
    void setVariableText(const QString &text) { variable = text; }

    QString getDatabaseText() const;
    void setDatabaseText(const QString &text);
    int getDatabaseInt() const { return database; }
    void setDatabaseInt(int value) { database = value; }

    QString getForMachineText() const;
    void setForMachineText(const QString &text);
    int getForMachineInt() const { return forMachine; }
    void setForMachineInt(const int &value) { forMachine = value; }

private:
    QString name;
    int version = 0;
    QString notes;
    int type = 0;
    // A default QTime is null, which differs from 00:00:00, so a new item has no valid time in
    // these three. QTime also ends just before 24 hours, so 1440 minutes can't be held.
    QTime workTime;
    QTime presetWorkTime;
    QTime progressTime;
    // Nothing ties the two flags together: setting one leaves the other as it was.
    bool transmitting = false;
    bool transmitted = false;
    QString variable;
    int database = 0;
    int forMachine = 0;
};
