// Leaving the preset list over a store of General presets (the first argument, 10,000 when none
// is given): to the Tools tab, which shows nothing, and to the preset editor, which shows one
// preset. Each leave is timed from the switch until the events it leaves (layout and painting)
// are processed. Leaving a list whose store did not change writes nothing, so it costs the
// same at any size: the same leaves over 1,000 presets are the yardstick. Leaving it after a
// preset moved writes the store, within 50 ms at 50,000 presets. Beside them: the way back into
// the list, the memory that showing the list takes, and the save alone taken apart into the
// encoding and writing the file, with the way through a JSON object for comparison.
#include "largestores.h"
#include "windowfixture.h"

#include "mainwindow_p.h"
#include "storefile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <malloc.h>

namespace {

constexpr quint16 discoveryPort = 21153;
constexpr int referenceCount = 1000;
constexpr int rounds = 7;
constexpr int changedGoalCount = 50000;
constexpr double changedGoalMilliseconds = 50.0;
// What "the same" allows for a busy machine: a quarter more, or a millisecond.
constexpr double sameShare = 1.25;
constexpr double sameMilliseconds = 1.0;
// A modification time no save of this run can give the file.
const QDateTime oldTime = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Times
{
    QList<double> values;
    double median() const
    {
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
    double max() const { return *std::max_element(values.cbegin(), values.cend()); }
    QString text() const
    {
        return QStringLiteral("median %1 ms, max %2 ms")
                .arg(median(), 0, 'f', 1)
                .arg(max(), 0, 'f', 1);
    }
};

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return milliseconds(timer);
}

// The switch and the events it leaves; handler, when given, gets the switch's handler alone.
double switchTo(WindowFixture &fixture, int tab, Times *handler = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    fixture.switchTab(tab);
    if (handler)
        handler->values.append(milliseconds(timer));
    QApplication::processEvents();
    return milliseconds(timer);
}

// The heap memory the process holds in use now, in MiB: unlike its resident size, it does not
// hide what memory freed before is reused for.
double heapMebibytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024 * 1024);
}

struct Leaves
{
    Times unchangedToTools;
    Times unchangedToToolsHandler;
    Times unchangedToEditor;
    Times changedToTools;
    Times back;
    bool unchangedKeptFile = false;
    bool changedWroteFile = false;
    // What showing the list for the first time added to the heap memory in use.
    double listMebibytes = 0;
    // The save alone, its file part and, for comparison, the way through a JSON object.
    Times save;
    Times file;
    Times build;
    Times encode;
};

Leaves measure(WindowFixture &fixture, int presetCount, bool withSave)
{
    Leaves leaves;
    LargeStores::write(fixture, {presetCount, 0, 0, 0, 0});
    const QString path = fixture.dataFile(QStringLiteral("presets.dat"));
    const QByteArray before = readFileBytes(path);
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)
            || !file.setFileTime(oldTime, QFileDevice::FileModificationTime))
            return leaves;
    }
    MainWindow *window = fixture.open();
    window->resize(1280, 800);
    window->show();
    QApplication::processEvents();
    const double beforeList = heapMebibytes();
    switchTo(fixture, MainTab::Presets);
    leaves.listMebibytes = heapMebibytes() - beforeList;

    for (int round = 0; round < rounds; ++round) {
        leaves.unchangedToTools.values.append(
                switchTo(fixture, MainTab::Tools, &leaves.unchangedToToolsHandler));
        leaves.back.values.append(switchTo(fixture, MainTab::Presets));
        leaves.unchangedToEditor.values.append(switchTo(fixture, MainTab::Preset));
        leaves.back.values.append(switchTo(fixture, MainTab::Presets));
    }
    leaves.unchangedKeptFile = QFileInfo(path).lastModified() == oldTime
            && readFileBytes(path) == before;

    auto *table = fixture.child<QTableWidget>("tableWidget_presetSelection");
    auto *moveDown = fixture.child<QPushButton>("pushButton_presetSelection_moveDown");
    for (int round = 0; round < rounds; ++round) {
        // The first two presets change places, and back again in the next round.
        table->selectRow(0);
        moveDown->click();
        QApplication::processEvents();
        leaves.changedToTools.values.append(switchTo(fixture, MainTab::Tools));
        switchTo(fixture, MainTab::Presets);
    }
    const QList<Preset> stored = fixture.readPresets(QStringLiteral("presets.dat"));
    const Presets &store = fixture.probe.generalPresets();
    leaves.changedWroteFile = QFileInfo(path).lastModified() != oldTime
            && stored.size() == presetCount
            && WindowFixture::recordNames(stored) == WindowFixture::recordNames(store.items);

    if (withSave) {
        const QByteArray bytes = readFileBytes(path);
        for (int round = 0; round < rounds; ++round) {
            leaves.save.values.append(timed([&] { store.saveBase(); }));
            leaves.file.values.append(timed([&] { StoreFile::writeBytes(path, bytes); }));
            QJsonObject json;
            leaves.build.values.append(timed([&] { store.writeDB(json); }));
            leaves.encode.values.append(timed([&] { StoreFile::encode(json); }));
        }
    }
    fixture.close();
    return leaves;
}

