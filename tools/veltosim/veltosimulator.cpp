/*
 * Runs the device's end of the TCP link: bytes collect in pending, cutFrames() cuts checked
 * payloads from them, handle() logs and dispatches these, and answers leave through send(),
 * writeOut() and write(), where merging comes before splitting. The operating mode has no timer:
 * update() derives it from elapsed time when the mode, status or remaining time is asked for or a
 * well-formed packet arrives, so code that reads currentMode must run update() first. One client
 * is served at a time, and the buffers are cleared when it goes.
 */
#include "veltosimulator.h"

#include "link.h"
#include "veltosimlog.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <utility>

namespace {

enum PacketCode : quint8 {
    codeLf = 0x05,
    codeTransmitTime = 0x08,
    codeRequest = 0x31,
    codeStatus = 0x32,
    codeClock = 0x33,
    codeUnusedAnswer = 0x34,
    codeConfiguration = 0x35,
    codeCommand = 0x38,
    codeLivetimes = 0x3E
};

// Payload sizes of the packets the device is sent, code included.
int expectedSize(quint8 code)
{
    switch (code) {
    case codeRequest:
    case codeCommand:
        return 2;
    case codeTransmitTime:
        return 3;
    case codeLf:
    case codeClock:
        return 5;
    // Codes the device itself sends, such as codeStatus, land here too, so receiving one counts as
    // an unknown packet.
    default:
        return -1;
    }
}

void append8(QByteArray &bytes, quint8 value)
{
    bytes.append(char(value));
}

void append16(QByteArray &bytes, quint16 value)
{
    append8(bytes, quint8(value));
    append8(bytes, quint8(value >> 8));
}

void append32(QByteArray &bytes, quint32 value)
{
    append16(bytes, quint16(value));
    append16(bytes, quint16(value >> 16));
}

} // namespace

// Missing bytes count as zero, so a field cut off by the end keeps what is there: payload 08 2C
// gives 0x2C for field(1, 2). size must not exceed 4, the width of the result.
quint32 VeltoSimulator::Packet::field(int offset, int size) const
{
    quint32 value = 0;
    for (int byte = 0; byte < size; ++byte) {
        if (offset + byte < payload.size())
            value |= quint32(quint8(payload.at(offset + byte))) << (8 * byte);
    }
    return value;
}

VeltoSimulator::VeltoSimulator(QObject *parent) : QObject(parent), server(new QTcpServer(this))
{
    sinceStart.start();
    connect(server, &QTcpServer::newConnection, this, &VeltoSimulator::acceptClient);
    splitTimer.setSingleShot(true);
    mergeTimer.setSingleShot(true);
    connect(&splitTimer, &QTimer::timeout, this, &VeltoSimulator::flushTail);
    connect(&mergeTimer, &QTimer::timeout, this, &VeltoSimulator::flushHeld);
    powerUp();
}

VeltoSimulator::~VeltoSimulator() = default;

bool VeltoSimulator::listen(const QHostAddress &address, quint16 port)
{
    if (!server->listen(address, port)) {
        qCWarning(veltosimLog).noquote() << "velto-sim: cannot listen on" << address.toString()
                                         << port << ":" << server->errorString();
        return false;
    }
    return true;
}

bool VeltoSimulator::startAnnouncing(bool shortForm, quint16 targetPort)
{
    if (!server->isListening()) {
        qCWarning(veltosimLog).noquote() << "velto-sim: announcing needs a listening address";
        return false;
    }
    if (!announcing) {
        announcing = new Announcer(address(), this);
        // Connected before start(), which sends the first announcement at once and needs its
        // fields filled in.
        connect(announcing, &Announcer::aboutToAnnounce, this, &VeltoSimulator::refreshAnnouncement);
    }
    announcing->setShortForm(shortForm);
    announcing->setTarget(QHostAddress::LocalHost, targetPort);
    announcing->setDevicePort(port());
    return announcing->start();
}

void VeltoSimulator::stopAnnouncing()
{
    if (announcing)
        announcing->stop();
}

// statusWord() updates the mode, so a run whose time is up is announced as ready even if no client
// has asked.
void VeltoSimulator::refreshAnnouncement()
{
    announcing->setSerialText(QString::number(serial));
    announcing->setStatus(statusWord(), error);
    if (hasClient())
        announcing->setMaster(client->peerAddress(), client->peerPort(), 1);
    else
        announcing->setMaster(QHostAddress(QHostAddress::AnyIPv4), 0, 0);
}

void VeltoSimulator::close()
{
    stopAnnouncing();
    dropClient();
    server->close();
}

