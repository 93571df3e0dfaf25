#pragma once

// Shared by the discovery listener's tests: waiting for a datagram to cross the loopback.

#include "broadcastudp.h"

#include <QElapsedTimer>
#include <QTest>

// Reads one datagram as soon as it has arrived; false when none came within five seconds.
inline bool receiveDatagram(BroadcastUDP &listener)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        if (listener.readSocketUDP())
            return true;
        QTest::qWait(5);
    }
    return false;
}
