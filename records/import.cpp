/*
 * Goes through a text file line by line and logs two fields of each line that has them.
 */
#include "import.h"

#include "recordslog.h"

#include <QFile>
#include <QTextStream>

bool Import::csvFileToPresets(const QString &path)
{
    // A file that cannot be opened reads as empty.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return true;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        // A line longer than 1024 characters arrives in pieces, each split as its own line.
        const QStringList fields = stream.readLine(1024).split(QLatin1Char(','));
        if (fields.size() >= 2)
            qCDebug(recordsLog).noquote() << "data" << fields.at(0) << "," << fields.at(1);
    }
    return true;
}
