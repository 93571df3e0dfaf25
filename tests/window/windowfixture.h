#pragma once

// The main window's test fixture.
//
//   WindowFixture fixture(21140);          // a discovery port of this test binary's own
//   fixture.seedEmptyStores();             // every store file exists, so reading warns of none
//   fixture.writeMachines({WindowFixture::deviceRecord("4000000001", "Box", "127.0.14.2")});
//   MainWindow *window = fixture.open();   // constructed; both timers detached; fake ping
//   fixture.tick();                        // one 25 ms device tick, after pending events
//   fixture.windowTick();                  // one 250 ms window tick
//   fixture.child<QLabel>("label_work_remainingTime");
//   fixture.probe.registry().count;        // the window's own stores, slots and state
//   fixture.close();                       // destroyed: the close-time saving runs
//
// Everything lives in a temporary HOME and XDG folders (TemporaryHome). The timers keep
// running but no longer reach the window, so ticks happen only when a test asks for them. Every
// device slot pings through FakePing, which finds 127.* reachable. MainWindowProbe is the one
// friend of MainWindow: it hands tests the members they read or drive.

#include "../device/fakeping.h"
#include "codes.h"
#include "filedownloader.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <memory>

class DialogNotes;
class DialogUser;
class InfoProgramName;

class MainWindowProbe
{
public:
    // Before a window is made: the port its discovery listener binds.
    static void setDiscoveryPort(quint16 port) { MainWindow::discoveryPort = port; }

    explicit MainWindowProbe(MainWindow *window = nullptr) : w(window) { }
    MainWindow *window() const { return w; }

    // The timers stay, but their timeouts no longer reach the window.
    void detachTimers()
    {
        QObject::disconnect(w->linkTimer, nullptr, w, nullptr);
        QObject::disconnect(w->resizeTimer, nullptr, w, nullptr);
    }
    void deviceTick() { w->veltoLinkTimeout(); }
    void windowTick() { w->resizeTimeout(); }
    QTimer *resizeTimer() const { return w->resizeTimer; }
    QTimer *linkTimer() const { return w->linkTimer; }

    Ui::MainWindow *ui() const { return w->ui; }
    Settings &settings() { return w->appSettings; }
    Presets &generalPresets() { return w->generalPresets; }
    Presets &genuinePresets() { return w->genuinePresets; }
    Clients &clients() { return w->clientStore; }
    Programs &generalPrograms() { return w->generalPrograms; }
    Machines &registry() { return w->registry; }
    BroadcastUDP &discovery() { return w->discovery; }
    Velto &device(int k) { return w->deviceSlots[k]; }
    Sequencer &sequencer(int k) { return w->sequencers[k]; }
    DialogNotes *notesDialog() const { return w->notesDialog; }
    DialogUser *operatorDialog() const { return w->operatorDialog; }

    int currentTab() const { return w->currentTab; }
    QString clientName() const { return w->loadedClient.name; }
    bool clientLoaded() const { return w->clientLoaded; }
    bool &machinesTableDirty() { return w->machinesTableDirty; }
    int &machineRowCursor() { return w->machineRowCursor; }
    QDateTime &machinesRefreshTime() { return w->machinesRefreshTime; }
    int hintCountdown() const { return w->hintCountdown; }
    QWidget *infoWidget() const { return w->infoWidget; }
    QLabel *veltoInfoLabel() const { return w->veltoInfoLabel; }
    QLabel *systemInfoLabel() const { return w->systemInfoLabel; }
    QWidget *hintWidget() const { return w->hintWidget; }
    QLabel *hintLabel() const { return w->hintLabel; }

    void showHint(const QString &text) { w->hintWidgetShow(text); }
    void bindSlots() { w->loadVeltoLinkFromMachines(); }
    int selectedSlot() const { return w->selectedSlot(); }
    const Preset *findPreset(Preset &fallback, const QString &name, int version, int &kind)
    {
        return w->findPreset(fallback, name, version, kind);
    }

    // Client tabs.
    int clientRowCursor() const { return w->clientRowCursor; }
    int historyRowCursor() const { return w->historyRowCursor; }
    bool clientIsNew() const { return w->clientIsNew; }
    bool clientExists() const { return w->clientExists; }

    // Work and device tabs.
    // The program list as the program tabs leave it: the General programs or the loaded
    // client's.
    void showProgramList(bool general)
    {
        w->appSettings.setProgramsGenuine(general);
        w->programListStore = general ? &w->generalPrograms : w->clientStore.history.getPrograms();
    }
    void programToWork(int row) { w->programToWork(row); }
    int workRowCursor() const { return w->workRowCursor; }
    int selectedMachineRow() const { return w->selectedMachineRow(); }

