/*
 * Moves one program's header and lines to and from a JSON object, and converts header fields
 * between their held form and text. read() and write() use the same keys and finish by passing the
 * same object to the lines, so both parts lie side by side in it. Stamps, work times and machine
 * classes are converted by StoreFile.
 */
#include "programinfo.h"

#include "codes.h"
#include "storefile.h"

#include <QDateTime>

namespace {

// These names are part of the stored data: after a change, values saved under the old name would
// no longer be found.
const QString nameKey = QStringLiteral("nam");
const QString versionKey = QStringLiteral("ver");
const QString notesKey = QStringLiteral("not");
const QString createdKey = QStringLiteral("cre");
const QString modifiedKey = QStringLiteral("mod");
const QString workTimeKey = QStringLiteral("tim");
const QString forMachineKey = QStringLiteral("for");
const QString autorKey = QStringLiteral("aut");

} // namespace

// Leaves the author, the machine class and the lines alone, so the author may be set before this
// call.
void ProgramInfo::create()
{
    name.clear();
    version = 0;
    setCreated();
    setModified();
    notes.clear();
    // A default QTime is null, so zero minutes are set explicitly.
    workTime = StoreFile::workTimeFromMinutes(0);
}

bool ProgramInfo::read(const QJsonObject &json)
{
    StoreFile::readText(json, nameKey, name);
    StoreFile::readInt(json, versionKey, version);
    StoreFile::readText(json, notesKey, notes);
    // Both stamps go through their setters, which bring them to the stored form. When readString()
    // returns false, the setter is skipped and the old stamp stays.
    QString stamp;
    if (StoreFile::readString(json, createdKey, stamp))
        setCreatedText(stamp);
    if (StoreFile::readString(json, modifiedKey, stamp))
        setModifiedText(stamp);
    StoreFile::readWorkTime(json, workTimeKey, workTime);
    QString word;
    if (StoreFile::readString(json, forMachineKey, word))
        setForMachineText(word);
    StoreFile::readText(json, autorKey, signedAutor);
    return program.read(json);
}

bool ProgramInfo::write(QJsonObject &json) const
{
    // In key order: the object keeps its keys sorted, so each insert is then an append.
    json.insert(autorKey, signedAutor);
    json.insert(createdKey, created);
    json.insert(forMachineKey, getForMachineText());
    json.insert(modifiedKey, modified);
    json.insert(nameKey, name);
    json.insert(notesKey, notes);
    json.insert(workTimeKey, getWorkTimeText());
    json.insert(versionKey, getVersionText());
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

void ProgramInfo::setCreated()
{
    // Taken from the local clock, not UTC.
    created = StoreFile::stampText(QDateTime::currentDateTime());
}

void ProgramInfo::setCreatedText(const QString &text)
{
    created = StoreFile::stampTextFromText(text);
}

void ProgramInfo::setModified()
{
    modified = StoreFile::stampText(QDateTime::currentDateTime());
}

void ProgramInfo::setModifiedText(const QString &text)
{
    modified = StoreFile::stampTextFromText(text);
}

QString ProgramInfo::getWorkTimeText() const
{
    return StoreFile::workTimeText(workTime);
}

void ProgramInfo::setWorkTimeText(const QString &text)
{
    StoreFile::parseWorkTime(text, workTime);
}

QString ProgramInfo::getForMachineText() const
{
    return StoreFile::machineClassWord(forMachine);
}

void ProgramInfo::setForMachineText(const QString &text)
{
    StoreFile::machineClassFromWord(text, forMachine);
}
