/*
 * Checks the state machine that links to a device, configures it, polls it and puts it on air, by
 * counting the ticks between its states and comparing the packets it sends and the lines it logs.
 * Most tests use a VeltoRig, where a simulator listens on a loopback address and answers over a
 * real socket; a few use a bare ProbeVelto to look at the machine alone. Calls such as setConnect,
 * setStartTransmit or setStopTransmit leave a request that a later tick takes up, so tests make
 * the call, tick, and then compare. With the rig, the simulator has to be set up and listening
 * before the device connects. A state entered inside a tick lasts one tick less than the same
 * state entered between ticks, which explains many of the numbers.
 */
#include "fakeping.h"
#include "testsupport.h"
#include "veltorig.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <optional>

namespace {

// A packet that asks the device for data. The number picks what is asked for; 1 is the status
// request sent on each entry to M_MACHINE_GET_STATUS.
QByteArray request(int what)
{
    return bytes({0x31, what});
}

// A packet that makes the device act: 1 brings it up from stand by, 2 starts transmitting and 3
// stops it.
QByteArray command(int what)
{
    return bytes({0x38, what});
}

} // namespace

class TestVelto : public QObject
{
    Q_OBJECT

private slots:
    // There is no cleanup: the tests keep their rig or probe on the stack, so it is gone before
    // the next row starts.
    void init();
    void configurationSequence_data();
    void configurationSequence();
    void pollingEvery13Ticks();
    void bringUpFromStandBy();
    void bringUpOnlyWhenAnswerSaysStandBy_data();
    void bringUpOnlyWhenAnswerSaysStandBy();
    void startWithPresetTime300();
    void lfChangeWhileOnAir();
    void firstLfEqualToConfigurationLfIsNotSentAgain();
    void stopWhileConnected_data();
    void stopWhileConnected();
    void stopWithoutLinkIsHeld();
    void stopAfterLostLinkIsDropped();
    void stopDuringDisconnectIsDropped_data();
    void stopDuringDisconnectIsDropped();
    void watchdogAfter150SilentTicksThenReconnect();
    void socketNeverConnects();
    void connectedNotificationOutsideConnectIsConsumed();
    void disconnectWhileConnecting();
    void disconnectBeforeSocketConnects();
    void disconnectWithoutLinkEndsTheTick();
    void disconnectWhileConnected();
    void disconnectWhileIdle();
    void disconnectWithdrawsPendingConnect();
    void setTCPIPWhileConnecting();
    void setTCPIPSameAddressChangesNothing();
    void goodPingWithAutoConnectConnectsOnce();
    void pingCycleTiming();
    void hvDropEndsOnAir();
    void merged_and_split_answers_data();
    void merged_and_split_answers();
};

void TestVelto::init()
{
    // Tests that send into an unconnected socket on purpose have to announce the warning first
    // with QTest::ignoreMessage, or this makes them fail.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestVelto::configurationSequence_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("livetimes");
    // 356 and 357 are the two sides of the limit: from 357 on the machine also asks for the live
    // times.
    QTest::newRow("356, no live times") << 356 << false;
    QTest::newRow("357, live times") << 357 << true;
}

