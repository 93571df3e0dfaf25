#pragma once

#include <QBoxLayout>
#include <QLayout>
#include <QStringList>
#include <QWidget>

// A layout as text: "row[...]" or "col[...]" with its items in order, a widget by its object
// name, a nested layout in brackets and a stretchable gap as "~"; when any item of the layout
// has a stretch factor, every item carries its factor as "*n".
inline QString describeLayout(const QLayout *layout)
{
    const auto *box = qobject_cast<const QBoxLayout *>(layout);
    QString kind = QStringLiteral("other");
    if (qobject_cast<const QHBoxLayout *>(layout))
        kind = QStringLiteral("row");
    else if (qobject_cast<const QVBoxLayout *>(layout))
        kind = QStringLiteral("col");

    bool stretched = false;
    for (int i = 0; box && i < box->count(); ++i)
        stretched |= box->stretch(i) != 0;

    QStringList parts;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        QString part = QStringLiteral("?");
        if (item->widget())
            part = item->widget()->objectName();
        else if (item->layout())
            part = describeLayout(item->layout());
        else if (item->spacerItem())
            part = QStringLiteral("~");
        if (stretched)
            part += QLatin1Char('*') + QString::number(box->stretch(i));
        parts << part;
    }
    return kind + QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}
