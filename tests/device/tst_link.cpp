/*
 * Link builds, sends and receives frames over TCP, and these tests check it first on its own and
 * then against servers on loopback addresses. A derived class opens the protected buffers and
 * counters. On the sending side a frame goes from InitTxBuffer() through the field writers to
 * TransmitTxBuffer(); on the receiving side readSocketTCP() collects bytes and takeRxFrame() hands
 * out one frame at a time. Socket events reach the link through the event loop, so the tests wait
 * with qWaitFor before they look at flags. A table of byte chunks serves both the plain cutting
 * function and the real socket.
 */
#include "link.h"

#include "drivenclock.h"
#include "testsupport.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Opens the protected parts the way a device object sees them.
class TestableLink : public Link
{
public:
    using Link::host;
    using Link::port;
    using Link::rxBuffer;
    using Link::rxBytes;
    using Link::rxIndex;
    using Link::rxLen;
    using Link::socket;
    using Link::takeRxFrame;
    using Link::tcpConnected;
    using Link::txFrame;
    using Link::txFrameLen;
    using Link::txLen;

    // Takes frames until none is ready. When the length and the bytes of a frame disagree, an
    // empty list is returned, which the callers then see as missing frames.
    QList<QByteArray> takeAllFrames()
    {
        QList<QByteArray> frames;
        while (takeRxFrame()) {
            if (rxLen != rxBytes.size())
                return {};
            frames.append(rxBytes);
        }
        return frames;
    }
};

using ByteList = QList<QByteArray>;

// The warning of a frame built on a link that has no connection.
const char *const notConnected = "Link \"\" : not connected, frame not sent";

class TestLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void frames_data();
    void frames();
    void crcCheckValue();
    void fieldWritersAreLittleEndian();
    void payloadLimit();
    void transmitWithoutConnection();
    void unconnectedSendsWarnOncePerAttempt();
    void readersStayInsideBuffer();
    void eventFlags();
    void cutFrames_data();
    void cutFrames();
    void transmitOverLoopback();
    void connectTwiceMakesOneConnection();
    void connectWhileMarkedConnectedAsksNothing();
    void receiveOverLoopback_data();
    void receiveOverLoopback();
    void newConnectionStartsClean();
    void secondReadBeforeParseKeepsBoth();
    void incompleteFrameGivenUpOnTime();
    void ownClockGivesUpAnIncompleteFrame();
    void disconnectGivesUpAnUnfinishedAttempt_data();
    void disconnectGivesUpAnUnfinishedAttempt();

private:
    void frameCases();
};

void TestLink::init()
{
    // The rule lasts for one test function, hence its place in init(). A test that expects a
    // warning has to announce it before the call that causes it, once for each time it appears.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

static QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void TestLink::frames_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");

    // The parts are 00 as the start, 02 as the payload length, the payload 31 01, and the CRC 8479
    // with its high byte first.
    QTest::newRow("status request") << hex("31 01") << hex("00 02 31 01 84 79");
    // 100 is 0x64, and the two-byte field goes out low byte first as 64 00, unlike the CRC at the
    // end.
    QTest::newRow("transmit time 100 s") << hex("08 64 00") << hex("00 03 08 64 00 71 53");
    QTest::newRow("empty payload") << QByteArray() << hex("00 00 E1 F0");
    // Zeros in the payload are sent as they are, without escaping; a receiver has to rely on
    // length and CRC to tell them from a start byte.
    QTest::newRow("zero bytes inside") << hex("00 00") << hex("00 02 00 00 A2 FC");
    QTest::newRow("five-byte packet") << hex("01 02 03 04 05") << hex("00 05 01 02 03 04 05 CF 19");
    // 252 payload bytes give the length FC, and with start, length and CRC the frame has 256
    // bytes.
    QTest::newRow("longest payload")
            << QByteArray(Link::maxPayload, 0x5A)
            << hex("00 FC") + QByteArray(Link::maxPayload, 0x5A) + hex("80 9D");
}

