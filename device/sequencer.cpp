#include "sequencer.h"

#include "velto.h"

#include <QLoggingCategory>

#include <iterator>

Q_LOGGING_CATEGORY(sequencerLog, "quorimatics.device.sequencer")

#include <limits>

namespace {

constexpr int stopToIdleTicks = 20;

const char *const stateNames[] = {"S_IDLE",       "S_START_TRANSMIT", "S_WAIT_RF_READY",
                                  "S_RF_READY",   "S_SEND_LF",        "S_WAIT_FOR_DONE",
                                  "S_CHECK_NEXT", "S_STOP_TRANSMIT"};
static_assert(std::size(stateNames) == S_STOP_TRANSMIT + 1);

QString stateName(int s)
{
    if (s >= S_IDLE && s <= S_STOP_TRANSMIT)
        return QString::fromLatin1(stateNames[s]);
    return QString::number(s);
}

int secondsOfDay(const QTime &time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

} // namespace

void TransmitItem::setWorkTimeInt(const int &minutes)
{
    workTime = QTime(minutes / 60, minutes % 60);
    progress = 0;
}

Sequencer::Sequencer(QObject *parent) : QObject(parent) { }

Sequencer::~Sequencer() = default;

void Sequencer::reinitItems(int n)
{
    n = qMax(n, 0);
    items = QList<TransmitItem>(n);
    cursor = 0;
    itemCount = n;
}

void Sequencer::setWorkTimeInt(int seconds)
{
    totalWorkTime = QTime(seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

void Sequencer::setWorkTimeText(const QString &text)
{
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (ok)
        setWorkTimeInt(seconds);
}

int Sequencer::getWorkTimeInt() const
{
    // A total outside one day is null; it counts as no time rather than a negative one.
    return totalWorkTime.isValid() ? secondsOfDay(totalWorkTime) : 0;
}

QString Sequencer::getWorkTimeText() const
{
    return QString::number(getWorkTimeInt());
}

QString Sequencer::getProgressText(int remaining) const
{
    const int total = getWorkTimeInt();
    if (total == 0)
        return QStringLiteral("0");
    return QString::number((total - remaining) * 100 / total);
}

void Sequencer::startTransmit()
{
    transmitting = true;
    cursor = 0;
    if (sequencerState == S_IDLE)
        setState(S_START_TRANSMIT);
}

void Sequencer::stopTransmit()
{
    transmitting = false;
    cursor = 0;
    if (sequencerState != S_IDLE)
        setState(S_STOP_TRANSMIT);
}

void Sequencer::init()
{
    setState(S_IDLE);
}

void Sequencer::setState(S_STATE s)
{
    timeoutTicks = 0;
    qCDebug(sequencerLog) << "Setstate :";
    PrintState(S_STATE(sequencerState));
    qCDebug(sequencerLog) << "->";
    PrintState(s);
    sequencerState = s;

    switch (s) { // no default: -Wswitch names a state that was missed
    case S_IDLE:
        transmitting = false;
        cursor = 0;
        // A start not taken yet belongs to the run that has just ended.
        if (device)
            device->withdrawStartTransmit();
        break;
    case S_START_TRANSMIT:
        if (!device) {
            qCWarning(sequencerLog) << "Sequencer: no device to transmit on, run not started";
            setState(S_IDLE);
            return;
        }
        device->presetTime = getTotalTimeToEndInt();
        // The first item's LF goes with the start request, so that the device is tuned to it
        // when it goes on air and never transmits an LF nobody asked for.
        if (itemCount > 0) {
            const float firstLf = itemLf(0);
            device->setNFFrequency(firstLf);
        }
        device->setStartTransmit();
        setState(S_WAIT_RF_READY);
        break;
    case S_SEND_LF:
        if (device)
            device->setNFFrequency(lfValue);
        break;
    case S_STOP_TRANSMIT:
        if (device)
            device->setStopTransmit();
        setTimeout100ms(stopToIdleTicks, S_IDLE);
        break;
    case S_WAIT_RF_READY:
    case S_RF_READY:
    case S_WAIT_FOR_DONE:
    case S_CHECK_NEXT:
        // poolState100ms moves on from the wait; no transition leads to the other three.
        break;
    }
}

int Sequencer::poolState100ms()
{
    // Taken from the device object itself, not from the status snapshot, so that a device
    // that is not the selected one ends its run as promptly.
    const bool running = sequencerState == S_WAIT_RF_READY || sequencerState == S_SEND_LF;
    if (running && device && device->testLeftAirUnasked()) {
        endRunOffAir();
        return timeoutTicks;
    }
    if (sequencerState == S_WAIT_RF_READY && device && device->checkTransmitting())
        startNextOrStop();
    if (sequencerState == S_SEND_LF)
        updateItemTime();
    pollTimeout100ms();
    return timeoutTicks;
}

void Sequencer::startNextOrStop()
{
    if (presetNextTransmit())
        setState(S_SEND_LF);
    else
        setState(S_STOP_TRANSMIT);
}

void Sequencer::endRunOffAir()
{
    qCDebug(sequencerLog) << "Sequencer: the device left the air, the run ends";
    // Sent all the same, so that a device whose HV comes back does not go on alone.
    device->setStopTransmit();
    runEndedOffAir = true;
    setState(S_IDLE);
}

void Sequencer::updateItemTime()
{
    const qint64 elapsed = elapsedSeconds();
    const int durationMs = itemDuration.isValid() ? itemDuration.msecsSinceStartOfDay() : -1;
    if (durationMs > elapsed * 1000) {
        const double durationSeconds = durationMs / 1000;
        setProgressOnAir(int(elapsed / durationSeconds * 100.0));
        return;
    }
    setProgressOnAir(100);
    startNextOrStop();
}

void Sequencer::setProgressOnAir(int percent)
{
    // The list may have been replaced under a running item; then there is nothing to mark.
    if (cursor >= 1 && cursor <= items.size())
        items[cursor - 1].progress = percent;
}

qint64 Sequencer::elapsedSeconds() const
{
    return qMax<qint64>(0, (clock->milliseconds() - itemStart) / 1000);
}

float Sequencer::itemLf(int i) const
{
    return items.at(i).variable.toFloat();
}

bool Sequencer::presetNextTransmit()
{
    if (cursor >= itemCount)
        return false;
    itemStart = clock->milliseconds();
    itemDuration = items.at(cursor).workTime;
    lfValue = itemLf(cursor);
    ++cursor;
    return true;
}

int Sequencer::getProgress(int i) const
{
    if (i < 0 || i >= itemCount)
        return -1;
    return items.at(i).progress;
}

int Sequencer::getCursor() const
{
    if (cursor == 0 || itemCount == 0)
        return 0;
    return cursor - 1;
}

int Sequencer::getTotalTimeToEndInt() const
{
    // Summed in 64 bits: a list too long for an int gives the largest one, which the device
    // object sends as the longest time the device can hold.
    qint64 total = 0;
    for (int i = 0; i < itemCount; ++i) {
        // An item without a valid work time adds nothing.
        if (items.at(i).workTime.isValid())
            total += secondsOfDay(items.at(i).workTime);
    }
    return int(qMin<qint64>(total, std::numeric_limits<int>::max()));
}

int Sequencer::getProgressTime() const
{
    return int(elapsedSeconds() * 1000);
}

void Sequencer::setTimeout100ms(int n, S_STATE s)
{
    timeoutTicks = n;
    timeoutState = s;
}

int Sequencer::pollTimeout100ms()
{
    if (timeoutTicks == 1) {
        timeoutTicks = 0;
        setState(S_STATE(timeoutState));
    }
    if (timeoutTicks > 1)
        --timeoutTicks;
    return timeoutTicks;
}

int Sequencer::nextItem()
{
    if (cursor + 1 < itemCount)
        return cursor++;
    cursor = qMax(cursor, 0);
    return cursor;
}

int Sequencer::poolUpdateProgress()
{
    return 0;
}

void Sequencer::PrintState(S_STATE s) const
{
    qCDebug(sequencerLog).noquote() << stateName(s);
}

void Sequencer::setClock(SequencerClock *newClock)
{
    clock = newClock ? newClock : &ownClock;
}

bool stopFollowedRun(Velto &device, Sequencer &sequencer)
{
    // A sequencer that waits out its stop has had the stop sent unless it is still pending.
    const int state = sequencer.getState();
    const bool running = state != S_IDLE && state != S_STOP_TRANSMIT;
    if (!running && !device.stopPending())
        return true;
    const bool told = device.stopTransmitNow();
    sequencer.init();
    return told;
}

bool leaveRecord(Velto &device, Sequencer &sequencer)
{
    const bool told = stopFollowedRun(device, sequencer);
    const bool live = device.tcpConnected || device.connected;
    if (live && device.getMachineState() != M_MACHINE_DELAYLED_DISCONNECT)
        device.MSetState(M_MACHINE_DELAYLED_DISCONNECT);
    // A Connect the operator gave the old record must not connect the next one.
    device.withdrawConnect();
    device.forgetDevice();
    sequencer.init();
    return told;
}
