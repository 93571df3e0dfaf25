// The device tab: the device table with the selected device's log, its connection fields,
// Auto, Connect and Disconnect, and the edits of the device list.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "checkboxdelegate.h"
#include "mainwindow_p.h"

namespace {

namespace DeviceColumn {
enum : int { Name, Type, Serial, Address, Status, Auto, LastContact };
}
namespace LogColumn {
enum : int { Date, Text };
}

constexpr int rowHeight = 25;
const QString defaultAddress = QStringLiteral("169.254.88.88");

bool isSlot(int k)
{
    return k >= 0 && k < MainWindow::deviceSlotCount;
}

// Shown and selectable only: the table is rebuilt from the registry, so an edit in a cell
// would be lost, and the Auto check box is changed by its button.
QTableWidgetItem *cell(const QString &text, const QString &toolTip = QString())
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (!toolTip.isEmpty())
        item->setToolTip(toolTip);
    return item;
}

} // namespace

void MainWindow::updateMachinesTable()
{
    if (machineEditorFilling)
        return;
    QTableWidget *table = ui->tableWidget_machinesSelection;
    if (!table->itemDelegateForColumn(DeviceColumn::Auto))
        table->setItemDelegateForColumn(DeviceColumn::Auto, new CheckBoxDelegate(table));
    const int remembered = machineRowCursor;
    machinesTableRefreshing = true;
    table->setRowCount(0);
    machineRowCursor = 0;
    if (registry.count > 0) {
        for (int row = 0; row < registry.count; ++row) {
            registry.cursor = row;
            table->insertRow(row);
            table->setRowHeight(row, rowHeight);
            table->setItem(row, DeviceColumn::Name,
                           cell(registry.getNameText(),
                                tr("Device nickname for easier orientation where it is "
                                   "located,\n for example box 1, room2,...\nIf only one device "
                                   "is connected, leave it blank.")));
            table->setItem(row, DeviceColumn::Type, cell(registry.getTypeText()));
            table->setItem(row, DeviceColumn::Serial,
                           cell(registry.getSNText(),
                                tr("The device serial number is located on the product "
                                   "label,\n on the back of the device.")));
            table->setItem(row, DeviceColumn::Address,
                           cell(registry.getSelectedIPText(),
                                tr("IP: connecting address\nScan IP:") + registry.getIPText()
                                        + tr("\nMaster PC:") + registry.getMasterIPText()));
            table->setItem(row, DeviceColumn::Status, cell(getStatusVelto(), tr("Device status")));
            table->setItem(row, DeviceColumn::Auto,
                           cell(registry.getAutoconnectText(), tr("Automatic device connection.")));
            table->setItem(row, DeviceColumn::LastContact,
                           cell(registry.getLastConnectedText(),
                                tr("The time when the device showed activity on the network.")));
        }
        updateMachinesTableSize();
        // Sets machineRowCursor back through the selection handler when the row still exists.
        table->selectRow(remembered);
    }
    machinesTableRefreshing = false;
    // A row that the rebuild no longer has gave way to row 0, and with it the selection; the
    // fields show the record that their edits and buttons now act on.
    if (machineRowCursor != remembered)
        updateMachine();
    updateLogTable();
    settleSelectedMachine(true);
}

void MainWindow::updateMachinesTableSize()
{
    const int group = ui->groupBox_40->width();
    setColumnWidths(ui->tableWidget_machinesSelection, machinesTableColumnWidths(group));
    setColumnWidths(ui->tableWidget_veltoLogs, logTableColumnWidths(group));

    const bool any = registry.count > 0;
    ui->lineEdit_workMachineName->setEnabled(any);
    ui->pushButton_copyNetIP->setEnabled(any);
    ui->lineEdit_MachineDirectIP->setEnabled(any);
    ui->pushButton_veltoAuto->setEnabled(any);

    // The buttons act on the selected device, so they are offered only while the row's record
    // is the selected record and has a slot.
    bool canConnect = false;
    bool canDisconnect = false;
    const int k = rowIsSelectedRecord() ? selectedSlot() : -1;
    if (k >= 0) {
        const Velto &device = deviceSlots[k];
        // A connection still wanted (a dead address retried for ever, or a Connect waiting
        // for a good ping) must stay cancellable.
        canDisconnect = device.connecting || device.connectPending() || device.connected;
        canConnect = !canDisconnect;
    }
    ui->pushButton_machine_connect->setEnabled(canConnect);
    ui->pushButton_machine_disconnect->setEnabled(canDisconnect);
}

void MainWindow::updateLogTable()
{
    if (machineEditorFilling)
        return;
    QTableWidget *table = ui->tableWidget_veltoLogs;
    machinesTableRefreshing = true;
    table->setRowCount(0);
    const int row = selectedMachineRow();
    if (row >= 0) {
        // Newest line first, as the log keeps them.
        const Logs *log = registry.items[row].getLogs();
        for (int line = 0; line < log->count; ++line) {
            const Log &entry = log->items.at(line);
            table->insertRow(line);
            table->setRowHeight(line, rowHeight);
            table->setItem(line, LogColumn::Date, cell(entry.getCreatedText()));
            table->setItem(line, LogColumn::Text, cell(entry.getNameText()));
        }
        updateMachinesTableSize();
    }
    machinesTableRefreshing = false;
}

