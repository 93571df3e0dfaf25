/*
 * Moves presets between a store and a comma-separated text file. On import the first line decides
 * the layout, and each record line is then split at its commas: exchange records update a matching
 * preset, list records update one or append a new one. Matching goes through an index built before
 * the first line is read, and a look-up leaves the store's cursor on the match, which is the
 * preset then changed. Export walks the visible presets with the same cursor. Both directions put
 * the cursor back at the end, but a look-up during import leaves the store's filter off.
 */
#include "imex.h"

#include "codes.h"
#include "presets.h"
#include "recordslog.h"
#include "storefile.h"

#include <QByteArrayList>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTextStream>

namespace {

// The first two fields of an exchange file's first line. Export writes them as the literal
// "1,preset", so the two places have to change together.
const QByteArray exchangeMark = QByteArrayLiteral("1");
const QByteArray exchangeKind = QByteArrayLiteral("preset");
const QByteArray columnLine = QByteArrayLiteral(
        "name,version,variable,worktime,notes,created,modified,formachine,author,obtained");
// A list-form file is recognised by the name of its first preset, blank included.
const QByteArray listFirstName = QByteArrayLiteral("Actinomyces israelii ");
// The fewest fields a record line may have; further ones are ignored. They match the highest index
// read from a line, 9 for exchange records and 3 for list records.
constexpr int exchangeColumns = 10;
constexpr int listColumns = 4;

enum class Layout { None, Exchange, List };

// The upper bound is count and not count - 1, because a cursor equal to count is the valid state
// "no record".
void restoreCursor(Presets &store, int cursor)
{
    store.cursor = qBound(0, cursor, store.count);
}

// Guards the fields.at() calls of the record importers, which must not go past the end. Splitting
// an empty line still gives one empty field, so first() has something to look at.
bool hasFields(const QByteArrayList &fields, int needed, int lineNumber)
{
    if (fields.size() >= needed)
        return true;
    // A blank line is no record; anything else short is worth a word.
    if (fields.size() > 1 || !fields.first().isEmpty())
        qCWarning(recordsLog).noquote()
                << "Preset import: line" << lineNumber << "has" << fields.size() << "fields where"
                << needed << "are needed; skipped";
    return false;
}

// Empty or non-numeric text gives 0 and a negative number gives 50: "7" becomes 7, "x" becomes 0
// and "-3" becomes 50.
int listVersion(const QString &text)
{
    int version = 0;
    if (text.isEmpty() || !StoreFile::parseInt(text, version))
        return 0;
    return version < 0 ? 50 : version;
}

// The store's presets by name and version, built once per import so that each line is one
// look-up instead of a walk of the store. An import changes no preset's name or version, so
// the index only has to learn the presets it adds.
class PresetIndex
{
public:
    explicit PresetIndex(const Presets &store)
    {
        // Walks every preset, including those the filter hides, since positions here are plain
        // indexes into items and not table rows.
        matches.reserve(store.count);
        for (int index = 0; index < store.count; ++index)
            add(store.items.at(index), index);
    }

    // What findItem does: the number of presets with exactly this name and version, the
    // cursor on the last of them (on the first preset when there is none), the filter off.
    int find(Presets &store, const QString &name, int version) const
    {
        store.filterOn = 0;
        // An unknown key yields a default Match with count 0, and value() does not insert it, so
        // the index stays as it was.
        const Match match = matches.value(Key{name, version});
        store.cursor = match.count > 0 ? match.last : 0;
        return match.count;
    }

