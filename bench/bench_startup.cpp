// Start-up with a store size given as the first argument (10,000 when none is given): that
// many presets, a tenth as many programs of 10 lines and a tenth as many clients, each with a
// history of 10 notes. The quorimatics binary runs offscreen in a temporary home, and its
// start-up is timed from the start of its process to its window being shown: the offscreen
// platform writes "This plugin does not support propagateSizeHints()" while the window is
// shown, before the first paint, and no line of the program's own comes later. Each debug line
// on the way is timed as it arrives, so the figures show where the time goes. The same files
// are read and decoded bare with the records classes, and the start-up is printed against that
// (goal: within 3x). Beside them: the peak memory of the start-up (VmHWM of the process, read
// once it had its window shown and idled a moment), against an empty data folder's and a data
// folder of a tenth of the size, so that the memory beyond the fixed cost shows per MiB of data
// files at both sizes (goal: no more at the larger size, so that it grows no faster than the
// data); an empty data folder's start-up for the fixed cost, and the window's constructor and
// first paint timed inside this process. Run it where UDP port 11000 is free, for instance
// inside `unshare --net`.
#include "largestores.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <functional>
#include <map>

namespace {

constexpr quint16 discoveryPort = 21152;
constexpr int startCount = 7;
constexpr double goalRatio = 3.0;
constexpr int idleMillisecondsBeforeMemory = 500;
// Memory per MiB of data may be this much more at the larger size and still count as the same.
constexpr double memoryShare = 1.25;

LargeStores::Sizes sizesFor(int presets)
{
    return {presets, presets / 10, 10, presets / 10, 10};
}
const QByteArray shownLine = "This plugin does not support propagateSizeHints()";

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// What the window reads at start, each file once, with the records classes alone.
struct BareRead
{
    double settings = 0;
    double presets = 0;
    double legitimate = 0;
    double programs = 0;
    double clients = 0;
    double history = 0;
    double machines = 0;
    double total() const
    {
        return settings + presets + legitimate + programs + clients + history + machines;
    }
};

// The stores of one bare read, made before and destroyed after the timing.
struct BareStores
{
    Settings settings;
    Presets general;
    Presets legitimate;
    Programs programs;
    Clients clients;
    Machines machines;
};

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return milliseconds(timer);
}

BareRead readBareOnce(const QString &data)
{
    auto stores = std::make_unique<BareStores>();
    BareRead bare;
    bare.settings = timed([&] {
        stores->settings.init(QStringLiteral("settings.dat"));
        stores->settings.readSettings();
    });
    bare.presets = timed([&] {
        stores->general.initBase(data + QStringLiteral("presets.dat"));
        stores->general.readBase();
    });
    bare.legitimate = timed([&] {
        stores->legitimate.initBase(data + QStringLiteral("genpresets.dat"));
        stores->legitimate.readBase();
    });
    bare.programs = timed([&] {
        stores->programs.initBase(data);
        stores->programs.readBase();
    });
    bare.clients = timed([&] {
        stores->clients.initBase(data);
        stores->clients.readBase();
    });
    bare.history = timed([&] {
        stores->clients.selectItem(0);
        stores->clients.loadHistory();
    });
    bare.machines = timed([&] {
        stores->machines.initBase(data);
        stores->machines.readBase();
    });
    return bare;
}

// The reads by their totals, fastest first.
QList<BareRead> sortedReads(QList<BareRead> reads)
{
    std::sort(reads.begin(), reads.end(),
              [](const BareRead &a, const BareRead &b) { return a.total() < b.total(); });
    return reads;
}

struct Start
{
    bool shown = false;
    double shownAt = 0;
    qint64 peakKiB = 0;
    int lineCount = 0;
    // The first arrival of each line before the window was shown, in arrival order.
    QList<QPair<QString, double>> lines;
};

qint64 peakMemoryKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

