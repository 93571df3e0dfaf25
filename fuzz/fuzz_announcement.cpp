// A datagram on the discovery port: BroadcastUDP's decoder, and the window's merge of an
// accepted announcement into the registry with the operator name it may give.
#include "broadcastudp.h"
#include "fuzzsupport.h"
#include "machines.h"
#include "mainwindow_p.h"
#include "storefile.h"

#include <QHostAddress>

namespace {

constexpr int deviceSlotCount = 5;
constexpr int maxOperatorNameLength = 30;
constexpr int announcedAddressOffset = 11;

// The announced address, which a real device also sends from.
QHostAddress announcedSender(const QByteArray &datagram)
{
    if (datagram.size() < announcedAddressOffset + 4)
        return QHostAddress(QHostAddress::LocalHost);
    quint32 address = 0;
    for (int index = 0; index < 4; ++index)
        address = address << 8 | quint8(datagram.at(announcedAddressOffset + index));
    return QHostAddress(address);
}

void merge(Machines &registry, const Machine &received)
{
    registerAnnouncement(registry, received, deviceSlotCount);
    Fuzz::check(registry.hasCurrent(), "announcement merged: no current record");
    Fuzz::checkContainer(registry, "announcement merged");
    // The serial may become the operator's name.
    const QString name = operatorNameFromSerial(received.getSNText());
    Fuzz::check(name.toUcs4().size() <= maxOperatorNameLength,
                "operator name from a serial: too long");
    for (const char32_t character : name.toUcs4())
        Fuzz::check(QChar::isPrint(character), "operator name from a serial: unprintable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram = Fuzz::bytes(data, size);
    BroadcastUDP discovery;
    Machines registry;
    // The datagram whole, from its own address and from another one; then its first half,
    // which must not be completed by what the longer one left.
    const QList<QPair<QByteArray, QHostAddress>> received = {
            {datagram, announcedSender(datagram)},
            {datagram, QHostAddress(QStringLiteral("127.0.0.9"))},
            {datagram.left(datagram.size() / 2), announcedSender(datagram)},
    };
    for (const auto &[bytes, sender] : received) {
        discovery.takeDatagram(bytes, sender);
        if (!discovery.isAnnouncement())
            continue;
        const Machine machine = discovery.getReceivedMachine();
        Fuzz::check(machine.getIPText() == sender.toString(),
                    "announcement: accepted from another address than it names");
        merge(registry, machine);
    }
    QJsonObject json;
    registry.writeDB(json);
    StoreFile::encode(json);
    return 0;
}
