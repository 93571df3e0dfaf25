// The window's requests to one device slot in the orders that matter, each a number of device
// ticks after the one before, against the simulated device: what the device is left doing (on
// air or not, at which LF, for how long) and the frames it received on the way.

#include "fakeping.h"
#include "veltorig.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString deviceAddress = QStringLiteral("127.0.22.2");
const QString otherAddress = QStringLiteral("127.0.22.3");
constexpr int untilLimit = 2000;
// Long enough for a start left behind to reach the device: a bring-up comes every 13 ticks.
constexpr int settleTicks = 80;

enum class Step {
    Start,       // the Work tab's Start with two one-minute items, 4400 Hz and 5500 Hz
    StartSecond, // the Work tab's Start with one one-minute item at 5500 Hz
    Stop,        // the Work tab's Stop
    Disconnect,  // the device tab's Disconnect
    Connect,     // the device tab's Connect
    Rebind,      // the slot bound to another record, whose device listens at otherAddress
    DropLink,    // the device closes the link and goes on as it is
    Mute,
    Unmute,
    PowerUp,    // the device is switched off and on: off air
    UntilOnAir, // until the sequencer runs an item and the device was sent an LF on air
    ItemTwo,   // in step with the on-air polling, the clock ends item one: the tick item two begins
    UntilIdle, // until the sequencer is idle
    UntilWatchdog, // until the watchdog is value ticks from firing
    UntilLost,     // until the watchdog has given the link up
    UntilState,    // until the machine is in state value
    UntilPolling,  // until the device object polls a device on a link of its own again
};

// A step after `before` device ticks.
struct Request
{
    Step step;
    int before = 0;
    int value = 0;
};

} // namespace

Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(QList<Request>)

namespace {

QString stepName(Step step);

// One slot as the window drives it: the device object and its sequencer, ticked together, with
// the 250 ms tick's reaction to a closed link (the sequencer goes idle, nothing is sent).
class Session
{
public:
    Session() : ping({{"127.*", "", "", 0}}), rig(deviceAddress)
    {
        rig.velto.setPingProgram(ping.program());
        rig.quickSettle = true;
        rig.sequencer = &sequencer;
        rig.otherDevice = &other;
        sequencer.device = &rig.velto;
        sequencer.setClock(&clock);
    }

    bool open()
    {
        if (!ping.isValid() || !rig.listen() || !other.listen(QHostAddress(otherAddress)))
            return false;
        if (!rig.bringToPolling())
            return false;
        mark = receivedCount(rig.simulator);
        return true;
    }

    bool tick()
    {
        // The ping program answers in real time, the ticks come as fast as they can: a verdict
        // is waited for, so that no attempt runs out for a slow start of the program.
        ProbeVelto &velto = rig.velto;
        if (velto.machineState == M_PING_STARTED && !velto.pingUpdated
            && !QTest::qWaitFor([&] { return velto.pingUpdated; }, 10000))
            return false;
        if (!rig.tick())
            return false;
        if (rig.tickCount % 10 == 0 && rig.velto.testFlagStatusDisconnected())
            sequencer.setState(S_IDLE);
        return true;
    }

    bool ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            if (!tick())
                return false;
        }
        return true;
    }

    bool tickUntil(const std::function<bool()> &condition)
    {
        for (int i = 0; i < untilLimit; ++i) {
            if (!tick())
                return false;
            if (condition())
                return true;
        }
        return false;
    }

    bool perform(const Request &request) { return ticks(request.before) && act(request); }

    // Plays the requests in turn, then lets the link settle; the first step that fails is named.
    bool performAll(const QList<Request> &requests)
    {
        for (const Request &request : requests) {
            if (!perform(request)) {
                qWarning().noquote() << "step failed:" << stepName(request.step);
                return false;
            }
        }
        return ticks(settleTicks);
    }

    bool polling() const
    {
        const ProbeVelto &velto = rig.velto;
        const bool linked = velto.connected && !velto.connecting && velto.tcpConnected;
        return linked
                && (velto.machineState == M_MACHINE_GET_STATUS
                    || velto.machineState == M_MACHINE_COMMAND_BRING_UP);
    }

    FakePing ping;
    VeltoRig rig;
    VeltoSimulator other;
    DrivenClock clock;
    ProbeSequencer sequencer;
    // The device's packets before this one came with the connection.
    qsizetype mark = 0;

