#pragma once

#include <QStyledItemDelegate>

// Draws a cell's number as a 0..100 progress bar with a percent text; negative values hide it.
class ProgressBarDelegate : public QStyledItemDelegate
{
public:
    explicit ProgressBarDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// The history table's delegate: the standard drawing, which already shows each note's
// background colour.
class notesColorDelegate : public QStyledItemDelegate
{
public:
    explicit notesColorDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
