/*
 * Checks DataBase, a list template with a cursor, a count and a text filter, using a tiny record
 * type and no files. The tests fill an Items list, call one operation and compare the cursor, the
 * count and the order of names. The convention behind most of them is that a cursor equal to count
 * means no current record, and that row arguments count visible records while the cursor counts
 * all of them. The last group marks a list as unchanged and checks which operations make it count
 * as changed.
 */
#include "database.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace {

// The smallest record the container accepts: a name, a version and one value that tells
// construction defaults from create() defaults.
struct Item
{
    QString name;
    int version = 0;
    // createItem() runs create() while readDB() merely constructs the record, and this field shows
    // which of the two happened. It is not written to JSON.
    QString origin = QStringLiteral("constructed");

    void create() { origin = QStringLiteral("created"); }
    QString getNameText() const { return name; }
    int getVersionInt() const { return version; }
    // A missing key leaves the field as it is, so an empty object yields a record with
    // construction defaults. The version is stored as text; text that is not a number becomes 0.
    void read(const QJsonObject &json)
    {
        if (json.contains(QStringLiteral("nam")))
            name = json.value(QStringLiteral("nam")).toString();
        if (json.contains(QStringLiteral("ver")))
            version = json.value(QStringLiteral("ver")).toString().toInt();
    }
    void write(QJsonObject &json) const
    {
        json[QStringLiteral("nam")] = name;
        json[QStringLiteral("ver")] = QString::number(version);
    }
};

// Makes the container usable with the key and version a real list would set, and adds helpers that
// turn its state into name lists for comparison.
class Items : public DataBase<Item>
{
public:
    // Fills the list directly, so it also has to set count, which must agree with the size of
    // items. The list is not marked as unchanged, so it counts as changed until a test marks it.
    explicit Items(const QStringList &names = {})
    {
        arrayKey = QStringLiteral("items");
        version = QStringLiteral("1");
        for (const QString &name : names)
            items.append(Item{name, 0, QStringLiteral("constructed")});
        count = int(items.size());
    }

    // Lists all records in stored order, whatever the filter, and leaves the cursor alone.
    QStringList names() const
    {
        QStringList result;
        for (const Item &item : items)
            result.append(item.name);
        return result;
    }

    // Walks the list the way a caller building a table would. It leaves the cursor at count, so
    // the current record is lost afterwards. With the filter "al" on Alpha, Beta, Alfa the cursor
    // goes 0, 2, 3 and the result is Alpha, Alfa.
    QStringList visibleNames()
    {
        QStringList result;
        if (count == 0)
            return result;
        for (findFirstItem(); cursor < count; nextItem())
            result.append(items.at(cursor).name);
        return result;
    }

    // Reads the current record through a pointer to one of its getters, and gives an empty string
    // when there is no current record.
    QString currentNotes() const { return currentValue<QString>(&Item::getNameText); }
};

// Alpha and Alfa contain "al" and Beta stands between them. Under that filter visible row 1 is
// therefore index 2, which exposes code that mixes up rows and indexes.
const QStringList threeNames = {QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                QStringLiteral("Alfa")};
// Each name carries its original index, so the expected order after an insert or erase can be read
// off directly.
const QStringList fiveNames = {QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("a2"),
                               QStringLiteral("a3"), QStringLiteral("a4")};

} // namespace

class TestDataBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construction();
    void filterFlag_data();
    void filterFlag();
    void selectItem_data();
    void selectItem();
    void walkStopsAtCount();
    void findItem_data();
    void findItem();
    void findItemTurnsFilterOffAndKeepsText();
    void createItem_data();
    void createItem();
    void eraseItem_data();
    void eraseItem();
    void move_data();
    void move();
    void noCurrentRecord();
    void writeFilteredWritesAll();
    void readNonArray_data();
    void readNonArray();
    void readNonObjectElements();
    void readReplacesAndKeepsFilter();
    void changeIsNoticed_data();
    void changeIsNoticed();
    void unmarkedListCountsAsChanged();
    void copyChangedLeavesOriginalUnchanged();
};

