#pragma once

// For the tests that run the quorimatics program itself as a subprocess in a temporary home.

#include "startup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSharedMemory>
#include <QTest>

#include <memory>
#include <vector>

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

// The copies of the program one test starts, with all that each printed. A copy still running
// when the test ends is killed.
class Runs
{
public:
    explicit Runs(const QString &home) : home(home) { }
    ~Runs() { clear(); }

    QProcess *start(const QStringList &arguments = {}, const QByteArray &loggingRules = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment programEnvironment = environment(home);
        if (!loggingRules.isEmpty())
            programEnvironment.insert(QStringLiteral("QT_LOGGING_RULES"),
                                      QString::fromLatin1(loggingRules));
        process->setProcessEnvironment(programEnvironment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(QUORIMATICS_PROGRAM), arguments);
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    // Runs the program to its end and returns its whole output; exitCode is -1 after a crash.
    QString run(const QStringList &arguments, int &exitCode)
    {
        QProcess *process = start(arguments);
        if (!process->waitForFinished(30000))
            return QStringLiteral("<did not finish>");
        exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        return output(process);
    }

    QString output(QProcess *process)
    {
        QString &text = outputs[process];
        text += QString::fromLocal8Bit(process->readAll());
        return text;
    }

    // Waits for text in the output without an event loop, so that a kill after it comes within
    // a millisecond or so.
    bool waitForOutput(QProcess *process, const QString &text, int timeoutMilliseconds = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!output(process).contains(text)) {
            const qint64 left = timeoutMilliseconds - timer.elapsed();
            if (left <= 0 || process->state() == QProcess::NotRunning)
                return output(process).contains(text);
            process->waitForReadyRead(int(qMin<qint64>(left, 100)));
        }
        return true;
    }

    // Kills every copy still running and forgets them all.
    void clear()
    {
        for (const auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
        processes.clear();
        outputs.clear();
    }

private:
    QString home;
    std::vector<std::unique_ptr<QProcess>> processes;
    QHash<QProcess *, QString> outputs;
};

} // namespace ProgramProcess