void TestVelto::configurationSequence()
{
    QFETCH(int, firmware);
    QFETCH(bool, livetimes);

    // The simulator's build time, 1700000000 s, is 14.11.2023 22:13:20 UTC; the log shows
    // it in local time.
    std::optional<LocalTimeZone> utc;
    const LocalTimeZone berlin("Europe/Berlin");
    // The second zone is set only if the first is not available. The expected text follows the
    // zone in force: Berlin is one hour ahead of UTC in November, so 22:13:20 becomes 23:13:20.
    if (!berlin.isActive())
        utc.emplace("UTC");
    // The optional is empty when Berlin is active; the short circuit keeps it from being read
    // then.
    QVERIFY(berlin.isActive() || utc->isActive());
    const QString compiled = berlin.isActive() ? QStringLiteral("14.11.2023 23:13:20")
                                               : QStringLiteral("14.11.2023 22:13:20");

    VeltoRig rig;
    rig.simulator.setFirmwareVersion(quint32(firmware));
    rig.simulator.setBuildTime(1700000000);
    // 90000 s is 25 hours, and the log line expected below shows it as 01:00:00: the time shown
    // starts again after a day, 90000 - 86400 = 3600 s.
    rig.simulator.setLivetimes(90000, 7200);
    QVERIFY(rig.listen());
    QVERIFY(rig.connectDevice());
    QVERIFY(rig.velto.testFlagSatusTryConnect());
    QVERIFY(rig.velto.testFlagSatusConnecting());
    // All ticks below count from here, the moment the link is up, so the time the socket took does
    // not matter.
    const int connectedTick = rig.tickCount;
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    QVERIFY(rig.tickUntil(M_MACHINE_GET_STATUS));
    // The same 53 in both rows: asking for the live times at tick 51 does not delay the first
    // status request.
    QCOMPARE(rig.tickCount - connectedTick, 53);
    QVERIFY(rig.velto.connected);
    QVERIFY(!rig.velto.connecting);
    QVERIFY(rig.velto.testFlagSatusConnected());
    QVERIFY(rig.velto.testFlagSatusReady());

    // Ticks after connecting, with the packet sent in each. Numbers go low byte first: E6 31 is
    // 0x31E6 = 12774, the LF compared below, and 64 00 is 100. The zeros after 0x33 only hold the
    // place of the time, which the loop checks on its own.
    QList<TickedPacket> expected = {
            {4, request(2)},
            {6, request(3)},
            {15, bytes({0x33, 0, 0, 0, 0})},
            {24, request(3)},
            {33, bytes({0x05, 0xE6, 0x31, 0x00, 0x00})},
            {42, bytes({0x08, 0x64, 0x00})},
    };
    if (livetimes)
        expected.append({51, request(6)});
    expected.append({53, request(1)});

    const QList<TickedPacket> packets = rig.packetsSince(connectedTick);
    QCOMPARE(packets.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(packets[i].tick - connectedTick, expected[i].tick);
        // The time packet holds the current time in seconds, so it cannot be compared byte by
        // byte. It is decoded and may differ by 5 s from the time read before the ticks.
        if (i == 2) {
            const QByteArray clock = packets[i].payload;
            QCOMPARE(clock.size(), 5);
            QCOMPARE(quint8(clock[0]), quint8(0x33));
            const qint64 sent = qFromLittleEndian<quint32>(clock.constData() + 1);
            QVERIFY(qAbs(sent - now) <= 5);
            continue;
        }
        QCOMPARE(packets[i].payload.toHex(' '), expected[i].payload.toHex(' '));
    }

    QCOMPARE(rig.velto.getSernumText(), QStringLiteral("4000000000"));
    // The LF sent during configuration is also recorded as the one in use; a later request for the
    // same LF then sends nothing.
    QCOMPARE(rig.velto.lfInUse, 12774);
    QVERIFY(rig.velto.testConfigUpdated());
    QCOMPARE(rig.velto.testLivetimeUpdated(), livetimes);

    const QStringList lines = rig.logLines();
    QStringList expectedLines = {QStringLiteral("Try to connect"), QStringLiteral("Connecting"),
                                 QStringLiteral("SN:4000000000 compiled:") + compiled
                                         + QStringLiteral(" version:") + QString::number(firmware),
                                 QStringLiteral("Connected")};
    if (livetimes) {
        expectedLines.append(
                QStringLiteral("Livetime tube:01:00:00 lamp:02:00:00 uptime:00:00:00"));
    }
    QCOMPARE(lines, expectedLines);

    // The first status answer is logged by the tick after it arrived.
    QVERIFY(rig.tick());
    QVERIFY(rig.tick());
    QCOMPARE(rig.logLines().last(), QStringLiteral("Status: Ready"));
}

void TestVelto::pollingEvery13Ticks()
{
    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    const int start = rig.tickCount;

    QList<int> bringUps;
    // Three rounds of 13 ticks. A watchdog of 150 that no answer restarted would be down to about
    // 111 by the end, below the 130 compared there.
    for (int i = 0; i < 39; ++i) {
        const int before = rig.velto.machineState;
        QVERIFY(rig.tick());
        // The machine stays in this state for nine ticks, so only the tick that enters it is
        // counted. Four ticks in M_MACHINE_GET_STATUS and nine here make the 13.
        if (before != M_MACHINE_COMMAND_BRING_UP
            && rig.velto.machineState == M_MACHINE_COMMAND_BRING_UP)
            bringUps.append(rig.tickCount - start);
    }
    QCOMPARE(bringUps, QList<int>({4, 17, 30}));
    QList<int> statusRequests;
    // Starts one tick late to leave out the status request sent in the start tick itself.
    const QList<TickedPacket> packets = rig.packetsSince(start + 1);
    for (const TickedPacket &packet : packets)
        statusRequests.append(packet.tick - start);
    QCOMPARE(statusRequests, QList<int>({13, 26, 39}));
    for (const TickedPacket &packet : packets)
        QCOMPARE(packet.payload, request(1));
    // Every answer restarts the watchdog.
    QVERIFY(rig.velto.watchdogTicks > 130);
}

void TestVelto::bringUpFromStandBy()
{
    VeltoRig rig;
    // Set before powerUp, so that the simulator begins this run in stand by and its first status
    // answer says so.
    rig.simulator.setStandByAtPowerUp(true);
    rig.simulator.powerUp();
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    const int start = rig.tickCount;

    QVERIFY(rig.ticks(3));
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_GET_STATUS));
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_COMMAND_BRING_UP));
    QCOMPARE(rig.packetsSince(start + 1).size(), 1);
    QCOMPARE(rig.packetsSince(start + 1).first().payload, command(1));
    // The command goes out in the tick that enters M_MACHINE_COMMAND_BRING_UP, four ticks after
    // the status request, which leaves time for the answer to arrive.
    QCOMPARE(rig.packetsSince(start + 1).first().tick, start + 4);
    QCOMPARE(rig.simulator.mode(), VeltoSimulator::Mode::Ready);

    // Ready now: the next round sends no bring-up.
    QVERIFY(rig.tickUntil(M_MACHINE_GET_STATUS));
    QCOMPARE(rig.tickCount, start + 13);
    QVERIFY(rig.tickUntil(M_MACHINE_COMMAND_BRING_UP));
    // Counted from after the bring-up of tick 4. The status request of tick 13 is the one packet
    // left, although the machine passes through the bring-up state again.
    const QList<TickedPacket> later = rig.packetsSince(start + 5);
    QCOMPARE(later.size(), 1);
    QCOMPARE(later.first().payload, request(1));
    QVERIFY(rig.logLines().contains(QStringLiteral("Status: Stand by")));
}