    // Must be called with rising positions, because the latest call sets last. Two presets with
    // the same name and version at positions 2 and 5 end up as count 2, last 5.
    void add(const Preset &preset, int index)
    {
        Match &match = matches[Key{preset.getNameText(), preset.getVersionInt()}];
        ++match.count;
        match.last = index;
    }

private:
    using Key = QPair<QString, int>;
    // The position in last stays valid during an import because presets are only appended, never
    // moved or removed.
    struct Match
    {
        int count = 0;
        int last = 0;
    };
    QHash<Key, Match> matches;
};

// Exchange records only update presets the store already holds.
void importExchangeRecord(Presets &store, const PresetIndex &index, const QByteArrayList &fields)
{
    const QString name = QString::fromUtf8(fields.at(0));
    const QString versionText = QString::fromUtf8(fields.at(1));
    int version = 0;
    StoreFile::parseInt(versionText, version);
    const int matches = index.find(store, name, version);
    // Without a match the cursor stands on the first preset, so going on would overwrite an
    // unrelated one.
    if (matches == 0)
        return;
    qCDebug(recordsLog).noquote() << "duplicate: " << matches << "nam" << name << "ver"
                                  << versionText;
    // The setters act on the preset find() put under the cursor; of several duplicates only the
    // last one changes. Name and version are left alone, which keeps the index right.
    store.setVariableText(QString::fromUtf8(fields.at(2)));
    store.setWorkTimeText(QString::fromUtf8(fields.at(3)));
    store.setNotesText(QString::fromUtf8(fields.at(4)));
    store.setCreatedText(QString::fromUtf8(fields.at(5)));
    store.setModifiedText(QString::fromUtf8(fields.at(6)));
    store.setForMachineText(QString::fromUtf8(fields.at(7)));
    store.setSignedAutorText(QString::fromUtf8(fields.at(8)));
    store.setObtainedText(QString::fromUtf8(fields.at(9)));
}

// List records are Legitimate presets: they update a match or are added at the end.
void importListRecord(Presets &store, PresetIndex &index, const QByteArrayList &fields,
                      int lineNumber)
{
    // Name and notes are decoded as Latin-1, one character per byte, the other two fields as
    // UTF-8. Trimming drops a blank before the comma, so "Actinomyces israelii " is looked up and
    // stored without it.
    const QString name = QString::fromLatin1(fields.at(0)).trimmed();
    const int version = listVersion(QString::fromUtf8(fields.at(1)).trimmed());
    const QString variable = QString::fromUtf8(fields.at(2)).trimmed();
    const QString notes = QString::fromLatin1(fields.at(3)).trimmed();
    qCDebug(recordsLog).noquote() << "line " << lineNumber << "name" << name << version << variable
                                  << notes;

    // Apart from the answer, find() matters for where it leaves the cursor: on a match, that is
    // the preset updated below.
    const bool added = store.count == 0 || index.find(store, name, version) == 0;
    if (added) {
        Preset preset;
        preset.create();
        store.items.append(preset);
        // The store keeps count apart from items, so a direct append has to update it before the
        // cursor can move to the new preset.
        store.count = int(store.items.size());
        store.cursor = store.count - 1;
    }
    // Non-const access on purpose: it detaches items from the copy kept by markUnchanged, which is
    // how isChanged notices the edit.
    Preset &preset = store.items[store.cursor];
    preset.setModified();
    preset.setNameText(name);
    preset.setSignedAutorText(QStringLiteral("Velto Genuine"));
    preset.setVariableText(variable);
    preset.setVersionInt(version);
    preset.setNotesText(notes);
    preset.setForMachineInt(MachineClass::W2W3);
    preset.setObtainedInt(Origin::DnaList);
    // Only now does the preset have the name and version that form its key. Indexing it lets a
    // later line with the same pair update this preset instead of adding another.
    if (added)
        index.add(preset, store.cursor);
}

// The order must match columnLine and the field numbers importExchangeRecord reads.
QString exchangeLine(const Presets &store)
{
    return QStringList{store.getNameText(),        StoreFile::intText(store.getVersionInt()),
                       store.getVariableText(),    store.getWorkTimeText(),
                       store.getNotesText(),       store.getCreatedText(),
                       store.getModifiedText(),    store.getForMachineText(),
                       store.getSignedAutorText(), store.getObtainedText()}
            .join(QLatin1Char(','));
}

} // namespace

bool imex::importPresets(Presets &store)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(recordsLog).noquote()
                << "Preset import: couldn't open" << fileName << file.errorString();
        return true;
    }
    const int savedCursor = store.cursor;
    PresetIndex index(store);
    Layout layout = Layout::None;
    bool columnLineSeen = false;
    for (int lineIndex = 0; !file.atEnd(); ++lineIndex) {
        // simplified() removes the line end and turns each run of white space into one blank. A
        // blank before a comma survives, which the comparison with listFirstName depends on.
        const QByteArray line = file.readLine().simplified();
        const QByteArrayList fields = line.split(',');
        if (lineIndex == 0) {
            if (fields.size() >= 2 && fields.at(0) == exchangeMark && fields.at(1) == exchangeKind) {
                layout = Layout::Exchange;
            } else if (fields.at(0) == listFirstName) {
                layout = Layout::List;
                // In the list form the first line is already a record, so it is imported as well
                // as recognised.
                if (hasFields(fields, listColumns, lineIndex + 1))
                    importListRecord(store, index, fields, lineIndex + 1);
            } else {
                qCWarning(recordsLog).noquote()
                        << "Preset import:" << fileName
                        << "is neither a preset exchange file nor a preset list;"
                           " nothing imported";
                break;
            }
        } else if (layout == Layout::List) {
            if (hasFields(fields, listColumns, lineIndex + 1))
                importListRecord(store, index, fields, lineIndex + 1);
        } else if (lineIndex == 1) {
            // The whole line is compared, so a missing, renamed or reordered column stops the
            // import before any preset is touched.
            columnLineSeen = line == columnLine;
            if (!columnLineSeen) {
                qCWarning(recordsLog).noquote()
                        << "Preset import:" << fileName << "has no column line; nothing imported";
                break;
            }
        } else if (columnLineSeen && hasFields(fields, exchangeColumns, lineIndex + 1)) {
            importExchangeRecord(store, index, fields);
        }
    }
    // Both breaks above also end up here, so a rejected file leaves the cursor where it was.
    restoreCursor(store, savedCursor);
    return true;
}

bool imex::exportPresets(Presets &store)
{
    // Written aside and put in place whole, so a failed export keeps the earlier file.
    QSaveFile file(fileName);
    if (fileName.isEmpty()
        || !file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) {
        qCWarning(recordsLog).noquote()
                << "Couldn't open the preset file" << fileName << file.errorString();
        return false;
    }
    QTextStream stream(&file);
    stream << "1,preset\n" << columnLine << '\n';
    const int savedCursor = store.cursor;
    // nextItem() skips presets the filter hides and sets the cursor to count after the last one,
    // which ends the loop. An empty store writes just the two header lines.
    for (store.findFirstItem(); store.hasCurrent(); store.nextItem())
        stream << exchangeLine(store) << '\n';
    restoreCursor(store, savedCursor);
    // The stream buffers its text, so a failed write may show in status() only after this flush,
    // which must therefore precede the check and the commit.
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.commit()) {
        qCWarning(recordsLog).noquote()
                << "Couldn't write the preset file" << fileName << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
