#pragma once

#include <QString>
#include <QtGlobal>

// Settings of the installation for which the application holds no default of its own: the host
// of the preset library's web server and the mail server. They live in "quorimatics.conf" in the
// per-user config folder, read with QSettings:
//
//   [library]
//   host=presets.example.org
//   [mail]
//   host=mail.example.org
//   port=25
namespace Installation {

QString configPath();
// "" when not set. The host may carry a port ("host:8443").
QString libraryHost();
// "" when not set.
QString mailHost();
// 25 when not set or not a port number.
quint16 mailPort();

} // namespace Installation
