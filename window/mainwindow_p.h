#pragma once

// Shared by the mainwindow_<part>.cpp files only.

#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <functional>

class Machine;
class Machines;
class Notes;
class QJsonObject;
class QTableWidget;
class QTableWidgetItem;

Q_DECLARE_LOGGING_CATEGORY(windowLog)

// The pages of MainPage, in the form's order.
namespace MainTab {
enum : int {
    Clients = 0,
    Client = 1,
    Programs = 2,
    Program = 3,
    Presets = 4,
    Preset = 5,
    Work = 6,
    Devices = 7,
    Tools = 8
};
}

// Every device object connects to this port, whatever port a device announces.
constexpr int devicePort = 8888;

// Column widths of the work table for a table width, of the device table and of the log table
// for the width of the device list's group box. A negative width means "leave as it is".
QList<int> workTableColumnWidths(int tableWidth);
QList<int> machinesTableColumnWidths(int groupWidth);
QList<int> logTableColumnWidths(int groupWidth);

// The operator's name made from an announced serial: printable characters only, at most 30.
QString operatorNameFromSerial(const QString &serial);

// Merges one announcement into the registry. The last record with the announced serial takes
// the announced values, once any of its values has ever changed; a serial not yet registered
// gets a new record at the front with auto-connect on, the last record making room when
// slotCount records are held. Either record is heard now and stays current. True for a new
// record, after which the slots are to be bound again.
bool registerAnnouncement(Machines &registry, const Machine &received, int slotCount);

// The index of the note with this identity, or -1 when it is gone.
int noteIndex(const Notes &notes, quint64 noteId);

// Why a decoded backup must not be restored, or "" when it may: every part is checked before
// anything is changed.
QString backupRefusal(const QJsonObject &root);

// Column widths of the program list, the program's command table and the preset list for a
// table width. A width that would fall below zero on a narrow window is 0.
QList<int> programsTableColumnWidths(int tableWidth);
QList<int> programTableColumnWidths(int tableWidth);
QList<int> presetsTableColumnWidths(int tableWidth);

// Why the preset editor's frequency and work time texts must not be saved, naming each field
// and its text, or "" when both are whole numbers that the device and the record can take.
QString presetNumbersRefusal(const QString &frequency, const QString &workTime);

// --- mainwindow_tables.cpp: the table helpers of every tab ---
// Gives each column its width; a negative one leaves that column as it was.
void setColumnWidths(QTableWidget *table, const QList<int> &widths);
// The first selected row of a table, or 0 when nothing is selected.
int firstSelectedRow(const QTableWidget *table);
// A tool tip's text as the tip will show it: text that looks like markup is escaped.
QString plainToolTip(const QString &text);
// A table cell that can be selected but not edited.
QTableWidgetItem *readOnlyCell(const QString &text, const QString &toolTip = QString());
// Gives a read-only list table rowCount rows and fills each through fill(row). The cells the
// table already has are reused, so a search keystroke on a long list allocates only for the
// rows that it did not show before. The first thousand rows are filled at once, any other row
// when the view first paints it or shows its tool tip, and every row before the view searches
// them for a typed letter; so fill must hold what it shows rather than refer to a store that
// may change meanwhile.
void fillReadOnlyTable(QTableWidget *table, int rowCount, const std::function<void(int)> &fill);
// A list table's cell, its text and tool tip set; nothing for a cell beyond the table. The
// view is not told: for the fill of fillReadOnlyTable, which repaints the table afterwards.
void setReadOnlyCell(QTableWidget *table, int row, int column, const QString &text,
                     const QString &toolTip = QString());
// A read-only cell rewritten in place, the view told, so that an editor open in the table
// keeps its cell.
void rewriteCell(QTableWidget *table, int row, int column, const QString &text,
                 const QString &toolTip = QString());

