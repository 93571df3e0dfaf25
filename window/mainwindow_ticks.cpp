// The 25 ms device tick with the slot binding and the selected device, and the 250 ms window
// tick with the info bar, the hint pop-up and the sizing of the visible table.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialognotes.h"
#include "mainwindow_p.h"

#include <QCursor>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <iterator>
#include <utility>

namespace {

constexpr int windowTickMilliseconds = 250;
constexpr int hintTicks = 20;
constexpr int startingMessageTicks = 10;
constexpr int maxOperatorNameLength = 30;
// How long a close waits at most for the stops to leave for the links.
constexpr int closeWaitMilliseconds = 2000;

bool isSlot(int k)
{
    return k >= 0 && k < MainWindow::deviceSlotCount;
}

// The device events in the order they are asked for; a later event's text replaces an
// earlier one's.
struct DeviceEvent
{
    bool (Velto::*test)();
    const char *text;
};
const DeviceEvent deviceEvents[] = {
        {&Velto::testFlagSatusTryConnect, "Try To Connect"},
        {&Velto::testFlagSatusConnecting, "Connecting"},
        {&Velto::testFlagSatusConnected, "Connected"},
        {&Velto::testFlagStatusDisconnected, "Disconnected"},
        {&Velto::testFlagSatusReady, "Ready"},
        {&Velto::testFlagSatusWarming, "WARMING"},
        {&Velto::testFlagSatusOnAir, "TRANSMITTING"},
};
static_assert(std::size(deviceEvents) == 7);
constexpr int disconnectedEvent = 3;

} // namespace

QList<int> workTableColumnWidths(int tableWidth)
{
    const bool wide = tableWidth > 1039;
    const int name = wide ? (tableWidth - 440) / 2 : 300;
    const int notes = wide ? tableWidth - 440 - name : 300;
    return {90, name, notes, 90, 80, 80, 80};
}

QList<int> machinesTableColumnWidths(int groupWidth)
{
    return {qMax(groupWidth - 735, 100), 60, 90, 140, 150, 60, 170};
}

QList<int> logTableColumnWidths(int groupWidth)
{
    return {210, groupWidth - 275};
}

QString operatorNameFromSerial(const QString &serial)
{
    // The serial comes from a datagram anyone on the network may send.
    QString name;
    int characters = 0;
    for (const char32_t character : serial.toUcs4()) {
        if (characters == maxOperatorNameLength)
            break;
        if (!QChar::isPrint(character))
            continue;
        name += QString::fromUcs4(&character, 1);
        ++characters;
    }
    return name;
}

// ---------------------------------------------------------------------------------------
// The 25 ms device tick

void MainWindow::veltoLinkTimeout()
{
    readAnnouncements();
    tickDeviceSlots();
    refreshSelectedDevice();
    // After the selection step, so that the Work tab shows the status that ended the run.
    showRunsEndedOffAir();
}

void MainWindow::readAnnouncements()
{
    while (discovery.readSocketUDP()) {
        // Datagrams without the announcement's tag are read and dropped.
        if (discovery.isAnnouncement())
            mergeAnnouncement(discovery.getReceivedMachine());
    }
}

bool registerAnnouncement(Machines &registry, const Machine &received, int slotCount)
{
    // Exact, case-sensitive serial and version 0; the last match becomes current.
    const bool known = registry.findItem(received.getSNText(), 0) > 0;
    if (!known) {
        registry.create(slotCount);
        registry.setMachine(true, received);
        registry.setAutoconnect(true);
    }
    if (registry.getStatusChanged())
        registry.setMachine(false, received);
    registry.setLastConnected();
    return !known;
}

void MainWindow::mergeAnnouncement(const Machine &received)
{
    const int recordsBefore = registry.count;
    const quint64 rowRecord = rowRecordId();
    machinesTableDirty = true;
    if (!registerAnnouncement(registry, received, deviceSlotCount)) {
        takeAnnouncedStatus(received);
        return;
    }
    // The binding leaves the registry's cursor on the new record.
    loadVeltoLinkFromMachines();
    takeAnnouncedStatus(received);
    if (recordsBefore == 0 && appSettings.operatorRecord.getNameText() == QLatin1String("noname")) {
        const QString name = operatorNameFromSerial(registry.getSNText());
        if (!name.isEmpty())
            appSettings.operatorRecord.setNameText(name);
    }
    followRowRecord(rowRecord);
}

void MainWindow::takeAnnouncedStatus(const Machine &received)
{
    // The registry's cursor is on the announced record; only its own device object hears it.
    const int k = registry.getIndexTable();
    if (isSlot(k) && slotBindings[k].bound && slotBindings[k].serial == received.getSNText())
        deviceSlots[k].setAnnouncedStatus(received.getMachineStatusInt());
}

