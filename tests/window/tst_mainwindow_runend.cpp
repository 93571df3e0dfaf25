// How the window ends a run against a simulated device: whatever ends the window or stops it
// following the run sends the device its stop first; a device that leaves the air ends the run
// at once; a stop that waits for its link is shown; a device on air keeps what it transmits
// when it is linked; a Connect right after a Disconnect is served.

#include "../device/veltorig.h"
#include "announcer.h"
#include "mainwindow_p.h"
#include "platformwarnings.h"
#include "startup.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <csignal>

namespace {

constexpr quint16 discoveryPort = 21221;
// How the window is ended in a row: destroyed as main does after its event loop, or the loop
// ended first by the close button or by a signal (its number).
constexpr int windowDestroyed = 0;
constexpr int closeButton = -1;

QString addressOf(int last)
{
    return QStringLiteral("127.0.23.%1").arg(last);
}

const QStringList stop = {QStringLiteral("command 3")};

} // namespace

class TestMainWindowRunEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void endingTheWindowStopsTheRun_data();
    void endingTheWindowStopsTheRun();
    void restoreStopsTheRun();
    void leavingTheRecordStopsTheRun_data();
    void leavingTheRecordStopsTheRun();
    void hvOffEndsTheRunAtOnce();
    void hvOffOfADeviceNotSelected();
    void hvOffWhileWarmingEndsTheRun();
    void stopPendingWhileTheLinkIsDown();
    void stopPendingOutlivesTheRecord_data();
    void stopPendingOutlivesTheRecord();
    void stopPendingAtARestoreIsNamedAtTheClose();
    void deviceOnAirAtStartKeepsItsLf();
    void stopDuringTheFirstConnection_data();
    void stopDuringTheFirstConnection();
    void connectRightAfterDisconnect();

private:
    // The presets Alpha (4400 Hz) and Beta (5500 Hz) of one minute, the program Duo of both,
    // the client Anna, and the device records.
    void seed(const QList<Machine> &records);
    static Machine record(int last, bool autoconnect = true)
    {
        return WindowFixture::deviceRecord(QString::number(4000002300u + quint32(last)),
                                           QStringLiteral("Box %1").arg(last), addressOf(last),
                                           autoconnect);
    }
    bool linked(int k)
    {
        const Velto &velto = fixture->probe.device(k);
        return velto.connected && !velto.connecting && velto.tcpConnected;
    }
    // Duo to the selected device's work list and Start, then device ticks until the device is
    // on air with the first LF.
    bool runOnAir(VeltoSimulator &device, int k);
    // The one record `last` with its device listening, the window open and linked to it, Duo on
    // its work list and Start pressed.
    bool startOn(VeltoSimulator &device, int last);
    // Device ticks at the timer's pace until slot 0's run ends, at most limit milliseconds: how
    // long it went on after the device was first seen in the mode, or -1 if it never was.
    qint64 runUntilIdle(VeltoSimulator &device, VeltoSimulator::Mode mode, int limit);
    // The run's link drops and Stop is pressed: the stop waits for the link.
    bool stopWhileTheLinkIsDown(VeltoSimulator &device);
    // Runs the event loop until something quits it; false after ten seconds.
    static bool runEventLoop();
    QPushButton *start() const { return fixture->child<QPushButton>("pushButton_work_start"); }
    QPushButton *stopButton() const { return fixture->child<QPushButton>("pushButton_work_stop"); }
    QStringList storedLog(int row) const;

    std::unique_ptr<WindowFixture> fixture;
    // The item time stands still unless a test moves it.
    DrivenClock clock;
};

void TestMainWindowRunEnd::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    fixture->seedEmptyStores();
}

void TestMainWindowRunEnd::cleanup()
{
    fixture.reset();
}

void TestMainWindowRunEnd::seed(const QList<Machine> &records)
{
    fixture->writeDuoRun();
    fixture->writeMachines(records);
}