private:
    void load(const QList<QPair<QString, int>> &items)
    {
        // As the Work tab's Start loads them.
        sequencer.reinitItems(int(items.size()));
        int seconds = 0;
        for (int i = 0; i < items.size(); ++i) {
            sequencer.items[i].setVariableText(items.at(i).first);
            sequencer.items[i].setWorkTimeInt(items.at(i).second);
            seconds += items.at(i).second * 60;
        }
        sequencer.setWorkTimeInt(seconds);
        sequencer.startTransmit();
    }

    bool act(const Request &request)
    {
        ProbeVelto &velto = rig.velto;
        switch (request.step) {
        case Step::Start:
            load({{QStringLiteral("4400"), 1}, {QStringLiteral("5500"), 1}});
            return true;
        case Step::StartSecond:
            load({{QStringLiteral("5500"), 1}});
            return true;
        case Step::Stop: {
            // The Work tab's rule: a device on air with no run of ours is stopped itself.
            const bool onAir = velto.connected
                    && (velto.getStatus() & (Velto::statusHv | Velto::statusOsc));
            if (sequencer.getState() == S_IDLE && onAir)
                velto.setStopTransmit();
            else
                sequencer.stopTransmit();
            return true;
        }
        case Step::Disconnect:
            velto.setDisconnect();
            return true;
        case Step::Connect:
            velto.setTCPIP(deviceAddress, VeltoSimulator::defaultPort);
            velto.setConnect();
            return true;
        case Step::Rebind:
            // As the window binds the slot to a record with automatic connection.
            leaveRecord(velto, sequencer);
            velto.setTCPIP(otherAddress, VeltoSimulator::defaultPort);
            velto.setAutoConnect(true);
            return true;
        case Step::DropLink:
            rig.simulator.dropClient();
            return QTest::qWaitFor([&] { return !velto.tcpConnected; });
        case Step::Mute:
        case Step::Unmute:
            rig.simulator.setMuted(request.step == Step::Mute);
            return true;
        case Step::PowerUp:
            rig.simulator.powerUp();
            return true;
        case Step::UntilOnAir:
            return tickUntil([&] {
                return sequencer.getState() == S_SEND_LF && !rig.simulator.onAirLfs().isEmpty();
            });
        case Step::ItemTwo:
            if (!tickUntil([&] { return velto.machineState == M_MACHINE_ON_AIR_STATUS2; }))
                return false;
            clock.advanceSeconds(60);
            return tick() && sequencer.getCursor() == 1;
        case Step::UntilIdle:
            return tickUntil([&] { return sequencer.getState() == S_IDLE; });
        case Step::UntilWatchdog:
            return tickUntil([&] { return velto.watchdogTicks == request.value; });
        case Step::UntilLost:
            return tickUntil([&] { return velto.machineState == M_MACHINE_RECONNECT_DISCONNECT; });
        case Step::UntilState:
            return tickUntil([&] { return velto.machineState == request.value; });
        case Step::UntilPolling:
            return tickUntil([&] { return polling(); });
        }
        return false;
    }
};

QString stepName(Step step)
{
    switch (step) {
    case Step::Start:
        return QStringLiteral("Start");
    case Step::StartSecond:
        return QStringLiteral("StartSecond");
    case Step::Stop:
        return QStringLiteral("Stop");
    case Step::Disconnect:
        return QStringLiteral("Disconnect");
    case Step::Connect:
        return QStringLiteral("Connect");
    case Step::Rebind:
        return QStringLiteral("Rebind");
    case Step::DropLink:
        return QStringLiteral("DropLink");
    case Step::Mute:
        return QStringLiteral("Mute");
    case Step::Unmute:
        return QStringLiteral("Unmute");
    case Step::PowerUp:
        return QStringLiteral("PowerUp");
    case Step::UntilOnAir:
        return QStringLiteral("UntilOnAir");
    case Step::ItemTwo:
        return QStringLiteral("ItemTwo");
    case Step::UntilIdle:
        return QStringLiteral("UntilIdle");
    case Step::UntilWatchdog:
        return QStringLiteral("UntilWatchdog");
    case Step::UntilLost:
        return QStringLiteral("UntilLost");
    case Step::UntilState:
        return QStringLiteral("UntilState");
    case Step::UntilPolling:
        return QStringLiteral("UntilPolling");
    }
    return QString();
}