void TestLink::frames()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);

    QCOMPARE(Link::buildFrame(payload).toHex(' '), frame.toHex(' '));

    TestableLink link;
    // The same payload is now written field by field, so that buildFrame() and the transmit buffer
    // are held to one result.
    link.InitTxBuffer();
    for (const char byte : payload)
        link.TxBufferWrite8((unsigned char)byte);
    // The frame is built even without a connection to send it on.
    QTest::ignoreMessage(QtWarningMsg, notConnected);
    link.TransmitTxBuffer();
    QCOMPARE(link.txFrame.toHex(' '), frame.toHex(' '));
    QCOMPARE(int(link.txFrameLen), frame.size());
    QCOMPARE(int(link.txLen), frame.size());
}

void TestLink::crcCheckValue()
{
    // 29B1 is the well-known check value of this CRC for the text 123456789, with FFFF as the
    // start value. The empty input must return that start value unchanged, and feeding the bytes
    // one by one must agree with the call on the whole array.
    QCOMPARE(Link::crc16("123456789"), (unsigned short)0x29B1);
    QCOMPARE(Link::crc16(QByteArray()), (unsigned short)0xFFFF);
    unsigned short crc = 0xFFFF;
    for (const char byte : QByteArray("123456789"))
        crc = Link::crc_update(crc, (unsigned char)byte);
    QCOMPARE(crc, (unsigned short)0x29B1);
}

void TestLink::fieldWritersAreLittleEndian()
{
    TestableLink link;
    link.InitTxBuffer();
    link.TxBufferWrite8(0x07);
    link.TxBufferWrite16(0x1234);
    link.TxBufferWrite32(0x11223344);
    // The write position already counts the start and length bytes, so 2 is added to the 1 + 2 + 4
    // bytes of the three fields.
    QCOMPARE(int(link.txLen), 2 + 7);
    QTest::ignoreMessage(QtWarningMsg, notConnected);
    link.TransmitTxBuffer();
    // The slice skips the start byte. It holds the length 07, then the fields 07, 34 12 and 44 33
    // 22 11, each low byte first.
    QCOMPARE(link.txFrame.mid(1, 8).toHex(' '), hex("07 07 34 12 44 33 22 11").toHex(' '));
}

void TestLink::payloadLimit()
{
    TestableLink link;
    link.InitTxBuffer();
    for (int byte = 0; byte < Link::maxPayload; ++byte)
        link.TxBufferWrite8(0x5A);
    QTest::ignoreMessage(QtWarningMsg, notConnected);
    link.TransmitTxBuffer();
    QCOMPARE(link.txFrame.size(), Link::txBufferSize);
    // Both sides are cast because char may be signed, and FC would then compare as -4.
    QCOMPARE(quint8(link.txFrame.at(1)), quint8(Link::maxPayload));

    link.InitTxBuffer();
    for (int byte = 0; byte < Link::maxPayload - 2; ++byte)
        link.TxBufferWrite8(0x5A);
    // Once per frame, however many fields are refused.
    QTest::ignoreMessage(QtWarningMsg,
                         "Link \"\" : payload longer than 252 bytes refused, the frame will not "
                         "be sent");
    link.TxBufferWrite32(0xFFFFFFFF); // needs four bytes where two are left
    // The refused field leaves no part behind: 2 + 250 bytes stay at 252, which happens to equal
    // maxPayload. Two single bytes still fit and bring the position to 254, and the last two
    // places are kept for the CRC.
    QCOMPARE(int(link.txLen), Link::maxPayload);
    link.TxBufferWrite8(0x01);
    link.TxBufferWrite8(0x02);
    QCOMPARE(int(link.txLen), Link::txBufferSize - 2);
    link.TxBufferWrite8(0x03);
    QCOMPARE(int(link.txLen), Link::txBufferSize - 2);
    // A refused field spoils the whole frame, even if later fields fitted. Nothing is sent, and
    // the frame built before stays in place instead of a shortened one.
    const QByteArray previous = link.txFrame;
    QTest::ignoreMessage(QtWarningMsg, "Link \"\" : no complete frame to send");
    QVERIFY(!link.TransmitTxBuffer());
    QCOMPARE(link.txFrame, previous);

    // One byte over the limit gives an empty array, not a frame cut to size.
    QVERIFY(Link::buildFrame(QByteArray(Link::maxPayload + 1, 'x')).isEmpty());
}

