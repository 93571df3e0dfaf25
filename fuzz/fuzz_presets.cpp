// "presets.dat" and "genpresets.dat", and the body of the preset library download, which is
// read the same way: Presets::readBaseMem on the file's bytes.
#include "fuzzsupport.h"
#include "presets.h"
#include "storefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Presets store;
    const auto read = [](Presets &presets, const QByteArray &bytes) {
        if (!presets.readBaseMem(bytes))
            Fuzz::check(presets.count == 0, "presets: a refused store was changed");
    };
    const auto write = [](const Presets &presets) {
        QJsonObject json;
        presets.writeDB(json);
        return json;
    };
    Fuzz::readStable(store, data, size, read, write, "presets");
    Fuzz::checkReadOneRecordAtATime(Fuzz::storedBytes(data, size), {QStringLiteral("presets")},
                                    "presets");
    Fuzz::checkContainer(store, "presets read");
    for (const Preset &preset : std::as_const(store.items))
        preset.getTextForSignature();

    Fuzz::walkAndEdit(store, "presets edited");
    return 0;
}
