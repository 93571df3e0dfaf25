#pragma once

// Test helpers for the device protocol object and the sequencer: byte and log helpers, a ping
// stand-in, a clock moved by hand, a Velto and a Sequencer whose inner state tests may read
// and set, and a rig that ticks the Velto against a simulated device, letting every packet
// and answer cross the loopback link between two ticks as a prompt device would.

#include "drivenclock.h"
#include "logs.h"
#include "sequencer.h"
#include "testsupport.h"
#include "velto.h"
#include "veltosimulator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <initializer_list>

// The bytes of a payload written out as numbers.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

inline QByteArray le32(quint32 value)
{
    return bytes({int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF),
                  int(value >> 24)});
}

// A whole status answer frame as the device sends it.
inline QByteArray statusFrame(quint32 status, quint32 error, quint16 time, quint8 rf, quint8 amp)
{
    return Link::buildFrame(bytes({0x32}) + le32(status) + le32(error)
                            + bytes({time & 0xFF, time >> 8, rf, amp}));
}

// The log's lines, oldest first.
inline QStringList logLines(const Logs &logs)
{
    QStringList lines;
    for (const Log &line : logs.items)
        lines.prepend(line.getNameText());
    return lines;
}

// The frames that tell a device what to do, in the order it received them, from packet from
// on: "LF 4400", "time 123", "command 3".
inline QStringList requestFrames(const VeltoSimulator &device, qsizetype from = 0)
{
    QStringList result;
    const QList<VeltoSimulator::Packet> received = device.packets(
            VeltoSimulator::Direction::Received);
    for (qsizetype i = from; i < received.size(); ++i) {
        const VeltoSimulator::Packet &packet = received.at(i);
        switch (packet.code()) {
        case 0x05:
            result.append(QStringLiteral("LF %1").arg(packet.field(1, 4)));
            break;
        case 0x08:
            result.append(QStringLiteral("time %1").arg(packet.field(1, 2)));
            break;
        case 0x38:
            result.append(QStringLiteral("command %1").arg(packet.field(1, 1)));
            break;
        default:
            break;
        }
    }
    return result;
}

inline qsizetype receivedCount(const VeltoSimulator &device)
{
    return device.packets(VeltoSimulator::Direction::Received).size();
}

// The one warning of a device object without an address that sends without a connection.
inline const char *const unconnectedSend = "Link \"\" : not connected, frame not sent";

class ProbeSequencer : public Sequencer
{
public:
    using Sequencer::sequencerState;
};

class ProbeVelto : public Velto
{
public:
    using Link::flagConnected;
    using Link::host;
    using Link::pingOk;
    using Link::pingUpdated;
    using Link::port;
    using Link::rxBytes;
    using Link::rxLen;
    using Link::socket;
    using Link::txFrame;
    using Velto::amp;
    using Velto::autoConnect;
    using Velto::delayTicks;
    using Velto::errorWord;
    using Velto::firmwareVersion;
    using Velto::leftAirUnasked;
    using Velto::lfInUse;
    using Velto::machineState;
    using Velto::parseFrame;
    using Velto::pendingState;
    using Velto::requestedLf;
    using Velto::rf;
    using Velto::serialNumber;
    using Velto::snapshotState;
    using Velto::snapshotStatus;
    using Velto::startRequest;
    using Velto::statusUpdated;
    using Velto::statusWord;
    using Velto::stopRequest;
    using Velto::timeToEnd;
    using Velto::watchdogTicks;

    // Hands the parser one whole frame as the link would.
    void receiveFrame(const QByteArray &frame)
    {
        rxBytes = frame;
        rxLen = qint16(frame.size());
        parseFrame();
    }

    // What the sequencer's wait for the device reads: the snapshot's state.
    void setOnAir(bool onAir)
    {
        snapshotState = onAir ? M_MACHINE_ON_AIR_STATUS : M_MACHINE_COMMAND_BRING_UP;
    }
};

struct TickedPacket
{
    int tick;
    QByteArray payload;
};

class VeltoRig
{
public:
    explicit VeltoRig(const QString &address = QStringLiteral("127.0.7.2"))
    {
        velto.setLogs(&logs);
        velto.setReceiveClock(&linkClock);
        velto.setTCPIP(address, VeltoSimulator::defaultPort);
        QObject::connect(velto.socket, &QTcpSocket::bytesWritten,
                         [this](qint64 bytes) { written += bytes; });
        // What a closed link left unread or undelivered does not count against the next one.
        QObject::connect(velto.socket, &QTcpSocket::connected, [this] {
            // Ticks that come as fast as the link carries them would otherwise wait on TCP
            // holding a small frame back until the one before it is acknowledged.
            if (quickSettle)
                velto.socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            writtenAtConnect = written;
            readAtConnect = read;
            receivedAtConnect = devicesReceived();
            sentAtConnect = devicesSent();
        });
        simulator.setWarmUpMilliseconds(0);
    }

    bool listen() { return simulator.listen(QHostAddress(velto.host)); }

