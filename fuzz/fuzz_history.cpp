// A client's history file: the file's bytes decoded and read as History::readBase reads them.
#include "codes.h"
#include "fuzzsupport.h"
#include "history.h"
#include "storefile.h"

namespace {

QJsonObject written(History &history)
{
    QJsonObject json;
    history.saveBaseMem(json);
    return json;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    History history;
    history.readBaseMem(StoreFile::decode(Fuzz::storedBytes(data, size)));
    Fuzz::checkContainer(history.notes, "history notes read");
    Fuzz::checkContainer(history.presets, "history presets read");
    Fuzz::checkContainer(history.programs, "history programs read");

    const QJsonObject first = written(history);
    History again;
    again.readBaseMem(StoreFile::decode(StoreFile::encode(first)));
    Fuzz::checkSameObject(first, written(again), "history");

    // The client tab's reading of the notes, then a run's entry at the top.
    Notes &notes = history.notes;
    for (notes.cursor = 0; notes.cursor < notes.count; ++notes.cursor) {
        notes.getVariableInt();
        notes.getColorInt();
        const int saved = notes.cursor;
        history.countCommandsFromCursor();
        Fuzz::check(notes.cursor == saved, "history: counting moved the cursor");
    }
    notes.cursor = 0;
    history.createRecord(RecordType::Program);
    Fuzz::checkContainer(notes, "history note added");
    Fuzz::walkAndEdit(notes, "history notes edited");
    Fuzz::walkAndEdit(history.presets, "history presets edited");
    return 0;
}
