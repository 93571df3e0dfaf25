#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QApplication;
class QFont;
class QSharedMemory;
class QTranslator;

// What main sets up before the window: the single-instance guard, the translation and the font.
namespace Startup {

// The same in every copy of the program.
inline const QString instanceKey = QStringLiteral("5b0e7c3a-91d2-4f6e-a8b4-2c7d9e1f0a63");
constexpr int instanceSegmentSize = 512;

// Creates the guard segment on guard's key; false while another live copy holds it. A segment
// that a crashed copy left behind is cleared first, so that one crash does not lock the
// program out for good.
bool takeInstanceGuard(QSharedMemory &guard);

// Hands over to a new copy of the program: releases guard first, so that the new copy is not
// refused, then starts commandLine's first entry, detached, with the whole of commandLine as its
// arguments. False, with a warning, when it could not be started.
bool startNewCopy(QSharedMemory &guard, const QStringList &commandLine, qint64 *pid = nullptr);

// Installs the first translation found for the user's languages; false when none is found.
bool installTranslation(QApplication &application, QTranslator &translator);

// "Arial", 13 points, with metric-compatible fallbacks where Arial is not installed.
QFont applicationFont();

} // namespace Startup