Start startProgram(const QString &home, const QString &dataPath)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The single-instance guard holds the temporary home's data folder: no running copy refuses
    // this one. Its temporary files stay in the temporary home too.
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);

    Start start;
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(QUORIMATICS_BINARY), {});
    QByteArray pending;
    while (!start.shown && process.waitForReadyRead(30000)) {
        const double at = milliseconds(timer);
        pending += process.readAll();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == shownLine) {
                start.shown = true;
                start.shownAt = at;
                break;
            }
            ++start.lineCount;
            QString text = QString::fromUtf8(line).replace(dataPath, QStringLiteral("<data>/"));
            const bool seen = std::any_of(start.lines.cbegin(), start.lines.cend(),
                                          [&text](const auto &line) { return line.first == text; });
            if (!seen)
                start.lines.append({text, at});
        }
    }
    if (start.shown) {
        QThread::msleep(idleMillisecondsBeforeMemory);
        start.peakKiB = peakMemoryKiB(process.processId());
    }
    // Closed, not killed, so that the next start finds the data folder free at once.
    process.terminate();
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished();
    return start;
}

struct Starts
{
    QList<Start> runs;
    bool allShown() const
    {
        return std::all_of(runs.cbegin(), runs.cend(), [](const Start &run) { return run.shown; });
    }
    double shownAt() const
    {
        QList<double> times;
        for (const Start &run : runs)
            times.append(run.shownAt);
        return median(times);
    }
    qint64 peakKiB() const
    {
        qint64 peak = 0;
        for (const Start &run : runs)
            peak = std::max(peak, run.peakKiB);
        return peak;
    }
    // The median arrival of each line of the first start that every start printed.
    QList<QPair<QString, double>> lines() const
    {
        QList<QPair<QString, double>> result;
        for (const auto &[text, at] : runs.first().lines) {
            QList<double> times;
            for (const Start &run : runs) {
                for (const auto &line : run.lines) {
                    if (line.first == text)
                        times.append(line.second);
                }
            }
            if (times.size() == runs.size())
                result.append({text, median(times)});
        }
        return result;
    }
};

// bareReads, when given, gets a bare read after each start, so that both meet the machine in
// the same state.
Starts startRepeatedly(const WindowFixture &fixture, QList<BareRead> *bareReads = nullptr)
{
    Starts starts;
    // One start first, so that every measured one finds the files and libraries cached.
    startProgram(fixture.home.path(), fixture.dataPath());
    for (int i = 0; i < startCount; ++i) {
        starts.runs.append(startProgram(fixture.home.path(), fixture.dataPath()));
        if (bareReads)
            bareReads->append(readBareOnce(fixture.dataPath()));
    }
    return starts;
}

// The window's constructor and its show with the first paint, inside this process: the best
// of a few windows, after the first, which also loads what the process had not yet needed.
QPair<double, double> windowInProcess(WindowFixture &fixture)
{
    QPair<double, double> best{-1, -1};
    for (int run = 0; run <= startCount; ++run) {
        QElapsedTimer timer;
        timer.start();
        MainWindow *window = fixture.open();
        const double constructed = milliseconds(timer);
        timer.restart();
        window->show();
        QApplication::processEvents();
        const double shown = milliseconds(timer);
        fixture.close();
        if (run > 0 && (best.first < 0 || constructed + shown < best.first + best.second))
            best = {constructed, shown};
    }
    return best;
}

QString figure(double value)
{
    return QString::number(value, 'f', 1);
}

double dataMebibytes(const WindowFixture &fixture)
{
    qint64 bytes = 0;
    for (const QString &name : fixture.dataFiles())
        bytes += QFileInfo(fixture.dataFile(name)).size();
    return double(bytes) / (1024 * 1024);
}

