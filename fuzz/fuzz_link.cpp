// The bytes a device sends over the link, read after read: the frame cutter with the device
// object's parser (PharseTCPRxd) behind it, and the texts the window makes of what it parsed.
//
// Input: a sequence of reads, each a length byte, a byte of milliseconds that pass before the
// read comes, and that many bytes (the last read takes what is left).
#include "framecutter.h"
#include "fuzzsupport.h"
#include "logs.h"
#include "sequencerclock.h"
#include "velto.h"

namespace {

class FuzzClock : public SequencerClock
{
public:
    qint64 milliseconds() const override { return now; }
    qint64 now = 0;
};

class FuzzVelto : public Velto
{
public:
    using Link::takeReceivedBytes;
};

// A frame the cutter gives out is whole and checked, whatever came.
void checkFrame(const QByteArray &frame)
{
    Fuzz::check(frame.size() >= Link::frameOverhead && frame.at(0) == '\0',
                "link: a frame without its leading zero");
    Fuzz::check(frame.size() == quint8(frame.at(1)) + Link::frameOverhead,
                "link: a frame of another length than it declares");
    const quint16 crc = quint16(quint8(frame.at(frame.size() - 2)) << 8
                                | quint8(frame.at(frame.size() - 1)));
    Fuzz::check(Link::crc16(frame.mid(1, frame.size() - 3)) == crc, "link: a frame with a bad CRC");
}

void readTexts(Velto &velto)
{
    if (velto.testStatusUpdated()) {
        velto.getTimeToEndText();
        velto.getErrorText();
        velto.getStatusText();
        velto.checkTransmitting();
        Velto::statusToText(int(velto.getStatus()), int(velto.getError()));
    }
    if (velto.testConfigUpdated()) {
        velto.getSernumText();
        velto.getFwCompiledText();
    }
    if (velto.testLivetimeUpdated()) {
        velto.getTubeLivetimeText();
        velto.getLampLivetimeText();
        velto.getMachineUptimeText();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    FuzzClock clock;
    Logs log;
    FuzzVelto velto;
    velto.setReceiveClock(&clock);
    velto.setLogs(&log);
    FrameCutter cutter;

    qsizetype at = 0;
    while (at < input.size()) {
        const int length = quint8(input.at(at));
        clock.now += at + 1 < input.size() ? quint8(input.at(at + 1)) : 0;
        const QByteArray read = input.mid(at + 2, length);
        at += 2 + length;

        for (const QByteArray &frame : cutter.cut(read, clock.now, QString()))
            checkFrame(frame);
        velto.takeReceivedBytes(read);
        velto.PharseTCPRxd();
        readTexts(velto);
        Fuzz::checkContainer(log, "link: device log");
    }
    // Nothing more comes: time gives up what is still incomplete.
    clock.now += FrameCutter::incompleteTimeout;
    for (const QByteArray &frame : cutter.cut({}, clock.now, QString()))
        checkFrame(frame);
    Fuzz::check(cutter.pendingBytes().isEmpty(), "link: bytes held after their time");
    velto.PharseTCPRxd();
    readTexts(velto);
    return 0;
}