void TestVelto::bringUpOnlyWhenAnswerSaysStandBy_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<quint32>("status");
    QTest::addColumn<QByteArray>("lastSent");

    QTest::newRow("stand by") << true << 0x01u << command(1);
    // 0x19 is 0x10 + 0x08 + 0x01. The lowest bit decides, whatever other bits are set with it.
    QTest::newRow("stand by among others") << true << 0x19u << command(1);
    // When nothing is sent on bring-up, the last frame built is still the status request.
    QTest::newRow("ready") << true << 0x02u << request(1);
    // The status word was cleared on entry to M_MACHINE_GET_STATUS.
    QTest::newRow("no answer") << false << 0x01u << request(1);
}

void TestVelto::bringUpOnlyWhenAnswerSaysStandBy()
{
    QFETCH(bool, answered);
    QFETCH(quint32, status);
    QFETCH(QByteArray, lastSent);

    ProbeVelto velto;
    // Gives the machine an older stand-by answer before the state is entered. In the row without a
    // new answer, that old one must not cause a bring-up.
    velto.receiveFrame(statusFrame(status, 0, 0, 0, 0));
    // Only the machine is under test; its packets go nowhere.
    QTest::ignoreMessage(QtWarningMsg, unconnectedSend);
    velto.MSetState(M_MACHINE_GET_STATUS);
    QCOMPARE(velto.txFrame, Link::buildFrame(request(1)));
    if (answered)
        velto.receiveFrame(statusFrame(status, 0, 0, 0, 0));
    // Five ticks and not four, because MSetState was called between ticks; within the running
    // machine the entering tick already counts.
    for (int tick = 0; tick < 5; ++tick)
        velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_COMMAND_BRING_UP));
    QCOMPARE(velto.txFrame, Link::buildFrame(lastSent));
    // The next status round is armed whether or not a bring-up was sent.
    QCOMPARE(velto.pendingState, int(M_MACHINE_GET_STATUS));
}

void TestVelto::startWithPresetTime300()
{
    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    // Set before the start is requested, since the tick that serves the start sends this time to
    // the device.
    rig.velto.presetTime = 300;
    float lf = 15000;
    rig.velto.setNFFrequency(lf);
    rig.velto.setStartTransmit();

    QVERIFY(rig.tickUntil(M_MACHINE_COMMAND_BRING_UP));
    const int bringUp = rig.tickCount;
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_COMMAND_START_TRANSMIT));
    QVERIFY(!rig.velto.startRequest);
    QVERIFY(rig.velto.testFlagSatusWarming());
    // 0x012F is 303, sent low byte first: the device is given three seconds more than the 300
    // asked for.
    QCOMPARE(rig.packetsSince(bringUp + 1).first().payload, bytes({0x08, 0x2F, 0x01}));
    QVERIFY(rig.logLines().contains(QStringLiteral("Request transmit, preset time:303")));

    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_PRESET_TIME));
    // The time goes out one tick after bring-up and the start command nine ticks later, so the
    // device knows its limit before it starts.
    QCOMPARE(rig.tickCount, bringUp + 10);
    QCOMPARE(rig.packetsSince(rig.tickCount).first().payload, command(2));
    QCOMPARE(rig.simulator.transmitTime(), quint16(303));

    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS, 200));
    QVERIFY(rig.velto.testFlagSatusOnAir());
    // The device went on air tuned to the configuration's LF; the requested one follows.
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_PRESET_LF, 10));
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS, 10));
    QCOMPARE(rig.simulator.onAirLfs(), QList<quint32>({15000}));
    QVERIFY(rig.logLines().contains(QStringLiteral("Preset lf:15000")));

    // Alternates between the two on-air states while HV is reported.
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS2, 20));
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS, 20));
    // Status answers keep coming on air, and the snapshot taken from them says so.
    QVERIFY(rig.lastStatusTick > bringUp + 20);
    QVERIFY(rig.velto.checkTransmitting());
    QCOMPARE(rig.velto.getStatusText(), QStringLiteral("Transmitting"));
}

void TestVelto::lfChangeWhileOnAir()
{
    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    float first = 10000;
    rig.velto.setNFFrequency(first);
    rig.velto.setStartTransmit();
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_PRESET_LF, 300));
    // By now the machine has sent the first LF and is back in its on-air round, so the next LF is
    // a change during transmission.
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS2, 30));

    // The fraction is cut off, not rounded: 16000.9 is sent and logged as 16000.
    float second = 16000.9f;
    rig.velto.setNFFrequency(second);
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS, 20));
    const int onAir = rig.tickCount;
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_PRESET_LF, 10));
    // A new LF waits for the end of M_MACHINE_ON_AIR_STATUS, four ticks, and
    // M_MACHINE_ON_AIR_PRESET_LF then lasts a single tick before the status state returns.
    QCOMPARE(rig.tickCount, onAir + 4);
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_ON_AIR_STATUS));

    // The first item's 10000 is sent although the velto's own start value is 10000.
    QCOMPARE(rig.simulator.onAirLfs(), QList<quint32>({10000, 16000}));
    QVERIFY(rig.logLines().contains(QStringLiteral("Preset lf:16000")));

    // The same LF again sends nothing.
    rig.velto.setNFFrequency(second);
    QVERIFY(rig.ticks(40));
    QCOMPARE(rig.simulator.onAirLfs().size(), 2);
}

