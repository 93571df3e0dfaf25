/*
 * Translates between the numeric codes of the records and the words of the data files. For record
 * types, machine classes and origins each word is spelled once, in the function from code to word,
 * and the way back tries the codes in turn against it. Unknown words end in two ways: the bool
 * functions report false, and the int functions fall back to a default code.
 */
#include "codes.h"

namespace StoreFile {

QString recordTypeWord(int code)
{
    switch (code) {
    case RecordType::Preset:
        return QStringLiteral("Preset");
    case RecordType::Program:
        return QStringLiteral("Program");
    case RecordType::Notes:
        return QStringLiteral("Notes");
    case RecordType::PresetNote:
        return QStringLiteral("PresetNote");
    default:
        return {};
    }
}

bool recordTypeFromWord(const QString &word, int &code)
{
    // Relies on the codes being contiguous, and a new last code has to move the upper bound.
    // "Notes" fails for 1 and 2 and matches at 3. An empty word matches nothing, since each code
    // in the range has a word.
    for (int candidate = RecordType::Preset; candidate <= RecordType::PresetNote; ++candidate) {
        if (word == recordTypeWord(candidate)) {
            code = candidate;
            return true;
        }
    }
    return false;
}

QString machineClassWord(int code)
{
    switch (code) {
    case MachineClass::W2W3:
        return QStringLiteral("W2 W3");
    case MachineClass::W4:
        return QStringLiteral("W4");
    default:
        return {};
    }
}

bool machineClassFromWord(const QString &word, int &code)
{
    // A class added after W4 would be written but not recognised until this bound is raised.
    for (int candidate = MachineClass::W2W3; candidate <= MachineClass::W4; ++candidate) {
        if (word == machineClassWord(candidate)) {
            code = candidate;
            return true;
        }
    }
    return false;
}

QString originWord(int code)
{
    switch (code) {
    case Origin::Calc:
        return QStringLiteral("Calc");
    case Origin::DnaList:
        return QStringLiteral("DNA List");
    case Origin::FScan:
        return QStringLiteral("FScan");
    default:
        return {};
    }
}

int originFromWord(const QString &word)
{
    // Starts after Calc because the fallback covers it: "Calc" matches nothing here and still
    // gives 0.
    for (int candidate = Origin::DnaList; candidate <= Origin::FScan; ++candidate) {
        if (word == originWord(candidate))
            return candidate;
    }
    return Origin::Calc;
}

QString storeWord(int code)
{
    switch (code) {
    case PresetType::Client:
        return QStringLiteral("Client");
    case PresetType::General:
        return QStringLiteral("General");
    // Takes in Genuine and also the lookup results 10 and 11, which would therefore read back as
    // 2.
    default:
        return QStringLiteral("Legitimate");
    }
}

int storeFromWord(const QString &word)
{
    if (word == QLatin1String("Client"))
        return PresetType::Client;
    if (word == QLatin1String("General"))
        return PresetType::General;
    // "Legitimate" lands here untested, together with unknown words; "client" in lower case gives
    // 2 too.
    return PresetType::Genuine;
}

} // namespace StoreFile
