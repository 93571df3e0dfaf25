/*
 * Drives the simulated device over a real loopback socket, speaking raw frames instead of going
 * through the device protocol object. A test configures the simulator, opens a Client and sends
 * payloads wrapped by Link::buildFrame. It then compares the answers cut out of the byte stream,
 * or the simulator's own records, counters and mode. Nothing here starts a thread: the simulator
 * gets its turn while a wait runs the event loop. Since a send waits until its bytes were read,
 * the simulator can be inspected straight after it.
 */
#include "link.h"
#include "veltorig.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <utility>

namespace {

// A bare client that speaks frames to the simulator.
class Client
{
public:
    explicit Client(VeltoSimulator &simulator) : simulator(simulator) { }

    bool open()
    {
        // The system can complete the handshake for a listening socket before the simulator has
        // taken the connection. The second wait therefore runs the event loop until the simulator
        // holds the client too.
        socket.connectToHost(simulator.address(), simulator.port());
        return socket.waitForConnected(3000)
                && QTest::qWaitFor([this] { return simulator.hasClient(); });
    }

    // Sends raw bytes and waits until the simulator has read them.
    bool sendRaw(const QByteArray &data)
    {
        // Taken before the write because the count keeps running. The wait tests for equality, so
        // no other bytes may be under way: with 10 read before and a frame of 6, it waits for
        // exactly 16.
        const qint64 before = simulator.bytesReceived();
        socket.write(data);
        return QTest::qWaitFor([&] { return simulator.bytesReceived() == before + data.size(); },
                               3000);
    }

    bool send(const QByteArray &payload) { return sendRaw(Link::buildFrame(payload)); }

    // The payloads of the next n answers.
    QList<QByteArray> answers(int n)
    {
        // Frames pile up here over several polls, so the list can end up longer than n. A timeout
        // gives a shorter list and a warning, which fails the test through init().
        QList<QByteArray> result;
        const bool complete = QTest::qWaitFor(
                [&] {
                    pending.append(socket.readAll());
                    // An unfinished frame stays in pending until a later poll brings the rest.
                    result.append(Link::cutFrames(pending, QStringLiteral("test")));
                    return result.size() >= n;
                },
                3000);
        if (!complete)
            qWarning() << "only" << result.size() << "of" << n << "answers came";
        // Drops the zero and the length in front and the two CRC bytes behind: a status frame of
        // 17 bytes becomes its payload of 13.
        for (QByteArray &frame : result)
            frame = frame.mid(2, frame.size() - 4);
        return result;
    }

    // The raw bytes that arrived, once at least n are there (or time ran out).
    QByteArray rawBytes(int n)
    {
        static_cast<void>(QTest::qWaitFor(
                [&] {
                    pending.append(socket.readAll());
                    return pending.size() >= n;
                },
                3000));
        // Empties pending, so bytes handed out raw are not parsed again by answers().
        return std::exchange(pending, {});
    }

    // Takes the first answer that comes as the status, so answers to earlier requests must be
    // fetched before. The result is empty if the send or the wait failed.
    QByteArray status()
    {
        if (!send(bytes({0x31, 1})))
            return {};
        const QList<QByteArray> answer = answers(1);
        return answer.isEmpty() ? QByteArray() : answer.first();
    }

private:
    VeltoSimulator &simulator;
    QTcpSocket socket;
    QByteArray pending;
};

// The packet is built just to reuse field(), which takes an offset and a size. Byte 0 is the
// packet type, so the status word fills bytes 1 to 4.
quint32 statusWordOf(const QByteArray &answer)
{
    return VeltoSimulator::Packet{{}, 0, VeltoSimulator::Direction::Sent, answer}.field(1, 4);
}

// Four status bytes and four error bytes follow the type, which puts the time in bytes 9 and 10.
quint16 timeToEndOf(const QByteArray &answer)
{
    return quint16(
            VeltoSimulator::Packet{{}, 0, VeltoSimulator::Direction::Sent, answer}.field(9, 2));
}

} // namespace

class TestVeltoSimulator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersRequests();
    void strictFraming_data();
    void strictFraming();
    void bringUpStartAndStop();
    void runEndsWithItsTransmitTime();
    void mutedAnswersNothing();
    void errorWordReported();
    void mergedAnswerWaitsForTheNext();
    void splitAnswerComesInTwoParts();

private:
    // Made anew by init() for each test function and data row, so settings, counters and recorded
    // errors don't carry over.
    VeltoSimulator *simulator = nullptr;
};

void TestVeltoSimulator::init()
{
    // Qt forgets this setting when a test function ends, so it is renewed here. A warning that was
    // not announced with ignoreMessage then fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    simulator = new VeltoSimulator;
    // A start then goes on air without a delay. A test that needs to see the warm-up sets its own
    // time.
    simulator->setWarmUpMilliseconds(0);
    QVERIFY(simulator->listen(QHostAddress(QStringLiteral("127.0.9.2"))));
}

