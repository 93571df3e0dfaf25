#include "history.h"

#include "codes.h"
#include "recordslog.h"
#include "storefile.h"

namespace {

const QString historyKey = QStringLiteral("history");
const QString storeVersion = QStringLiteral("1");

template<typename List>
void emptyList(List &list)
{
    list.items.clear();
    list.cursor = 0;
    list.count = 0;
}

} // namespace

History::History()
{
    notes.arrayKey = historyKey;
    notes.version = storeVersion;
    programs.arrayKey = QStringLiteral("programs");
    programs.version = storeVersion;
    presets.arrayKey = QStringLiteral("presets");
    presets.version = storeVersion;
}

void History::setFilename(const QString &path)
{
    filePath = path + QStringLiteral(".dat");
}

bool History::readBase()
{
    qCDebug(recordsLog).noquote() << "readBase History" << filePath;
    emptyList(notes);
    // Every note of a freshly loaded history is shown, whatever the search box holds.
    notes.filterOn = 0;
    emptyList(presets);
    emptyList(programs);

    notes.arrayKey = historyKey;
    notes.version = storeVersion;
    bool decoded = false;
    StoreFile::FileState file;
    if (!StoreFile::readFile(filePath,
                             {notes.arrayReader(), presets.arrayReader(), programs.arrayReader()},
                             &decoded, &file))
        return false;
    if (decoded)
        markInStep(file);
    return true;
}

void History::readBaseMem(const QJsonObject &json)
{
    notes.filterOn = 0;
    notes.arrayKey = historyKey;
    notes.version = storeVersion;
    notes.read(json);
    presets.readDB(json);
    programs.readDB(json);
}

bool History::saveBase()
{
    qCDebug(recordsLog).noquote() << "saveBase History" << filePath;
    QJsonObject json;
    saveBaseMem(json);
    // A file that this history read or wrote whole and nobody touched since is known readable.
    if (!StoreFile::replaceFile(filePath, json, fileInStep))
        return false;
    markInStep(StoreFile::fileState(filePath));
    return true;
}

bool History::saveBaseWhenChanged()
{
    const bool changed = notes.isChanged() || presets.isChanged() || programs.isChanged();
    // The state holds the path: a history bound to another client's file has changed.
    if (!changed && StoreFile::fileState(filePath) == fileInStep)
        return true;
    return saveBase();
}

void History::markInStep(const StoreFile::FileState &file)
{
    notes.markUnchanged();
    presets.markUnchanged();
    programs.markUnchanged();
    fileInStep = file;
}

void History::saveBaseMem(QJsonObject &json)
{
    notes.arrayKey = historyKey;
    notes.version = storeVersion;
    notes.write(json);
    presets.writeDB(json);
    programs.writeDB(json);
}

void History::createRecord(int type)
{
    notes.createItem();
    qCDebug(recordsLog).noquote() << "create record typ:" << type;
    // The type goes to the current note, so createItem() has to come first.
    notes.setTypeInt(type);
}

int History::countCommandsFromCursor()
{
    const int saved = notes.cursor;
    // -1 means that no item follows the cursor, 0 that the next one is not a PresetNote. A Program
    // note followed by three PresetNotes and a free note gives 3.
    int result = -1;
    if (notes.nextItem()) {
        // PresetNotes that run to the end of the list count like any others.
        result = 0;
        while (notes.getTypeInt() == RecordType::PresetNote) {
            ++result;
            if (!notes.nextItem())
                break;
        }
    }
    // Counting moves the shared cursor, so it is put back for callers that still work on the
    // current note.
    notes.cursor = saved;
    return result;
}
