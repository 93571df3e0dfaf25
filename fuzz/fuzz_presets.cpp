// "presets.dat" and "genpresets.dat", and the body of the preset library download, which is
// read the same way: Presets::readBaseMem on the file's bytes.
#include "fuzzsupport.h"
#include "presets.h"
#include "storefile.h"

namespace {

QJsonObject written(const Presets &store)
{
    QJsonObject json;
    store.writeDB(json);
    return json;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Presets store;
    if (!store.readBaseMem(Fuzz::storedBytes(data, size))) {
        Fuzz::check(store.count == 0, "presets: a refused store was changed");
        return 0;
    }
    Fuzz::checkContainer(store, "presets read");
    for (const Preset &preset : std::as_const(store.items))
        preset.getTextForSignature();

    const QJsonObject first = written(store);
    Presets again;
    Fuzz::check(again.readBaseMem(StoreFile::encode(first)), "presets: a written store is refused");
    Fuzz::checkSameObject(first, written(again), "presets");

    Fuzz::walkAndEdit(store, "presets edited");
    return 0;
}