void TestDataBase::init()
{
    // No test in this class announces a warning, so any warning at all fails it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Uses the template itself and not Items, whose constructor replaces the key and the version.
void TestDataBase::construction()
{
    DataBase<Item> base;
    QCOMPARE(base.filterText, QString());
    QCOMPARE(base.filterOn, 0);
    QCOMPARE(base.cursor, 0);
    QCOMPARE(base.count, 0);
    QCOMPARE(base.arrayKey, QStringLiteral("--none--"));
    QCOMPARE(base.version, QStringLiteral("0"));
    QVERIFY(base.items.isEmpty());
}

void TestDataBase::filterFlag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("filterOn");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("text") << QStringLiteral("al") << 1;
    // A single space counts as a filter, so the text is not trimmed before the flag is set.
    QTest::newRow("space") << QStringLiteral(" ") << 1;
}

void TestDataBase::filterFlag()
{
    QFETCH(QString, text);
    QFETCH(int, filterOn);
    Items base(threeNames);
    // Sets a filter first, so that the row with empty text shows the flag going back to 0 and not
    // just keeping its initial value.
    base.setFilterText(QStringLiteral("x"));
    base.setFilterText(text);
    QCOMPARE(base.filterText, text);
    QCOMPARE(base.filterOn, filterOn);
}

// "row" is a position among the visible records, "cursor" the resulting index in the full list.
void TestDataBase::selectItem_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("cursor");

    // Without a filter, rows 1 and 2 give the same index and row 3, equal to count, gives 3 for no
    // record. Rows -1, 0 and 4 give 0.
    for (int row = -1; row <= 4; ++row) {
        // Rows 0, -1 and past count all land on the first visible record; count means none.
        const int expected = (row >= 1 && row <= 3) ? row : 0;
        QTest::addRow("no filter, row %d", row) << threeNames << QString() << row << expected;
    }
    // Alpha (0) and Alfa (2) are visible under "al".
    QTest::newRow("filter row 0") << threeNames << "al" << 0 << 0;
    QTest::newRow("filter row 1") << threeNames << "al" << 1 << 2;
    // Only rows 0 and 1 are visible, so rows 2 and 3 run off the end and give 3.
    QTest::newRow("filter row 2") << threeNames << "al" << 2 << 3;
    QTest::newRow("filter row 3") << threeNames << "al" << 3 << 3;
    // Row 4 is beyond count, which is 3, and falls back to the first visible record. The limit is
    // the full count and not the number of visible records, which is why rows 2 and 3 behave
    // differently.
    QTest::newRow("filter row 4") << threeNames << "al" << 4 << 0;
    QTest::newRow("filter row -1") << threeNames << "al" << -1 << 0;
    QTest::newRow("filter hides first") << threeNames << "bet" << 0 << 1;
    QTest::newRow("filter hides first, row 1") << threeNames << "bet" << 1 << 3;
    QTest::newRow("nothing matches row 0") << threeNames << "zz" << 0 << 3;
    QTest::newRow("nothing matches row 1") << threeNames << "zz" << 1 << 3;
    // Row 5 also falls back to the first visible record, but there is none, so the cursor still
    // ends at count.
    QTest::newRow("nothing matches row 5") << threeNames << "zz" << 5 << 3;
    // In an empty list 0 equals count, so a cursor of 0 means no current record here.
    QTest::newRow("empty, row 0") << QStringList() << QString() << 0 << 0;
    QTest::newRow("empty, row 1") << QStringList() << QString() << 1 << 0;
    QTest::newRow("empty filtered") << QStringList() << "al" << 0 << 0;
}

void TestDataBase::selectItem()
{
    QFETCH(QStringList, names);
    QFETCH(QString, filter);
    QFETCH(int, row);
    QFETCH(int, cursor);
    Items base(names);
    base.setFilterText(filter);
    base.selectItem(row);
    QCOMPARE(base.cursor, cursor);
}

// A loop over the records ends when the cursor reaches count. Calling nextItem() once more must
// return false and stay at 3, or later reads would use an index past the end.
void TestDataBase::walkStopsAtCount()
{
    Items base(threeNames);
    base.setFilterText(QStringLiteral("al"));
    QCOMPARE(base.visibleNames(), QStringList({"Alpha", "Alfa"}));
    QCOMPARE(base.cursor, 3);
    QVERIFY(!base.nextItem());
    QCOMPARE(base.cursor, 3);

    base.setFilterText(QStringLiteral("zz"));
    base.findFirstItem();
    QCOMPARE(base.cursor, 3);
    QVERIFY(!base.nextItem());
    QCOMPARE(base.cursor, 3);
}

