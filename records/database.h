#pragma once

#include "storefile.h"
#include "stringsearch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>

// The filtered-cursor list behind every store. A collection derives from one instance and
// forwards its accessors to the record at the cursor. The row rules are the ones the window's
// tables rely on: rows count visible records only, and cursor == count means "no record".
template<typename T>
class DataBase
{
public:
    DataBase() { setFilterText(QString()); }

    // Leaves the cursor where it is, possibly on a record the new filter hides, until
    // findFirstItem or selectItem places it again.
    void setFilterText(const QString &text)
    {
        filterText = text;
        filterOn = text.isEmpty() ? 0 : 1;
    }

    void findFirstItem()
    {
        cursor = 0;
        // Record 0 is tested here because nextItem steps before it looks. In an empty list the
        // cursor ends at 0, which equals count.
        if (filterOn == 1) {
            const QString name = count > 0 ? items.at(0).getNameText() : QString();
            if (!StringContains(name, filterText))
                nextItem();
        }
    }

    bool nextItem()
    {
        for (;;) {
            ++cursor;
            // Also catches a cursor that already stood at count, so further calls stay there and
            // keep returning false.
            if (cursor >= count) {
                cursor = count;
                return false;
            }
            if (filterOn == 0 || StringContains(items.at(cursor).getNameText(), filterText))
                return true;
        }
    }

    void selectItem(int row)
    {
        findFirstItem();
        // A row outside 0 to count leaves the cursor on the first visible record. A row within
        // that range but past the last visible one runs out of steps and leaves it at count.
        if (row < 0 || row > count || row == 0)
            return;
        // If the filter shows only indexes 1, 4 and 6, row 2 starts at 1 and steps to 4, then 6.
        for (int step = 0; step < row; ++step) {
            if (!nextItem())
                return;
        }
    }

    int findItem(const QString &name, const int &version)
    {
        // With the filter off a row equals an index, so selectItem below lands exactly on the
        // match. It stays off afterwards.
        filterOn = 0;
        cursor = 0;
        int matches = 0;
        int lastMatch = 0;
        for (int index = 0; index < count; ++index) {
            const T &item = items.at(index);
            if (item.getNameText() == name && item.getVersionInt() == version) {
                ++matches;
                lastMatch = index;
            }
        }
        // Matches at 2 and 5 return 2 with the cursor on 5. Without a match the first record is
        // selected, so callers have to look at the result before using the current record.
        selectItem(lastMatch);
        return matches;
    }

    void createItem()
    {
        T item;
        item.create();
        // The cursor is not moved, so the new record becomes the current one and the former one
        // follows it; at count this appends.
        items.insert(cursor, item);
        ++count;
    }

    int eraseItemDB()
    {
        if (count == 0 || cursor == count)
            return count;
        items.removeAt(cursor);
        --count;
        // The following record slides under the cursor. Only after erasing the last one does it
        // step back: of 3 records with the cursor at 2, 2 remain and it goes to 1.
        if (count == 0)
            cursor = 0;
        else if (cursor >= count)
            cursor = count - 1;
        return count;
    }

    bool moveUpItem(int row)
    {
        if (row == 0 || row >= count)
            return false;
        selectItem(row);
        if (cursor == 0 || cursor == count)
            return false;
        // The neighbour is the one in the list, even if the filter hides it. The cursor keeps its
        // index and so now points at the other record.
        items.swapItemsAt(cursor, cursor - 1);
        return true;
    }

    bool moveDownItem(int row)
    {
        if (row < 0 || row > count)
            return false;
        // Row equal to count passes the check above, but selectItem then leaves the cursor at
        // count and nothing is swapped.
        selectItem(row);
        if (cursor == count || cursor + 1 == count)
            return false;
        items.swapItemsAt(cursor, cursor + 1);
        return true;
    }

    bool hasCurrent() const { return cursor >= 0 && cursor < count; }

    QString getNameText() const
    {
        return hasCurrent() ? items.at(cursor).getNameText() : QString();
    }
    int getVersionInt() const { return hasCurrent() ? items.at(cursor).getVersionInt() : 0; }

    void readDB(const QJsonObject &json)
    {
        const auto member = json.constFind(arrayKey);
        if (member == json.constEnd() || !member->isArray()) {
            startRecords(-1);
            return;
        }
        const QJsonArray array = member->toArray();
        startRecords(array.size());
        for (const QJsonValue &element : array)
            appendRecord(element.toObject());
    }
    // readDB while a data file is decoded (StoreFile::readArrays), each record's JSON made
    // only while the record reads it. isArray, when given, gets whether the file held an array.
    StoreFile::ArrayReader arrayReader(bool *isArray = nullptr)
    {
        return {arrayKey,
                [this, isArray](qsizetype size) {
                    if (isArray)
                        *isArray = size >= 0;
                    startRecords(size);
                },
                [this](const QJsonObject &element) { appendRecord(element); },
                {}};
    }

    void writeDB(QJsonObject &json) const
    {
        // Written for the file only; readDB does not look at it.
        json[QStringLiteral("version")] = version;
        QJsonArray array;
        for (const T &item : items) {
            QJsonObject object;
            item.write(object);
            array.append(object);
        }
        json[arrayKey] = array;
    }

    // Whether the list may differ from what it was at the last markUnchanged. The mark keeps a
    // copy of the list, which shares its records with it until anything changes them: every
    // edit, insert, removal or move of a record, and every reading over the list, goes through
    // a non-const access of items, after which the list holds records of its own. So telling
    // costs nothing, and a change is noticed whichever way it was made. A pointer into items
    // taken before the mark and written through after it would go unnoticed; none is kept
    // that long. Until the list changes, the copy costs no memory.
    bool isChanged() const
    {
        return markedCount < 0 || markedCount != count || !items.isSharedWith(markedItems);
    }
    // Called by the collections when the list is what their file holds: it was read from there
    // or written there.
    void markUnchanged() const
    {
        markedItems = items;
        markedCount = count;
    }

    QString filterText;
    int filterOn = 0;
    int cursor = 0;
    int count = 0;
    QString arrayKey = QStringLiteral("--none--");
    QString version = QStringLiteral("0");
    QList<T> items;

private:
    // The records are replaced by about size new ones (none when size is -1), each appended.
    void startRecords(qsizetype size)
    {
        items.clear();
        cursor = 0;
        count = 0;
        items.reserve(std::max(size, qsizetype(0)));
    }
    void appendRecord(const QJsonObject &json)
    {
        T item;
        item.read(json);
        items.append(item);
        count = int(items.size());
    }

    // Bookkeeping of isChanged, which saving and reading may do on a const list.
    mutable QList<T> markedItems;
    mutable int markedCount = -1;

protected:
    // The forwarding rule of every collection: act on the current record, or do nothing.
    template<typename Result, typename Getter>
    Result currentValue(Getter getter) const
    {
        // Without a current record the result is a default value, such as an empty string.
        return hasCurrent() ? (items.at(cursor).*getter)() : Result();
    }
    template<typename Setter, typename Value>
    void setCurrent(Setter setter, const Value &value)
    {
        if (hasCurrent())
            (items[cursor].*setter)(value);
    }
    template<typename Setter>
    void setCurrent(Setter setter)
    {
        if (hasCurrent())
            (items[cursor].*setter)();
    }
};
