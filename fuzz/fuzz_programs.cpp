// "programs.dat": the file's bytes decoded and read as Programs::readBase reads them.
#include "fuzzsupport.h"
#include "programs.h"
#include "storefile.h"

namespace {

QJsonObject written(const Programs &store)
{
    QJsonObject json;
    store.write(json);
    return json;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Programs store;
    store.read(StoreFile::decode(Fuzz::storedBytes(data, size)));
    Fuzz::checkContainer(store, "programs read");
    for (const ProgramInfo &program : std::as_const(store.items))
        Fuzz::checkContainer(program.program, "program lines read");

    const QJsonObject first = written(store);
    Programs again;
    again.read(StoreFile::decode(StoreFile::encode(first)));
    Fuzz::checkSameObject(first, written(again), "programs");

    // What the program tabs do with a loaded store.
    const QString name = store.getNameText();
    store.findProgramIndex(name, store.getVersionInt());
    store.findItemNextVersionPrograms(name);
    for (int row = 0; row < qMin(store.count, 4); ++row) {
        store.selectItem(row);
        if (store.findFirstCommands()) {
            while (store.nextCommand()) { }
        }
        store.selectCommand(1);
        store.moveDownCommands(0);
        store.moveUpCommands(1);
        store.eraseCommand();
        Fuzz::checkContainer(*store.getSelectedProgram(), "program lines edited");
    }
    store.copyProgram(0, 1, QStringLiteral("fuzz"));
    Fuzz::walkAndEdit(store, "programs edited");
    return 0;
}