// The rows are looked up in the list first 1, dup 2, one 1, dup 1, dup 2. "dup" with version 2
// matches at indexes 1 and 4: the result is 2 and the cursor ends on the last match.
void TestDataBase::findItem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("matches");
    QTest::addColumn<int>("cursor");
    QTest::newRow("duplicates") << "dup" << 2 << 2 << 4;
    QTest::newRow("single") << "one" << 1 << 1 << 2;
    // Name and version must both match. Without a match the cursor goes to 0.
    QTest::newRow("other version") << "dup" << 3 << 0 << 0;
    QTest::newRow("case differs") << "DUP" << 2 << 0 << 0;
    QTest::newRow("accent differs") << "oné" << 1 << 0 << 0;
}

void TestDataBase::findItem()
{
    QFETCH(QString, name);
    QFETCH(int, version);
    QFETCH(int, matches);
    QFETCH(int, cursor);
    Items base;
    base.items = {{"first", 1, {}}, {"dup", 2, {}}, {"one", 1, {}}, {"dup", 1, {}}, {"dup", 2, {}}};
    // The records were assigned directly, so count has to follow by hand.
    base.count = 5;
    // Starts at neither 0 nor an expected result, so each row shows that findItem() moved the
    // cursor itself.
    base.cursor = 3;
    QCOMPARE(base.findItem(name, version), matches);
    QCOMPARE(base.cursor, cursor);

    Items empty;
    QCOMPARE(empty.findItem(name, version), 0);
    QCOMPARE(empty.cursor, 0);
}

// The filter "bet" hides Alfa, so the lookup has to switch it off for the found record to be
// visible. The text stays, but a caller who wants the filter back has to set it again.
void TestDataBase::findItemTurnsFilterOffAndKeepsText()
{
    Items base(threeNames);
    base.setFilterText(QStringLiteral("bet"));
    QCOMPARE(base.findItem(QStringLiteral("Alfa"), 0), 1);
    QCOMPARE(base.filterOn, 0);
    QCOMPARE(base.filterText, QStringLiteral("bet"));
    QCOMPARE(base.cursor, 2);
    QCOMPARE(base.visibleNames(), threeNames);
}

// The new record takes the index of the cursor, and a cursor equal to count appends.
void TestDataBase::createItem_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cursorBefore");
    QTest::addColumn<int>("newIndex");
    QTest::newRow("empty") << 0 << 0 << 0;
    QTest::newRow("at cursor") << 5 << 2 << 2;
    QTest::newRow("at first") << 5 << 0 << 0;
    QTest::newRow("at count appends") << 5 << 5 << 5;
}

void TestDataBase::createItem()
{
    QFETCH(int, size);
    QFETCH(int, cursorBefore);
    QFETCH(int, newIndex);
    Items base(fiveNames.mid(0, size));
    base.cursor = cursorBefore;
    base.createItem();
    QCOMPARE(base.count, size + 1);
    QCOMPARE(base.items.size(), size + 1);
    QCOMPARE(base.cursor, newIndex);
    QCOMPARE(base.items.at(newIndex).origin, QStringLiteral("created"));
    // The record that stood at the cursor moves down by one: with five records and the cursor at
    // 2, a2 is now at index 3. An appended record has nothing after it to check.
    if (newIndex < size)
        QCOMPARE(base.items.at(newIndex + 1).name, fiveNames.at(newIndex));
}

// "result" is the number of records left, which eraseItemDB() returns.
void TestDataBase::eraseItem_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cursorBefore");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("cursorAfter");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("only") << 1 << 0 << 0 << 0 << QStringList();
    QTest::newRow("first") << 5 << 0 << 4 << 0 << QStringList({"a1", "a2", "a3", "a4"});
    QTest::newRow("middle") << 5 << 1 << 4 << 1 << QStringList({"a0", "a2", "a3", "a4"});
    // Index 4 no longer exists after the erase, so the cursor steps back to 3 and stays on a
    // record. In the rows before this one it keeps its index, which then belongs to the record
    // that followed.
    QTest::newRow("last") << 5 << 4 << 4 << 3 << QStringList({"a0", "a1", "a2", "a3"});
    // With no current record nothing is erased, and the cursor stays at count.
    QTest::newRow("no current") << 5 << 5 << 5 << 5 << fiveNames;
    QTest::newRow("empty") << 0 << 0 << 0 << 0 << QStringList();
}

