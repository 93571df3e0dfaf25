#pragma once

#include <QObject>
#include <QString>

// Lists the first two columns of a comma-separated file on the debug output; changes nothing.
class Import : public QObject
{
    Q_OBJECT

public:
    explicit Import(QObject *parent = nullptr) : QObject(parent) { }

    bool csvFileToPresets(const QString &path);
};
