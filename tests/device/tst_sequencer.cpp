/*
 * Runs a transmit sequencer through its states one tick at a time, with a clock that moves only
 * when a test advances it and a device object whose requests the tests read back. A run goes from
 * S_IDLE to S_WAIT_RF_READY on a start, to S_SEND_LF once the device is on air, to S_STOP_TRANSMIT
 * after the last item or a stop, and back to S_IDLE. Time and ticks are separate here: item
 * progress follows the clock, while the length of the stop state is counted in ticks. The tests
 * fill the item list first, then start, then put the device on air, and compare state, cursor,
 * progress and the requests left on the device.
 */
#include "veltorig.h"

#include <QRegularExpression>
#include <QTest>

#include <limits>

namespace {

// One row of the list that load writes into the sequencer, in the order the items are to be sent.
struct ItemValues
{
    // Kept as text because the item takes text: a test can pass a fraction such as 1000.7, which
    // is requested as 1000, or abc, which is requested as 0.
    const char *lf;
    // Whole minutes. 0 is a valid time; 1440 and -5 leave the item with an invalid work time.
    int minutes;
};

} // namespace

class TestSequencer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and each of its data rows, so no
    // row sees the state left by another.
    void init();
    void cleanup();

    void startHandsTotalTimeFirstLfAndStartRequest();
    void waitsForOnAirWithoutLimit();
    void progressAndNextItemInSameTick();
    void progressIsMeasuredAgainstTheClock_data();
    void progressIsMeasuredAgainstTheClock();
    void stopAfterLastItemThenIdle19TicksLater();
    void stopBetweenTicksIdle20TicksLater();
    void emptyListStopsOnceOnAir();
    void startOutsideIdleStartsNoRun();
    void startWhileOnAirStartsTheListAgain();
    void stopInIdleSendsNothing();
    void getProgressOutOfRange_data();
    void getProgressOutOfRange();
    void zeroMinuteItemEndsInItsTick();
    void badLfTextGivesZero();
    void nullWorkTimeAddsNothingToTotal();
    void totalPastTheIntRangeIsClamped();
    void totalWorkTime_data();
    void totalWorkTime();
    void noDeviceStartsNothing();
    void initEndsRunWithoutTellingDevice();
    void stopWithdrawsTheStart();
    void idleWithdrawsAStartNotTaken_data();
    void idleWithdrawsAStartNotTaken();
    void deviceLeavingTheAirEndsTheRun_data();
    void deviceLeavingTheAirEndsTheRun();

private:
    void load(const QList<ItemValues> &itemValues);
    void goOnAir();
    void ticks(int n);

    // The three objects are created in init and deleted in cleanup; the sequencer is given plain
    // pointers to the other two.
    DrivenClock *clock = nullptr;
    ProbeVelto *device = nullptr;
    ProbeSequencer *sequencer = nullptr;
};

void TestSequencer::init()
{
    // Any warning a test has not announced with QTest::ignoreMessage makes it fail.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    clock = new DrivenClock;
    device = new ProbeVelto;
    sequencer = new ProbeSequencer;
    sequencer->device = device;
    sequencer->setClock(clock);
}

void TestSequencer::cleanup()
{
    // The sequencer goes first, while the device and the clock it was given still exist.
    delete sequencer;
    delete device;
    delete clock;
}

void TestSequencer::load(const QList<ItemValues> &itemValues)
{
    // The list must have its new size before the loop writes to items by index.
    sequencer->reinitItems(int(itemValues.size()));
    for (int i = 0; i < itemValues.size(); ++i) {
        sequencer->items[i].setNameText(QStringLiteral("item %1").arg(i));
        sequencer->items[i].setVariableText(QString::fromLatin1(itemValues[i].lf));
        sequencer->items[i].setWorkTimeInt(itemValues[i].minutes);
    }
}

void TestSequencer::goOnAir()
{
    // The device's state has to change before the tick, since the sequencer notices it in
    // poolState100ms. That one tick already does the work of the next state: an empty list ends in
    // S_STOP_TRANSMIT and a zero-minute first item is over when this returns.
    device->setOnAir(true);
    sequencer->poolState100ms();
}

