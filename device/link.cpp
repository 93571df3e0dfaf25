#include "link.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>
#include <utility>

Q_LOGGING_CATEGORY(linkLog, "quorimatics.device.link")

namespace {

// Milliseconds. ping() applies it to the launch and again to the finish, so that call can block
// for 30 seconds in each of its two waits.
constexpr int pingStartTimeout = 30000;
constexpr int pingKillTimeout = 1000;
// At 10 ms a round, readSocketTCP waits about 200 x 10 ms = 2 seconds for rxParsing to drop, then
// reads regardless.
constexpr int maxHandOverWaits = 200;

} // namespace

Link::Link(QObject *parent) : QObject(parent)
{
    pingProcess = new QProcess(this);
    socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::readyRead, this, &Link::markFlagReadyPacket);
    connect(socket, &QTcpSocket::connected, this, &Link::markFlagConnected);
    connect(socket, &QTcpSocket::disconnected, this, &Link::markFlagDisconnected);
    connect(pingProcess, &QProcess::readyReadStandardOutput, this, &Link::readStandardOutput);
    connect(pingProcess, &QProcess::readyReadStandardError, this, &Link::readStandardError);
    connect(pingProcess, &QProcess::finished, this, &Link::pingFinished);
}

Link::~Link()
{
    // The children are deleted here because the QObject destructor would do it only after this
    // class's members are gone, while their signals still lead to slots that use those members.
    stopRunningPing();
    delete pingProcess;
    pingProcess = nullptr;
    delete socket;
    socket = nullptr;
}

bool Link::connectTCP()
{
    // Only an idle socket is asked: a second request while one is under way would be refused
    // by the socket anyway.
    if (tcpConnected || socket->state() != QAbstractSocket::UnconnectedState)
        return true;
    // An incomplete frame left from the previous connection would otherwise be joined to the first
    // bytes of the new one.
    clearReceive();
    // A new attempt, perhaps to a new address, may warn again when it fails.
    notConnectedWarned = false;
    // Returns at once. The outcome comes later through the socket's signals, so true means only
    // that a connection exists or an attempt was made.
    socket->connectToHost(host, quint16(port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return true;
}

void Link::disconnectTCP()
{
    // An attempt still under way would only close once it ends, and until then keep the
    // socket from connecting again, or to a new address. Nothing can be waiting to be sent:
    // frames are only written to a connected socket.
    const QAbstractSocket::SocketState state = socket->state();
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState) {
        socket->abort();
        return;
    }
    socket->disconnectFromHost();
}

void Link::markFlagReadyPacket()
{
    // Several arrivals between two ticks collapse into one flag; nothing is lost, since
    // readSocketTCP takes all waiting bytes with readAll.
    flagReadyPacket = true;
}

void Link::markFlagConnected()
{
    // flagConnected is a one-time event that its test method clears; tcpConnected is the lasting
    // state that connectTCP checks.
    flagConnected = true;
    tcpConnected = true;
}

void Link::markFlagDisconnected()
{
    flagDisconnected = true;
    tcpConnected = false;
}

static bool takeFlag(bool &flag)
{
    const bool value = flag;
    flag = false;
    return value;
}

bool Link::testFlagReadyPacket()
{
    return takeFlag(flagReadyPacket);
}

bool Link::testFlagConnected()
{
    return takeFlag(flagConnected);
}

bool Link::testFlagDisconnected()
{
    return takeFlag(flagDisconnected);
}

bool Link::testPingUpdated()
{
    return takeFlag(pingUpdated);
}

void Link::InitTxBuffer()
{
    // Two bytes are reserved for the leading zero and the length, so fields start at index 2.
    txLen = 2;
    txBuffer[0] = 0;
    txBuffer[1] = 0;
    txOverflow = false;
}

// With a 256-byte buffer, txLen 252 still takes a 2-byte field (252 + 2 + 2 = 256) but not a
// 4-byte one. Once a field is refused, txOverflow blocks the frame until InitTxBuffer, even if a
// smaller field still fits.
bool Link::txFits(int size)
{
    // Room is kept for the two CRC bytes that TransmitTxBuffer adds.
    if (txLen + size + 2 <= txBufferSize)
        return true;
    // One warning per frame; the later fields of the same frame are refused silently.
    if (!txOverflow) {
        qCWarning(linkLog) << "Link" << host << ": payload longer than" << maxPayload
                           << "bytes refused, the frame will not be sent";
    }
    txOverflow = true;
    return false;
}

// Low byte first: 0x1234 with size 2 is stored as 0x34, 0x12. A field goes in whole or not at all.
void Link::writeTx(unsigned int value, int size)
{
    if (!txFits(size))
        return;
    for (int byte = 0; byte < size; ++byte)
        txBuffer[txLen++] = (unsigned char)(value >> (8 * byte));
}

void Link::TxBufferWrite8(unsigned char v)
{
    writeTx(v, 1);
}

void Link::TxBufferWrite16(unsigned short v)
{
    writeTx(v, 2);
}

void Link::TxBufferWrite32(unsigned int v)
{
    writeTx(v, 4);
}

bool Link::TransmitTxBuffer()
{
    if (txLen < 2 || txOverflow) {
        qCWarning(linkLog) << "Link" << host << ": no complete frame to send";
        return false;
    }
    const QByteArray payload(reinterpret_cast<const char *>(txBuffer) + 2, txLen - 2);
    const QByteArray frame = buildFrame(payload);
    std::memcpy(txBuffer, frame.constData(), size_t(frame.size()));
    // The length now includes the CRC: a 3-byte payload takes txLen from 5 to 7. InitTxBuffer must
    // therefore run before the next frame's fields are written.
    txLen = quint16(frame.size());
    // Stored before the connection is checked, so writeSocketTCP can send this frame later even if
    // sending fails here.
    txFrame = frame;
    txFrameLen = txLen;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // Once: a lost link is polled on until the watchdog gives up, every few ticks.
        if (!std::exchange(notConnectedWarned, true))
            qCWarning(linkLog) << "Link" << host << ": not connected, frame not sent";
        return false;
    }
    if (socket->write(frame) != frame.size()) {
        qCWarning(linkLog) << "Link" << host << ": the socket did not take the whole frame";
        return false;
    }
    return true;
}

