/*
 * Measures elapsed milliseconds with a timer started on construction.
 */
#include "sequencerclock.h"

SequencerClock::SequencerClock()
{
    timer.start();
}

SequencerClock::~SequencerClock() = default;

qint64 SequencerClock::milliseconds() const
{
    return timer.elapsed();
}