void MainWindow::tickDeviceSlots()
{
    const int bound = qMin(registry.count, deviceSlotCount);
    for (int row = 0; row < bound; ++row) {
        registry.cursor = row;
        const int k = registry.getIndexTable();
        if (!isSlot(k))
            continue;
        Velto &device = deviceSlots[k];
        if (device.testFlagReadyPacket())
            device.readSocketTCP();
        device.pollMState100ms();
        sequencers[k].poolState100ms();
    }
}

void MainWindow::refreshSelectedDevice()
{
    const int row = selectedMachineRow();
    if (row < 0)
        return;
    registry.selectItem(row);
    const int k = registry.getIndexTable();
    if (!isSlot(k))
        return;
    Velto &device = deviceSlots[k];
    if (device.testStatusUpdated()) {
        ui->label_work_remainingTime->setText(device.getTimeToEndText());
        machinesTableDirty = true;
    }
    // The device's own decimal serial replaces the announced one. The record stays the one
    // the slot is bound to, so the next binding must not take it for another and drop its link.
    if (device.testConfigUpdated()) {
        registry.setSNText(device.getSernumText());
        slotBindings[k].serial = registry.getSNText();
    }
    device.testLivetimeUpdated();
    registry.getWork(row);
    updateProgramToWorkButtons(sequencers[k].transmitting);
}

void MainWindow::showRunsEndedOffAir()
{
    const int bound = qMin(registry.count, deviceSlotCount);
    for (int row = 0; row < bound; ++row) {
        const Machine &record = registry.items.at(row);
        const int k = record.getIndexTable();
        if (!isSlot(k) || !sequencers[k].testRunEndedOffAir())
            continue;
        hintWidgetShow(tr("Velto %1: HV off, the device left the air and the run was stopped")
                               .arg(record.getNiNameText()));
        if (currentTab == MainTab::Work && k == selectedSlot())
            updateWorkTableSize();
    }
}

void MainWindow::updateProgramToWorkButtons(bool transmitting)
{
    if (transmitting) {
        ui->pushButton_program_programToWork->setEnabled(false);
        ui->pushButton_programSelection_toWork->setEnabled(false);
        return;
    }
    ui->pushButton_program_programToWork->setEnabled(true);
    const bool general = ui->radioButton_programGenuine->isChecked();
    const bool namedClient = ui->radioButton_programClient->isChecked()
            && !ui->lineEdit_client_name->text().isEmpty();
    ui->pushButton_programSelection_toWork->setEnabled(general || namedClient);
}

int MainWindow::getMachineRowCursor() const
{
    return qBound(0, machineRowCursor, deviceSlotCount - 1);
}

int MainWindow::selectedMachineRow() const
{
    if (registry.count == 0)
        return -1;
    const int row = getMachineRowCursor();
    return row < registry.count ? row : 0;
}

int MainWindow::selectedSlot() const
{
    const int row = selectedMachineRow();
    if (row < 0)
        return -1;
    const int k = registry.items.at(row).getIndexTable();
    return isSlot(k) ? k : -1;
}

// ---------------------------------------------------------------------------------------
// Slot binding

bool MainWindow::loadVeltoLinkFromMachines()
{
    const int remembered = registry.cursor;
    bool bound[deviceSlotCount] = {};
    const int served = qMin(registry.count, deviceSlotCount);
    for (int row = 0; row < served; ++row) {
        Machine &record = registry.items[row];
        const int k = record.getIndexTable();
        if (!isSlot(k) || bound[k])
            continue;
        bound[k] = true;
        bindSlot(k, record);
    }
    for (int k = 0; k < deviceSlotCount; ++k) {
        if (!bound[k])
            releaseSlot(k);
    }
    registry.cursor = qBound(0, remembered, registry.count);
    return true;
}

void MainWindow::bindSlot(int k, Machine &record)
{
    Velto &device = deviceSlots[k];
    Sequencer &sequencer = sequencers[k];
    SlotBinding &binding = slotBindings[k];
    const QString serial = record.getSNText();
    const QString address = record.getIPText();
    // The same record at the same address keeps its link and its run.
    const bool unchanged = binding.bound && binding.serial == serial && binding.address == address;
    if (!unchanged) {
        // The old link first: it still carries the followed run's stop.
        dropLink(k);
        device.setTCPIP(address, devicePort);
        binding = {true, serial, address};
        if (stopsOwed.remove(serial))
            device.setStopTransmit();
    }
    device.setAutoConnect(record.getAutoconnect());
    // The list may have moved in memory since the last binding, so the log is given anew.
    device.setLogs(record.getLogs());
    sequencer.device = &device;
}