void TestSequencer::ticks(int n)
{
    for (int i = 0; i < n; ++i)
        sequencer->poolState100ms();
}

void TestSequencer::startHandsTotalTimeFirstLfAndStartRequest()
{
    load({{"1000.7", 2}, {"2000", 3}});
    sequencer->startTransmit();

    // The device gets the sum of all items in seconds: (2 + 3) * 60 = 300.
    QCOMPARE(device->presetTime, 300);
    QVERIFY(device->startRequest);
    // The first item's LF goes with the start, so the device never goes on air with another.
    QCOMPARE(device->requestedLf, 1000);
    QCOMPARE(sequencer->sequencerState, int(S_WAIT_RF_READY));
    QVERIFY(sequencer->transmitting);
    QCOMPARE(sequencer->getCursor(), 0);
}

void TestSequencer::waitsForOnAirWithoutLimit()
{
    load({{"1000", 1}});
    sequencer->startTransmit();
    // An hour passes for an item of one minute. Its time must not start before the device is on
    // air, so progress is still 0 afterwards.
    clock->advanceSeconds(3600);
    ticks(5000);
    QCOMPARE(sequencer->sequencerState, int(S_WAIT_RF_READY));
    QCOMPARE(sequencer->getProgress(0), 0);

    goOnAir();
    QCOMPARE(sequencer->sequencerState, int(S_SEND_LF));
    QCOMPARE(sequencer->getCursor(), 0);
    QCOMPARE(sequencer->getProgress(0), 0);
}

void TestSequencer::progressAndNextItemInSameTick()
{
    load({{"1000", 1}, {"2000", 1}});
    sequencer->startTransmit();
    goOnAir();
    QCOMPARE(device->requestedLf, 1000);

    clock->advanceSeconds(30);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(0), 50);
    QCOMPARE(sequencer->getCursor(), 0);

    // 59.999 s in all. Progress is taken from whole seconds and rounded down: 59 * 100 / 60 gives
    // 98, and the item is not over.
    clock->advanceSeconds(29.999);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(0), 98);
    QCOMPARE(sequencer->getCursor(), 0);

    // This last millisecond completes the 60 s. One tick must record 100 for the old item, move
    // the cursor and request the next LF, so there is no tick in between without an item.
    clock->advanceSeconds(0.001);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(0), 100);
    QCOMPARE(sequencer->getCursor(), 1);
    QCOMPARE(sequencer->getProgress(1), 0);
    QCOMPARE(device->requestedLf, 2000);
    QCOMPARE(sequencer->sequencerState, int(S_SEND_LF));
    QVERIFY(!device->stopRequest);
}

void TestSequencer::progressIsMeasuredAgainstTheClock_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<int>("progress");

    QTest::newRow("start") << 1 << 0.0 << 0;
    QTest::newRow("under a second") << 1 << 0.999 << 0;
    // 1 * 100 / 60 is 1.67, rounded down to 1.
    QTest::newRow("one second") << 1 << 1.0 << 1;
    QTest::newRow("three quarters") << 1 << 45.0 << 75;
    // 200 of 600 seconds is 33.3 percent, rounded down to 33.
    QTest::newRow("ten minutes, a third") << 10 << 200.0 << 33;
    // 86339 of 86340 seconds: rounding to the nearest would already show 100 for an item still
    // running.
    QTest::newRow("long item, near end") << 1439 << 1439 * 60.0 - 1 << 99;
}

void TestSequencer::progressIsMeasuredAgainstTheClock()
{
    QFETCH(int, minutes);
    QFETCH(double, elapsed);
    QFETCH(int, progress);

    // The second item gives the cursor somewhere to go: if the first ended too early, the cursor
    // would read 1.
    load({{"1000", minutes}, {"2000", 1}});
    sequencer->startTransmit();
    goOnAir();
    clock->advanceSeconds(elapsed);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(0), progress);
    QCOMPARE(sequencer->getCursor(), 0);
}