void Link::writeSocketTCP()
{
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->write(txFrame);
}

void Link::flushSocketTCP()
{
    socket->flush();
}

qint64 Link::unwrittenBytes() const
{
    const QAbstractSocket::SocketState state = socket->state();
    if (state != QAbstractSocket::ConnectedState && state != QAbstractSocket::ClosingState)
        return 0;
    return socket->bytesToWrite();
}

void Link::readSocketTCP()
{
    // delayms runs an event loop, so other slots, including those of this link, can run during the
    // wait.
    for (int waits = 0; rxParsing && waits < maxHandOverWaits; ++waits) {
        delayms(10);
        qCDebug(linkLog) << "!";
    }
    rxBusy = true;
    takeReceivedBytes(socket->readAll());
    rxBusy = false;
}

void Link::takeReceivedBytes(const QByteArray &bytes)
{
    rxFrames.append(rxCutter.cut(bytes, receiveClock->milliseconds(), host));
}

bool Link::takeRxFrame()
{
    // The cutter is asked again only when the queue is empty, so whole frames already waiting come
    // out first.
    if (rxFrames.isEmpty())
        rxFrames.append(rxCutter.cut({}, receiveClock->milliseconds(), host));
    if (rxFrames.isEmpty())
        return false;
    rxBytes = rxFrames.takeFirst();
    rxLen = qint16(rxBytes.size());
    return true;
}

void Link::clearReceive()
{
    rxCutter.clear();
    rxFrames.clear();
}

void Link::setReceiveClock(SequencerClock *clock)
{
    // Kept non-null, because the receive methods dereference it without a check.
    receiveClock = clock ? clock : &ownReceiveClock;
}

// Low byte first, matching writeTx: 0x34, 0x12 reads as 0x1234. rxIndex advances past the end too,
// and a caller cannot tell the zeros read there from zeros that were sent.
unsigned int Link::readRx(int size)
{
    unsigned int value = 0;
    for (int byte = 0; byte < size; ++byte) {
        // Past the end of the buffer reads as zero rather than outside it.
        const unsigned int next = rxIndex < rxBufferSize ? rxBuffer[rxIndex] : 0;
        value |= next << (8 * byte);
        ++rxIndex;
    }
    return value;
}

unsigned char Link::RxBufferRead8()
{
    return (unsigned char)readRx(1);
}

unsigned short Link::RxBufferRead16()
{
    return (unsigned short)readRx(2);
}

unsigned int Link::RxBufferRead32()
{
    return readRx(4);
}