QHostAddress VeltoSimulator::address() const
{
    return server->serverAddress();
}

quint16 VeltoSimulator::port() const
{
    return server->serverPort();
}

bool VeltoSimulator::hasClient() const
{
    return client && client->state() == QAbstractSocket::ConnectedState;
}

void VeltoSimulator::dropClient()
{
    if (!client)
        return;
    // Cleared first: closing the socket may report the disconnection at once.
    QTcpSocket *closing = std::exchange(client, nullptr);
    closing->disconnectFromHost();
    closing->deleteLater();
    // Bytes of the old connection must not mix with those of the next. A timer that still fires on
    // an empty buffer writes nothing.
    pending.clear();
    tail.clear();
    held.clear();
    heldFrames = 0;
}

// Clears the transmit time, so a start without a new one ends as soon as warm-up is over. The
// connection stays.
void VeltoSimulator::powerUp()
{
    sincePowerUp.start();
    transmitSeconds = 0;
    enterMode(standByAtPowerUp ? Mode::StandBy : Mode::Ready);
}

void VeltoSimulator::transmitAlone(quint32 lf, quint16 seconds)
{
    currentLf = lf;
    transmitSeconds = seconds;
    enterMode(Mode::OnAir);
}

void VeltoSimulator::setLivetimes(quint32 tubeSeconds, quint32 lampSeconds)
{
    tubeTime = tubeSeconds;
    lampTime = lampSeconds;
}

void VeltoSimulator::setLevels(quint8 rf, quint8 amp)
{
    rfOnAir = rf;
    ampOnAir = amp;
}

void VeltoSimulator::setSplitFrames(bool on, int splitDelay)
{
    splitFrames = on;
    splitTimer.setInterval(splitDelay);
}

void VeltoSimulator::setMergeFrames(bool on, int holdTime)
{
    mergeFrames = on;
    mergeTimer.setInterval(holdTime);
}

VeltoSimulator::Mode VeltoSimulator::mode()
{
    update();
    return currentMode;
}

quint32 VeltoSimulator::statusWord()
{
    update();
    switch (currentMode) {
    case Mode::StandBy:
        return statusStandBy;
    case Mode::Ready:
        return statusReady;
    case Mode::WarmingUp:
        return statusPower | statusHv;
    case Mode::OnAir:
        return statusPower | statusHv | statusOsc | statusTransmit;
    }
    return 0;
}

// Seconds left, rounded up: with 10 s set and 2500 ms gone, 7500 ms are left and (7500 + 999) /
// 1000 gives 8. Warm-up reports the full time, as the run has not begun.
quint16 VeltoSimulator::timeToEnd()
{
    update();
    if (currentMode == Mode::WarmingUp)
        return transmitSeconds;
    if (currentMode != Mode::OnAir)
        return 0;
    const qint64 left = qint64(transmitSeconds) * 1000 - inMode.elapsed();
    return quint16(qMax<qint64>(0, (left + 999) / 1000));
}

QList<VeltoSimulator::Packet> VeltoSimulator::packets(Direction direction) const
{
    QList<Packet> result;
    for (const Packet &packet : log) {
        if (packet.direction == direction)
            result.append(packet);
    }
    return result;
}

// Packets that handle() rejected are found too, as they are in the log. A payload of the code
// alone matches subcode 0, because field() reads 0 past the end.
QList<VeltoSimulator::Packet> VeltoSimulator::received(quint8 code, int subcode) const
{
    QList<Packet> result;
    for (const Packet &packet : packets(Direction::Received)) {
        if (packet.code() == code && (subcode < 0 || packet.field(1, 1) == quint32(subcode)))
            result.append(packet);
    }
    return result;
}

void VeltoSimulator::clearLog()
{
    log.clear();
    frameErrors.clear();
    lfsOnAir.clear();
}

void VeltoSimulator::acceptClient()
{
    while (QTcpSocket *next = server->nextPendingConnection()) {
        // One device talks to one application: a new connection replaces the old one.
        dropClient();
        client = next;
        connect(client, &QTcpSocket::readyRead, this, &VeltoSimulator::readClient);
        // The handler remembers its own socket, so a late disconnection of a replaced one does not
        // drop its successor.
        connect(client, &QTcpSocket::disconnected, this, [this, next] {
            if (client == next)
                dropClient();
        });
    }
}

void VeltoSimulator::readClient()
{
    if (!client)
        return;
    const QByteArray bytes = client->readAll();
    receivedByteCount += bytes.size();
    pending.append(bytes);
    cutFrames();
}

