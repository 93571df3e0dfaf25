/*
 * Byte streams are fed to a FrameCutter in pieces, with the time of each read passed in as a
 * number, and the frames that come out are compared with those sent. A frame is a zero byte, a
 * length, the payload and a two-byte CRC; payloads are not escaped, so the samples hide zeros,
 * lengths and whole frames inside other frames. The tests cover splits at each position, bad CRCs,
 * frames that never complete and runs of junk. Dropped bytes show as warnings, and since init()
 * makes an unannounced warning a failure, the exact size and cause are checked too.
 */
#include "framecutter.h"
#include "link.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using ByteList = QList<QByteArray>;

namespace {

const QString peer = QStringLiteral("127.0.0.2");

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A frame of any payload up to 255 bytes, past the limit of what is sent.
QByteArray frameOf(const QByteArray &payload)
{
    // The length is a single byte, so a payload of 256 would wrap to 0. The CRC covers length and
    // payload but not the leading zero, and goes out high byte first.
    const QByteArray covered = char(payload.size()) + payload;
    const unsigned short crc = Link::crc16(covered);
    return '\0' + covered + char(crc >> 8) + char(crc & 0xFF);
}

// The status answer whose error word and time-to-end hold 00 00 E1 F0, a whole empty frame.
const QByteArray statusWithEmptyFrame = hex("00 0d 32 00 00 e1 f0 00 00 00 00 7d 00 40 33 d1 df");
const QByteArray statusRequest = hex("00 02 31 01 84 79");

// The 0xBA payload of the smallest input that lost a frame: it starts with an empty frame.
QByteArray minimisedPayload()
{
    QByteArray payload = hex("00 00 e1 f0");
    // Each fifth byte is zero, beginning with the first one after the empty frame, so the payload
    // is full of places where a frame could seem to start.
    for (int index = 0; payload.size() < 0xBA; ++index)
        payload.append(char(index % 5 == 0 ? 0 : index));
    return payload;
}

// Frames whose payloads hold zero bytes, bytes that read as lengths, and byte runs that form
// whole frames or the heads of long ones.
ByteList awkwardFrames()
{
    QByteArray longest;
    // Each round adds 7 bytes, a whole status request and a zero, and 36 rounds make 252. Three
    // bytes of FF then fill the payload to 255, the most a length byte can declare.
    while (longest.size() + statusRequest.size() + 1 <= 255)
        longest.append(statusRequest + '\0');
    while (longest.size() < 255)
        longest.append(char(0xFF));
    return {
            statusWithEmptyFrame,
            frameOf({}),
            frameOf(hex("00 00 00")),
            frameOf(hex("00 04 00 02 00 ff 00 01")),
            frameOf(hex("05") + statusRequest + hex("00")),
            frameOf(hex("08") + statusWithEmptyFrame + frameOf({})),
            frameOf(hex("32 00 0d 32 01")),
            frameOf(hex("00 ff 00 fe 00 fd")),
            frameOf(minimisedPayload()),
            frameOf(longest),
            statusRequest,
    };
}

// The frames cut from stream read in pieces ending at ends, one millisecond apart; false
// when bytes are left over.
bool cutInReads(const QByteArray &stream, const QList<qsizetype> &ends, ByteList &frames)
{
    // The ends must not decrease and the last one must be the stream's size. Two equal ends give
    // an empty read. With at most 40 reads one millisecond apart, the last comes at 39 ms, too
    // early for the 100 ms limit to drop anything.
    FrameCutter cutter;
    qsizetype from = 0;
    qint64 now = 0;
    for (const qsizetype end : ends) {
        frames.append(cutter.cut(stream.mid(from, end - from), now++, peer));
        from = end;
    }
    return cutter.pendingBytes().isEmpty();
}

QString dropped(qsizetype size, const char *cause = "")
{
    // A cause brings its own leading space, so the empty default leaves no space at the end of the
    // message.
    return QStringLiteral("Link \"%1\" : dropped %2 received bytes that form no frame%3")
            .arg(peer)
            .arg(size)
            .arg(QLatin1String(cause));
}

} // namespace

