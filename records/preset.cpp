/*
 * Keeps the values of one preset, tracks whether they changed, and converts them to and from ten
 * JSON strings. Most setters go through change(), which raises the flag only for a different
 * value; the two that stamp the current time raise it every time. Loading uses the same setters,
 * so a caller that wants a freshly read preset to count as unchanged has to clear the flag
 * afterwards.
 */
#include "preset.h"

#include "codes.h"
#include "storefile.h"

#include <QDateTime>

namespace {

// These keys are the file format: with a renamed key, the value in files saved earlier would no
// longer be found.
const QString nameKey = QStringLiteral("nam");
const QString versionKey = QStringLiteral("ver");
const QString notesKey = QStringLiteral("not");
const QString createdKey = QStringLiteral("cre");
const QString modifiedKey = QStringLiteral("mod");
const QString variableKey = QStringLiteral("var");
const QString workTimeKey = QStringLiteral("tim");
const QString obtainedKey = QStringLiteral("obt");
const QString forMachineKey = QStringLiteral("for");
const QString autorKey = QStringLiteral("aut");

} // namespace

void Preset::create()
{
    // The two stamps raise the change flag, so a created preset counts as changed. Author and
    // signature are not reset here and are empty only if the object was new.
    setCreated();
    setModified();
    setForMachineInt(0);
    setVersionInt(0);
    setObtainedInt(0);
    setWorkTimeText(QStringLiteral("5"));
    setNameText(QString());
    setNotesText(QString());
    setVariableText(QStringLiteral("5000"));
}

void Preset::read(const QJsonObject &json)
{
    // Each member goes through its setter, so every value that differs raises the flag.
    using Setter = void (Preset::*)(const QString &);
    // The pairs refer to the key constants above instead of copying them, and each names the
    // setter that takes the text.
    const std::pair<const QString &, Setter> members[] = {
            {nameKey, &Preset::setNameText},
            {versionKey, &Preset::setVersionText},
            {notesKey, &Preset::setNotesText},
            {createdKey, &Preset::setCreatedText},
            {modifiedKey, &Preset::setModifiedText},
            {variableKey, &Preset::setVariableText},
            {workTimeKey, &Preset::setWorkTimeText},
            {obtainedKey, &Preset::setObtainedText},
            {forMachineKey, &Preset::setForMachineText},
            {autorKey, &Preset::setSignedAutorText},
    };
    for (const auto &[key, setter] : members) {
        QString text;
        // A key that can't be read leaves its member alone, so reading into a used preset mixes
        // old and new values.
        if (StoreFile::readString(json, key, text))
            (this->*setter)(text);
    }
}

void Preset::write(QJsonObject &json) const
{
    // In key order: the object keeps its keys sorted, so each insert is then an append.
    for (const StoredMember &member : storedMembers())
        json.insert(member.key, member.value);
}

std::array<Preset::StoredMember, 10> Preset::storedMembers() const
{
    // The order follows the key texts, not the names of the constants: workTimeKey is "tim" and so
    // comes before "var" and "ver". The keys are references to constants of this file, so they
    // stay valid after the return; the values are copies.
    return {{
            {autorKey, signedAutor},
            {createdKey, created},
            {forMachineKey, getForMachineText()},
            {modifiedKey, modified},
            {nameKey, name},
            {notesKey, notes},
            {obtainedKey, getObtainedText()},
            {workTimeKey, getWorkTimeText()},
            {variableKey, variable},
            {versionKey, getVersionText()},
    }};
}

void Preset::setNameText(const QString &text)
{
    change(name, text);
}

QString Preset::getVersionText() const
{
    return StoreFile::intText(version);
}

void Preset::setVersionText(const QString &text)
{
    int value = version;
    // Text that is no integer leaves the version and the flag alone. "7" on a preset of version 7
    // parses, but change() then finds no difference.
    if (StoreFile::parseInt(text, value))
        setVersionInt(value);
}

void Preset::setVersionInt(int value)
{
    change(version, value);
}

void Preset::setCreatedText(const QString &text)
{
    // The converted text is compared and not the given one, so a different spelling that converts
    // to the stored stamp raises no flag.
    change(created, StoreFile::stampTextFromText(text));
}

void Preset::setCreated()
{
    // The current time is a new value even within the minute that the text shows.
    created = StoreFile::stampText(QDateTime::currentDateTime());
    dataChanged = true;
}

void Preset::setModifiedText(const QString &text)
{
    change(modified, StoreFile::stampTextFromText(text));
}

void Preset::setModified()
{
    // This bypasses change() as setCreated() does, so the flag rises even if the text comes out
    // the same.
    modified = StoreFile::stampText(QDateTime::currentDateTime());
    dataChanged = true;
}

void Preset::setNotesText(const QString &text)
{
    change(notes, text);
}

QString Preset::getWorkTimeText() const
{
    return StoreFile::workTimeText(workTime);
}

int Preset::getWorkTimeInt() const
{
    return StoreFile::workTimeMinutes(workTime);
}

void Preset::setWorkTimeText(const QString &text)
{
    // Parsing starts from a copy of the present time: if the parser leaves it untouched, change()
    // sees equal values and the flag stays down.
    QTime time = workTime;
    StoreFile::parseWorkTime(text, time);
    change(workTime, time);
}

void Preset::setVariableText(const QString &text)
{
    change(variable, text);
}

QString Preset::getForMachineText() const
{
    return StoreFile::machineClassWord(forMachine);
}

void Preset::setForMachineText(const QString &text)
{
    // A preset knows only the two classes; any other word means the first one.
    int code = 0;
    StoreFile::machineClassFromWord(text, code);
    setForMachineInt(code);
}

void Preset::setForMachineInt(int value)
{
    // Any code is accepted without a range check.
    change(forMachine, value);
}

QString Preset::getObtainedText() const
{
    return StoreFile::originWord(obtained);
}

void Preset::setObtainedText(const QString &text)
{
    setObtainedInt(StoreFile::originFromWord(text));
}

void Preset::setObtainedInt(int value)
{
    change(obtained, value);
}

void Preset::setSignedAutorText(const QString &text)
{
    change(signedAutor, text);
}

QString Preset::getTextForSignature() const
{
    // The parts are joined without separators, so name "A" and version 12 begin the text with
    // "A12". The order differs from that of storedMembers(); changing it, or the text form of a
    // part, changes the result for presets that are otherwise the same. The signature itself is
    // left out.
    return name + getVersionText() + created + modified + notes + getWorkTimeText() + variable
            + getForMachineText() + signedAutor + getObtainedText();
}
