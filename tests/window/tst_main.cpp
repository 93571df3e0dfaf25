#include "instanceguard.h"
#include "programprocess.h"
#include "startup.h"
#include "testsupport.h"

#include <QFont>
#include <QFontInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <utime.h>

namespace {

const QString startedLine = QStringLiteral("Application started successfully.");
const QString refusedLine = QStringLiteral(
        "Can't start more than one instance of the application.");

} // namespace

// The program itself, run as a subprocess in a temporary HOME. Its single-instance guard holds
// the temporary data folder, so that a copy run by the user is never in the way and a test
// never stops one.
class TestMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAndKeepsRunning();
    void secondCopyIsRefused_data();
    void secondCopyIsRefused();
    void copyWithAnotherDataFolderStarts();
    void dataFolderThatCannotBeLockedIsNamed();
    void startsAfterTheFirstCopyWasKilled();
    void newCopyAfterHandOverIsNotRefused();
    void startsWhenTheGuardIsLetGoWithinASecond();
    void versionOption_data();
    void versionOption();
    void helpOption_data();
    void helpOption();
    void unknownOption();
    void applicationFont();

private:
    // Gives this process the program's environment until the returned guard ends, so that a
    // copy it starts runs as the copies of runs do.
    auto useProgramEnvironment()
    {
        const QList<QByteArray> names = {"TMPDIR", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"};
        QList<QByteArray> saved;
        for (const QByteArray &name : names)
            saved.append(qgetenv(name.constData()));
        qputenv("TMPDIR", QFile::encodeName(ProgramProcess::temporaryFolder(home->path())));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home->path()));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return qScopeGuard([names, saved] {
            for (int index = 0; index < names.size(); ++index)
                qputenv(names.at(index).constData(), saved.at(index));
        });
    }
    // Where the program keeps its data files in the temporary HOME.
    QString dataFile(const QString &name) const
    {
        return ProgramProcess::dataFolder(home->path()) + name;
    }
    // Without a display: the variables that name one are not set.
    void runWithoutDisplay()
    {
        for (const QString &name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                    QStringLiteral("QT_QPA_PLATFORM")})
            runs->environment().remove(name);
    }

    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<ProgramProcess::Runs> runs;
};

void TestMain::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    home = std::make_unique<TemporaryHome>();
    QVERIFY(home->isValid());
    runs = std::make_unique<ProgramProcess::Runs>(home->path());
}

void TestMain::cleanup()
{
    runs.reset();
    QVERIFY2(ProgramProcess::guardIsFree(home->path()),
             "a copy of the program still holds the guard");
    home.reset();
}

void TestMain::startsAndKeepsRunning()
{
    QProcess *first = runs->start({QStringLiteral("/some/file/given.txt")});
    QVERIFY2(runs->waitForOutput(first, startedLine), qPrintable(runs->output(first)));
    // The window is up and stays up on its own.
    QTest::qWait(1500);
    QCOMPARE(first->state(), QProcess::Running);
    // The constructor's tab switch has written the client list.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dataFile("clients.dat")); }));
}

void TestMain::secondCopyIsRefused_data()
{
    QTest::addColumn<bool>("emptyTemporaryFolder");
    QTest::addColumn<bool>("oldLock");
    QTest::newRow("while the first runs") << false << false;
    // As a cleaner of the temporary folder leaves it.
    QTest::newRow("temporary folder emptied in between") << true << false;
    // A live copy's lock is never stale, however long it has run.
    QTest::newRow("lock taken an hour ago") << false << true;
}

