/*
 * Stamps one log line with the current time and converts it to and from JSON, using the same stamp
 * format in both directions.
 */
#include "log.h"

#include "storefile.h"

void Log::create()
{
    text.clear();
    setCreated();
}

void Log::setCreated()
{
    created = QDateTime::currentDateTime();
}

QString Log::getCreatedText() const
{
    return StoreFile::stampText(created, StoreFile::logStampFormat);
}

void Log::setCreatedText(const QString &value)
{
    // Text that does not match the format leaves the stamp invalid.
    created = QDateTime::fromString(value, StoreFile::logStampFormat);
}

bool Log::read(const QJsonObject &json)
{
    StoreFile::readText(json, QStringLiteral("log"), text);
    StoreFile::readStamp(json, QStringLiteral("cre"), created, StoreFile::logStampFormat);
    return true;
}

bool Log::write(QJsonObject &json) const
{
    json[QStringLiteral("cre")] = getCreatedText();
    json[QStringLiteral("log")] = text;
    return true;
}
