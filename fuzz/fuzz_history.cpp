// A client's history file: the file's bytes decoded and read as History::readBase reads them.
#include "codes.h"
#include "fuzzsupport.h"
#include "history.h"
#include "storefile.h"

// One History takes the whole input and keeps it to the end: its notes, presets and programs are
// checked as read, before the later steps move the notes' cursor and add a record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    History history;
    const auto read = [](History &file, const QByteArray &bytes) {
        file.readBaseMem(StoreFile::decode(bytes));
    };
    const auto write = [](History &file) {
        QJsonObject json;
        file.saveBaseMem(json);
        return json;
    };
    Fuzz::readStable(history, data, size, read, write, "history");
    Fuzz::checkReadOneRecordAtATime(
            Fuzz::storedBytes(data, size),
            {QStringLiteral("history"), QStringLiteral("presets"), QStringLiteral("programs")},
            "history");
    Fuzz::checkContainer(history.notes, "history notes read");
    Fuzz::checkContainer(history.presets, "history presets read");
    Fuzz::checkContainer(history.programs, "history programs read");

    // The client tab's reading of the notes, then a run's entry at the top.
    Notes &notes = history.notes;
    // The getters take no index, so the loop moves the store's own cursor. The count in the body
    // must leave it in place, or notes would be skipped or visited again.
    for (notes.cursor = 0; notes.cursor < notes.count; ++notes.cursor) {
        notes.getVariableInt();
        notes.getColorInt();
        const int saved = notes.cursor;
        history.countCommandsFromCursor();
        Fuzz::check(notes.cursor == saved, "history: counting moved the cursor");
    }
    // The loop ends with the cursor at count, one past the last note: 3 for three notes. It goes
    // back to 0 before the record is created.
    notes.cursor = 0;
    history.createRecord(RecordType::Program);
    Fuzz::checkContainer(notes, "history note added");
    Fuzz::walkAndEdit(notes, "history notes edited");
    Fuzz::walkAndEdit(history.presets, "history presets edited");
    return 0;
}