const QStringList setUp = {QStringLiteral("LF 12774"), QStringLiteral("time 100")};
const QStringList stop = {QStringLiteral("command 3")};
const QStringList started = {QStringLiteral("time 123")};
const QStringList onAir = {QStringLiteral("time 123"), QStringLiteral("command 2"),
                           QStringLiteral("LF 4400")};

} // namespace

class TestVeltoRequests : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void requestOrders_data();
    void requestOrders();
    void everyTickOffset_data();
    void everyTickOffset();
    void setUpKeepsADeviceOnAir_data();
    void setUpKeepsADeviceOnAir();
    void hvOffEndsTheRun_data();
    void hvOffEndsTheRun();
    void closingWritesTheStopAtOnce();

private:
    // One row: what the device ends up doing and the frames it received from the first
    // request on; what the other device received, for the rows that bind the slot to it.
    static void addRow(const QString &name, const QList<Request> &requests, bool onAir, quint32 lf,
                       int seconds, const QStringList &frames, bool running = false,
                       const QStringList &otherFrames = {});
};

void TestVeltoRequests::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestVeltoRequests::addRow(const QString &name, const QList<Request> &requests, bool onAir,
                               quint32 lf, int seconds, const QStringList &frames, bool running,
                               const QStringList &otherFrames)
{
    QTest::newRow(qPrintable(name))
            << requests << onAir << lf << seconds << frames << running << otherFrames;
}

