#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class InstanceGuard;
class MainWindow;
class QApplication;
class QCommandLineParser;
class QFont;
class QSocketNotifier;
class QTranslator;

// What main sets up before the window (the identity, the command line, the single-instance
// guard, the translation and the font) and the window's run up to the hand-over to a new copy.
namespace Startup {

class TerminationSignals;

// The application's name and version text.
void setIdentity();
// The help and version options and the positional "file".
void setUpCommandLine(QCommandLineParser &parser);
// Whether the command line asks for the help or the version text and holds no other option,
// so that a core application can print them without a display.
bool asksForText(int argc, char **argv);

// Hands over to a new copy of the program: releases guard first, so that the new copy is not
// refused, then starts commandLine's first entry, detached, with the whole of commandLine as its
// arguments. False, with a warning, when it could not be started.
bool startNewCopy(InstanceGuard &guard, const QStringList &commandLine, qint64 *pid = nullptr);

// Shows the main window and runs the event loop until it ends; the window's destruction runs
// its close-time saving. After a restore, only then is the data folder handed to a new copy
// started with commandLine, so that two copies never write it at once. When that copy cannot
// be started, this one goes on with a window built from the restored files and tells the
// operator. Tests reach each window through shown, called once it is shown.
int runWindow(InstanceGuard &guard, const TerminationSignals &termination,
              const QStringList &commandLine, const std::function<void(MainWindow &)> &shown = {});

// Installs the first translation found for the user's languages; false when none is found.
bool installTranslation(QApplication &application, QTranslator &translator);

// "Arial", 13 points, with metric-compatible fallbacks where Arial is not installed.
QFont applicationFont();

// Ends the application's event loop on SIGTERM, SIGINT and SIGHUP, so that a stop by the
// system or a closed terminal saves the stores as closing the window does. The handler only
// writes the signal's number into a socket pair; the GUI thread reads it and quits. Later
// signals, during the saving, change nothing. One object at a time; it keeps the handlers
// until it is destroyed.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False, with a warning, when the handlers could not be set up.
    bool isActive() const { return notifier != nullptr; }
    // A signal was taken; when that happened before the event loop ran, quitting it did
    // nothing, and main must not start it.
    bool received() const { return signalNumber != 0; }
    int receivedSignal() const { return signalNumber; }

private:
    void takeSignals();

    QSocketNotifier *notifier = nullptr;
    int signalNumber = 0;
};

} // namespace Startup
