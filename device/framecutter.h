#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

// Cuts the byte stream of one connection into whole frames (0x00, the payload length N, N
// payload bytes, the CRC-16 high byte first) whose CRC is good; a frame may come in any number
// of reads. A frame that has not come whole is given up only on its own evidence (its declared
// length is there and the CRC fails) or on time (it is still incomplete incompleteTimeout ms
// after its first byte came), and the cut goes on at its next zero byte. What looks like a
// frame inside an incomplete one is no reason to give it up: payloads hold such bytes.
//
// The work is linear in the bytes received, however the stream is made, and each run of
// skipped bytes in a cut gives one warning with its length.
class FrameCutter
{
public:
    static constexpr qint64 incompleteTimeout = 100;

    // Adds the bytes of one read, come at now (milliseconds of a monotonic clock), and returns
    // the whole checked frames, oldest first. An empty read only lets time decide. Warnings
    // name peer.
    QList<QByteArray> cut(const QByteArray &bytes, qint64 now, const QString &peer);
    // Forgets what is held, as a new connection must.
    void clear();
    // The bytes held for a frame that has not come whole.
    QByteArray pendingBytes() const { return pending; }

private:
    // The bytes of pending before end came at time.
    struct Arrival
    {
        qsizetype end;
        qint64 time;
    };

    void append(const QByteArray &bytes, qint64 now);
    qint64 arrivalTime(qsizetype position, qsizetype &arrival) const;
    void dropFront(qsizetype size);

    QByteArray pending;
    // The CRC register, started from 0 at some earlier byte, before each byte of pending and
    // after the last: the CRC of any span follows from its two ends, whatever its length.
    std::vector<quint16> crcBefore{0};
    QList<Arrival> arrivals;
};