bool MainWindow::selectRowRecord()
{
    const bool valid = machineRowCursor >= 0 && machineRowCursor < registry.count;
    registry.cursor = valid ? machineRowCursor : registry.count;
    return valid;
}

bool MainWindow::rowIsSelectedRecord() const
{
    return machineRowCursor >= 0 && machineRowCursor < registry.count
            && machineRowCursor == selectedMachineRow();
}

void MainWindow::updateMachine()
{
    machineEditorFilling = true;
    // A stale row names no record: the fields are emptied.
    selectRowRecord();
    const QString nickname = registry.getNameText();
    const QString serial = registry.getSNText();
    const QString address = registry.getIPText();
    const QString connectAddress = registry.getSelectedIPText();
    ui->lineEdit_workMachineName->setText(nickname);
    ui->label_workNetSerialNumber->setText(serial);
    ui->label_workNetIP->setText(address);
    ui->lineEdit_MachineDirectIP->setText(connectAddress);
    // The title names the device the Work tab acts on, which a row past the fifth is not.
    if (registry.count > 1)
        setTabWorkName(registry.items.at(selectedMachineRow()).getNiNameText());
    machineEditorFilling = false;
}

quint64 MainWindow::rowRecordId() const
{
    const bool valid = machineRowCursor >= 0 && machineRowCursor < registry.count;
    return valid ? registry.items.at(machineRowCursor).getRecordId() : 0;
}

void MainWindow::followRowRecord(quint64 rowRecord)
{
    for (int row = 0; row < registry.count; ++row) {
        if (registry.items.at(row).getRecordId() == rowRecord) {
            machineRowCursor = row;
            break;
        }
    }
    machinesTableDirty = true;
    updateMachine();
    settleSelectedMachine(true);
}

void MainWindow::settleSelectedMachine(bool tell)
{
    const int row = selectedMachineRow();
    const Machine *selected = row < 0 ? nullptr : &registry.items.at(row);
    const quint64 id = selected ? selected->getRecordId() : 0;
    if (id == shownMachine)
        return;
    const bool hadOne = shownMachine != 0;
    shownMachine = id;
    const QString nickname = selected ? selected->getNiNameText() : QString();
    setTabWorkName(registry.count > 1 ? nickname : QString());
    showMachineParameters();
    if (currentTab == MainTab::Work)
        showWork();
    // A first device in an empty registry takes the selection from nothing: nothing to tell.
    if (!tell || !hadOne)
        return;
    if (!selected) {
        hintWidgetShow(tr("The selected device is gone: no device is left to select"));
        return;
    }
    const QString name = nickname.isEmpty() ? selected->getSNText() : nickname;
    hintWidgetShow(tr("The selected device changed: the Work tab now acts on %1").arg(name));
}

void MainWindow::showMachineParameters()
{
    if (registry.count == 0) {
        ui->label_work_remainingTime->clear();
        return;
    }
    const int k = selectedSlot();
    if (k >= 0 && deviceSlots[k].connected)
        ui->label_work_remainingTime->setText(deviceSlots[k].getTimeToEndText());
    else
        on_velto_disconnect();
}

QString MainWindow::getStatusVelto()
{
    QString status = registry.getStatusText();
    const int k = registry.hasCurrent() ? registry.getIndexTable() : -1;
    if (!isSlot(k))
        return status;
    const Velto &device = deviceSlots[k];
    const QString deviceStatus = device.getStatusText();
    if (deviceStatus == QLatin1String("Disconnected") && device.getPingStatus()
        && status != QLatin1String("Occupied") && status != QLatin1String("Starting"))
        status = tr("Ping OK");
    if (device.connected)
        status = deviceStatus;
    return status;
}

void MainWindow::on_velto_disconnect()
{
    ui->label_work_remainingTime->setText(QStringLiteral("--"));
}

void MainWindow::saveMachine()
{
    updateMachine();
}

void MainWindow::showMachine()
{
    updateMachine();
    updateMachinesTable();
}

void MainWindow::on_tableWidget_machinesSelection_itemSelectionChanged()
{
    machineRowCursor = firstSelectedRow(ui->tableWidget_machinesSelection);
    if (machinesTableRefreshing)
        return;
    ui->tableWidget_veltoLogs->selectRow(0);
    showMachineParameters();
    updateMachine();
    settleSelectedMachine(false);
}

void MainWindow::on_tableWidget_veltoLogs_itemSelectionChanged() { }

void MainWindow::on_pushButton_machine_connect_clicked()
{
    const int row = selectedMachineRow();
    const int k = selectedSlot();
    if (row < 0 || k < 0)
        return;
    registry.cursor = row;
    Velto &device = deviceSlots[k];
    device.setTCPIP(registry.getSelectedIPText(), devicePort);
    device.setConnect();
}