void TestVeltoSimulator::cleanup()
{
    // Clients are locals of the test functions, so they are gone before the simulator they refer
    // to.
    delete simulator;
}

void TestVeltoSimulator::answersRequests()
{
    simulator->setSerialNumber(77);
    simulator->setFirmwareVersion(400);
    simulator->setLivetimes(90000, 5);
    Client client(*simulator);
    QVERIFY(client.open());
    // All three requests go out before an answer is read, so this also checks that answers keep
    // the order of the requests.
    QVERIFY(client.send(bytes({0x31, 2})));
    QVERIFY(client.send(bytes({0x31, 6})));
    QVERIFY(client.send(bytes({0x31, 3})));
    const QList<QByteArray> answers = client.answers(3);
    QCOMPARE(answers.size(), 3);
    QCOMPARE(answers[0].size(), 13);
    // 400 is 0x0190, sent low byte first in four bytes after the type 0x35.
    QCOMPARE(answers[0].left(5), bytes({0x35, 0x90, 0x01, 0, 0}));
    QCOMPARE(answers[0].right(4), bytes({77, 0, 0, 0}));
    QCOMPARE(answers[1].size(), 13);
    // 90000 is 0x00015F90, again low byte first, starting at byte 5.
    QCOMPARE(answers[1].mid(5, 4), bytes({0x90, 0x5F, 0x01, 0x00}));
    QCOMPARE(answers[2].size(), 6);
    QCOMPARE(quint8(answers[2][0]), quint8(0x33));

    const QByteArray status = client.status();
    QCOMPARE(status.size(), 13);
    QCOMPARE(statusWordOf(status), VeltoSimulator::statusReady);
    // Three requests plus the one from status() make four, and each got one answer.
    QCOMPARE(simulator->packets(VeltoSimulator::Direction::Received).size(), 4);
    QCOMPARE(simulator->packets(VeltoSimulator::Direction::Sent).size(), 4);
    QCOMPARE(simulator->received(0x31, 2).size(), 1);
    QVERIFY(simulator->errors().isEmpty());
}

void TestVeltoSimulator::strictFraming_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("errors");

    QByteArray badCrc = Link::buildFrame(bytes({0x31, 1}));
    // Flipping a single bit makes sure the CRC no longer matches. The frame has 6 bytes: zero,
    // length, two of payload and two of CRC. With the leading zero given up, 5 are left to be
    // reported as stray.
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
    // Resynchronising on the next zero byte passes over the rest of the bad frame.
    QTest::newRow("bad CRC") << badCrc
                             << QStringList({QStringLiteral("frame with a bad CRC"),
                                             QStringLiteral("5 stray bytes before a frame")});
    QTest::newRow("stray bytes") << bytes({0x55, 0x66})
                                 << QStringList({QStringLiteral("2 stray bytes before a frame")});
    QTest::newRow("unknown packet") << Link::buildFrame(bytes({0x77}))
                                    << QStringList({QStringLiteral("unknown packet 0x77")});
    // The framing is correct here, but the type 0x05 carries two value bytes where
    // bringUpStartAndStop sends four.
    QTest::newRow("short LF") << Link::buildFrame(bytes({0x05, 1, 2}))
                              << QStringList({QStringLiteral("packet 0x05 of 3 bytes")});
    QTest::newRow("unknown request") << Link::buildFrame(bytes({0x31, 9}))
                                     << QStringList({QStringLiteral("unknown request 9")});
}

void TestVeltoSimulator::strictFraming()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, errors);
    Client client(*simulator);
    QVERIFY(client.open());
    // Must come before the send. Each announced message is exempt from the rule in init(), and one
    // that never appears fails the test.
    for (const QString &error : errors)
        QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(QStringLiteral("velto-sim: ") + error));
    QVERIFY(client.sendRaw(data));
    QCOMPARE(simulator->errors(), errors);
    // The next good frame is understood.
    QCOMPARE(statusWordOf(client.status()), VeltoSimulator::statusReady);
}

