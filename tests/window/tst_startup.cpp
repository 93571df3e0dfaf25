// main's road from the guard to the end of the window, run in this process: every end of the
// window (the close button, a termination signal, a restore) takes the edits in progress into
// the close-time saving, and a restore hands the data folder to a new copy only once that
// saving is done, or goes on itself when no new copy can be started.

#include "instanceguard.h"
#include "mainwindow_p.h"
#include "startup.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <csignal>
#include <sys/stat.h>

namespace {

constexpr quint16 discoveryPort = 21196;
const QString startingLine = QStringLiteral("Starting a new copy of the application:");
// The close-time saving's own writes; the Tools tab, where a restore starts, saves nothing.
const QStringList closingSaveLines = {QStringLiteral("saveBase machines"),
                                      QStringLiteral("saveSettings")};

// How the window is ended: 0 is the close button, any other number that signal.
int closeButton = 0;

// What was being typed when the window ended.
enum Edit { DeviceAddress, ProgramLineTime, PresetWorkTime, ClientName };

// Each data file's inode: a save writes a new file and renames it over the old one.
QMap<QString, qulonglong> fileIdentities(const QString &folder)
{
    QMap<QString, qulonglong> identities;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files)) {
        struct stat status = {};
        if (::stat(QFile::encodeName(folder + name).constData(), &status) == 0)
            identities.insert(name, qulonglong(status.st_ino));
    }
    return identities;
}

qsizetype lastLineWith(const QStringList &lines, const QString &text)
{
    for (qsizetype index = lines.size() - 1; index >= 0; --index) {
        if (lines.at(index).contains(text))
            return index;
    }
    return -1;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editInProgressIsSaved_data();
    void editInProgressIsSaved();
    void restoreStartsTheNewCopyAfterTheClosingSave();
    void restoreWhoseNewCopyCannotStartGoesOn();

private:
    // Runs the window as main does, with ending done by drive within the event loop.
    int run(const QStringList &commandLine, const std::function<void(MainWindow &)> &drive);
    // The window as the fixture's windows are: no ticks of its own, the fake ping.
    void prepare(MainWindow &window);
    // A backup of the stores as they are now, taken by a window of the fixture.
    void writeBackup();
    QString backupPath() const { return fixture->home.path() + QStringLiteral("/test.bkp"); }

    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<InstanceGuard> guard;
    // The offscreen platform's word on each shown window's size limits, as often as it comes.
    std::unique_ptr<MessageCatcher> catcher;
};

void TestStartup::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    fixture->seedEmptyStores();
    guard = std::make_unique<InstanceGuard>(fixture->dataPath());
    QVERIFY(guard->take());
    catcher = std::make_unique<MessageCatcher>(QRegularExpression(
            QStringLiteral("\\AThis plugin does not support propagateSizeHints\\(\\)\\z")));
}

void TestStartup::cleanup()
{
    catcher.reset();
    guard.reset();
    fixture.reset();
}

int TestStartup::run(const QStringList &commandLine, const std::function<void(MainWindow &)> &drive)
{
    Startup::TerminationSignals termination;
    if (!termination.isActive())
        return -1;
    return Startup::runWindow(*guard, termination, commandLine, [&](MainWindow &window) {
        prepare(window);
        QTimer::singleShot(0, &window, [&window, drive] { drive(window); });
    });
}

void TestStartup::prepare(MainWindow &window)
{
    MainWindowProbe probe(&window);
    probe.detachTimers();
    for (int k = 0; k < MainWindow::deviceSlotCount; ++k)
        probe.device(k).setPingProgram(fixture->ping.program());
}

void TestStartup::writeBackup()
{
    fixture->open();
    fixture->probe.answerFileDialogs(backupPath());
    fixture->child<QPushButton>("pushButton_backup")->click();
    fixture->close();
    QVERIFY(QFile::exists(backupPath()));
}

