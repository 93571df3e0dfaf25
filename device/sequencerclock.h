#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// The clock that item times, and the wait for the rest of a received frame, are measured
// against: monotonic, so that a change of the system clock or a daylight-saving step neither
// ends nor stretches an item. Tests derive from it to move time by hand.
class SequencerClock
{
public:
    SequencerClock();
    virtual ~SequencerClock();

    // Milliseconds since the clock was made; never goes back.
    virtual qint64 milliseconds() const;

private:
    QElapsedTimer timer;
};
