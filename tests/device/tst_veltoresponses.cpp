/*
 * Feeds hand-built answer frames to a device object that has no connection, and checks what it
 * decodes, shows as text, logs and would send. An answer passes through receiveFrame() into live
 * fields; testStatusUpdated() then copies status and state into a snapshot, which the text getters
 * read. Requests are checked the other way round: a state is entered and the bytes are read back
 * from txFrame. Delays and state changes advance only when a test calls pollMState100ms(), so no
 * real time has to pass. Tests that need a device build their own, so no device state carries over
 * from one test or data row to the next.
 */
#include "link.h"
#include "testsupport.h"
#include "veltorig.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <limits>
#include <optional>

#include <unistd.h>

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row and picks up its columns
// with QFETCH.
class TestVeltoResponses : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void statusFrameExample();
    void snapshotTakesLastAnswerAndState();
    void statusToText_data();
    void statusToText();
    void getStatusText_data();
    void getStatusText();
    void timeToEndText_data();
    void timeToEndText();
    void configurationAnswer();
    void livetimes_data();
    void livetimes();
    void truncatedAnswersIgnored_data();
    void truncatedAnswersIgnored();
    void unknownCodeIgnored();
    void statusAndLevelChangesLogged();
    void transmitTime_data();
    void transmitTime();
    void setNFFrequency_data();
    void setNFFrequency();
    void getStatusAfterDelayArmedInTick();
    void eventFlagsReadAndClear();
    void printBin32_data();
    void printBin32();
};

// Runs before every test function and every data row. The pattern matches any text, so a warning
// that was not announced with QTest::ignoreMessage() fails the test. It has to be set here each
// time because Qt Test drops these patterns when a test function ends.
void TestVeltoResponses::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestVeltoResponses::statusFrameExample()
{
    ProbeVelto velto;
    const QByteArray frame = statusFrame(1, 0, 125, 0x40, 0x33);
    // The payload is 13 bytes: code 1, status 4, error 4, time 2, rf 1, amp 1. The frame adds two
    // length bytes in front and two more bytes after the payload, which gives 17.
    QCOMPARE(frame.size(), 17);
    // The length comes high byte first (0x000D = 13), unlike the numbers inside the payload, which
    // are low byte first. The answer code 0x32 follows it.
    QCOMPARE(frame.left(3), bytes({0x00, 0x0D, 0x32}));
    velto.receiveFrame(frame);

    // The live fields change as soon as the frame is received, before any snapshot is taken.
    QCOMPARE(velto.statusWord, 1u);
    QCOMPARE(velto.timeToEnd, quint16(125));
    QCOMPARE(velto.rf, quint8(64));
    QCOMPARE(velto.amp, quint8(51));
    QCOMPARE(velto.watchdogTicks, 150);
    // This call does two jobs: it reports and clears the update flag, and it takes the snapshot.
    // The getters below depend on it having run first; 125 s is then shown as 2 min 5 s.
    QVERIFY(velto.testStatusUpdated());
    QCOMPARE(velto.getTimeToEndText(), QStringLiteral("2:05"));
    QCOMPARE(velto.getTimeToEndInt(), 125);
    QCOMPARE(velto.getRfText(), QStringLiteral("64"));
    QCOMPARE(velto.getAmpText(), QStringLiteral("51"));
    QCOMPARE(velto.getStatus(), 1u);
    QVERIFY(!velto.testStatusUpdated());
}

