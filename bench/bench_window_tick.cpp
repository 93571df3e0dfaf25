// One 25 ms device tick of the main window with five slots linked to simulated devices on
// loopback addresses, all connected and polling. Prints the CPU time of the tick itself over
// 2,000 ticks, as a share of the 25 ms between ticks (goal: under 2 %).
#include "threadclock.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr quint16 discoveryPort = 21150;
constexpr int measuredTicks = 2000;
constexpr double tickMilliseconds = 25.0;

} // namespace

int main(int argc, char *argv[])
{
    // The per-tick traces of the device layer would measure the terminal, not the tick.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);

    WindowFixture fixture(discoveryPort);
    if (!fixture.isValid()) {
        out << "no temporary home or fake ping\n";
        return 1;
    }
    fixture.seedEmptyStores();
    QList<Machine> records;
    QList<VeltoSimulator *> devices;
    for (int i = 0; i < MainWindow::deviceSlotCount; ++i) {
        const QString address = QStringLiteral("127.0.15.%1").arg(i + 1);
        records.append(WindowFixture::deviceRecord(QStringLiteral("40000001%1").arg(i),
                                                   QStringLiteral("Box %1").arg(i), address, true));
        auto *device = new VeltoSimulator(&application);
        device->setSerialNumber(4000000100u + quint32(i));
        if (!device->listen(QHostAddress(address))) {
            out << "cannot listen on " << address << " (run inside the test namespace)\n";
            return 1;
        }
        devices.append(device);
    }
    fixture.writeMachines(records);
    fixture.open();

    const auto allPolling = [&] {
        for (int k = 0; k < MainWindow::deviceSlotCount; ++k) {
            if (!fixture.probe.device(k).connected)
                return false;
        }
        return true;
    };
    if (!fixture.tickUntil(allPolling, 60000)) {
        out << "the five devices did not connect\n";
        return 1;
    }
    // Settle into steady polling before measuring.
    for (int i = 0; i < 200; ++i) {
        fixture.tick();
        QTest::qWait(2);
    }

    QList<double> costs;
    costs.reserve(measuredTicks);
    for (int i = 0; i < measuredTicks; ++i) {
        // Socket notifications come between ticks, as the event loop delivers them.
        QTest::qWait(2);
        const double before = threadCpuMilliseconds();
        fixture.probe.deviceTick();
        costs.append(threadCpuMilliseconds() - before);
    }
    const bool stillPolling = allPolling();

    double total = 0;
    for (double cost : costs)
        total += cost;
    std::sort(costs.begin(), costs.end());
    const double mean = total / measuredTicks;
    out << "window device tick, 5 slots polling simulated devices, " << measuredTicks << " ticks\n";
    out << QStringLiteral("  CPU per tick: mean %1 ms, median %2 ms, 99th percentile %3 ms, "
                          "max %4 ms\n")
                    .arg(mean, 0, 'f', 4)
                    .arg(costs.at(measuredTicks / 2), 0, 'f', 4)
                    .arg(costs.at(measuredTicks * 99 / 100), 0, 'f', 4)
                    .arg(costs.last(), 0, 'f', 4);
    out << QStringLiteral("  share of the 25 ms tick: %1 % (goal under 2 %)\n")
                    .arg(mean / tickMilliseconds * 100.0, 0, 'f', 3);
    out << "  all five still polling at the end: " << (stillPolling ? "yes" : "no") << "\n";
    fixture.close();
    return stillPolling ? 0 : 1;
}