    // One device tick as the window gives it: pending bytes are read, the machine advances.
    // Then everything in flight is let through.
    bool tick()
    {
        // Socket notifications (connected, refused, closed) are delivered between ticks.
        QCoreApplication::processEvents();
        if (velto.testFlagReadyPacket()) {
            read += velto.socket->bytesAvailable();
            velto.readSocketTCP();
        }
        velto.pollMState100ms();
        // The slot's sequencer, right after its device, as the window ticks them.
        if (sequencer)
            sequencer->poolState100ms();
        ++tickCount;
        // Only the window's selected device has its status snapshot taken.
        if (selected && velto.testStatusUpdated())
            lastStatusTick = tickCount;
        const bool settled = settle();
        collect();
        return settled;
    }

    bool ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            if (!tick())
                return false;
        }
        return true;
    }

    // Ticks until the machine is in state, at most limit ticks.
    bool tickUntil(M_STATE state, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (!tick())
                return false;
            if (velto.machineState == state)
                return true;
        }
        return false;
    }

    // Connect request with a good ping verdict; ticks until the socket connected and the
    // machine entered M_MACHINE_CONNECTED.
    bool connectDevice()
    {
        velto.pingOk = true;
        velto.setConnect();
        if (!tick() || velto.machineState != M_MACHINE_CONNECT)
            return false;
        if (!QTest::qWaitFor([this] { return velto.flagConnected && simulator.hasClient(); }))
            return false;
        return tick() && velto.machineState == M_MACHINE_CONNECTED;
    }

    // Connected and polling: the configuration sequence is done.
    bool bringToPolling() { return connectDevice() && tickUntil(M_MACHINE_GET_STATUS); }

    QList<TickedPacket> packetsSince(int tick) const
    {
        QList<TickedPacket> result;
        for (const TickedPacket &packet : sent) {
            if (packet.tick >= tick)
                result.append(packet);
        }
        return result;
    }

    QStringList logLines() const { return ::logLines(logs); }

    // Only a test moves the clock that received bytes wait by, so that a loaded machine cannot
    // make the first part of a split answer look abandoned.
    DrivenClock linkClock;
    ProbeVelto velto;
    VeltoSimulator simulator;
    Logs logs;
    int tickCount = 0;
    int lastStatusTick = -1;
    // What the device received, stamped with the tick that sent it.
    QList<TickedPacket> sent;
    // Ticked after the device object when set.
    Sequencer *sequencer = nullptr;
    // Whether the window would take the device's status snapshot: its record is selected.
    bool selected = true;
    // A second device that the device object may be pointed at, as a new binding does; what
    // crosses its link is waited for as well.
    VeltoSimulator *otherDevice = nullptr;
    // Each tick waits for its packets by waking at every event rather than at 10 ms steps, so
    // that ticks come as fast as the link carries them. Off for tests whose device times (a
    // warm-up, an HV drop) are counted in real milliseconds against ticks.
    bool quickSettle = false;

private:
    bool settle()
    {
        const auto done = [this] { return settled(); };
        return quickSettle ? waitFor(done) : QTest::qWaitFor(done, 3000);
    }

    // Every packet of the tick delivered, and every answer to it back.
    bool settled() const
    {
        const bool delivered = velto.socket->bytesToWrite() == 0
                && written - writtenAtConnect == devicesReceived() - receivedAtConnect;
        const bool linked = velto.socket->state() == QAbstractSocket::ConnectedState
                && (simulator.hasClient() || (otherDevice && otherDevice->hasClient()));
        const bool answered = !linked
                || read - readAtConnect + velto.socket->bytesAvailable()
                        >= devicesSent() - sentAtConnect;
        return delivered && answered;
    }

    // As QTest::qWaitFor, but the loop wakes for each event instead of sleeping between looks:
    // a packet and its answer cross the loopback link within a tick or two of the event loop.
    template<typename Condition>
    static bool waitFor(Condition condition, int timeoutMilliseconds = 3000)
    {
        if (condition())
            return true;
        QDeadlineTimer deadline(timeoutMilliseconds);
        // Wakes the loop now and then when nothing else does.
        QTimer wake;
        wake.start(2);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    qint64 devicesReceived() const
    {
        return simulator.bytesReceived() + (otherDevice ? otherDevice->bytesReceived() : 0);
    }
    qint64 devicesSent() const
    {
        return simulator.bytesSent() + (otherDevice ? otherDevice->bytesSent() : 0);
    }

    void collect()
    {
        const QList<VeltoSimulator::Packet> received = simulator.packets(
                VeltoSimulator::Direction::Received);
        for (qsizetype i = seen; i < received.size(); ++i)
            sent.append({tickCount, received.at(i).payload});
        seen = received.size();
    }

    qint64 written = 0;
    qint64 read = 0;
    qint64 writtenAtConnect = 0;
    qint64 readAtConnect = 0;
    qint64 receivedAtConnect = 0;
    qint64 sentAtConnect = 0;
    qsizetype seen = 0;
};