    // Tools tab. The file dialogs answer path and keep what they were last asked.
    struct FileQuestions
    {
        int count = 0;
        bool save = false;
        QString caption;
        QString folder;
        QString filter;
        QString defaultSuffix;
    };
    std::shared_ptr<FileQuestions> answerFileDialogs(const QString &path)
    {
        auto asked = std::make_shared<FileQuestions>();
        w->fileAnswer = [asked, path](const MainWindow::FileQuestion &question) {
            *asked = {asked->count + 1, question.save,   question.caption,
                      question.folder,  question.filter, question.defaultSuffix};
            return path;
        };
        return asked;
    }
    FileDownloader *downloader() const { return w->downloader; }
    Work &savedWork() { return w->savedWork; }
    bool importCSV() { return w->importCSV(); }
    // The preset pages' state, for the downloads that replace the store they show.
    Presets *&presetListStore() { return w->presetListStore; }
    Presets *&presetEditStore() { return w->presetEditStore; }
    int &presetType() { return w->presetType; }
    int &presetRowCursor() { return w->presetRowCursor; }
    bool &presetLoaded() { return w->presetLoaded; }
    bool &presetIsNew() { return w->presetIsNew; }
    bool &presetGranted() { return w->presetGranted; }
    QPair<QString, int> storedPreset() const
    {
        return {w->storedPreset.name, w->storedPreset.version};
    }
    QPair<QString, int> actualPreset() const
    {
        return {w->actualPreset.name, w->actualPreset.version};
    }
    void setStoredPreset(const QString &name, int version) { w->storedPreset = {name, version}; }
    void setActualPreset(const QString &name, int version) { w->actualPreset = {name, version}; }
    void readPreset() { w->readPreset(); }

    // Program and preset tabs.
    Program &editorProgram() { return w->editorProgram; }
    bool programLoaded() const { return w->programLoaded; }
    InfoProgramName *programNameDialog() const { return w->programNameDialog; }

private:
    MainWindow *w;
};

// What the window gave a device object, read from its protected state.
class DeviceSlotState : public Velto
{
public:
    static QString hostOf(const Velto &device) { return device.*(&DeviceSlotState::host); }
    static bool autoConnectOf(const Velto &device)
    {
        return device.*(&DeviceSlotState::autoConnect);
    }
    static Logs *logOf(const Velto &device) { return device.*(&DeviceSlotState::deviceLog); }
    // The link's report that the TCP connection went down.
    static void raiseLinkDisconnected(Velto &device)
    {
        device.*(&DeviceSlotState::eventLinkDisconnected) = true;
    }
};

class WindowFixture
{
public:
    explicit WindowFixture(quint16 discoveryPort)
        : ping({{"127.*", "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.05 ms", "", 0}})
    {
        MainWindowProbe::setDiscoveryPort(discoveryPort);
    }
    ~WindowFixture() { close(); }

    bool isValid() const { return home.isValid() && ping.isValid(); }
    QString dataPath() const { return home.dataPath(); }
    QString dataFile(const QString &name) const { return dataPath() + name; }
    QStringList dataFiles() const
    {
        return QDir(dataPath()).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    }
    void removeDataFiles() const
    {
        for (const QString &name : dataFiles())
            QFile::remove(dataFile(name));
    }

    // Seeding, before open(): each file is written by its own store class.
    void seedEmptyStores()
    {
        writeSettings([](Settings &) {});
        writePresets(QStringLiteral("presets.dat"), {});
        writePresets(QStringLiteral("genpresets.dat"), {});
        writePrograms({});
        writeClients({});
        writeMachines({});
    }
    void writeSettings(const std::function<void(Settings &)> &edit)
    {
        Settings settings;
        settings.init(QStringLiteral("settings.dat"));
        if (QFile::exists(dataFile(QStringLiteral("settings.dat"))))
            settings.readSettings();
        edit(settings);
        settings.saveSettings();
    }
    void writePresets(const QString &fileName, const QList<Preset> &presets)
    {
        Presets store;
        store.initBase(dataFile(fileName));
        saveStore(store, presets);
    }
    void writePrograms(const QList<ProgramInfo> &programs)
    {
        Programs store;
        store.initBase(dataPath());
        saveStore(store, programs);
    }
    void writeClients(const QList<Client> &clients)
    {
        Clients store;
        store.initBase(dataPath());
        saveStore(store, clients);
    }
    // The client's history file with one Notes record per text.
    void writeHistory(const Client &client, const QStringList &noteTexts = {})
    {
        History history;
        history.setFilename(dataPath() + client.getFileNameText());
        for (const QString &text : noteTexts) {
            history.notes.cursor = history.notes.count;
            history.createRecord(RecordType::Notes);
            history.notes.setNoteText(text);
        }
        history.saveBase();
    }
    void writeMachines(const QList<Machine> &records)
    {
        Machines store;
        store.initBase(dataPath());
        saveStore(store, records);
    }