void TestVelto::firstLfEqualToConfigurationLfIsNotSentAgain()
{
    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    float lf = 12774;
    rig.velto.setNFFrequency(lf);
    rig.velto.setStartTransmit();
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS, 300));
    // One full round through both on-air states passes the point where a differing LF would be
    // sent, so the empty list below means that none was due.
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS2, 20));
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS, 20));

    // The configuration left the device on this LF: it transmits what was asked for.
    QVERIFY(rig.simulator.onAirLfs().isEmpty());
    QCOMPARE(rig.simulator.lf(), 12774u);
    QVERIFY(rig.logLines().filter(QStringLiteral("Preset lf:")).isEmpty());
}

void TestVelto::stopWhileConnected_data()
{
    QTest::addColumn<int>("state");
    // The three rows stop the machine while it has a different next state pending; the stop has to
    // replace it in each.
    QTest::newRow("polling") << int(M_MACHINE_COMMAND_BRING_UP);
    QTest::newRow("warming") << int(M_MACHINE_WARMING2);
    QTest::newRow("on air") << int(M_MACHINE_ON_AIR_STATUS2);
}

void TestVelto::stopWhileConnected()
{
    QFETCH(int, state);

    VeltoRig rig;
    // A short warm-up, so that the row that waits for the on-air state gets there soon.
    rig.simulator.setWarmUpMilliseconds(400);
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    if (state != M_MACHINE_COMMAND_BRING_UP)
        rig.velto.setStartTransmit();
    QVERIFY(rig.tickUntil(M_STATE(state), 3000));

    // Served by the next tick, whatever was pending; entered two ticks after that.
    rig.velto.setStopTransmit();
    QVERIFY(rig.tick());
    const int served = rig.tickCount;
    QVERIFY(!rig.velto.stopRequest);
    // Serving the request only makes the stop the pending state. It is entered two ticks later,
    // and the command goes out in that tick.
    QCOMPARE(rig.velto.pendingState, int(M_MACHINE_COMMAND_STOP_TRANSMIT));
    QVERIFY(rig.tick());
    QVERIFY(rig.velto.machineState != M_MACHINE_COMMAND_STOP_TRANSMIT);
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_COMMAND_STOP_TRANSMIT));
    const QList<TickedPacket> packets = rig.packetsSince(served + 2);
    QCOMPARE(packets.first().payload, command(3));
    QCOMPARE(rig.logLines().last(), QStringLiteral("Stop transmit"));
    QCOMPARE(rig.simulator.mode(), VeltoSimulator::Mode::Ready);

    QVERIFY(rig.tickUntil(M_MACHINE_GET_STATUS, 10));
    // Two ticks until the stop state and nine in it; then the machine polls again and the link
    // stays up.
    QCOMPARE(rig.tickCount, served + 11);
}

void TestVelto::stopWithoutLinkIsHeld()
{
    MessageCatcher messages;
    ProbeVelto velto;
    velto.setTCPIP(QStringLiteral("127.0.7.9"), 8888);
    // There is no link here, so the stop cannot be sent. The tick still takes the request, but the
    // machine remembers it apart from stopRequest.
    velto.setStopTransmit();
    for (int tick = 0; tick < 20; ++tick)
        velto.pollMState100ms();
    QVERIFY(!velto.stopRequest);
    QCOMPARE(velto.machineState, int(M_IDLE));
    QVERIFY(!velto.connected);
    // Kept for the link: the device gets it once it is linked again and says it is on air.
    QVERIFY(velto.stopPending());
    QVERIFY(messages.contains(QStringLiteral("Stop transmit held until the link to")));
    // The pending ping cycle was not disturbed.
    QCOMPARE(velto.pendingState, int(M_PING));
    // The idle state starts with 200 ticks; the 20 that ran leave 180, so taking the stop did not
    // set the timer again.
    QCOMPARE(velto.delayTicks, 180);
}

void TestVelto::stopAfterLostLinkIsDropped()
{
    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    rig.simulator.close();
    // Only events run here, no ticks: the socket already knows that the link is gone while the
    // machine has not been told.
    QVERIFY(QTest::qWaitFor([&] { return !rig.velto.tcpConnected; }));
    // The polling goes on into the dead link until the watchdog ends it.
    QTest::ignoreMessage(QtWarningMsg, "Link \"127.0.7.2\" : not connected, frame not sent");
    QVERIFY(rig.tick());
    QVERIFY(rig.velto.testFlagStatusDisconnected());
    // The machine still believes it is connected; a stop must not make it poll a dead link.
    QVERIFY(rig.velto.connected);

    // A stop on a live link is entered within three ticks, so 20 ticks are enough to show that
    // this one is not.
    rig.velto.setStopTransmit();
    for (int tick = 0; tick < 20; ++tick) {
        QVERIFY(rig.tick());
        QVERIFY(rig.velto.machineState != M_MACHINE_COMMAND_STOP_TRANSMIT);
    }
    QVERIFY(!rig.logLines().contains(QStringLiteral("Stop transmit")));
    // The watchdog still ends the dead link and tries again.
    QVERIFY(rig.tickUntil(M_MACHINE_RECONNECT_DISCONNECT, 200));
}