void Link::delayms(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Feeds one byte in, highest bit first. From crc 0 and byte 0x01 the value starts as 0x0100,
// reaches 0x8000 after seven shifts, and the eighth shifts the top bit out and leaves 0x1021.
unsigned short Link::crc_update(unsigned short crc, unsigned char byte)
{
    crc ^= (unsigned short)(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 0x8000) ? (unsigned short)((crc << 1) ^ 0x1021) : (unsigned short)(crc << 1);
    return crc;
}

// The customary check text "123456789" gives 0x29B1; an empty array gives the start value 0xFFFF.
unsigned short Link::crc16(const QByteArray &bytes)
{
    unsigned short crc = 0xFFFF;
    for (const char byte : bytes)
        crc = crc_update(crc, (unsigned char)byte);
    return crc;
}

QByteArray Link::buildFrame(const QByteArray &payload)
{
    // The limit is 256 - 4 = 252, so the length fits its single byte and the frame fits txBuffer.
    if (payload.size() > maxPayload)
        return {};
    QByteArray frame;
    frame.reserve(payload.size() + frameOverhead);
    frame.append('\0');
    frame.append(char(payload.size()));
    frame.append(payload);
    const unsigned short crc = crc16(frame.mid(1));
    // High byte first, unlike the payload fields, which writeTx stores low byte first.
    frame.append(char(crc >> 8));
    frame.append(char(crc & 0xFF));
    return frame;
}

QList<QByteArray> Link::cutFrames(QByteArray &pending, const QString &peer)
{
    FrameCutter cutter;
    const QList<QByteArray> frames = cutter.cut(pending, 0, peer);
    // The cutter lives only for this call, so its remainder goes back to the caller, who appends
    // the next bytes to it.
    pending = cutter.pendingBytes();
    return frames;
}

bool Link::isPingAddress(const QString &address)
{
    // \z rather than $, which also matches before a final line break (a pasted line).
    static const QRegularExpression dottedIPv4(
            QStringLiteral("\\A(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])"
                           "(\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3}\\z"));
    return dottedIPv4.match(address).hasMatch();
}

QStringList Link::pingArguments(const QString &address)
{
    // One echo request, numeric output, two seconds for the answer; "--" ends the options.
    return {QStringLiteral("-n"),
            QStringLiteral("-c"),
            QStringLiteral("1"),
            QStringLiteral("-W"),
            QStringLiteral("2"),
            QStringLiteral("--"),
            address};
}

void Link::pingStart()
{
    if (host.isEmpty() || !pingProcess)
        return;
    if (!isPingAddress(host)) {
        qCWarning(linkLog) << "Link: not pinging" << host << ", it is not a dotted IPv4 address";
        return;
    }
    // Must precede start(), which QProcess refuses while a program is running, and the reset of
    // pingOutput and pingHost, which belong to the old ping until it ends.
    stopRunningPing();
    pingOutput.clear();
    pingHost = host;
    pingProcess->start(pingProgram, pingArguments(host), QIODevice::ReadWrite);
    // A program that fails to start emits no finished signal, so pingOk and pingUpdated keep their
    // values.
    if (!pingProcess->waitForStarted(pingStartTimeout))
        qCDebug(linkLog) << "Could not launch the process";
}

void Link::stopRunningPing()
{
    if (!pingProcess || pingProcess->state() == QProcess::NotRunning)
        return;
    // The ended ping gives no verdict.
    pingAbandoned = true;
    pingProcess->kill();
    // The finished signal is emitted during this wait, so pingFinished runs while pingAbandoned is
    // still set and returns at once.
    pingProcess->waitForFinished(pingKillTimeout);
    pingAbandoned = false;
}

void Link::readStandardOutput()
{
    pingOutput.append(pingProcess->readAllStandardOutput());
}

void Link::readStandardError()
{
    // Read even while the traces are off, so that the output does not pile up.
    const QByteArray error = pingProcess->readAllStandardError();
    qCDebug(linkLog).noquote() << "error: " + QString::fromUtf8(error);
}

void Link::pingFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (pingAbandoned)
        return;
    readStandardOutput();
    // A verdict on an address the link no longer uses says nothing about the current one.
    if (pingHost != host)
        return;
    // The exit code has meaning only after a normal exit, so a crashed ping counts as no answer.
    pingOk = exitStatus == QProcess::NormalExit && exitCode == 0;
    if (pingOk)
        qCDebug(linkLog).noquote() << host << "OK";
    else
        qCDebug(linkLog).noquote() << "NENASLO" << host;
    pingUpdated = true;
    qCDebug(linkLog).noquote() << "output: " + QString::fromUtf8(pingOutput);
}

// Blocks the caller and uses a process of its own, leaving pingOk, pingUpdated and a ping begun by
// pingStart untouched. False covers no answer, a failed launch and a timeout alike.
bool Link::ping()
{
    if (host.isEmpty() || !isPingAddress(host))
        return false;
    QProcess process;
    process.start(pingProgram, pingArguments(host));
    if (!process.waitForStarted(pingStartTimeout) || !process.waitForFinished(pingStartTimeout))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Tells only whether unread output is waiting. readStandardOutput drains it as it arrives, so true
// does not mean that the ping has ended.
bool Link::getPingAtEnd() const
{
    return pingProcess->atEnd();
}