void TestVeltoResponses::snapshotTakesLastAnswerAndState()
{
    ProbeVelto velto;
    velto.receiveFrame(statusFrame(0x19, 0, 10, 1, 2));
    velto.receiveFrame(statusFrame(0x39, 0x41, 20, 3, 4));
    // Until the snapshot is taken, the getters show the older one.
    QCOMPARE(velto.getStatus(), 0u);
    // Set after both frames arrived, yet expected in the snapshot below: the state is captured
    // when testStatusUpdated() is called, not when the answer comes in.
    velto.machineState = M_MACHINE_ON_AIR_STATUS2;
    QVERIFY(velto.testStatusUpdated());
    QCOMPARE(velto.getStatus(), 0x39u);
    QCOMPARE(velto.getError(), 0x41u);
    // The error text is hexadecimal without a prefix, so 0x41 gives "41" and not "65".
    QCOMPARE(velto.getErrorText(), QStringLiteral("41"));
    QCOMPARE(velto.getTimeToEndInt(), 20);
    QCOMPARE(velto.snapshotState, int(M_MACHINE_ON_AIR_STATUS2));
    QVERIFY(velto.checkTransmitting());

    // A new answer is needed along with the new state, because the earlier testStatusUpdated() has
    // already used up the flag.
    velto.machineState = M_MACHINE_WARMING;
    velto.receiveFrame(statusFrame(0x19, 0, 10, 1, 2));
    QVERIFY(velto.testStatusUpdated());
    QVERIFY(!velto.checkTransmitting());
}

// Rows for the text built from a status and an error word. Any error bit replaces the status text,
// and a bit without a name replaces the whole text with "num:" and the leftover bits in binary.
void TestVeltoResponses::statusToText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing") << 0 << 0 << QStringLiteral("Status:");
    // 0x19 is bits 0, 3 and 4, which give "Stand by", "HV" and "OSC".
    QTest::newRow("stand by HV OSC") << 0x19 << 0 << QStringLiteral("Status: Stand by HV OSC");
    // Words do not follow bit order: the word for bit 14 is printed ahead of those for bits 7 and
    // 8, as the row with all named bits shows.
    QTest::newRow("cooling before FR-OFF") << (1 << 6 | 1 << 14 | 1 << 5) << 0
                                           << QStringLiteral("Status: Transmit Cooling FR-OFF");
    QTest::newRow("FR-Unlocked before FR-Ok")
            << (1 << 7 | 1 << 8) << 0 << QStringLiteral("Status: FR-Unlocked FR-Ok");
    // 0x17FFF is bits 0 to 14 and bit 16, sixteen bits for sixteen words. Bit 15 is left out
    // because it has no name.
    QTest::newRow("all named status bits")
            << 0x17FFF << 0
            << QStringLiteral("Status: Stand by Ready POW HV OSC Transmit Cooling FR-OFF "
                              "FR-Unlocked FR-Ok AMP AMP-OFF MOVE RF-OOR LF-OOR LOG-RDY");
    // 0x41 is bits 0 and 6, giving "WD" and "NO-RF". The status 0x19 is not mentioned at all.
    QTest::newRow("error wins") << 0x19 << 0x41 << QStringLiteral("Error: WD NO-RF");
    QTest::newRow("all named error bits")
            << 0 << 0xBFFF
            << QStringLiteral("Error: WD TUBE FILAMENT ANODE X1 X2 NO-RF HEAT COMMAND LU DB INIT "
                              "FAN EL ETH");
    // Bit 0 has a name and is taken out of the number, so only bit 15 remains: a one followed by
    // fifteen zeros.
    QTest::newRow("status bit 15 left over")
            << (1 | 1 << 15) << 0 << QStringLiteral("num: 1000000000000000");
    QTest::newRow("error bit 14 left over")
            << 0 << 0x4000 << QStringLiteral("num: 100000000000000");
    QTest::newRow("status bit 17") << (1 << 17) << 0 << QStringLiteral("num: 100000000000000000");
    // The leftover is printed as a signed int, so bit 31 alone is -2^31, a minus sign and a one
    // with 31 zeros. With bit 30 set as well, the value is -2^30 and one zero shorter.
    QTest::newRow("bit 31 is a sign")
            << int(0x80000000u) << 0 << QStringLiteral("num: -10000000000000000000000000000000");
    QTest::newRow("bits 30 and 31")
            << int(0xC0000000u) << 0 << QStringLiteral("num: -1000000000000000000000000000000");
}

void TestVeltoResponses::statusToText()
{
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(Velto::statusToText(status, error), text);
}