void TestVelto::stopDuringDisconnectIsDropped_data()
{
    QTest::addColumn<int>("state");
    // The first row is in the state that has just sent the stop command, the second in the one
    // after it, with the link closed.
    QTest::newRow("stop command sent") << int(M_MACHINE_DISCONNECT);
    QTest::newRow("link closed") << int(M_MACHINE_DISCONNECT2);
}

void TestVelto::stopDuringDisconnectIsDropped()
{
    QFETCH(int, state);

    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    rig.velto.setDisconnect();
    QVERIFY(rig.tickUntil(M_STATE(state), 20));

    // The disconnect goes through: the device already had its stop command.
    rig.velto.setStopTransmit();
    QVERIFY(rig.tick());
    // If the stop became the pending state, it would replace the rest of the disconnect and lead
    // the machine back to polling.
    QVERIFY(rig.velto.pendingState != M_MACHINE_COMMAND_STOP_TRANSMIT);
    QVERIFY(rig.tickUntil(M_IDLE, 200));
    QVERIFY(!rig.velto.connected);
    QVERIFY(!rig.logLines().contains(QStringLiteral("Stop transmit")));
    QCOMPARE(rig.logLines().count(QStringLiteral("Disconnected")), 1);
    // The one command the simulator got is the one the disconnect itself sent.
    QCOMPARE(rig.simulator.received(0x38, 3).size(), 1);
}

void TestVelto::watchdogAfter150SilentTicksThenReconnect()
{
    MessageCatcher messages;
    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    // Lets the answer to the first status request be read, so that lastStatusTick is set before
    // the simulator falls silent.
    QVERIFY(rig.ticks(2));
    rig.simulator.setMuted(true);
    QVERIFY(rig.tickUntil(M_MACHINE_RECONNECT_DISCONNECT, 300));
    QVERIFY(rig.lastStatusTick > 0);
    // The count runs from the last answer, not from the last request: the machine goes on asking,
    // but its own packets do not restart the watchdog.
    QCOMPARE(rig.tickCount, rig.lastStatusTick + 150);
    // The flag outlasts the loss of the link here, so connected alone does not mean that the
    // device can be reached.
    QVERIFY(rig.velto.connected);
    QCOMPARE(rig.logLines().last(), QStringLiteral("Lost connection disconnected"));
    QVERIFY(messages.contains(
            QStringLiteral(" * * * * * * * * * * * * * Velto Disconnected try to reconnect")));

    const int lost = rig.tickCount;
    QVERIFY(rig.tickUntil(M_MACHINE_CONNECT, 400));
    // The wait before a new attempt is a full 300 ticks, because the watchdog arms it in a step of
    // the tick that does not count it down any more.
    QCOMPARE(rig.tickCount, lost + 300);
    QCOMPARE(rig.logLines().count(QStringLiteral("Try to connect")), 2);

    // Answering again, the device is configured anew, its LF included.
    rig.velto.lfInUse = 20000;
    rig.simulator.setMuted(false);
    QVERIFY(QTest::qWaitFor([&] { return rig.velto.flagConnected; }));
    QVERIFY(rig.tickUntil(M_MACHINE_GET_STATUS, 100));
    QCOMPARE(rig.logLines().count(QStringLiteral("Connected")), 2);
    QCOMPARE(rig.velto.lfInUse, 12774);
    QCOMPARE(rig.simulator.lf(), 12774u);
}

void TestVelto::socketNeverConnects()
{
    // No event is delivered between these ticks, so the socket never reports connected.
    ProbeVelto velto;
    Logs logs;
    velto.setLogs(&logs);
    velto.setTCPIP(QStringLiteral("127.0.7.9"), 8888);
    // A Connect waits for a good ping; setting the result by hand lets the first tick start the
    // attempt.
    velto.pingOk = true;
    velto.setConnect();
    velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_CONNECT));

    // The watchdog ends the attempt before the state's own 199 ticks.
    for (int tick = 1; tick < 149; ++tick) {
        velto.pollMState100ms();
        QCOMPARE(velto.machineState, int(M_MACHINE_CONNECT));
    }
    velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_RECONNECT_DISCONNECT));
    QCOMPARE(velto.socket->state(), QAbstractSocket::UnconnectedState);
    // Still set although the socket has been given up: the machine means to try again without a
    // new Connect.
    QVERIFY(velto.connecting);
    // The log keeps its newest entry first, the other way round from the lines of logLines.
    QCOMPARE(logs.items.first().getNameText(), QStringLiteral("Lost connection disconnected"));

    // Armed in the watchdog step: the new attempt follows 300 ticks later.
    for (int tick = 1; tick < 300; ++tick)
        velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_RECONNECT_DISCONNECT));
    velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_CONNECT));
    QCOMPARE(logLines(logs).count(QStringLiteral("Try to connect")), 2);
}

