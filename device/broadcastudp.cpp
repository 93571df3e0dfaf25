#include "broadcastudp.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <algorithm>

Q_LOGGING_CATEGORY(discoveryLog, "quorimatics.device.discovery")

namespace {

const unsigned char kindTag[] = {0x22, 0xEF, 0x44, 0x1A, 0x33, 0xE9, 0xF1, 0x34, 0x54, 0x9E, 0x78};
constexpr int kindTagSize = int(sizeof(kindTag));
// The mask follows the address at 15 and the MAC at 19, each read where the one before ends.
constexpr int ipOffset = 11;
constexpr int portOffset = 25;
constexpr int typeOffset = 27;
constexpr int serialGap = 2;
constexpr int serialMaxLength = 30;
constexpr int shortFormSize = 48;
// Master address, master port, socket status, status word and error word after the serial.
constexpr int fullFormTailSize = 16;

// The type texts in the order they are tried. Each is tried when the byte at the current
// position is its first letter; a text that starts alike but does not match skips ahead.
struct TypeText
{
    const char *text;
    int code;
    bool bootloader;
    int advance;
    int stepOnMismatch;
};
const TypeText typeTexts[] = {
        {"Velto2S", Machine::TypeVelto, false, 8, 2},
        {"BootVelto2s", Machine::TypeVelto, true, 13, 3},
        {"Velto3", Machine::TypeVelto3, false, 7, 4},
        {"BootVelto3", Machine::TypeVelto3, true, 12, 4},
};
constexpr int typeTextCount = int(sizeof(typeTexts) / sizeof(typeTexts[0]));

} // namespace

BroadcastUDP::BroadcastUDP(QObject *parent) : QObject(parent), buffer(bufferSize, '\0')
{
    createSocket();
}

BroadcastUDP::~BroadcastUDP()
{
    delete socket;
}

void BroadcastUDP::createSocket()
{
    socket = new QUdpSocket(this);
    connect(socket, &QUdpSocket::readyRead, this, &BroadcastUDP::markFlagReadyPacket);
}

bool BroadcastUDP::bindUDP(quint16 port)
{
    writeLocalAddresses();
    boundPort = port;
    const bool bound = socket->bind(QHostAddress::Any, port,
                                    QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    if (!bound)
        qCWarning(discoveryLog).noquote()
                << "Couldn't bind the discovery port" << port << socket->errorString();
    return bound;
}

void BroadcastUDP::writeLocalAddresses()
{
    // Only diagnostics; the interface table needs no name server, so start-up never waits.
    QString address;
    QString mac;
    QString netmask;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress host = entry.ip();
            if (host.protocol() != QAbstractSocket::IPv4Protocol || host.isLoopback())
                continue;
            if (address.isEmpty())
                address = host.toString();
            if (host.toString() == address) {
                mac = interface.hardwareAddress();
                netmask = entry.netmask().toString();
            }
        }
    }
    qCDebug(discoveryLog).noquote() << "Localhost name: " + QHostInfo::localHostName();
    qCDebug(discoveryLog).noquote() << "IP = " + address;
    qCDebug(discoveryLog).noquote() << "MAC = " + mac;
    qCDebug(discoveryLog).noquote() << "Netmask = " + netmask;
}

void BroadcastUDP::resetUDP()
{
    delete socket;
    createSocket();
    bindUDP(boundPort);
}

bool BroadcastUDP::readSocketUDP()
{
    if (!socket->hasPendingDatagrams())
        return false;
    readyPacket = false;
    announcement = false;
    QHostAddress sender;
    const qint64 size = socket->readDatagram(buffer.data(), bufferSize, &sender);
    if (size < 0) {
        qCWarning(discoveryLog).noquote()
                << "Discovery datagram could not be read:" << socket->errorString();
        lastSize = 0;
        return false;
    }
    lastSize = int(std::min<qint64>(size, bufferSize));
    takeBuffer(sender);
    return true;
}

void BroadcastUDP::takeDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    lastSize = int(std::min<qsizetype>(datagram.size(), bufferSize));
    std::copy_n(datagram.constData(), lastSize, buffer.begin());
    takeBuffer(sender);
}

void BroadcastUDP::takeBuffer(const QHostAddress &sender)
{
    announcement = false;
    // Whatever lies past this datagram belongs to earlier ones and must not be decoded as
    // part of it.
    std::fill(buffer.begin() + lastSize, buffer.end(), '\0');

    if (!cmpBin(0, kindTag, kindTagSize)) {
        qCDebug(discoveryLog).noquote() << "Discovery datagram without announcement tag from"
                                        << sender.toString() << "dropped," << lastSize << "bytes";
        return;
    }
    // Announcements are not authenticated; at least the address that will be pinged and
    // connected to must be the one the datagram came from.
    if (!senderIsAnnounced(sender)) {
        qCDebug(discoveryLog).noquote()
                << "Announcement from" << sender.toString() << "names another address,"
                << QHostAddress(bigEndian32(ipOffset)).toString() << "dropped";
        return;
    }
    announcement = pharseUDP();
}

