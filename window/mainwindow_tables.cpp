// The table helpers that every tab's lists share.

#include "mainwindow_p.h"

#include <QBitArray>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextDocument>

#include <algorithm>

namespace {

// Rows that a refill fills at once, more than any window shows. The others are filled when the
// view first paints them or shows a tool tip for one of them, and all of them before the view
// searches the rows for a typed letter: filling a row costs a visit of each of its cells, which
// a list of tens of thousands of rows cannot afford per keystroke, and cells that are never
// shown would only hold memory.
constexpr int rowsFilledAtOnce = 1000;

// A cell of a list table. Its text and tool tip are plain members, which the view asks for
// only for the rows it paints: a refill sets every cell of every row shown, and setText and
// setToolTip would each search the item's values, compare and tell the model, for rows that
// mostly are never painted. Setting them from outside still goes through the item's own way.
class ListCell : public QTableWidgetItem
{
public:
    static constexpr int cellType = QTableWidgetItem::UserType + 1;

    ListCell(const QString &text, const QString &toolTip)
        : QTableWidgetItem(cellType), shownText(text), shownToolTip(toolTip)
    {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }

    // The view is not told: the refill repaints the table once it is done.
    void show(const QString &text, const QString &toolTip)
    {
        shownText = text;
        shownToolTip = toolTip;
    }

    QVariant data(int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return shownText;
        case Qt::ToolTipRole:
            return shownToolTip.isEmpty() ? QVariant() : QVariant(shownToolTip);
        default:
            return QTableWidgetItem::data(role);
        }
    }

    void setData(int role, const QVariant &value) override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            shownText = value.toString();
        else if (role == Qt::ToolTipRole)
            shownToolTip = value.toString();
        QTableWidgetItem::setData(role, value);
    }

    QTableWidgetItem *clone() const override { return new ListCell(*this); }

private:
    QString shownText;
    QString shownToolTip;
};

// The rows of a list table that its last refill left until they are shown. The fill holds
// what it shows, so a store that changes meanwhile costs nothing here: every change of a list
// refills it, which replaces the fill.
class RowsWhenShown : public QObject
{
public:
    explicit RowsWhenShown(QTableWidget *table) : QObject(table), table(table)
    {
        table->viewport()->installEventFilter(this);
        table->installEventFilter(this);
    }

    static RowsWhenShown *of(QTableWidget *table)
    {
        for (QObject *child : table->children()) {
            if (auto *rows = dynamic_cast<RowsWhenShown *>(child))
                return rows;
        }
        return new RowsWhenShown(table);
    }

    void start(int from, const std::function<void(int)> &fillRow)
    {
        fill = fillRow;
        rowCount = table->rowCount();
        filled = QBitArray(rowCount);
        filled.fill(true, 0, from);
    }

    void stop()
    {
        fill = nullptr;
        filled.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!fill)
            return false;
        if (watched == table) {
            // The view matches the typed letters against every row's text, which the rows not
            // filled yet do not have, or have from the fill before.
            if (event->type() == QEvent::KeyPress
                && startsTypeAhead(*static_cast<QKeyEvent *>(event)))
                fillRows(0, rowCount - 1);
        } else if (event->type() == QEvent::Paint || event->type() == QEvent::ToolTip) {
            const int last = table->rowAt(table->viewport()->height() - 1);
            fillRows(std::max(table->rowAt(0), 0), last < 0 ? rowCount - 1 : last);
        }
        return false;
    }

private:
    // A key that the view takes for a search by the rows' first letters.
    static bool startsTypeAhead(const QKeyEvent &key)
    {
        const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier
                | Qt::MetaModifier;
        return !key.text().isEmpty() && key.text().at(0).isPrint() && !(key.modifiers() & commands);
    }

    void fillRows(int first, int last)
    {
        // Anything that set the row count since has made the rows mean other records.
        if (table->rowCount() != rowCount) {
            stop();
            return;
        }
        const QSignalBlocker blocker(table->model());
        for (int row = first; row <= last; ++row) {
            if (!filled.testBit(row)) {
                fill(row);
                filled.setBit(row);
            }
        }
    }

    QTableWidget *table;
    std::function<void(int)> fill;
    QBitArray filled;
    int rowCount = 0;
};

} // namespace

void setColumnWidths(QTableWidget *table, const QList<int> &widths)
{
    for (int column = 0; column < widths.size(); ++column) {
        if (widths.at(column) >= 0)
            table->setColumnWidth(column, widths.at(column));
    }
}

int firstSelectedRow(const QTableWidget *table)
{
    int row = -1;
    for (const QModelIndex &index : table->selectionModel()->selectedIndexes()) {
        if (row < 0 || index.row() < row)
            row = index.row();
    }
    return qMax(row, 0);
}

QString plainToolTip(const QString &text)
{
    // A tool tip that looks like markup, by a tag or an entity, is shown as rich text; a name
    // or a note from a file is shown as it is written.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QTableWidgetItem *readOnlyCell(const QString &text, const QString &toolTip)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (!toolTip.isEmpty())
        cell->setToolTip(plainToolTip(toolTip));
    return cell;
}

void fillReadOnlyTable(QTableWidget *table, int rowCount, const std::function<void(int)> &fill)
{
    RowsWhenShown *whenShown = RowsWhenShown::of(table);
    whenShown->stop();
    table->setUpdatesEnabled(false);
    table->setRowCount(rowCount);
    // The form gives a list's first row a header item without text, which a refill that keeps
    // the rows would keep in place of the row's number.
    delete table->takeVerticalHeaderItem(0);
    const int now = std::min(rowCount, rowsFilledAtOnce);
    {
        // One change signal per cell would cost more than the cells themselves. Nothing else
        // listens to a list table's cell changes: it has no editors and no sorting, so the
        // view only has to be repainted afterwards.
        const QSignalBlocker blocker(table->model());
        for (int row = 0; row < now; ++row)
            fill(row);
    }
    if (now < rowCount)
        whenShown->start(now, fill);
    table->setUpdatesEnabled(true);
    table->viewport()->update();
}

void setReadOnlyCell(QTableWidget *table, int row, int column, const QString &text,
                     const QString &toolTip)
{
    // A cell beyond the table would not be taken by it.
    if (row >= table->rowCount() || column >= table->columnCount())
        return;
    QTableWidgetItem *cell = table->item(row, column);
    if (!cell || cell->type() != ListCell::cellType) {
        table->setItem(row, column, new ListCell(text, plainToolTip(toolTip)));
        return;
    }
    static_cast<ListCell *>(cell)->show(text, plainToolTip(toolTip));
}

void rewriteCell(QTableWidget *table, int row, int column, const QString &text,
                 const QString &toolTip)
{
    QTableWidgetItem *cell = table->item(row, column);
    if (!cell) {
        table->setItem(row, column, readOnlyCell(text, toolTip));
        return;
    }
    cell->setText(text);
    cell->setToolTip(plainToolTip(toolTip));
}