bool TestMainWindowRunEnd::runOnAir(VeltoSimulator &device, int k)
{
    if (!fixture->tickUntil([&] { return linked(k); }, 30000))
        return false;
    Sequencer &sequencer = fixture->probe.sequencer(k);
    sequencer.setClock(&clock);
    fixture->probe.showProgramList(true);
    fixture->probe.programToWork(0);
    fixture->switchTab(MainTab::Work);
    fixture->windowTick();
    if (!start()->isEnabled())
        return false;
    start()->click();
    return fixture->tickUntil(
            [&] { return sequencer.getState() == S_SEND_LF && !device.onAirLfs().isEmpty(); });
}

bool TestMainWindowRunEnd::stopWhileTheLinkIsDown(VeltoSimulator &device)
{
    device.dropClient();
    if (!fixture->tickUntil([&] { return !fixture->probe.device(0).tcpConnected; }))
        return false;
    fixture->windowTick();
    if (fixture->probe.sequencer(0).getState() != S_IDLE || !stopButton()->isEnabled())
        return false;
    stopButton()->click();
    return fixture->probe.device(0).stopPending();
}

bool TestMainWindowRunEnd::runEventLoop()
{
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    limit.start(10000);
    QCoreApplication::exec();
    return !timedOut;
}

QStringList TestMainWindowRunEnd::storedLog(int row) const
{
    Machines stored;
    stored.initBase(fixture->dataPath());
    stored.readBase();
    return row < stored.count ? logLines(*stored.items[row].getLogs()) : QStringList();
}

void TestMainWindowRunEnd::endingTheWindowStopsTheRun_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("the window destroyed") << windowDestroyed;
    QTest::newRow("close button") << closeButton;
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestMainWindowRunEnd::endingTheWindowStopsTheRun()
{
    QFETCH(int, ending);
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    QVERIFY(device.listen(QHostAddress(addressOf(2))));
    seed({record(2)});
    MainWindow *window = fixture->open();
    QVERIFY(runOnAir(device, 0));
    const qsizetype mark = receivedCount(device);

    if (ending == closeButton) {
        expectSizeHintsWarning();
        window->show();
        QTimer::singleShot(0, window, &QWidget::close);
        QVERIFY(runEventLoop());
    } else if (ending != windowDestroyed) {
        // As main watches for them: the signal quits the event loop.
        Startup::TerminationSignals watch;
        QVERIFY(watch.isActive());
        QTimer::singleShot(0, [ending] { ::raise(ending); });
        QVERIFY(runEventLoop());
        QCOMPARE(watch.receivedSignal(), ending);
    }
    // The close-time saving: the stop is written before the window goes, within the close's
    // bounded wait.
    QElapsedTimer closing;
    closing.start();
    fixture->close();
    QVERIFY2(closing.elapsed() < 2500, qPrintable(QString::number(closing.elapsed())));

    QTRY_COMPARE(requestFrames(device, mark), stop);
    QTRY_COMPARE(device.mode(), VeltoSimulator::Mode::Ready);
    // Nothing after it: the later items' LFs never come.
    QTest::qWait(100);
    QCOMPARE(requestFrames(device, mark), stop);
    QCOMPARE(device.onAirLfs(), QList<quint32>({4400}));
    // The device's log in "machines.dat" holds the stop.
    const QStringList log = storedLog(0);
    QVERIFY2(inOrder(log, {QStringLiteral("Preset lf:4400"), QStringLiteral("Stop transmit")}),
             qPrintable(log.join(QLatin1Char('\n'))));
}

void TestMainWindowRunEnd::restoreStopsTheRun()
{
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    QVERIFY(device.listen(QHostAddress(addressOf(3))));
    seed({record(3)});
    fixture->open();
    const QString backup = fixture->home.path() + QStringLiteral("/before.bkp");
    fixture->probe.answerFileDialogs(backup);
    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), "on_pushButton_backup_clicked"));
    QVERIFY(QFile::exists(backup));
    QVERIFY(runOnAir(device, 0));
    const qsizetype mark = receivedCount(device);

    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), "on_pushButton_restore_clicked"));
    QCOMPARE(fixture->probe.sequencer(0).getState(), int(S_IDLE));
    QTRY_COMPARE(requestFrames(device, mark), stop);
    QTRY_COMPARE(device.mode(), VeltoSimulator::Mode::Ready);
}