// The rows fill the snapshot fields directly. The connection flags are decided first, then the
// state number picks a word; a state without a word falls back to digits.
void TestVeltoResponses::getStatusText_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("connecting");
    QTest::addColumn<int>("state");
    QTest::addColumn<unsigned int>("status");
    QTest::addColumn<QString>("text");

    // State 21 reads "Transmitting" when connected, so this row proves that a missing connection
    // outranks the state.
    QTest::newRow("not connected") << false << false << 21 << 0u << QStringLiteral("Disconnected");
    QTest::newRow("connecting") << true << true << 16 << 0u << QStringLiteral("Disconnected");
    QTest::newRow("idle") << true << false << 0 << 0u << QStringLiteral("Disconnected");
    QTest::newRow("ping started") << true << false << 2 << 0u << QStringLiteral("Disconnected");
    QTest::newRow("connect") << true << false << 4 << 0u << QStringLiteral("Connecting");
    QTest::newRow("set trans time") << true << false << 15 << 0u << QStringLiteral("Connecting");
    QTest::newRow("status") << true << false << 16 << 0u << QStringLiteral("Ready");
    QTest::newRow("bring up") << true << false << 23 << 0u << QStringLiteral("Ready");
    QTest::newRow("warming") << true << false << 17 << 0u << QStringLiteral("Warming");
    QTest::newRow("preset lf") << true << false << 20 << 0u << QStringLiteral("Warming");
    QTest::newRow("start") << true << false << 24 << 0u << QStringLiteral("Warming");
    QTest::newRow("on air") << true << false << 21 << 0u << QStringLiteral("Transmitting");
    QTest::newRow("on air 2") << true << false << 22 << 0u << QStringLiteral("Transmitting");
    QTest::newRow("stop") << true << false << 25 << 0u << QStringLiteral("Stop");
    QTest::newRow("disconnect") << true << false << 26 << 0u << QStringLiteral("Disconnecting");
    QTest::newRow("disconnect 2") << true << false << 27 << 0u << QStringLiteral("Disconnecting");
    // The fallback joins the state in decimal and the status in binary with nothing between them:
    // 13 and 9 (1001) give "131001". In the same way 6 and 0 give "60", and 28 and 2 give "2810".
    QTest::newRow("live time, status 9") << true << false << 13 << 9u << QStringLiteral("131001");
    QTest::newRow("lost link") << true << false << 6 << 0u << QStringLiteral("60");
    QTest::newRow("delayed disconnect") << true << false << 28 << 2u << QStringLiteral("2810");
}

void TestVeltoResponses::getStatusText()
{
    QFETCH(bool, connected);
    QFETCH(bool, connecting);
    QFETCH(int, state);
    QFETCH(unsigned int, status);
    QFETCH(QString, text);

    ProbeVelto velto;
    velto.connected = connected;
    velto.connecting = connecting;
    velto.snapshotState = state;
    velto.snapshotStatus = status;
    QCOMPARE(velto.getStatusText(), text);
}

void TestVeltoResponses::timeToEndText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << QStringLiteral("0:00");
    QTest::newRow("nine") << 9 << QStringLiteral("0:09");
    QTest::newRow("ten") << 10 << QStringLiteral("0:10");
    QTest::newRow("ten minutes") << 600 << QStringLiteral("10:00");
    // The largest value of the 16-bit field: 1092 * 60 + 15 = 65535. Minutes are not carried into
    // hours, so they can grow to four digits.
    QTest::newRow("largest") << 65535 << QStringLiteral("1092:15");
}

void TestVeltoResponses::timeToEndText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    ProbeVelto velto;
    velto.receiveFrame(statusFrame(0, 0, quint16(seconds), 0, 0));
    QVERIFY(velto.testStatusUpdated());
    QCOMPARE(velto.getTimeToEndText(), text);
}