void MainWindow::releaseSlot(int k)
{
    if (!slotBindings[k].bound)
        return;
    // Its record is gone or no longer served: the slot must not keep its link nor write into
    // the record's log.
    dropLink(k);
    deviceSlots[k].setLogs(nullptr);
    slotBindings[k] = SlotBinding();
}

void MainWindow::dropLink(int k)
{
    Velto &device = deviceSlots[k];
    // The stop sent here is logged, and the log the device object holds may be gone or moved
    // with the list: it is given the old record's log again, or none when that record is gone.
    device.setLogs(boundRecordLogs(k));
    sequencers[k].device = &device;
    if (!leaveRecord(device, sequencers[k]))
        stopsOwed.insert(slotBindings[k].serial);
}

Logs *MainWindow::boundRecordLogs(int k)
{
    const SlotBinding &binding = slotBindings[k];
    if (!binding.bound)
        return nullptr;
    for (int row = 0; row < registry.count; ++row) {
        Machine &record = registry.items[row];
        if (record.getIndexTable() == k && record.getSNText() == binding.serial)
            return record.getLogs();
    }
    return nullptr;
}

void MainWindow::stopRunsBeforeClose()
{
    // No tick may start anything new while the stops go out, nor refill a box whose typed text
    // the close-time saving is still to take.
    linkTimer->stop();
    resizeTimer->stop();
    // Named by address where a slot serves them, by serial where none does any more.
    QStringList unsent = stopsOwed.values();
    for (int k = 0; k < deviceSlotCount; ++k) {
        // The stop is logged into the record the slot serves.
        deviceSlots[k].setLogs(boundRecordLogs(k));
        if (!stopFollowedRun(deviceSlots[k], sequencers[k]))
            unsent.append(slotBindings[k].address);
    }
    for (const QString &device : std::as_const(unsent))
        qCWarning(windowLog).noquote()
                << "Velto" << device
                << ": the link is down, the stop could not be sent at the close";
    waitForLinksWritten(closeWaitMilliseconds);
}

void MainWindow::waitForLinksWritten(int milliseconds)
{
    const auto unwritten = [this] {
        qint64 bytes = 0;
        for (Velto &device : deviceSlots) {
            device.flushSocketTCP();
            bytes += device.unwrittenBytes();
        }
        return bytes;
    };
    if (unwritten() == 0)
        return;
    // The sockets write from the event loop, so it runs while the window waits for them.
    QEventLoop loop;
    QTimer poll;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (unwritten() == 0)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    if (unwritten() > 0)
        qCWarning(windowLog) << "Not every stop was written to its link before the close";
}

// ---------------------------------------------------------------------------------------
// The 250 ms window tick

void MainWindow::resizeTimeout()
{
    resizeTimer->stop();
    if (hintCountdown > 0) {
        if (hintCountdown == 2)
            hintWidget->close();
        --hintCountdown;
    }
    systemInfoPool();
    veltoInfoPool();
    notesPoll();
    sizeVisibleTable();
    resizeTimer->start(windowTickMilliseconds);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The sizing follows 250 ms after the last size change.
    if (resizeTimer) {
        resizeTimer->stop();
        resizeTimer->start(windowTickMilliseconds);
    }
    if (infoWidget) {
        infoWidget->setFixedWidth(width());
        infoWidget->move(0, height() - infoWidget->height());
    }
}

void MainWindow::notesPoll()
{
    if (!notesDialog->testUpdateParent())
        return;
    // The note the dialog was filled from, wherever it stands now: notes may have been added,
    // moved or deleted since, or the history read again.
    const DialogNote edited = std::exchange(notesDialogNote, DialogNote());
    Notes &notes = clientStore.history.notes;
    const bool sameClient = clientLoaded && edited.clientFile == loadedClient.file;
    const int index = sameClient ? noteIndex(notes, edited.noteId) : -1;
    if (index < 0) {
        qCWarning(windowLog) << "The note of the notes dialog is gone: its text is not stored";
        return;
    }
    Note &note = notes.items[index];
    note.setNoteText(notesDialog->getNotes());
    note.setColorInt(notesDialog->getColor());
    saveLoadedHistory();
    updateHistoryTable();
}