// A frame is a zero byte, the payload length, the payload and a big-endian CRC over length and
// payload. An incomplete frame stays in pending for the next read.
void VeltoSimulator::cutFrames()
{
    while (!pending.isEmpty()) {
        // Skips to the next zero byte, or drops everything if there is none: 41 42 00 05 loses two
        // bytes.
        if (pending.at(0) != '\0') {
            const qsizetype next = pending.indexOf('\0');
            const qsizetype stray = next < 0 ? pending.size() : next;
            recordError(QStringLiteral("%1 stray bytes before a frame").arg(stray));
            pending.remove(0, stray);
            continue;
        }
        if (pending.size() < 2)
            return;
        const int size = quint8(pending.at(1)) + Link::frameOverhead;
        if (pending.size() < size)
            return;
        const quint16 crc = qFromBigEndian<quint16>(pending.constData() + size - 2);
        if (Link::crc16(pending.mid(1, size - 3)) != crc) {
            recordError(QStringLiteral("frame with a bad CRC"));
            // Resynchronise on the next zero byte.
            pending.remove(0, 1);
            continue;
        }
        const QByteArray payload = pending.mid(2, size - Link::frameOverhead);
        // Removed before handling: handle() emits packetLogged, and a receiver that drops the
        // client clears pending meanwhile.
        pending.remove(0, size);
        handle(payload);
    }
}

// Logs first, so rejected payloads are kept as well; these change no device state and get no
// answer.
void VeltoSimulator::handle(const QByteArray &payload)
{
    record(Direction::Received, payload);
    if (payload.isEmpty()) {
        recordError(QStringLiteral("empty packet"));
        return;
    }
    const Packet packet{{}, 0, Direction::Received, payload};
    const quint8 code = packet.code();
    if (expectedSize(code) < 0) {
        recordError(QStringLiteral("unknown packet 0x%1").arg(code, 2, 16, QLatin1Char('0')));
        return;
    }
    if (payload.size() != expectedSize(code)) {
        recordError(QStringLiteral("packet 0x%1 of %2 bytes")
                            .arg(code, 2, 16, QLatin1Char('0'))
                            .arg(payload.size()));
        return;
    }
    // Brings the mode up to now before the packet acts, so an LF arriving after the run's end is
    // not listed as on air.
    update();
    switch (code) {
    case codeRequest:
        handleRequest(quint8(packet.field(1, 1)));
        break;
    case codeCommand:
        handleCommand(quint8(packet.field(1, 1)));
        break;
    case codeTransmitTime:
        // Also changes a run in progress, which is measured from its start: 30 received 20 s into
        // a 25 s run moves the end to 30 s.
        transmitSeconds = quint16(packet.field(1, 2));
        break;
    case codeLf:
        currentLf = packet.field(1, 4);
        if (currentMode == Mode::OnAir)
            lfsOnAir.append(currentLf);
        break;
    case codeClock:
        clockValue = packet.field(1, 4);
        // Kept as a distance from the host's clock so that the time runs on: set to 1000 when the
        // host reads 1600 it is -600, and 10 s later sendClock() reports 1010.
        clockOffset = qint64(clockValue) - QDateTime::currentSecsSinceEpoch();
        break;
    }
}

void VeltoSimulator::handleRequest(quint8 what)
{
    // Muting stops answers and the reporting of unknown requests; commands and settings still take
    // effect.
    if (muted)
        return;
    switch (what) {
    case 1:
        sendStatus();
        break;
    case 2:
        sendConfiguration();
        break;
    case 3:
        sendClock();
        break;
    case 4:
        sendUnusedAnswer();
        break;
    case 6:
        sendLivetimes();
        break;
    default:
        recordError(QStringLiteral("unknown request %1").arg(what));
        break;
    }
}

// 1 brings up, 2 starts, 3 stops. A command that does not fit the mode is ignored without an
// error, so a second start does not restart a run. A stop leads to Ready, not stand-by.
void VeltoSimulator::handleCommand(quint8 command)
{
    switch (command) {
    case 1:
        if (currentMode == Mode::StandBy)
            enterMode(Mode::Ready);
        break;
    case 2:
        if (currentMode == Mode::Ready)
            enterMode(Mode::WarmingUp);
        break;
    case 3:
        if (currentMode == Mode::WarmingUp || currentMode == Mode::OnAir)
            enterMode(Mode::Ready);
        break;
    default:
        recordError(QStringLiteral("unknown command %1").arg(command));
        break;
    }
}

void VeltoSimulator::enterMode(Mode next)
{
    currentMode = next;
    inMode.start();
}