// Checks the decoding of answer 0x35, its one-time update flag and the log line it produces. The
// expected build time depends on which time zone could be activated.
void TestVeltoResponses::configurationAnswer()
{
    // 1700000000 s is 14.11.2023 22:13:20 UTC; the build time is shown in local time.
    std::optional<LocalTimeZone> utc;
    const LocalTimeZone berlin("Europe/Berlin");
    // UTC is the fallback where the Berlin zone cannot be activated. The optional is declared at
    // function level so that the object, once created, lasts until the end of the test and not
    // just to the end of this if.
    if (!berlin.isActive())
        utc.emplace("UTC");
    QVERIFY(berlin.isActive() || utc->isActive());
    const QString compiled = berlin.isActive() ? QStringLiteral("14.11.2023 23:13:20")
                                               : QStringLiteral("14.11.2023 22:13:20");

    ProbeVelto velto;
    Logs logs;
    velto.setLogs(&logs);
    const quint32 built = 1700000000;
    // The fields follow the code as firmware version, build time and serial number, each four
    // bytes. The serial number 4000000000 is above the largest signed 32-bit value, so it would
    // show as negative if it were handled as an int.
    velto.receiveFrame(
            Link::buildFrame(bytes({0x35}) + le32(412) + le32(built) + le32(4000000000u)));

    QCOMPARE(velto.getSernumText(), QStringLiteral("4000000000"));
    QCOMPARE(velto.getFwVersionText(), QStringLiteral("412"));
    QCOMPARE(velto.getFwCompiledText(), compiled);
    QVERIFY(velto.testConfigUpdated());
    QVERIFY(!velto.testConfigUpdated());
    QCOMPARE(logs.count, 1);
    QCOMPARE(logs.items.first().getNameText(),
             QStringLiteral("SN:4000000000 compiled:") + compiled + QStringLiteral(" version:412"));
}

void TestVeltoResponses::livetimes_data()
{
    QTest::addColumn<quint32>("tube");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0u << QStringLiteral("00:00:00");
    // Whole days are dropped: 90000 - 86400 = 3600 s, shown as one hour.
    QTest::newRow("one hour past a day") << 90000u << QStringLiteral("01:00:00");
    QTest::newRow("last second of a day") << 86399u << QStringLiteral("23:59:59");
    QTest::newRow("odd") << 3725u << QStringLiteral("01:02:05");
}

void TestVeltoResponses::livetimes()
{
    QFETCH(quint32, tube);
    QFETCH(QString, text);
    ProbeVelto velto;
    Logs logs;
    velto.setLogs(&logs);
    // The order in the answer is uptime, tube, lamp, while the log line names tube, lamp, uptime.
    // Three different values make a mix-up of the fields visible.
    velto.receiveFrame(Link::buildFrame(bytes({0x3E}) + le32(61) + le32(tube) + le32(7200)));
    QVERIFY(velto.testLivetimeUpdated());
    QVERIFY(!velto.testLivetimeUpdated());
    QCOMPARE(velto.getTubeLivetimeText(), text);
    QCOMPARE(velto.getLampLivetimeText(), QStringLiteral("02:00:00"));
    QCOMPARE(velto.getMachineUptimeText(), QStringLiteral("00:01:01"));
    QCOMPARE(logs.items.first().getNameText(),
             QStringLiteral("Livetime tube:") + text
                     + QStringLiteral(" lamp:02:00:00 uptime:00:01:01"));
}

// Each payload stops short of what its code needs. The warnings can be plain literals because Qt
// Test turns a const char pointer into a QString for the column.
void TestVeltoResponses::truncatedAnswersIgnored_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty frame") << QByteArray() << "Velto \"\" : empty frame ignored";
    QTest::newRow("status code only")
            << bytes({0x32}) << "Velto  : answer 0x32 truncated to 1 bytes, ignored";
    // 1 + 4 + 4 + 3 = 12 bytes, one less than a whole status answer; only the last byte, amp, is
    // missing.
    QTest::newRow("status short by one") << bytes({0x32}) + le32(1) + le32(0) + bytes({1, 0, 7})
                                         << "Velto  : answer 0x32 truncated to 12 bytes, ignored";
    QTest::newRow("configuration short") << bytes({0x35}) + le32(357) + le32(1)
                                         << "Velto  : answer 0x35 truncated to 9 bytes, ignored";
    QTest::newRow("live times short")
            << bytes({0x3E}) + le32(1) << "Velto  : answer 0x3e truncated to 5 bytes, ignored";
}