bool BroadcastUDP::senderIsAnnounced(const QHostAddress &sender) const
{
    bool isIPv4 = false;
    const quint32 address = sender.toIPv4Address(&isIPv4);
    return isIPv4 && address == bigEndian32(ipOffset);
}

bool BroadcastUDP::pharseUDP()
{
    if (!cmpBin(0, kindTag, kindTagSize))
        return false;
    // Decode into a copy, so that a truncated announcement leaves the record untouched.
    Machine decoded = receivedMachine;
    decoded.setMACBuf(buffer, decoded.setMaskBuf(buffer, decoded.setIPBuf(buffer, ipOffset)));
    decoded.setPortInt(bigEndian16(portOffset));

    int p = typeOffset;
    for (int step = 0; step < typeTextCount;) {
        const TypeText &candidate = typeTexts[step];
        if (byteAt(p) != candidate.text[0]) {
            ++step;
        } else if (cmpString(p, candidate.text, int(qstrlen(candidate.text)) + 1)) {
            decoded.setType(candidate.code);
            decoded.setStatusBootloader(candidate.bootloader);
            p += candidate.advance;
            ++step;
        } else {
            step = candidate.stepOnMismatch;
        }
    }

    const int serialStart = p + serialGap;
    int q = serialStart;
    while (q < serialStart + serialMaxLength && byteAt(q) != 0)
        ++q;
    // q is the serial's terminating zero, or the byte after a serial of full length.
    const int serialLength = q - serialStart;
    const bool shortForm = lastSize == shortFormSize;
    // The short form has a fixed size, and a serial that fills it up needs no zero after it.
    const bool serialEnds = serialLength == serialMaxLength || shortForm;
    const int neededSize = serialEnds ? q : q + 1;
    if (lastSize < neededSize) {
        qCDebug(discoveryLog).noquote() << "Truncated announcement dropped:" << lastSize
                                        << "bytes end inside the serial number";
        return false;
    }
    decoded.setSNText(QString::fromUtf8(buffer.constData() + serialStart, serialLength));

    if (shortForm) {
        decoded.setStatusReadyForConnect(true);
        decoded.setMachineStatusInt(0);
        decoded.setMachineErrorInt(0);
        decoded.setMasterIPText(QStringLiteral("0.0.0.0"));
        decoded.setSocketStatusInt(0);
    } else if (decoded.getStatusBootloader()) {
        decoded.setMachineStatusInt(0);
        decoded.setMachineErrorInt(0);
        decoded.setSocketStatusInt(0);
    } else {
        if (lastSize < q + fullFormTailSize) {
            qCDebug(discoveryLog).noquote() << "Truncated announcement dropped:" << lastSize
                                            << "bytes end inside the status fields";
            return false;
        }
        decoded.setMasterIPBuf(buffer, q + 1);
        decoded.setMasterIPPortInt(bigEndian16(q + 5));
        const int socketStatus = qint8(buffer.at(q + 7));
        decoded.setSocketStatusInt(socketStatus);
        decoded.setMachineStatusInt(littleEndian32(q + 8));
        decoded.setMachineErrorInt(littleEndian32(q + 12));
        decoded.setStatusReadyForConnect(socketStatus == 0);
    }
    receivedMachine = decoded;
    return true;
}

bool BroadcastUDP::testFlagReadyPacket()
{
    const bool raised = readyPacket;
    readyPacket = false;
    return raised;
}

bool BroadcastUDP::cmpBin(int offset, const unsigned char *bytes, int n) const
{
    if (n <= 0)
        return true;
    if (offset < 0 || offset > buffer.size() - n)
        return false;
    return std::equal(bytes, bytes + n, buffer.constBegin() + offset,
                      [](unsigned char byte, char stored) { return byte == quint8(stored); });
}

bool BroadcastUDP::cmpString(int offset, const char *text, int n) const
{
    return cmpBin(offset, reinterpret_cast<const unsigned char *>(text), n);
}

int BroadcastUDP::bigEndian16(int offset) const
{
    return byteAt(offset) << 8 | byteAt(offset + 1);
}

quint32 BroadcastUDP::bigEndian32(int offset) const
{
    return quint32(bigEndian16(offset)) << 16 | quint32(bigEndian16(offset + 2));
}

quint32 BroadcastUDP::littleEndian32(int offset) const
{
    return quint32(byteAt(offset)) | quint32(byteAt(offset + 1)) << 8
            | quint32(byteAt(offset + 2)) << 16 | quint32(byteAt(offset + 3)) << 24;
}