double mebibytes(qint64 kibibytes)
{
    return double(kibibytes) / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    // The per-record debug lines of the seeding and the bare read would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The data folder of this process must be the program's.
    QApplication::setApplicationName(QStringLiteral("Quorimatics"));
    QTextStream out(stdout);

    WindowFixture fixture(discoveryPort);
    if (!fixture.isValid()) {
        out << "no temporary home\n";
        return 1;
    }
    const LargeStores::Sizes sizes = sizesFor(LargeStores::sizeArgument(argc, argv));
    const LargeStores::Sizes smaller = sizesFor(std::max(sizes.presets / 10, 10));
    fixture.seedEmptyStores();
    const Starts empty = startRepeatedly(fixture);
    LargeStores::write(fixture, smaller);
    const double smallerData = dataMebibytes(fixture);
    const Starts small = startRepeatedly(fixture);
    fixture.removeDataFiles();
    LargeStores::write(fixture, sizes);
    const double largeData = dataMebibytes(fixture);
    QList<BareRead> bareReads;
    const Starts large = startRepeatedly(fixture, &bareReads);
    if (!empty.allShown() || !small.allShown() || !large.allShown()) {
        out << "quorimatics did not show its window (no \"" << shownLine << "\")\n";
        return 1;
    }

    const QList<BareRead> reads = sortedReads(bareReads);
    const BareRead bare = reads.at(reads.size() / 2);
    const QPair<double, double> inProcess = windowInProcess(fixture);

    out << "start-up of quorimatics with " << sizes.presets << " presets, " << sizes.programs
        << " programs of " << sizes.linesPerProgram << " lines, " << sizes.clients
        << " clients (offscreen; median of " << startCount << " starts after a first one)\n";
    out << "  ms after process start, first arrival of each debug line (of "
        << large.runs.first().lineCount << " lines before the window was shown):\n";
    for (const auto &[text, at] : large.lines())
        out << "  " << QStringLiteral("%1").arg(figure(at), 8) << "  " << text << "\n";
    out << "  " << QStringLiteral("%1").arg(figure(large.shownAt()), 8) << "  window shown\n";
    out << "bare read of the same files with the records classes (median of " << startCount
        << ", each after a start): " << figure(bare.total()) << " ms\n";
    out << "  settings " << figure(bare.settings) << ", presets " << figure(bare.presets)
        << ", Legitimate presets " << figure(bare.legitimate) << ", programs "
        << figure(bare.programs) << ", clients " << figure(bare.clients)
        << ", first client's history " << figure(bare.history) << ", devices "
        << figure(bare.machines) << "\n";
    const double ratio = large.shownAt() / bare.total();
    out << "start-up / bare read: " << figure(large.shownAt()) << " / " << figure(bare.total())
        << " = " << QString::number(ratio, 'f', 2) << " (goal within "
        << QString::number(goalRatio, 'f', 0) << "x) " << (ratio <= goalRatio ? "ok" : "MISSED")
        << "\n";
    out << "  against the fastest bare read, " << figure(reads.first().total())
        << " ms: " << QString::number(large.shownAt() / reads.first().total(), 'f', 2) << "\n";
    out << "  the same start-up with an empty data folder: " << figure(empty.shownAt())
        << " ms; beyond it: " << figure(large.shownAt() - empty.shownAt()) << " ms, "
        << QString::number((large.shownAt() - empty.shownAt()) / bare.total(), 'f', 2)
        << " times the bare read\n";
    out << "  inside this process (best of " << startCount << "): window constructor "
        << figure(inProcess.first) << " ms, show and first paint " << figure(inProcess.second)
        << " ms\n";
    out << "peak memory of the start-up (VmHWM " << idleMillisecondsBeforeMemory
        << " ms after shown, largest of " << startCount
        << "): " << figure(mebibytes(large.peakKiB())) << " MiB; with an empty data folder "
        << figure(mebibytes(empty.peakKiB())) << " MiB, with " << smaller.presets << " presets "
        << figure(mebibytes(small.peakKiB())) << " MiB\n";
    const double largePerData = mebibytes(large.peakKiB() - empty.peakKiB()) / largeData;
    const double smallerPerData = mebibytes(small.peakKiB() - empty.peakKiB()) / smallerData;
    out << "  beyond the empty data folder, per MiB of data files: "
        << QString::number(largePerData, 'f', 2) << " MiB at " << sizes.presets << " presets ("
        << figure(largeData) << " MiB of files), " << QString::number(smallerPerData, 'f', 2)
        << " MiB at " << smaller.presets << " (" << figure(smallerData)
        << " MiB of files) (goal: grows no faster than the data) "
        << (largePerData <= smallerPerData * memoryShare ? "ok" : "MISSED") << "\n";
    return 0;
}