void TestStartup::editInProgressIsSaved_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("edit");
    QTest::addColumn<bool>("active");
    const QList<QPair<const char *, int>> endings = {{"close button", closeButton},
                                                     {"SIGTERM", SIGTERM},
                                                     {"SIGINT", SIGINT},
                                                     {"SIGHUP", SIGHUP}};
    const QList<QPair<const char *, Edit>> edits = {// Typed without Return.
                                                    {"device address", DeviceAddress},
                                                    // The cell editor still open.
                                                    {"program line time", ProgramLineTime},
                                                    // Boxes that the saving of their tab reads.
                                                    {"preset work time", PresetWorkTime},
                                                    {"client name", ClientName}};
    for (const auto &[endingName, number] : endings) {
        for (const bool active : {true, false}) {
            // Typed into while another window was active, as keys sent by a tool are, or
            // under a window manager that gives no focus: no loss of focus ever comes.
            const char *window = active ? "window active" : "other window active";
            for (const auto &[editName, edit] : edits)
                QTest::addRow("%s, %s, %s", editName, window, endingName)
                        << number << int(edit) << active;
        }
    }
}

void TestStartup::editInProgressIsSaved()
{
    QFETCH(int, ending);
    QFETCH(int, edit);
    QFETCH(bool, active);
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    fixture->writeClients({anna});
    fixture->writeHistory(anna);
    fixture->writeMachines({WindowFixture::deviceRecord(
            QStringLiteral("4000003001"), QStringLiteral("Box"), QStringLiteral("127.0.30.2"))});
    fixture->writePresets(QStringLiteral("presets.dat"),
                          {WindowFixture::preset(QStringLiteral("Calm"), 1)});
    fixture->writePrograms({WindowFixture::program(QStringLiteral("P"), 1, {{"Calm", 1}})});
    fixture->writeSettings([](Settings &settings) {
        settings.setProgramsGenuine(true);
        settings.setPresetsGenuine(PresetType::General);
    });
    const QString typedText = edit == DeviceAddress ? QStringLiteral("127.0.30.9")
            : edit == ClientName                    ? QStringLiteral("Anna Berg")
                                                    : QStringLiteral("12");

    QWidget other;
    bool typed = false;
    const int exitCode = run({}, [&](MainWindow &window) {
        QWidget *activated = active ? static_cast<QWidget *>(&window) : &other;
        activated->show();
        activated->activateWindow();
        if (!QTest::qWaitForWindowActive(activated))
            return;
        Ui::MainWindow *ui = MainWindowProbe(&window).ui();
        QWidget *box = nullptr;
        switch (edit) {
        case DeviceAddress:
            ui->MainPage->setCurrentIndex(MainTab::Devices);
            box = ui->lineEdit_MachineDirectIP;
            break;
        case ProgramLineTime: {
            ui->MainPage->setCurrentIndex(MainTab::Programs);
            ui->tableWidget_programSelection->selectRow(0);
            ui->pushButton_programSelection_edit->click();
            QTableWidget *table = ui->tableWidget_program;
            table->editItem(table->item(0, 4));
            box = window.focusWidget();
            if (!box || box->parentWidget() != table->viewport())
                return;
            break;
        }
        case PresetWorkTime:
            ui->MainPage->setCurrentIndex(MainTab::Presets);
            ui->tableWidget_presetSelection->selectRow(0);
            ui->pushButton_presetSelection_edit->click();
            box = ui->lineEdit_preset_workTime;
            break;
        case ClientName:
            ui->MainPage->setCurrentIndex(MainTab::Client);
            box = ui->lineEdit_client_name;
            break;
        }
        box->setFocus();
        if (window.focusWidget() != box || box->hasFocus() != active)
            return;
        Operator::typeInto(box, typedText);
        typed = true;
        if (ending == closeButton) {
            window.close();
            // The last window: the event loop ends.
            other.close();
        } else {
            ::raise(ending);
        }
    });
    QCOMPARE(exitCode, 0);
    QVERIFY(typed);

    switch (edit) {
    case DeviceAddress: {
        Machines stored;
        stored.initBase(fixture->dataPath());
        QVERIFY(stored.readBase());
        QCOMPARE(stored.count, 1);
        QCOMPARE(stored.items.at(0).getSelectedIPText(), typedText);
        break;
    }
    case ProgramLineTime: {
        const QList<ProgramInfo> programs = fixture->readPrograms();
        QCOMPARE(programs.size(), 1);
        QCOMPARE(programs.at(0).program.items.at(0).getWorkTimeInt(), 12);
        break;
    }
    case PresetWorkTime: {
        const QList<Preset> presets = fixture->readPresets(QStringLiteral("presets.dat"));
        QCOMPARE(presets.size(), 1);
        QCOMPARE(presets.at(0).getWorkTimeText(), typedText);
        break;
    }
    case ClientName: {
        Clients stored;
        stored.initBase(fixture->dataPath());
        QVERIFY(stored.readBase());
        QCOMPARE(stored.count, 1);
        QCOMPARE(stored.items.at(0).getNameText(), typedText);
        break;
    }
    }
}