void TestMainWindowRunEnd::leavingTheRecordStopsTheRun_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Delete") << QStringLiteral("pushButton_workDelete");
    QTest::newRow("Fluch table") << QStringLiteral("pushButton_machinesFluschTable");
    QTest::newRow("Del Unresponsive") << QStringLiteral("pushButton_machinesDelUnresposive");
    QTest::newRow("a sixth device") << QString();
}

void TestMainWindowRunEnd::leavingTheRecordStopsTheRun()
{
    QFETCH(QString, action);
    const bool sixth = action.isEmpty();
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    QVERIFY(device.listen(QHostAddress(addressOf(4))));
    // With five records, the running one last: a sixth device's record drops it.
    QList<Machine> records;
    if (sixth) {
        for (int last = 30; last < 34; ++last)
            records.append(record(last, false));
    }
    records.append(record(4));
    // Not heard for long: "Del Unresponsive" takes it.
    records.last().setLastConnectedText(QStringLiteral("01.01.2020 10:00:00"));
    const int row = int(records.size()) - 1;
    seed(records);
    fixture->open();
    fixture->probe.machineRowCursor() = row;
    QVERIFY(runOnAir(device, row));
    const qsizetype mark = receivedCount(device);
    const int stopsBefore = int(device.received(0x38, 3).size());

    Announcer newcomer(QHostAddress(addressOf(40)));
    if (sixth) {
        newcomer.setTarget(QHostAddress::LocalHost, discoveryPort);
        newcomer.setSerialText(QStringLiteral("4000002340"));
        QVERIFY(newcomer.announce());
        QVERIFY(fixture->tickUntil([&] {
            return fixture->probe.registry().items.at(0).getSNText()
                    == QStringLiteral("4000002340");
        }));
    } else {
        fixture->switchTab(MainTab::Devices);
        fixture->child<QPushButton>(qPrintable(action))->click();
    }
    QCOMPARE(fixture->probe.sequencer(row).getState(), int(S_IDLE));
    QTRY_COMPARE(requestFrames(device, mark), stop);
    QTRY_COMPARE(device.mode(), VeltoSimulator::Mode::Ready);
    fixture->tick(40);
    QCOMPARE(int(device.received(0x38, 3).size()), stopsBefore + 1);
    QCOMPARE(requestFrames(device, mark), stop);
}

bool TestMainWindowRunEnd::startOn(VeltoSimulator &device, int last)
{
    if (!device.listen(QHostAddress(addressOf(last))))
        return false;
    seed({record(last)});
    fixture->open();
    if (!fixture->tickUntil([&] { return linked(0); }, 30000))
        return false;
    fixture->probe.sequencer(0).setClock(&clock);
    fixture->probe.showProgramList(true);
    fixture->probe.programToWork(0);
    fixture->switchTab(MainTab::Work);
    fixture->windowTick();
    start()->click();
    return true;
}

qint64 TestMainWindowRunEnd::runUntilIdle(VeltoSimulator &device, VeltoSimulator::Mode mode,
                                          int limit)
{
    const Sequencer &sequencer = fixture->probe.sequencer(0);
    QElapsedTimer sinceMode;
    QElapsedTimer elapsed;
    elapsed.start();
    while (sequencer.getState() != S_IDLE && elapsed.elapsed() < limit) {
        fixture->tick();
        if (!sinceMode.isValid() && device.mode() == mode)
            sinceMode.start();
        QTest::qWait(25);
    }
    return sinceMode.isValid() ? sinceMode.elapsed() : -1;
}

void TestMainWindowRunEnd::hvOffEndsTheRunAtOnce()
{
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    // HV goes one second into the run.
    device.setHvDropMilliseconds(1000);
    QVERIFY(startOn(device, 5));

    // Device ticks at the timer's pace, and no window tick: what the Work tab shows comes from
    // the device tick that ended the run.
    const Sequencer &sequencer = fixture->probe.sequencer(0);
    const qint64 onAir = runUntilIdle(device, VeltoSimulator::Mode::OnAir, 20000);
    QVERIFY(onAir >= 0);
    QCOMPARE(sequencer.getState(), int(S_IDLE));
    QVERIFY2(onAir < 2000, qPrintable(QString::number(onAir)));
    QVERIFY(!sequencer.transmitting);
    QVERIFY(start()->isEnabled());
    QVERIFY(!stopButton()->isEnabled());
    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    QCOMPARE(
            fixture->probe.hintLabel()->text(),
            QStringLiteral("Velto Box 5: HV off, the device left the air and the run was stopped"));
    QVERIFY(logLines(*fixture->probe.registry().items[0].getLogs())
                    .contains(QStringLiteral(
                            "HV off, the transmission ended without a stop: Status: Ready")));
    // The device is sent its stop all the same.
    QVERIFY(fixture->tickUntil([&] { return !device.received(0x38, 3).isEmpty(); }));
}