    static Machine deviceRecord(const QString &serial, const QString &nickname,
                                const QString &address, bool autoconnect = false)
    {
        Machine record;
        record.create();
        record.setSNText(serial);
        record.setNiNameText(nickname);
        record.setIPText(address);
        record.setSelectedIPText(address);
        record.setAutoconnect(autoconnect);
        return record;
    }
    static Client client(const QString &name)
    {
        Client record;
        record.create();
        record.setNameText(name);
        return record;
    }
    static Preset preset(const QString &name, int version,
                         const QString &lf = QStringLiteral("5000"))
    {
        Preset record;
        record.create();
        record.setNameText(name);
        record.setVersionInt(version);
        record.setVariableText(lf);
        return record;
    }
    // A program line; without own minutes it follows its preset's work time.
    static Command programLine(const QString &name, int version, int ownMinutes = -61)
    {
        Command line;
        line.create();
        line.setNameText(name);
        line.setVersionInt(version);
        line.setWorkTimeInt(ownMinutes);
        return line;
    }
    static ProgramInfo programOf(const QString &name, int version, const QList<Command> &lines)
    {
        ProgramInfo record;
        record.create();
        record.setNameText(name);
        record.setVersionInt(version);
        record.program.items = lines;
        record.program.count = int(lines.size());
        return record;
    }

    MainWindow *open()
    {
        close();
        window = std::make_unique<MainWindow>();
        probe = MainWindowProbe(window.get());
        probe.detachTimers();
        for (int k = 0; k < MainWindow::deviceSlotCount; ++k)
            probe.device(k).setPingProgram(ping.program());
        return window.get();
    }
    void close()
    {
        window.reset();
        probe = MainWindowProbe();
    }

    // One device tick after the socket and process notifications that are due.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            probe.deviceTick();
        }
    }
    void windowTick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            probe.windowTick();
    }
    // Device ticks, a millisecond apart, until condition holds; false after timeout.
    bool tickUntil(const std::function<bool()> &condition, int timeoutMilliseconds = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMilliseconds) {
            tick();
            if (condition())
                return true;
            QTest::qWait(1);
        }
        return false;
    }

    template<typename T>
    T *child(const char *name) const
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    void switchTab(int index) { probe.ui()->MainPage->setCurrentIndex(index); }

    // Program and preset tabs: a program line names its preset; a negative own time means
    // the line follows its preset's time.
    struct Line
    {
        QString name;
        int version = 0;
        int ownMinutes = -1;
    };
    static ProgramInfo program(const QString &name, int version, const QList<Line> &lines = {})
    {
        QList<Command> commands;
        for (const Line &line : lines) {
            Command command = programLine(line.name, line.version, line.ownMinutes);
            command.setTypeInt(RecordType::Preset);
            commands.append(command);
        }
        return programOf(name, version, commands);
    }
    // The rows of a list Delete and move test over the list "program" or "preset": the list's
    // store holds A, B, C (B open in the editor), the other store X, Y.
    static void addListEditRows(const char *list)
    {
        QTest::addColumn<bool>("otherStore");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("editorOpen");

        const QString prefix = QStringLiteral("pushButton_%1Selection_").arg(QLatin1String(list));
        const QString del = prefix + QStringLiteral("delete");
        const QString up = prefix + QStringLiteral("moveUp");
        const QString down = prefix + QStringLiteral("moveDown");
        const QStringList unchanged{"A.v.1", "B.v.1", "C.v.1"};
        QTest::newRow("delete the open one")
                << false << del << 1 << QStringList{"A.v.1", "C.v.1"} << false;
        QTest::newRow("delete another")
                << false << del << 0 << QStringList{"B.v.1", "C.v.1"} << true;
        QTest::newRow("delete at its row in the other store")
                << true << del << 1 << QStringList{"X.v.1"} << true;
        QTest::newRow("up") << false << up << 2 << QStringList{"A.v.1", "C.v.1", "B.v.1"} << true;
        QTest::newRow("up on the first") << false << up << 0 << unchanged << true;
        QTest::newRow("down") << false << down << 0 << QStringList{"B.v.1", "A.v.1", "C.v.1"}
                              << true;
        QTest::newRow("down on the last") << false << down << 2 << unchanged << true;
    }
    // A run of two one-minute items: the presets Alpha (4400 Hz) and Beta (5500 Hz), the
    // program "Duo" of both, and the client "Anna" with one note, who is returned.
    Client writeDuoRun()
    {
        Preset alpha = preset(QStringLiteral("Alpha"), 1, QStringLiteral("4400"));
        Preset beta = preset(QStringLiteral("Beta"), 1, QStringLiteral("5500"));
        alpha.setWorkTimeText(QStringLiteral("1"));
        beta.setWorkTimeText(QStringLiteral("1"));
        writePresets(QStringLiteral("presets.dat"), {alpha, beta});
        writePrograms({programOf(QStringLiteral("Duo"), 2,
                                 {programLine("Alpha", 1), programLine("Beta", 1)})});
        const Client anna = client(QStringLiteral("Anna"));
        writeClients({anna});
        writeHistory(anna, {QStringLiteral("first visit")});
        return anna;
    }
    // The client's history file with its own presets and programs and no notes.
    void writeClientStores(const Client &client, const QList<Preset> &presets,
                           const QList<ProgramInfo> &programs)
    {
        History history;
        history.setFilename(dataPath() + client.getFileNameText());
        history.presets.items = presets;
        history.presets.count = int(presets.size());
        history.programs.items = programs;
        history.programs.count = int(programs.size());
        history.saveBase();
    }
    // "name.v.version" of each record, and the preset names of a program's lines, in order.
    template<typename Record>
    static QStringList recordNames(const QList<Record> &records)
    {
        QStringList names;
        for (const Record &record : records)
            names.append(record.getNameText() + QStringLiteral(".v.")
                         + QString::number(record.getVersionInt()));
        return names;
    }
    // "name.v.version" of each row of a list whose first two columns are name and version.
    static QStringList shownNames(const QTableWidget *table)
    {
        QStringList names;
        for (int row = 0; row < table->rowCount(); ++row)
            names.append(table->item(row, 0)->text() + QStringLiteral(".v.")
                         + table->item(row, 1)->text());
        return names;
    }
    // What a tool tip shows of its text: Qt takes a text that looks like markup as rich text.
    static QString shownToolTip(const QString &tip)
    {
        QTextDocument document;
        if (Qt::mightBeRichText(tip))
            document.setHtml(tip);
        else
            document.setPlainText(tip);
        return document.toPlainText();
    }
    static QStringList lineNames(const Program &lines)
    {
        QStringList names;
        for (const Command &line : lines.items)
            names.append(line.getNameText());
        return names;
    }
    // What the files hold, read back by the store classes.
    QList<Preset> readPresets(const QString &fileName) const
    {
        Presets store;
        store.initBase(dataFile(fileName));
        store.readBase();
        return store.items;
    }
    QList<ProgramInfo> readPrograms() const
    {
        Programs store;
        store.initBase(dataPath());
        store.readBase();
        return store.items;
    }
    History readHistory(const Client &client) const
    {
        History history;
        history.setFilename(dataPath() + client.getFileNameText());
        history.readBase();
        return history;
    }

    TemporaryHome home;
    FakePing ping;
    std::unique_ptr<MainWindow> window;
    MainWindowProbe probe;