// A short answer must change nothing: no update flag, no decoded field, no log line. The whole
// answers sent first matter because a decoder that ignored the length would read their old bytes
// as if they were new.
void TestVeltoResponses::truncatedAnswersIgnored()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, warning);
    ProbeVelto velto;
    Logs logs;
    velto.setLogs(&logs);
    // An earlier whole answer leaves its bytes in the receive buffer.
    velto.receiveFrame(statusFrame(0x19, 0x41, 99, 200, 80));
    velto.receiveFrame(Link::buildFrame(bytes({0x35}) + le32(357) + le32(1) + le32(123)));
    // These two calls clear the flags set by the whole answers, so that a flag found set further
    // down could come only from the short one.
    QVERIFY(velto.testStatusUpdated());
    QVERIFY(velto.testConfigUpdated());
    const int lines = logs.count;

    // This both permits the warning and demands it: Qt Test fails the test if the announced
    // message does not appear.
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(warning));
    velto.receiveFrame(Link::buildFrame(payload));
    QVERIFY(!velto.testStatusUpdated());
    QVERIFY(!velto.testConfigUpdated());
    QVERIFY(!velto.testLivetimeUpdated());
    QCOMPARE(velto.statusWord, 0x19u);
    QCOMPARE(velto.serialNumber, 123u);
    QCOMPARE(logs.count, lines);
}

// Codes 0x34 and 0x33 are well-formed frames that set none of the update flags. No warning is
// announced here, so init() also makes the test prove that they are passed over silently.
void TestVeltoResponses::unknownCodeIgnored()
{
    ProbeVelto velto;
    velto.receiveFrame(Link::buildFrame(bytes({0x34, 1, 2, 3, 4})));
    velto.receiveFrame(Link::buildFrame(bytes({0x33}) + le32(5) + bytes({0})));
    QVERIFY(!velto.testStatusUpdated());
    QVERIFY(!velto.testConfigUpdated());
    QVERIFY(!velto.testLivetimeUpdated());
    // Too short to be a frame: dropped without a word.
    velto.receiveFrame(bytes({0, 1, 0x32}));
    QVERIFY(!velto.testStatusUpdated());
}

void TestVeltoResponses::statusAndLevelChangesLogged()
{
    ProbeVelto velto;
    Logs logs;
    velto.setLogs(&logs);
    // Each step delivers an answer and runs one tick, so the log is checked after both have had
    // their effect. The newest entry is first in the list.
    const auto answer = [&](quint32 status, quint32 error, quint8 rf, quint8 amp) {
        velto.receiveFrame(statusFrame(status, error, 0, rf, amp));
        velto.pollMState100ms();
    };
    answer(0x19, 0, 0, 0);
    QCOMPARE(logs.items.first().getNameText(), QStringLiteral("Status: Stand by HV OSC"));
    answer(0x19, 0, 0, 0);
    QCOMPARE(logs.count, 1);
    answer(0x19, 0x41, 0, 0);
    QCOMPARE(logs.items.first().getNameText(), QStringLiteral("Error: WD NO-RF"));
    QCOMPARE(logs.count, 2);

    // Levels: rf by more than 5 or amp by more than 3.
    answer(0x19, 0x41, 5, 3);
    QCOMPARE(logs.count, 2);
    // Levels are compared with the last logged pair, not the last received one. Against 0/0, rf 6
    // is over the limit of 5; against the 5/3 just received, neither change would be large enough.
    answer(0x19, 0x41, 6, 0);
    QCOMPARE(logs.items.first().getNameText(), QStringLiteral("rf: 6 mod: 0"));
    answer(0x19, 0x41, 6, 4);
    QCOMPARE(logs.items.first().getNameText(), QStringLiteral("rf: 6 mod: 4"));
    // Four entries in all: the first status, the error and two level changes. The repeated status
    // and the 5/3 levels added none.
    QCOMPARE(logs.count, 4);
}

// The time sent is the preset plus 3 s, capped at 65535 because the request carries it in 16 bits.
// The warning belongs to the capped cases only.
void TestVeltoResponses::transmitTime_data()
{
    QTest::addColumn<int>("presetTime");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("warning");
    QTest::newRow("300 s") << 300 << 303 << false;
    QTest::newRow("zero") << 0 << 3 << false;
    QTest::newRow("largest that fits") << 65532 << 65535 << false;
    QTest::newRow("one too many") << 65533 << 65535 << true;
    // 65534 + 3 = 65537, which would become 1 if it were merely cut to 16 bits.
    QTest::newRow("65534, not 1") << 65534 << 65535 << true;
    QTest::newRow("a day") << 86400 << 65535 << true;
    QTest::newRow("largest int") << std::numeric_limits<int>::max() << 65535 << true;
}