void TestVelto::connectedNotificationOutsideConnectIsConsumed()
{
    ProbeVelto velto;
    // The notice a connected socket leaves for the machine. Outside M_MACHINE_CONNECT it must be
    // used up without effect, or it would still be there for a later attempt.
    velto.flagConnected = true;
    velto.pollMState100ms();
    QVERIFY(!velto.flagConnected);
    QCOMPARE(velto.machineState, int(M_IDLE));
    // 199 is the 200 of the idle state less one tick, so the tick ran to its end as usual.
    QCOMPARE(velto.delayTicks, 199);
}

void TestVelto::disconnectWhileConnecting()
{
    // Nothing listens there: the connection never comes.
    VeltoRig rig(QStringLiteral("127.0.7.9"));
    rig.velto.pingOk = true;
    rig.velto.setAutoConnect(true);
    rig.velto.setConnect();
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_CONNECT));
    QVERIFY(rig.velto.connecting);
    // The attempt under way has used up the automatic connect, so the disconnect below is not
    // followed by another attempt.
    QVERIFY(!rig.velto.autoConnect);

    rig.velto.setDisconnect();
    QVERIFY(rig.tick());
    // With no link there is no stop command to send, so the machine goes straight to idle and
    // skips both disconnect states.
    QCOMPARE(rig.velto.machineState, int(M_IDLE));
    QVERIFY(!rig.velto.connecting);
    QVERIFY(!rig.velto.connected);
    // The tick ended right there: the fresh delay was not counted down.
    QCOMPARE(rig.velto.delayTicks, 200);
    QCOMPARE(rig.velto.watchdogTicks, 0);
}

void TestVelto::disconnectBeforeSocketConnects()
{
    VeltoRig rig;
    QVERIFY(rig.listen());
    // Spares the test the ping; the simulator does listen here, so the attempt would succeed if it
    // were left alone.
    rig.velto.pingOk = true;
    rig.velto.setConnect();
    // Ticks with no event delivered in between: the attempt is still under way.
    rig.velto.pollMState100ms();
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_CONNECT));
    QVERIFY(rig.velto.socket->state() != QAbstractSocket::UnconnectedState);
    rig.velto.setDisconnect();
    rig.velto.pollMState100ms();
    QCOMPARE(rig.velto.machineState, int(M_IDLE));
    // The attempt is given up, so the socket cannot connect behind the machine's back and
    // Connect works again.
    QCOMPARE(rig.velto.socket->state(), QAbstractSocket::UnconnectedState);
    // These ticks do deliver events. A connection that was still on its way would show up in
    // tcpConnected now.
    QVERIFY(rig.ticks(5));
    QVERIFY(!rig.velto.tcpConnected);
    rig.velto.setConnect();
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_CONNECT));
    // The notice comes from the event loop alone; the machine takes it in the next tick and moves
    // on.
    QVERIFY(QTest::qWaitFor([&] { return rig.velto.flagConnected; }));
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_CONNECTED));
}

void TestVelto::disconnectWithoutLinkEndsTheTick()
{
    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    // The answer to the status request of M_MACHINE_GET_STATUS has been read, as the window
    // reads before the tick; then the device closes the link.
    QVERIFY(rig.velto.socket->bytesAvailable() > 0);
    // The answer is now held by the device object but not yet evaluated. If the disconnect tick
    // went on to its parse step, statusUpdated would be set at the end.
    rig.velto.readSocketTCP();
    rig.simulator.dropClient();
    QVERIFY(QTest::qWaitFor([&] { return !rig.velto.tcpConnected; }));
    QVERIFY(rig.velto.connected);

    rig.velto.setDisconnect();
    rig.velto.pollMState100ms();
    QCOMPARE(rig.velto.machineState, int(M_IDLE));
    QVERIFY(!rig.velto.connected);
    QVERIFY(!rig.velto.connecting);
    // The tick ended there: no delay step, no parse.
    QCOMPARE(rig.velto.delayTicks, 200);
    QVERIFY(!rig.velto.statusUpdated);
    // That line belongs to the orderly disconnect, which sends a stop and then closes the link;
    // here there was no link left to close.
    QVERIFY(!rig.logLines().contains(QStringLiteral("Disconnected")));
}

void TestVelto::disconnectWhileConnected()
{
    VeltoRig rig;
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    // Without a disconnect that also clears this, the next good ping would connect the device
    // again.
    rig.velto.setAutoConnect(true);
    rig.velto.setDisconnect();
    QVERIFY(rig.tick());
    const int start = rig.tickCount;
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_DISCONNECT));
    // Cleared in the first tick already, while the socket is still open so that the stop command
    // can go out.
    QVERIFY(!rig.velto.connected);
    QVERIFY(!rig.velto.autoConnect);
    QCOMPARE(rig.packetsSince(start).first().payload, command(3));
    QCOMPARE(rig.velto.getStatusText(), QStringLiteral("Disconnected"));

    QVERIFY(rig.tickUntil(M_MACHINE_DISCONNECT2, 20));
    // The link is closed nine ticks after the stop command, not together with it, which gives the
    // command time to reach the device.
    QCOMPARE(rig.tickCount, start + 9);
    QCOMPARE(rig.logLines().last(), QStringLiteral("Disconnected"));
    QVERIFY(QTest::qWaitFor([&] { return !rig.simulator.hasClient(); }));
    QVERIFY(rig.tickUntil(M_IDLE, 200));
    // Nine ticks in the first disconnect state and 99 in the second: 108 from the stop command
    // until idle.
    QCOMPARE(rig.tickCount, start + 9 + 99);
}

