/*
 * Turns a program's header and items into one JSON object and back. The header fields go under
 * short keys as strings, and the base class's writeDB and readDB deal with the rest in the same
 * object. saveBase and readBase put that pair on top of the file at fileName, so initBase has to
 * supply the path before either is called.
 */
#include "work.h"

#include "codes.h"
#include "storefile.h"

namespace {

const QString databaseKey = QStringLiteral("bse");
const QString nameKey = QStringLiteral("nam");
const QString versionKey = QStringLiteral("ver");
const QString workTimeKey = QStringLiteral("tim");

} // namespace

void Work::initBase(const QString &path)
{
    fileName = path;
    arrayKey = QStringLiteral("program");
    version = QStringLiteral("1");
}

QString Work::getProgramDatabaseText() const
{
    return StoreFile::storeWord(programDatabase);
}

void Work::setProgramDatabaseText(const QString &text)
{
    programDatabase = StoreFile::storeFromWord(text);
}

QString Work::getProgramVersionText() const
{
    return StoreFile::intText(programVersion);
}

void Work::setProgramVersionText(const QString &text)
{
    StoreFile::parseInt(text, programVersion);
}

QString Work::getProgramWorkTimeText() const
{
    return StoreFile::workTimeText(programWorkTime);
}

// Text that is no whole number changes nothing, but a number that is no time of day unsets the
// field: "90" gives 01:30, while "1440" reads back as "-61".
void Work::setProgramWorkTimeText(const QString &text)
{
    int minutes = 0;
    if (StoreFile::parseInt(text, minutes))
        setProgramWorkTimeInt(minutes);
}

int Work::getProgramWorkTimeInt() const
{
    return StoreFile::workTimeMinutes(programWorkTime);
}

void Work::setProgramWorkTimeInt(int minutes)
{
    programWorkTime = StoreFile::workTimeFromMinutes(minutes);
}

// Replaces the whole list with default-built items, so what it held is lost. The cursor goes back
// to 0 because its old position may lie past the new end.
void Work::recreateItems(int n)
{
    // A negative count would leave count and the list disagreeing.
    const int size = qMax(0, n);
    items = QList<WorkItem>(size);
    cursor = 0;
    count = size;
}

bool Work::saveBaseMem(QJsonObject &json) const
{
    json[databaseKey] = getProgramDatabaseText();
    json[nameKey] = programName;
    json[versionKey] = getProgramVersionText();
    json[workTimeKey] = getProgramWorkTimeText();
    writeDB(json);
    return true;
}

// Merges into the present header: a member that is missing or not a string leaves its field as it
// was.
void Work::readBaseMem(const QJsonObject &json)
{
    QString text;
    if (StoreFile::readString(json, databaseKey, text))
        setProgramDatabaseText(text);
    StoreFile::readText(json, nameKey, programName);
    StoreFile::readInt(json, versionKey, programVersion);
    StoreFile::readWorkTime(json, workTimeKey, programWorkTime);
    readDB(json);
}

bool Work::saveBase() const
{
    QJsonObject json;
    saveBaseMem(json);
    return StoreFile::writeFile(fileName, json);
}

bool Work::readBase()
{
    QJsonObject json;
    // Only a file that cannot be opened ends here. Bytes that do not decode arrive as an empty
    // object, so the result is still true and the header keeps its values.
    if (!StoreFile::readFile(fileName, json))
        return false;
    readBaseMem(json);
    return true;
}
