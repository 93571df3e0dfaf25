#include "checkboxdelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>

namespace {

// The cell rectangle with its left edge moved so that an indicator drawn from there is centred.
QRect checkBoxRect(const QRect &cell)
{
    const QStyleOptionButton probe;
    const int indicatorWidth = QApplication::style()
                                       ->subElementRect(QStyle::SE_CheckBoxIndicator, &probe,
                                                        nullptr)
                                       .width();
    QRect rect = cell;
    rect.setLeft(cell.left() + cell.width() / 2 - indicatorWidth / 2);
    return rect;
}

} // namespace

CheckBoxDelegate::CheckBoxDelegate(QObject *parent) : QStyledItemDelegate(parent) { }

void CheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const bool checked = index.data(Qt::DisplayRole).toBool();

    QStyleOptionButton button;
    button.rect = checkBoxRect(option.rect);
    // Always the enabled look, never the selection or focus of the row.
    button.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &button, painter, nullptr);
}

QWidget *CheckBoxDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    return new QCheckBox(parent);
}

void CheckBoxDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *checkBox = qobject_cast<QCheckBox *>(editor))
        checkBox->setChecked(index.data(Qt::DisplayRole).toBool());
}

void CheckBoxDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    const auto *checkBox = qobject_cast<QCheckBox *>(editor);
    if (!checkBox || !model)
        return;
    // An integer, so that the cell reads "1" or "0" like the stored flag.
    model->setData(index, checkBox->checkState() == Qt::Checked ? 1 : 0, Qt::EditRole);
}

void CheckBoxDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &) const
{
    if (editor)
        editor->setGeometry(checkBoxRect(option.rect));
}