void MainWindow::on_pushButton_machine_disconnect_clicked()
{
    const int k = selectedSlot();
    if (k >= 0)
        deviceSlots[k].setDisconnect();
    on_velto_disconnect();
}

void MainWindow::on_pushButton_veltoAuto_clicked()
{
    if (!selectRowRecord())
        return;
    const bool on = !registry.getAutoconnect();
    registry.setAutoconnect(on);
    // Only the first rows are bound: a record further down must not reach another one's device.
    const int k = registry.getIndexTable();
    if (machineRowCursor < deviceSlotCount && isSlot(k))
        deviceSlots[k].setAutoConnect(on);
    machinesTableDirty = true;
}

void MainWindow::on_lineEdit_workMachineName_textChanged(const QString &text)
{
    // The tick moves the registry's cursor, so the row's record is taken anew.
    selectRowRecord();
    registry.setNameText(text);
    if (registry.count > 1 && rowIsSelectedRecord())
        setTabWorkName(text);
    machinesTableDirty = true;
}

void MainWindow::on_lineEdit_MachineDirectIP_editingFinished()
{
    const QString text = ui->lineEdit_MachineDirectIP->text();
    if (!selectRowRecord())
        return;
    // Checked before anything else: the address goes to the TCP host and to the ping program.
    if (!Velto::isPingAddress(text)) {
        hintWidgetShow(tr("Not an IPv4 address: the connect address stays %1")
                               .arg(registry.getSelectedIPText()));
        return;
    }
    if (text != registry.getSelectedIPText()) {
        // The fields may show a record past the fifth, which is not the selected one.
        if (rowIsSelectedRecord() && selectedSlot() >= 0)
            deviceSlots[selectedSlot()].setTCPIP(text, devicePort);
        machinesTableDirty = true;
    }
    registry.setSelectedIPText(text);
}

void MainWindow::on_pushButton_copyNetIP_clicked()
{
    if (!selectRowRecord())
        return;
    ui->lineEdit_MachineDirectIP->setText(registry.getIPText());
    on_lineEdit_MachineDirectIP_editingFinished();
}

void MainWindow::on_pushButton_addMachine_clicked()
{
    const QString text = ui->lineEdit_manulaIP->text();
    // A full registry drops its last record for a new one: a typing slip must not cost a
    // device with its nickname, log and work list.
    if (!text.isEmpty() && !Velto::isPingAddress(text)) {
        hintWidgetShow(
                tr("Not added: \"%1\" is not an IPv4 address such as 192.168.1.20").arg(text));
        return;
    }
    machineRowCursor = 0;
    registry.create(deviceSlotCount);
    if (!text.isEmpty()) {
        registry.setSelectedIPText(text);
        registry.setIPText(text);
    }
    registry.setTypeText(QStringLiteral("Velto"));
    loadVeltoLinkFromMachines();
    machinesTableDirty = true;
    // The fields follow the new record, which is now the row's and the selected one.
    updateMachine();
    settleSelectedMachine(false);
}

void MainWindow::on_pushButton_3_clicked()
{
    const quint64 rowRecord = rowRecordId();
    registry.create(deviceSlotCount);
    registry.setIPText(defaultAddress);
    registry.setPortText(QString::number(devicePort));
    registry.setNameText(QStringLiteral("--"));
    registry.setTypeText(QStringLiteral("Velto"));
    loadVeltoLinkFromMachines();
    followRowRecord(rowRecord);
}

void MainWindow::on_pushButton_workMoveUp_clicked()
{
    if (!registry.moveUpItem(machineRowCursor))
        return;
    --machineRowCursor;
    loadVeltoLinkFromMachines();
    machinesTableDirty = true;
    // A move across the fifth row takes the selection to the record that moved in.
    settleSelectedMachine(true);
}

void MainWindow::on_pushButton_workMoveDown_clicked()
{
    if (!registry.moveDownItem(machineRowCursor))
        return;
    ++machineRowCursor;
    loadVeltoLinkFromMachines();
    machinesTableDirty = true;
    settleSelectedMachine(true);
}

void MainWindow::on_pushButton_workDelete_clicked()
{
    if (!selectRowRecord())
        return;
    const quint64 rowRecord = rowRecordId();
    registry.eraseItemDB();
    loadVeltoLinkFromMachines();
    followRowRecord(rowRecord);
}

void MainWindow::on_pushButton_machinesFluschTable_clicked()
{
    removeMachines(false);
}

void MainWindow::on_pushButton_machinesDelUnresposive_clicked()
{
    removeMachines(true);
}

void MainWindow::removeMachines(bool unresponsiveOnly)
{
    const quint64 rowRecord = rowRecordId();
    for (int row = registry.count - 1; row >= 0; --row) {
        if (unresponsiveOnly && registry.items.at(row).testResponsive())
            continue;
        registry.cursor = row;
        registry.eraseItemDB();
    }
    loadVeltoLinkFromMachines();
    // The records above the row's went, so its row number changed.
    followRowRecord(rowRecord);
    updateMachinesTable();
}
