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
    QJsonObject json;
    bool decoded = false;
    // An undecodable file is copied aside by readFile, so the next save cannot destroy it.
    if (!StoreFile::readFile(fileName, json, &decoded))
        return false;
    return readStore(json, decoded);
}

bool Presets::readBaseMem(const QByteArray &bytes)
{
    bool decoded = false;
    const QJsonObject json = StoreFile::decode(bytes, &decoded);
    return readStore(json, decoded);
}

bool Presets::readStore(const QJsonObject &json, bool decoded)
{
    if (!decoded || !json.value(arrayKey).isArray()) {
        qCWarning(recordsLog).noquote()
                << "Not a preset store; presets kept as they were:" << fileName;
        return false;
    }
    readDB(json);
    return true;
}

bool Presets::saveBase() const
{
    qCDebug(recordsLog).noquote() << "saveBase presets" << fileName;
    return StoreFile::saveCollection(fileName, *this);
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
