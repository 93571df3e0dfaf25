#pragma once

#include <QString>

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

// Installs the first translation found for the user's languages; false when none is found.
bool installTranslation(QApplication &application, QTranslator &translator);

// "Arial", 13 points, with metric-compatible fallbacks where Arial is not installed.
QFont applicationFont();

} // namespace Startup
