#pragma once

#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// A stand-in for the ping program: a shell script in a temporary folder that answers by the
// address it is given (its last argument) and records the arguments of every call, one line
// each. Nothing is ever sent on the network.
class FakePing
{
public:
    // The exit code of an answer that never ends by itself (it sleeps until it is killed).
    static constexpr int hangs = -1;

    struct Answer
    {
        QByteArray pattern; // a shell case pattern: "127.0.0.2", "127.*"
        QByteArray output;  // standard output, written first
        QByteArray error;   // standard error, written next
        int exitCode = 0;
        QByteArray delay = "0"; // seconds of sleep before the exit
    };

    // An address that no answer matches exits with otherExitCode and prints nothing.
    explicit FakePing(const QList<Answer> &answers, int otherExitCode = 1)
    {
        QByteArray script = "#!/bin/sh\n"
                            "printf '%s\\n' \"$*\" >> "
                + quoted(QFile::encodeName(recordPath()))
                + "\n"
                  "for last; do :; done\n"
                  "case \"$last\" in\n";
        for (const Answer &answer : answers)
            script += answer.pattern + ")\n" + body(answer) + ";;\n";
        script += "esac\nexit " + QByteArray::number(otherExitCode) + "\n";
        valid = folder.isValid() && writeFileBytes(program(), script)
                && QFile::setPermissions(program(), QFile::ReadOwner | QFile::ExeOwner);
    }

    bool isValid() const { return valid; }
    QString program() const { return folder.filePath(QStringLiteral("ping")); }
    // A program path in the same folder that does not exist.
    QString missingProgram() const { return folder.filePath(QStringLiteral("no-such-ping")); }

    bool wasCalled() const { return QFile::exists(recordPath()); }
    QString recordedArguments() const { return QString::fromUtf8(readFileBytes(recordPath())); }
    void clearRecord() { QFile::remove(recordPath()); }

private:
    QString recordPath() const { return folder.filePath(QStringLiteral("arguments")); }

    // One single-quoted shell word, whatever the text holds.
    static QByteArray quoted(QByteArray text) { return '\'' + text.replace('\'', "'\\''") + '\''; }

    static QByteArray body(const Answer &answer)
    {
        QByteArray lines;
        if (!answer.output.isEmpty())
            lines += "printf '%s\\n' " + quoted(answer.output) + "\n";
        if (!answer.error.isEmpty())
            lines += "printf '%s\\n' " + quoted(answer.error) + " >&2\n";
        // exec, so that killing the process ends the sleep too.
        if (answer.exitCode == hangs)
            return lines + "exec sleep 60\n";
        if (answer.delay != "0")
            lines += "sleep " + answer.delay + "\n";
        return lines + "exit " + QByteArray::number(answer.exitCode) + "\n";
    }

    QTemporaryDir folder;
    bool valid = false;
};
