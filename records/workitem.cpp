/*
 * Converts one work item between typed fields and a JSON object in which each value is a string.
 * write builds those strings with the text getters, and read takes them back through parsers that
 * leave a field alone when its member is missing or is no string. Progress time and machine class
 * stay outside this exchange, so they do not survive a save and a read.
 */
#include "workitem.h"

#include "codes.h"
#include "storefile.h"

namespace {

// These keys are the stored format. A renamed key would raise no error: read would skip the old
// member and leave the field at its former value.
const QString nameKey = QStringLiteral("nam");
const QString versionKey = QStringLiteral("ver");
const QString typeKey = QStringLiteral("typ");
const QString workTimeKey = QStringLiteral("tim");
const QString presetWorkTimeKey = QStringLiteral("org");
const QString variableKey = QStringLiteral("val");
const QString notesKey = QStringLiteral("not");
const QString databaseKey = QStringLiteral("bse");

// The number is parsed into a local first, so bad text cannot disturb the time: "75" gives 01:15,
// "abc" keeps the old time and "1500" unsets it.
void setWorkTimeFromText(const QString &text, QTime &time)
{
    int minutes = 0;
    if (StoreFile::parseInt(text, minutes))
        time = StoreFile::workTimeFromMinutes(minutes);
}

// Progress is held like a work time, in seconds: unset outside 0..86399, read as -3661.
int progressSeconds(const QTime &time)
{
    // An invalid QTime reports -1 for each part, and -3600 - 60 - 1 makes the -3661.
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

QTime progressFromSeconds(int seconds)
{
    QTime time;
    // 3725 splits into 1, 2 and 5, which is 01:02:05. For 86400 the hour is 24, which setHMS
    // refuses, leaving the time invalid; a negative count fails the same way through a negative
    // part.
    time.setHMS(seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return time;
}

} // namespace

// Resets the identity and the type only; times, notes, variable and database keep what they held.
void WorkItem::create()
{
    name.clear();
    version = 0;
    type = RecordType::Preset;
}

bool WorkItem::read(const QJsonObject &json)
{
    StoreFile::readText(json, nameKey, name);
    StoreFile::readInt(json, versionKey, version);
    QString text;
    // Goes through the setter and not straight into the field, so that a stored word which is
    // unknown or not allowed for a work item leaves the type unchanged.
    if (StoreFile::readString(json, typeKey, text))
        setTypeText(text);
    StoreFile::readWorkTime(json, workTimeKey, workTime);
    StoreFile::readWorkTime(json, presetWorkTimeKey, presetWorkTime);
    StoreFile::readText(json, variableKey, variable);
    StoreFile::readText(json, notesKey, notes);
    StoreFile::readInt(json, databaseKey, database);
    return true;
}

bool WorkItem::write(QJsonObject &json) const
{
    json[nameKey] = name;
    json[versionKey] = getVersionText();
    json[typeKey] = getTypeText();
    json[workTimeKey] = getWorkTimeText();
    json[presetWorkTimeKey] = getPresetWorkTimeText();
    json[variableKey] = variable;
    json[notesKey] = notes;
    json[databaseKey] = getDatabaseText();
    return true;
}

QString WorkItem::getVersionText() const
{
    return StoreFile::intText(version);
}

void WorkItem::setVersionText(const QString &text)
{
    StoreFile::parseInt(text, version);
}

QString WorkItem::getTypeText() const
{
    // A work item is never a PresetNote; that word belongs to history notes only.
    return type == RecordType::PresetNote ? QString() : StoreFile::recordTypeWord(type);
}

void WorkItem::setTypeText(const QString &text)
{
    // A working copy, because the word for PresetNote is recognised by the lookup and must still
    // be turned down before it reaches the field.
    int code = type;
    if (StoreFile::recordTypeFromWord(text, code) && code != RecordType::PresetNote)
        type = code;
}

QString WorkItem::getWorkTimeText() const
{
    return StoreFile::workTimeText(workTime);
}

void WorkItem::setWorkTimeText(const QString &text)
{
    setWorkTimeFromText(text, workTime);
}

int WorkItem::getWorkTimeInt() const
{
    return StoreFile::workTimeMinutes(workTime);
}

// Out of range minutes are not clamped: 1439 is 23:59, but 1440 unsets the time.
void WorkItem::setWorkTimeInt(const int &minutes)
{
    workTime = StoreFile::workTimeFromMinutes(minutes);
}

QString WorkItem::getPresetWorkTimeText() const
{
    return StoreFile::workTimeText(presetWorkTime);
}

void WorkItem::setPresetWorkTimeText(const QString &text)
{
    setWorkTimeFromText(text, presetWorkTime);
}

int WorkItem::getPresetWorkTimeInt() const
{
    return StoreFile::workTimeMinutes(presetWorkTime);
}

void WorkItem::setPresetWorkTimeInt(int minutes)
{
    presetWorkTime = StoreFile::workTimeFromMinutes(minutes);
}

QString WorkItem::getProgressTimeText() const
{
    return StoreFile::intText(getProgressTimeInt());
}

// Takes seconds, unlike the work time setters, which take minutes.
void WorkItem::setProgressTimeText(const QString &text)
{
    int seconds = 0;
    if (StoreFile::parseInt(text, seconds))
        setProgressTimeInt(seconds);
}

int WorkItem::getProgressTimeInt() const
{
    return progressSeconds(progressTime);
}

void WorkItem::setProgressTimeInt(const int &seconds)
{
    progressTime = progressFromSeconds(seconds);
}

// A decimal number, whereas the header of a work list stores a word under the same key.
QString WorkItem::getDatabaseText() const
{
    return StoreFile::intText(database);
}

void WorkItem::setDatabaseText(const QString &text)
{
    StoreFile::parseInt(text, database);
}

QString WorkItem::getForMachineText() const
{
    return StoreFile::machineClassWord(forMachine);
}

void WorkItem::setForMachineText(const QString &text)
{
    // The match is exact, so "w4" or an empty text gives 0. No input is ignored here, as it is in
    // the number setters.
    forMachine = text == QLatin1String("W4") ? 1 : 0;
}
