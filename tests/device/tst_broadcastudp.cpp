/*
 * Checks a UDP listener for device announcements over real sockets on the loopback. Announcement
 * builds the bytes of a datagram, sendFrom() sends them from a chosen loopback address,
 * receiveDatagram() waits until the listener has read them, and describe() flattens the resulting
 * record into one string to compare. The listener keeps its record from one datagram to the next,
 * so some rows first send an earlier datagram and then check what stays and what changes. Every
 * row is decoded twice, through a socket and through takeDatagram(), and both must give the same
 * record.
 */
#include "broadcastudp.h"
#include "discoveryrig.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>
#include <QUdpSocket>

namespace {

// Port of the listener in this test; 11000 itself is only bound, never sent to, so that
// other test programs that listen there are not disturbed.
constexpr quint16 testPort = 21107;
// A port that this test holds exclusively, to see a bind fail.
constexpr quint16 heldPort = 21109;

// Eleven bytes, so the address that follows starts at offset 11, where announcedAddress() reads
// it.
const QByteArray kindTag = QByteArray::fromHex("22EF441A33E9F134549E78");

QByteArray addressBytes(const QString &text)
{
    QByteArray bytes;
    for (const QString &part : text.split(QLatin1Char('.')))
        bytes.append(char(part.toInt()));
    return bytes;
}

// An announcement as a device puts it on the wire.
struct Announcement
{
    QString ip = QStringLiteral("127.0.0.2");
    QString mask = QStringLiteral("255.0.0.0");
    QByteArray mac = QByteArray::fromHex("020000a0b0c0");
    quint16 port = 8888;
    QByteArray typeText = "Velto2S";
    QByteArray serial = "1234";
    bool full = false;
    QString masterIp = QStringLiteral("127.0.0.9");
    quint16 masterPort = 5000;
    qint8 socketStatus = 0;
    quint32 status = 0;
    quint32 error = 0;
    int padTo = 48;

    QByteArray bytes() const
    {
        // After the tag come the address at 11, the mask at 15, the MAC at 19 and the port at 25,
        // so the type text starts at 27. With Velto2S and its terminator, the two filler bytes are
        // at 35 and the serial starts at 37.
        QByteArray datagram = kindTag + addressBytes(ip) + addressBytes(mask) + mac;
        datagram.append(char(port >> 8)).append(char(port & 0xff));
        datagram.append(typeText).append('\0');
        // A boot loader leaves one more byte after its type text.
        if (typeText.startsWith("Boot"))
            datagram.append('\0');
        datagram.append("\xaa\xaa", 2);
        datagram.append(serial).append('\0');
        // Fifteen bytes after the serial's terminator: four of address, two of port, one of socket
        // status and two words of four.
        if (full) {
            datagram.append(addressBytes(masterIp));
            datagram.append(char(masterPort >> 8)).append(char(masterPort & 0xff));
            datagram.append(char(socketStatus));
            // Unlike the ports, the words go out with the low byte first: 0x0100 becomes 00 01 00
            // 00.
            for (const quint32 word : {status, error}) {
                for (int shift = 0; shift < 32; shift += 8)
                    datagram.append(char((word >> shift) & 0xff));
            }
        }
        // Pads the default short form from 42 bytes to 48. With padTo 0 the datagram ends at its
        // last field, so a row that cuts off the end cuts into real fields.
        if (datagram.size() < padTo)
            datagram.append(QByteArray(padTo - datagram.size(), '\0'));
        return datagram;
    }
};

Announcement shortForm(const QByteArray &serial = "1234")
{
    Announcement announcement;
    announcement.serial = serial;
    return announcement;
}

Announcement fullForm(const QByteArray &typeText = "Velto2S", qint8 socketStatus = 0,
                      quint32 status = 0, quint32 error = 0)
{
    Announcement announcement;
    announcement.typeText = typeText;
    announcement.full = true;
    announcement.socketStatus = socketStatus;
    announcement.status = status;
    announcement.error = error;
    announcement.padTo = 0;
    return announcement;
}

QString announcedAddress(const QByteArray &datagram)
{
    // The casts matter where char is signed: a byte of 0xc0 would otherwise print as -64, not 192.
    // The datagram has to reach offset 14.
    return QStringLiteral("%1.%2.%3.%4")
            .arg(quint8(datagram.at(11)))
            .arg(quint8(datagram.at(12)))
            .arg(quint8(datagram.at(13)))
            .arg(quint8(datagram.at(14)));
}

bool sendFrom(const QString &sender, const QByteArray &datagram)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(sender), 0))
        return false;
    return socket.writeDatagram(datagram, QHostAddress::LocalHost, testPort) == datagram.size();
}

