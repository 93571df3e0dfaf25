#pragma once

// For the tests that run the quorimatics program itself as a subprocess in a temporary home.

#include "instanceguard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>
#include <vector>

namespace ProgramProcess {

// The temporary folder of the copies run in home.
inline QString temporaryFolder(const QString &home)
{
    return home + QStringLiteral("/tmp");
}

// The data folder of the copies run in home (a TemporaryHome), which their guard holds.
inline QString dataFolder(const QString &home)
{
    return home + QStringLiteral("/data/Quorimatics/data/");
}

// The program's environment: headless, with the HOME and XDG folders of the test (a
// TemporaryHome), and a temporary folder of its own.
inline QProcessEnvironment environment(const QString &home)
{
    QDir().mkpath(temporaryFolder(home));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), temporaryFolder(home));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    return environment;
}

// Whether no copy holds the data folder of home, waiting up to five seconds for one that is
// ending. A killed copy's lock is left behind, and this takes it over.
inline bool guardIsFree(const QString &home)
{
    return QTest::qWaitFor(
            [&home] {
                InstanceGuard guard(dataFolder(home));
                return guard.take();
            },
            5000);
}

// The copies of the program one test starts, with all that each printed. A copy still running
// when the test ends is killed.
class Runs
{
public:
    explicit Runs(const QString &home) : programEnvironment(ProgramProcess::environment(home)) { }
    ~Runs() { clear(); }

    // What the copies started from now on get.
    QProcessEnvironment &environment() { return programEnvironment; }

    QProcess *start(const QStringList &arguments = {}, const QByteArray &loggingRules = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment variables = programEnvironment;
        if (!loggingRules.isEmpty())
            variables.insert(QStringLiteral("QT_LOGGING_RULES"), QString::fromLatin1(loggingRules));
        process->setProcessEnvironment(variables);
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
    QProcessEnvironment programEnvironment;
    std::vector<std::unique_ptr<QProcess>> processes;
    QHash<QProcess *, QString> outputs;
};

} // namespace ProgramProcess
