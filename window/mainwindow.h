#pragma once

#include "broadcastudp.h"
#include "clients.h"
#include "codes.h"
#include "import.h"
#include "machines.h"
#include "presets.h"
#include "program.h"
#include "programs.h"
#include "sequencer.h"
#include "settings.h"
#include "velto.h"
#include "work.h"

#include <QDateTime>
#include <QMainWindow>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class AboutDialog;
class DialogNotes;
class DialogUser;
class FileDownloader;
class InfoProgramName;
class Preset;
class QJsonObject;
class QLabel;
class QResizeEvent;
class QTimer;

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

// State of the system-info line at the right of the info bar.
enum SYSTEM_INFO_STATE { SYSTEM_INFO_PROGRAM_STARTING = 0, SYSTEM_INFO_BLANK = 2 };

// Whether a store is written whatever it holds, or only when it changed since it was last read
// from or written to its file (as when its tab is left).
enum class StoreSave { Always, WhenChanged };

// The application's one window and the owner of every store, the device registry with its five
// device slots, the dialogs and the two timers. The definitions are split by concern over the
// mainwindow_<part>.cpp files named above each group below; by-name slots (on_<object>_<signal>)
// are connected by the form's setupUi.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int deviceSlotCount = 5;
    // The most that a name takes of a tab's title, in pixels.
    static constexpr int maxTabNameWidth = 160;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- mainwindow.cpp: construction, settings, tab switch, close-time saving ---
    void readSettings();
    void saveSettings();
    void saveBeforeClose();
    // What the close button's loss of focus does, for every end of the window: the line edit
    // being typed in reports its editing finished, and an open cell editor hands its text to
    // its table.
    void takeEditsInProgress();
    bool saveWork();
    void readWork() { }
    void setGrandedWork(bool) { }
    void setupMachine() { }
    void addVeltoLink() { }
    void saveAllDatabases() { }
    void readMachine();

    // --- mainwindow_tools.cpp ---
    // How a restore ends this copy: main ends the event loop with it, and hands the data folder
    // to a new copy once the close-time saving is done. Without one, a restore ends nothing.
    void setRestartProgram(std::function<void()> restart);
    // After a restore whose new copy could not be started, program names what was tried.
    void tellRestartFailed(const QString &program);

protected:
    // --- mainwindow_ticks.cpp ---
    void resizeEvent(QResizeEvent *event) override;