void TestSequencer::stopAfterLastItemThenIdle19TicksLater()
{
    load({{"1000", 1}});
    sequencer->startTransmit();
    goOnAir();
    clock->advanceSeconds(60);
    sequencer->poolState100ms();

    QCOMPARE(sequencer->getProgress(0), 100);
    QCOMPARE(sequencer->sequencerState, int(S_STOP_TRANSMIT));
    QVERIFY(device->stopRequest);
    // The stop state was entered inside a tick, so 18 further ticks stay in it and the 19th
    // reaches S_IDLE. The transmitting flag stays set until then when the list runs out by itself.
    for (int tick = 1; tick < 19; ++tick) {
        sequencer->poolState100ms();
        QCOMPARE(sequencer->sequencerState, int(S_STOP_TRANSMIT));
        QVERIFY(sequencer->transmitting);
    }
    sequencer->poolState100ms();
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
    QVERIFY(!sequencer->transmitting);
    QCOMPARE(sequencer->getCursor(), 0);
}

void TestSequencer::stopBetweenTicksIdle20TicksLater()
{
    load({{"1000", 5}});
    sequencer->startTransmit();
    goOnAir();
    // Called between ticks, a stop clears transmitting at once and the state lasts 20 full ticks,
    // one more than when a tick enters it.
    sequencer->stopTransmit();

    QVERIFY(!sequencer->transmitting);
    QVERIFY(device->stopRequest);
    QCOMPARE(sequencer->sequencerState, int(S_STOP_TRANSMIT));
    ticks(19);
    QCOMPARE(sequencer->sequencerState, int(S_STOP_TRANSMIT));
    sequencer->poolState100ms();
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
}

void TestSequencer::emptyListStopsOnceOnAir()
{
    // With no items the total is 0, yet the device is still asked to start; the run finds nothing
    // to send only once the device is on air.
    sequencer->reinitItems(0);
    sequencer->startTransmit();
    QCOMPARE(device->presetTime, 0);
    QVERIFY(device->startRequest);
    QCOMPARE(sequencer->sequencerState, int(S_WAIT_RF_READY));

    goOnAir();
    QCOMPARE(sequencer->sequencerState, int(S_STOP_TRANSMIT));
    QVERIFY(device->stopRequest);
    ticks(18);
    QCOMPARE(sequencer->sequencerState, int(S_STOP_TRANSMIT));
    sequencer->poolState100ms();
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
}

void TestSequencer::startOutsideIdleStartsNoRun()
{
    load({{"1000", 1}});
    sequencer->startTransmit();
    // Both values are overwritten with marks after the first start, so a second start that wrote
    // to the device would show up.
    device->startRequest = false;
    device->presetTime = 7;

    sequencer->startTransmit();
    QCOMPARE(sequencer->sequencerState, int(S_WAIT_RF_READY));
    QVERIFY(!device->startRequest);
    QCOMPARE(device->presetTime, 7);
    QVERIFY(sequencer->transmitting);
}

void TestSequencer::startWhileOnAirStartsTheListAgain()
{
    load({{"1000", 1}, {"2000", 1}});
    sequencer->startTransmit();
    goOnAir();
    clock->advanceSeconds(30);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(0), 50);

    // Cleared again so that only what follows the second start can set them. That start resets the
    // cursor but neither asks the device to start nor requests an LF.
    device->startRequest = false;
    device->requestedLf = 0;
    sequencer->startTransmit();
    QCOMPARE(sequencer->sequencerState, int(S_SEND_LF));
    QVERIFY(!device->startRequest);
    QCOMPARE(sequencer->getCursor(), 0);

    // No item is on air by the cursor now: the ticks record no progress anywhere...
    clock->advanceSeconds(15);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(0), 50);
    QCOMPARE(sequencer->getProgress(1), 0);
    QCOMPARE(device->requestedLf, 0);

    // ...until the time of the item on air is up; then the first item starts again.
    clock->advanceSeconds(15);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->sequencerState, int(S_SEND_LF));
    QCOMPARE(device->requestedLf, 1000);
    QCOMPARE(sequencer->getProgress(1), 0);
    // One more tick with no time passed replaces the old 50: 0 of 60 seconds gives 0, measured
    // from the item's new beginning.
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(0), 0);
    QCOMPARE(sequencer->getCursor(), 0);
}

