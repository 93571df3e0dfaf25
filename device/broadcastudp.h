#pragma once

#include "machine.h"

#include <QByteArray>
#include <QObject>

class QHostAddress;
class QUdpSocket;

// Listens for the UDP announcements of Velto devices and decodes each one into a single,
// reused device record that the window merges into the registry. The program sends no UDP.
class BroadcastUDP : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 announcementPort = 11000;
    static constexpr int bufferSize = 1024;

    explicit BroadcastUDP(QObject *parent = nullptr);
    ~BroadcastUDP() override;

    // Binds port 11000 (another port only for tests) on all addresses, shared with other
    // programs. False, with a warning, when the bind fails.
    bool bindUDP(quint16 port = announcementPort);
    void resetUDP();
    // Reads and decodes one pending datagram; false when none was pending.
    bool readSocketUDP();
    // Decodes a datagram from sender as readSocketUDP decodes one it read (what lies beyond
    // bufferSize bytes is cut off, as the socket does).
    void takeDatagram(const QByteArray &datagram, const QHostAddress &sender);
    // Whether the datagram that readSocketUDP read last was an accepted announcement, that is
    // whether getReceivedMachine describes it.
    bool isAnnouncement() const { return announcement; }
    // Decodes the buffer into the received record; false when it holds no complete
    // announcement, in which case the record is left as it was.
    bool pharseUDP();
    Machine getReceivedMachine() const { return receivedMachine; }

    bool testFlagReadyPacket();
    bool checkNewBroadcastMachine() const { return newMachine; }
    void clearFlagNewBroadcastMachine() { newMachine = false; }
    bool cmpBin(int offset, const unsigned char *bytes, int n) const;
    bool cmpString(int offset, const char *text, int n) const;

public slots:
    void markFlagReadyPacket() { readyPacket = true; }

private:
    void createSocket();
    // Decodes the first lastSize bytes of buffer, a datagram from sender.
    void takeBuffer(const QHostAddress &sender);
    bool senderIsAnnounced(const QHostAddress &sender) const;
    int byteAt(int offset) const { return quint8(buffer.at(offset)); }
    int bigEndian16(int offset) const;
    quint32 bigEndian32(int offset) const;
    quint32 littleEndian32(int offset) const;
    static void writeLocalAddresses();

    QUdpSocket *socket = nullptr;
    QByteArray buffer;
    int lastSize = 0;
    Machine receivedMachine;
    bool newMachine = false;
    bool readyPacket = true;
    bool announcement = false;
    quint16 boundPort = announcementPort;
};