void TestMainWindowRunEnd::hvOffOfADeviceNotSelected()
{
    VeltoSimulator running;
    VeltoSimulator other;
    running.setWarmUpMilliseconds(0);
    QVERIFY(running.listen(QHostAddress(addressOf(6))));
    QVERIFY(other.listen(QHostAddress(addressOf(7))));
    seed({record(6), record(7)});
    fixture->open();
    QVERIFY(fixture->tickUntil([&] { return linked(1); }, 30000));
    QVERIFY(runOnAir(running, 0));
    fixture->tick(30);

    // The other device is selected: the running one's status snapshot is no longer taken.
    fixture->probe.machineRowCursor() = 1;
    fixture->tick();
    const Velto &velto = fixture->probe.device(0);
    QVERIFY(velto.checkTransmitting());
    running.setHvDropMilliseconds(0);
    const Sequencer &sequencer = fixture->probe.sequencer(0);
    // A status request goes out every 20 ticks on air; the run ends with its answer, which
    // the ticks here give a few milliseconds to come.
    for (int tick = 0; tick < 25 && sequencer.getState() != S_IDLE; ++tick) {
        fixture->tick();
        QTest::qWait(5);
    }
    QCOMPARE(sequencer.getState(), int(S_IDLE));
    QCOMPARE(
            fixture->probe.hintLabel()->text(),
            QStringLiteral("Velto Box 6: HV off, the device left the air and the run was stopped"));
    // Its snapshot is still the one it had when it was last selected.
    QVERIFY(velto.checkTransmitting());
    QVERIFY(fixture->tickUntil([&] { return !running.received(0x38, 3).isEmpty(); }));
}

void TestMainWindowRunEnd::hvOffWhileWarmingEndsTheRun()
{
    VeltoSimulator device;
    // HV goes half a second into a warm-up that would take a minute: the oscillator never runs.
    device.setWarmUpMilliseconds(60000);
    device.setWarmUpHvDropMilliseconds(500);
    QVERIFY(startOn(device, 13));

    const Sequencer &sequencer = fixture->probe.sequencer(0);
    const qint64 warming = runUntilIdle(device, VeltoSimulator::Mode::WarmingUp, 10000);
    QVERIFY(warming >= 0);
    QCOMPARE(sequencer.getState(), int(S_IDLE));
    QVERIFY2(warming < 2500, qPrintable(QString::number(warming)));
    QVERIFY(!sequencer.transmitting);
    QVERIFY(start()->isEnabled());
    QVERIFY(!stopButton()->isEnabled());
    QCOMPARE(fixture->probe.hintLabel()->text(),
             QStringLiteral(
                     "Velto Box 13: HV off, the device left the air and the run was stopped"));
    QVERIFY(logLines(*fixture->probe.registry().items[0].getLogs())
                    .contains(QStringLiteral(
                            "HV off, the transmission ended without a stop: Status: Ready")));
    QVERIFY(fixture->tickUntil([&] { return !device.received(0x38, 3).isEmpty(); }));
    // The item's LF was never sent on air.
    QVERIFY(device.onAirLfs().isEmpty());
}

