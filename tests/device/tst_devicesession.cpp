/*
 * Drives a device link and a sequencer through one run of two items against a simulator on the
 * loopback, once with whole frames and once with split and merged ones. A 25 ms timer does the
 * reading and polling while the test waits in QTRY macros, whose event loop lets the timer fire.
 * The run's time comes from a clock that the test moves by hand. At the end the requests the
 * simulator received and the log lines are checked for content and order.
 */
#include "fakeping.h"
#include "veltorig.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestDeviceSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void twoItemRun_data();
    void twoItemRun();
};

// Runs before each data row, since Qt Test drops the failOnWarning patterns when a test function
// ends.
void TestDeviceSession::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestDeviceSession::twoItemRun_data()
{
    QTest::addColumn<bool>("awkward");
    QTest::newRow("whole frames") << false;
    QTest::newRow("split and merged frames") << true;
}

void TestDeviceSession::twoItemRun()
{
    QFETCH(bool, awkward);

    const FakePing fakePing({{"127.*", "", "", 0}});
    QVERIFY(fakePing.isValid());

    VeltoSimulator simulator;
    // Larger than 2147483647, so the number comes out right only if it is treated as unsigned all
    // the way.
    simulator.setSerialNumber(3141592653u);
    simulator.setWarmUpMilliseconds(150);
    simulator.setSplitFrames(awkward, 30);
    simulator.setMergeFrames(awkward, 300);
    QVERIFY(simulator.listen(QHostAddress(QStringLiteral("127.0.8.2"))));

    Logs logs;
    // Received bytes wait by a clock that stands still, so that a loaded machine cannot make
    // the first part of a split answer look abandoned.
    DrivenClock linkClock;
    ProbeVelto velto;
    velto.setLogs(&logs);
    velto.setReceiveClock(&linkClock);
    velto.setPingProgram(fakePing.program());
    velto.setTCPIP(QStringLiteral("127.0.8.2"), 8888);
    velto.setAutoConnect(true);

    DrivenClock clock;
    ProbeSequencer sequencer;
    sequencer.device = &velto;
    sequencer.setClock(&clock);

    // The first ping follows 200 idle ticks after start-up; those are given at once.
    while (velto.machineState != M_PING)
        velto.pollMState100ms();

    // From here on the ticks come as the window gives them: every 25 ms, read, device, run.
    QString serial;
    // Declared after everything the lambda captures by reference, so when a failed check returns
    // early the timer is destroyed first.
    QTimer linkTimer;
    linkTimer.setInterval(25);
    connect(&linkTimer, &QTimer::timeout, this, [&] {
        if (velto.testFlagReadyPacket())
            velto.readSocketTCP();
        velto.pollMState100ms();
        sequencer.poolState100ms();
        velto.testStatusUpdated();
        if (velto.testConfigUpdated())
            serial = velto.getSernumText();
    });
    linkTimer.start();

    QTRY_VERIFY_WITH_TIMEOUT(velto.connected && velto.machineState == M_MACHINE_COMMAND_BRING_UP,
                             5000);
    QCOMPARE(serial, QStringLiteral("3141592653"));

    sequencer.reinitItems(2);
    sequencer.items[0].setVariableText(QStringLiteral("10000"));
    sequencer.items[0].setWorkTimeInt(1);
    sequencer.items[1].setVariableText(QStringLiteral("23456"));
    sequencer.items[1].setWorkTimeInt(1);
    // Two items of equal work time share the 120 seconds, 60 each. So after 30 seconds item 0
    // stands at 50 percent, after 60 the cursor moves to item 1, and after 120 the run stops.
    sequencer.setWorkTimeInt(120);
    sequencer.startTransmit();
    QVERIFY(sequencer.transmitting);

    QTRY_COMPARE_WITH_TIMEOUT(sequencer.sequencerState, int(S_SEND_LF), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(simulator.onAirLfs(), QList<quint32>({10000}), 5000);
    QCOMPARE(simulator.mode(), VeltoSimulator::Mode::OnAir);
    QCOMPARE(sequencer.getCursor(), 0);

    clock.advanceSeconds(30);
    // The sequencer sees the new time only at its next tick, hence the wait. The clock stands
    // still meanwhile, so the value cannot run past 50 on a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(sequencer.getProgress(0), 50, 5000);
    clock.advanceSeconds(30);
    QTRY_COMPARE_WITH_TIMEOUT(sequencer.getCursor(), 1, 5000);
    QCOMPARE(sequencer.getProgress(0), 100);
    QTRY_COMPARE_WITH_TIMEOUT(simulator.onAirLfs(), QList<quint32>({10000, 23456}), 5000);

    clock.advanceSeconds(60);
    QTRY_COMPARE_WITH_TIMEOUT(sequencer.sequencerState, int(S_STOP_TRANSMIT), 5000);
    QCOMPARE(sequencer.getProgress(1), 100);
    QTRY_COMPARE_WITH_TIMEOUT(simulator.mode(), VeltoSimulator::Mode::Ready, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(sequencer.sequencerState, int(S_IDLE), 5000);
    QVERIFY(!sequencer.transmitting);
    linkTimer.stop();

    // The whole list is compared, so an extra or repeated request fails too. The 120 seconds set
    // above go out as 123.
    QCOMPARE(requestFrames(simulator),
             QStringList({QStringLiteral("LF 12774"), QStringLiteral("time 100"),
                          QStringLiteral("time 123"), QStringLiteral("command 2"),
                          QStringLiteral("LF 10000"), QStringLiteral("LF 23456"),
                          QStringLiteral("command 3")}));
    QVERIFY(simulator.errors().isEmpty());

    const QStringList lines = logLines(logs);
    const QStringList story = {QStringLiteral("Try to connect"),
                               QStringLiteral("Connecting"),
                               QStringLiteral("SN:3141592653"),
                               QStringLiteral("Connected"),
                               QStringLiteral("Livetime tube:"),
                               QStringLiteral("Status: Ready"),
                               QStringLiteral("Request transmit, preset time:123"),
                               QStringLiteral("Preset lf:10000"),
                               QStringLiteral("Preset lf:23456"),
                               QStringLiteral("Stop transmit")};
    // Other lines may stand between the steps, but this index never goes back, so the steps must
    // come in the order given.
    qsizetype at = 0;
    for (const QString &step : story) {
        while (at < lines.size() && !lines.at(at).startsWith(step))
            ++at;
        QVERIFY2(at < lines.size(),
                 qPrintable(step + QStringLiteral(" missing in ")
                            + lines.join(QStringLiteral(" | "))));
    }
    // A second attempt would mean that the link was lost and taken up again during the run.
    QCOMPARE(lines.count(QStringLiteral("Try to connect")), 1);
}

QTEST_GUILESS_MAIN(TestDeviceSession)
#include "tst_devicesession.moc"