void TestVeltoResponses::transmitTime()
{
    QFETCH(int, presetTime);
    QFETCH(int, sent);
    QFETCH(bool, warning);

    ProbeVelto velto;
    Logs logs;
    velto.setLogs(&logs);
    velto.presetTime = presetTime;
    // The warning names the uncapped sum. It is worked out in 64 bits because adding 3 to the
    // largest int would overflow.
    if (warning) {
        QTest::ignoreMessage(
                QtWarningMsg,
                qUtf8Printable(QStringLiteral("Velto \"\" : transmit time %1 s does not "
                                              "fit the device, sending %2 s")
                                       .arg(qint64(presetTime) + 3)
                                       .arg(sent)));
    }
    // Entering the state sends at once, and without a connection that gives a warning, which has
    // to be announced or init() would fail the test.
    QTest::ignoreMessage(QtWarningMsg, unconnectedSend);
    velto.MSetState(M_MACHINE_COMMAND_START_TRANSMIT);
    // The time goes out low byte first: 303 is 0x012F and is sent as 2F 01.
    QCOMPARE(velto.txFrame, Link::buildFrame(bytes({0x08, sent & 0xFF, sent >> 8})));
    QCOMPARE(logs.items.first().getNameText(),
             QStringLiteral("Request transmit, preset time:") + QString::number(sent));
    // The request does not wait for an answer here; the next state is already armed and is due in
    // ten ticks.
    QCOMPARE(velto.pendingState, int(M_MACHINE_ON_AIR_PRESET_TIME));
    QCOMPARE(velto.delayTicks, 10);
}

void TestVeltoResponses::setNFFrequency_data()
{
    QTest::addColumn<float>("lf");
    QTest::addColumn<int>("requested");
    QTest::addColumn<bool>("warning");
    QTest::newRow("truncated") << 12345.9f << 12345 << false;
    // The fraction is cut off towards zero, so -0.5 becomes 0 and counts as in range, while -1 is
    // refused with a warning.
    QTest::newRow("minus a half") << -0.5f << 0 << false;
    QTest::newRow("negative") << -1.0f << 0 << true;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0 << true;
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 0 << true;
    // 3e9 is above the largest int, 2147483647, and converting such a float to int is undefined in
    // C++. The range has to be checked before the conversion.
    QTest::newRow("beyond an int") << 3e9f << 0 << true;
}

void TestVeltoResponses::setNFFrequency()
{
    QFETCH(float, lf);
    QFETCH(int, requested);
    QFETCH(bool, warning);
    ProbeVelto velto;
    if (warning) {
        // The pattern leaves the number open, since its printed form varies ("nan", "inf", an
        // exponent), but is anchored at both ends so that the rest of the message must match
        // exactly.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                     "\\AVelto \"\" : LF \\S+ is out of range, using 0\\z")));
    }
    velto.setNFFrequency(lf);
    QCOMPARE(velto.requestedLf, requested);
}

// Follows the cycle between asking for the status and the bring-up, counting ticks. The limit of
// 100 in both loops turns a state that never changes into a failed comparison instead of an
// endless test.
void TestVeltoResponses::getStatusAfterDelayArmedInTick()
{
    ProbeVelto velto;
    // Armed between ticks: entered in the next tick, which then arms the bring-up.
    velto.MSetStateDelay(M_MACHINE_GET_STATUS, 1);
    QTest::ignoreMessage(QtWarningMsg, unconnectedSend);
    velto.pollMState100ms();
    QCOMPARE(velto.machineState, int(M_MACHINE_GET_STATUS));
    QCOMPARE(velto.getMachineState(), int(M_MACHINE_GET_STATUS));
    QVERIFY(velto.connected);
    QCOMPARE(velto.txFrame, Link::buildFrame(bytes({0x31, 0x01})));
    int tick = 0;
    while (velto.machineState == M_MACHINE_GET_STATUS && tick < 100) {
        velto.pollMState100ms();
        ++tick;
    }
    QCOMPARE(velto.machineState, int(M_MACHINE_COMMAND_BRING_UP));
    // Counted from the tick that entered the state, which is not included itself.
    QCOMPARE(tick, 4);
    while (velto.machineState == M_MACHINE_COMMAND_BRING_UP && tick < 100) {
        velto.pollMState100ms();
        ++tick;
    }
    QCOMPARE(velto.machineState, int(M_MACHINE_GET_STATUS));
    // The counter runs on from the first loop, so the bring-up lasts 13 - 4 = 9 ticks.
    QCOMPARE(tick, 13);
}

