/*
 * Reads installation settings from an INI file that is opened anew for each value. The path
 * depends on the application name, so that has to be set before the first call.
 */
#include "installation.h"

#include <QSettings>
#include <QStandardPaths>

namespace Installation {

namespace {

constexpr quint16 defaultMailPort = 25;

QString text(const QString &key)
{
    const QSettings settings(configPath(), QSettings::IniFormat);
    return settings.value(key).toString().trimmed();
}

} // namespace

QString configPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/quorimatics.conf");
}

QString libraryHost()
{
    return text(QStringLiteral("library/host"));
}

QString mailHost()
{
    return text(QStringLiteral("mail/host"));
}

quint16 mailPort()
{
    bool ok = false;
    const uint port = text(QStringLiteral("mail/port")).toUInt(&ok);
    // "587" gives 587, while "", "abc", "0" and "70000" all fall back to 25.
    return ok && port > 0 && port <= 65535 ? quint16(port) : defaultMailPort;
}

} // namespace Installation
