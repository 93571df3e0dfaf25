/*
 * Takes the pictures in one fixed sequence: seed the folder, open the window, connect the
 * simulated devices, start a run, then walk through tabs and dialogs. The steps build on each
 * other through the shared fixture, so their order in run() is part of the logic. Waiting is done
 * by tickUntil, which drives device and window ticks until a condition holds or real time runs
 * out. Pictures pass through save, which settles the window, reduces the colours and records the
 * path.
 */
#include "windowgallery.h"

#include "aboutdialog.h"
#include "dialognotes.h"
#include "dialoguser.h"
#include "galleryseed.h"
#include "infoprogramname.h"
#include "mainwindow_p.h"
#include "paletteimage.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The window tick comes every tenth device tick, as 250 ms to 25 ms.
constexpr int ticksPerWindowTick = 10;
// Driven time per device tick while the run goes on: a minute of the run in 12 ticks.
constexpr double runSecondsPerTick = 5.0;
// The second item of the run is this far along in the pictures.
constexpr int shownProgress = 40;
// Counted from zero, so the fifth column.
constexpr int machineStatusColumn = 4;

// Indexed by the MainTab value and used in the file names: tab 8 becomes tab8-tools.
const char *const tabNames[] = {"clients", "client", "programs", "program", "presets",
                                "preset",  "work",   "devices",  "tools"};
// Catches a missing or surplus name, but not two names in the wrong order.
static_assert(std::size(tabNames) == MainTab::Tools + 1);

// Serial and warm-up time are set before the device listens, so they hold from the first
// connection. Listening fails if the address is not free.
bool listen(VeltoSimulator &device, const GallerySeed::Device &seed)
{
    device.setSerialNumber(seed.serial.toUInt());
    device.setWarmUpMilliseconds(100);
    if (!device.listen(QHostAddress(seed.address))) {
        qWarning().noquote() << "no simulated device on" << seed.address;
        return false;
    }
    return true;
}

// Both devices connected, and their records filled in from an announcement.
bool bothConnected(MainWindowProbe &probe)
{
    for (int k = 0; k < 2; ++k) {
        // The same index is used for the live device and its stored record. A type of 0 means that
        // no announcement has filled in the record yet.
        const Velto &device = probe.device(k);
        if (!device.connected || !device.tcpConnected || probe.registry().items.at(k).getType() == 0)
            return false;
    }
    return true;
}

template<typename Dialog>
Dialog *topLevel()
{
    // Hidden widgets are in this list too. The first match is returned, still owned elsewhere, or
    // null if there is none.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<Dialog *>(widget))
            return dialog;
    }
    return nullptr;
}

} // namespace

// The fixture gets the same port that startDevices announces on; with different ports the window
// would not hear the devices.
WindowGallery::WindowGallery(const QDir &folder, quint16 discoveryPort, const QSize &windowSize)
    : folder(folder), windowSize(windowSize), discoveryPort(discoveryPort), fixture(discoveryPort)
{ }

// The chain stops at the first step that fails. The run has to start before showReadyDevice, which
// waits for the first device to transmit.
bool WindowGallery::run()
{
    if (!fixture.isValid()) {
        qWarning().noquote() << "no temporary home";
        return false;
    }
    GallerySeed::writeDataFolder(fixture);
    // The client tabs show the history as it was before the run, with notes of every kind.
    return openWindow() && startDevices() && connectDevices()
            && shootTabs(MainTab::Clients, MainTab::Client) && startRun() && showReadyDevice()
            && shootTabs(MainTab::Programs, MainTab::Tools) && shootDialogs();
}

// Both devices listen before either announces itself, so that a connection made in answer to an
// announcement finds an open port.
bool WindowGallery::startDevices()
{
    runningDevice = std::make_unique<VeltoSimulator>();
    readyDevice = std::make_unique<VeltoSimulator>();
    // The announcements fill in the records' type, MAC and addresses, as on a network; the
    // window listens by now.
    return listen(*runningDevice, GallerySeed::runningDevice())
            && listen(*readyDevice, GallerySeed::readyDevice())
            && runningDevice->startAnnouncing(false, discoveryPort)
            && readyDevice->startAnnouncing(false, discoveryPort);
}

bool WindowGallery::openWindow()
{
    MainWindow *window = fixture.open();
    window->resize(windowSize);
    window->show();
    settle();
    return window->isVisible();
}

bool WindowGallery::connectDevices()
{
    if (!tickUntil([this] { return bothConnected(fixture.probe); }, 30000)) {
        qWarning().noquote() << "the simulated devices did not connect";
        return false;
    }
    // From here the first sequencer takes its time from the driven clock, which startRun moves on.
    // The second one is left as it is.
    fixture.probe.sequencer(0).setClock(&clock);
    return true;
}

bool WindowGallery::startRun()
{
    fixture.switchTab(MainTab::Programs);
    if (!clickOnRow("tableWidget_programSelection", GallerySeed::runProgramRow,
                    "pushButton_programSelection_toWork"))
        return false;
    // Lets the window update its buttons before Start is checked.
    fixture.windowTick();
    auto *start = fixture.child<QPushButton>("pushButton_work_start");
    if (!start->isEnabled()) {
        qWarning().noquote() << "Start is not offered for the work list";
        return false;
    }
    start->click();
    Sequencer &sequencer = fixture.probe.sequencer(0);
    const bool along = tickUntil(
            [&] {
                // The condition also moves the clock, which works because tickUntil calls it once
                // per device tick. The first line, 6 minutes, takes 360 / 5 = 72 ticks. No later
                // step here advances the clock, so the run stays near this point for the remaining
                // pictures.
                clock.advanceSeconds(runSecondsPerTick);
                return sequencer.getCursor() == 1 && sequencer.getProgress(1) >= shownProgress;
            },
            60000);
    if (!along)
        qWarning().noquote() << "the run did not get along";
    return along;
}

