// The whole application with five simulated devices, in real time and through the window's
// own widgets: discovery, registration and automatic connection of all five, a two-item run on
// each, one device muted mid-run and one restarted, and what the runs leave in the client's
// history, the device logs and "machines.dat".

#include "../device/veltorig.h"
#include "mainwindow_p.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <array>

namespace {

constexpr quint16 discoveryPort = 21200;
constexpr int deviceCount = 5;
constexpr quint32 firstSerial = 4000002002u;
// The devices by their place here: the one muted mid-run and the one restarted.
constexpr int muted = 2;
constexpr int restarted = 4;

QString addressOf(int device)
{
    return QStringLiteral("127.0.20.%1").arg(2 + device);
}

QString serialOf(int device)
{
    return QString::number(firstSerial + quint32(device));
}

// What a whole run of the program "Duo" leaves in a device's log.
const QStringList wholeRun = {QStringLiteral("Request transmit, preset time:123"),
                              QStringLiteral("Preset lf:4400"), QStringLiteral("Preset lf:5500"),
                              QStringLiteral("Stop transmit")};

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fiveDevices();

private:
    bool runUntil(const std::function<bool()> &condition, int timeoutMilliseconds)
    {
        return pace->runUntil(condition, timeoutMilliseconds);
    }
    void startDevice(int device);
    Ui::MainWindow *ui() const { return fixture->probe.ui(); }
    void clickTab(int index) { QVERIFY(Operator::clickTab(ui()->MainPage, index)); }
    void selectDevice(int device);
    // Selects the device, sends "Duo" to its work list and starts it, then keeps the device
    // selected until it is on air: only then does its run go on without the selection.
    void runOn(int device);

    int rowOf(int device) const;
    int slotOf(int device) const;
    Velto &deviceObject(int device) { return fixture->probe.device(slotOf(device)); }
    Sequencer &sequencerOf(int device) { return fixture->probe.sequencer(slotOf(device)); }
    bool linked(int device)
    {
        const Velto &velto = deviceObject(device);
        // Its connection sequence has reached status polling on the link it has now.
        return velto.connected && !velto.connecting && velto.tcpConnected;
    }
    bool runEnded(int device)
    {
        return sequencerOf(device).getState() == S_IDLE
                && simulators[device]->onAirLfs() == QList<quint32>({4400, 5500})
                && simulators[device]->mode() == VeltoSimulator::Mode::Ready;
    }

    std::unique_ptr<WindowFixture> fixture;
    std::array<std::unique_ptr<VeltoSimulator>, deviceCount> simulators;
    std::unique_ptr<TimerPace> pace;
    Client anna;
};

void TestEndToEnd::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    fixture->seedEmptyStores();
    pace = std::make_unique<TimerPace>(*fixture);
}

void TestEndToEnd::cleanup()
{
    pace.reset();
    fixture.reset();
    for (auto &simulator : simulators)
        simulator.reset();
}

void TestEndToEnd::startDevice(int device)
{
    auto simulator = std::make_unique<VeltoSimulator>();
    simulator->setSerialNumber(firstSerial + quint32(device));
    QVERIFY(simulator->listen(QHostAddress(addressOf(device))));
    QVERIFY(simulator->startAnnouncing(false, discoveryPort));
    simulators[device] = std::move(simulator);
}

int TestEndToEnd::rowOf(int device) const
{
    const Machines &registry = fixture->probe.registry();
    for (int row = 0; row < registry.count; ++row) {
        if (registry.items.at(row).getSNText() == serialOf(device))
            return row;
    }
    return -1;
}

int TestEndToEnd::slotOf(int device) const
{
    const int row = rowOf(device);
    return row < 0 ? -1 : fixture->probe.registry().items.at(row).getIndexTable();
}

void TestEndToEnd::selectDevice(int device)
{
    clickTab(MainTab::Devices);
    QVERIFY(Operator::clickRow(ui()->tableWidget_machinesSelection, rowOf(device)));
    QCOMPARE(fixture->probe.selectedMachineRow(), rowOf(device));
    // The next device tick takes the selection (the buttons that follow the selected device).
    QVERIFY(runUntil([] { return true; }, 1000));
}

void TestEndToEnd::runOn(int device)
{
    selectDevice(device);
    clickTab(MainTab::Programs);
    QVERIFY(Operator::clickRow(ui()->tableWidget_programSelection, 0));
    QVERIFY(Operator::click(ui()->pushButton_programSelection_toWork));
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Work));
    QCOMPARE(ui()->label_programName->text(), QStringLiteral("Duo.v.2"));
    QCOMPARE(ui()->tableWidget_work->rowCount(), 2);
    fixture->windowTick();
    QVERIFY(Operator::click(ui()->pushButton_work_start));
    Sequencer &sequencer = sequencerOf(device);
    QVERIFY(sequencer.transmitting);
    QVERIFY2(runUntil([&] { return sequencer.getState() == S_SEND_LF; }, 20000),
             qPrintable(serialOf(device)));
    fixture->windowTick();
    QVERIFY(!ui()->pushButton_work_start->isEnabled());
    QVERIFY(ui()->pushButton_work_stop->isEnabled());
}

