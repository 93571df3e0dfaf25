// The quorimatics program itself, run as a subprocess in a temporary HOME: it starts and shows
// its window, a termination signal closes it with the close-time saving, and a kill in the
// middle of a save never leaves a data file that is not whole.

#include "clients.h"
#include "machines.h"
#include "presets.h"
#include "programprocess.h"
#include "programs.h"
#include "settings.h"
#include "storefile.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// Each start is several times slower with AddressSanitizer, which watches memory, not files:
// fewer kills there keep the suite short.
#if defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define QUORIMATICS_ADDRESS_SANITIZER
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QUORIMATICS_ADDRESS_SANITIZER)
constexpr int killCount = 20;
#else
constexpr int killCount = 60;
#endif

const QString startedLine = QStringLiteral("Application started successfully.");
// The window's tab switch of its construction, which is followed by the save of "clients.dat",
// and the same line at the close-time saving.
const QString tabCloseLine = QStringLiteral("tab close 0");
const QString newTabLine = QStringLiteral("new tab 0");
const QString machinesSaveLine = QStringLiteral("saveBase machines");
const QString settingsSaveLine = QStringLiteral("saveSettings");

const QStringList storeFiles = {
        QStringLiteral("clients.dat"),    QStringLiteral("presets.dat"),
        QStringLiteral("genpresets.dat"), QStringLiteral("programs.dat"),
        QStringLiteral("machines.dat"),   QStringLiteral("settings.dat"),
};

QString signalLine(int number)
{
    return QStringLiteral("Signal %1 received, closing.").arg(number);
}

// Whether text holds the lines in this order, other text between them allowed.
bool inOrder(const QString &text, const QStringList &lines, qsizetype from = 0)
{
    for (const QString &line : lines) {
        from = text.indexOf(line, from);
        if (from < 0)
            return false;
        from += line.size();
    }
    return true;
}

// The temporary file names that an interrupted save of one of the store files leaves beside
// it: "<name>." and six letters.
QStringList saveLeftovers(const QString &folder)
{
    static const QRegularExpression leftover(QStringLiteral("\\A(.+\\.dat)\\.[A-Za-z]{6}\\z"));
    QStringList names;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : entries) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (match.hasMatch() && storeFiles.contains(match.captured(1)))
            names.append(name);
    }
    return names;
}

template<typename Store, typename Record>
void saveRecords(Store &store, const QList<Record> &records)
{
    store.items = records;
    store.count = int(records.size());
    store.saveBase();
}

} // namespace

class TestQuorimatics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsItsWindowAndClosesOnASignal_data();
    void showsItsWindowAndClosesOnASignal();
    void signalWhileStartingSavesOnce();
    void killedWhileSavingLeavesEveryFileWhole();

private:
    QString dataFolder() const { return home->path() + QStringLiteral("/data/Quorimatics/data/"); }
    QString dataFile(const QString &name) const { return dataFolder() + name; }
    void sendSignal(QProcess *process, int number) const;
    // Stores large enough that saving "clients.dat" takes a while.
    void seedLargeStores(int clientCount, int presetCount);

    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<ProgramProcess::Runs> runs;
};

void TestQuorimatics::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    home = std::make_unique<TemporaryHome>();
    QVERIFY(home->isValid());
    QVERIFY(QDir().mkpath(dataFolder()));
    runs = std::make_unique<ProgramProcess::Runs>(home->path());
}

void TestQuorimatics::cleanup()
{
    runs.reset();
    QVERIFY2(ProgramProcess::guardIsFree(home->path()),
             "a copy of the program still holds the guard");
    home.reset();
}

void TestQuorimatics::sendSignal(QProcess *process, int number) const
{
    QVERIFY(process->processId() > 0);
    QCOMPARE(::kill(pid_t(process->processId()), number), 0);
}