// A new mode is timed from the call that notices the change: with a warm-up of 500 ms and the next
// call at 800 ms, the run starts at 800. The steps fall through, so a run with transmit time 0
// enters and leaves OnAir in one call.
void VeltoSimulator::update()
{
    // Tested before the end of warm-up, because a late call can find both times passed: with a
    // drop at 200 ms and a warm-up of 500, a call at 700 must end in Ready. A drop at or beyond
    // the warm-up has no effect.
    if (currentMode == Mode::WarmingUp && warmUpHvDrop >= 0 && inMode.elapsed() >= warmUpHvDrop
        && warmUpHvDrop < warmUp)
        enterMode(Mode::Ready);
    if (currentMode == Mode::WarmingUp && inMode.elapsed() >= warmUp)
        enterMode(Mode::OnAir);
    if (currentMode != Mode::OnAir)
        return;
    const qint64 onAir = inMode.elapsed();
    if (onAir >= qint64(transmitSeconds) * 1000 || (hvDrop >= 0 && onAir >= hvDrop))
        enterMode(Mode::Ready);
}

void VeltoSimulator::sendStatus()
{
    QByteArray payload;
    append8(payload, codeStatus);
    append32(payload, statusWord());
    append32(payload, error);
    append16(payload, timeToEnd());
    const bool onAir = currentMode == Mode::OnAir;
    append8(payload, onAir ? rfOnAir : 0);
    append8(payload, onAir ? ampOnAir : 0);
    send(payload);
}

void VeltoSimulator::sendConfiguration()
{
    QByteArray payload;
    append8(payload, codeConfiguration);
    append32(payload, firmware);
    append32(payload, buildTime);
    append32(payload, serial);
    send(payload);
}

void VeltoSimulator::sendClock()
{
    QByteArray payload;
    append8(payload, codeClock);
    append32(payload, quint32(QDateTime::currentSecsSinceEpoch() + clockOffset));
    append8(payload, 0);
    send(payload);
}

void VeltoSimulator::sendLivetimes()
{
    QByteArray payload;
    append8(payload, codeLivetimes);
    append32(payload, quint32(sincePowerUp.elapsed() / 1000));
    append32(payload, tubeTime);
    append32(payload, lampTime);
    send(payload);
}

void VeltoSimulator::sendUnusedAnswer()
{
    QByteArray payload;
    append8(payload, codeUnusedAnswer);
    append32(payload, 0);
    send(payload);
}

// Logs the answer when it is made, even if it is then held back, or lost because no client is
// connected.
void VeltoSimulator::send(const QByteArray &payload)
{
    record(Direction::Sent, payload);
    const QByteArray frame = Link::buildFrame(payload);
    if (!mergeFrames) {
        writeOut(frame);
        return;
    }
    held.append(frame);
    if (++heldFrames >= 2)
        flushHeld();
    else
        mergeTimer.start();
}

// Cuts after three bytes, inside a frame, so the receiver has to join reads. A block that comes 20
// ms into a 40 ms delay joins the tail and goes out with it, not split itself.
void VeltoSimulator::writeOut(const QByteArray &bytes)
{
    if (!splitFrames) {
        write(bytes);
        return;
    }
    // Keep the order: while a tail waits, later bytes queue behind it.
    if (!tail.isEmpty()) {
        tail.append(bytes);
        return;
    }
    const int firstPart = 3;
    write(bytes.left(firstPart));
    tail = bytes.mid(firstPart);
    splitTimer.start();
}

void VeltoSimulator::write(const QByteArray &bytes)
{
    if (!hasClient() || bytes.isEmpty())
        return;
    sentByteCount += bytes.size();
    client->write(bytes);
}

void VeltoSimulator::flushHeld()
{
    mergeTimer.stop();
    heldFrames = 0;
    writeOut(std::exchange(held, {}));
}

// Goes straight to write(), as writeOut() would split the rest again.
void VeltoSimulator::flushTail()
{
    write(std::exchange(tail, {}));
}

// Appends before the signal, so a receiver finds the packet in packets(). The signal passes a
// local copy, which outlives a clearLog() by the receiver.
void VeltoSimulator::record(Direction direction, const QByteArray &payload)
{
    const Packet packet{QDateTime::currentDateTime(), sinceStart.elapsed(), direction, payload};
    log.append(packet);
    emit packetLogged(packet);
}

void VeltoSimulator::recordError(const QString &text)
{
    frameErrors.append(text);
    qCWarning(veltosimLog).noquote() << "velto-sim:" << text;
}