void TestStartup::restoreStartsTheNewCopyAfterTheClosingSave()
{
    writeBackup();
    // The new copy notes what it finds the moment it starts: whether the data folder is still
    // held, and which file each data file is.
    const QString found = fixture->home.path() + QStringLiteral("/found");
    const QString newCopy = fixture->home.path() + QStringLiteral("/newcopy");
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "cd '%1' || exit 1\n"
                                          "if [ -e '%2' ]; then echo held; else echo free; fi"
                                          " > '%3.lock'\n"
                                          "stat -c '%n %i' *.dat > '%3.files'\n"
                                          "touch '%3.done'\n")
                                   .arg(fixture->dataPath(), guard->path(), found);
    QVERIFY(writeFileBytes(newCopy, script.toUtf8()));
    QVERIFY(QFile::setPermissions(newCopy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    int windows = 0;
    const int exitCode = run({newCopy}, [&](MainWindow &window) {
        ++windows;
        MainWindowProbe(&window).answerFileDialogs(backupPath());
        MainWindowProbe(&window).ui()->MainPage->setCurrentIndex(MainTab::Tools);
        catcher->clear();
        MainWindowProbe(&window).ui()->pushButton_restore->click();
    });
    QCOMPARE(exitCode, 0);
    QCOMPARE(windows, 1);
    QVERIFY(!guard->isHeld());

    // The close-time saving came first, then the start.
    const QStringList lines = catcher->lines();
    const qsizetype startedAt = lastLineWith(lines, startingLine);
    QVERIFY2(startedAt >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    for (const QString &save : closingSaveLines) {
        const qsizetype savedAt = lastLineWith(lines, save);
        QVERIFY2(savedAt >= 0 && savedAt < startedAt, qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // What the new copy found: the data folder free, and every data file as it is now, so
    // that this copy wrote none of them after the new one had started.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(found + QStringLiteral(".done")); }));
    QCOMPARE(readFileBytes(found + QStringLiteral(".lock")), QByteArray("free\n"));
    QMap<QString, qulonglong> atStart;
    for (const QByteArray &line : readFileBytes(found + QStringLiteral(".files")).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            atStart.insert(QString::fromUtf8(parts.at(0)), parts.at(1).toULongLong());
    }
    QVERIFY(atStart.contains(QStringLiteral("machines.dat")));
    QVERIFY(atStart.contains(QStringLiteral("settings.dat")));
    QCOMPARE(fileIdentities(fixture->dataPath()), atStart);
}

void TestStartup::restoreWhoseNewCopyCannotStartGoesOn()
{
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    const Client bob = WindowFixture::client(QStringLiteral("Bob"));
    fixture->writeClients({anna});
    fixture->writeHistory(anna);
    writeBackup();
    fixture->writeClients({bob});
    fixture->writeHistory(bob);
    const QString missing = fixture->home.path() + QStringLiteral("/gone/quorimatics");
    QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("Couldn't start a new copy of the application: ") + missing));

    QStringList shownClients;
    QString told;
    bool heldAgain = false;
    int windows = 0;
    const int exitCode = run({missing}, [&](MainWindow &window) {
        MainWindowProbe probe(&window);
        ++windows;
        shownClients.append(probe.clientName());
        if (windows == 1) {
            probe.answerFileDialogs(backupPath());
            probe.ui()->MainPage->setCurrentIndex(MainTab::Tools);
            probe.ui()->pushButton_restore->click();
            return;
        }
        // The copy goes on, on the restored files, and says what to do.
        heldAgain = guard->isHeld();
        if (const QMessageBox *box = window.findChild<QMessageBox *>())
            told = box->isVisible() ? box->text() : QString();
        window.close();
    });
    QCOMPARE(exitCode, 0);
    QCOMPARE(windows, 2);
    QCOMPARE(shownClients, (QStringList{QStringLiteral("Bob"), QStringLiteral("Anna")}));
    QVERIFY(heldAgain);
    QVERIFY2(told.contains(missing) && told.contains(QStringLiteral("start the program again")),
             qPrintable(told));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
