#include "framecutter.h"

#include "link.h"
#include "linklog.h"

#include <QDebug>

#include <array>

namespace {

constexpr quint16 crcInitial = 0xFFFF;
constexpr int longestCovered = 255 + 1;

// CRC arithmetic. The register after a span of n bytes is (register * x^(8n) + span * x^16)
// modulo the polynomial, so the register of a span started from 0xFFFF follows from the
// registers before and after it: checking a candidate frame costs the same at any length, and
// junk full of zero bytes cannot make the cut slow.
class CrcTables
{
public:
    CrcTables()
    {
        for (int byte = 0; byte < 256; ++byte)
            shifted[0][byte] = quint16(byte);
        for (int n = 1; n < int(shifted.size()); ++n) {
            for (int byte = 0; byte < 256; ++byte)
                shifted[n][byte] = Link::crc_update(shifted[n - 1][byte], 0);
        }
    }

    // The register after byte, from crc.
    quint16 step(quint16 crc, char byte) const
    {
        return quint16((crc << 8) ^ shifted[2][(crc >> 8) ^ quint8(byte)]);
    }

    // value * x^(8n) modulo the polynomial, 0 <= n <= longestCovered.
    quint16 shift(quint16 value, qsizetype n) const
    {
        return shifted[n + 1][value >> 8] ^ shifted[n][value & 0xFF];
    }

private:
    // byte * x^(8n) modulo the polynomial.
    std::array<std::array<quint16, 256>, longestCovered + 2> shifted;
};

const CrcTables &crcTables()
{
    static const CrcTables tables;
    return tables;
}

// The size of the good frame at position of bytes, 0 while it is incomplete, -1 for a bad CRC;
// crcBefore holds the register before each byte.
int frameSizeAt(const QByteArray &bytes, const quint16 *crcBefore, qsizetype position)
{
    if (position + 1 >= bytes.size())
        return 0;
    const int size = quint8(bytes.at(position + 1)) + Link::frameOverhead;
    if (position + size > bytes.size())
        return 0;
    // The CRC covers the length byte and the payload.
    const qsizetype from = position + 1;
    const qsizetype to = position + size - 2;
    const quint16 crc = crcBefore[to] ^ crcTables().shift(crcInitial ^ crcBefore[from], to - from);
    const quint16 received = quint16((quint8(bytes.at(to)) << 8) | quint8(bytes.at(to + 1)));
    return crc == received ? size : -1;
}

// The bytes skipped since the last frame, reported once.
struct SkippedRun
{
    qsizetype size = 0;
    bool badCrc = false;
    bool timedOut = false;

    void report(const QString &peer)
    {
        if (size == 0)
            return;
        QString reasons;
        if (badCrc)
            reasons += QStringLiteral(" (bad CRC)");
        if (timedOut)
            reasons += QStringLiteral(" (incomplete after %1 ms)").arg(FrameCutter::incompleteTimeout);
        qCWarning(linkLog).nospace() << "Link " << peer << " : dropped " << size
                                     << " received bytes that form no frame" << qPrintable(reasons);
        *this = {};
    }
};

} // namespace

QList<QByteArray> FrameCutter::cut(const QByteArray &bytes, qint64 now, const QString &peer)
{
    append(bytes, now);
    QList<QByteArray> frames;
    SkippedRun skipped;
    qsizetype at = 0;
    qsizetype arrival = 0;
    while (at < pending.size()) {
        if (pending.at(at) != '\0') {
            const qsizetype zero = pending.indexOf('\0', at);
            const qsizetype next = zero < 0 ? pending.size() : zero;
            skipped.size += next - at;
            at = next;
            continue;
        }
        const int size = frameSizeAt(pending, crcBefore.data(), at);
        if (size > 0) {
            skipped.report(peer);
            frames.append(pending.mid(at, size));
            at += size;
            continue;
        }
        if (size < 0)
            skipped.badCrc = true;
        else if (now - arrivalTime(at, arrival) >= incompleteTimeout)
            skipped.timedOut = true;
        else
            break; // the rest may come with a later read
        // Given up: the cut goes on at the next zero byte, which may start a frame.
        ++skipped.size;
        ++at;
    }
    skipped.report(peer);
    dropFront(at);
    return frames;
}

void FrameCutter::clear()
{
    pending.clear();
    crcBefore.assign(1, 0);
    arrivals.clear();
}

void FrameCutter::append(const QByteArray &bytes, qint64 now)
{
    if (bytes.isEmpty())
        return;
    pending.append(bytes);
    const CrcTables &tables = crcTables();
    const size_t first = crcBefore.size();
    crcBefore.resize(first + size_t(bytes.size()));
    quint16 crc = crcBefore[first - 1];
    for (qsizetype index = 0; index < bytes.size(); ++index) {
        crc = tables.step(crc, bytes.at(index));
        crcBefore[first + size_t(index)] = crc;
    }
    arrivals.append({pending.size(), now});
}

qint64 FrameCutter::arrivalTime(qsizetype position, qsizetype &arrival) const
{
    while (arrivals.at(arrival).end <= position)
        ++arrival;
    return arrivals.at(arrival).time;
}

void FrameCutter::dropFront(qsizetype size)
{
    if (size == 0)
        return;
    pending.remove(0, size);
    crcBefore.erase(crcBefore.begin(), crcBefore.begin() + size);
    for (Arrival &arrival : arrivals)
        arrival.end -= size;
    arrivals.removeIf([](const Arrival &arrival) { return arrival.end <= 0; });
}
