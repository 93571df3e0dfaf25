// Pictures of the real main window, every tab and every dialog, over a seeded data folder in a
// temporary home, with two simulated devices on loopback addresses. Run it where those
// addresses are free, as the tests run:
//   unshare --net -- bash -c 'ip link set lo up && build/tools/windowshots/windowshots docs/pictures'
#include "startup.h"
#include "windowgallery.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTextStream>

namespace {

constexpr quint16 discoveryPort = 21151;
const QSize windowSize(1280, 800);

} // namespace

int main(int argc, char *argv[])
{
    // The lines print as they read; the per-tick traces would bury the warnings.
    qSetMessagePattern(QStringLiteral("%{message}"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorimatics"));
    QApplication::setApplicationVersion(QStringLiteral("6.9.2"));
    // The font of the application itself, so that the pictures show the real text widths.
    QApplication::setFont(Startup::applicationFont());

    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pictures"));
    QTextStream out(stdout);
    if (!folder.mkpath(QStringLiteral("."))) {
        out << "cannot make " << folder.path() << Qt::endl;
        return 1;
    }
    WindowGallery gallery(folder, discoveryPort, windowSize);
    const bool ok = gallery.run();
    for (const QString &path : gallery.written())
        out << "wrote " << path << Qt::endl;
    return ok ? 0 : 1;
}