void TestDataBase::eraseItem()
{
    QFETCH(int, size);
    QFETCH(int, cursorBefore);
    QFETCH(int, result);
    QFETCH(int, cursorAfter);
    QFETCH(QStringList, remaining);
    Items base(fiveNames.mid(0, size));
    base.cursor = cursorBefore;
    QCOMPARE(base.eraseItemDB(), result);
    QCOMPARE(base.count, result);
    QCOMPARE(base.cursor, cursorAfter);
    QCOMPARE(base.names(), remaining);
}

// Rows count visible records, but the swap is made with the direct neighbour in the full list,
// even when the filter hides it.
void TestDataBase::move_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("order");
    const QStringList betaFirst = {"Beta", "Alpha", "Alfa"};
    const QStringList betaLast = {"Alpha", "Alfa", "Beta"};
    QTest::newRow("up, row 0") << true << QString() << 0 << false << threeNames;
    // Row 3 equals count and selects no record, so there is nothing to move.
    QTest::newRow("up, row count") << true << QString() << 3 << false << threeNames;
    QTest::newRow("up, row 1") << true << QString() << 1 << true << betaFirst;
    QTest::newRow("up, row 2") << true << QString() << 2 << true << betaLast;
    // A row of -1 falls back to Alpha, which is already at the top, so nothing moves.
    QTest::newRow("up, row -1 selects first") << true << QString() << -1 << false << threeNames;
    // Under "al" row 1 is Alfa at index 2; it swaps with the hidden Beta before it.
    QTest::newRow("up, hidden neighbour") << true << "al" << 1 << true << betaLast;
    QTest::newRow("up, filter, past visible") << true << "al" << 2 << false << threeNames;
    QTest::newRow("down, row 0") << false << QString() << 0 << true << betaFirst;
    QTest::newRow("down, row 1") << false << QString() << 1 << true << betaLast;
    QTest::newRow("down, last row") << false << QString() << 2 << false << threeNames;
    QTest::newRow("down, row count") << false << QString() << 3 << false << threeNames;
    // Moving down refuses -1 outright. A fallback to the first record would have swapped Alpha
    // with Beta here.
    QTest::newRow("down, row -1") << false << QString() << -1 << false << threeNames;
    // Row 4 is refused too, although selectItem() would turn it into the first record.
    QTest::newRow("down, row past count") << false << QString() << 4 << false << threeNames;
    // Under "al" row 0 is Alpha; it swaps with the hidden Beta after it.
    QTest::newRow("down, hidden neighbour") << false << "al" << 0 << true << betaFirst;
    // Visible row 1 is Alfa at index 2, the end of the full list, so there is no neighbour below
    // it.
    QTest::newRow("down, filter, last visible") << false << "al" << 1 << false << threeNames;
}

void TestDataBase::move()
{
    QFETCH(bool, up);
    QFETCH(QString, filter);
    QFETCH(int, row);
    QFETCH(bool, moved);
    QFETCH(QStringList, order);
    Items base(threeNames);
    base.setFilterText(filter);
    QCOMPARE(up ? base.moveUpItem(row) : base.moveDownItem(row), moved);
    // Compares the full list without the filter, so that a swap with a hidden record shows.
    QCOMPARE(base.names(), order);
    QCOMPARE(base.count, 3);
}

// Reading without a current record must give default values and not touch the list. This holds for
// an empty list and for a cursor at count.
void TestDataBase::noCurrentRecord()
{
    Items empty;
    QCOMPARE(empty.getNameText(), QString());
    QCOMPARE(empty.getVersionInt(), 0);
    QCOMPARE(empty.currentNotes(), QString());

    Items base(threeNames);
    base.cursor = 3;
    QCOMPARE(base.getNameText(), QString());
    QCOMPARE(base.currentNotes(), QString());
    base.cursor = 1;
    QCOMPARE(base.getNameText(), QStringLiteral("Beta"));
}