class TestFrameCutter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void awkwardFramesAreValid();
    void everyTwoReadSplitGivesTheFramesSent();
    void randomSplitsGiveTheFramesSent();
    void minimisedInputKeepsItsFrame();
    void badCrcDecidedOnceTheLengthIsThere();
    void incompleteFrameGivenUpOnTime();
    void lateRestOfAFrameStillCompletesIt();
    void frameHeldBehindAnIncompleteOneComesOutOnTime();
    void junkRunGivesOneWarning_data();
    void junkRunGivesOneWarning();
    void clearForgetsHeldBytes();
};

void TestFrameCutter::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestFrameCutter::awkwardFramesAreValid()
{
    QCOMPARE(Link::buildFrame(statusWithEmptyFrame.mid(2, 13)), statusWithEmptyFrame);
    QVERIFY(statusWithEmptyFrame.contains(frameOf({})));
    for (const QByteArray &frame : awkwardFrames()) {
        // cutFrames() removes what it takes from the array it is given, so it works on a copy.
        QByteArray pending = frame;
        QCOMPARE(Link::cutFrames(pending, peer), ByteList{frame});
    }
}

void TestFrameCutter::everyTwoReadSplitGivesTheFramesSent()
{
    const ByteList sent = awkwardFrames();
    const QByteArray stream = sent.join();
    // Both limits are included: a split at 0 or at the full size makes one of the two reads empty.
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        ByteList frames;
        const bool allTaken = cutInReads(stream, {split, stream.size()}, frames);
        QVERIFY2(frames == sent && allTaken, qPrintable(QStringLiteral("split at %1").arg(split)));
    }
}

void TestFrameCutter::randomSplitsGiveTheFramesSent()
{
    // The fixed seed repeats the same rounds on each run, so the round number in a failure message
    // is enough to find the case again.
    QRandomGenerator random(1226);
    for (int round = 0; round < 400; ++round) {
        ByteList sent = awkwardFrames();
        std::shuffle(sent.begin(), sent.end(), random);
        const QByteArray stream = sent.join();
        // Up to 40 reads, some of them empty.
        QList<qsizetype> ends;
        // The upper bound is exclusive, which gives 2 to 40 reads. The loop adds one end fewer
        // than that, and the stream's size is the last.
        const int reads = random.bounded(2, 41);
        for (int read = 1; read < reads; ++read)
            ends.append(random.bounded(stream.size() + 1));
        std::sort(ends.begin(), ends.end());
        ends.append(stream.size());
        ByteList frames;
        const bool allTaken = cutInReads(stream, ends, frames);
        QVERIFY2(frames == sent && allTaken, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void TestFrameCutter::minimisedInputKeepsItsFrame()
{
    const QByteArray frame = frameOf(minimisedPayload());
    QCOMPARE(frame.left(7), hex("00 ba 00 00 e1 f0 00"));
    FrameCutter cutter;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(dropped(1)));
    // After the stray 01 the read holds 00 ba 00 00 e1 f0. Its last four bytes are a valid empty
    // frame, but they belong to the payload of the outer frame, which must be waited for and not
    // searched.
    QCOMPARE(cutter.cut(hex("01") + frame.left(6), 0, peer), ByteList{});
    QCOMPARE(cutter.cut(frame.mid(6), 1, peer), ByteList{frame});
    QVERIFY(cutter.pendingBytes().isEmpty());
}

void TestFrameCutter::badCrcDecidedOnceTheLengthIsThere()
{
    QByteArray bad = Link::buildFrame(hex("32 11 22 33 44 55"));
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x40);
    FrameCutter cutter;
    // One byte is missing, so the CRC cannot be judged yet and nothing is reported. The next read
    // brings that byte and a good frame, and the whole 10-byte frame is dropped in one warning.
    QCOMPARE(cutter.cut(bad.left(bad.size() - 1), 0, peer), ByteList{});
    QTest::ignoreMessage(QtWarningMsg, qPrintable(dropped(bad.size(), " (bad CRC)")));
    QCOMPARE(cutter.cut(bad.right(1) + statusRequest, 1, peer), ByteList{statusRequest});
    QVERIFY(cutter.pendingBytes().isEmpty());
}

void TestFrameCutter::incompleteFrameGivenUpOnTime()
{
    // The 00 40 inside the head came with it: its time is up too, not waited for again.
    const QByteArray head = hex("00 0d 32 00 40");
    FrameCutter cutter;
    QCOMPARE(cutter.cut(head, 1000, peer), ByteList{});
    // The head declares 13 + 4 = 17 bytes and 11 are there. The wait counts from the arrival of
    // the head at 1000, so the request that came at 1099 does not extend it and is released at
    // 1100.
    QCOMPARE(cutter.cut(statusRequest, 1000 + FrameCutter::incompleteTimeout - 1, peer), ByteList{});
    QCOMPARE(cutter.cut({}, 1000 + FrameCutter::incompleteTimeout - 1, peer), ByteList{});
    QCOMPARE(cutter.pendingBytes(), head + statusRequest);

    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(dropped(head.size(), " (incomplete after 100 ms)")));
    QCOMPARE(cutter.cut({}, 1000 + FrameCutter::incompleteTimeout, peer), ByteList{statusRequest});
    QVERIFY(cutter.pendingBytes().isEmpty());
}

