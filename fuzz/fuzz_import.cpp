// A preset exchange file or preset list, read by the preset import (imex) into a Legitimate
// store that already holds presets, and the same file listed by Import. Both read a file, so
// the input is written to one first, as the operator's file would be.
#include "fuzzsupport.h"
#include "imex.h"
#include "import.h"
#include "presets.h"

#include <QFile>

namespace {

// Names the two layouts use, so that exchange records find presets to update.
Presets libraryWithPresets()
{
    Presets store;
    const QList<QPair<QString, int>> held = {
            {QStringLiteral("Actinomyces israelii"), 0},
            {QStringLiteral("Alpha"), 1},
            {QStringLiteral("Alpha"), 2},
    };
    for (const auto &[name, version] : held) {
        store.cursor = store.count;
        store.createItem();
        store.items[store.cursor].setNameText(name);
        store.items[store.cursor].setVersionInt(version);
    }
    store.cursor = 1;
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = Fuzz::scratchFolder() + QStringLiteral("import.csv");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
            Fuzz::fail("import: the input could not be written", path);
        }
    }
    Presets store = libraryWithPresets();
    imex exchange;
    exchange.setFileName(path);
    exchange.importPresets(store);
    Fuzz::checkContainer(store, "import");
    Fuzz::check(store.count >= 3, "import: a preset was lost");

    // What was imported can be exported again.
    exchange.setFileName(Fuzz::scratchFolder() + QStringLiteral("export.csv"));
    Fuzz::check(exchange.exportPresets(store), "import: the imported presets could not be exported");
    Fuzz::checkContainer(store, "export");

    Import listing;
    listing.csvFileToPresets(path);
    return 0;
}
