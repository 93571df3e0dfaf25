// The device tab: the device table with the selected device's log, its connection fields,
// Auto, Connect and Disconnect, and the edits of the device list.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow_p.h"

void MainWindow::updateMachinesTable()
{
    // Filled in with the device tab.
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

    // The buttons follow the device of the row's record, which may have no slot.
    bool canConnect = false;
    bool canDisconnect = false;
    if (selectRowRecord()) {
        const int k = registry.getIndexTable();
        if (k >= 0 && k < deviceSlotCount && !deviceSlots[k].connecting) {
            canDisconnect = deviceSlots[k].connected;
            canConnect = !canDisconnect;
        }
    }
    ui->pushButton_machine_connect->setEnabled(canConnect);
    ui->pushButton_machine_disconnect->setEnabled(canDisconnect);
}

void MainWindow::updateLogTable()
{
    // Filled in with the device tab.
}

bool MainWindow::selectRowRecord()
{
    const bool valid = machineRowCursor >= 0 && machineRowCursor < registry.count;
    registry.cursor = valid ? machineRowCursor : registry.count;
    return valid;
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
    if (registry.count > 1)
        setTabWorkName(nickname);
    machineEditorFilling = false;
}

void MainWindow::showMachineParameters()
{
    // Filled in with the device tab.
}

QString MainWindow::getStatusVelto()
{
    // Filled in with the device tab.
    return registry.getStatusText();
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
    // Filled in with the device tab.
}

void MainWindow::on_tableWidget_veltoLogs_itemSelectionChanged() { }

void MainWindow::on_pushButton_machine_connect_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_machine_disconnect_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_veltoAuto_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_lineEdit_workMachineName_textChanged(const QString &text)
{
    // The tick moves the registry's cursor, so the row's record is taken anew.
    selectRowRecord();
    registry.setNameText(text);
    if (registry.count > 1)
        setTabWorkName(text);
    machinesTableDirty = true;
}

void MainWindow::on_lineEdit_MachineDirectIP_editingFinished()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_copyNetIP_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_addMachine_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_3_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_workMoveUp_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_workMoveDown_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_workDelete_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_machinesFluschTable_clicked()
{
    // Filled in with the device tab.
}

void MainWindow::on_pushButton_machinesDelUnresposive_clicked()
{
    // Filled in with the device tab.
}