void TestVelto::disconnectWhileIdle()
{
    ProbeVelto velto;
    Logs logs;
    velto.setLogs(&logs);
    // Neither connected nor connecting is set, and still the machine takes the full way through
    // both disconnect states.
    velto.setDisconnect();
    QTest::ignoreMessage(QtWarningMsg, unconnectedSend);
    velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_DISCONNECT));
    // The stop command went to an unconnected socket; it was built all the same.
    QCOMPARE(velto.txFrame, Link::buildFrame(command(3)));
    for (int tick = 0; tick < 9; ++tick)
        velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_DISCONNECT2));
    QCOMPARE(logs.items.first().getNameText(), QStringLiteral("Disconnected"));
}

void TestVelto::disconnectWithdrawsPendingConnect()
{
    ProbeVelto velto;
    Logs logs;
    velto.setLogs(&logs);
    // The ping fails: the Connect waits for a good one.
    velto.setConnect();
    velto.pollMState100ms();
    // The request has been taken by the tick but is kept, since no good ping has been seen yet.
    QVERIFY(velto.connectPending());
    QCOMPARE(velto.machineState, int(M_IDLE));

    velto.setDisconnect();
    QVERIFY(!velto.connectPending());
    QTest::ignoreMessage(QtWarningMsg, unconnectedSend);
    velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_DISCONNECT));
    // The address answers later: the withdrawn Connect does not come back.
    velto.pingOk = true;
    // The disconnect needs 9 + 99 = 108 ticks to get back to idle, so 120 include ticks in which a
    // Connect still waiting could start.
    for (int tick = 0; tick < 120; ++tick) {
        velto.pollMState100ms();
        QVERIFY(velto.machineState != M_MACHINE_CONNECT);
    }
    QVERIFY(!velto.connecting);
    QVERIFY(!logLines(logs).contains(QStringLiteral("Try to connect")));
}

void TestVelto::setTCPIPWhileConnecting()
{
    VeltoRig rig(QStringLiteral("127.0.7.9"));
    // The simulator listens on the new address from the start; nothing answers on the first one.
    QVERIFY(rig.simulator.listen(QHostAddress(QStringLiteral("127.0.7.3"))));
    rig.velto.pingOk = true;
    rig.velto.setConnect();
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_CONNECT));

    // A ping result that is still waiting was measured for the old address. setTCPIP must drop it,
    // or the machine would take it for the new one.
    rig.velto.pingUpdated = true;
    rig.velto.setTCPIP(QStringLiteral("127.0.7.3"), 8888);
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_DELAYLED_DISCONNECT));
    QVERIFY(!rig.velto.pingUpdated);
    // The attempt to the old address is given up at once, not when it times out.
    QCOMPARE(rig.velto.socket->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!rig.velto.pingOk);
    // The flag survives the change of address, which is why a good ping later connects without
    // another Connect.
    QVERIFY(rig.velto.connecting);
    QCOMPARE(rig.velto.host, QStringLiteral("127.0.7.3"));

    // Armed between ticks: M_IDLE 100 ticks later.
    QVERIFY(rig.ticks(99));
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_DELAYLED_DISCONNECT));
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_IDLE));

    // A good verdict reconnects by itself, to the new address.
    rig.velto.pingOk = true;
    rig.velto.pingUpdated = true;
    QVERIFY(rig.tick());
    QCOMPARE(rig.velto.machineState, int(M_MACHINE_CONNECT));
    QVERIFY(QTest::qWaitFor([&] { return rig.simulator.hasClient(); }));
}

void TestVelto::setTCPIPSameAddressChangesNothing()
{
    ProbeVelto velto;
    velto.setTCPIP(QStringLiteral("127.0.7.2"), 8888);
    velto.connecting = true;
    // The address alone is compared: with the same one, the call returns with the port still 8888
    // and the attempt undisturbed.
    velto.setTCPIP(QStringLiteral("127.0.7.2"), 9999);
    QCOMPARE(velto.port, 8888);
    QCOMPARE(velto.machineState, int(M_IDLE));

    // Not connecting: the new address is only kept for the next connection.
    velto.connecting = false;
    velto.setTCPIP(QStringLiteral("127.0.7.4"), 8889);
    QCOMPARE(velto.host, QStringLiteral("127.0.7.4"));
    QCOMPARE(velto.port, 8889);
    QCOMPARE(velto.machineState, int(M_IDLE));
}

