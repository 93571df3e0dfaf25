// Cuts 1 MiB of junk, as a host on the network could send it, in 64 KiB reads: "00 ff"
// repeated (each zero declares the longest frame), all zeros (each zero declares the shortest)
// and random bytes; beside them 1 MiB of good status answers. Prints the best time of several
// runs and the warnings each run wrote.
#include "framecutter.h"
#include "link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>

namespace {

// Each stream is built in full before any timing starts; cutInReads then feeds it slice by slice
// to a FrameCutter and sums the frames it returns. While main has countWarnings installed as the
// message handler, warnings from the cutter end up in the global warningCount, which cutInReads
// clears before a run and copies after it. The verdict against the goal is only printed: the exit
// code stays 0.
constexpr qsizetype streamSize = 1024 * 1024;
constexpr qsizetype readSize = 64 * 1024;
constexpr double goalMilliseconds = 20.0;

int warningCount = 0;

// Messages of other types are dropped without output, so no terminal writing enters the timing.
void countWarnings(QtMsgType type, const QMessageLogContext &, const QString &)
{
    if (type == QtWarningMsg)
        ++warningCount;
}

// Appends whole patterns until the size is reached, then trims the excess: a 3-byte pattern would
// grow to 1,048,578 bytes and lose 2. An empty pattern would never end the loop.
QByteArray repeated(const QByteArray &pattern)
{
    QByteArray stream;
    while (stream.size() < streamSize)
        stream.append(pattern);
    return stream.left(streamSize);
}

QByteArray randomBytes()
{
    // The fixed seed gives the same bytes in each execution, so figures stay comparable.
    QRandomGenerator random(20261226);
    QByteArray stream(streamSize, Qt::Uninitialized);
    for (char &byte : stream)
        byte = char(random.bounded(256));
    return stream;
}

struct Result
{
    double milliseconds = 1e300;
    qsizetype frames = 0;
    int warnings = 0;
};

Result cutInReads(const QByteArray &stream, int runs = 7)
{
    Result result;
    for (int run = 0; run < runs; ++run) {
        // A new cutter per run keeps bytes left over from one pass out of the next.
        FrameCutter cutter;
        warningCount = 0;
        qsizetype frames = 0;
        QElapsedTimer timer;
        timer.start();
        // 1 MiB makes 16 reads; the copy made by mid() is part of the measured time.
        for (qsizetype at = 0; at < stream.size(); at += readSize)
            frames += cutter.cut(stream.mid(at, readSize), 0, QStringLiteral("bench")).size();
        // The time is that of the fastest run, while frames and warnings are those of the last
        // one.
        result.milliseconds = std::min(result.milliseconds, timer.nsecsElapsed() / 1e6);
        result.frames = frames;
        result.warnings = warningCount;
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QByteArray status = Link::buildFrame(QByteArray::fromHex("320000e1f0000000007d004033"));
    const QList<std::pair<QString, QByteArray>> kinds = {
            {QStringLiteral("00 ff repeated"), repeated(QByteArray::fromHex("00ff"))},
            {QStringLiteral("all zeros"), QByteArray(streamSize, '\0')},
            {QStringLiteral("random bytes"), randomBytes()},
            {QStringLiteral("status answers"), repeated(status)},
    };
    const QtMessageHandler previous = qInstallMessageHandler(countWarnings);
    for (const auto &[name, stream] : kinds) {
        const Result result = cutInReads(stream);
        const bool ok = result.milliseconds < goalMilliseconds;
        out << QStringLiteral("cut 1 MiB of %1 in 64 KiB reads: %2 ms (goal < %3 ms) %4, "
                              "%5 frames, %6 warnings\n")
                        .arg(name)
                        .arg(result.milliseconds, 0, 'f', 2)
                        .arg(goalMilliseconds, 0, 'f', 0)
                        .arg(ok ? QStringLiteral("ok") : QStringLiteral("SLOW"))
                        .arg(result.frames)
                        .arg(result.warnings);
    }
    qInstallMessageHandler(previous);
    return 0;
}
