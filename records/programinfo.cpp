#include "programinfo.h"

#include "storefile.h"

namespace {

const QString nameKey = QStringLiteral("nam");
const QString versionKey = QStringLiteral("ver");
const QString notesKey = QStringLiteral("not");
const QString createdKey = QStringLiteral("cre");
const QString modifiedKey = QStringLiteral("mod");
const QString workTimeKey = QStringLiteral("tim");
const QString forMachineKey = QStringLiteral("for");
const QString autorKey = QStringLiteral("aut");

} // namespace

void ProgramInfo::create()
{
    name.clear();
    version = 0;
    setCreated();
    setModified();
    notes.clear();
    workTime = StoreFile::workTimeFromMinutes(0);
}

bool ProgramInfo::read(const QJsonObject &json)
{
    StoreFile::readText(json, nameKey, name);
    StoreFile::readInt(json, versionKey, version);
    StoreFile::readText(json, notesKey, notes);
    StoreFile::readStamp(json, createdKey, created);
    StoreFile::readStamp(json, modifiedKey, modified);
    StoreFile::readWorkTime(json, workTimeKey, workTime);
    QString word;
    if (StoreFile::readString(json, forMachineKey, word))
        setForMachineText(word);
    StoreFile::readText(json, autorKey, signedAutor);
    return program.read(json);
}

bool ProgramInfo::write(QJsonObject &json) const
{
    json[nameKey] = name;
    json[versionKey] = getVersionText();
    json[notesKey] = notes;
    json[createdKey] = getCreatedText();
    json[modifiedKey] = getModifiedText();
    json[workTimeKey] = getWorkTimeText();
    json[forMachineKey] = getForMachineText();
    json[autorKey] = signedAutor;
    return program.write(json);
}

QString ProgramInfo::getVersionText() const
{
    return StoreFile::intText(version);
}

void ProgramInfo::setVersionText(const QString &text)
{
    StoreFile::parseInt(text, version);
}

QString ProgramInfo::getCreatedText() const
{
    return StoreFile::stampText(created);
}

void ProgramInfo::setCreatedText(const QString &text)
{
    created = QDateTime::fromString(text, StoreFile::recordStampFormat);
}

QString ProgramInfo::getModifiedText() const
{
    return StoreFile::stampText(modified);
}

void ProgramInfo::setModifiedText(const QString &text)
{
    modified = QDateTime::fromString(text, StoreFile::recordStampFormat);
}

QString ProgramInfo::getWorkTimeText() const
{
    return StoreFile::workTimeText(workTime);
}

void ProgramInfo::setWorkTimeText(const QString &text)
{
    int minutes = 0;
    if (StoreFile::parseInt(text, minutes))
        workTime = StoreFile::workTimeFromMinutes(minutes);
}

QString ProgramInfo::getForMachineText() const
{
    return StoreFile::machineClassWord(forMachine);
}

void ProgramInfo::setForMachineText(const QString &text)
{
    StoreFile::machineClassFromWord(text, forMachine);
}