private slots:
    // --- mainwindow.cpp ---
    void on_MainPage_currentChanged(int index);
    void on_actionUser_triggered();
    void on_actionQuit_triggered() { }
    void on_actionCreate_triggered() { }
    void on_actionRestore_triggered() { }
    void on_actionDatabase_triggered() { }
    void on_lineEdit_clientSelection_search_cursorPositionChanged(int, int) { }

    // --- mainwindow_ticks.cpp: the 25 ms and 250 ms ticks ---
    void veltoLinkTimeout();
    void resizeTimeout();

    // --- mainwindow_work.cpp: Work tab and runs ---
    void on_pushButton_work_start_clicked();
    void on_pushButton_work_stop_clicked();
    void on_tableWidget_work_itemSelectionChanged();

    // --- mainwindow_devices.cpp: device tab ---
    void on_tableWidget_machinesSelection_itemSelectionChanged();
    void on_tableWidget_veltoLogs_itemSelectionChanged();
    void on_pushButton_machine_connect_clicked();
    void on_pushButton_machine_disconnect_clicked();
    void on_pushButton_veltoAuto_clicked();
    void on_lineEdit_workMachineName_textChanged(const QString &text);
    void on_lineEdit_MachineDirectIP_editingFinished();
    void on_lineEdit_MachineDirectIP_textChanged(const QString &) { }
    void on_pushButton_copyNetIP_clicked();
    void on_pushButton_addMachine_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_workMoveUp_clicked();
    void on_pushButton_workMoveDown_clicked();
    void on_pushButton_workDelete_clicked();
    void on_pushButton_machinesFluschTable_clicked();
    void on_pushButton_machinesDelUnresposive_clicked();

    // --- mainwindow_clients.cpp: client tabs 0 and 1 ---
    void on_tableWidget_clientSelection_itemSelectionChanged();
    void on_lineEdit_clientSelection_search_textChanged(const QString &text);
    void on_pushButton_clientSelection_clear_clicked();
    void on_pushButton_clientSelection_new_clicked();
    void on_pushButton_clientSelection_delete_clicked();
    void on_pushButton_clientSelection_moveUp_clicked();
    void on_pushButton_clientSelection_moveDown_clicked();
    void on_pushButton_clientSelection_edit_clicked();
    void on_tableWidget_clientSelection_cellDoubleClicked(int row, int column);
    void on_lineEdit_client_name_textChanged(const QString &text);
    void on_tableWidget_clientHistory_itemSelectionChanged();
    void on_lineEdit_history_search_textChanged(const QString &text);
    void on_pushButton_history_clear_clicked();
    void on_pushButton_history_new_clicked();
    void on_pushButton_history_edit_clicked();
    void on_tableWidget_clientHistory_cellDoubleClicked(int row, int column);
    void on_pushButton_history_moveUp_clicked();
    void on_pushButton_history_moveDown_clicked();
    void on_pushButton_history_delete_clicked();
    void on_pushButton_history_toWork_clicked();

    // --- mainwindow_programs.cpp: program tabs 2 and 3 ---
    void on_radioButton_programGenuine_toggled(bool checked);
    void on_lineEdit_programSelection_search_textChanged(const QString &text);
    void on_pushButton_programSelection_clear_clicked();
    void on_tableWidget_programSelection_itemSelectionChanged();
    void on_pushButton_programSelection_new_clicked();
    void on_pushButton_programSelection_delete_clicked();
    void on_pushButton_programSelection_moveUp_clicked();
    void on_pushButton_programSelection_moveDown_clicked();
    void on_pushButton_programSelection_edit_clicked();
    void on_tableWidget_programSelection_cellDoubleClicked(int row, int column);
    void on_pushButton_programSelection_toWork_clicked();
    void on_lineEdit_program_name_textChanged(const QString &text);
    void on_spinBox_program_version_valueChanged(int value);
    void on_tableWidget_program_itemSelectionChanged();
    void on_tableWidget_program_cellChanged(int row, int column);
    void on_pushButton_program_moveUp_clicked();
    void on_pushButton_program_moveDown_clicked();
    void on_pushButton_program_deleteLine_clicked();
    void on_pushButton_program_addPreset_clicked();
    void on_pushButton_program_programToWork_clicked();
    void on_pushButton_program_edit_clicked() { }
    void on_pushButton_program_copy_clicked() { }

    // --- mainwindow_presets.cpp: preset tabs 4 and 5 ---
    void on_radioButton_presetGenuine_clicked();
    void on_radioButton_presetGeneral_clicked();
    void on_radioButton_presetClient_clicked();
    void on_radioButton_presetGenuine_toggled(bool) { }
    void on_lineEdit_presetSelection_search_textChanged(const QString &text);
    void on_pushButton_presetSelection_clear_clicked();
    void on_tableWidget_presetSelection_itemSelectionChanged();
    void on_pushButton_presetSelection_new_clicked();
    void on_pushButton_presetSelection_delete_clicked();
    void on_pushButton_presetSelection_moveUp_clicked();
    void on_pushButton_presetSelection_moveDown_clicked();
    void on_pushButton_presetSelection_edit_clicked();
    void on_tableWidget_presetSelection_cellDoubleClicked(int row, int column);
    void on_pushButton_presetSelection_toProgram_clicked();
    void on_lineEdit_preset_name_textChanged(const QString &text);
    void on_spinBox_preset_mutation_valueChanged(int value);
    void on_pushButton_preset_toProgram_clicked();
    void on_pushButton_preset_copy_clicked();

    // --- mainwindow_tools.cpp: Tools tab ---
    void on_pushButton_backup_clicked();
    void on_pushButton_restore_clicked();
    void on_pushButton_Update_Preset_clicked();
    void on_pushButton_import_clicked();
    void on_pushButton_about_clicked();
    void on_actionAbout_triggered();
    void loadFile();