// The master address that the record holds, also while getMasterIPText hides it.
QString heldMasterAddress(const Machine &machine)
{
    // A copy, so that the forced socket status doesn't reach the record that describe() prints.
    Machine probe = machine;
    probe.setSocketStatusInt(1);
    return probe.getMasterIPText();
}

// What a record decoded from an announcement holds, in one comparable line.
QString describe(const Machine &machine)
{
    return QStringList{
            machine.getSNText(),
            machine.getIPText(),
            machine.getMaskText(),
            machine.getMACText(),
            machine.getPortText(),
            QString::number(machine.getType()),
            machine.getStatusBootloader() ? QStringLiteral("boot") : QStringLiteral("run"),
            machine.getStatusReadyForConnect() ? QStringLiteral("ready") : QStringLiteral("busy"),
            QStringLiteral("master ") + heldMasterAddress(machine) + QLatin1Char(':')
                    + QString::number(machine.getMasterIPPortInt()),
            QStringLiteral("socket ") + QString::number(machine.getSocketStatusInt()),
            QStringLiteral("status 0x") + QString::number(machine.getMachineStatusInt(), 16),
            QStringLiteral("error 0x") + QString::number(machine.getMachineErrorInt(), 16)}
            .join(QLatin1Char(' '));
}

} // namespace

class TestBroadcastUdp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void bindsDiscoveryPort();
    void reportsFailedBind();
    void decodesDatagram_data();
    void decodesDatagram();
    void readsEveryPendingDatagram();
    void resetKeepsListening();
    void comparesBytes();
};

void TestBroadcastUdp::init()
{
    // init() runs before every test function and data row, and failOnWarning() lasts for the
    // current one, so it is set anew here. A test that expects a warning has to name it with
    // ignoreMessage().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestBroadcastUdp::bindsDiscoveryPort()
{
    // Made before the listener, so that lines from its constructor and from bindUDP() are both
    // collected.
    MessageCatcher catcher;
    BroadcastUDP listener;
    QVERIFY(listener.bindUDP());
    auto *socket = listener.findChild<QUdpSocket *>();
    QVERIFY(socket);
    QCOMPARE(socket->localPort(), BroadcastUDP::announcementPort);
    for (const char *line : {"Localhost name: ", "IP = ", "MAC = ", "Netmask = "})
        QVERIFY2(catcher.contains(QLatin1String(line), QtDebugMsg), line);
    // Nothing pending: nothing read, nothing decoded.
    QVERIFY(!listener.readSocketUDP());
    QVERIFY(!listener.isAnnouncement());

    // Other programs may listen on the same port beside the application.
    BroadcastUDP second;
    QVERIFY(second.bindUDP());
}

void TestBroadcastUdp::reportsFailedBind()
{
    // A program that holds the port exclusively keeps the listener deaf; that is said.
    QUdpSocket exclusive;
    QVERIFY(exclusive.bind(QHostAddress::Any, heldPort, QUdpSocket::DontShareAddress));
    BroadcastUDP listener;
    // This comes before the call that warns and also demands the warning: the test fails if it
    // never arrives. The space after the port keeps 21109 from matching the start of a longer
    // number.
    QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(
                    QStringLiteral("\\ACouldn't bind the discovery port %1 ").arg(heldPort)));
    QVERIFY(!listener.bindUDP(heldPort));
}