QString verdict(bool ok)
{
    return ok ? QStringLiteral("ok") : QStringLiteral("MISSED");
}

bool sameAs(const Times &times, const Times &reference)
{
    const double allowed = std::max(reference.median() * sameShare,
                                    reference.median() + sameMilliseconds);
    return times.median() <= allowed;
}

} // namespace

int main(int argc, char *argv[])
{
    // One debug line per save would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const int presetCount = LargeStores::sizeArgument(argc, argv);

    WindowFixture fixture(discoveryPort);
    if (!fixture.isValid()) {
        out << "no temporary home\n";
        return 1;
    }
    const Leaves reference = measure(fixture, referenceCount, false);
    const Leaves leaves = measure(fixture, presetCount, true);

    const double changedGoal = changedGoalMilliseconds
            * std::max(1.0, double(presetCount) / changedGoalCount);
    out << "leaving the preset list over " << presetCount << " General presets; window 1280 x 800, "
        << rounds << " rounds of each\n";
    out << "  unchanged store, to the Tools tab: " << leaves.unchangedToTools.text() << "; over "
        << referenceCount << " presets " << reference.unchangedToTools.text()
        << " (goal the same at any size) "
        << verdict(sameAs(leaves.unchangedToTools, reference.unchangedToTools)) << "\n";
    out << "    of it, the switch's handler: " << leaves.unchangedToToolsHandler.text() << "; over "
        << referenceCount << " presets " << reference.unchangedToToolsHandler.text() << "\n";
    out << "  unchanged store, to the preset editor: " << leaves.unchangedToEditor.text()
        << "; over " << referenceCount << " presets " << reference.unchangedToEditor.text()
        << " (goal the same at any size) "
        << verdict(sameAs(leaves.unchangedToEditor, reference.unchangedToEditor)) << "\n";
    out << "    \"presets.dat\" left as it was (bytes and modification time): "
        << (leaves.unchangedKeptFile ? "yes" : "no") << " (goal yes) "
        << verdict(leaves.unchangedKeptFile) << "\n";
    out << "  a preset moved, to the Tools tab: " << leaves.changedToTools.text()
        << " (goal within " << changedGoal << " ms) "
        << verdict(leaves.changedToTools.max() <= changedGoal) << "\n";
    out << "    \"presets.dat\" written with the move: " << (leaves.changedWroteFile ? "yes" : "no")
        << " (goal yes) " << verdict(leaves.changedWroteFile) << "\n";
    out << "  back into the list, which fills its table: " << leaves.back.text() << "\n";
    out << "  heap memory that showing the list first took: "
        << QString::number(leaves.listMebibytes, 'f', 1) << " MiB; over " << referenceCount
        << " presets " << QString::number(reference.listMebibytes, 'f', 1) << " MiB\n";
    out << "  the save alone: " << leaves.save.text() << "; of it, writing and syncing the file "
        << leaves.file.text() << "\n";
    out << "  for comparison, encoding through a JSON object: building it " << leaves.build.text()
        << ", encoding it " << leaves.encode.text() << "\n";
    // A change that did not reach the file is a fault, not a slow figure.
    return leaves.changedWroteFile ? 0 : 1;
}