void TestMain::secondCopyIsRefused()
{
    QFETCH(bool, emptyTemporaryFolder);
    QFETCH(bool, oldLock);
    QProcess *first = runs->start();
    QVERIFY2(runs->waitForOutput(first, startedLine), qPrintable(runs->output(first)));
    const QString lockPath = dataFile(InstanceGuard::fileName);
    QVERIFY(QFile::exists(lockPath));
    if (emptyTemporaryFolder) {
        QDir temporary(ProgramProcess::temporaryFolder(home->path()));
        const QStringList names = temporary.entryList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QString &name : names)
            QVERIFY(temporary.remove(name));
    }
    if (oldLock) {
        const time_t hourAgo = time(nullptr) - 3600;
        const utimbuf times{hourAgo, hourAgo};
        QCOMPARE(::utime(QFile::encodeName(lockPath).constData(), &times), 0);
    }

    int exitCode = -1;
    const QString second = runs->run({}, exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(second.contains(refusedLine), qPrintable(second));
    QVERIFY(!second.contains(startedLine));
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(QFile::exists(lockPath));

    // The options are answered without the guard: a running copy does not stand in the way.
    const QString version = runs->run({QStringLiteral("--version")}, exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(version.contains(QStringLiteral("Quorimatics 6.9.2")), qPrintable(version));
    QVERIFY(!version.contains(refusedLine));
}

void TestMain::copyWithAnotherDataFolderStarts()
{
    // Another user's, or another HOME's: the same temporary folder, a data folder of its own.
    QProcess *first = runs->start();
    QVERIFY2(runs->waitForOutput(first, startedLine), qPrintable(runs->output(first)));
    QTemporaryDir otherHome;
    QVERIFY(otherHome.isValid());
    ProgramProcess::Runs otherRuns(home->path());
    otherRuns.environment().insert(QStringLiteral("XDG_DATA_HOME"),
                                   otherHome.path() + QStringLiteral("/data"));
    QProcess *other = otherRuns.start();
    QVERIFY2(otherRuns.waitForOutput(other, startedLine), qPrintable(otherRuns.output(other)));
    QVERIFY(!otherRuns.output(other).contains(refusedLine));
    QVERIFY(QTest::qWaitFor([&] {
        return QFile::exists(ProgramProcess::dataFolder(otherHome.path())
                             + QStringLiteral("clients.dat"));
    }));
    QCOMPARE(other->state(), QProcess::Running);
    QCOMPARE(first->state(), QProcess::Running);

    // Each data folder is guarded on its own.
    int exitCode = -1;
    QVERIFY(otherRuns.run({}, exitCode).contains(refusedLine));
    QCOMPARE(exitCode, 0);
    QVERIFY(runs->run({}, exitCode).contains(refusedLine));
    QCOMPARE(exitCode, 0);
}

void TestMain::dataFolderThatCannotBeLockedIsNamed()
{
    // A file where the data folder should be: neither the lock nor any store can be written.
    const QString folder = ProgramProcess::dataFolder(home->path());
    const QString blocker = folder.chopped(1);
    QVERIFY(QDir().mkpath(QFileInfo(blocker).path()));
    QVERIFY(writeFileBytes(blocker, "not a folder"));
    int exitCode = -1;
    const QString text = runs->run({}, exitCode);
    QVERIFY(QFile::remove(blocker));
    QCOMPARE(exitCode, 1);
    QVERIFY2(text.contains(QStringLiteral("Couldn't lock the data folder: ") + folder
                           + InstanceGuard::fileName),
             qPrintable(text));
    QVERIFY(!text.contains(refusedLine));
    QVERIFY(!text.contains(startedLine));
}

void TestMain::startsAfterTheFirstCopyWasKilled()
{
    QProcess *first = runs->start();
    QVERIFY2(runs->waitForOutput(first, startedLine), qPrintable(runs->output(first)));
    first->kill();
    QVERIFY(first->waitForFinished(10000));

    QProcess *second = runs->start();
    QVERIFY2(runs->waitForOutput(second, startedLine), qPrintable(runs->output(second)));
    QVERIFY(!runs->output(second).contains(refusedLine));
    QTest::qWait(500);
    QCOMPARE(second->state(), QProcess::Running);

    // And the copy that now runs is guarded again.
    int exitCode = -1;
    QVERIFY(runs->run({}, exitCode).contains(refusedLine));
    QCOMPARE(exitCode, 0);
}

void TestMain::newCopyAfterHandOverIsNotRefused()
{
    // This test plays the copy that restores a backup: it holds the data folder, then hands
    // over to a new copy, which inherits its environment.
    const auto restoreEnvironment = useProgramEnvironment();
    InstanceGuard guard(ProgramProcess::dataFolder(home->path()));
    QVERIFY(guard.take());
    qint64 pid = 0;
    QTest::ignoreMessage(QtDebugMsg, "Starting a new copy of the application: " QUORIMATICS_PROGRAM);
    const bool started = Startup::startNewCopy(guard, {QStringLiteral(QUORIMATICS_PROGRAM)}, &pid);
    const auto stopCopy = qScopeGuard([pid] {
        if (pid <= 0)
            return;
        ::kill(pid_t(pid), SIGKILL);
        (void)QTest::qWaitFor([pid] { return ::kill(pid_t(pid), 0) != 0; }, 10000);
    });
    QVERIFY(started);
    QVERIFY(pid > 0);
    // Released before the new copy starts; the check below shows the copy found it free.
    QVERIFY(!guard.isHeld());

    // The new copy was not refused: its window came up and wrote the client list.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dataFile("clients.dat")); }, 30000));
    QVERIFY(::kill(pid_t(pid), 0) == 0);
    // And now it holds the data folder.
    InstanceGuard another(ProgramProcess::dataFolder(home->path()));
    QVERIFY(!another.take());
}

void TestMain::startsWhenTheGuardIsLetGoWithinASecond()
{
    // As a copy that is just ending lets it go.
    InstanceGuard holder(ProgramProcess::dataFolder(home->path()));
    QVERIFY(holder.take());
    QProcess *copy = runs->start();
    QTest::qWait(300);
    QCOMPARE(copy->state(), QProcess::Running);
    holder.release();
    QVERIFY2(runs->waitForOutput(copy, startedLine), qPrintable(runs->output(copy)));
    QVERIFY(!runs->output(copy).contains(refusedLine));
}

void TestMain::versionOption_data()
{
    QTest::addColumn<bool>("display");
    QTest::newRow("offscreen") << true;
    QTest::newRow("without a display") << false;
}

void TestMain::versionOption()
{
    QFETCH(bool, display);
    if (!display)
        runWithoutDisplay();
    int exitCode = -1;
    const QString text = runs->run({QStringLiteral("--version")}, exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(text.trimmed(), QStringLiteral("Quorimatics 6.9.2"));
    // Nothing was read or written.
    QVERIFY(!QFile::exists(dataFile("settings.dat")));
    QVERIFY(!QFile::exists(dataFile("clients.dat")));
}

void TestMain::helpOption_data()
{
    versionOption_data();
}

void TestMain::helpOption()
{
    QFETCH(bool, display);
    if (!display)
        runWithoutDisplay();
    int exitCode = -1;
    const QString text = runs->run({QStringLiteral("--help")}, exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(text.contains(QStringLiteral("Quorimatics")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("--help")));
    QVERIFY(text.contains(QStringLiteral("--version")));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("file\\s+The file to open\\."))));
    QVERIFY(!text.contains(startedLine));
}

void TestMain::unknownOption()
{
    int exitCode = -1;
    const QString text = runs->run({QStringLiteral("--no-such-option")}, exitCode);
    QVERIFY(exitCode != 0);
    QVERIFY2(text.contains(QStringLiteral("Unknown option 'no-such-option'.")), qPrintable(text));
    QVERIFY(!text.contains(startedLine));
    QVERIFY(!QFile::exists(dataFile("clients.dat")));
}

void TestMain::applicationFont()
{
    const QFont font = Startup::applicationFont();
    QCOMPARE(font.families(),
             (QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                          QStringLiteral("DejaVu Sans")}));
    QCOMPARE(font.pointSize(), 13);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic());
    // One of the three is installed (the install script brings Liberation Sans and DejaVu Sans).
    const QString shown = QFontInfo(font).family();
    QVERIFY2(font.families().contains(shown), qPrintable(shown));
}

QTEST_MAIN(TestMain)
#include "tst_main.moc"
