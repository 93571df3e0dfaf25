#include "presets.h"

#include "recordslog.h"
#include "storefile.h"

#include <QUuid>

Presets::Presets()
{
    arrayKey = QStringLiteral("presets");
    version = QStringLiteral("1");
}

void Presets::initBase(const QString &path)
{
    count = 0;
    filterOn = 0;
    cursor = 0;
    fileName = path;
}

bool Presets::readBase()
{
    qCDebug(recordsLog).noquote() << "readBase presets" << fileName;
    DataBase<Preset> read;
    read.arrayKey = arrayKey;
    bool isArray = false;
    bool decoded = false;
    StoreFile::FileState file;
    // An undecodable file is copied aside by readFile, so the next save cannot destroy it.
    if (!StoreFile::readFile(fileName, {read.arrayReader(&isArray)}, &decoded, &file)
        || !takeStore(read, decoded && isArray))
        return false;
    markInStep(file);
    return true;
}

bool Presets::readBaseMem(const QByteArray &bytes)
{
    DataBase<Preset> read;
    read.arrayKey = arrayKey;
    bool isArray = false;
    const bool decoded = StoreFile::readArrays(bytes, {read.arrayReader(&isArray)});
    return takeStore(read, decoded && isArray);
}

bool Presets::takeStore(DataBase<Preset> &read, bool isStore)
{
    if (!isStore) {
        qCWarning(recordsLog).noquote()
                << "Not a preset store; presets kept as they were:" << fileName;
        return false;
    }
    items = std::move(read.items);
    cursor = 0;
    count = int(items.size());
    return true;
}

bool Presets::saveBase() const
{
    qCDebug(recordsLog).noquote() << "saveBase presets" << fileName;
    if (!StoreFile::writeBytes(fileName, encodeStore()))
        return false;
    markInStep(StoreFile::fileState(fileName));
    return true;
}

bool Presets::saveBaseWhenChanged() const
{
    if (!isChanged() && StoreFile::fileState(fileName) == fileInStep)
        return true;
    return saveBase();
}

void Presets::markInStep(const StoreFile::FileState &file) const
{
    markUnchanged();
    fileInStep = file;
}

// The bytes of StoreFile::encode() of writeDB()'s object, written straight from the records.
// Building that object costs several times what encoding it does, too much for a store of
// tens of thousands of presets that is saved whenever its list is left changed.
QByteArray Presets::encodeStore() const
{
    QByteArray bytes;
    // About what a preset of ordinary texts takes.
    bytes.reserve(64 + items.size() * 160);
    const auto text = [&bytes](const QString &key, const QString &value) {
        StoreFile::appendText(bytes, key);
        StoreFile::appendText(bytes, value);
    };
    // The object's keys are sorted, and its encoding keeps that order.
    const QString versionKey = QStringLiteral("version");
    const bool arrayFirst = arrayKey < versionKey;
    StoreFile::appendMapHead(bytes, 2);
    if (!arrayFirst)
        text(versionKey, version);
    StoreFile::appendText(bytes, arrayKey);
    StoreFile::appendArrayHead(bytes, items.size());
    for (const Preset &preset : items) {
        const auto members = preset.storedMembers();
        StoreFile::appendMapHead(bytes, qsizetype(members.size()));
        for (const Preset::StoredMember &member : members)
            text(member.key, member.value);
    }
    if (arrayFirst)
        text(versionKey, version);
    return bytes;
}

int Presets::eraseItem()
{
    if (count == 0)
        return 0;
    return eraseItemDB();
}

Preset *Presets::getPresetItem()
{
    return hasCurrent() ? &items[cursor] : nullptr;
}

void Presets::generateRandomData(const QString &author)
{
    for (int index = 0; index < 100; ++index) {
        createItem();
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
        Preset &preset = items[cursor];
        preset.setSignedAutorText(author);
        preset.setNameText(QStringLiteral("preset %1 %2").arg(index).arg(tag));
    }
}
