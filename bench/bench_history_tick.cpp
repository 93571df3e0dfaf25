// The 250 ms window tick on the client tab while the loaded client's history holds as many
// notes as the first argument says (10,000 when none is given), against the same tick over a
// history of 10 notes. Prints the CPU time of the tick over 40 ticks at an unchanged window size
// (goal: the same at any length of the history, within 1 ms) and of the one tick after the
// table was widened, which fits every row again (no goal: it runs once per change of size).
#include "largestores.h"
#include "threadclock.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTableWidget>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr quint16 discoveryPort = 21153;
constexpr int measuredTicks = 40;
constexpr int shortHistory = 10;
constexpr double goalMilliseconds = 1.0;

struct TickCosts
{
    double mean = 0;
    double worst = 0;
    double afterWidening = 0;
};

double timedTick(WindowFixture &fixture)
{
    const double before = threadCpuMilliseconds();
    fixture.windowTick();
    return threadCpuMilliseconds() - before;
}

TickCosts measure(int noteCount)
{
    WindowFixture fixture(discoveryPort);
    const Client client = WindowFixture::client(QStringLiteral("Anna"));
    fixture.seedEmptyStores();
    fixture.writeClients({client});
    QStringList notes;
    for (int i = 0; i < noteCount; ++i)
        notes.append(QStringLiteral("Session %1: went well,\nsame program next time.").arg(i));
    fixture.writeHistory(client, notes);
    fixture.open();
    fixture.switchTab(1);
    auto *table = fixture.child<QTableWidget>("tableWidget_clientHistory");
    table->resize(800, 400);
    // The first tick after the size was set fits the rows; the measured ones follow it.
    fixture.windowTick();

    TickCosts costs;
    for (int i = 0; i < measuredTicks; ++i) {
        const double cost = timedTick(fixture);
        costs.mean += cost / measuredTicks;
        costs.worst = std::max(costs.worst, cost);
    }
    table->resize(1000, 400);
    costs.afterWidening = timedTick(fixture);
    fixture.close();
    return costs;
}

} // namespace

int main(int argc, char *argv[])
{
    // The per-record debug lines of the seeding would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);

    const int noteCount = LargeStores::sizeArgument(argc, argv);
    const TickCosts small = measure(shortHistory);
    const TickCosts large = measure(noteCount);
    const auto line = [&out](int notes, const TickCosts &costs) {
        out << QStringLiteral(
                       "  %1 notes: mean %2 ms, worst %3 ms; the tick after widening %4 ms\n")
                        .arg(notes)
                        .arg(costs.mean, 0, 'f', 3)
                        .arg(costs.worst, 0, 'f', 3)
                        .arg(costs.afterWidening, 0, 'f', 1);
    };
    out << "window tick on the client tab, CPU per tick over " << measuredTicks
        << " ticks at an unchanged size\n";
    line(shortHistory, small);
    line(noteCount, large);
    const double growth = large.mean - small.mean;
    out << QStringLiteral("  growth with the history: %1 ms (goal within %2 ms) %3\n")
                    .arg(growth, 0, 'f', 3)
                    .arg(goalMilliseconds, 0, 'f', 0)
                    .arg(growth <= goalMilliseconds ? QStringLiteral("ok")
                                                    : QStringLiteral("MISSED"));
    return 0;
}
