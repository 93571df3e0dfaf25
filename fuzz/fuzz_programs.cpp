// "programs.dat": the file's bytes decoded and read as Programs::readBase reads them.
#include "fuzzsupport.h"
#include "programs.h"
#include "storefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Programs store;
    const auto read = [](Programs &programs, const QByteArray &bytes) {
        // A refusal is not reported here: bytes that do not decode go on to Programs::read as
        // whatever object decode gives for them.
        programs.read(StoreFile::decode(bytes));
    };
    const auto write = [](const Programs &programs) {
        QJsonObject json;
        programs.write(json);
        return json;
    };
    Fuzz::readStable(store, data, size, read, write, "programs");
    Fuzz::checkReadOneRecordAtATime(Fuzz::storedBytes(data, size), {QStringLiteral("programs")},
                                    "programs");
    Fuzz::checkContainer(store, "programs read");
    for (const ProgramInfo &program : std::as_const(store.items))
        Fuzz::checkContainer(program.program, "program lines read");

    // What the program tabs do with a loaded store.
    const QString name = store.getNameText();
    store.findProgramIndex(name, store.getVersionInt());
    store.findItemNextVersionPrograms(name);
    // Stops after four programs, so a huge store gets no more of these edits per input than one of
    // four; an empty store skips the loop.
    for (int row = 0; row < qMin(store.count, 4); ++row) {
        store.selectItem(row);
        // The inner loop ends only when nextCommand returns false, so a cursor that stopped
        // advancing would show as a hang.
        if (store.findFirstCommands()) {
            while (store.nextCommand()) { }
        }
        // The line numbers are fixed, not fitted to the program, so an empty program gets the same
        // calls as a long one.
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