void TestDataBase::writeFilteredWritesAll()
{
    Items base(threeNames);
    // Beta is the record that the filter below hides, so its version shows whether hidden records
    // are written with their values.
    base.items[1].version = 7;
    base.setFilterText(QStringLiteral("al"));
    QJsonObject json;
    // writeDB() adds its keys to the object it is given, so an entry that is already there must
    // survive.
    json[QStringLiteral("other")] = QStringLiteral("kept");
    base.writeDB(json);
    QCOMPARE(json.value(QStringLiteral("version")).toString(), QStringLiteral("1"));
    QCOMPARE(json.value(QStringLiteral("other")).toString(), QStringLiteral("kept"));
    const QJsonArray array = json.value(QStringLiteral("items")).toArray();
    QCOMPARE(array.size(), 3);
    QCOMPARE(array.at(1).toObject().value(QStringLiteral("nam")).toString(), QStringLiteral("Beta"));
    QCOMPARE(array.at(1).toObject().value(QStringLiteral("ver")).toString(), QStringLiteral("7"));

    // Reading the object back into a second list completes the round trip, including the version
    // that was stored as text.
    Items copy;
    copy.readDB(json);
    QCOMPARE(copy.names(), threeNames);
    QCOMPARE(copy.items.at(1).version, 7);
}

void TestDataBase::readNonArray_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("object") << QJsonValue(QJsonObject{{"nam", "x"}});
    QTest::newRow("string") << QJsonValue(QStringLiteral("items"));
    QTest::newRow("number") << QJsonValue(5);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
}

// The list starts with three records and the cursor at 2, so the checks prove that a value of the
// wrong type empties the list and does not leave old records behind.
void TestDataBase::readNonArray()
{
    QFETCH(QJsonValue, value);
    Items base(threeNames);
    base.cursor = 2;
    base.readDB(QJsonObject{{"items", value}});
    QCOMPARE(base.count, 0);
    QCOMPARE(base.cursor, 0);
    QVERIFY(base.items.isEmpty());

    Items missing(threeNames);
    // An array under some other key must not be taken for the records, and a missing key empties
    // the list like a wrong type does.
    missing.readDB(QJsonObject{{"other", QJsonArray{QJsonObject{}}}});
    QCOMPARE(missing.count, 0);
}

void TestDataBase::readNonObjectElements()
{
    Items base;
    // The second element is a number. It still produces a record, so the count is 2 and the
    // positions of the others are kept.
    base.readDB(QJsonObject{{"items", QJsonArray{QJsonObject{{"nam", "x"}, {"ver", "3"}}, 5}}});
    QCOMPARE(base.count, 2);
    QCOMPARE(base.items.at(0).name, QStringLiteral("x"));
    QCOMPARE(base.items.at(0).version, 3);
    // Construction defaults, not create() defaults.
    QCOMPARE(base.items.at(1).origin, QStringLiteral("constructed"));
    QCOMPARE(base.items.at(1).name, QString());
}

// Reading replaces the records and puts the cursor at 0, but leaves the filter and its flag as
// they were. The cursor starts at 2, which would lie beyond the single record read here.
void TestDataBase::readReplacesAndKeepsFilter()
{
    Items base(threeNames);
    base.setFilterText(QStringLiteral("al"));
    base.cursor = 2;
    base.readDB(QJsonObject{{"items", QJsonArray{QJsonObject{{"nam", "Albert"}}}}});
    QCOMPARE(base.names(), QStringList({"Albert"}));
    QCOMPARE(base.cursor, 0);
    QCOMPARE(base.filterOn, 1);
    QCOMPARE(base.filterText, QStringLiteral("al"));
}

