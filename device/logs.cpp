#include "logs.h"

Logs::Logs()
{
    arrayKey = QStringLiteral("logs");
    version = QStringLiteral("1");
}

void Logs::newLog(const QString &text)
{
    const int savedCursor = cursor;
    Log line;
    line.create();
    line.setNameText(text);
    items.prepend(line);
    ++count;
    // Only one line goes per new line, so a longer log read from a file keeps its length.
    if (count > maxLines) {
        items.removeLast();
        --count;
    }
    cursor = savedCursor;
}

bool Logs::read(const QJsonObject &json)
{
    readDB(json);
    return true;
}

bool Logs::write(QJsonObject &json) const
{
    writeDB(json);
    return true;
}