void TestLink::transmitWithoutConnection()
{
    TestableLink link;
    link.InitTxBuffer();
    link.TxBufferWrite8(0x31);
    QTest::ignoreMessage(QtWarningMsg, notConnected);
    QVERIFY(!link.TransmitTxBuffer());
    // The send fails, yet the frame was built: one payload byte and the four bytes around it.
    QCOMPARE(link.txFrame.size(), 5);
}

void TestLink::readersStayInsideBuffer()
{
    TestableLink link;
    const QByteArray bytes = hex("0D 32 01 00 00 00 02 00 00 00 7D 00 40 33");
    for (int index = 0; index < bytes.size(); ++index)
        link.rxBuffer[index] = quint8(bytes.at(index));
    // Reading starts behind the length byte. The five reads take 1 + 4 + 4 + 2 + 1 bytes, which
    // moves the index from 1 to 13.
    link.rxIndex = 1;
    QCOMPARE(link.RxBufferRead8(), (unsigned char)0x32);
    QCOMPARE(link.RxBufferRead32(), 1u);
    QCOMPARE(link.RxBufferRead32(), 2u);
    QCOMPARE(link.RxBufferRead16(), (unsigned short)125);
    QCOMPARE(link.RxBufferRead8(), (unsigned char)64);
    QCOMPARE(int(link.rxIndex), 13);

    link.rxBuffer[Link::rxBufferSize - 2] = 0x34;
    link.rxBuffer[Link::rxBufferSize - 1] = 0x12;
    link.rxIndex = Link::rxBufferSize - 2;
    // Two of the four bytes lie past the end of the buffer and count as zero, so 34 12 gives
    // 0x1234. A further read at the end gives 0 as well.
    QCOMPARE(link.RxBufferRead32(), 0x1234u);
    QCOMPARE(link.RxBufferRead8(), (unsigned char)0);
}

void TestLink::eventFlags()
{
    TestableLink link;
    QVERIFY(!link.testFlagConnected());
    // Marking twice leaves one event: the first test returns true and clears it, the second
    // returns false. The connection state in tcpConnected is separate and stays true when the
    // event is consumed.
    link.markFlagConnected();
    link.markFlagConnected();
    QVERIFY(link.tcpConnected);
    QVERIFY(link.testFlagConnected());
    QVERIFY(!link.testFlagConnected());

    // The link is put in the connected state by hand, so that the mark is seen both to clear the
    // state and to raise its own event.
    TestableLink never;
    never.tcpConnected = true;
    never.markFlagDisconnected();
    QVERIFY(!never.tcpConnected);
    QVERIFY(never.testFlagDisconnected());
    QVERIFY(!never.testFlagDisconnected());

    link.markFlagReadyPacket();
    QVERIFY(link.testFlagReadyPacket());
    QVERIFY(!link.testFlagReadyPacket());
    QVERIFY(!link.testPingUpdated());
}