void TestEndToEnd::fiveDevices()
{
    QElapsedTimer wallTime;
    wallTime.start();
    anna = fixture->writeDuoRun();
    fixture->writeSettings([](Settings &settings) { settings.setProgramsGenuine(true); });
    for (int device = 0; device < deviceCount; ++device)
        startDevice(device);

    MainWindow *window = fixture->open();
    window->resize(1400, 900);
    // The offscreen platform says it cannot pass on the window's size limits each time they
    // change: at the first show and as tabs with other limits are first shown.
    MessageCatcher sizeHints(QRegularExpression(QStringLiteral("propagateSizeHints")));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Machines &registry = fixture->probe.registry();

    // Each announces itself and is registered with automatic connection, then connected.
    QVERIFY(runUntil(
            [&] {
                if (registry.count < deviceCount)
                    return false;
                for (int device = 0; device < deviceCount; ++device) {
                    if (slotOf(device) < 0 || !linked(device))
                        return false;
                }
                return true;
            },
            30000));
    QCOMPARE(registry.count, deviceCount);
    QSet<int> slotIndexes;
    for (int device = 0; device < deviceCount; ++device) {
        const Machine &record = registry.items.at(rowOf(device));
        QCOMPARE(record.getNiNameText(), serialOf(device));
        QCOMPARE(record.getIPText(), addressOf(device));
        QCOMPARE(record.getSelectedIPText(), addressOf(device));
        QVERIFY(record.getAutoconnect());
        slotIndexes.insert(record.getIndexTable());
    }
    QCOMPARE(slotIndexes, QSet<int>({0, 1, 2, 3, 4}));

    // One device is switched off and on again: a new simulator on the same address. Its old
    // link is polled once more before the watchdog reconnects it to the new one.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Link \"%1\" : not connected, frame not sent")
                                            .arg(addressOf(restarted))));
    const int restartedRow = rowOf(restarted);
    const int restartedSlot = slotOf(restarted);
    simulators[restarted].reset();
    startDevice(restarted);

    // One device starts its run and goes silent once it is on air. Its link is dropped by the
    // watchdog while the others start theirs, one after another, side by side; the window tick
    // that shows its "Disconnected" ends its run at once and shows "--" as remaining time.
    const QString disconnected = QStringLiteral("Velto %1 Disconnected ").arg(serialOf(muted));
    bool disconnectShown = false;
    pace->afterWindowTick = [&] {
        if (disconnectShown || !fixture->probe.veltoInfoLabel()->text().contains(disconnected))
            return;
        disconnectShown = true;
        QCOMPARE(ui()->label_work_remainingTime->text(), QStringLiteral("--"));
        QCOMPARE(sequencerOf(muted).getState(), int(S_IDLE));
        QVERIFY(!sequencerOf(muted).transmitting);
        // It speaks again, in time for the watchdog's reconnection.
        simulators[muted]->setMuted(false);
    };
    runOn(muted);
    simulators[muted]->setMuted(true);
    for (int device = 0; device < deviceCount; ++device) {
        if (device != restarted && device != muted)
            runOn(device);
    }
    // The watchdog counts device ticks, which a loaded machine spaces further apart.
    QVERIFY(runUntil([&] { return disconnectShown; }, 60000));
    pace->afterWindowTick = nullptr;
    // The run's second item never came (what a reconnection sends while it is still on air
    // may follow the first).
    QCOMPARE(simulators[muted]->onAirLfs().value(0), 4400u);
    QVERIFY(!simulators[muted]->onAirLfs().contains(5500u));

    // The restarted device is back by now, under its old record; it runs too.
    QVERIFY(runUntil([&] { return linked(restarted); }, 60000));
    QCOMPARE(registry.count, deviceCount);
    QCOMPARE(rowOf(restarted), restartedRow);
    QCOMPARE(slotOf(restarted), restartedSlot);
    QCOMPARE(simulators[restarted]->received(0x08).size(), 1);
    runOn(restarted);

    // The muted device is reconnected. It is still on air with no run of ours behind it, since
    // nothing was sent to it when its link dropped: Start waits, Stop ends that transmission,
    // and then Start is offered again and runs the program anew.
    QVERIFY(runUntil([&] { return linked(muted); }, 60000));
    selectDevice(muted);
    clickTab(MainTab::Work);
    QVERIFY(runUntil([&] { return deviceObject(muted).getStatus() & Velto::statusOsc; }, 5000));
    fixture->windowTick();
    QVERIFY(!ui()->pushButton_work_start->isEnabled());
    QVERIFY(Operator::click(ui()->pushButton_work_stop));
    QVERIFY(runUntil([&] { return simulators[muted]->mode() == VeltoSimulator::Mode::Ready; },
                     5000));
    QVERIFY(runUntil([&] { return ui()->pushButton_work_start->isEnabled(); }, 5000));
    QCOMPARE(simulators[muted]->received(0x38, 3).size(), 1);
    simulators[muted]->clearLog();
    runOn(muted);

    // Every run ends: two minutes of items, then the stop; each device back to ready.
    QVERIFY(runUntil(
            [&] {
                for (int device = 0; device < deviceCount; ++device) {
                    if (!runEnded(device))
                        return false;
                }
                return true;
            },
            240000));
    for (int device = 0; device < deviceCount; ++device) {
        QCOMPARE(simulators[device]->received(0x08).last().field(1, 2), 123u);
        QCOMPARE(simulators[device]->received(0x38, 3).size(), 1);
        QVERIFY(!sequencerOf(device).transmitting);
    }
    clickTab(MainTab::Work);
    fixture->windowTick();
    QVERIFY(ui()->pushButton_work_start->isEnabled());

    // Each device's log tells its run; the muted one's the lost link, the new one, the stop of
    // the transmission left behind and the run after it; the restarted one's the new link
    // before its run.
    for (int device = 0; device < deviceCount; ++device) {
        const QStringList log = logLines(*registry.items[rowOf(device)].getLogs());
        QStringList wanted = {QStringLiteral("Try to connect"), QStringLiteral("Connecting"),
                              QStringLiteral("Connected")};
        const QStringList reconnected = {QStringLiteral("Lost connection disconnected"),
                                         QStringLiteral("Try to connect"),
                                         QStringLiteral("Connecting"), QStringLiteral("Connected")};
        if (device == restarted)
            wanted += reconnected;
        if (device == muted)
            wanted += QStringList{QStringLiteral("Request transmit, preset time:123"),
                                  QStringLiteral("Preset lf:4400")}
                    + reconnected + QStringList{QStringLiteral("Stop transmit")};
        wanted += wholeRun;
        QVERIFY2(inOrder(log, wanted),
                 qPrintable(serialOf(device) + QLatin1Char('\n') + log.join(QLatin1Char('\n'))));
    }

    // The client's history holds the six runs, newest first, above the first note.
    constexpr int runs = deviceCount + 1;
    History history = fixture->readHistory(anna);
    QCOMPARE(history.notes.count, runs * 3 + 1);
    for (int run = 0; run < runs; ++run) {
        const Note &program = history.notes.items.at(run * 3);
        QCOMPARE(program.getTypeInt(), int(RecordType::Program));
        QCOMPARE(program.getNameText(), QStringLiteral("Duo"));
        QCOMPARE(program.getVersionInt(), 2);
        QCOMPARE(program.getColorInt(), int(NoteColor::StartedProgram));
        for (int item = 0; item < 2; ++item) {
            const Note &note = history.notes.items.at(run * 3 + 1 + item);
            QCOMPARE(note.getTypeInt(), int(RecordType::PresetNote));
            QCOMPARE(note.getNameText(),
                     item == 0 ? QStringLiteral("Alpha") : QStringLiteral("Beta"));
            QCOMPARE(note.getVariableText(),
                     item == 0 ? QStringLiteral("4400") : QStringLiteral("5500"));
            QCOMPARE(note.getWorkTimeInt(), 1);
            QCOMPARE(note.getColorInt(), int(NoteColor::StartedPreset));
        }
    }
    QCOMPARE(history.notes.items.last().getNoteText(), QStringLiteral("first visit"));

    // Closed: "machines.dat" holds the five devices with their work lists and logs.
    fixture->close();
    Machines stored;
    stored.initBase(fixture->dataPath());
    QVERIFY(stored.readBase());
    QCOMPARE(stored.count, deviceCount);
    QSet<QString> serials;
    QSet<int> storedSlots;
    for (Machine &record : stored.items) {
        serials.insert(record.getSNText());
        storedSlots.insert(record.getIndexTable());
        QVERIFY(record.getAutoconnect());
        Work *work = record.getWork();
        QCOMPARE(work->getProgramNameText(), QStringLiteral("Duo"));
        QCOMPARE(work->getProgramVersionInt(), 2);
        QCOMPARE(work->getProgramDatabaseInt(), int(PresetType::General));
        QCOMPARE(work->count, 2);
        QCOMPARE(work->items.at(0).getNameText(), QStringLiteral("Alpha"));
        QCOMPARE(work->items.at(0).getVariableText(), QStringLiteral("4400"));
        QCOMPARE(work->items.at(1).getNameText(), QStringLiteral("Beta"));
        QCOMPARE(work->items.at(1).getVariableText(), QStringLiteral("5500"));
        for (const WorkItem &item : std::as_const(work->items)) {
            QCOMPARE(item.getWorkTimeInt(), 1);
            QCOMPARE(item.getDatabaseInt(), int(PresetType::General));
        }
        QVERIFY2(inOrder(logLines(*record.getLogs()), wholeRun), qPrintable(record.getSNText()));
    }
    QCOMPARE(storedSlots, slotIndexes);
    QSet<QString> expected;
    for (int device = 0; device < deviceCount; ++device)
        expected.insert(serialOf(device));
    QCOMPARE(serials, expected);
    qDebug().noquote() << QStringLiteral("five devices, six runs: %1 s")
                                  .arg(wallTime.elapsed() / 1000.0, 0, 'f', 1);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
