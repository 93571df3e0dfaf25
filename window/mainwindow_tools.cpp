// The Tools tab: backup and restore, the preset library download, the preset import and the
// About dialog.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "mainwindow_p.h"

void MainWindow::on_pushButton_backup_clicked()
{
    // Filled in with the tools tab.
}

void MainWindow::on_pushButton_restore_clicked()
{
    // Filled in with the tools tab.
}

void MainWindow::on_pushButton_Update_Preset_clicked()
{
    // Filled in with the tools tab.
}

void MainWindow::on_pushButton_import_clicked()
{
    // Filled in with the tools tab.
}

void MainWindow::on_pushButton_about_clicked()
{
    aboutDialog->show();
}

void MainWindow::on_actionAbout_triggered()
{
    aboutDialog->show();
}

void MainWindow::loadFile()
{
    // Filled in with the tools tab.
}

bool MainWindow::importCSV()
{
    // Filled in with the tools tab.
    return true;
}
