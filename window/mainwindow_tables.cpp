// The table helpers that every tab's lists share.

#include "mainwindow_p.h"

#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextDocument>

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
    // A tool tip that looks like markup is shown as rich text; a name or a note from a file is
    // shown as it is written.
    if (!text.contains(QLatin1Char('<')) || !Qt::mightBeRichText(text))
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
    table->setUpdatesEnabled(false);
    table->setRowCount(rowCount);
    {
        // One change signal per cell would cost more than the cells themselves. Nothing else
        // listens to a list table's cell changes: it has no editors and no sorting, so the
        // view only has to be repainted afterwards.
        const QSignalBlocker blocker(table->model());
        for (int row = 0; row < rowCount; ++row)
            fill(row);
    }
    table->setUpdatesEnabled(true);
    table->viewport()->update();
}

void setReadOnlyCell(QTableWidget *table, int row, int column, const QString &text,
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
