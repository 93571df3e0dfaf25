#include "startup.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QLocale>
#include <QProcess>
#include <QSharedMemory>
#include <QTranslator>

namespace Startup {

bool takeInstanceGuard(QSharedMemory &guard)
{
    // A segment outlives a crash. Detaching the last attachment removes it, while one that a
    // running copy holds stays, and the create then fails.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (guard.attach())
            guard.detach();
        if (guard.create(instanceSegmentSize, QSharedMemory::ReadWrite))
            return true;
        // A key file that had gone (a cleaned temporary folder) is made again by create, and
        // only then is a segment left behind reachable.
        if (guard.error() != QSharedMemory::AlreadyExists)
            return false;
    }
    return false;
}

bool startNewCopy(QSharedMemory &guard, const QStringList &commandLine, qint64 *pid)
{
    if (guard.isAttached())
        guard.detach();
    if (commandLine.isEmpty()
        || !QProcess::startDetached(commandLine.first(), commandLine, {}, pid)) {
        qWarning().noquote() << "Couldn't start a new copy of the application:"
                             << commandLine.value(0);
        return false;
    }
    return true;
}

bool installTranslation(QApplication &application, QTranslator &translator)
{
    const QStringList languages = QLocale::system().uiLanguages();
    for (const QString &language : languages) {
        const QString baseName = QStringLiteral("Quorimatics_") + QLocale(language).name();
        if (translator.load(QStringLiteral(":/i18n/") + baseName)) {
            application.installTranslator(&translator);
            return true;
        }
    }
    return false;
}

QFont applicationFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(13);
    return font;
}

} // namespace Startup
