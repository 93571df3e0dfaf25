/*
 * Builds the device's announcement and sends it over UDP, at once on start and then at each timer
 * tick. Each send first emits aboutToAnnounce(), so that the owner can refresh the fields, and
 * then datagram() lays out whatever they hold. Network addresses and ports are written big-endian,
 * but the status and error words little-endian.
 */
#include "announcer.h"

#include "veltosimlog.h"

#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

namespace {

const QByteArray kindTag = QByteArray::fromHex("22EF441A33E9F134549E78");
constexpr int shortFormSize = 48;
// The other forms are padded to this, so that none of them is ever taken for the short form.
constexpr int longFormSize = 64;

void appendBigEndian32(QByteArray &bytes, quint32 value)
{
    char data[4];
    qToBigEndian(value, data);
    bytes.append(data, 4);
}

void appendBigEndian16(QByteArray &bytes, quint16 value)
{
    char data[2];
    qToBigEndian(value, data);
    bytes.append(data, 2);
}

void appendLittleEndian32(QByteArray &bytes, quint32 value)
{
    char data[4];
    qToLittleEndian(value, data);
    bytes.append(data, 4);
}

} // namespace

Announcer::Announcer(const QHostAddress &address, QObject *parent)
    : QObject(parent), address(address), socket(new QUdpSocket(this)), timer(new QTimer(this))
{
    timer->setInterval(intervalMilliseconds);
    connect(timer, &QTimer::timeout, this, &Announcer::announce);
}

void Announcer::setTarget(const QHostAddress &address, quint16 port)
{
    targetAddress = address;
    targetPort = port;
}

void Announcer::setStatus(quint32 status, quint32 error)
{
    statusWord = status;
    errorWord = error;
}

void Announcer::setMaster(const QHostAddress &address, quint16 port, qint8 status)
{
    masterAddress = address;
    masterPort = port;
    socketStatus = status;
}

bool Announcer::start()
{
    // Port 0 lets the system choose a free sending port. The socket stays bound after stop(), so a
    // restart skips the bind.
    if (socket->state() != QAbstractSocket::BoundState && !socket->bind(address, 0)) {
        qCWarning(veltosimLog).noquote()
                << "Announcer: cannot send from" << address.toString() << socket->errorString();
        return false;
    }
    // The timer runs even if the first announcement fails, so the next tick tries again. The
    // result tells only about that first one.
    timer->start();
    return announce();
}

void Announcer::stop()
{
    timer->stop();
}

bool Announcer::isRunning() const
{
    return timer->isActive();
}

bool Announcer::announce()
{
    if (socket->state() != QAbstractSocket::BoundState && !socket->bind(address, 0))
        return false;
    // This must come before datagram(): a directly connected slot has then updated the fields by
    // the time they are read.
    emit aboutToAnnounce();
    const QByteArray bytes = datagram();
    if (socket->writeDatagram(bytes, targetAddress, targetPort) != bytes.size()) {
        qCWarning(veltosimLog).noquote()
                << "Announcer: announcement not sent" << socket->errorString();
        return false;
    }
    ++sent;
    return true;
}

QByteArray Announcer::datagram() const
{
    QByteArray bytes = kindTag;
    appendBigEndian32(bytes, address.toIPv4Address());
    appendBigEndian32(bytes, 0xff000000); // loopback netmask
    // A locally administered MAC address that tells simulators apart.
    bytes.append(char(0x02)).append(char(0x00));
    appendBigEndian32(bytes, address.toIPv4Address());
    appendBigEndian16(bytes, devicePort);
    bytes.append(typeText).append('\0');
    const bool bootloader = typeText.startsWith("Boot");
    // A boot loader leaves one byte more after its type text.
    if (bootloader)
        bytes.append('\0');
    bytes.append(QByteArray(2, '\0'));
    // The limit is 30 bytes of UTF-8, not 30 characters.
    bytes.append(serialText.toUtf8().left(30)).append('\0');
    if (shortForm) {
        // With "Velto3" and serial "4000000000" the content is 47 bytes, so one zero byte fills it
        // to 48. Longer content only brings the warning and is sent uncut.
        if (bytes.size() > shortFormSize)
            qCWarning(veltosimLog).noquote()
                    << "Announcer: serial" << serialText << "too long for the short form";
        bytes.append(QByteArray(qMax(0, shortFormSize - int(bytes.size())), '\0'));
        return bytes;
    }
    // These fields add 15 bytes: the 47 of the example above become 62, and two zero bytes fill
    // them to 64. A boot loader has only padding here.
    if (!bootloader) {
        appendBigEndian32(bytes, masterAddress.toIPv4Address());
        appendBigEndian16(bytes, masterPort);
        bytes.append(char(socketStatus));
        appendLittleEndian32(bytes, statusWord);
        appendLittleEndian32(bytes, errorWord);
    }
    bytes.append(QByteArray(qMax(0, longFormSize - int(bytes.size())), '\0'));
    return bytes;
}
