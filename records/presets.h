#pragma once

#include "database.h"
#include "preset.h"
#include "storefile.h"

#include <QByteArray>
#include <QString>

// A store of presets: the General one ("presets.dat"), the Legitimate one ("genpresets.dat")
// or, without a file of its own, a client's presets inside its history file.
class Presets : public DataBase<Preset>
{
public:
    Presets();

    void initBase(const QString &path);
    bool readBase();
    // False, with the store untouched, unless the bytes hold a preset store: a download that
    // brings something else must not wipe the library.
    bool readBaseMem(const QByteArray &bytes);
    bool saveBase() const;
    // saveBase unless the store is as it was last read from or written to its file, and the
    // file has not been touched since: then the file already holds what would be written.
    bool saveBaseWhenChanged() const;
    QByteArray saveBaseMem() const { return {}; }

    // 0 for an empty list; otherwise the result of eraseItemDB().
    int eraseItem();
    // The current preset, or nullptr when there is none.
    Preset *getPresetItem();
    // Adds 100 presets, numbered from 0 to 99. The tag in each name is the first 8 hex digits of a
    // new UUID, so repeated runs give different names.
    void generateRandomData(const QString &author);

    QString getCreatedText() const { return currentValue<QString>(&Preset::getCreatedText); }
    QString getModifiedText() const { return currentValue<QString>(&Preset::getModifiedText); }
    QString getNotesText() const { return currentValue<QString>(&Preset::getNotesText); }
    QString getWorkTimeText() const { return currentValue<QString>(&Preset::getWorkTimeText); }
    QString getVariableText() const { return currentValue<QString>(&Preset::getVariableText); }
    QString getForMachineText() const { return currentValue<QString>(&Preset::getForMachineText); }
    QString getSignedAutorText() const
    {
        return currentValue<QString>(&Preset::getSignedAutorText);
    }
    QString getObtainedText() const { return currentValue<QString>(&Preset::getObtainedText); }
    QString getSignatureText() const { return currentValue<QString>(&Preset::getSignatureText); }
    QString getTextForSignature() const
    {
        return currentValue<QString>(&Preset::getTextForSignature);
    }

    int getWorkTimeInt() const { return currentValue<int>(&Preset::getWorkTimeInt); }
    int getForMachineInt() const { return currentValue<int>(&Preset::getForMachineInt); }
    int getObtainedInt() const { return currentValue<int>(&Preset::getObtainedInt); }
    bool getDataChanged() const { return currentValue<bool>(&Preset::getDataChanged); }

    void setCreatedText(const QString &text) { setCurrent(&Preset::setCreatedText, text); }
    void setModifiedText(const QString &text) { setCurrent(&Preset::setModifiedText, text); }
    void setWorkTimeText(const QString &text) { setCurrent(&Preset::setWorkTimeText, text); }
    void setNotesText(const QString &text) { setCurrent(&Preset::setNotesText, text); }
    void setVariableText(const QString &text) { setCurrent(&Preset::setVariableText, text); }
    void setForMachineText(const QString &text) { setCurrent(&Preset::setForMachineText, text); }
    void setForMachineInt(int value) { setCurrent(&Preset::setForMachineInt, value); }
    void setSignedAutorText(const QString &text) { setCurrent(&Preset::setSignedAutorText, text); }
    void setObtainedText(const QString &text) { setCurrent(&Preset::setObtainedText, text); }
    void setObtainedInt(int value) { setCurrent(&Preset::setObtainedInt, value); }
    void setSignatureText(const QString &text) { setCurrent(&Preset::setSignatureText, text); }

    void setCreated() { setCurrent(&Preset::setCreated); }
    void setModified() { setCurrent(&Preset::setModified); }
    void setDataChanged() { setCurrent(&Preset::setDataChanged); }
    void clearDataChanged() { setCurrent(&Preset::clearDataChanged); }

    QString fileName;

private:
    // The records of a preset store read apart, so that bytes that hold none leave the
    // records as they were: taken when isStore, otherwise refused with a warning.
    bool takeStore(DataBase<Preset> &read, bool isStore);
    QByteArray encodeStore() const;
    void markInStep(const StoreFile::FileState &file) const;

    // The file as it stood when the store last read or wrote it whole.
    mutable StoreFile::FileState fileInStep;
};
