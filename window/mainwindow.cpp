#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QPainter>

void ProgressBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    const int progress = index.data(Qt::DisplayRole).toInt();
    // A negative value marks a cell without a bar: nothing at all is drawn.
    if (progress < 0)
        return;

    QStyleOptionProgressBar bar;
    bar.rect = option.rect;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = progress;
    bar.text = QString::number(progress) + QLatin1Char('%');
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
}

void notesColorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}
