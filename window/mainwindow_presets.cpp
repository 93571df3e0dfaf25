// The preset tabs: the preset list of one of the three stores (tab 4) and the preset editor
// (tab 5).

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow_p.h"
#include "codes.h"

void MainWindow::readPresets()
{
    // Filled in with the preset tabs.
}

void MainWindow::showPresets()
{
    // Filled in with the preset tabs.
}

void MainWindow::updatePresetsTable()
{
    // Filled in with the preset tabs.
}

void MainWindow::updatePresetsTableSize()
{
    // Filled in with the preset tabs.
}

void MainWindow::savePresets()
{
    switch (appSettings.getPresetsGenuine()) {
    case PresetType::Genuine:
        genuinePresets.saveBase();
        break;
    case PresetType::General:
        generalPresets.saveBase();
        break;
    default:
        // The client's presets live in its history file.
        clientStore.findItem(clientName, 0);
        clientStore.saveHistory();
        break;
    }
}

void MainWindow::createPreset()
{
    // Filled in with the preset tabs.
}

void MainWindow::readPreset()
{
    // Filled in with the preset tabs.
}

void MainWindow::showPreset()
{
    // Filled in with the preset tabs.
}

void MainWindow::clearUIPreset()
{
    // Filled in with the preset tabs.
}

void MainWindow::setGrandedPreset(bool granted)
{
    // Filled in with the preset tabs.
    Q_UNUSED(granted);
}

void MainWindow::testPresetExist()
{
    // Filled in with the preset tabs.
}

void MainWindow::savePreset()
{
    // Filled in with the preset tabs.
}

void MainWindow::setPresetType(int type)
{
    // Filled in with the preset tabs.
    Q_UNUSED(type);
}

void MainWindow::PresetsEditEnable(bool on)
{
    // Filled in with the preset tabs.
    Q_UNUSED(on);
}

void MainWindow::on_radioButton_presetGenuine_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_radioButton_presetGeneral_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_radioButton_presetClient_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_lineEdit_presetSelection_search_textChanged(const QString &text)
{
    // Filled in with the preset tabs.
    Q_UNUSED(text);
}

void MainWindow::on_pushButton_presetSelection_clear_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_tableWidget_presetSelection_itemSelectionChanged()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_pushButton_presetSelection_new_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_pushButton_presetSelection_delete_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_pushButton_presetSelection_moveUp_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_pushButton_presetSelection_moveDown_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_pushButton_presetSelection_edit_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_tableWidget_presetSelection_cellDoubleClicked(int row, int column)
{
    // Filled in with the preset tabs.
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::on_pushButton_presetSelection_toProgram_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_lineEdit_preset_name_textChanged(const QString &)
{
    testPresetExist();
}

void MainWindow::on_spinBox_preset_mutation_valueChanged(int)
{
    testPresetExist();
}

void MainWindow::on_pushButton_preset_toProgram_clicked()
{
    // Filled in with the preset tabs.
}

void MainWindow::on_pushButton_preset_copy_clicked()
{
    // Filled in with the preset tabs.
}