private:
    // A program's or preset's name with its version, as the editors compare them.
    struct NameVersion
    {
        QString name;
        int version = 0;
        bool operator==(const NameVersion &other) const
        {
            return name == other.name && version == other.version;
        }
        bool operator!=(const NameVersion &other) const { return !(*this == other); }
    };

    // What slot k was last bound to, so that a binding that did not change keeps its link and
    // its run.
    struct SlotBinding
    {
        bool bound = false;
        QString serial;
        QString address;
    };

    // --- mainwindow_ticks.cpp: the 25 ms device tick, slot binding and selected device ---
    bool loadVeltoLinkFromMachines();
    int getMachineRowCursor() const;
    // The selected record's row, or -1 with an empty registry.
    int selectedMachineRow() const;
    // The device slot of the selected record, or -1 when it has none.
    int selectedSlot() const;
    void readAnnouncements();
    void mergeAnnouncement(const Machine &received);
    void tickDeviceSlots();
    void refreshSelectedDevice();
    void updateProgramToWorkButtons(bool transmitting);
    void bindSlot(int k, Machine &record);
    void releaseSlot(int k);
    void dropLink(int k);
    // The log of the record that slot k was last bound to, while the registry holds it.
    Logs *boundRecordLogs(int k);
    // The device object of the announced record, the registry's current one, hears what the
    // device says of its transmission.
    void takeAnnouncedStatus(const Machine &received);
    // A hint for each run that ended because its device left the air; the Work tab follows.
    void showRunsEndedOffAir();
    // Whatever ends the window: each followed run's device gets its stop, and the close waits,
    // a bounded while, until the stops have left for the links.
    void stopRunsBeforeClose();
    void waitForLinksWritten(int milliseconds);

    // --- mainwindow_ticks.cpp: the 250 ms window tick, info bar and hint ---
    void initInfoWidget();
    void hintWidgetShow(const QString &text);
    void setSystemInfoText(const QString &text);
    void systemInfoSetState(SYSTEM_INFO_STATE state);
    void systemInfoSetStateDelay(SYSTEM_INFO_STATE state, int ticks);
    void systemInfoPool();
    void systemInfoPrintState(SYSTEM_INFO_STATE) { }
    void veltoInfoPool();
    QString takeDeviceEvents(int k);
    void setVeltoInfoText(const QString &text);
    QString getInfoText() const;
    void notesPoll();
    void sizeVisibleTable();

    // --- mainwindow_work.cpp: Work tab and runs ---
    void showWork();
    void updateWorkTable();
    void updateWorkTableSize();
    void updateWorkTableProgress();
    void programToWork(int row);
    // The one road from a program to the selected device's work list: the list's row and the
    // program editor both end here. A null program counts as one without lines.
    void sendProgramToWork(const ProgramInfo *program, int storeCode);
    void workAddToLog();
    void workToSequencer();
    // Start's rule for the selected record at row and its slot k.
    bool runCanStart(int row, int k);
    const Preset *findPreset(Preset &fallback, const QString &name, int version, int &kind);

    // --- mainwindow_devices.cpp: device tab ---
    void updateMachinesTable();
    void updateMachinesTableSize();
    void updateLogTable();
    void updateMachine();
    // Puts the registry's cursor on the row's record; false, with no current record, for a
    // row that names none.
    bool selectRowRecord();
    // The row's record is the selected record: a row of the first deviceSlotCount.
    bool rowIsSelectedRecord() const;
    // The identity of the row's record, taken before a change of the registry's list; 0 for
    // none.
    quint64 rowRecordId() const;
    // After the change: the row follows that record (a row whose record is gone stays where
    // it was), the device fields are filled again and the selection settles.
    void followRowRecord(quint64 rowRecord);
    // Whenever the selected record is another than the one the Work tab, its title and the
    // remaining time name, they are rebuilt for it at once; tell says so in a hint, for a
    // selection that the operator did not make.
    void settleSelectedMachine(bool tell);
    // Removes every record, or only those not heard within the last 30 s, and binds again.
    void removeMachines(bool unresponsiveOnly);
    void showMachineParameters();
    QString getStatusVelto();
    void on_velto_disconnect();
    void saveMachine();
    void showMachine();

    // --- mainwindow_clients.cpp: client tabs 0 and 1 ---
    void readClient();
    void saveClient();
    void testClientExist();
    void createClient();
    void clearUIClient();
    void setTabClientName(const QString &name);
    void updateClientsTable();
    void updateClientsTableSize();
    void updateHistoryTable();
    void updateHistoryTableSize();
    void showClients();
    void showClient();
    void setHistoryCursor();
    void saveClients();
    void readClients() { }
    // The index of the loaded client in the store, found by its history file; -1 when no
    // client is loaded or it is gone.
    int loadedClientIndex() const;
    // Puts the client store's cursor on the loaded client, wherever a walk, a search or a
    // lookup left it; false, with no current client, when no client is loaded or it is gone.
    // Every operation on the current client starts here.
    bool selectLoadedClient();
    // Writes the loaded client's history file; nothing when no client is loaded.
    bool saveLoadedHistory(StoreSave when = StoreSave::Always);
    // Whether a client is open whose own presets and programs a list may edit: without one, a
    // new record of the Client store would live in memory only and be lost.
    bool clientStoresEditable() const;
    // No client is loaded any more: the page, its title and the history in memory are emptied,
    // and the store keeps no current client that a later save could write into.
    void unloadClient();
    // The identity of the note at a row of the history table, 0 when the row names none.
    quint64 noteIdAtRow(int row);
    // Fills the notes dialog from the note at index of the loaded history and shows it; its
    // result goes into that note.
    void openNotesDialog(int index);

    // --- mainwindow_programs.cpp: program tabs 2 and 3 ---
    void readPrograms();
    void updateProgramsTable();
    void updateProgramsTableSize();
    void showPrograms();
    void savePrograms();
    void setProgramType(bool general);
    void createProgram();
    void readProgram();
    void showProgram();
    void clearUIProgram();
    void setGrandedProgram(bool granted);
    void updateProgramTable();
    void updateProgramTableSize();
    void testProgramExist();
    void updateProgramActualInfo(const QString &name, int version);
    void saveProgram();
    void setTabProgramName(const QString &name);
    void setTabWorkName(const QString &name);
    // A tab's title: prefix, then the name cut to maxTabNameWidth pixels.
    void setTabTitle(int tab, const QString &prefix, const QString &name);
    // The General programs or the loaded client's, and the file that holds them.
    Programs *programStoreOf(bool general);
    void saveProgramStore(bool general, StoreSave when = StoreSave::Always);
    // Index in programEditStore of the program open in the editor, or -1 when it has none.
    int editedProgramIndex() const;
    void insertNewProgram();
    // Takes the unsaved new program out of its store again, writes the store and closes the
    // editor.
    void dropNewProgram();
    void writeProgramEdit(int index);
    // The preset of a program line and its store code (10 not found, 11 found more than once).
    const Preset *linePreset(const Command &line, Preset &fallback, int &kind);

    // --- mainwindow_presets.cpp: preset tabs 4 and 5 ---
    void readPresets();
    void showPresets();
    void updatePresetsTable();
    void updatePresetsTableSize();
    void savePresets();
    void createPreset();
    void readPreset();
    void showPreset();
    void clearUIPreset();
    void setGrandedPreset(bool granted);
    void testPresetExist();
    void savePreset();
    void setPresetType(int type);
    void PresetsEditEnable(bool on);
    // The store of a PresetType code and the file that holds it.
    Presets *presetStoreOf(int type);
    void savePresetStore(int type, StoreSave when = StoreSave::Always);
    // Index in presetEditStore of the preset open in the editor, or -1 when it has none.
    int editedPresetIndex() const;
    void insertNewPreset();
    // Takes the unsaved new preset out of its store again, writes the store and closes the
    // editor.
    void dropNewPreset();
    void writePresetEdit(int index);
    void choosePresetStore(int type);
    // New and Edit on the Client store without an open client, where a new preset would live
    // in memory only: refused with a hint.
    bool clientPresetsRefused();
    // Whether the editor holds what the operator typed over its record.
    bool presetEditorChanged() const;
    // The editor keeps what was typed over a Legitimate store that a download replaced.
    void keepPresetEdit();
    // Puts a preset first in the program open in the editor and saves the program.
    void addPresetToProgram(const NameVersion &preset, int store);

    // --- mainwindow_tools.cpp: Tools tab ---
    bool importCSV();
    struct FileQuestion
    {
        bool save = false;
        QString caption;
        QString folder;
        QString filter;
        // Added by a save dialog to a name typed without a suffix.
        QString defaultSuffix;
    };
    QString askFileName(const FileQuestion &question);
    // The backup of every store; the clients whose history file exists but cannot be read are
    // added to unreadHistories.
    QJsonObject backupObject(QStringList &unreadHistories);
    void restoreBackup(const QJsonObject &root);
    // Stops both ticks and takes every device slot through a disconnect, so that nothing holds
    // on to the registry's records while they are replaced.
    void haltDevices();
    // The preset list and the editor after the Legitimate store was replaced by a download or
    // updated by an import.
    void genuinePresetsChanged(bool replaced, bool keepEdit);
    void tellOperator(const QString &title, const QString &text);
    void tellOfUnrecoveredPasswords();

    // Tests read and drive the window through this one probe (tests/window/windowfixture.h).
    friend class MainWindowProbe;
    // The discovery listener's port: 11000; tests set another before making a window, so that
    // test processes running side by side do not hear each other's devices.
    static quint16 discoveryPort;

    // Stores and device objects.
    Settings appSettings;
    Presets generalPresets;
    Presets genuinePresets;
    Clients clientStore;
    Programs generalPrograms;
    Program editorProgram;
    Work savedWork;
    BroadcastUDP discovery;
    Machines registry;
    Velto deviceSlots[deviceSlotCount];
    Sequencer sequencers[deviceSlotCount];
    Import importer;
    SlotBinding slotBindings[deviceSlotCount];
    // Serials of the devices that their slot let go (the record removed, the slot bound to
    // another) while a stop for them waited for the link: the slot that serves such a device
    // next sends it.
    QSet<QString> stopsOwed;

    // Windows, widgets and timers.
    Ui::MainWindow *ui = nullptr;
    AboutDialog *aboutDialog = nullptr;
    InfoProgramName *programNameDialog = nullptr;
    DialogNotes *notesDialog = nullptr;
    DialogUser *operatorDialog = nullptr;
    FileDownloader *downloader = nullptr;
    QTimer *resizeTimer = nullptr;
    QTimer *linkTimer = nullptr;
    QWidget *infoWidget = nullptr;
    QLabel *veltoInfoLabel = nullptr;
    QLabel *systemInfoLabel = nullptr;
    QWidget *hintWidget = nullptr;
    QLabel *hintLabel = nullptr;

    // Window state.
    int currentTab = 0;
    // Until the constructor's own tab change, which writes the client list whatever it holds.
    bool startingUp = true;
    int systemInfoState = 0;
    int systemInfoNextState = 0;
    int systemInfoCountdown = 0;
    int hintCountdown = 0;
    QDateTime machinesRefreshTime;
    bool machinesTableDirty = false;
    int machineRowCursor = 0;
    // The selected record as the Work tab and its title name it.
    quint64 shownMachine = 0;
    bool machinesTableRefreshing = false;
    bool machineEditorFilling = false;
    int workRowCursor = 0;

    // Client tabs.
    int clientRowCursor = 0;
    int historyRowCursor = 0;
    // The note column's width that the history's rows were last fitted to; -1 after a rebuild.
    int historyFittedWidth = -1;
    // A client as the window holds on to it: by its history file, which no two clients share
    // and which stays while the name is edited. An empty file names no client.
    struct ClientKey
    {
        QString file;
        QString name;
    };
    // The loaded client: readClient loads the one it names and selectLoadedClient finds it. Its
    // name is the one the page is saved under, the last that the name check accepted.
    ClientKey loadedClient;
    // The client loaded before New, loaded again when the new one is dropped.
    ClientKey previousClient;
    bool clientLoaded = false;
    bool clientExists = false;
    bool clientIsNew = false;
    // The note that the notes dialog was filled from, so that its confirmed text goes into
    // that note whatever moved in between.
    struct DialogNote
    {
        QString clientFile;
        quint64 noteId = 0;
    };
    DialogNote notesDialogNote;

    // Program tabs.
    int programRowCursor = 0;
    int programLineRowCursor = 0;
    Programs *programListStore = nullptr;
    Programs *programEditStore = nullptr;
    bool programType = false;
    bool programListRefreshing = false;
    bool programEditorFilling = false;
    bool programTableRefreshing = false;
    NameVersion storedProgram;
    NameVersion actualProgram;
    NameVersion typedProgram;
    bool programIsNew = false;
    bool programProtected = false;
    bool programOverwrite = false;
    bool programGranted = false;
    bool programLoaded = false;
    int programTotalTime = 0;
    // Where New put the new program, while programIsNew.
    int newProgramIndex = -1;
    // Which of the programs named as storedProgram the editor holds, from 0 in list order.
    int storedProgramOccurrence = 0;

    // Preset tabs.
    int presetRowCursor = 0;
    Presets *presetListStore = nullptr;
    Presets *presetEditStore = nullptr;
    int presetType = 0;
    bool presetListRefreshing = false;
    bool presetEditorFilling = false;
    NameVersion storedPreset;
    NameVersion actualPreset;
    NameVersion typedPreset;
    bool presetIsNew = false;
    bool presetProtected = false;
    bool presetOverwrite = false;
    // The last save refused the frequency or work time text.
    bool presetNumbersRefused = false;
    bool presetGranted = false;
    bool presetLoaded = false;
    // Where New put the new preset, while presetIsNew.
    int newPresetIndex = -1;
    // Which of the presets named as storedPreset the editor holds, from 0 in list order.
    int storedPresetOccurrence = 0;

    // Tools tab. Tests answer the file dialogs and see the restart through these.
    std::function<QString(const FileQuestion &)> fileAnswer;
    std::function<void()> restartProgram;
};

// Draws a cell's number as a 0..100 progress bar with a percent text; negative values hide it.
class ProgressBarDelegate : public QStyledItemDelegate
{
public:
    explicit ProgressBarDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// The history table's delegate: the standard drawing, which already shows each note's
// background colour.
class notesColorDelegate : public QStyledItemDelegate
{
public:
    explicit notesColorDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
