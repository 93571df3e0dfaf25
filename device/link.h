#pragma once

#include "framecutter.h"
#include "sequencerclock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class QTcpSocket;

// The transport half of a device object: one TCP socket to one device, the frame builder with
// its CRC-16, the checked received frames with the little-endian field readers, the event flags
// that the polling code reads, and the reachability check by the ping program.
//
// Frame (both directions): 0x00, the payload length N, N payload bytes, then the CRC-16 of the
// length byte and the payload, high byte first.
//
// Sending: InitTxBuffer(), TxBufferWrite8() with the packet code, the field writers,
// TransmitTxBuffer().
//
// Receiving: the owner calls testFlagReadyPacket() on every tick and, when it is true,
// readSocketTCP(). That hands the socket's bytes to a FrameCutter, which keeps a frame that
// comes in several reads until it is whole and gives the whole frames whose leading zero and
// CRC are good; anything else is dropped with a warning. A derived class takes the frames one
// by one:
//
//     while (takeRxFrame()) {
//         // rxBytes holds one whole checked frame (leading zero to CRC), rxLen its size
//         ...copy rxBytes from its length byte on into rxBuffer, set rxIndex, use RxBufferRead*
//     }
//
// so that every frame that arrived before the tick is parsed in that tick, none twice.
class Link : public QObject
{
    Q_OBJECT

public:
    static constexpr int txBufferSize = 256;
    static constexpr int rxBufferSize = 257;
    static constexpr int frameOverhead = 4;
    static constexpr int maxPayload = txBufferSize - frameOverhead;

    explicit Link(QObject *parent = nullptr);
    ~Link() override;

    bool connectTCP();
    // Closes the connection after the pending data is written; an attempt that has not
    // connected yet is given up at once, without a disconnected notification.
    void disconnectTCP();

    bool testFlagReadyPacket();
    bool testFlagConnected();
    bool testFlagDisconnected();

    void InitTxBuffer();
    void TxBufferWrite8(unsigned char v);
    void TxBufferWrite16(unsigned short v);
    void TxBufferWrite32(unsigned int v);
    // False, with a warning, when the frame was not handed to a connected socket whole. Frames
    // sent without a connection warn once until the next connection attempt.
    bool TransmitTxBuffer();
    void writeSocketTCP();
    void readSocketTCP();
    // Hands what the socket holds to the system now, as far as it takes it without waiting.
    void flushSocketTCP();
    // Bytes written to the link that the socket has not handed to the system yet.
    qint64 unwrittenBytes() const;

    unsigned char RxBufferRead8();
    unsigned short RxBufferRead16();
    unsigned int RxBufferRead32();

    void delayms(int ms);

    // CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, no reflection, no final XOR.
    static unsigned short crc_update(unsigned short crc, unsigned char byte);
    static unsigned short crc16(const QByteArray &bytes);
    // The whole frame of a payload; an empty array for a payload longer than maxPayload.
    static QByteArray buildFrame(const QByteArray &payload);
    // Removes every whole frame from the front of pending and returns the checked ones in
    // order; bytes that cannot start a frame and frames with a bad CRC are dropped with a
    // warning naming peer. An incomplete frame stays in pending for the next read: pending
    // counts as come at once, so nothing is given up on time.
    static QList<QByteArray> cutFrames(QByteArray &pending, const QString &peer);

    // The clock that tells how long an incomplete frame has waited; not owned. Null puts back
    // the own clock.
    void setReceiveClock(SequencerClock *clock);

    // Runs one ping of host; a ping still running is ended first and gives no verdict. When
    // the program finishes, its exit code decides pingOk (0: reachable) and pingUpdated is
    // raised. A host that is not a dotted IPv4 address starts nothing.
    void pingStart();
    bool testPingUpdated();
    bool ping();
    bool getPingAtEnd() const;

    // The program run by the reachability check; tests point it at a fake.
    void setPingProgram(const QString &program) { pingProgram = program; }
    QString getPingProgram() const { return pingProgram; }
    // A dotted IPv4 address such as "192.168.1.20"; nothing else is ever handed to ping.
    static bool isPingAddress(const QString &address);
    static QStringList pingArguments(const QString &address);

public slots:
    void markFlagReadyPacket();
    void markFlagConnected();
    void markFlagDisconnected();
    void readStandardOutput();
    void readStandardError();

protected:
    // Moves the next checked frame into rxBytes and rxLen; false when none is waiting. With none
    // waiting, an incomplete frame held too long is given up first, so that frames come out
    // behind it even when nothing more arrives.
    bool takeRxFrame();
    // The bytes of one read, come now; readSocketTCP hands over the socket's, and anything
    // that stands in for a socket can hand over its own.
    void takeReceivedBytes(const QByteArray &bytes);

    bool flagReadyPacket = false;
    bool flagConnected = false;
    bool flagDisconnected = false;
    QProcess *pingProcess = nullptr;
    bool pingOk = false;
    bool pingUpdated = false;
    QTcpSocket *socket = nullptr;
    bool tcpConnected = false;
    QString host;
    int port = 8888;
    QByteArray txFrame;
    quint16 txFrameLen = 0;
    bool rxBusy = false;
    bool rxParsing = false;
    QByteArray rxBytes;
    qint16 rxLen = 0;
    unsigned char txBuffer[txBufferSize] = {};
    quint16 txLen = 0;
    unsigned char rxBuffer[rxBufferSize] = {};
    quint16 rxIndex = 0;
    quint16 rxPayloadLen = 0;
    bool connectRequest = false;
    bool disconnectRequest = false;

private slots:
    void pingFinished(int exitCode, QProcess::ExitStatus exitStatus);

private:
    bool txFits(int size);
    void writeTx(unsigned int value, int size);
    unsigned int readRx(int size);
    void clearReceive();
    void stopRunningPing();

    bool txOverflow = false;
    FrameCutter rxCutter;
    bool notConnectedWarned = false;
    QList<QByteArray> rxFrames;
    SequencerClock ownReceiveClock;
    SequencerClock *receiveClock = &ownReceiveClock;
    QString pingProgram = QStringLiteral("ping");
    QByteArray pingOutput;
    QString pingHost;
    bool pingAbandoned = false;
};