void TestLink::frameCases()
{
    // A row lists the chunks as they arrive, the frames that must come out, and the warnings in
    // between. The chunks are fed one after another, so a frame may end in a later chunk than it
    // began.
    QTest::addColumn<ByteList>("chunks");
    QTest::addColumn<ByteList>("expected");
    QTest::addColumn<QStringList>("warnings");

    const auto dropped = [](int size, const char *reason = "") {
        return QStringLiteral("Link \"127.0.0.2\" : dropped %1 received bytes that form no frame%2")
                .arg(size)
                .arg(QLatin1String(reason));
    };
    const QByteArray status = hex("00 02 31 01 84 79");
    const QByteArray time = hex("00 03 08 64 00 71 53");
    const QByteArray answer = Link::buildFrame(hex("32 01 00 00 00 00 00 00 00 7D 00 40 33"));
    // No zero inside: the cut goes on at the next zero byte, and one there could start a frame
    // long enough to hold the frames behind it until its time is up.
    QByteArray badAnswer = Link::buildFrame(hex("32 01 02 03 04 05 06 07 08 7D 11 40 33"));
    // One flipped bit in the last byte spoils the CRC and leaves the length intact, so the cutter
    // drops 13 + 4 = 17 bytes.
    badAnswer[badAnswer.size() - 1] = char(badAnswer.at(badAnswer.size() - 1) ^ 0x01);

    QTest::newRow("one frame") << ByteList{status} << ByteList{status} << QStringList();
    QTest::newRow("split over two writes")
            << ByteList{answer.left(5), answer.mid(5)} << ByteList{answer} << QStringList();
    QTest::newRow("split after the zero")
            << ByteList{answer.left(1), answer.mid(1)} << ByteList{answer} << QStringList();
    QTest::newRow("two frames in one write")
            << ByteList{status + answer} << ByteList{status, answer} << QStringList();
    QTest::newRow("second frame split") << ByteList{status + time.left(3), time.mid(3)}
                                        << ByteList{status, time} << QStringList();
    QTest::newRow("bad CRC between good ones")
            << ByteList{time + badAnswer + status} << ByteList{time, status}
            << QStringList{dropped(17, " (bad CRC)")};
    // The six bytes up to the next frame hold no zero, so they are skipped without a CRC test and
    // the warning has no cause.
    QTest::newRow("bad leading byte") << ByteList{hex("01") + status.mid(1) + time}
                                      << ByteList{time} << QStringList{dropped(6)};
    QTest::newRow("garbage before a frame")
            << ByteList{hex("AB CD EF") + answer} << ByteList{answer} << QStringList{dropped(3)};
    // The zero in the garbage declares one payload byte: 00 01 40 33 and the first 00 of the good
    // frame would make five bytes, whose CRC is wrong. The search then goes on right behind the
    // false start, so the good frame still keeps its first byte.
    QTest::newRow("garbage with a zero before a frame")
            << ByteList{hex("77 00 01 40 33") + status} << ByteList{status}
            << QStringList{dropped(5, " (bad CRC)")};
    // Bytes that cannot start a frame are dropped at once and not kept for the next read.
    QTest::newRow("only garbage") << ByteList{hex("FF FE FD")} << ByteList{}
                                  << QStringList{dropped(3)};
    QTest::newRow("empty payload frame")
            << ByteList{hex("00 00 E1 F0")} << ByteList{hex("00 00 E1 F0")} << QStringList();
}

void TestLink::cutFrames_data()
{
    frameCases();
}

void TestLink::cutFrames()
{
    QFETCH(ByteList, chunks);
    QFETCH(ByteList, expected);
    QFETCH(QStringList, warnings);

    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(warning));
    // The leftover bytes live here between calls: cutFrames() takes frames and junk out of the
    // array and leaves an unfinished frame for the next chunk.
    QByteArray pending;
    ByteList frames;
    for (const QByteArray &chunk : chunks) {
        pending.append(chunk);
        frames.append(Link::cutFrames(pending, QStringLiteral("127.0.0.2")));
    }
    QCOMPARE(frames, expected);
    QVERIFY(pending.isEmpty());
}

// A loopback server with one accepted connection from the link.
class Peer
{
public:
    // Points the link at a port picked by the system and waits until both ends know of the
    // connection. The server's wait covers its own side; the link learns of it through the event
    // loop, which qWaitFor runs. Returns false when a step fails or takes longer than five
    // seconds.
    bool open(TestableLink &link)
    {
        if (!server.listen(QHostAddress(QStringLiteral("127.0.0.2"))))
            return false;
        link.host = QStringLiteral("127.0.0.2");
        link.port = server.serverPort();
        link.connectTCP();
        if (!server.waitForNewConnection(5000))
            return false;
        socket = server.nextPendingConnection();
        return socket && QTest::qWaitFor([&] { return link.tcpConnected; }, 5000);
    }

    QTcpServer server;
    // The server is the parent of the sockets it hands out, so this one lives as long as the Peer
    // and must not be deleted here.
    QTcpSocket *socket = nullptr;
};

// Reads what arrived, as the tick does, until count frames were taken or time runs out.
static ByteList receive(TestableLink &link, int count)
{
    ByteList frames;
    // The caller compares what came; a timeout shows there as missing frames.
    static_cast<void>(QTest::qWaitFor(
            [&] {
                // The ready event is consumed by the test, so the socket is read once per event.
                // Frames are asked for on each pass all the same, as one read can bring several.
                if (link.testFlagReadyPacket())
                    link.readSocketTCP();
                frames.append(link.takeAllFrames());
                return frames.size() >= count;
            },
            5000));
    return frames;
}