void TestSequencer::stopInIdleSendsNothing()
{
    sequencer->stopTransmit();
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
    QVERIFY(!device->stopRequest);
    QVERIFY(!sequencer->transmitting);
    // 30 ticks are more than the 20 a stop state lasts, so a stop that was merely delayed would
    // have shown.
    ticks(30);
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
}

void TestSequencer::getProgressOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    QTest::newRow("minus one") << -1 << -1;
    // Two items are loaded, so index 2 is the first one past the end; valid indexes are 0 and 1.
    QTest::newRow("item count") << 2 << -1;
    QTest::newRow("far beyond") << 1000 << -1;
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 1 << 0;
}

void TestSequencer::getProgressOutOfRange()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    load({{"1000", 1}, {"2000", 1}});
    QCOMPARE(sequencer->getProgress(index), expected);
}

void TestSequencer::zeroMinuteItemEndsInItsTick()
{
    load({{"1000", 0}, {"2000", 1}});
    sequencer->startTransmit();
    goOnAir();
    // The single tick of goOnAir starts the item, finds its 0 seconds used up, records 100 and
    // goes on to the next item.
    QCOMPARE(sequencer->getProgress(0), 100);
    QCOMPARE(sequencer->getCursor(), 1);
    QCOMPARE(device->requestedLf, 2000);
}

void TestSequencer::badLfTextGivesZero()
{
    load({{"1000", 1}, {"abc", 1}});
    sequencer->startTransmit();
    goOnAir();
    clock->advanceSeconds(60);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getCursor(), 1);
    // The first item left 1000 here, so 0 has been written for the text that is no number.
    QCOMPARE(device->requestedLf, 0);
}

void TestSequencer::nullWorkTimeAddsNothingToTotal()
{
    // Only the first item has a valid time, so the total is 2 * 60 = 120. The limit is a full day:
    // 1439 minutes is accepted, 1440 is not.
    load({{"1000", 2}, {"2000", 1440}, {"3000", -5}});
    QVERIFY(!sequencer->items[1].workTime.isValid());
    QCOMPARE(sequencer->getTotalTimeToEndInt(), 120);

    // An item without a valid time ends in the tick after the one it started in.
    sequencer->startTransmit();
    goOnAir();
    clock->advanceSeconds(120);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getCursor(), 1);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(1), 100);
    QCOMPARE(sequencer->getCursor(), 2);
    sequencer->poolState100ms();
    QCOMPARE(sequencer->getProgress(2), 100);
    QCOMPARE(sequencer->sequencerState, int(S_STOP_TRANSMIT));
}

void TestSequencer::totalPastTheIntRangeIsClamped()
{
    // The fewest items of the longest work time, 1439 minutes, whose sum passes the int range.
    constexpr int longest = 1439 * 60;
    constexpr int largest = std::numeric_limits<int>::max();
    // 2147483647 / 86340 is 24872, so count is 24873. One item fewer sums to 2147448480, which
    // still fits; the full count would give 2147534820.
    const int count = largest / longest + 1;
    sequencer->reinitItems(count - 1);
    for (TransmitItem &item : sequencer->items)
        item.setWorkTimeInt(1439);
    QCOMPARE(sequencer->getTotalTimeToEndInt(), (count - 1) * longest);

    sequencer->reinitItems(count);
    for (TransmitItem &item : sequencer->items)
        item.setWorkTimeInt(1439);
    QCOMPARE(sequencer->getTotalTimeToEndInt(), largest);
    sequencer->startTransmit();
    // The clamped total is also what the device gets; a wrapped sum would hand it a negative time.
    QCOMPARE(device->presetTime, largest);
}

void TestSequencer::totalWorkTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("progress");

    // The argument of getProgressText counts as time left: with 1800 of 7200 seconds to go, 5400
    // are done, which is 75 percent.
    QTest::newRow("two hours") << QStringLiteral("7200") << 7200 << QStringLiteral("75");
    // (3725 - 1800) / 3725 is 51.7 percent, rounded down to 51.
    QTest::newRow("odd seconds") << QStringLiteral("3725") << 3725 << QStringLiteral("51");
    QTest::newRow("not a number") << QStringLiteral("12a") << 0 << QStringLiteral("0");
    // 86400 seconds is a whole day, one more than the last time of day, 23:59:59. The total is
    // then 0, and the progress text must cope with that as a divisor.
    QTest::newRow("beyond a day") << QStringLiteral("86400") << 0 << QStringLiteral("0");
}

