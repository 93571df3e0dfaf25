#pragma once

// For the tests that run the quorimatics program itself as a subprocess in a temporary home.

#include "startup.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QSharedMemory>
#include <QTest>

namespace ProgramProcess {

// The program's environment: headless, and its temporary folder (where the single-instance
// guard's key file lives) the test's own, so that a copy run by the user is never in the way
// and a test never stops one.
inline QProcessEnvironment environment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    return environment;
}

// A copy that was killed leaves its guard segment behind: takes it out of the system once the
// last attachment is gone. False when a copy still holds it after five seconds.
inline bool releaseLeftGuard(const QString &home)
{
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(home));
    const bool released = QTest::qWaitFor(
            [] {
                QSharedMemory guard(Startup::instanceKey);
                if (!guard.attach())
                    return true;
                guard.detach();
                return false;
            },
            5000);
    qputenv("TMPDIR", savedTemp);
    return released;
}

} // namespace ProgramProcess