namespace {

// What is done to a marked list of Alpha, Beta, Alfa, the cursor on Beta.
enum class Touch {
    Looks,
    EditInPlace,
    Create,
    Erase,
    EraseWithoutCurrent,
    MoveUp,
    MoveUpRefused,
    MoveDown,
    ReadSameContent,
    Append,
    Clear,
};

// Applies one step to the list for changeIsNoticed(). The steps include direct access to items as
// well as method calls, because callers can change the list both ways.
void touch(Items &base, Touch what)
{
    switch (what) {
    case Touch::Looks: {
        // Everything that only looks at the list, as a table rebuild or a lookup does.
        base.setFilterText(QStringLiteral("al"));
        base.visibleNames();
        base.selectItem(1);
        base.findItem(QStringLiteral("Beta"), 0);
        (void)base.getNameText();
        (void)base.currentNotes();
        QJsonObject json;
        base.writeDB(json);
        (void)base.items.at(2).name;
        // Keeps the loop on const iterators. A plain loop over a non-const Qt list calls the
        // non-const begin(), which detaches shared data even if nothing is written.
        for (const Item &item : std::as_const(base.items))
            (void)item.name;
        break;
    }
    case Touch::EditInPlace:
        // No DataBase method is involved here, so the change has to be noticed from the list
        // itself.
        base.items[1].name = QStringLiteral("Bravo");
        break;
    case Touch::Create:
        base.createItem();
        break;
    case Touch::Erase:
        base.eraseItemDB();
        break;
    case Touch::EraseWithoutCurrent:
        // Moves the cursor off the records, so the erase finds nothing to remove and the list must
        // still count as unchanged.
        base.cursor = base.count;
        base.eraseItemDB();
        break;
    case Touch::MoveUp:
        base.moveUpItem(1);
        break;
    case Touch::MoveUpRefused:
        // Row 0 is at the top already, so this is a call that does nothing.
        base.moveUpItem(0);
        break;
    case Touch::MoveDown:
        base.moveDownItem(0);
        break;
    case Touch::ReadSameContent: {
        QJsonObject json;
        base.writeDB(json);
        base.readDB(json);
        break;
    }
    case Touch::Append:
        base.items.append(Item{QStringLiteral("Delta"), 0, QString()});
        // Appending directly does not update count, so it is set here to match the list.
        base.count = int(base.items.size());
        break;
    case Touch::Clear:
        base.items.clear();
        base.count = 0;
        break;
    }
}

} // namespace

// Lets Touch be used as a column type in the test table. It has to stand outside the unnamed
// namespace and before the first addColumn<Touch>().
Q_DECLARE_METATYPE(Touch)

void TestDataBase::changeIsNoticed_data()
{
    QTest::addColumn<Touch>("what");
    QTest::addColumn<bool>("changed");
    QTest::newRow("only looked at") << Touch::Looks << false;
    QTest::newRow("a record edited in place") << Touch::EditInPlace << true;
    QTest::newRow("a record created") << Touch::Create << true;
    QTest::newRow("a record erased") << Touch::Erase << true;
    QTest::newRow("an erase without a current record") << Touch::EraseWithoutCurrent << false;
    QTest::newRow("moved up") << Touch::MoveUp << true;
    QTest::newRow("a refused move") << Touch::MoveUpRefused << false;
    QTest::newRow("moved down") << Touch::MoveDown << true;
    // Read from elsewhere, as a download or a restore does: the records are new ones.
    QTest::newRow("read over, the same content") << Touch::ReadSameContent << true;
    QTest::newRow("a record appended") << Touch::Append << true;
    QTest::newRow("emptied") << Touch::Clear << true;
}

// The list is marked first because a new one already counts as changed. Marking it again at the
// end must work after each kind of step, as it would after a save.
void TestDataBase::changeIsNoticed()
{
    QFETCH(Touch, what);
    QFETCH(bool, changed);
    Items base(threeNames);
    base.cursor = 1;
    base.markUnchanged();
    QVERIFY(!base.isChanged());
    touch(base, what);
    QCOMPARE(base.isChanged(), changed);
    base.markUnchanged();
    QVERIFY(!base.isChanged());
}

// A list that was never marked counts as changed even when it is empty, so nothing is taken for
// saved before someone has said so.
void TestDataBase::unmarkedListCountsAsChanged()
{
    Items empty;
    QVERIFY(empty.isChanged());
    empty.markUnchanged();
    QVERIFY(!empty.isChanged());
    Items base(threeNames);
    QVERIFY(base.isChanged());
}

// Copying takes the mark along, but an edit to the copy must show only there. The original keeps
// both its names and its unchanged state.
void TestDataBase::copyChangedLeavesOriginalUnchanged()
{
    Items base(threeNames);
    base.markUnchanged();
    Items copy = base;
    copy.items[0].name = QStringLiteral("Other");
    QVERIFY(copy.isChanged());
    QVERIFY(!base.isChanged());
    QCOMPARE(base.names(), threeNames);
}

// Nothing here needs a window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestDataBase)
#include "tst_database.moc"
