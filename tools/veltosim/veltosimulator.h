#pragma once

#include "announcer.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

// Plays one Velto device on TCP port 8888 of a loopback address: parses the frames it is sent
// strictly, answers the status, configuration, clock and live-time requests, and follows the
// commands bring up, start (warm-up, then on air for the transmit time it was given) and stop.
// Every packet in either direction is kept in a time-stamped log. Switches make it misbehave
// the ways a real device or network can.
class VeltoSimulator : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 8888;

    enum class Direction { Received, Sent };
    enum class Mode { StandBy, Ready, WarmingUp, OnAir };

    struct Packet
    {
        QDateTime stamp;
        qint64 milliseconds = 0; // since the simulator was made
        Direction direction = Direction::Received;
        QByteArray payload;

        quint8 code() const { return payload.isEmpty() ? 0 : quint8(payload.at(0)); }
        // The little-endian field of size bytes at offset in the payload; 0 past its end.
        quint32 field(int offset, int size) const;
    };

    // Status word bits the simulator reports.
    static constexpr quint32 statusStandBy = 1u << 0;
    static constexpr quint32 statusReady = 1u << 1;
    static constexpr quint32 statusPower = 1u << 2;
    static constexpr quint32 statusHv = 1u << 3;
    static constexpr quint32 statusOsc = 1u << 4;
    static constexpr quint32 statusTransmit = 1u << 5;

    explicit VeltoSimulator(QObject *parent = nullptr);
    ~VeltoSimulator() override;

    bool listen(const QHostAddress &address = QHostAddress(QStringLiteral("127.0.0.2")),
                quint16 port = defaultPort);
    void close();
    QHostAddress address() const;
    quint16 port() const;
    bool hasClient() const;
    // Closes the connection from the device's side.
    void dropClient();

    // Back to the state after switching on: stand-by or ready, nothing on air.
    void powerUp();
    // On air at lf for seconds, as a device that another controller started and then left.
    void transmitAlone(quint32 lf, quint16 seconds);

    // What the configuration answer reports.
    void setSerialNumber(quint32 number) { serial = number; }
    quint32 serialNumber() const { return serial; }
    void setFirmwareVersion(quint32 version) { firmware = version; }
    quint32 firmwareVersion() const { return firmware; }
    void setBuildTime(quint32 secondsSince1970) { buildTime = secondsSince1970; }
    void setLivetimes(quint32 tubeSeconds, quint32 lampSeconds);
    void setLevels(quint8 rf, quint8 amp);

    // Announces the device once a second from its listening address to 127.0.0.1:11000
    // (another port only for tests), in the full form or the 48-byte short form, with the
    // serial number of the configuration answer. Call after listen().
    bool startAnnouncing(bool shortForm = false, quint16 targetPort = Announcer::defaultTargetPort);
    void stopAnnouncing();
    Announcer *announcer() const { return announcing; }

    // Fault switches.
    void setStandByAtPowerUp(bool on) { standByAtPowerUp = on; }
    void setWarmUpMilliseconds(int milliseconds) { warmUp = milliseconds; }
    void setMuted(bool on) { muted = on; }
    void setErrorWord(quint32 word) { error = word; }
    // Drops HV this long after going on air, which ends the run; negative never.
    void setHvDropMilliseconds(int milliseconds) { hvDrop = milliseconds; }
    // Drops HV this long into the warm-up, before the oscillator runs; negative never.
    void setWarmUpHvDropMilliseconds(int milliseconds) { warmUpHvDrop = milliseconds; }
    // Each answer is written in two parts, the second after splitDelay milliseconds.
    void setSplitFrames(bool on, int splitDelay = 40);
    // Answers are held until a second one can go in the same write, or holdTime has passed.
    void setMergeFrames(bool on, int holdTime = 400);

    Mode mode();
    quint32 statusWord();
    quint16 timeToEnd();
    quint32 lf() const { return currentLf; }
    quint16 transmitTime() const { return transmitSeconds; }
    // The LF values received while on air, in order.
    QList<quint32> onAirLfs() const { return lfsOnAir; }
    quint32 clockSetTo() const { return clockValue; }

    QList<Packet> packets() const { return log; }
    QList<Packet> packets(Direction direction) const;
    // Payloads received with this packet code (and first field byte, when given).
    QList<Packet> received(quint8 code, int subcode = -1) const;
    // What went wrong with the frames received: bad CRC, stray bytes, unknown packets.
    QStringList errors() const { return frameErrors; }
    qint64 bytesReceived() const { return receivedByteCount; }
    qint64 bytesSent() const { return sentByteCount; }
    void clearLog();

signals:
    void packetLogged(const VeltoSimulator::Packet &packet);

private:
    void acceptClient();
    void readClient();
    void cutFrames();
    void handle(const QByteArray &payload);
    void handleRequest(quint8 what);
    void handleCommand(quint8 command);
    void enterMode(Mode next);
    void update();
    void sendStatus();
    void sendConfiguration();
    void sendClock();
    void sendLivetimes();
    void sendUnusedAnswer();
    void send(const QByteArray &payload);
    void writeOut(const QByteArray &bytes);
    void write(const QByteArray &bytes);
    void flushHeld();
    void flushTail();
    void record(Direction direction, const QByteArray &payload);
    void recordError(const QString &text);
    void refreshAnnouncement();

    QTcpServer *server = nullptr;
    QTcpSocket *client = nullptr;
    QByteArray pending;
    QElapsedTimer sinceStart;
    QElapsedTimer sincePowerUp;
    QElapsedTimer inMode;
    QList<Packet> log;
    QStringList frameErrors;
    qint64 receivedByteCount = 0;
    qint64 sentByteCount = 0;

    Mode currentMode = Mode::Ready;
    quint32 serial = 4000000000u;
    quint32 firmware = 357;
    quint32 buildTime = 1700000000u;
    quint32 tubeTime = 3600;
    quint32 lampTime = 7200;
    quint8 rfOnAir = 200;
    quint8 ampOnAir = 80;
    quint16 transmitSeconds = 0;
    quint32 currentLf = 0;
    QList<quint32> lfsOnAir;
    qint64 clockOffset = 0;
    quint32 clockValue = 0;

    bool standByAtPowerUp = false;
    int warmUp = 500;
    bool muted = false;
    quint32 error = 0;
    int hvDrop = -1;
    int warmUpHvDrop = -1;
    bool splitFrames = false;
    bool mergeFrames = false;
    QTimer splitTimer;
    QTimer mergeTimer;
    QByteArray tail;
    QByteArray held;
    int heldFrames = 0;
    Announcer *announcing = nullptr;
};