void TestVeltoResponses::eventFlagsReadAndClear()
{
    ProbeVelto velto;
    // Pairs of member function pointers, setter and tester, so that one loop body covers every
    // flag. A new flag needs just one more line here.
    const QList<std::pair<void (Velto::*)(), bool (Velto::*)()>> flags = {
            {&Velto::setFlagStatusLostConnection, &Velto::testFlagStatusLostConnection},
            {&Velto::setFlagSatusTryConnect, &Velto::testFlagSatusTryConnect},
            {&Velto::setFlagSatusConnecting, &Velto::testFlagSatusConnecting},
            {&Velto::setFlagSatusConnected, &Velto::testFlagSatusConnected},
            {&Velto::setFlagSatusReady, &Velto::testFlagSatusReady},
            {&Velto::setFlagSatusWarming, &Velto::testFlagSatusWarming},
            {&Velto::setFlagSatusTuning, &Velto::testFlagSatusTuning},
            {&Velto::setFlagSatusOnAir, &Velto::testFlagSatusOnAir},
            {&Velto::setFlagSatusCooling, &Velto::testFlagSatusCooling},
            {&Velto::setFlagSatusError, &Velto::testFlagSatusError},
    };
    // A flag starts cleared, reads as set once after its setter, and is cleared by that very read.
    for (const auto &[set, test] : flags) {
        QVERIFY(!(velto.*test)());
        (velto.*set)();
        QVERIFY((velto.*test)());
        QVERIFY(!(velto.*test)());
    }
    for (const auto &[set, test] : flags)
        (velto.*set)();
    // All flags are set beforehand, so any flag this call leaves alone shows up in the loop below.
    velto.clearParamBeforeConnecting();
    for (const auto &[set, test] : flags)
        QVERIFY(!(velto.*test)());
}

// Set bits are printed as two-digit numbers counted from 1, without separators: 0x10005 has bits
// 0, 2 and 16 and gives "01", "03", "17".
void TestVeltoResponses::printBin32_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("nothing") << 0u << QByteArray();
    QTest::newRow("bit 0") << 1u << QByteArray("01");
    QTest::newRow("bits 0, 2 and 16") << 0x10005u << QByteArray("010317");
    // Bits 16 to 31 are set, but only bit 16 is printed, as 17.
    QTest::newRow("bits above 16 are not printed") << 0xFFFF0000u << QByteArray("17");
}

// The function writes straight to standard output, so the test redirects the file descriptor
// itself. The flush beforehand keeps text already buffered out of the file.
void TestVeltoResponses::printBin32()
{
    QFETCH(quint32, value);
    QFETCH(QByteArray, printed);

    QTemporaryFile file;
    QVERIFY(file.open());
    // Standard output is pointed at the file for the one call.
    std::fflush(stdout);
    // Keeps a second descriptor for the real output, without which it could not be restored after
    // dup2() replaces it.
    const int saved = ::dup(STDOUT_FILENO);
    QVERIFY(saved >= 0);
    QVERIFY(::dup2(file.handle(), STDOUT_FILENO) >= 0);
    Velto::print_bin32(value);
    // Must come before the output is restored; text still in the buffer would otherwise go to the
    // real output and be missing from the file.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // Compared only after the restore, so that a failure message reaches the real output and not
    // the file.
    QCOMPARE(readFileBytes(file.fileName()), printed);
}

// Provides main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVeltoResponses)
#include "tst_veltoresponses.moc"