void TestLink::transmitOverLoopback()
{
    TestableLink link;
    Peer peer;
    QVERIFY(peer.open(link));
    QVERIFY(link.testFlagConnected());

    link.InitTxBuffer();
    link.TxBufferWrite8(0x31);
    link.TxBufferWrite8(0x01);
    QVERIFY(link.TransmitTxBuffer());
    link.InitTxBuffer();
    link.TxBufferWrite8(0x08);
    link.TxBufferWrite16(100);
    QVERIFY(link.TransmitTxBuffer());

    // TCP keeps no borders between the two sends, so the bytes are gathered until both frames must
    // be there and are compared as one stream.
    const QByteArray expected = hex("00 02 31 01 84 79 00 03 08 64 00 71 53");
    QByteArray received;
    QVERIFY(QTest::qWaitFor(
            [&] {
                received.append(peer.socket->readAll());
                return received.size() >= expected.size();
            },
            5000));
    QCOMPARE(received.toHex(' '), expected.toHex(' '));

    link.disconnectTCP();
    QVERIFY(QTest::qWaitFor([&] { return !link.tcpConnected; }, 5000));
    QVERIFY(link.testFlagDisconnected());
}

void TestLink::unconnectedSendsWarnOncePerAttempt()
{
    TestableLink link;
    const auto send = [&link] {
        link.InitTxBuffer();
        link.TxBufferWrite8(0x31);
        link.TxBufferWrite8(0x01);
        return link.TransmitTxBuffer();
    };
    // A lost link is polled on until the watchdog gives up; one warning says so.
    QTest::ignoreMessage(QtWarningMsg, notConnected);
    QVERIFY(!send());
    // The announced warning was used up by the first send; a second one would fail the test.
    QVERIFY(!send());

    Peer peer;
    QVERIFY(peer.open(link));
    // A connection in between starts the count afresh: after the peer hangs up, the next failed
    // send warns once more, now with the host in the message.
    QVERIFY(send());
    peer.socket->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return !link.tcpConnected; }, 5000));
    QTest::ignoreMessage(QtWarningMsg, "Link \"127.0.0.2\" : not connected, frame not sent");
    QVERIFY(!send());
    QVERIFY(!send());
}

void TestLink::connectTwiceMakesOneConnection()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.3"))));
    TestableLink link;
    link.host = QStringLiteral("127.0.0.3");
    link.port = server.serverPort();
    QVERIFY(link.connectTCP());
    // The first attempt is still under way here, and a later call finds the link connected. Both
    // return true, and neither may open a second connection.
    QVERIFY(link.connectTCP());
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(accepted);
    QVERIFY(QTest::qWaitFor([&] { return link.tcpConnected; }, 5000));
    QVERIFY(link.connectTCP());

    // A frame crosses the connection, so a second attempt would have arrived by now.
    accepted->write(hex("00 02 31 01 84 79"));
    QCOMPARE(receive(link, 1).size(), 1);
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(!server.waitForNewConnection(0));
}

void TestLink::connectWhileMarkedConnectedAsksNothing()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.3"))));
    TestableLink link;
    link.host = QStringLiteral("127.0.0.3");
    link.port = server.serverPort();
    link.markFlagConnected();
    QVERIFY(link.connectTCP());
    // The link trusts its own connected mark over the socket's state: the call reports success
    // although the socket was never asked to connect.
    QCOMPARE(link.socket->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!server.waitForNewConnection(100));
}

void TestLink::receiveOverLoopback_data()
{
    frameCases();
}

void TestLink::receiveOverLoopback()
{
    QFETCH(ByteList, chunks);
    QFETCH(ByteList, expected);
    QFETCH(QStringList, warnings);

    TestableLink link;
    Peer peer;
    QVERIFY(peer.open(link));
    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(warning));
    ByteList frames;
    for (const QByteArray &chunk : chunks) {
        peer.socket->write(chunk);
        peer.socket->flush();
        // Each write is read by a tick of its own, so a split frame is seen in two halves.
        QVERIFY(QTest::qWaitFor([&] { return link.socket->bytesAvailable() >= chunk.size(); },
                                5000));
        // The arrival of bytes must have raised the event by itself; the wait above looks at the
        // socket and not at the flag.
        QVERIFY(link.testFlagReadyPacket());
        link.readSocketTCP();
        frames.append(link.takeAllFrames());
    }
    QCOMPARE(frames, expected);
}