void TestBroadcastUdp::decodesDatagram_data()
{
    QTest::addColumn<QByteArrayList>("earlier");
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("announcement");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("debugLine");

    const QString localhost = QStringLiteral("127.0.0.2");
    // A record that no announcement has reached. It reads busy although its socket status is 0, so
    // ready has to come from a decoded datagram. The empty serial leaves the leading space.
    const QString constructed = QStringLiteral(" 0.0.0.0 0.0.0.0 00:00:00:00:00:00 0 0 run busy "
                                               "master 0.0.0.0:0 socket 0 status 0x0 error 0x0");
    const QString firstDevice = QStringLiteral("1234 127.0.0.2 255.0.0.0 02:00:00:a0:b0:c0 8888");

    QTest::newRow("short form") << QByteArrayList() << shortForm().bytes() << localhost << true
                                << firstDevice
                    + " 5 run ready master 0.0.0.0:0 socket 0 status 0x0 error 0x0"
                                << QString();
    // The low status byte is 0x80, which would turn into 0xffffff80 if it were widened as a signed
    // char.
    QTest::newRow("full form, free, status word above 0x7f")
            << QByteArrayList() << fullForm("Velto2S", 0, 0x80).bytes() << localhost << true
            << firstDevice + " 5 run ready master 127.0.0.9:5000 socket 0 status 0x80 error 0x0"
            << QString();
    QTest::newRow("full form, held by a controller")
            << QByteArrayList() << fullForm("Velto2S", 1, 0x80000001, 0x0100).bytes() << localhost
            << true
            << firstDevice
                    + " 5 run busy master 127.0.0.9:5000 socket 1 status 0x80000001 error 0x100"
            << QString();
    // The status -2 travels as the byte fe and has to come back signed. The device is expected to
    // be busy, as with 1.
    QTest::newRow("full form, negative socket status")
            << QByteArrayList() << fullForm("Velto3", -2).bytes() << localhost << true
            << firstDevice + " 7 run busy master 127.0.0.9:5000 socket -2 status 0x0 error 0x0"
            << QString();
    // The datagram does carry socket status 1, status 0x10 and error 0x1, but the row expects
    // zeros, as these fields aren't taken from a boot loader.
    QTest::newRow("boot loader of the first model")
            << QByteArrayList() << fullForm("BootVelto2s", 1, 0x10, 0x1).bytes() << localhost
            << true << firstDevice + " 5 boot busy master 0.0.0.0:0 socket 0 status 0x0 error 0x0"
            << QString();
    // The boot loader carries no master fields: those of the earlier datagram stay.
    QTest::newRow("boot loader after a full form")
            << QByteArrayList{fullForm("Velto3", 1, 0x2).bytes()} << fullForm("BootVelto3").bytes()
            << localhost << true
            << firstDevice + " 7 boot busy master 127.0.0.9:5000 socket 0 status 0x0 error 0x0"
            << QString();
    {
        // The type text starts at 27, so skipping just the two filler bytes lands on its third
        // letter: Velto9 gives the serial lto9. Type 7 and master port 5000 are left from the
        // earlier datagram, while the master address is cleared.
        Announcement unknown = shortForm();
        unknown.typeText = "Velto9";
        // No type text matches: the type stays and the serial is read from offset 29.
        QTest::newRow("unknown type text") << QByteArrayList{fullForm("Velto3", 1).bytes()}
                                           << unknown.bytes() << localhost << true
                                           << "lto9 127.0.0.2 255.0.0.0 02:00:00:a0:b0:c0 8888 7 "
                                              "run ready master 0.0.0.0:5000 "
                                              "socket 0 status 0x0 error 0x0"
                                           << QString();
    }
    // Nor does the boot-loader flag change: the full form is then read as a boot loader's.
    QTest::newRow("unknown type text after a boot loader")
            << QByteArrayList{fullForm("BootVelto3").bytes()} << fullForm("Velto9", 1, 0x5).bytes()
            << localhost << true
            << "lto9 127.0.0.2 255.0.0.0 02:00:00:a0:b0:c0 8888 7 boot busy master 0.0.0.0:0 "
               "socket 0 status 0x0 error 0x0"
            << QString();
    {
        Announcement longSerial = fullForm("Velto2S", 0);
        longSerial.serial = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
        longSerial.masterIp = QStringLiteral("0.1.0.0");
        longSerial.masterPort = 0;
        // Thirty characters are taken and the fields follow at once: the master address is
        // "5678", the port the terminator and the byte after it, the socket status the next.
        QTest::newRow("35-character serial")
                << QByteArrayList() << longSerial.bytes() << localhost << true
                << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 127.0.0.2 255.0.0.0 02:00:00:a0:b0:c0 8888 5 "
                   "run "
                   "busy master 53.54.55.56:0 socket 1 status 0x0 error 0x0"
                << QString();
    }
    {
        // After a match the next texts are tried from the new position, so the serial comes
        // after the last text that matched.
        Announcement chained = fullForm(QByteArray("Velto2S\0Velto3", 14));
        QTest::newRow("two type texts in a row")
                << QByteArrayList() << chained.bytes() << localhost << true
                << firstDevice + " 7 run ready master 127.0.0.9:5000 socket 0 status 0x0 error 0x0"
                << QString();
        // All four, the boot-loader texts each with their extra byte; the last one, a boot
        // loader, decides the form.
        Announcement allFour = fullForm(
                QByteArray("Velto2S\0BootVelto2s\0\0Velto3\0BootVelto3\0", 39), 1, 0x7);
        // The 39 bytes above end with one zero after BootVelto3. bytes() adds the second one as
        // its usual terminator, because the whole text starts with Velto2S and not with Boot. This
        // serial has thirty characters, the most that are taken.
        allFour.serial = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
        QTest::newRow("all four type texts in a row")
                << QByteArrayList() << allFour.bytes() << localhost << true
                << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 127.0.0.2 255.0.0.0 02:00:00:a0:b0:c0 8888 7 "
                   "boot busy master 0.0.0.0:0 socket 0 status 0x0 error 0x0"
                << QString();
    }
    {
        // Eleven characters fill the short form to its last byte, leaving no room for a zero.
        const QByteArray filled = shortForm("ABCDEFGHIJK").bytes().left(48);
        QTest::newRow("short form filled by its serial")
                << QByteArrayList() << filled << localhost << true
                << "ABCDEFGHIJK 127.0.0.2 255.0.0.0 02:00:00:a0:b0:c0 8888 5 run ready master "
                   "0.0.0.0:0 socket 0 status 0x0 error 0x0"
                << QString();
    }
    {
        // The fields end after 56 bytes, so what the 1024-byte buffer cuts off is padding and the
        // record comes out whole.
        Announcement big = fullForm("Velto3", 1, 0x4);
        big.padTo = 1500;
        QTest::newRow("longer than the buffer")
                << QByteArrayList() << big.bytes() << localhost << true
                << firstDevice + " 7 run busy master 127.0.0.9:5000 socket 1 status 0x4 error 0x0"
                << QString();
    }
    QTest::newRow("no tag") << QByteArrayList() << QByteArray("hello, port 11000") << localhost
                            << false << constructed << "without announcement tag";
    {
        QByteArray datagram = shortForm().bytes();
        datagram[3] = 0;
        QTest::newRow("tag with one wrong byte")
                << QByteArrayList() << datagram << localhost << false << constructed
                << "without announcement tag";
    }

    // A truncated datagram must not borrow another device's fields from the one before it.
    Announcement other = fullForm("Velto3", 1, 0x2);
    other.ip = QStringLiteral("127.0.0.3");
    other.serial = "OTHER-DEVICE-9876";
    const QString otherDevice = QStringLiteral(
            "OTHER-DEVICE-9876 127.0.0.3 255.0.0.0 02:00:00:a0:b0:c0 8888 7 run busy master "
            "127.0.0.9:5000 socket 1 status 0x2 error 0x0");
    const QByteArray shortened = fullForm("Velto3", 1, 0x2).bytes();
    // Cut after 37 bytes, with just the serial's first character at offset 36. If leftovers of the
    // earlier datagram counted, the serial would read 1THER-DEVICE-9876.
    QTest::newRow("truncated in the serial after a longer one")
            << QByteArrayList{other.bytes()} << shortened.left(37) << localhost << false
            << otherDevice << "Truncated announcement";
    // Cut to 53 of 56 bytes: the status word at 48 is whole and one byte of the error word is
    // left, yet the record has to stay entirely that of the earlier device.
    QTest::newRow("truncated in the status after a longer one")
            << QByteArrayList{other.bytes()} << shortened.left(shortened.size() - 3) << localhost
            << false << otherDevice << "Truncated announcement";
    QTest::newRow("truncated in the header")
            << QByteArrayList() << shortForm().bytes().left(20) << localhost << false << constructed
            << "Truncated announcement";

    QTest::newRow("sender is not the announced address")
            << QByteArrayList() << shortForm().bytes() << QStringLiteral("127.0.0.3") << false
            << constructed << "names another address";
    QTest::newRow("sender differs after a genuine announcement")
            << QByteArrayList{other.bytes()} << shortForm().bytes() << QStringLiteral("127.0.0.3")
            << false << otherDevice << "names another address";
}