void TestQuorimatics::seedLargeStores(int clientCount, int presetCount)
{
    const QString filler = QStringLiteral("Street of the long name %1, a town far away, 1234 ");
    QList<Client> clients;
    clients.reserve(clientCount);
    for (int i = 0; i < clientCount; ++i) {
        Client client;
        client.create();
        client.setNameText(QStringLiteral("Client %1").arg(i));
        client.setNotes1Text(filler.arg(i));
        client.setNotes2Text(filler.arg(clientCount - i).repeated(2));
        clients.append(client);
    }
    Clients clientStore;
    clientStore.initBase(dataFolder());
    saveRecords(clientStore, clients);

    QList<Preset> presets;
    presets.reserve(presetCount);
    for (int i = 0; i < presetCount; ++i) {
        Preset preset;
        preset.create();
        preset.setNameText(QStringLiteral("Preset %1").arg(i));
        preset.setVariableText(QString::number(1000 + i));
        preset.setNotesText(filler.arg(i));
        presets.append(preset);
    }
    Presets presetStore;
    presetStore.initBase(dataFile(QStringLiteral("presets.dat")));
    saveRecords(presetStore, presets);
    Presets genuineStore;
    genuineStore.initBase(dataFile(QStringLiteral("genpresets.dat")));
    saveRecords(genuineStore, presets.mid(0, 100));

    Programs programStore;
    programStore.initBase(dataFolder());
    saveRecords(programStore, QList<ProgramInfo>());

    // Devices that are never reached: no automatic connection, addresses of this test's own.
    QList<Machine> machines;
    for (int k = 0; k < 3; ++k) {
        Machine record;
        record.create();
        record.setSNText(QString::number(4000002100u + k));
        record.setIPText(QStringLiteral("127.0.20.%1").arg(20 + k));
        record.setSelectedIPText(QStringLiteral("127.0.20.%1").arg(20 + k));
        record.setAutoconnect(false);
        for (int line = 0; line < 500; ++line)
            record.getLogs()->newLog(QStringLiteral("Status: Ready %1").arg(line));
        machines.append(record);
    }
    Machines registry;
    registry.initBase(dataFolder());
    saveRecords(registry, machines);
}

void TestQuorimatics::showsItsWindowAndClosesOnASignal_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("times");
    QTest::newRow("SIGTERM") << SIGTERM << 1;
    QTest::newRow("SIGINT") << SIGINT << 1;
    QTest::newRow("SIGHUP") << SIGHUP << 1;
    QTest::newRow("SIGTERM three times") << SIGTERM << 3;
}

