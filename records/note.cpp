/*
 * Converts the fields of one history line between their typed form in memory and the text used for
 * display and JSON. StoreFile does the parsing and formatting, so the text accessors and the
 * stored form agree. read() and write() share one set of keys and have to be changed together.
 */
#include "note.h"

#include "codes.h"
#include "recordslog.h"
#include "storefile.h"

#include <atomic>

quint64 Note::newNoteId()
{
    // One counter serves all notes and is atomic, so notes made on different threads still get
    // different ids. The first id is 1.
    static std::atomic<quint64> last{0};
    return ++last;
}

QString Note::getCreatedText() const
{
    return StoreFile::stampText(created);
}

void Note::setCreatedText(const QString &value)
{
    // Text that does not fit the format gives an invalid date and replaces the earlier stamp.
    created = QDateTime::fromString(value, StoreFile::recordStampFormat);
}

void Note::setCreated()
{
    created = QDateTime::currentDateTime();
}

QString Note::getTypeText() const
{
    return StoreFile::recordTypeWord(type);
}

void Note::setTypeText(const QString &value)
{
    StoreFile::recordTypeFromWord(value, type);
}

QString Note::getVersionText() const
{
    return StoreFile::intText(version);
}

void Note::setVersionText(const QString &value)
{
    StoreFile::parseInt(value, version);
}

QString Note::getColorText() const
{
    return StoreFile::intText(color);
}

void Note::setColorText(const QString &value)
{
    StoreFile::parseInt(value, color);
}

// For a stored code of 9 this returns 0, while getColorText() and write() still give 9.
int Note::getColorInt() const
{
    // Codes the table cannot paint are shown as white; the stored code stays as it is.
    return color >= 0 && color <= 6 ? color : 0;
}

QString Note::getWorkTimeText() const
{
    return StoreFile::workTimeText(workTime);
}

void Note::setWorkTimeText(const QString &value)
{
    StoreFile::parseWorkTime(value, workTime);
}

int Note::getWorkTimeInt() const
{
    return StoreFile::workTimeMinutes(workTime);
}

void Note::setWorkTimeInt(int minutes)
{
    workTime = StoreFile::workTimeFromMinutes(minutes);
}

// A variable that is not a number gives -1, the same result as a variable holding "-1".
int Note::getVariableInt() const
{
    int value = 0;
    if (StoreFile::parseInt(variable, value)) {
        qCDebug(recordsLog).noquote() << "getVariableNote" << variable << "ok";
        return value;
    }
    qCDebug(recordsLog).noquote() << "getVariableNote"
                                  << "-1"
                                  << "err";
    return -1;
}

void Note::setVariableInt(int value)
{
    variable = StoreFile::intText(value);
}

void Note::create()
{
    // Type and color are not touched here; History::createRecord sets the type right afterwards.
    version = 0;
    text.clear();
    variable = QStringLiteral("0");
    setWorkTimeInt(0);
    setCreated();
}

bool Note::read(const QJsonObject &json)
{
    QString word;
    // The type is stored as a word, so it is read as a string first and keeps its value when none
    // is found.
    if (StoreFile::readString(json, QStringLiteral("typ"), word))
        setTypeText(word);
    StoreFile::readInt(json, QStringLiteral("ver"), version);
    StoreFile::readInt(json, QStringLiteral("col"), color);
    StoreFile::readText(json, QStringLiteral("not"), text);
    StoreFile::readStamp(json, QStringLiteral("cre"), created);
    StoreFile::readText(json, QStringLiteral("var"), variable);
    StoreFile::readWorkTime(json, QStringLiteral("tim"), workTime);
    return true;
}

bool Note::write(QJsonObject &json) const
{
    json[QStringLiteral("typ")] = getTypeText();
    json[QStringLiteral("ver")] = getVersionText();
    // Uses the text getter and not getColorInt(), so a code outside 0 to 6 survives loading and
    // saving.
    json[QStringLiteral("col")] = getColorText();
    json[QStringLiteral("not")] = text;
    json[QStringLiteral("cre")] = getCreatedText();
    json[QStringLiteral("var")] = variable;
    json[QStringLiteral("tim")] = getWorkTimeText();
    return true;
}