void TestVeltoRequests::requestOrders_data()
{
    QTest::addColumn<QList<Request>>("requests");
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<quint32>("lf");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("otherFrames");

    // Every row begins right after the entry into status polling: the start request is taken
    // by the bring-up 4 ticks later.
    addRow(QStringLiteral("a run, on air"), {{Step::Start}, {Step::UntilOnAir}}, true, 4400, 123,
           onAir, true);

    // A stop before the start was taken leaves no start behind.
    for (int k : {0, 1, 2, 3, 4})
        addRow(QStringLiteral("Start, Stop %1 ticks later").arg(k),
               {{Step::Start}, {Step::Stop, k}}, false, 12774, 100, stop);
    addRow(QStringLiteral("Start, Stop 5 ticks later"), {{Step::Start}, {Step::Stop, 5}}, false,
           12774, 123, started + stop);
    addRow(QStringLiteral("Start, Stop 40 ticks later"), {{Step::Start}, {Step::Stop, 40}}, false,
           12774, 123, QStringList{QStringLiteral("time 123"), QStringLiteral("command 2")} + stop);

    // A disconnect ends the run: the next connection starts nothing.
    for (int k : {0, 1, 2, 3, 5}) {
        addRow(QStringLiteral("Start, Disconnect %1 ticks later, Connect later").arg(k),
               {{Step::Start},
                {Step::Disconnect, k},
                {Step::UntilState, 0, M_IDLE},
                {Step::Connect},
                {Step::UntilPolling}},
               false, 12774, 100, (k < 4 ? QStringList() : started) + stop + setUp);
    }

    // A new binding of the slot stops the run on the old device; the new one is not started.
    for (int k : {0, 1, 2, 3, 5, 20}) {
        const QStringList old = k < 4 ? stop
                : k < 14
                ? started + stop
                : QStringList{QStringLiteral("time 123"), QStringLiteral("command 2")} + stop;
        addRow(QStringLiteral("Start, the slot bound to another device %1 ticks later").arg(k),
               {{Step::Start}, {Step::Rebind, k}, {Step::UntilPolling}}, false, 12774,
               k < 4 ? 100 : 123, old, false, setUp);
    }

    // The watchdog gives the silent link up before the start was taken: the start goes with it.
    // Five ticks before, the start was taken and its transmit time sent, and that is all.
    for (int n : {1, 2, 3, 4, 5}) {
        addRow(QStringLiteral("Start while the watchdog is %1 ticks from firing").arg(n),
               {{Step::Mute},
                {Step::UntilWatchdog, 0, n},
                {Step::Start},
                {Step::UntilLost},
                {Step::Unmute},
                {Step::UntilPolling}},
               false, 12774, 100, (n < 5 ? QStringList() : started) + setUp);
    }

    // A stop that the watchdog kept from the device is sent once the device is back on air.
    for (int n : {1, 2}) {
        addRow(QStringLiteral("Stop while the watchdog is %1 ticks from firing").arg(n),
               {{Step::Start},
                {Step::UntilOnAir},
                {Step::Mute},
                {Step::UntilWatchdog, 0, n},
                {Step::Stop},
                {Step::UntilLost},
                {Step::Unmute},
                {Step::UntilPolling}},
               false, 4400, 123, onAir + stop);
    }
    addRow(QStringLiteral("Stop after the watchdog fired"),
           {{Step::Start},
            {Step::UntilOnAir},
            {Step::Mute},
            {Step::UntilLost},
            {Step::Stop},
            {Step::Unmute},
            {Step::UntilPolling}},
           false, 4400, 123, onAir + stop);
    addRow(QStringLiteral("Stop while the watchdog is 10 ticks from firing"),
           {{Step::Start},
            {Step::UntilOnAir},
            {Step::Mute},
            {Step::UntilWatchdog, 0, 10},
            {Step::Stop},
            {Step::UntilLost},
            {Step::Unmute},
            {Step::UntilPolling}},
           false, 12774, 100, onAir + stop + setUp);

    // A stop then a binding: the stop reaches the old device once.
    for (int k : {0, 1, 2, 3, 10}) {
        addRow(QStringLiteral("Stop, then the slot bound to another device %1 ticks later").arg(k),
               {{Step::Start},
                {Step::UntilOnAir},
                {Step::Stop},
                {Step::Rebind, k},
                {Step::UntilPolling}},
               false, 4400, 123, onAir + stop, false, setUp);
    }

    // The link drops on air and comes back: the device keeps its LF and time, and a stop asked
    // for meanwhile follows once it is back.
    addRow(QStringLiteral("the link drops on air and comes back"),
           {{Step::Start}, {Step::UntilOnAir}, {Step::DropLink}, {Step::UntilPolling}}, true, 4400,
           123, onAir);
    for (int k : {0, 30}) {
        addRow(QStringLiteral("the link drops on air, Stop %1 ticks later, it comes back").arg(k),
               {{Step::Start},
                {Step::UntilOnAir},
                {Step::DropLink},
                {Step::Stop, k},
                {Step::UntilPolling}},
               false, 4400, 123, onAir + stop);
    }
    addRow(QStringLiteral("the link drops on air, Stop, the device is off air when it comes back"),
           {{Step::Start},
            {Step::UntilOnAir},
            {Step::DropLink},
            {Step::Stop, 30},
            {Step::PowerUp},
            {Step::UntilPolling}},
           false, 4400, 0, onAir);

    // Over a new link the device may hold another LF than the one sent over the old: a run at
    // that LF sends it again.
    addRow(QStringLiteral("the link drops on air, Stop, it comes back, a run at the same LF"),
           {{Step::Start},
            {Step::UntilOnAir},
            {Step::DropLink},
            {Step::Stop, 30},
            {Step::UntilPolling},
            {Step::Start, 20},
            {Step::UntilOnAir}},
           true, 4400, 123, onAir + stop + onAir, true);

    // Stopped before item two's LF was sent: the next run at that LF is tuned to it. Item two
    // begins 8 ticks before the on-air poll that asks for its LF, and the LF is sent 4 later.
    for (int k : {7, 8, 9, 10, 11, 12, 13}) {
        const bool sent = k >= 12;
        const QStringList lf = {QStringLiteral("LF 5500")};
        addRow(QStringLiteral("Stop %1 ticks after item two began, then a run at its LF").arg(k),
               {{Step::Start},
                {Step::UntilOnAir},
                {Step::ItemTwo},
                {Step::Stop, k},
                {Step::UntilIdle},
                {Step::StartSecond},
                {Step::UntilOnAir}},
               true, 5500, 63,
               onAir + (sent ? lf : QStringList()) + stop
                       + QStringList{QStringLiteral("time 63"), QStringLiteral("command 2")}
                       + (sent ? QStringList() : lf),
               true);
    }

    // A start stopped at once leaves nothing for the next run's stop to set off.
    addRow(QStringLiteral("Start, Stop at once, Start again when idle, Stop"),
           {{Step::Start},
            {Step::Stop},
            {Step::UntilIdle},
            {Step::Start},
            {Step::UntilOnAir},
            {Step::Stop},
            {Step::UntilIdle}},
           false, 4400, 123, stop + onAir + stop);
    addRow(QStringLiteral("Start, Stop on air, Start again when idle, Stop"),
           {{Step::Start},
            {Step::UntilOnAir},
            {Step::Stop},
            {Step::UntilIdle},
            {Step::Start},
            {Step::UntilOnAir},
            {Step::Stop},
            {Step::UntilIdle}},
           false, 4400, 123,
           onAir + stop + QStringList{QStringLiteral("time 123"), QStringLiteral("command 2")}
                   + stop);

    // A Connect while the link is still being closed is served once it is closed.
    for (int k : {1, 2, 5, 9, 10, 120}) {
        addRow(QStringLiteral("Disconnect, Connect %1 ticks later").arg(k),
               {{Step::Disconnect}, {Step::Connect, k}, {Step::UntilPolling}}, false, 12774, 100,
               stop + setUp);
    }
}

