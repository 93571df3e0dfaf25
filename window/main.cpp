#include "instanceguard.h"
#include "mainwindow.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // The debug lines are part of the program's output: printed as they are, without category.
    qSetMessagePattern(QStringLiteral("%{message}"));

    // A machine without a display still answers --help and --version: the window's
    // application would end on the missing platform before the parser printed anything.
    if (Startup::asksForText(argc, argv)) {
        QCoreApplication application(argc, argv);
        Startup::setIdentity();
        QCommandLineParser parser;
        Startup::setUpCommandLine(parser);
        parser.process(application);
        return 0;
    }

    QApplication application(argc, argv);
    Startup::setIdentity();

    // Parsed before the guard is taken, so that the options and a wrong one never touch it.
    QCommandLineParser parser;
    Startup::setUpCommandLine(parser);
    parser.process(application);

    Settings folders;
    folders.init(QStringLiteral("settings.dat"));
    InstanceGuard guard(folders.getDataFolder());
    if (!guard.take()) {
        qWarning().noquote() << "Can't start more than one instance of the application.";
        return 0;
    }
    qDebug().noquote() << "Application started successfully.";

    QTranslator translator;
    Startup::installTranslation(application, translator);
    QApplication::setFont(Startup::applicationFont());

    // Taken before the window reads the stores, so that a stop during a long start-up saves too.
    Startup::TerminationSignals terminationSignals;

    MainWindow *window = new MainWindow;
    // A restore ends this copy and starts a new one, which must find the guard free.
    window->setRestartProgram([&guard] {
        Startup::startNewCopy(guard, QCoreApplication::arguments());
        QCoreApplication::quit();
    });
    window->show();
    // A signal that came while the window was being made found no event loop to quit.
    const int exitCode = terminationSignals.received() ? 0 : application.exec();
    // The close-time saving runs here, once.
    delete window;
    return exitCode;
}
