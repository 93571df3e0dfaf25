/*
 * Builds a program's list of lines and passes it to and from JSON.
 */
#include "program.h"

Program::Program()
{
    arrayKey = QStringLiteral("program");
    version = QStringLiteral("1");
}

void Program::recreateItems(int n)
{
    // A negative n gives an empty list, not an invalid size.
    items = QList<Command>(qMax(n, 0));
    cursor = 0;
    count = int(items.size());
}

bool Program::read(const QJsonObject &json)
{
    readDB(json);
    return true;
}

bool Program::write(QJsonObject &json) const
{
    json[QStringLiteral("programVersion")] = QStringLiteral("1");
    writeDB(json);
    return true;
}