void TestBroadcastUdp::decodesDatagram()
{
    QFETCH(QByteArrayList, earlier);
    QFETCH(QByteArray, datagram);
    QFETCH(QString, sender);
    QFETCH(bool, announcement);
    QFETCH(QString, expected);
    QFETCH(QString, debugLine);

    BroadcastUDP listener;
    QVERIFY(listener.bindUDP(testPort));
    for (const QByteArray &bytes : earlier) {
        // Each earlier datagram comes from the address it announces.
        QVERIFY(sendFrom(announcedAddress(bytes), bytes));
        QVERIFY(receiveDatagram(listener));
        QVERIFY(listener.isAnnouncement());
    }

    // Made after the earlier datagrams, so the debug text has to come from the one under test.
    MessageCatcher catcher;
    QVERIFY(sendFrom(sender, datagram));
    QVERIFY(receiveDatagram(listener));
    QCOMPARE(listener.isAnnouncement(), announcement);
    QCOMPARE(describe(listener.getReceivedMachine()), expected);
    if (!debugLine.isEmpty())
        QVERIFY2(catcher.contains(debugLine, QtDebugMsg), qPrintable(catcher.lines().join('\n')));
    // One datagram gives one read, also when it was refused or longer than the buffer.
    QVERIFY(!listener.readSocketUDP());

    // Handed over without a socket, the same datagrams decode the same.
    BroadcastUDP handed;
    // This second listener goes through the same sequence, since its record depends on the earlier
    // datagrams too. It needs no bindUDP() for this way in.
    for (const QByteArray &bytes : earlier)
        handed.takeDatagram(bytes, QHostAddress(announcedAddress(bytes)));
    handed.takeDatagram(datagram, QHostAddress(sender));
    QCOMPARE(handed.isAnnouncement(), announcement);
    QCOMPARE(describe(handed.getReceivedMachine()), expected);
}

