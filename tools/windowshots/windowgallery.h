#pragma once

#include "../device/drivenclock.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QDir>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// Drives the real main window over a seeded data folder, with two simulated devices on
// loopback addresses, and writes a picture of every tab and every dialog: the devices are
// connected and the first one runs a work list whose progress the Work tab shows.
class WindowGallery
{
public:
    WindowGallery(const QDir &folder, quint16 discoveryPort, const QSize &windowSize);

    // Every step in order; false, with the reason on the debug output, at the first failure.
    bool run();
    QStringList written() const { return pictures; }

private:
    bool startDevices();
    bool openWindow();
    bool connectDevices();
    bool startRun();
    bool showReadyDevice();
    bool shootTabs(int first, int last);
    bool shootDialogs();

    // Device ticks with a window tick every tenth, until condition holds.
    bool tickUntil(const std::function<bool()> &condition, int timeoutMilliseconds);
    void settle();
    bool shoot(QWidget *widget, const QString &name);
    bool shootTab(int tab, const QString &name);
    bool save(QWidget *widget, const QString &name);
    bool clickOnRow(const char *table, int row, const char *button);

    QDir folder;
    QSize windowSize;
    quint16 discoveryPort;
    WindowFixture fixture;
    std::unique_ptr<VeltoSimulator> runningDevice;
    std::unique_ptr<VeltoSimulator> readyDevice;
    DrivenClock clock;
    int ticks = 0;
    QStringList pictures;
};