void TestMainWindowRunEnd::stopPendingWhileTheLinkIsDown()
{
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    QVERIFY(device.listen(QHostAddress(addressOf(8))));
    seed({record(8)});
    fixture->open();
    QVERIFY(runOnAir(device, 0));
    const qsizetype mark = receivedCount(device);
    Velto &velto = fixture->probe.device(0);
    QLabel *remaining = fixture->child<QLabel>("label_work_remainingTime");

    // The device object writes to the closed link until its watchdog reconnects.
    MessageCatcher unsent(QRegularExpression(QStringLiteral("not connected, frame not sent")));
    device.dropClient();
    QVERIFY(fixture->tickUntil([&] { return !velto.tcpConnected; }));
    fixture->windowTick();
    QCOMPARE(fixture->probe.sequencer(0).getState(), int(S_IDLE));
    QVERIFY(stopButton()->isEnabled());
    stopButton()->click();
    fixture->windowTick();
    QCOMPARE(remaining->text(), QStringLiteral("Stop pending"));

    // Back on its link and still on air, the device gets the stop; the label shows its time
    // again.
    QVERIFY(fixture->tickUntil([&] { return !device.received(0x38, 3).isEmpty(); }, 30000));
    QCOMPARE(requestFrames(device, mark), stop);
    QTRY_COMPARE(device.mode(), VeltoSimulator::Mode::Ready);
    QVERIFY(fixture->tickUntil([&] { return remaining->text() != QStringLiteral("Stop pending"); }));
    fixture->windowTick();
    QVERIFY(remaining->text() != QStringLiteral("Stop pending"));
}

void TestMainWindowRunEnd::stopPendingOutlivesTheRecord_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Delete") << QStringLiteral("pushButton_workDelete");
    QTest::newRow("Fluch table") << QStringLiteral("pushButton_machinesFluschTable");
    QTest::newRow("Del Unresponsive") << QStringLiteral("pushButton_machinesDelUnresposive");
}

void TestMainWindowRunEnd::stopPendingOutlivesTheRecord()
{
    QFETCH(QString, action);
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    device.setSerialNumber(4000002311u);
    QVERIFY(device.listen(QHostAddress(addressOf(11))));
    QList<Machine> records = {record(11)};
    // Not heard for long: "Del Unresponsive" takes it.
    records.last().setLastConnectedText(QStringLiteral("01.01.2020 10:00:00"));
    seed(records);
    fixture->open();
    QVERIFY(runOnAir(device, 0));
    const qsizetype mark = receivedCount(device);
    MessageCatcher unsent(QRegularExpression(QStringLiteral("not connected, frame not sent")));
    QVERIFY(stopWhileTheLinkIsDown(device));

    // The record goes while its device cannot be told; the device, still on air, announces
    // itself again and is registered anew.
    fixture->switchTab(MainTab::Devices);
    fixture->child<QPushButton>(qPrintable(action))->click();
    QCOMPARE(fixture->probe.registry().count, 0);
    QVERIFY(device.startAnnouncing(false, discoveryPort));
    QVERIFY(fixture->tickUntil([&] { return fixture->probe.registry().count == 1; }, 10000));
    QVERIFY(fixture->tickUntil([&] { return !device.received(0x38, 3).isEmpty(); }, 30000));
    QCOMPARE(requestFrames(device, mark), stop);
    QTRY_COMPARE(device.mode(), VeltoSimulator::Mode::Ready);
}

void TestMainWindowRunEnd::stopPendingAtARestoreIsNamedAtTheClose()
{
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    device.setSerialNumber(4000002312u);
    QVERIFY(device.listen(QHostAddress(addressOf(12))));
    seed({record(12)});
    fixture->open();
    const QString backup = fixture->home.path() + QStringLiteral("/before.bkp");
    fixture->probe.answerFileDialogs(backup);
    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), "on_pushButton_backup_clicked"));
    QVERIFY(runOnAir(device, 0));
    MessageCatcher unsent(QRegularExpression(QStringLiteral("not connected, frame not sent")));
    QVERIFY(stopWhileTheLinkIsDown(device));

    // The restore lets the slots go, and the close that follows it cannot send the stop: it
    // says so.
    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), "on_pushButton_restore_clicked"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                                 "4000002312 : the link is down, the stop could not be sent")));
    fixture->close();
    QCOMPARE(device.mode(), VeltoSimulator::Mode::OnAir);
}

