#include "startup.h"

#include "instanceguard.h"
#include "mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QFont>
#include <QLocale>
#include <QProcess>
#include <QSocketNotifier>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int terminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
// What each signal did before, put back when the watch ends.
struct sigaction previousActions[std::size(terminationSignals)];
// [0] is written by the handler, [1] read by the GUI thread.
int signalSockets[2] = {-1, -1};

void writeSignalNumber(int number)
{
    // Async-signal-safe calls only; errno belongs to whatever the signal interrupted. The
    // socket does not block, so a flood of signals never stalls the handler.
    const int savedErrno = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

namespace Startup {

void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorimatics"));
    QCoreApplication::setApplicationVersion(QStringLiteral("6.9.2"));
}

void setUpCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QCoreApplication::applicationName());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to open."),
                                 QString());
}

bool asksForText(int argc, char **argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    QCommandLineParser parser;
    setUpCommandLine(parser);
    // Any other option is the toolkit's (such as -platform) or wrong: the window's application
    // takes its own out and its parser judges the rest, as without this road.
    if (!parser.parse(arguments))
        return false;
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
            || parser.isSet(QStringLiteral("version"));
}

bool startNewCopy(InstanceGuard &guard, const QStringList &commandLine, qint64 *pid)
{
    guard.release();
    qDebug().noquote() << "Starting a new copy of the application:" << commandLine.value(0);
    if (commandLine.isEmpty()
        || !QProcess::startDetached(commandLine.first(), commandLine, {}, pid)) {
        qWarning().noquote() << "Couldn't start a new copy of the application:"
                             << commandLine.value(0);
        return false;
    }
    return true;
}

int runWindow(InstanceGuard &guard, const TerminationSignals &termination,
              const QStringList &commandLine, const std::function<void(MainWindow &)> &shown)
{
    bool restartFailed = false;
    for (;;) {
        bool restartWanted = false;
        auto window = std::make_unique<MainWindow>();
        window->setRestartProgram([&restartWanted] {
            restartWanted = true;
            QCoreApplication::quit();
        });
        window->show();
        if (restartFailed)
            window->tellRestartFailed(commandLine.value(0));
        if (shown)
            shown(*window);
        // A signal that came while the window was being made found no event loop to quit.
        const int exitCode = termination.received() ? 0 : QApplication::exec();
        // The close-time saving runs here, once for each window.
        window.reset();
        if (!restartWanted || termination.received() || startNewCopy(guard, commandLine))
            return exitCode;
        // Nothing was started, so nothing can have taken the data folder but a copy started
        // by hand in between.
        if (!guard.take()) {
            qWarning().noquote() << "Can't start more than one instance of the application.";
            return exitCode;
        }
        restartFailed = true;
    }
}

bool installTranslation(QApplication &application, QTranslator &translator)
{
    const QStringList languages = QLocale::system().uiLanguages();
    for (const QString &language : languages) {
        const QString baseName = QStringLiteral("Quorimatics_") + QLocale(language).name();
        if (translator.load(QStringLiteral(":/i18n/") + baseName)) {
            application.installTranslator(&translator);
            return true;
        }
    }
    return false;
}

QFont applicationFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(13);
    return font;
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (signalSockets[0] >= 0) {
        qWarning().noquote() << "Termination signals are already watched";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        qWarning().noquote() << "Couldn't watch for termination signals:" << qt_error_string(errno);
        signalSockets[0] = signalSockets[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::takeSignals);

    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t index = 0; index < std::size(terminationSignals); ++index) {
        const int number = terminationSignals[index];
        ::sigaction(number, nullptr, &previousActions[index]);
        // A signal that the starter chose to ignore (nohup, a background job) stays ignored.
        if (previousActions[index].sa_handler != SIG_IGN)
            ::sigaction(number, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier)
        return;
    for (size_t index = 0; index < std::size(terminationSignals); ++index)
        ::sigaction(terminationSignals[index], &previousActions[index], nullptr);
    delete notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void TerminationSignals::takeSignals()
{
    char numbers[16];
    ssize_t count = 0;
    bool first = false;
    while ((count = ::read(signalSockets[1], numbers, sizeof numbers)) > 0) {
        if (signalNumber == 0) {
            signalNumber = numbers[0];
            first = true;
        }
    }
    // Quit once: a second signal while the loop winds down asks for nothing new.
    if (!first)
        return;
    qDebug().noquote() << "Signal" << signalNumber << "received, closing.";
    QCoreApplication::quit();
}

} // namespace Startup
