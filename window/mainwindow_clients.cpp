// The client tabs: the client list (tab 0) and the loaded client with its history (tab 1).

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow_p.h"

void MainWindow::readClient()
{
    if (clientStore.count == 0)
        return;
    clientExists = false;
    if (!clientIsNew) {
        if (clientName.isEmpty()) {
            clientStore.findFirstItem();
            clearUIClient();
            return;
        }
        clientStore.findItem(clientName, 0);
        clientStore.loadHistory();
    }
    storedClientName = clientName;
    setTabClientName(clientName);
    const QString name = clientStore.getNameText();
    ui->lineEdit_client_name->setText(name);
    typedClientName = name;
    ui->plainTextEdit_client_notes1->setPlainText(clientStore.getNotes1Text());
    ui->plainTextEdit_client_notes2->setPlainText(clientStore.getNotes2Text());
    ui->label_client_name_info->clear();
    clientLoaded = true;
}

void MainWindow::saveClient()
{
    // Filled in with the client tabs.
}

void MainWindow::testClientExist()
{
    // Filled in with the client tabs.
}

void MainWindow::createClient()
{
    // Filled in with the client tabs.
}

void MainWindow::clearUIClient()
{
    ui->lineEdit_client_name->clear();
    ui->plainTextEdit_client_notes1->clear();
    ui->plainTextEdit_client_notes2->clear();
    ui->label_client_name_info->clear();
    ui->tableWidget_clientHistory->setRowCount(0);
    clientLoaded = false;
}

void MainWindow::setTabClientName(const QString &name)
{
    ui->MainPage->setTabText(MainTab::Client, tr("Client") + QLatin1Char('\n') + name);
}

void MainWindow::updateClientsTable()
{
    // Filled in with the client tabs.
}

void MainWindow::updateClientsTableSize()
{
    // Filled in with the client tabs.
}

void MainWindow::updateHistoryTable()
{
    // Filled in with the client tabs.
}

void MainWindow::updateHistoryTableSize()
{
    // Filled in with the client tabs.
}

void MainWindow::showClients()
{
    // Filled in with the client tabs.
}

void MainWindow::showClient()
{
    // Filled in with the client tabs.
}

void MainWindow::setHistoryCursor()
{
    // Filled in with the client tabs.
}

void MainWindow::saveClients()
{
    // Filled in with the client tabs.
}

void MainWindow::on_tableWidget_clientSelection_itemSelectionChanged()
{
    // Filled in with the client tabs.
}

void MainWindow::on_lineEdit_clientSelection_search_textChanged(const QString &text)
{
    // Filled in with the client tabs.
    Q_UNUSED(text);
}

void MainWindow::on_pushButton_clientSelection_clear_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_clientSelection_new_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_clientSelection_delete_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_clientSelection_moveUp_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_clientSelection_moveDown_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_clientSelection_edit_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_tableWidget_clientSelection_cellDoubleClicked(int row, int column)
{
    // Filled in with the client tabs.
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::on_lineEdit_client_name_textChanged(const QString &)
{
    testClientExist();
}

void MainWindow::on_tableWidget_clientHistory_itemSelectionChanged()
{
    // Filled in with the client tabs.
}

void MainWindow::on_lineEdit_history_search_textChanged(const QString &text)
{
    // Filled in with the client tabs.
    Q_UNUSED(text);
}

void MainWindow::on_pushButton_history_clear_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_history_new_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_history_edit_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_tableWidget_clientHistory_cellDoubleClicked(int row, int column)
{
    // Filled in with the client tabs.
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::on_pushButton_history_moveUp_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_history_moveDown_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_history_delete_clicked()
{
    // Filled in with the client tabs.
}

void MainWindow::on_pushButton_history_toWork_clicked()
{
    // Filled in with the client tabs.
}