private:
    template<typename Store, typename Record>
    static void saveStore(Store &store, const QList<Record> &records)
    {
        store.items = records;
        store.count = int(records.size());
        store.saveBase();
    }
};

// End to end: an operator's clicks on the shown window. Each is false when the click did not
// do what the operator saw it do.
#include <QAbstractButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

namespace Operator {

inline bool clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    return tabs->currentIndex() == index;
}

inline bool clickRow(QTableWidget *table, int row)
{
    if (row < 0 || row >= table->rowCount() || !table->item(row, 0))
        return false;
    const QRect cell = table->visualItemRect(table->item(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    return table->currentRow() == row;
}

// An enabled button only: a disabled one takes no click.
inline bool click(QAbstractButton *button)
{
    if (!button->isEnabled() || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Replaces what the box holds, as a select-all and typing would.
inline void typeInto(QWidget *box, const QString &text)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

} // namespace Operator

// Long runs in real time: device ticks at the timers' pace, 25 ms apart, with the window tick
// at every tenth, as the running program has them.
class TimerPace
{
public:
    static constexpr int tickMilliseconds = 25;
    static constexpr int ticksPerWindowTick = 10;

    explicit TimerPace(WindowFixture &fixture) : fixture(fixture) { }

    // Until condition holds after a tick; false after timeoutMilliseconds.
    bool runUntil(const std::function<bool()> &condition, int timeoutMilliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMilliseconds) {
            fixture.tick();
            if (++tickCount % ticksPerWindowTick == 0) {
                fixture.windowTick();
                if (afterWindowTick)
                    afterWindowTick();
            }
            if (condition())
                return true;
            QTest::qWait(tickMilliseconds);
        }
        return false;
    }
    int ticks() const { return tickCount; }

    // Looks at the window after each of its ticks, for what one tick shows.
    std::function<void()> afterWindowTick;

private:
    WindowFixture &fixture;
    int tickCount = 0;
};

// Whether lines holds wanted in this order, other lines between them allowed.
inline bool inOrder(const QStringList &lines, const QStringList &wanted)
{
    qsizetype from = 0;
    for (const QString &line : wanted) {
        from = lines.indexOf(line, from);
        if (from < 0)
            return false;
        ++from;
    }
    return true;
}
