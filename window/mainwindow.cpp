#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "dialognotes.h"
#include "dialoguser.h"
#include "filedownloader.h"
#include "infoprogramname.h"
#include "mainwindow_p.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

Q_LOGGING_CATEGORY(windowLog, "quorimatics.window")

quint16 MainWindow::discoveryPort = BroadcastUDP::announcementPort;

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    initInfoWidget();
    currentTab = MainTab::Clients;

    appSettings.init(QStringLiteral("settings.dat"));
    readSettings();
    setWindowModality(Qt::ApplicationModal);

    aboutDialog = new AboutDialog;
    aboutDialog->setWindowModality(Qt::WindowModal);
    programNameDialog = new InfoProgramName;
    programNameDialog->setWindowModality(Qt::WindowModal);
    notesDialog = new DialogNotes(this);
    notesDialog->setWindowModality(Qt::WindowModal);
    operatorDialog = new DialogUser(this);
    operatorDialog->setWindowModality(Qt::WindowModal);
    operatorDialog->setUser(&appSettings.operatorRecord);
    // Names, serials, addresses and notes come from devices and files: no label reads them as
    // markup.
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    // A program's name and notes can be of any length: the Work tab shows what fits, rather
    // than a window wider than the screen.
    for (QLabel *label : {ui->label_programName, ui->label_programNotes})
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());

    presetRowCursor = programRowCursor = programLineRowCursor = 0;
    clientRowCursor = historyRowCursor = machineRowCursor = 0;

    generalPresets.initBase(appSettings.getDataFolder() + QStringLiteral("presets.dat"));
    genuinePresets.initBase(appSettings.getDataFolder() + QStringLiteral("genpresets.dat"));
    generalPrograms.initBase(appSettings.getDataFolder());
    clientStore.initBase(appSettings.getDataFolder());
    savedWork.initBase(appSettings.getDataFolder() + QStringLiteral("work.dat"));

    generalPresets.readBase();
    genuinePresets.readBase();
    generalPrograms.readBase();
    clientStore.readBase();

    clientStore.selectItem(clientRowCursor);
    loadedClient = ClientKey{clientStore.getFileName(), clientStore.getNameText()};
    readClient();

    readPresets();
    readPrograms();
    programGranted = false;
    presetGranted = false;
    clearUIPreset();
    clearUIProgram();

    // The form left the preset list current, so this is a tab change that writes the client
    // store.
    ui->MainPage->setCurrentIndex(MainTab::Clients);
    startingUp = false;
    updateClientsTable();

    resizeTimer = new QTimer(this);
    connect(resizeTimer, &QTimer::timeout, this, &MainWindow::resizeTimeout);
    resizeTimer->start(250);

    registry.initBase(appSettings.getDataFolder());
    registry.readBase();
    loadVeltoLinkFromMachines();
    if (registry.count > 1) {
        registry.findFirstItem();
        setTabWorkName(registry.getNameText());
    }
    shownMachine = registry.count > 0 ? registry.items.at(0).getRecordId() : 0;
    machinesRefreshTime = QDateTime::currentDateTime().addSecs(10);

    discovery.bindUDP(discoveryPort);
    linkTimer = new QTimer(this);
    connect(linkTimer, &QTimer::timeout, this, &MainWindow::veltoLinkTimeout);
    linkTimer->start(25);

    systemInfoSetState(SYSTEM_INFO_PROGRAM_STARTING);
    setTabProgramName(QString());
    ui->MainPage->setStyleSheet(QStringLiteral("QTabBar::tab { height: 40px; }"));

    downloader = new FileDownloader(this);
    connect(downloader, &FileDownloader::downloaded, this, &MainWindow::loadFile);

    // Told once the window is up, as a restore from another home brings such passwords along.
    if (appSettings.operatorRecord.hasUnrecoveredPasswords())
        QTimer::singleShot(0, this, &MainWindow::tellOfUnrecoveredPasswords);
}

MainWindow::~MainWindow()
{
    // First, so that the device logs that are saved below hold the stops.
    stopRunsBeforeClose();
    takeEditsInProgress();
    saveBeforeClose();
    registry.saveBase();
    appSettings.setGeometry(saveGeometry());
    appSettings.saveSettings();
    delete ui;
    // The two dialogs without a parent belong to the window all the same.
    delete aboutDialog;
    delete programNameDialog;
}