void TestQuorimatics::showsItsWindowAndClosesOnASignal()
{
    QFETCH(int, number);
    QFETCH(int, times);
    // Qt's painting trace shows that the window's first tab is drawn: it is on screen.
    QProcess *program = runs->start({}, "qt.widgets.painting=true");
    QVERIFY2(runs->waitForOutput(program, startedLine), qPrintable(runs->output(program)));
    const QRegularExpression drawn(
            QStringLiteral("Drawing [^\\n]* of QWidget\\([^\\n]*name=\"tab_clientSlection\"\\)"));
    QVERIFY(QTest::qWaitFor(
            [&] {
                program->waitForReadyRead(50);
                return runs->output(program).contains(drawn);
            },
            30000));
    // The constructor's switch to the first tab has written the client list.
    QVERIFY(QFile::exists(dataFile(QStringLiteral("clients.dat"))));
    QVERIFY(!QFile::exists(dataFile(QStringLiteral("settings.dat"))));
    QVERIFY(!QFile::exists(dataFile(QStringLiteral("machines.dat"))));

    for (int i = 0; i < times; ++i)
        sendSignal(program, number);
    QVERIFY(program->waitForFinished(30000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    const QString text = runs->output(program);
    QCOMPARE(text.count(signalLine(number)), 1);
    // The close-time saving ran once, after the signal.
    const qsizetype signalAt = text.indexOf(signalLine(number));
    QVERIFY2(inOrder(text, {tabCloseLine, machinesSaveLine, settingsSaveLine}, signalAt),
             qPrintable(text));
    QCOMPARE(text.count(settingsSaveLine), 1);
    QCOMPARE(text.count(machinesSaveLine), 1);

    // Both files read back with their own classes; the settings hold the window's geometry.
    bool decoded = false;
    QJsonObject settingsJson;
    QVERIFY(StoreFile::readFile(dataFile(QStringLiteral("settings.dat")), settingsJson, &decoded));
    QVERIFY(decoded);
    Settings settings;
    QVERIFY(settings.read(settingsJson));
    QVERIFY(!settings.getGeometry().isEmpty());
    Machines registry;
    registry.initBase(dataFolder());
    QVERIFY(registry.readBase());
    QCOMPARE(registry.count, 0);
    Clients clients;
    clients.initBase(dataFolder());
    QVERIFY(clients.readBase());
    QCOMPARE(clients.count, 0);
}

void TestQuorimatics::signalWhileStartingSavesOnce()
{
    // Reading the large stores takes a while; the signal comes in the middle of it, before the
    // event loop runs, and still ends in the close-time saving.
    seedLargeStores(10000, 10000);
    QProcess *program = runs->start();
    QVERIFY2(runs->waitForOutput(program, QStringLiteral("readBase presets")),
             qPrintable(runs->output(program)));
    sendSignal(program, SIGTERM);
    QVERIFY(program->waitForFinished(30000));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    const QString text = runs->output(program);
    QCOMPARE(text.count(signalLine(SIGTERM)), 1);
    QCOMPARE(text.count(settingsSaveLine), 1);
    QVERIFY2(inOrder(text,
                     {newTabLine, signalLine(SIGTERM), tabCloseLine, machinesSaveLine,
                      settingsSaveLine}),
             qPrintable(text));
    QVERIFY(QFile::exists(dataFile(QStringLiteral("settings.dat"))));
}

void TestQuorimatics::killedWhileSavingLeavesEveryFileWhole()
{
    constexpr int clientCount = 10000;
    seedLargeStores(clientCount, 1000);
    // Two clean runs first, so that every file the program saves is in the program's own form
    // (the first start places the window, the second keeps that place). They also measure the
    // two saves the kills aim at.
    qint64 startupSave = 0;
    qint64 closeSave = 0;
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer clock;
        QProcess *clean = runs->start();
        QVERIFY2(runs->waitForOutput(clean, tabCloseLine), qPrintable(runs->output(clean)));
        clock.start();
        QVERIFY2(runs->waitForOutput(clean, newTabLine), qPrintable(runs->output(clean)));
        startupSave = clock.elapsed();
        sendSignal(clean, SIGTERM);
        QVERIFY2(runs->waitForOutput(clean, signalLine(SIGTERM)), qPrintable(runs->output(clean)));
        clock.start();
        QVERIFY(clean->waitForFinished(30000));
        closeSave = clock.elapsed();
        QCOMPARE(clean->exitCode(), 0);
    }

    // The client list is saved at every start and at the close: each kill finds it old or new.
    // The old one is the list as the test wrote it, with a member the program does not keep.
    const QString clientsPath = dataFile(QStringLiteral("clients.dat"));
    const QByteArray programClients = readFileBytes(clientsPath);
    bool decoded = false;
    QJsonObject seededJson = StoreFile::decode(programClients, &decoded);
    QVERIFY(decoded);
    seededJson.insert(QStringLiteral("seeded"), QStringLiteral("by the test"));
    const QByteArray seededClients = StoreFile::encode(seededJson);
    {
        // The same clients either way.
        Clients seeded;
        seeded.readDB(seededJson);
        QCOMPARE(seeded.count, clientCount);
    }
    // The others are either never saved here or saved with what was read.
    QHash<QString, QByteArray> unchanged;
    for (const QString &name : storeFiles) {
        if (name != QLatin1String("clients.dat"))
            unchanged.insert(name, readFileBytes(dataFile(name)));
    }
    QVERIFY(!unchanged.value(QStringLiteral("settings.dat")).isEmpty());

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    constexpr int kills = killCount;
    int killed = 0;
    int inStartupSave = 0;
    int inCloseSave = 0;
    int foundOld = 0;
    int foundNew = 0;
    int withLeftovers = 0;
    QElapsedTimer loop;
    loop.start();
    for (int kill = 0; kill < kills; ++kill) {
        if (readFileBytes(clientsPath) != seededClients)
            QVERIFY(writeFileBytes(clientsPath, seededClients));
        QProcess *program = runs->start();
        // Every other kill aims at the save of the constructor's tab switch, the others at the
        // close-time saving; each at a moment within it or just after it.
        const bool atStart = kill % 2 == 0;
        if (atStart) {
            QVERIFY2(runs->waitForOutput(program, tabCloseLine), qPrintable(runs->output(program)));
        } else {
            QVERIFY2(runs->waitForOutput(program, newTabLine), qPrintable(runs->output(program)));
            sendSignal(program, SIGTERM);
            QVERIFY2(runs->waitForOutput(program, signalLine(SIGTERM)), qPrintable(runs->output(program)));
        }
        const qint64 window = (atStart ? startupSave : closeSave) * 5 / 4 + 1;
        ::usleep(useconds_t(random.bounded(quint32(window * 1000))));
        sendSignal(program, SIGKILL);
        QVERIFY(program->waitForFinished(10000));
        // A close-time saving may have ended before the kill came.
        if (program->exitStatus() == QProcess::CrashExit)
            ++killed;

        // Within a save when the line after it was not written yet.
        const QString text = runs->output(program);
        if (atStart && !text.contains(newTabLine))
            ++inStartupSave;
        if (!atStart && !text.contains(settingsSaveLine))
            ++inCloseSave;

        const QByteArray clients = readFileBytes(clientsPath);
        QVERIFY2(clients == seededClients || clients == programClients,
                 qPrintable(QStringLiteral("kill %1 (seed %2): \"clients.dat\" of %3 bytes is "
                                           "neither the old nor the new list")
                                    .arg(kill)
                                    .arg(seed)
                                    .arg(clients.size())));
        ++(clients == seededClients ? foundOld : foundNew);
        for (auto file = unchanged.cbegin(); file != unchanged.cend(); ++file)
            QVERIFY2(readFileBytes(dataFile(file.key())) == file.value(),
                     qPrintable(QStringLiteral("kill %1 (seed %2): %3 changed")
                                        .arg(kill)
                                        .arg(seed)
                                        .arg(file.key())));
        if (!saveLeftovers(dataFolder()).isEmpty())
            ++withLeftovers;
        // One copy's output at a time: sixty would hold every start's lines.
        runs->clear();
    }
    qDebug().noquote() << QStringLiteral(
                                  "%1 kills (%2 before the program ended) in %3 s, seed %4: %5 "
                                  "within the start-up save of the client list (%6 ms), %7 within "
                                  "the close-time saving (%8 ms); the client list was found old "
                                  "%9 and new %10 times; %11 kills left a temporary file")
                                  .arg(kills)
                                  .arg(killed)
                                  .arg(loop.elapsed() / 1000.0, 0, 'f', 1)
                                  .arg(seed)
                                  .arg(inStartupSave)
                                  .arg(startupSave)
                                  .arg(inCloseSave)
                                  .arg(closeSave)
                                  .arg(foundOld)
                                  .arg(foundNew)
                                  .arg(withLeftovers);
    // Enough of the kills came in the middle of a save for the test to mean something.
    QVERIFY2(inStartupSave + inCloseSave >= kills / 3,
             qPrintable(QStringLiteral("%1 + %2").arg(inStartupSave).arg(inCloseSave)));

    // The next start finds every file whole and starts, and its saves remove what an
    // interrupted save left: a complete temporary file that was linked and not yet renamed
    // (rare in the kills above, so laid down here as well). Other names stay.
    const QStringList saved = {QStringLiteral("clients.dat"), QStringLiteral("machines.dat"),
                               QStringLiteral("settings.dat")};
    for (const QString &name : saved)
        QVERIFY(QFile::copy(dataFile(name), dataFile(name + QStringLiteral(".xKqPzW"))));
    const QString keptCopy = dataFile(QStringLiteral("clients.dat.copy1"));
    QVERIFY(QFile::copy(clientsPath, keptCopy));
    QProcess *last = runs->start();
    QVERIFY2(runs->waitForOutput(last, newTabLine), qPrintable(runs->output(last)));
    sendSignal(last, SIGTERM);
    QVERIFY(last->waitForFinished(30000));
    QCOMPARE(last->exitStatus(), QProcess::NormalExit);
    QCOMPARE(last->exitCode(), 0);
    QCOMPARE(readFileBytes(clientsPath), programClients);
    QCOMPARE(saveLeftovers(dataFolder()), QStringList());
    QVERIFY(QFile::exists(keptCopy));
    Clients clients;
    clients.initBase(dataFolder());
    QVERIFY(clients.readBase());
    QCOMPARE(clients.count, clientCount);
    QCOMPARE(clients.items.last().getNameText(), QStringLiteral("Client %1").arg(clientCount - 1));
}

QTEST_GUILESS_MAIN(TestQuorimatics)
#include "tst_quorimatics.moc"
