#include "instanceguard.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QFont>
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
        if (guard.heldElsewhere()) {
            qWarning().noquote() << "Can't start more than one instance of the application.";
            return 0;
        }
        // Not another copy: a data folder that cannot be written, which no store could be
        // saved to either.
        qWarning().noquote() << "Couldn't lock the data folder:" << guard.path();
        return 1;
    }
    qDebug().noquote() << "Application started successfully.";

    QTranslator translator;
    Startup::installTranslation(application, translator);
    QApplication::setFont(Startup::applicationFont());

    // Taken before the window reads the stores, so that a stop during a long start-up saves too.
    Startup::TerminationSignals terminationSignals;

    // A restore ends this window; a new copy then finds the data folder free.
    return Startup::runWindow(guard, terminationSignals, QCoreApplication::arguments());
}