void TestSequencer::totalWorkTime()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(QString, progress);

    // Starting from 0 means that 7200 and 3725 can only come from the text.
    sequencer->setWorkTimeInt(0);
    sequencer->setWorkTimeText(text);
    QCOMPARE(sequencer->getWorkTimeInt(), seconds);
    QCOMPARE(sequencer->getWorkTimeText(), QString::number(seconds));
    QCOMPARE(sequencer->getProgressText(1800), progress);
}

void TestSequencer::noDeviceStartsNothing()
{
    sequencer->device = nullptr;
    load({{"1000", 1}});
    // Has to be announced before the start, because init makes unexpected warnings fail the test.
    // The test also fails if this warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "Sequencer: no device to transmit on, run not started");
    sequencer->startTransmit();
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
    QVERIFY(!sequencer->transmitting);
    ticks(3);
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
}

void TestSequencer::initEndsRunWithoutTellingDevice()
{
    load({{"1000", 1}, {"2000", 1}});
    sequencer->startTransmit();
    goOnAir();
    // Unlike stopTransmit, init goes straight to S_IDLE without the stop state and leaves no stop
    // request on the device.
    sequencer->init();
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
    QVERIFY(!sequencer->transmitting);
    QCOMPARE(sequencer->getCursor(), 0);
    QVERIFY(!device->stopRequest);
}

void TestSequencer::stopWithdrawsTheStart()
{
    load({{"1000", 1}});
    sequencer->startTransmit();
    QVERIFY(device->startRequest);
    sequencer->stopTransmit();
    // The start was asked for by the run that the stop ends.
    QVERIFY(!device->startRequest);
    QVERIFY(device->stopRequest);
}

void TestSequencer::idleWithdrawsAStartNotTaken_data()
{
    QTest::addColumn<bool>("byInit");
    // The two rows reach S_IDLE by different calls; both must take back a start request the device
    // has not picked up.
    QTest::newRow("init") << true;
    QTest::newRow("set to idle") << false;
}

void TestSequencer::idleWithdrawsAStartNotTaken()
{
    QFETCH(bool, byInit);
    load({{"1000", 1}});
    sequencer->startTransmit();
    QVERIFY(device->startRequest);
    if (byInit)
        sequencer->init();
    else
        sequencer->setState(S_IDLE);
    QVERIFY(!device->startRequest);
    // Nothing is sent for it either.
    QVERIFY(!device->stopRequest);
}

void TestSequencer::deviceLeavingTheAirEndsTheRun_data()
{
    QTest::addColumn<bool>("onAir");
    QTest::newRow("waiting for on air") << false;
    QTest::newRow("item on air") << true;
}

void TestSequencer::deviceLeavingTheAirEndsTheRun()
{
    QFETCH(bool, onAir);
    load({{"1000", 5}, {"2000", 5}});
    sequencer->startTransmit();
    if (onAir)
        goOnAir();
    QCOMPARE(sequencer->sequencerState, int(onAir ? S_SEND_LF : S_WAIT_RF_READY));
    // Reading this flag clears it, as the two reads at the end show, so it has to be false before
    // the device drops out.
    QVERIFY(!sequencer->testRunEndedOffAir());

    // The sequencer takes this notice in its next tick and clears it, so one loss of the air ends
    // one run. It goes to S_IDLE at once, without the ticks of the stop state.
    device->leftAirUnasked = true;
    sequencer->poolState100ms();
    QCOMPARE(sequencer->sequencerState, int(S_IDLE));
    QVERIFY(!sequencer->transmitting);
    QVERIFY(!device->leftAirUnasked);
    // Told to stop all the same, so that a device whose HV comes back does not go on alone.
    QVERIFY(device->stopRequest);
    QVERIFY(sequencer->testRunEndedOffAir());
    QVERIFY(!sequencer->testRunEndedOffAir());
    QCOMPARE(sequencer->getProgress(1), 0);
}

QTEST_GUILESS_MAIN(TestSequencer)
#include "tst_sequencer.moc"
