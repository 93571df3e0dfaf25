#pragma once

#include <QString>
#include <QTime>

#include <array>

class QJsonObject;

// One LF setting of a device as the operator keeps it in a library. A plain value: the stores
// hold presets by value and copy them freely.
class Preset
{
public:
    Preset() = default;

    void create();

    void read(const QJsonObject &json);
    void write(QJsonObject &json) const;
    // What write() stores, key by key in the keys' order; a store that encodes its file
    // straight from its records takes them from here too.
    struct StoredMember
    {
        const QString &key;
        QString value;
    };
    std::array<StoredMember, 10> storedMembers() const;

    QString getNameText() const { return name; }
    void setNameText(const QString &text);

    QString getVersionText() const;
    int getVersionInt() const { return version; }
    void setVersionText(const QString &text);
    void setVersionInt(int value);

    QString getCreatedText() const { return created; }
    void setCreatedText(const QString &text);
    void setCreated();

    QString getModifiedText() const { return modified; }
    void setModifiedText(const QString &text);
    void setModified();

    QString getNotesText() const { return notes; }
    void setNotesText(const QString &text);

    QString getWorkTimeText() const;
    int getWorkTimeInt() const;
    void setWorkTimeText(const QString &text);

    QString getVariableText() const { return variable; }
    void setVariableText(const QString &text);

    QString getForMachineText() const;
    int getForMachineInt() const { return forMachine; }
    void setForMachineText(const QString &text);
    void setForMachineInt(int value);

    QString getObtainedText() const;
    int getObtainedInt() const { return obtained; }
    void setObtainedText(const QString &text);
    void setObtainedInt(int value);

    QString getSignedAutorText() const { return signedAutor; }
    void setSignedAutorText(const QString &text);

    // Kept in memory only, and no part of the change flag.
    QString getSignatureText() const { return signature; }
    void setSignatureText(const QString &text) { signature = text; }

    bool getDataChanged() const { return dataChanged; }
    void setDataChanged() { dataChanged = true; }
    void clearDataChanged() { dataChanged = false; }

    QString getTextForSignature() const;

    void SetLock() { }
    bool CheckLock() const { return false; }

private:
    // Every setter goes through here, so the flag rises only when a value really differs.
    template<typename Field>
    void change(Field &field, const Field &value)
    {
        if (field == value)
            return;
        field = value;
        dataChanged = true;
    }

    // The stamps are held in their stored text form ("" when unset): reading a large store
    // then never asks the local clock, which is what made it slow.
    QString created;
    QString modified;
    QString name;
    int version = 0;
    int forMachine = 0;
    QString notes;
    QTime workTime;
    QString variable;
    QString signature;
    bool dataChanged = false;
    int obtained = 0;
    QString signedAutor;
};