void TestVeltoRequests::requestOrders()
{
    QFETCH(QList<Request>, requests);
    QFETCH(bool, onAir);
    QFETCH(quint32, lf);
    QFETCH(int, seconds);
    QFETCH(QStringList, frames);
    QFETCH(bool, running);
    QFETCH(QStringList, otherFrames);

    // A link the device closed is written to until the device object notices.
    MessageCatcher unsent(QRegularExpression(QStringLiteral("not connected, frame not sent")));
    Session session;
    QVERIFY(session.open());
    QVERIFY(session.performAll(requests));

    VeltoSimulator &device = session.rig.simulator;
    QCOMPARE(requestFrames(device, session.mark), frames);
    QCOMPARE(device.mode() == VeltoSimulator::Mode::OnAir, onAir);
    QCOMPARE(device.lf(), lf);
    QCOMPARE(int(device.transmitTime()), seconds);
    QCOMPARE(session.sequencer.getState() != S_IDLE, running);
    QCOMPARE(requestFrames(session.other), otherFrames);
    QVERIFY(session.other.mode() != VeltoSimulator::Mode::OnAir);
    QVERIFY(device.errors().isEmpty());
}

void TestVeltoRequests::everyTickOffset_data()
{
    QTest::addColumn<QList<Request>>("requests");
    QTest::addColumn<bool>("onAir");

    // The last request decides: after a stop, a disconnect or a binding to another device the
    // device is off air; after a start that the sequencer took, on air with an item's LF. A
    // start within the 20 ticks in which the sequencer waits out its stop begins no run.
    const auto row = [](const QString &name, int k, const QList<Request> &requests, bool onAir) {
        QTest::newRow(qPrintable(name.arg(k))) << requests << onAir;
    };
    for (int k = 0; k <= 40; ++k) {
        row(QStringLiteral("Start, Stop %1 ticks later"), k, {{Step::Start}, {Step::Stop, k}},
            false);
        row(QStringLiteral("Start, Disconnect %1 ticks later, Connect"), k,
            {{Step::Start}, {Step::Disconnect, k}, {Step::Connect, 3}, {Step::UntilPolling}},
            false);
        row(QStringLiteral("Start, the slot bound to another device %1 ticks later"), k,
            {{Step::Start}, {Step::Rebind, k}, {Step::UntilPolling}}, false);
        row(QStringLiteral("Start, Stop at once, Start %1 ticks later"), k,
            {{Step::Start}, {Step::Stop}, {Step::Start, k}}, k >= 20);
        row(QStringLiteral("on air, Stop, the slot bound to another device %1 ticks later"), k,
            {{Step::Start},
             {Step::UntilOnAir},
             {Step::Stop},
             {Step::Rebind, k},
             {Step::UntilPolling}},
            false);
        row(QStringLiteral("on air, the link drops, Stop %1 ticks into the new connection"), k,
            {{Step::Start},
             {Step::UntilOnAir},
             {Step::DropLink},
             {Step::UntilState, 0, M_MACHINE_CONNECT},
             {Step::Stop, k},
             {Step::UntilPolling}},
            false);
        row(QStringLiteral("on air, Stop while the watchdog is %1 ticks from firing"), k + 1,
            {{Step::Start},
             {Step::UntilOnAir},
             {Step::Mute},
             {Step::UntilWatchdog, 0, k + 1},
             {Step::Stop},
             {Step::UntilLost},
             {Step::Unmute},
             {Step::UntilPolling}},
            false);
        row(QStringLiteral("Start %1 ticks into a connection after a lost link"), k,
            {{Step::Mute},
             {Step::UntilLost},
             {Step::Unmute},
             {Step::UntilState, 0, M_MACHINE_CONNECTED},
             {Step::Start, k},
             {Step::UntilOnAir}},
            true);
        row(QStringLiteral("Stop %1 ticks after item two began"), k,
            {{Step::Start}, {Step::UntilOnAir}, {Step::ItemTwo}, {Step::Stop, k}}, false);
    }
}