// The records of a store with exactly this name and version: how many, and the index of the
// last of them (-1 with none). Unlike findItem it leaves the store's filter and cursor alone,
// so a list that shows a search keeps showing it.
struct RecordMatch
{
    int count = 0;
    int last = -1;
};
// Whether a record is named so: the name and version by which every look-up finds it.
template<typename Record>
bool isNamed(const Record &record, const QString &name, int version)
{
    return record.getNameText() == name && record.getVersionInt() == version;
}
template<typename Store>
RecordMatch matchRecords(const Store &store, const QString &name, int version)
{
    RecordMatch match;
    for (int index = 0; index < store.count; ++index) {
        if (isNamed(store.items.at(index), name, version)) {
            ++match.count;
            match.last = index;
        }
    }
    return match;
}

// The record that an editor opens by name and version: the store's current record when it has
// them (the list's row, which a store holding several alike needs), else the last of them; -1
// with none.
template<typename Store>
int recordToOpen(const Store &store, const QString &name, int version)
{
    if (store.hasCurrent()) {
        if (isNamed(store.items.at(store.cursor), name, version))
            return store.cursor;
    }
    return matchRecords(store, name, version).last;
}

// How many records before index have the name and version of the record at index: which of
// the records so named it is.
template<typename Store>
int occurrenceOf(const Store &store, int index)
{
    const auto &record = store.items.at(index);
    int before = 0;
    for (int other = 0; other < index; ++other) {
        if (isNamed(store.items.at(other), record.getNameText(), record.getVersionInt()))
            ++before;
    }
    return before;
}

// Where the record open in an editor stands: a new record by where it was put (newIndex, -1
// for none), as long as it keeps the empty name and version 0 it was made with; any other by
// its stored name and version, the occurrence-th so named (the last when fewer are left). -1
// when it is gone.
template<typename Store>
int editedRecordIndex(const Store &store, int newIndex, const QString &name, int version,
                      int occurrence)
{
    if (newIndex >= 0) {
        const bool held = newIndex < store.count && store.items.at(newIndex).getNameText().isEmpty()
                && store.items.at(newIndex).getVersionInt() == 0;
        return held ? newIndex : -1;
    }
    int last = -1;
    for (int index = 0; index < store.count; ++index) {
        if (!isNamed(store.items.at(index), name, version))
            continue;
        if (occurrence-- == 0)
            return index;
        last = index;
    }
    return last;
}

// Takes out the record that an overwrite replaces, the last with this name and version,
// unless that is the edited record itself; edited follows the edited record. False when
// nothing was taken out.
template<typename Store>
bool eraseOverwritten(Store &store, const QString &name, int version, int &edited)
{
    const int other = matchRecords(store, name, version).last;
    if (other < 0 || other == edited)
        return false;
    store.cursor = other;
    store.eraseItemDB();
    if (other < edited)
        --edited;
    return true;
}

// The indexes of the records that a store's filter lets through, in list order. The walk
// leaves the cursor at the count, as every rebuild of a list does.
template<typename Store>
QList<int> visibleRecords(Store &store)
{
    QList<int> indexes;
    if (store.count == 0)
        return indexes;
    for (store.findFirstItem(); store.cursor < store.count; store.nextItem())
        indexes.append(store.cursor);
    return indexes;
}

// A list move of the record at a table's row, by the container's rules; the row follows the
// record. False when nothing moved.
template<typename Store>
bool moveRow(Store &store, int &row, bool up)
{
    if (!(up ? store.moveUpItem(row) : store.moveDownItem(row)))
        return false;
    // The record may have passed one that a search hides, and so kept its row.
    const int moved = store.cursor + (up ? -1 : 1);
    row = int(visibleRecords(store).indexOf(moved));
    return true;
}

// A list without records: count, cursor and filter 0.
template<typename Store>
void emptyList(Store &store)
{
    store.items.clear();
    store.count = 0;
    store.cursor = 0;
    store.filterOn = 0;
}

// Erases the record at a list's row. True when that was the record open in the editor (of
// editStore, at editedIndex), which is then left with nothing to save into.
template<typename Store>
bool eraseRow(Store &list, int row, const Store *editStore, int editedIndex)
{
    list.selectItem(row);
    if (!list.hasCurrent())
        return false;
    const bool edited = &list == editStore && list.cursor == editedIndex;
    list.eraseItemDB();
    return edited;
}
