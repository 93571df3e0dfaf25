/*
 * Sets the default array key and version and leaves reading and writing to the base class.
 */
#include "notes.h"

Notes::Notes()
{
    arrayKey = QStringLiteral("notes");
    version = QStringLiteral("1");
}

bool Notes::read(const QJsonObject &json)
{
    readDB(json);
    return true;
}

bool Notes::write(QJsonObject &json) const
{
    writeDB(json);
    return true;
}