void MainWindow::sizeVisibleTable()
{
    switch (currentTab) {
    case MainTab::Clients:
        updateClientsTableSize();
        break;
    case MainTab::Client:
        updateHistoryTableSize();
        break;
    case MainTab::Programs:
        updateProgramsTableSize();
        break;
    case MainTab::Program:
        updateProgramTableSize();
        break;
    case MainTab::Presets:
        updatePresetsTableSize();
        break;
    case MainTab::Work:
        updateWorkTableSize();
        break;
    case MainTab::Devices: {
        updateMachinesTableSize();
        const QDateTime now = QDateTime::currentDateTime();
        // Forced about every 11 s: once a whole second has passed since the mark.
        const bool forced = now.secsTo(machinesRefreshTime) < 0;
        if (forced)
            machinesRefreshTime = now.addSecs(10);
        if (forced || machinesTableDirty) {
            machinesTableDirty = false;
            updateMachinesTable();
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Info bar, system-info line and hint pop-up

void MainWindow::initInfoWidget()
{
    infoWidget = new QWidget(this);
    veltoInfoLabel = new QLabel(tr("Velto info"), infoWidget);
    systemInfoLabel = new QLabel(tr("System info"), infoWidget);
    systemInfoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *infoLayout = new QHBoxLayout(infoWidget);
    infoLayout->addWidget(veltoInfoLabel);
    infoLayout->addWidget(systemInfoLabel);
    infoLayout->setContentsMargins(10, 0, 0, 0);
    infoWidget->setFixedWidth(width());
    infoWidget->move(0, height() - infoWidget->height());
    infoWidget->show();

    hintWidget = new QWidget(this);
    hintLabel = new QLabel(tr("Test"), hintWidget);
    hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    hintLabel->setFixedWidth(250);
    // A failure's reason may take more than one line.
    hintLabel->setWordWrap(true);
    auto *hintLayout = new QHBoxLayout(hintWidget);
    hintLayout->addWidget(hintLabel);
    hintWidget->setFixedWidth(250);
    // It opens at the pointer, over what the operator is about to click again.
    hintWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    hintWidget->close();
    hintCountdown = 0;
}

void MainWindow::hintWidgetShow(const QString &text)
{
    if (!hintLabel || !hintWidget)
        return;
    hintLabel->setText(text);
    hintWidget->adjustSize();
    hintWidget->move(mapFromGlobal(QCursor::pos()));
    hintWidget->show();
    hintCountdown = hintTicks;
}

void MainWindow::setSystemInfoText(const QString &text)
{
    if (systemInfoLabel)
        systemInfoLabel->setText(text + QStringLiteral("   "));
}

void MainWindow::systemInfoSetState(SYSTEM_INFO_STATE state)
{
    systemInfoState = state;
    systemInfoCountdown = 0;
    switch (state) {
    case SYSTEM_INFO_PROGRAM_STARTING:
        setSystemInfoText(tr("Program starting"));
        systemInfoNextState = SYSTEM_INFO_BLANK;
        systemInfoCountdown = startingMessageTicks;
        break;
    case SYSTEM_INFO_BLANK:
        setSystemInfoText(QString());
        break;
    }
}

void MainWindow::systemInfoSetStateDelay(SYSTEM_INFO_STATE state, int ticks)
{
    systemInfoNextState = state;
    systemInfoCountdown = ticks;
}

void MainWindow::systemInfoPool()
{
    if (systemInfoCountdown == 1) {
        systemInfoCountdown = 0;
        systemInfoSetState(SYSTEM_INFO_STATE(systemInfoNextState));
    }
    // Read again: the state just entered may have set a countdown of its own.
    if (systemInfoCountdown > 1)
        --systemInfoCountdown;
}

void MainWindow::veltoInfoPool()
{
    QString line;
    const int served = qMin(registry.count, deviceSlotCount);
    for (int row = 0; row < served; ++row) {
        registry.cursor = row;
        const int k = registry.getIndexTable();
        if (!isSlot(k))
            continue;
        const QString text = takeDeviceEvents(k);
        if (text.isEmpty())
            continue;
        line += QStringLiteral("Velto ") + registry.getNameText() + QLatin1Char(' ') + text
                + QLatin1Char(' ');
        veltoInfoLabel->setText(line);
    }
}

QString MainWindow::takeDeviceEvents(int k)
{
    QString text;
    for (int event = 0; event < int(std::size(deviceEvents)); ++event) {
        if (!(deviceSlots[k].*deviceEvents[event].test)())
            continue;
        text = QString::fromLatin1(deviceEvents[event].text);
        if (event == disconnectedEvent) {
            on_velto_disconnect();
            // Nothing is sent: the link is already down.
            sequencers[k].setState(S_IDLE);
        }
    }
    return text;
}

void MainWindow::setVeltoInfoText(const QString &text)
{
    if (veltoInfoLabel)
        veltoInfoLabel->setText(text);
}

QString MainWindow::getInfoText() const
{
    return veltoInfoLabel ? veltoInfoLabel->text() : QString();
}