// A failed read turns autoconnect on and leaves the window's size alone. After a good read, stored
// geometry wins, and the size is worked out from the screen only when there is none.
void MainWindow::readSettings()
{
    if (!appSettings.readSettings()) {
        appSettings.setMachineAutoconnect(true);
        return;
    }
    const QByteArray geometry = appSettings.getGeometry();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
        return;
    }
    const QScreen *shown = screen();
    if (!shown)
        return;
    // Measured from the screen's origin, not from the available area's own offset.
    const QRect available = shown->availableGeometry();
    // An available area of 1920 by 1040 gives a window of 640 by 520, moved to (640, 260). The
    // resize comes first because the move is computed from the new size.
    resize(available.width() / 3, available.height() / 2);
    move((available.width() - width()) / 2, (available.height() - height()) / 2);
}

void MainWindow::takeEditsInProgress()
{
    QWidget *focused = focusWidget();
    if (!focused)
        return;
    // While the window is active, its hiding has not yet taken the focus away when the close
    // comes without it (a signal, a restore).
    if (focused->hasFocus()) {
        focused->clearFocus();
        return;
    }
    // Typed into while another window, or none, was active (a window manager that gives no
    // focus, keys sent by a tool): no loss of focus will ever come, so it is sent here.
    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(focused, &lost);
}

void MainWindow::saveSettings()
{
    appSettings.setGeometry(saveGeometry());
    appSettings.saveSettings();
}

bool MainWindow::saveWork()
{
    return registry.saveBase();
}

void MainWindow::readMachine()
{
    // Read and dropped: the device address is kept by each registry record instead.
    (void)appSettings.getMachineIP();
}

void MainWindow::saveBeforeClose()
{
    qCDebug(windowLog) << "tab close" << currentTab;
    // A confirmed note that the window tick has not taken yet goes into its note first, before
    // the tab's saving or the next tab reads the history again.
    notesPoll();
    switch (currentTab) {
    case MainTab::Clients:
        // Every start writes the list, so that its file is in this program's own form; later
        // leaves write it only when a client changed.
        if (startingUp)
            clientStore.saveBase();
        else
            clientStore.saveBaseWhenChanged();
        readClient();
        ui->lineEdit_clientSelection_search->clear();
        break;
    case MainTab::Client:
        saveClient();
        ui->lineEdit_history_search->clear();
        break;
    case MainTab::Programs:
        savePrograms();
        ui->lineEdit_programSelection_search->clear();
        break;
    case MainTab::Program:
        saveProgram();
        break;
    case MainTab::Presets:
        savePresets();
        ui->lineEdit_presetSelection_search->clear();
        break;
    case MainTab::Preset:
        savePreset();
        break;
    case MainTab::Work:
        // The work lists live in the device registry.
        registry.saveBase();
        break;
    case MainTab::Devices:
        updateMachine();
        break;
    default:
        break;
    }
}

// The old page is saved while currentTab still names it; only then does the new index take its
// place. Filling comes last, so the new page shows what was just saved.
void MainWindow::on_MainPage_currentChanged(int index)
{
    saveBeforeClose();
    qCDebug(windowLog) << "new tab" << index;
    currentTab = index;
    switch (index) {
    case MainTab::Clients:
        updateClientsTable();
        break;
    case MainTab::Client:
        // Without a loaded client the history table is left as it is.
        if (clientLoaded)
            updateHistoryTable();
        break;
    case MainTab::Programs:
        readPrograms();
        updateProgramsTable();
        break;
    case MainTab::Program:
        showProgram();
        break;
    case MainTab::Presets:
        readPresets();
        showPresets();
        break;
    case MainTab::Preset:
        showPreset();
        break;
    case MainTab::Work:
        showWork();
        break;
    case MainTab::Devices:
        updateMachine();
        updateMachinesTable();
        break;
    default:
        break;
    }
}

void MainWindow::on_actionUser_triggered()
{
    // Refilling on every opening discards text left over from a cancelled edit.
    operatorDialog->showOperator();
    operatorDialog->show();
}

void ProgressBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // A cell whose value is missing or not a number converts to 0 and so gets an empty bar reading
    // "0%", not a hidden one.
    const int progress = index.data(Qt::DisplayRole).toInt();
    // A negative value marks a cell without a bar: nothing at all is drawn.
    if (progress < 0)
        return;

    QStyleOptionProgressBar bar;
    bar.rect = option.rect;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = progress;
    bar.text = QString::number(progress) + QLatin1Char('%');
    bar.textAlignment = Qt::AlignCenter;
    bar.textVisible = true;
    // The application style paints the bar straight into the cell, so no progress bar widget is
    // needed per row.
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter, nullptr);
}

void notesColorDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}
