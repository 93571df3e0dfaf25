/*
 * Announcers send a UDP datagram describing a machine to a loopback port, and a listener bound
 * there decodes it into a Machine whose fields are compared with what was put in. Two tests drive
 * the announcer alone, one over a table of datagram forms and one over its repeat timer. The other
 * two let the simulator own the announcer, so that serial, status and connection state come from
 * the simulator. Each test binds its listener before anything is sent, because a datagram sent to
 * an unbound port is lost.
 */
#include "announcer.h"
#include "broadcastudp.h"
#include "discoveryrig.h"
#include "veltosimulator.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// The listener's port in this test; the announcer's default target is 11000.
constexpr quint16 testPort = 21118;

} // namespace

class TestAnnouncer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void decodesAsSent_data();
    void decodesAsSent();
    void announcesEverySecond();
    void simulatorAnnouncesItself();
    void simulatorShortForm();
};

void TestAnnouncer::init()
{
    // QtTest drops this setting when a test function ends, so it is made anew before each one.
    // From here on a warning fails the test unless ignoreMessage announced it beforehand.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestAnnouncer::decodesAsSent_data()
{
    QTest::addColumn<QByteArray>("typeText");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<int>("socketStatus");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("bootloader");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("master");
    QTest::addColumn<quint32>("status");

    // The serial 4000000000 lies above 2147483647, so a trip through a signed 32-bit integer would
    // show. Status 0 and an empty master are expected although the sender is given both: the short
    // form does not bring them across, and the machine counts as ready despite socket status 1.
    QTest::newRow("short form") << QByteArray("Velto3") << "4000000000" << true << 1 << 7 << false
                                << true << "" << quint32(0);
    // With socket status 0 the master address set on the sender must not come out, and the machine
    // is ready for a connection.
    QTest::newRow("full form, free") << QByteArray("Velto3") << "4000000000" << false << 0 << 7
                                     << false << true << "" << quint32(0x80000081);
    QTest::newRow("full form, held") << QByteArray("Velto2S") << "4000000000" << false << 1 << 5
                                     << false << false << "127.0.0.1" << quint32(0x80000081);
    // The type stays 7, as for a plain Velto3, and the Boot prefix shows in the boot loader flag
    // instead. Status and master come out empty as in the short form, but here the machine is not
    // ready.
    QTest::newRow("boot loader") << QByteArray("BootVelto3") << "4000000000" << false << 1 << 7
                                 << true << false << "" << quint32(0);
    // Unpadded, this one would be exactly as long as the short form.
    QTest::newRow("boot loader, six-digit serial") << QByteArray("BootVelto3") << "123456" << false
                                                   << 1 << 7 << true << false << "" << quint32(0);
}

void TestAnnouncer::decodesAsSent()
{
    QFETCH(QByteArray, typeText);
    QFETCH(QString, serial);
    QFETCH(bool, shortForm);
    QFETCH(int, socketStatus);
    QFETCH(int, type);
    QFETCH(bool, bootloader);
    QFETCH(bool, ready);
    QFETCH(QString, master);
    QFETCH(quint32, status);

    BroadcastUDP listener;
    QVERIFY(listener.bindUDP(testPort));
    Announcer announcer(QHostAddress(QStringLiteral("127.0.0.41")));
    announcer.setTarget(QHostAddress::LocalHost, testPort);
    announcer.setTypeText(typeText);
    announcer.setShortForm(shortForm);
    announcer.setSerialText(serial);
    // Status and master address are the same for each row; a row that expects 0 or an empty master
    // therefore tests the form of the datagram, not a sender without values.
    announcer.setStatus(0x80000081, 0x4);
    announcer.setMaster(QHostAddress::LocalHost, 50123, qint8(socketStatus));
    QVERIFY(announcer.announce());

    QVERIFY(receiveDatagram(listener));
    QVERIFY(listener.isAnnouncement());
    const Machine machine = listener.getReceivedMachine();
    QCOMPARE(machine.getSNText(), serial);
    QCOMPARE(machine.getIPText(), QStringLiteral("127.0.0.41"));
    QCOMPARE(machine.getMaskText(), QStringLiteral("255.0.0.0"));
    QCOMPARE(machine.getMACText(), QStringLiteral("02:00:7f:00:00:29"));
    QCOMPARE(machine.getPortInt(), 8888);
    QCOMPARE(machine.getType(), type);
    QCOMPARE(machine.getStatusBootloader(), bootloader);
    QCOMPARE(machine.getStatusReadyForConnect(), ready);
    QCOMPARE(machine.getMasterIPText(), master);
    QCOMPARE(machine.getMachineStatusInt(), status);
}

void TestAnnouncer::announcesEverySecond()
{
    BroadcastUDP listener;
    QVERIFY(listener.bindUDP(testPort));
    Announcer announcer(QHostAddress(QStringLiteral("127.0.0.42")));
    announcer.setTarget(QHostAddress::LocalHost, testPort);
    announcer.setSerialText(QStringLiteral("77"));
    QVERIFY(!announcer.isRunning());

    // The first announcement goes out at once, the next ones on the timer.
    QVERIFY(announcer.start());
    QCOMPARE(announcer.sentCount(), 1);
    QVERIFY(receiveDatagram(listener));
    QCOMPARE(listener.getReceivedMachine().getSNText(), QStringLiteral("77"));
    auto *timer = announcer.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
    // Emitting the timer's signal by hand runs the connected slot before this call returns, so the
    // count goes from 1 to 2 without a wait of one second.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    QCOMPARE(announcer.sentCount(), 2);
    QVERIFY(receiveDatagram(listener));
    announcer.stop();
    QVERIFY(!announcer.isRunning());
}

void TestAnnouncer::simulatorAnnouncesItself()
{
    BroadcastUDP listener;
    QVERIFY(listener.bindUDP(testPort));
    VeltoSimulator simulator;
    simulator.setSerialNumber(123456789);
    const QHostAddress address(QStringLiteral("127.0.0.40"));
    // Announcing before listen() is refused with a warning, which has to be announced here, ahead
    // of the call, or init()'s rule would fail the test.
    QTest::ignoreMessage(QtWarningMsg, "velto-sim: announcing needs a listening address");
    QVERIFY(!simulator.startAnnouncing(false, testPort));
    QVERIFY(simulator.listen(address));
    QVERIFY(simulator.startAnnouncing(false, testPort));
    QVERIFY(simulator.announcer()->isRunning());

    QVERIFY(receiveDatagram(listener));
    QVERIFY(listener.isAnnouncement());
    Machine machine = listener.getReceivedMachine();
    QCOMPARE(machine.getSNText(), QStringLiteral("123456789"));
    QCOMPARE(machine.getIPText(), QStringLiteral("127.0.0.40"));
    QCOMPARE(machine.getPortInt(), int(VeltoSimulator::defaultPort));
    QCOMPARE(machine.getType(), int(Machine::TypeVelto3));
    QCOMPARE(machine.getSocketStatusInt(), 0);
    QVERIFY(machine.getStatusReadyForConnect());
    QCOMPARE(machine.getMachineStatusInt(), simulator.statusWord());

    // Once a controller holds the connection, the announcement names it.
    QTcpSocket controller;
    // Port 0 lets the system pick one; the announcement is later compared with the port the socket
    // really got.
    QVERIFY(controller.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    controller.connectToHost(address, simulator.port());
    QTRY_VERIFY(simulator.hasClient());
    // Serial and error word change while announcing is already running: the next datagram must
    // carry the present values, not those from the start.
    simulator.setSerialNumber(42);
    simulator.setErrorWord(0x8);
    QVERIFY(simulator.announcer()->announce());
    QVERIFY(receiveDatagram(listener));
    machine = listener.getReceivedMachine();
    QCOMPARE(machine.getSNText(), QStringLiteral("42"));
    QCOMPARE(machine.getSocketStatusInt(), 1);
    QVERIFY(!machine.getStatusReadyForConnect());
    QCOMPARE(machine.getMasterIPText(), QStringLiteral("127.0.0.1"));
    QCOMPARE(machine.getMasterIPPortInt(), int(controller.localPort()));
    QCOMPARE(machine.getMachineErrorInt(), quint32(0x8));

    simulator.close();
    QVERIFY(!simulator.announcer()->isRunning());
}

void TestAnnouncer::simulatorShortForm()
{
    BroadcastUDP listener;
    QVERIFY(listener.bindUDP(testPort));
    VeltoSimulator simulator;
    QVERIFY(simulator.listen(QHostAddress(QStringLiteral("127.0.0.40"))));
    QVERIFY(simulator.startAnnouncing(true, testPort));
    QCOMPARE(simulator.announcer()->datagram().size(), 48);

    QVERIFY(receiveDatagram(listener));
    QVERIFY(listener.isAnnouncement());
    const Machine machine = listener.getReceivedMachine();
    // No serial is set in this test, so this is the simulator's own default.
    QCOMPARE(machine.getSNText(), QStringLiteral("4000000000"));
    QCOMPARE(machine.getIPText(), QStringLiteral("127.0.0.40"));
    QVERIFY(machine.getStatusReadyForConnect());
    QCOMPARE(machine.getMachineStatusInt(), quint32(0));
}

QTEST_GUILESS_MAIN(TestAnnouncer)
#include "tst_broadcastudp_announcer.moc"