void TestVeltoSimulator::bringUpStartAndStop()
{
    // Done before the client connects, so the first status already shows stand-by.
    simulator->setStandByAtPowerUp(true);
    simulator->powerUp();
    Client client(*simulator);
    QVERIFY(client.open());
    QCOMPARE(statusWordOf(client.status()), VeltoSimulator::statusStandBy);
    // Not ready: a start is ignored.
    QVERIFY(client.send(bytes({0x38, 2})));
    QCOMPARE(simulator->mode(), VeltoSimulator::Mode::StandBy);

    QVERIFY(client.send(bytes({0x38, 1})));
    QCOMPARE(simulator->mode(), VeltoSimulator::Mode::Ready);
    // Values go low byte first: 0x2C, 0x01 is 0x012C = 300, and 0x10, 0x27 is 0x2710 = 10000.
    QVERIFY(client.send(bytes({0x08, 0x2C, 0x01})));
    QVERIFY(client.send(bytes({0x05, 0x10, 0x27, 0, 0})));
    QCOMPARE(simulator->transmitTime(), quint16(300));
    QCOMPARE(simulator->lf(), 10000u);
    // The value 10000 was set while Ready, so it doesn't count as sent on air.
    QVERIFY(simulator->onAirLfs().isEmpty());

    QVERIFY(client.send(bytes({0x38, 2})));
    const QByteArray onAir = client.status();
    QCOMPARE(statusWordOf(onAir),
             VeltoSimulator::statusPower | VeltoSimulator::statusHv | VeltoSimulator::statusOsc
                     | VeltoSimulator::statusTransmit);
    // The countdown may have begun before the status is built, hence the small tolerance below
    // 300.
    QVERIFY(timeToEndOf(onAir) <= 300 && timeToEndOf(onAir) >= 298);
    // 0x4E20 is 20000, the one value that arrives during the run.
    QVERIFY(client.send(bytes({0x05, 0x20, 0x4E, 0, 0})));
    QCOMPARE(simulator->onAirLfs(), QList<quint32>({20000}));

    QVERIFY(client.send(bytes({0x38, 3})));
    const QByteArray stopped = client.status();
    QCOMPARE(statusWordOf(stopped), VeltoSimulator::statusReady);
    QCOMPARE(timeToEndOf(stopped), quint16(0));
}

void TestVeltoSimulator::runEndsWithItsTransmitTime()
{
    // Replaces the zero from init(), so that the status below can catch the device between start
    // and on air.
    simulator->setWarmUpMilliseconds(50);
    Client client(*simulator);
    QVERIFY(client.open());
    QVERIFY(client.send(bytes({0x08, 0x01, 0x00})));
    QVERIFY(client.send(bytes({0x38, 2})));
    const QByteArray warming = client.status();
    QCOMPARE(statusWordOf(warming), VeltoSimulator::statusPower | VeltoSimulator::statusHv);
    // The full time is still left: the countdown doesn't run during warm-up.
    QCOMPARE(timeToEndOf(warming), quint16(1));
    QTRY_COMPARE_WITH_TIMEOUT(simulator->mode(), VeltoSimulator::Mode::OnAir, 2000);
    // No stop is sent; the mode falls back to Ready by itself once the transmit time of 1 is over.
    QTRY_COMPARE_WITH_TIMEOUT(simulator->mode(), VeltoSimulator::Mode::Ready, 3000);
}

void TestVeltoSimulator::mutedAnswersNothing()
{
    simulator->setMuted(true);
    Client client(*simulator);
    QVERIFY(client.open());
    QVERIFY(client.send(bytes({0x31, 1})));
    QVERIFY(client.send(bytes({0x38, 1})));
    // Muting affects the answers alone, and requests are still read and recorded.
    QCOMPARE(simulator->packets(VeltoSimulator::Direction::Received).size(), 2);
    QVERIFY(simulator->packets(VeltoSimulator::Direction::Sent).isEmpty());
    QCOMPARE(simulator->bytesSent(), 0);
}

void TestVeltoSimulator::errorWordReported()
{
    simulator->setErrorWord(0x41);
    Client client(*simulator);
    QVERIFY(client.open());
    const QByteArray status = client.status();
    QCOMPARE(VeltoSimulator::Packet({{}, 0, VeltoSimulator::Direction::Sent, status}).field(5, 4),
             0x41u);
}

void TestVeltoSimulator::mergedAnswerWaitsForTheNext()
{
    // Held far longer than the test runs, so only the second answer can release the first.
    simulator->setMergeFrames(true, 60000);
    Client client(*simulator);
    QVERIFY(client.open());
    QVERIFY(client.send(bytes({0x31, 1})));
    // The answer is recorded as sent when it is made, although none of its bytes has been written
    // yet.
    QCOMPARE(simulator->packets(VeltoSimulator::Direction::Sent).size(), 1);
    QCOMPARE(simulator->bytesSent(), 0);

    QVERIFY(client.send(bytes({0x31, 1})));
    // Two status frames of 17 bytes each, written together.
    QCOMPARE(simulator->bytesSent(), 34);
    const QList<QByteArray> answers = client.answers(2);
    QCOMPARE(answers.size(), 2);
    QCOMPARE(statusWordOf(answers.at(0)), VeltoSimulator::statusReady);
    QCOMPARE(statusWordOf(answers.at(1)), VeltoSimulator::statusReady);
}

void TestVeltoSimulator::splitAnswerComesInTwoParts()
{
    // The tail waits far longer than the test runs: only the head goes out.
    simulator->setSplitFrames(true, 60000);
    Client client(*simulator);
    QVERIFY(client.open());
    QVERIFY(client.send(bytes({0x31, 1})));
    // The answer would be 17 bytes long, so 14 are still held back.
    QCOMPARE(simulator->bytesSent(), 3);
    // The zero, the length and the first payload byte of a status frame.
    QCOMPARE(client.rawBytes(3), bytes({0x00, 0x0D, 0x32}));
}

QTEST_GUILESS_MAIN(TestVeltoSimulator)
#include "tst_veltosimulator.moc"