void TestLink::newConnectionStartsClean()
{
    TestableLink link;
    Peer first;
    QVERIFY(first.open(link));
    // Half a frame, then the connection drops.
    first.socket->write(hex("00 0D 32 01"));
    first.socket->flush();
    QVERIFY(QTest::qWaitFor([&] { return link.socket->bytesAvailable() >= 4; }, 5000));
    // The four bytes are read into the link, so they sit in its own store when the connection
    // ends, not just in the socket.
    link.readSocketTCP();
    QVERIFY(!link.takeRxFrame());
    first.socket->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return !link.tcpConnected; }, 5000));
    first.server.close();

    Peer second;
    QVERIFY(second.open(link));
    const QByteArray status = hex("00 02 31 01 84 79");
    second.socket->write(status);
    // If the old half frame were kept, these 6 bytes would make 10 of the 17 it declares. The
    // request would be held back until the time limit, and the warning that follows would fail the
    // test.
    QCOMPARE(receive(link, 1), ByteList{status});
}

void TestLink::secondReadBeforeParseKeepsBoth()
{
    TestableLink link;
    Peer peer;
    QVERIFY(peer.open(link));
    const QByteArray status = hex("00 02 31 01 84 79");
    const QByteArray answer = Link::buildFrame(hex("32 01 00 00 00 00 00 00 00 7D 00 40 33"));
    // Both frames are read before the first is taken, so the second read must append to the stored
    // bytes and not replace them.
    for (const QByteArray &frame : {answer, status}) {
        peer.socket->write(frame);
        peer.socket->flush();
        QVERIFY(QTest::qWaitFor([&] { return link.socket->bytesAvailable() >= frame.size(); },
                                5000));
        link.readSocketTCP();
    }
    QVERIFY(link.takeRxFrame());
    // The length counts the whole frame: 13 payload bytes and the 4 around them. Each call
    // replaces the frame of the one before, so it is compared before the next is taken.
    QCOMPARE(int(link.rxLen), 17);
    QCOMPARE(link.rxBytes, answer);
    QVERIFY(link.takeRxFrame());
    QCOMPARE(int(link.rxLen), status.size());
    QCOMPARE(link.rxBytes, status);
    QVERIFY(!link.takeRxFrame());
}

// Writes bytes from the peer and reads them into the link as one tick would.
static bool deliver(Peer &peer, TestableLink &link, const QByteArray &bytes)
{
    // The flush pushes the bytes out at once, and the wait makes sure that the single read below
    // gets them all and not a first part.
    peer.socket->write(bytes);
    peer.socket->flush();
    if (!QTest::qWaitFor([&] { return link.socket->bytesAvailable() >= bytes.size(); }, 5000))
        return false;
    link.readSocketTCP();
    return true;
}

// The head of a frame whose rest never comes, and a whole frame behind it in the same write.
static const QByteArray abandonedHead = hex("00 0D 32 01");
static const QByteArray statusRequest = hex("00 02 31 01 84 79");
static const char abandonedHeadWarning[] =
        "Link \"127.0.0.2\" : dropped 4 received bytes that form no frame (incomplete after 100 ms)";

void TestLink::incompleteFrameGivenUpOnTime()
{
    TestableLink link;
    DrivenClock clock;
    // Set before any bytes arrive, so that their arrival is stamped by the same clock that later
    // measures the wait.
    link.setReceiveClock(&clock);
    Peer peer;
    QVERIFY(peer.open(link));
    QVERIFY(deliver(peer, link, abandonedHead + statusRequest));
    // One millisecond short of the limit the head still counts as a frame on its way, and the
    // request behind it stays held.
    clock.now += FrameCutter::incompleteTimeout - 1;
    // No warning yet: any would fail the test here.
    QCOMPARE(link.takeAllFrames(), ByteList{});

    // Nothing more arrives: time alone lets the frame behind it out.
    QTest::ignoreMessage(QtWarningMsg, abandonedHeadWarning);
    clock.now += 1;
    // No socket read happens here, so taking a frame has to look at the clock by itself.
    QCOMPARE(link.takeAllFrames(), ByteList{statusRequest});
}

