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
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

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
        ++tickCount;
        if (velto.testStatusUpdated())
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

private:
    bool settle()
    {
        return QTest::qWaitFor(
                [this] {
                    const bool delivered = velto.socket->bytesToWrite() == 0
                            && written == simulator.bytesReceived();
                    const bool linked = velto.socket->state() == QAbstractSocket::ConnectedState
                            && simulator.hasClient();
                    const bool answered = !linked
                            || read + velto.socket->bytesAvailable() >= simulator.bytesSent();
                    return delivered && answered;
                },
                3000);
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
    qsizetype seen = 0;
};
