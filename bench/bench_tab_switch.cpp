// A tab switch that leaves the preset list over 10,000 General presets: leaving it writes the
// whole store ("presets.dat"). Timed from the switch until the events it leaves (layout and
// painting) are processed, to the Tools tab, which shows nothing, and to the preset editor,
// which shows one preset; goal within 50 ms. Beside it: the way back into the list, and the
// save alone taken apart into building the JSON object, encoding it and writing the file.
#include "largestores.h"
#include "windowfixture.h"

#include "mainwindow_p.h"
#include "storefile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr quint16 discoveryPort = 21153;
constexpr int presetCount = 10000;
constexpr int rounds = 7;
constexpr double goalMilliseconds = 50.0;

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

QString verdict(const Times &times)
{
    return times.max() <= goalMilliseconds ? QStringLiteral("ok") : QStringLiteral("MISSED");
}

} // namespace

int main(int argc, char *argv[])
{
    // One debug line per save would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);

    WindowFixture fixture(discoveryPort);
    if (!fixture.isValid()) {
        out << "no temporary home\n";
        return 1;
    }
    LargeStores::write(fixture, {presetCount, 0, 0, 0, 0});
    MainWindow *window = fixture.open();
    window->resize(1280, 800);
    window->show();
    switchTo(fixture, MainTab::Presets);

    Times toTools;
    Times toToolsHandler;
    Times toEditor;
    Times back;
    for (int round = 0; round < rounds; ++round) {
        toTools.values.append(switchTo(fixture, MainTab::Tools, &toToolsHandler));
        back.values.append(switchTo(fixture, MainTab::Presets));
        toEditor.values.append(switchTo(fixture, MainTab::Preset));
        back.values.append(switchTo(fixture, MainTab::Presets));
    }

    // The save alone, and its file part: the same bytes written and synced.
    Presets &store = fixture.probe.generalPresets();
    const QString path = fixture.dataFile(QStringLiteral("presets.dat"));
    const QByteArray bytes = readFileBytes(path);
    Times save;
    Times file;
    Times build;
    Times encode;
    for (int round = 0; round < rounds; ++round) {
        save.values.append(timed([&] { store.saveBase(); }));
        file.values.append(timed([&] { StoreFile::writeBytes(path, bytes); }));
        // The way through a JSON object, which the store's save no longer takes.
        QJsonObject json;
        build.values.append(timed([&] { store.writeDB(json); }));
        encode.values.append(timed([&] { StoreFile::encode(json); }));
    }
    const bool whole = fixture.readPresets(QStringLiteral("presets.dat")).size() == presetCount;

    out << "leaving the preset list over " << presetCount
        << " General presets, which saves the store; window 1280 x 800, " << rounds << " rounds\n";
    out << "  to the Tools tab: " << toTools.text() << " (goal within " << goalMilliseconds
        << " ms) " << verdict(toTools) << "\n";
    out << "    of it, the switch's handler: " << toToolsHandler.text() << "\n";
    out << "  to the preset editor: " << toEditor.text() << " (goal within " << goalMilliseconds
        << " ms) " << verdict(toEditor) << "\n";
    out << "  back into the list, which fills its table: " << back.text() << "\n";
    out << "  the save alone: " << save.text() << "; of it, writing and syncing the file "
        << file.text() << "\n";
    out << "  for comparison, encoding through a JSON object: building it " << build.text()
        << ", encoding it " << encode.text() << "\n";
    out << "  the store file whole afterwards: " << (whole ? "yes" : "no") << "\n";
    fixture.close();
    return whole ? 0 : 1;
}
