#include "command.h"

#include "codes.h"
#include "storefile.h"

namespace {

const QString nameKey = QStringLiteral("nam");
const QString versionKey = QStringLiteral("ver");
const QString typeKey = QStringLiteral("typ");
const QString workTimeKey = QStringLiteral("tim");

// A line is a preset, a program or notes; the history's PresetNote is no line type.
bool isLineType(int code)
{
    return code >= RecordType::Preset && code <= RecordType::Notes;
}

} // namespace

void Command::create()
{
    name.clear();
    version = 0;
    type = RecordType::Preset;
}

void Command::read(const QJsonObject &json)
{
    StoreFile::readText(json, nameKey, name);
    StoreFile::readInt(json, versionKey, version);
    QString word;
    if (StoreFile::readString(json, typeKey, word))
        setTypeText(word);
    StoreFile::readWorkTime(json, workTimeKey, workTime);
}

void Command::write(QJsonObject &json) const
{
    // In key order: the object keeps its keys sorted, so each insert is then an append.
    json.insert(nameKey, name);
    json.insert(workTimeKey, getWorkTimeText());
    json.insert(typeKey, getTypeText());
    json.insert(versionKey, getVersionText());
}

QString Command::getVersionText() const
{
    return StoreFile::intText(version);
}

void Command::setVersionText(const QString &text)
{
    StoreFile::parseInt(text, version);
}

QString Command::getTypeText() const
{
    return isLineType(type) ? StoreFile::recordTypeWord(type) : QString();
}

void Command::setTypeText(const QString &text)
{
    int code = type;
    if (StoreFile::recordTypeFromWord(text, code) && isLineType(code))
        type = code;
}

QString Command::getWorkTimeText() const
{
    return StoreFile::workTimeText(workTime);
}

int Command::getWorkTimeInt() const
{
    return StoreFile::workTimeMinutes(workTime);
}

void Command::setWorkTimeText(const QString &text)
{
    StoreFile::parseWorkTime(text, workTime);
}

void Command::setWorkTimeInt(int minutes)
{
    workTime = StoreFile::workTimeFromMinutes(minutes);
}

QString Command::getProgressTimeText() const
{
    return StoreFile::intText(getProgressTimeInt());
}

int Command::getProgressTimeInt() const
{
    // An unset time reports -1 for each part, hence -3661.
    return progressTime.hour() * 3600 + progressTime.minute() * 60 + progressTime.second();
}

void Command::setProgressTimeText(const QString &text)
{
    int seconds = 0;
    if (StoreFile::parseInt(text, seconds))
        setProgressTimeInt(seconds);
}

void Command::setProgressTimeInt(int seconds)
{
    // setHMS leaves the time unset for anything outside one day, negatives included.
    progressTime = QTime();
    progressTime.setHMS(seconds / 3600, (seconds / 60) % 60, seconds % 60);
}