void TestVeltoRequests::everyTickOffset()
{
    QFETCH(QList<Request>, requests);
    QFETCH(bool, onAir);

    MessageCatcher unsent(QRegularExpression(QStringLiteral("not connected, frame not sent")));
    Session session;
    QVERIFY(session.open());
    QVERIFY(session.performAll(requests));

    VeltoSimulator &device = session.rig.simulator;
    QCOMPARE(device.mode() == VeltoSimulator::Mode::OnAir, onAir);
    QCOMPARE(session.sequencer.getState() != S_IDLE, onAir);
    if (onAir) {
        QVERIFY2(device.lf() == 4400 || device.lf() == 5500,
                 qPrintable(QString::number(device.lf())));
        QCOMPARE(int(device.transmitTime()), 123);
    }
    QVERIFY(session.other.mode() != VeltoSimulator::Mode::OnAir);
    QVERIFY(session.other.received(0x38, 2).isEmpty());
    QVERIFY(device.errors().isEmpty());
}

void TestVeltoRequests::setUpKeepsADeviceOnAir_data()
{
    QTest::addColumn<bool>("transmitting");
    QTest::addColumn<QStringList>("frames");
    QTest::newRow("announced on air") << true << QStringList();
    QTest::newRow("announced ready") << false << setUp;
}

void TestVeltoRequests::setUpKeepsADeviceOnAir()
{
    QFETCH(bool, transmitting);
    QFETCH(QStringList, frames);

    VeltoRig rig(deviceAddress);
    if (transmitting)
        rig.simulator.transmitAlone(7000, 600);
    QVERIFY(rig.listen());
    // What the announcement says of the device before any link.
    rig.velto.setAnnouncedStatus(rig.simulator.statusWord());
    QVERIFY(rig.bringToPolling());
    QVERIFY(rig.ticks(20));

    QCOMPARE(requestFrames(rig.simulator), frames);
    QCOMPARE(rig.simulator.mode() == VeltoSimulator::Mode::OnAir, transmitting);
    if (transmitting) {
        QCOMPARE(rig.simulator.lf(), 7000u);
        QCOMPARE(rig.simulator.transmitTime(), quint16(600));
        QVERIFY(rig.logLines().contains(
                QStringLiteral("On air: its LF and transmit time are kept")));
    }
    if (!transmitting)
        return;

    // Stopped and run again at the LF it already holds: the device object sends it, since it
    // never sent that LF there itself.
    rig.velto.setStopTransmit();
    QVERIFY(rig.ticks(20));
    QCOMPARE(rig.simulator.mode(), VeltoSimulator::Mode::Ready);
    ProbeSequencer sequencer;
    DrivenClock clock;
    sequencer.device = &rig.velto;
    sequencer.setClock(&clock);
    rig.sequencer = &sequencer;
    sequencer.reinitItems(1);
    sequencer.items[0].setVariableText(QStringLiteral("7000"));
    sequencer.items[0].setWorkTimeInt(1);
    sequencer.startTransmit();
    QVERIFY(rig.tickUntil(M_MACHINE_ON_AIR_STATUS2, 400));
    QCOMPARE(rig.simulator.onAirLfs(), QList<quint32>({7000}));
    rig.sequencer = nullptr;
}