void TestFrameCutter::lateRestOfAFrameStillCompletesIt()
{
    FrameCutter cutter;
    QCOMPARE(cutter.cut(statusWithEmptyFrame.left(7), 0, peer), ByteList{});
    // Long after the time limit the rest still counts: a frame that is complete after this read is
    // taken and not given up.
    QCOMPARE(cutter.cut(statusWithEmptyFrame.mid(7), 5000, peer), ByteList{statusWithEmptyFrame});
}

void TestFrameCutter::frameHeldBehindAnIncompleteOneComesOutOnTime()
{
    // The bad frame's payload holds 00 40, the head of a frame longer than what follows.
    QByteArray bad = Link::buildFrame(hex("32 01 00 40 33"));
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x40);
    FrameCutter cutter;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(dropped(4, " (bad CRC)")));
    // The bad frame has 9 bytes. The first 4 go at once, up to the inner 00 40, which declares 64
    // + 4 = 68 bytes where 11 are left. The good request therefore stays held until the time is
    // up.
    QCOMPARE(cutter.cut(bad + statusRequest, 0, peer), ByteList{});
    // The pattern leaves room before the final cause, as the same drop may name others as well.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QRegularExpression::escape(dropped(bad.size() - 4))
                                            + QStringLiteral(".*incomplete after 100 ms")));
    QCOMPARE(cutter.cut({}, FrameCutter::incompleteTimeout, peer), ByteList{statusRequest});
}

void TestFrameCutter::junkRunGivesOneWarning_data()
{
    QTest::addColumn<QByteArray>("junk");
    QTest::addColumn<QString>("warning");

    QByteArray random(4096, Qt::Uninitialized);
    QRandomGenerator generator(4096);
    for (char &byte : random)
        byte = char(generator.bounded(256));

    QTest::newRow("00 ff repeated") << hex("00 ff").repeated(2048) << dropped(4096, " (bad CRC)");
    QTest::newRow("all zeros") << QByteArray(4096, '\0') << dropped(4096, " (bad CRC)");
    QTest::newRow("random bytes") << random << dropped(4096, " (bad CRC)");
    // Without a zero byte no frame can start, so no CRC is ever tested and the warning names no
    // cause.
    QTest::newRow("no zero byte") << hex("ab cd ef") << dropped(3);
}

void TestFrameCutter::junkRunGivesOneWarning()
{
    QFETCH(QByteArray, junk);
    QFETCH(QString, warning);

    // Enough good frames behind the junk that every zero in it declares a frame that is there.
    const ByteList sent(50, statusRequest);
    FrameCutter cutter;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    // The longest frame a junk byte can declare takes 255 + 4 = 259 bytes, and the 50 requests
    // behind the junk make 300. Each false start is thus decided by its CRC in this one read, with
    // no waiting.
    QCOMPARE(cutter.cut(junk + sent.join(), 0, peer), sent);
    QVERIFY(cutter.pendingBytes().isEmpty());
}

void TestFrameCutter::clearForgetsHeldBytes()
{
    FrameCutter cutter;
    QCOMPARE(cutter.cut(statusWithEmptyFrame.left(7), 0, peer), ByteList{});
    cutter.clear();
    QVERIFY(cutter.pendingBytes().isEmpty());
    // Had the 7 old bytes stayed, these 6 would make 13 of the 17 that the old head declares, and
    // nothing would come out.
    QCOMPARE(cutter.cut(statusRequest, 1, peer), ByteList{statusRequest});
}

QTEST_GUILESS_MAIN(TestFrameCutter)
#include "tst_framecutter.moc"