void TestVelto::goodPingWithAutoConnectConnectsOnce()
{
    const FakePing fakePing({{"127.*", "", "", 0}});
    QVERIFY(fakePing.isValid());

    VeltoRig rig;
    QVERIFY(rig.listen());
    // Has to be set before the machine reaches M_PING, where the program is started.
    rig.velto.setPingProgram(fakePing.program());
    rig.velto.setAutoConnect(true);
    QVERIFY(rig.tickUntil(M_PING, 300));
    QCOMPARE(rig.tickCount, 200);
    QVERIFY(QTest::qWaitFor([&] { return rig.velto.pingUpdated; }));
    // The verdict is taken once the ping has been started, in M_PING_STARTED.
    QVERIFY(rig.tickUntil(M_MACHINE_CONNECT, 20));
    // M_PING is entered at tick 200 and M_PING_STARTED at 209; the verdict is already there, so
    // the next tick connects.
    QCOMPARE(rig.tickCount, 210);
    QVERIFY(rig.velto.getPingStatus());
    QVERIFY(rig.tickUntil(M_MACHINE_GET_STATUS, 200));
    // The good verdict is used once: the way to polling shows no second attempt.
    QCOMPARE(rig.logLines().count(QStringLiteral("Try to connect")), 1);
}

void TestVelto::pingCycleTiming()
{
    // Without an address no ping starts and no verdict comes: the cycle runs on its timers.
    ProbeVelto velto;
    int tick = 0;
    // Counts the ticks itself, as the rig does for the other tests, and gives up after 1000 so
    // that a wrong state fails the test instead of hanging it.
    const auto tickUntil = [&](M_STATE state) {
        for (int i = 0; i < 1000; ++i) {
            velto.pollMState100ms();
            ++tick;
            if (velto.machineState == state)
                return true;
        }
        return false;
    };
    QVERIFY(tickUntil(M_PING));
    // The first idle state was armed before any tick ran and lasts its full 200 ticks.
    QCOMPARE(tick, 200);
    QVERIFY(tickUntil(M_PING_STARTED));
    QCOMPARE(tick, 209);
    QVERIFY(tickUntil(M_IDLE));
    // 209 + 399: with no verdict the wait for the ping runs out and the machine goes back to idle.
    QCOMPARE(tick, 608);
    QVERIFY(tickUntil(M_PING));
    // 608 + 199: this idle state was entered inside a tick, so it is one shorter than the first.
    QCOMPARE(tick, 807);
}

void TestVelto::hvDropEndsOnAir()
{
    VeltoRig rig;
    // Makes the fall of HV take a moment in the simulator, and the machine has to follow it from
    // the status answers.
    rig.simulator.setHvDropMilliseconds(300);
    QVERIFY(rig.listen());
    QVERIFY(rig.bringToPolling());
    rig.velto.setStartTransmit();
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS, 200));
    // Once HV is gone the machine goes back to polling and stays there.
    QVERIFY(rig.tickUntil(M_MACHINE_COMMAND_BRING_UP, 5000));
    // 30 ticks hold more than two polling rounds of 13, enough to show that the machine does not
    // return to an on-air state.
    for (int i = 0; i < 30; ++i) {
        QVERIFY(rig.tick());
        QVERIFY(rig.velto.machineState == M_MACHINE_GET_STATUS
                || rig.velto.machineState == M_MACHINE_COMMAND_BRING_UP);
    }
    QCOMPARE(rig.simulator.mode(), VeltoSimulator::Mode::Ready);
}

void TestVelto::merged_and_split_answers_data()
{
    QTest::addColumn<bool>("split");
    QTest::newRow("split") << true;
    QTest::newRow("merged") << false;
}

void TestVelto::merged_and_split_answers()
{
    QFETCH(bool, split);
    VeltoRig rig;
    // Split: the tail of each answer comes one tick after its head. Merged: every answer
    // waits for the next one, and the two arrive in one piece.
    if (split)
        rig.simulator.setSplitFrames(true, 0);
    else
        rig.simulator.setMergeFrames(true, 60000);
    QVERIFY(rig.listen());
    QVERIFY(rig.connectDevice());
    QVERIFY(rig.tickUntil(M_MACHINE_COMMAND_BRING_UP, 100));
    // Goes on to another status request. Its answer releases one that the merging simulator still
    // holds back, and the two ticks after it let both be read.
    QVERIFY(rig.tickUntil(M_MACHINE_GET_STATUS, 20));
    QVERIFY(rig.ticks(2));

    // Every answer still arrives whole and once.
    QCOMPARE(rig.velto.getSernumText(), QStringLiteral("4000000000"));
    QVERIFY(rig.velto.testConfigUpdated());
    QVERIFY(rig.velto.testLivetimeUpdated());
    // An answer taken twice would log its line twice, and one lost in the splitting or merging
    // would leave it out, so the counts of 1 cover both.
    QCOMPARE(rig.logLines().count(QStringLiteral("Connected")), 1);
    QCOMPARE(rig.logLines().filter(QStringLiteral("SN:")).size(), 1);
    QCOMPARE(rig.logLines().filter(QStringLiteral("Livetime")).size(), 1);
    QVERIFY(rig.lastStatusTick > 0);
    // The simulator also checks what it receives: no packet from the machine was faulty to it in
    // either row.
    QVERIFY(rig.simulator.errors().isEmpty());
}

QTEST_GUILESS_MAIN(TestVelto)
#include "tst_velto.moc"