void TestVeltoRequests::hvOffEndsTheRun_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("selected device") << true;
    // Its snapshot is not renewed, but the run ends all the same.
    QTest::newRow("device not selected") << false;
}

void TestVeltoRequests::hvOffEndsTheRun()
{
    QFETCH(bool, selected);

    Session session;
    QVERIFY(session.open());
    QVERIFY(session.perform({Step::Start}));
    QVERIFY(session.perform({Step::UntilOnAir}));
    session.rig.selected = selected;
    QVERIFY(session.ticks(30));
    QVERIFY(!session.sequencer.testRunEndedOffAir());

    // HV goes now; the next status answer says so.
    session.rig.simulator.setHvDropMilliseconds(0);
    const int dropped = session.rig.tickCount;
    QVERIFY(session.tickUntil([&] { return session.sequencer.getState() == S_IDLE; }));
    // A status request goes out every 20 ticks on air, and the run ends with its answer.
    QVERIFY2(session.rig.tickCount - dropped <= 21,
             qPrintable(QString::number(session.rig.tickCount - dropped)));
    QVERIFY(!session.sequencer.transmitting);
    QVERIFY(session.sequencer.testRunEndedOffAir());
    QVERIFY(!session.sequencer.testRunEndedOffAir());
    QVERIFY(session.ticks(settleTicks));

    const QStringList log = session.rig.logLines();
    QVERIFY2(log.contains(QStringLiteral(
                     "HV off, the transmission ended without a stop: Status: Ready")),
             qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(log.count(QStringLiteral(
                     "HV off, the transmission ended without a stop: Status: Ready")),
             1);
    // The device is told to stop all the same, and nothing starts again.
    QCOMPARE(requestFrames(session.rig.simulator, session.mark), onAir + stop);
    QCOMPARE(session.rig.simulator.mode(), VeltoSimulator::Mode::Ready);
}

void TestVeltoRequests::closingWritesTheStopAtOnce()
{
    // What the window does for each slot before it closes: the stop leaves now, not at a tick.
    Session session;
    QVERIFY(session.open());
    QVERIFY(session.perform({Step::Start}));
    QVERIFY(session.perform({Step::UntilOnAir}));
    QVERIFY(stopFollowedRun(session.rig.velto, session.sequencer));
    QCOMPARE(session.sequencer.getState(), int(S_IDLE));
    QVERIFY(!session.rig.velto.stopPending());
    session.rig.velto.flushSocketTCP();
    QVERIFY(QTest::qWaitFor([&] { return session.rig.velto.unwrittenBytes() == 0; }));
    QVERIFY(QTest::qWaitFor([&] { return !session.rig.simulator.received(0x38, 3).isEmpty(); }));
    QCOMPARE(requestFrames(session.rig.simulator, session.mark), onAir + stop);
    QCOMPARE(session.rig.simulator.mode(), VeltoSimulator::Mode::Ready);
    QCOMPARE(session.rig.logLines().last(), QStringLiteral("Stop transmit"));
    // Nothing left to stop: a second call sends nothing.
    QVERIFY(stopFollowedRun(session.rig.velto, session.sequencer));
    QVERIFY(session.ticks(5));
    QCOMPARE(session.rig.simulator.received(0x38, 3).size(), 1);
}

QTEST_GUILESS_MAIN(TestVeltoRequests)
#include "tst_veltorequests.moc"
