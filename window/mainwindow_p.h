#pragma once

// Shared by the mainwindow_<part>.cpp files only.

#include <QList>
#include <QLoggingCategory>
#include <QString>

class QTableWidget;

Q_DECLARE_LOGGING_CATEGORY(windowLog)

// The pages of MainPage, in the form's order.
namespace MainTab {
enum : int {
    Clients = 0,
    Client = 1,
    Programs = 2,
    Program = 3,
    Presets = 4,
    Preset = 5,
    Work = 6,
    Devices = 7,
    Tools = 8
};
}

// Every device object connects to this port, whatever port a device announces.
constexpr int devicePort = 8888;

// Column widths of the work table for a table width, of the device table and of the log table
// for the width of the device list's group box. A negative width means "leave as it is".
QList<int> workTableColumnWidths(int tableWidth);
QList<int> machinesTableColumnWidths(int groupWidth);
QList<int> logTableColumnWidths(int groupWidth);
// Gives each column its width; a negative one leaves that column as it was.
void setColumnWidths(QTableWidget *table, const QList<int> &widths);

// The operator's name made from an announced serial: printable characters only, at most 30.
QString operatorNameFromSerial(const QString &serial);
