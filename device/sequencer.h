#pragma once

#include "sequencerclock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTime>

#include <utility>

class Velto;

enum S_STATE : int {
    S_IDLE = 0,
    S_START_TRANSMIT = 1,
    S_WAIT_RF_READY = 2,
    S_RF_READY = 3,
    S_SEND_LF = 4,
    S_WAIT_FOR_DONE = 5,
    S_CHECK_NEXT = 6,
    S_STOP_TRANSMIT = 7
};

// One item of a running work list.
class TransmitItem
{
public:
    QString getNameText() const { return name; }
    void setNameText(const QString &text) { name = text; }
    QString getVariableText() const { return variable; }
    void setVariableText(const QString &text) { variable = text; }
    // Whole minutes held as a time of day; null outside 0..1439. Resets the progress.
    void setWorkTimeInt(const int &minutes);

    QString name;
    QTime workTime;
    QString variable; // LF in hertz, as text
    int progress = 0; // percent
};

// Walks the items of a started work list through one device: total time and start request,
// the wait for the device to be on air, each item's LF in turn with its progress, then stop.
// Advanced by poolState100ms on every device tick, right after the device's own tick.
class Sequencer : public QObject
{
public:
    explicit Sequencer(QObject *parent = nullptr);
    ~Sequencer() override;

    void reinitItems(int n);
    void setWorkTimeInt(int seconds);
    void setWorkTimeText(const QString &text);
    int getWorkTimeInt() const;
    QString getWorkTimeText() const;
    QString getProgressText(int remaining) const;

    void startTransmit();
    void stopTransmit();
    void init();
    void setState(S_STATE s);
    int poolState100ms();

    int getProgress(int i) const;
    int getCursor() const;
    // The S_STATE the sequencer is in; a run ends only once it is S_IDLE again.
    int getState() const { return sequencerState; }
    int getTotalTimeToEndInt() const;
    bool presetNextTransmit();
    int getProgressTime() const;
    void setTimeout100ms(int n, S_STATE s);
    int pollTimeout100ms();
    int nextItem();
    int poolUpdateProgress();
    void PrintState(S_STATE s) const;

    // The clock item times are measured against; not owned. Null puts back the own clock.
    void setClock(SequencerClock *clock);
    // The run ended because the device left the air without a stop of ours; the window takes
    // it to say so.
    bool testRunEndedOffAir() { return std::exchange(runEndedOffAir, false); }

    Velto *device = nullptr; // the slot's device object, not owned
    QList<TransmitItem> items;
    bool transmitting = false;

protected:
    float itemLf(int i) const;
    qint64 elapsedSeconds() const;
    void updateItemTime();
    void setProgressOnAir(int percent);
    void startNextOrStop();
    // The device left the air in the middle of the run: it is told to stop, the run is over.
    void endRunOffAir();

    int sequencerState = S_IDLE;
    int timeoutTicks = 0;
    int timeoutState = S_IDLE;
    int cursor = 0;
    int itemCount = 0;
    QTime totalWorkTime = QTime(0, 0);
    QTime itemDuration;
    qint64 itemStart = 0; // milliseconds of clock
    float lfValue = 0;

private:
    SequencerClock ownClock;
    SequencerClock *clock = &ownClock;
    bool runEndedOffAir = false;
};

// The window stops following the run of a slot (its record goes, the slot is bound to another
// one, a restore, the close): a run or a stop under way ends with the device's stop, written at
// once while the link is up, and the sequencer is idle. False when a stop was owed and the
// link was down.
bool stopFollowedRun(Velto &device, Sequencer &sequencer);

// The slot's device object and sequencer leave the record they served: the run ends as above,
// the link is closed, and nothing asked for the old device is kept for the next one. False when
// a stop was owed and the link was down: the caller keeps it for that device.
bool leaveRecord(Velto &device, Sequencer &sequencer);