void TestMainWindowRunEnd::deviceOnAirAtStartKeepsItsLf()
{
    // Another controller left the device on air; it announces so before any link.
    VeltoSimulator device;
    device.transmitAlone(7000, 600);
    device.setSerialNumber(4000002309u);
    QVERIFY(device.listen(QHostAddress(addressOf(9))));
    QVERIFY(device.startAnnouncing(false, discoveryPort));
    fixture->open();
    QVERIFY(fixture->tickUntil([&] { return fixture->probe.registry().count == 1; }, 10000));
    QVERIFY(fixture->tickUntil([&] { return linked(0); }, 30000));
    fixture->tick(20);

    // The device ticks here come faster than the timer's; the link delivers in order, so once
    // the first status request is in, so is all that the set-up sent before it.
    QTRY_VERIFY(!device.received(0x31, 1).isEmpty());
    QCOMPARE(requestFrames(device), QStringList());
    QCOMPARE(device.mode(), VeltoSimulator::Mode::OnAir);
    QCOMPARE(device.lf(), 7000u);
    QCOMPARE(device.transmitTime(), quint16(600));
    // On air with no run of ours: Stop is offered, Start is not.
    fixture->switchTab(MainTab::Work);
    fixture->windowTick();
    QVERIFY(!start()->isEnabled());
    QVERIFY(stopButton()->isEnabled());
}

void TestMainWindowRunEnd::stopDuringTheFirstConnection_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("before the link") << int(M_PING_STARTED);
    QTest::newRow("while the link is set up") << int(M_MACHINE_GET_RTC1);
}

void TestMainWindowRunEnd::stopDuringTheFirstConnection()
{
    QFETCH(int, state);
    // Left on air by a copy that was killed; it announces so.
    VeltoSimulator device;
    device.transmitAlone(7000, 600);
    device.setSerialNumber(4000002316u);
    QVERIFY(device.listen(QHostAddress(addressOf(16))));
    QVERIFY(device.startAnnouncing(false, discoveryPort));
    fixture->open();
    QVERIFY(fixture->tickUntil([&] { return fixture->probe.registry().count == 1; }, 10000));
    const Velto &velto = fixture->probe.device(0);
    QVERIFY(fixture->tickUntil([&] { return velto.getMachineState() == state; }, 30000));
    fixture->switchTab(MainTab::Work);
    fixture->windowTick();
    // Offered, so it is served: the device is stopped once it can be told.
    QVERIFY(stopButton()->isEnabled());
    stopButton()->click();
    QVERIFY(fixture->tickUntil([&] { return linked(0); }, 30000));
    QVERIFY(fixture->tickUntil([&] { return !device.received(0x38, 3).isEmpty(); }));
    QTRY_COMPARE(device.mode(), VeltoSimulator::Mode::Ready);
    // Nothing retuned it first, and the set-up was not cut short by the stop.
    QCOMPARE(requestFrames(device), stop);
    const QStringList log = logLines(*fixture->probe.registry().items[0].getLogs());
    QVERIFY2(inOrder(log, {QStringLiteral("Connected"), QStringLiteral("Stop transmit")}),
             qPrintable(log.join(QLatin1Char('\n'))));
}

void TestMainWindowRunEnd::connectRightAfterDisconnect()
{
    VeltoSimulator device;
    QVERIFY(device.listen(QHostAddress(addressOf(10))));
    seed({record(10)});
    fixture->open();
    QVERIFY(fixture->tickUntil([&] { return linked(0); }, 30000));
    fixture->switchTab(MainTab::Devices);
    fixture->windowTick();
    auto *connect = fixture->child<QPushButton>("pushButton_machine_connect");
    auto *disconnect = fixture->child<QPushButton>("pushButton_machine_disconnect");
    QVERIFY(disconnect->isEnabled());
    disconnect->click();
    fixture->tick();
    fixture->windowTick();
    // Offered at once, while the link is still being closed: the click is served.
    QVERIFY(connect->isEnabled());
    connect->click();
    QVERIFY(fixture->tickUntil([&] { return !device.hasClient(); }));
    QVERIFY(fixture->tickUntil([&] { return linked(0) && device.hasClient(); }, 30000));
    QCOMPARE(logLines(*fixture->probe.registry().items[0].getLogs())
                     .count(QStringLiteral("Try to connect")),
             2);
}

QTEST_MAIN(TestMainWindowRunEnd)
#include "tst_mainwindow_runend.moc"