void TestLink::ownClockGivesUpAnIncompleteFrame()
{
    TestableLink link;
    Peer peer;
    QVERIFY(peer.open(link));
    // Announced before the bytes are delivered, because on a slow machine the limit may already
    // pass before the first take. For the same reason the frames of both takes are added together.
    QTest::ignoreMessage(QtWarningMsg, abandonedHeadWarning);
    QVERIFY(deliver(peer, link, abandonedHead + statusRequest));
    ByteList frames = link.takeAllFrames();
    // The link's own clock is in use here, so real time has to pass; the 10 ms are a margin beyond
    // the limit.
    QTest::qWait(FrameCutter::incompleteTimeout + 10);
    frames.append(link.takeAllFrames());
    QCOMPARE(frames, ByteList{statusRequest});
}

// A listener on loopback that never accepts, its one-place queue taken by a filler
// connection: the kernel drops every further SYN, so a socket connecting to it stays in
// ConnectingState.
class StuckListener
{
public:
    // The descriptor is a plain system handle that no Qt object owns. It is closed here, also when
    // open() failed halfway; -1 means there is none.
    ~StuckListener()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }

    bool open(const char *address)
    {
        descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in socketAddress{};
        socketAddress.sin_family = AF_INET;
        // Port 0 asks the system for a free port. getsockname() below reads back which one it was,
        // in network byte order, hence ntohs().
        socketAddress.sin_port = 0;
        if (descriptor < 0 || ::inet_pton(AF_INET, address, &socketAddress.sin_addr) != 1)
            return false;
        socklen_t size = sizeof(socketAddress);
        if (::bind(descriptor, reinterpret_cast<sockaddr *>(&socketAddress), size) != 0
            || ::listen(descriptor, 0) != 0
            || ::getsockname(descriptor, reinterpret_cast<sockaddr *>(&socketAddress), &size) != 0)
            return false;
        port = ntohs(socketAddress.sin_port);
        // The filler is a member because its connection must stay open: it holds the only place in
        // the queue for as long as the listener is in use.
        filler.connectToHost(QString::fromLatin1(address), port);
        return filler.waitForConnected(5000);
    }

    int descriptor = -1;
    quint16 port = 0;
    QTcpSocket filler;
};

void TestLink::disconnectGivesUpAnUnfinishedAttempt_data()
{
    QTest::addColumn<QString>("firstHost");
    QTest::addColumn<QAbstractSocket::SocketState>("unfinished");

    // An address is tried at once; a name is looked up first.
    QTest::newRow("connecting") << "127.0.0.4" << QAbstractSocket::ConnectingState;
    QTest::newRow("looking up") << "localhost" << QAbstractSocket::HostLookupState;
}

void TestLink::disconnectGivesUpAnUnfinishedAttempt()
{
    QFETCH(QString, firstHost);
    QFETCH(QAbstractSocket::SocketState, unfinished);

    StuckListener stuck;
    QVERIFY(stuck.open("127.0.0.4"));
    QTcpServer next;
    QVERIFY(next.listen(QHostAddress(QStringLiteral("127.0.0.3"))));

    TestableLink link;
    link.host = firstHost;
    link.port = stuck.port;
    link.connectTCP();
    // No event loop runs between the request and this check, so the attempt is caught in the state
    // the row names.
    QCOMPARE(link.socket->state(), unfinished);
    link.disconnectTCP();
    // The socket must be free as soon as disconnectTCP() returns. If the old attempt were still
    // pending, the request to the next address could not start.
    QCOMPARE(link.socket->state(), QAbstractSocket::UnconnectedState);

    // The next request goes to the new address at once.
    link.host = QStringLiteral("127.0.0.3");
    link.port = next.serverPort();
    link.connectTCP();
    QVERIFY(next.waitForNewConnection(5000));
    QVERIFY(QTest::qWaitFor([&] { return link.tcpConnected; }, 5000));
    // The peer's address shows that the link reached the second server and not a late answer from
    // the first target.
    QCOMPARE(link.socket->peerAddress(), QHostAddress(QStringLiteral("127.0.0.3")));
    QVERIFY(link.testFlagConnected());
    // The attempt that was given up reports nothing.
    QTest::qWait(50);
    // The abandoned attempt never became a connection, so it must not raise a disconnect event,
    // which would look like the loss of the new one.
    QVERIFY(!link.testFlagDisconnected());
    QVERIFY(link.tcpConnected);
}

QTEST_GUILESS_MAIN(TestLink)
#include "tst_link.moc"
