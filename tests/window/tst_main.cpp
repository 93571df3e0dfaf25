#include "programprocess.h"
#include "startup.h"
#include "testsupport.h"

#include <QFont>
#include <QFontInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSharedMemory>
#include <QTest>

#include <csignal>

namespace {

const QString startedLine = QStringLiteral("Application started successfully.");
const QString refusedLine = QStringLiteral(
        "Can't start more than one instance of the application.");

} // namespace

// The program itself, run as a subprocess in a temporary HOME. Its temporary folder (where the
// single-instance guard's key file lives) is the test's own, so that a copy run by the user is
// never in the way and a test never stops one.
class TestMain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAndKeepsRunning();
    void secondCopyIsRefused();
    void startsAfterTheFirstCopyWasKilled();
    void newCopyAfterHandOverIsNotRefused();
    void versionOption();
    void helpOption();
    void unknownOption();
    void applicationFont();

private:
    QProcess *start(const QStringList &arguments = {});
    // Runs the program to its end and returns its whole output.
    QString run(const QStringList &arguments, int &exitCode);
    bool waitForOutput(QProcess *process, const QString &text);
    QString output(QProcess *process);
    // Where the program keeps its data files in the temporary HOME.
    QString dataFile(const QString &name) const
    {
        return home->path() + QStringLiteral("/data/Quorimatics/data/") + name;
    }
    void stop(QProcess *process);

    std::unique_ptr<TemporaryHome> home;
    QList<QProcess *> processes;
    QHash<QProcess *, QString> outputs;
};

void TestMain::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    home = std::make_unique<TemporaryHome>();
    QVERIFY(home->isValid());
}

void TestMain::cleanup()
{
    for (QProcess *process : std::as_const(processes))
        stop(process);
    qDeleteAll(processes);
    processes.clear();
    outputs.clear();
    QVERIFY2(ProgramProcess::releaseLeftGuard(home->path()),
             "a copy of the program still holds the guard");
    home.reset();
}

QProcess *TestMain::start(const QStringList &arguments)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(ProgramProcess::environment(home->path()));
    process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(process, &QProcess::readyRead, process, [this, process] {
        outputs[process] += QString::fromLocal8Bit(process->readAll());
    });
    process->start(QStringLiteral(QUORIMATICS_PROGRAM), arguments);
    processes.append(process);
    return process;
}

QString TestMain::run(const QStringList &arguments, int &exitCode)
{
    QProcess *process = start(arguments);
    if (!process->waitForFinished(30000))
        return QStringLiteral("<did not finish>");
    exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    return output(process);
}

QString TestMain::output(QProcess *process)
{
    outputs[process] += QString::fromLocal8Bit(process->readAll());
    return outputs.value(process);
}

bool TestMain::waitForOutput(QProcess *process, const QString &text)
{
    return QTest::qWaitFor([&] { return output(process).contains(text); }, 30000);
}

void TestMain::stop(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->kill();
    process->waitForFinished(10000);
}

void TestMain::startsAndKeepsRunning()
{
    QProcess *first = start({QStringLiteral("/some/file/given.txt")});
    QVERIFY2(waitForOutput(first, startedLine), qPrintable(output(first)));
    // The window is up and stays up on its own.
    QTest::qWait(1500);
    QCOMPARE(first->state(), QProcess::Running);
    // The constructor's tab switch has written the client list.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dataFile("clients.dat")); }));
}

void TestMain::secondCopyIsRefused()
{
    QProcess *first = start();
    QVERIFY2(waitForOutput(first, startedLine), qPrintable(output(first)));

    int exitCode = -1;
    const QString second = run({}, exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(second.contains(refusedLine), qPrintable(second));
    QVERIFY(!second.contains(startedLine));
    QCOMPARE(first->state(), QProcess::Running);

    // The options are answered without the guard: a running copy does not stand in the way.
    const QString version = run({QStringLiteral("--version")}, exitCode);
    QCOMPARE(exitCode, 0);
    QVERIFY2(version.contains(QStringLiteral("Quorimatics 6.9.2")), qPrintable(version));
    QVERIFY(!version.contains(refusedLine));
}

void TestMain::startsAfterTheFirstCopyWasKilled()
{
    QProcess *first = start();
    QVERIFY2(waitForOutput(first, startedLine), qPrintable(output(first)));
    first->kill();
    QVERIFY(first->waitForFinished(10000));

    QProcess *second = start();
    QVERIFY2(waitForOutput(second, startedLine), qPrintable(output(second)));
    QVERIFY(!output(second).contains(refusedLine));
    QTest::qWait(500);
    QCOMPARE(second->state(), QProcess::Running);

    // And the copy that now runs is guarded again.
    int exitCode = -1;
    QVERIFY(run({}, exitCode).contains(refusedLine));
    QCOMPARE(exitCode, 0);
}

void TestMain::newCopyAfterHandOverIsNotRefused()
{
    // This test plays the copy that restores a backup: it holds the guard, then hands over to
    // a new copy, which inherits its environment.
    const QList<QByteArray> names = {"TMPDIR", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"};
    QList<QByteArray> saved;
    for (const QByteArray &name : names)
        saved.append(qgetenv(name.constData()));
    const auto restoreEnvironment = qScopeGuard([&] {
        for (int index = 0; index < names.size(); ++index)
            qputenv(names.at(index).constData(), saved.at(index));
    });
    qputenv("TMPDIR", QFile::encodeName(home->path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home->path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QSharedMemory guard(Startup::instanceKey);
    QVERIFY(Startup::takeInstanceGuard(guard));
    qint64 pid = 0;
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
    QVERIFY(!guard.isAttached());

    // The new copy was not refused: its window came up and wrote the client list.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dataFile("clients.dat")); }, 30000));
    QVERIFY(::kill(pid_t(pid), 0) == 0);
    // And now it holds the guard.
    QSharedMemory another(Startup::instanceKey);
    QVERIFY(!Startup::takeInstanceGuard(another));
}

void TestMain::versionOption()
{
    int exitCode = -1;
    const QString text = run({QStringLiteral("--version")}, exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(text.trimmed(), QStringLiteral("Quorimatics 6.9.2"));
    // Nothing was read or written.
    QVERIFY(!QFile::exists(dataFile("settings.dat")));
    QVERIFY(!QFile::exists(dataFile("clients.dat")));
}

void TestMain::helpOption()
{
    int exitCode = -1;
    const QString text = run({QStringLiteral("--help")}, exitCode);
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
    const QString text = run({QStringLiteral("--no-such-option")}, exitCode);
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