void TestBroadcastUdp::readsEveryPendingDatagram()
{
    BroadcastUDP listener;
    QVERIFY(listener.bindUDP(testPort));
    // The flag is already raised after bindUDP(), and reading it clears it. Taking it here keeps
    // the wait further down from passing before a datagram has come.
    QVERIFY(listener.testFlagReadyPacket());
    QVERIFY(!listener.testFlagReadyPacket());

    // Two devices announce, with a stray datagram between them, before the listener reads.
    Announcement second = fullForm("Velto3", 1, 0x3);
    second.ip = QStringLiteral("127.0.0.3");
    second.serial = "B-2";
    QVERIFY(sendFrom(QStringLiteral("127.0.0.2"), shortForm("A-1").bytes()));
    QVERIFY(sendFrom(QStringLiteral("127.0.0.2"), QByteArray("noise")));
    QVERIFY(sendFrom(QStringLiteral("127.0.0.3"), second.bytes()));
    // The flag is read and cleared, so it is collected here rather than tested in a retry.
    bool raised = false;
    QTRY_VERIFY((raised = raised || listener.testFlagReadyPacket()));

    QStringList decoded;
    // A refused datagram is noted as a dash, so the final comparison also shows that the noise
    // took one read and didn't end the loop.
    while (listener.readSocketUDP()) {
        const Machine machine = listener.getReceivedMachine();
        decoded.append(listener.isAnnouncement()
                               ? machine.getSNText() + QLatin1Char('@') + machine.getIPText()
                                       + QLatin1Char('/') + machine.getTypeText()
                               : QStringLiteral("-"));
    }
    QCOMPARE(decoded, QStringList({"A-1@127.0.0.2/Velto", "-", "B-2@127.0.0.3/Velto3"}));
}

void TestBroadcastUdp::resetKeepsListening()
{
    BroadcastUDP listener;
    QVERIFY(listener.bindUDP(testPort));
    QVERIFY(sendFrom(QStringLiteral("127.0.0.2"), shortForm("BEFORE").bytes()));
    QVERIFY(receiveDatagram(listener));
    listener.resetUDP();
    // Looked up after the reset, as a pointer taken before could belong to a replaced socket. The
    // test port isn't the default one, so the next check would notice a reset that falls back to
    // it.
    auto *socket = listener.findChild<QUdpSocket *>();
    QVERIFY(socket);
    QCOMPARE(socket->localPort(), testPort);
    QVERIFY(sendFrom(QStringLiteral("127.0.0.2"), shortForm("AFTER").bytes()));
    QVERIFY(receiveDatagram(listener));
    QVERIFY(listener.isAnnouncement());
    QCOMPARE(listener.getReceivedMachine().getSNText(), QStringLiteral("AFTER"));
}

void TestBroadcastUdp::comparesBytes()
{
    BroadcastUDP listener;
    const unsigned char zeros[] = {0, 0, 0};
    QVERIFY(listener.cmpBin(0, zeros, 3));
    // The last range that fits: 1021 + 3 = 1024, while 1022 + 3 = 1025 goes one byte too far.
    QVERIFY(listener.cmpBin(1021, zeros, 3));
    // Past the buffer nothing matches, and nothing is read there.
    QVERIFY(!listener.cmpBin(1022, zeros, 3));
    QVERIFY(!listener.cmpBin(-1, zeros, 3));
    // With length 0 there is nothing to compare, so even an offset far past the end matches.
    QVERIFY(listener.cmpBin(5000, zeros, 0));
    QVERIFY(!listener.cmpString(0, "V", 1));
}

// Creates a QCoreApplication without a GUI, which the sockets' event handling needs. The test
// class is declared in this source, so its moc output is included right after.
QTEST_GUILESS_MAIN(TestBroadcastUdp)
#include "tst_broadcastudp.moc"