// The device table shows a status for a device once it was the selected one.
bool WindowGallery::showReadyDevice()
{
    fixture.switchTab(MainTab::Devices);
    auto *table = fixture.child<QTableWidget>("tableWidget_machinesSelection");
    const auto shows = [table](int row, const QString &status) {
        // A cell without an item gives null, which counts as not showing the status yet.
        const QTableWidgetItem *cell = table->item(row, machineStatusColumn);
        return cell && cell->text() == status;
    };
    table->selectRow(1);
    const bool ready = tickUntil([&] { return shows(1, QStringLiteral("Ready")); }, 5000);
    // The running device comes second, so that its row is the one left selected for the pictures
    // that follow.
    table->selectRow(0);
    const bool transmitting = tickUntil([&] { return shows(0, QStringLiteral("Transmitting")); },
                                        5000);
    if (!ready || !transmitting)
        qWarning().noquote() << "the device table does not show both devices' status";
    return ready && transmitting;
}

// Both ends are included. A failed picture clears ok but does not stop the loop, so the other tabs
// are still written.
bool WindowGallery::shootTabs(int first, int last)
{
    bool ok = true;
    for (int tab = first; tab <= last; ++tab) {
        const QString name = QStringLiteral("tab%1-%2").arg(tab).arg(tabNames[tab]);
        // The two editor tabs show a record only after it was opened from its list, so the list
        // tab comes first and its edit button is clicked.
        if (tab == MainTab::Program) {
            fixture.switchTab(MainTab::Programs);
            ok &= clickOnRow("tableWidget_programSelection", GallerySeed::runProgramRow,
                             "pushButton_programSelection_edit");
        } else if (tab == MainTab::Preset) {
            fixture.switchTab(MainTab::Presets);
            ok &= clickOnRow("tableWidget_presetSelection", GallerySeed::editedPresetRow,
                             "pushButton_presetSelection_edit");
        }
        ok &= shootTab(tab, name);
    }
    return ok;
}

bool WindowGallery::shootDialogs()
{
    bool ok = true;
    fixture.switchTab(MainTab::Tools);
    fixture.child<QPushButton>("pushButton_about")->click();
    AboutDialog *about = topLevel<AboutDialog>();
    ok &= about && shoot(about, QStringLiteral("dialog-about"));

    InfoProgramName *programName = fixture.probe.programNameDialog();
    programName->show();
    ok &= shoot(programName, QStringLiteral("dialog-programname"));

    fixture.switchTab(MainTab::Client);
    QTableWidget *history = fixture.child<QTableWidget>("tableWidget_clientHistory");
    // The note is looked up by its text, as its row may have moved since the run began. The &&
    // below keeps first() from being called on an empty result.
    const auto found = history->findItems(GallerySeed::dialogNoteText(), Qt::MatchExactly);
    ok &= !found.isEmpty()
            && clickOnRow("tableWidget_clientHistory", found.first()->row(),
                          "pushButton_history_edit")
            && shoot(fixture.probe.notesDialog(), QStringLiteral("dialog-notes"));

    fixture.probe.ui()->actionUser->trigger();
    ok &= shoot(fixture.probe.operatorDialog(), QStringLiteral("dialog-operator"));
    return ok;
}

// The timeout is real time, not the driven clock. The condition is checked after a tick, so at
// least one tick passes before success.
bool WindowGallery::tickUntil(const std::function<bool()> &condition, int timeoutMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMilliseconds) {
        fixture.tick();
        // The counter is a member and is not reset, so the rhythm of one window tick in ten
        // carries over from one wait to the next.
        if (++ticks % ticksPerWindowTick == 0)
            fixture.windowTick();
        if (condition())
            return true;
        // Runs the event loop, without which the sockets and timers of the simulated devices would
        // not be served.
        QTest::qWait(1);
    }
    return false;
}

// A window tick sizes the visible table; the events it leaves lay out and paint.
void WindowGallery::settle()
{
    fixture.windowTick();
    QApplication::processEvents();
}

// Hides the dialog even if saving failed, so that it is not left open for the next picture.
bool WindowGallery::shoot(QWidget *widget, const QString &name)
{
    widget->show();
    const bool saved = save(widget, name);
    widget->hide();
    return saved;
}

bool WindowGallery::shootTab(int tab, const QString &name)
{
    fixture.switchTab(tab);
    // The main window stays shown for the next tab.
    return save(fixture.window.get(), name);
}

bool WindowGallery::save(QWidget *widget, const QString &name)
{
    // Without this the grab could show a layout or table from before the last change.
    settle();
    const QImage image = toPaletteImage(widget->grab().toImage());
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    // For PNG, quality 0 means the strongest compression; the pixels stay the same.
    if (!image.save(path, "PNG", 0)) {
        qWarning().noquote() << "could not write" << path;
        return false;
    }
    // Reached only after a successful write, so written() lists no failed picture.
    pictures.append(path);
    return true;
}

// Selects first, because the button acts on the selected row. The row count is checked beforehand,
// so a missing row is reported and nothing is clicked.
bool WindowGallery::clickOnRow(const char *table, int row, const char *button)
{
    auto *list = fixture.child<QTableWidget>(table);
    if (row >= list->rowCount()) {
        qWarning().noquote() << table << "has no row" << row;
        return false;
    }
    list->selectRow(row);
    fixture.child<QPushButton>(button)->click();
    settle();
    return true;
}
