// The program tabs: the program list (tab 2) and the program editor (tab 3), with the tab
// titles of the program, client and work pages.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow_p.h"

void MainWindow::readPrograms()
{
    // Filled in with the program tabs.
}

void MainWindow::updateProgramsTable()
{
    // Filled in with the program tabs.
}

void MainWindow::updateProgramsTableSize()
{
    // Filled in with the program tabs.
}

void MainWindow::showPrograms()
{
    // Filled in with the program tabs.
}

void MainWindow::savePrograms()
{
    // Filled in with the program tabs.
}

void MainWindow::setProgramType(bool general)
{
    // Filled in with the program tabs.
    Q_UNUSED(general);
}

void MainWindow::createProgram()
{
    // Filled in with the program tabs.
}

void MainWindow::readProgram()
{
    // Filled in with the program tabs.
}

void MainWindow::showProgram()
{
    // Filled in with the program tabs.
}

void MainWindow::clearUIProgram()
{
    // Filled in with the program tabs.
}

void MainWindow::setGrandedProgram(bool granted)
{
    // Filled in with the program tabs.
    Q_UNUSED(granted);
}

void MainWindow::updateProgramTable()
{
    // Filled in with the program tabs.
}

void MainWindow::updateProgramTableSize()
{
    // Filled in with the program tabs.
}

void MainWindow::testProgramExist()
{
    // Filled in with the program tabs.
}

void MainWindow::updateProgramActualInfo(const QString &name, int version)
{
    // Filled in with the program tabs.
    Q_UNUSED(name);
    Q_UNUSED(version);
}

void MainWindow::saveProgram()
{
    // Filled in with the program tabs.
}

void MainWindow::setTabProgramName(const QString &name)
{
    ui->MainPage->setTabText(MainTab::Program, tr("Program") + QLatin1Char('\n') + name);
}

void MainWindow::setTabWorkName(const QString &name)
{
    const QString title = name.isEmpty() ? tr("Work") : tr("Work") + QLatin1Char('\n') + name;
    ui->MainPage->setTabText(MainTab::Work, title);
}

void MainWindow::on_radioButton_programGenuine_toggled(bool checked)
{
    // Filled in with the program tabs.
    Q_UNUSED(checked);
}

void MainWindow::on_lineEdit_programSelection_search_textChanged(const QString &text)
{
    // Filled in with the program tabs.
    Q_UNUSED(text);
}

void MainWindow::on_pushButton_programSelection_clear_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_tableWidget_programSelection_itemSelectionChanged()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_programSelection_new_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_programSelection_delete_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_programSelection_moveUp_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_programSelection_moveDown_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_programSelection_edit_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_tableWidget_programSelection_cellDoubleClicked(int row, int column)
{
    // Filled in with the program tabs.
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::on_pushButton_programSelection_toWork_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_lineEdit_program_name_textChanged(const QString &text)
{
    // Filled in with the program tabs.
    Q_UNUSED(text);
}

void MainWindow::on_spinBox_program_version_valueChanged(int value)
{
    // Filled in with the program tabs.
    Q_UNUSED(value);
}

void MainWindow::on_tableWidget_program_itemSelectionChanged()
{
    // Filled in with the program tabs.
}

void MainWindow::on_tableWidget_program_cellChanged(int row, int column)
{
    // Filled in with the program tabs.
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::on_pushButton_program_moveUp_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_program_moveDown_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_program_deleteLine_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_program_addPreset_clicked()
{
    // Filled in with the program tabs.
}

void MainWindow::on_pushButton_program_programToWork_clicked()
{
    // Filled in with the program tabs.
}
