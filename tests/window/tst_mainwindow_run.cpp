// One whole run through the window against a simulated device, in real time: discovery,
// auto-connect, "Program to Work", Start, two items of one minute each, and the stop.

#include "../device/veltorig.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The fixture and the simulator's announcements must use the same number, or the registry stays
// empty and the first wait in the test times out.
constexpr quint16 discoveryPort = 21162;

} // namespace

class TestMainWindowRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runOfTwoItems();

private:
    bool runUntil(const std::function<bool()> &condition, int timeoutMilliseconds)
    {
        return pace->runUntil(condition, timeoutMilliseconds);
    }

    // `pace` is built from a reference to the fixture, so it is declared after it: members are
    // destroyed in reverse order, and `pace` goes first.
    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<TimerPace> pace;
};

void TestMainWindowRun::init()
{
    // The pattern matches every message, so one Qt warning fails the test. It is set before the
    // fixture is built, so that warnings during its setup count too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    fixture->seedEmptyStores();
    pace = std::make_unique<TimerPace>(*fixture);
}

void TestMainWindowRun::cleanup()
{
    // Same order as member destruction: `pace` refers to the fixture and must not outlive it.
    pace.reset();
    fixture.reset();
}

void TestMainWindowRun::runOfTwoItems()
{
    const Client anna = fixture->writeDuoRun();

    VeltoSimulator device;
    device.setSerialNumber(4000001600u);
    // The device listens before it announces itself, so a window that reacts to the first
    // announcement finds a port to connect to.
    QVERIFY(device.listen(QHostAddress(QStringLiteral("127.0.16.100"))));
    QVERIFY(device.startAnnouncing(false, discoveryPort));
    fixture->open();
    // These references are taken before the device is discovered and are used to the end, so slot
    // 0 must stay in place while the registry fills.
    Machines &registry = fixture->probe.registry();
    const Velto &velto = fixture->probe.device(0);
    Sequencer &sequencer = fixture->probe.sequencer(0);

    // Discovery, then auto-connect.
    QVERIFY(runUntil([&] { return registry.count == 1; }, 10000));
    QCOMPARE(registry.items.at(0).getSNText(), QStringLiteral("4000001600"));
    QVERIFY(runUntil([&] { return velto.connected && velto.tcpConnected; }, 30000));

    fixture->probe.showProgramList(true);
    fixture->probe.programToWork(0);
    fixture->switchTab(6);
    fixture->windowTick();
    auto *start = fixture->child<QPushButton>("pushButton_work_start");
    QVERIFY(start->isEnabled());
    // Drops the traffic of the connection phase, so the packet counts below cover the run alone.
    device.clearLog();
    start->click();
    QVERIFY(sequencer.transmitting);

    // The second item goes on air; the table's selection follows it.
    QVERIFY(runUntil([&] { return sequencer.getCursor() == 1; }, 90000));
    QTableWidget *table = fixture->child<QTableWidget>("tableWidget_work");
    QVERIFY(runUntil([&] { return fixture->probe.workRowCursor() == 1; }, 1000));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("100"));

    // The last item ends; the sequencer is idle 19 ticks later.
    QVERIFY(runUntil([&] { return sequencer.getProgress(1) == 100; }, 90000));
    QCOMPARE(sequencer.getState(), int(S_STOP_TRANSMIT));
    // Read as soon as progress reaches 100, while the state is still S_STOP_TRANSMIT. The distance
    // to idle is compared exactly: from tick 1250, idle must be seen at 1269.
    const int lastItemEnded = pace->ticks();
    QVERIFY(runUntil([&] { return sequencer.getState() == S_IDLE; }, 5000));
    QCOMPARE(pace->ticks() - lastItemEnded, 19);
    QVERIFY(!sequencer.transmitting);
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("100"));
    QCOMPARE(table->item(1, 5)->text(), QStringLiteral("100"));
    QVERIFY(runUntil([&] { return device.mode() == VeltoSimulator::Mode::Ready; }, 5000));

    // The device was given the run's time and both LFs, in order, a minute apart.
    const QList<VeltoSimulator::Packet> times = device.received(0x08);
    QCOMPARE(times.size(), 1);
    // Two items of one minute make 120 seconds; the expected value is 3 above that.
    QCOMPARE(times.at(0).field(1, 2), 123u);
    QCOMPARE(device.onAirLfs(), QList<quint32>({4400, 5500}));
    const QList<VeltoSimulator::Packet> lfs = device.received(0x05);
    QCOMPARE(lfs.size(), 2);
    const qint64 apart = lfs.at(1).milliseconds - lfs.at(0).milliseconds;
    // The bounds leave room for real-time jitter: with the first packet at 10000 ms, the second
    // must arrive between 69000 and 72000 ms.
    QVERIFY2(apart >= 59000 && apart <= 62000, qPrintable(QString::number(apart)));
    QCOMPARE(device.received(0x38, 3).size(), 1);

    // The device's log tells the run, and the device tab shows it newest first.
    const QStringList log = logLines(*registry.items[0].getLogs());
    // "Status: Ready" stands in the list twice, once before the start and once after the stop. The
    // log also holds other entries, such as the rf line checked next.
    QVERIFY2(inOrder(log,
                     {"Try to connect", "Connecting", "Connected", "Status: Ready",
                      "Request transmit, preset time:123", "Status: POW HV",
                      "Status: POW HV OSC Transmit", "Preset lf:4400", "Preset lf:5500",
                      "Stop transmit", "Status: Ready"}),
             qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(log.contains(QStringLiteral("rf: 200 mod: 80")));
    QVERIFY(!log.filter(QRegularExpression(
                                QStringLiteral("^SN:4000001600 compiled:.* version:357$")))
                     .isEmpty());
    fixture->switchTab(7);
    QTableWidget *logTable = fixture->child<QTableWidget>("tableWidget_veltoLogs");
    // `log` is a copy taken before the tab switch; an entry added in between would make the row
    // count differ.
    QCOMPARE(logTable->rowCount(), log.size());
    QCOMPARE(logTable->item(0, 1)->text(), log.last());
    QCOMPARE(logTable->item(logTable->rowCount() - 1, 1)->text(), log.first());

    // The client's history begins with the run.
    History history;
    // A separate History object reads the file back, so the checks see what was saved and not the
    // window's own state.
    history.setFilename(fixture->dataPath() + anna.getFileNameText());
    QVERIFY(history.readBase());
    // One program record, two preset records and the "first visit" note, which must still be there
    // behind the run.
    QCOMPARE(history.notes.count, 4);
    const QList<Note> &notes = history.notes.items;
    QCOMPARE(notes.at(0).getTypeInt(), int(RecordType::Program));
    QCOMPARE(notes.at(0).getNameText(), QStringLiteral("Duo"));
    QCOMPARE(notes.at(0).getVersionInt(), 2);
    QCOMPARE(notes.at(0).getColorInt(), int(NoteColor::StartedProgram));
    const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
    const QStringList values = {QStringLiteral("4400"), QStringLiteral("5500")};
    for (int j = 0; j < 2; ++j) {
        // Index 0 is the program, so preset j sits at 1 + j: Beta with 5500 is note 2.
        QCOMPARE(notes.at(1 + j).getTypeInt(), int(RecordType::PresetNote));
        QCOMPARE(notes.at(1 + j).getNameText(), names.at(j));
        QCOMPARE(notes.at(1 + j).getVariableText(), values.at(j));
        QCOMPARE(notes.at(1 + j).getWorkTimeInt(), 1);
        QCOMPARE(notes.at(1 + j).getColorInt(), int(NoteColor::StartedPreset));
    }
    QCOMPARE(notes.at(3).getNoteText(), QStringLiteral("first visit"));
}

QTEST_MAIN(TestMainWindowRun)
#include "tst_mainwindow_run.moc"
