#pragma once

#include "sequencerclock.h"

// A clock that only moves when a test moves it.
class DrivenClock : public SequencerClock
{
public:
    qint64 milliseconds() const override { return now; }
    void advanceSeconds(double seconds) { now += qint64(seconds * 1000); }

    qint64 now = 1000000;
};
