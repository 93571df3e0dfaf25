/*
 * Drives a real main window inside the test process and checks which data files it reads and
 * writes, what it shows and what it restores after a restart. A test normally seeds the files
 * through its fixture, opens the window, works it through its widgets or the fixture's probe, then
 * compares files, widget texts or the debug lines the program prints. Seeding has to come before
 * open(), because the stores are read while the window is constructed. Those debug lines serve as
 * a trace of the order of events, so changing their wording breaks tests here. The fixture is made
 * anew for each test row, so nothing carries over from one row to the next.
 */
#include "codes.h"
#include "dialoguser.h"
#include "mainwindow_p.h"
#include "windowfixture.h"

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>

namespace {

constexpr quint16 discoveryPort = 21140;

// ignoreMessage compares a plain string with the whole message, so this has to equal the program's
// text exactly. If the two drift apart, emptyDataFolder fails both for the expected message that
// never came and for the unexpected warning that did.
const QString openFailure = QStringLiteral("Couldn't open save file.");

// The index of the first line at or after from that starts with prefix, or -1.
qsizetype lineStartingWith(const QStringList &lines, const QString &prefix, qsizetype from)
{
    // A caller that goes on after a match passes the index behind it, which may equal
    // lines.size(). The loop then does not run and the result is -1, as for a line that is
    // missing.
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyDataFolder();
    void constructionOrder();
    void closingSavesTabRegistryThenSettings();
    void leavingTabWrites_data();
    void leavingTabWrites();
    void leavingListWritesOnlyAChange_data();
    void leavingListWritesOnlyAChange();
    void lookingUpPresetsKeepsTheirFile();
    void geometrySurvivesRestart();
    void geometryWithoutStoredGeometry();
    void workTabTitle_data();
    void workTabTitle();
    void longNamesKeepTheWindowNarrow_data();
    void longNamesKeepTheWindowNarrow();
    void namesInTabTitlesShowAsWritten();
    void newPutsTheKeyboardInTheNameBox_data();
    void newPutsTheKeyboardInTheNameBox();
    void firstClientIsLoaded();
    void operatorDialogEditsTheSettingsRecord();
    void pageStoresSurviveRestart();

private:
    // Empty outside the span from init to cleanup. Tests that close and reopen take the window
    // pointer again from open(), since the earlier one belongs to the closed window.
    std::unique_ptr<WindowFixture> fixture;
};

void TestMainWindow::init()
{
    // The pattern matches any text, so each warning is a failure unless the test deals with it. An
    // expected one has to be announced with ignoreMessage before the call that prints it.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
}

void TestMainWindow::cleanup()
{
    // The old fixture has to be gone before init makes the next. Left to the assignment in init,
    // the new one would be constructed first, and for a moment two fixtures would exist with the
    // same port.
    fixture.reset();
}

void TestMainWindow::emptyDataFolder()
{
    // settings.dat, presets.dat, genpresets.dat, programs.dat, clients.dat, machines.dat
    for (int i = 0; i < 6; ++i)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(openFailure));
    // The six expected warnings have to be registered before this call, as the files are read
    // inside it. Each registration covers one message: a seventh failed read would trip
    // failOnWarning, and with only five the leftover registration would fail the test.
    MainWindow *window = fixture->open();

    // The constructor's switch to the first tab writes the empty client list at once.
    QCOMPARE(fixture->dataFiles(), QStringList{QStringLiteral("clients.dat")});
    QCOMPARE(fixture->probe.clients().count, 0);
    QCOMPARE(fixture->probe.registry().count, 0);
    QCOMPARE(fixture->probe.generalPresets().count, 0);
    QVERIFY(!fixture->probe.clientLoaded());
    // This fixed size belongs to the case where settings.dat can't be read at all. A settings file
    // that is readable but has no geometry leads to a size taken from the screen instead, and to
    // auto-connect off where it is on here; geometryWithoutStoredGeometry covers that.
    QCOMPARE(window->size(), QSize(1097, 753));
    QVERIFY(fixture->probe.settings().getMachineAutoconnect());
    QCOMPARE(fixture->probe.currentTab(), 0);

    fixture->close();
    // The list is compared whole, so it also shows what closing leaves alone: the program and
    // preset stores get no file, because the tab being left is the client list.
    QCOMPARE(fixture->dataFiles(),
             (QStringList{QStringLiteral("clients.dat"), QStringLiteral("machines.dat"),
                          QStringLiteral("settings.dat")}));
}

void TestMainWindow::constructionOrder()
{
    fixture->seedEmptyStores();
    fixture->writeMachines({WindowFixture::deviceRecord("4000000001", "Box", "127.0.14.2", true)});
    const QString data = fixture->dataPath();
    // Has to exist before open(), or the lines printed by the constructor are missed.
    MessageCatcher catcher;
    fixture->open();
    const QStringList lines = catcher.lines();

    // Order matters here but completeness does not: other lines may stand between these. "tab
    // close 0" comes before "new tab 0" even at start-up, as the switch to the first tab also runs
    // the leaving step.
    const QStringList expected = {
            QStringLiteral("readSettings ") + data + QStringLiteral("settings.dat"),
            QStringLiteral("readBase presets ") + data + QStringLiteral("presets.dat"),
            QStringLiteral("readBase presets ") + data + QStringLiteral("genpresets.dat"),
            QStringLiteral("tab close 0"),
            QStringLiteral("new tab 0"),
            QStringLiteral("readBase machines ") + data + QStringLiteral("machines.dat"),
            QStringLiteral("setTCPIP new 127.0.14.2 >> old"),
            QStringLiteral("setAutoConnect new true >> IP  127.0.14.2"),
            QStringLiteral("Localhost name: "),
    };
    // The search goes on behind each match, so one line can't serve two expectations: a match at
    // index 4 makes the next search start at 5. A miss sets -1, and the check ends the test before
    // the increment could turn that into 0 and start over.
    qsizetype at = 0;
    for (const QString &prefix : expected) {
        at = lineStartingWith(lines, prefix, at);
        QVERIFY2(at >= 0,
                 qPrintable(prefix + QStringLiteral(" missing or out of order in:\n")
                            + lines.join(QLatin1Char('\n'))));
        ++at;
    }
    QVERIFY(catcher.lines(QtWarningMsg).isEmpty());
    QCOMPARE(fixture->probe.systemInfoLabel()->text(), QStringLiteral("Program starting   "));
    // With no program open the title keeps its line break and an empty name. The Work tab differs:
    // without a device to name, its title is plain "Work".
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(3), QStringLiteral("Program\n"));
    QCOMPARE(fixture->probe.ui()->MainPage->styleSheet(),
             QStringLiteral("QTabBar::tab { height: 40px; }"));
    QVERIFY(fixture->probe.linkTimer()->isActive());
    QCOMPARE(fixture->probe.linkTimer()->interval(), 25);
    QVERIFY(fixture->probe.resizeTimer()->isActive());
    QCOMPARE(fixture->probe.resizeTimer()->interval(), 250);
}

void TestMainWindow::closingSavesTabRegistryThenSettings()
{
    fixture->seedEmptyStores();
    fixture->writePresets(QStringLiteral("presets.dat"), {WindowFixture::preset("Calm", 1)});
    // 1 makes the preset list show presets.dat, the store seeded just above. With 2 it would show
    // genpresets.dat and row 0 would not be this preset.
    fixture->writeSettings([](Settings &settings) { settings.setPresetsGenuine(1); });
    MainWindow *window = fixture->open();
    Ui::MainWindow *ui = fixture->probe.ui();
    fixture->switchTab(4);
    ui->tableWidget_presetSelection->selectRow(0);
    ui->pushButton_presetSelection_edit->click();
    QCOMPARE(fixture->probe.currentTab(), 5);
    // The text is typed into the page and not saved by any button. It can reach presets.dat only
    // if closing the window runs the same step as leaving tab 5.
    ui->plainTextEdit_preset_notes->setPlainText(QStringLiteral("edited before closing"));
    // Moved after opening, so the geometry checked at the end can't simply be the one the window
    // started with.
    window->move(41, 43);
    const QRect geometry = window->geometry();

    // Created only now, so that the tab changes and saves on the way to the editor are not counted
    // with those of closing.
    MessageCatcher catcher;
    fixture->close();
    const QStringList lines = catcher.lines();
    const qsizetype tabClose = lines.indexOf(QStringLiteral("tab close 5"));
    const qsizetype preset = lineStartingWith(lines, QStringLiteral("saveBase presets "), 0);
    const qsizetype registry = lineStartingWith(lines, QStringLiteral("saveBase machines "), 0);
    const qsizetype settings = lineStartingWith(lines, QStringLiteral("saveSettings "), 0);
    // Only the first index needs a test against -1. The chain catches the others: with the tab
    // line at 0 and no "saveBase presets" line, 0 < -1 is false.
    QVERIFY2(tabClose >= 0 && tabClose < preset && preset < registry && registry < settings,
             qPrintable(lines.join(QLatin1Char('\n'))));
    // Exactly once.
    QCOMPARE(lines.count(QStringLiteral("tab close 5")), 1);
    QCOMPARE(catcher.count(QStringLiteral("saveSettings ")), 1);

    const QList<Preset> stored = fixture->readPresets(QStringLiteral("presets.dat"));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).getNotesText(), QStringLiteral("edited before closing"));
    QVERIFY(QFile::exists(fixture->dataFile(QStringLiteral("machines.dat"))));
    // The settings hold the geometry of the moment of closing.
    window = fixture->open();
    QCOMPARE(window->geometry(), geometry);
}

// A row gives the tab to leave, the stores its lists show and the exact files that leaving must
// create. For presetStore, 0 is the client's own store, 1 is presets.dat and 2 is genpresets.dat;
// programsGeneral chooses between programs.dat and the client's store. Rows about other tabs still
// carry values for both, which don't affect their result.
void TestMainWindow::leavingTabWrites_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("programsGeneral");
    QTest::addColumn<int>("presetStore");
    QTest::addColumn<bool>("withClient");
    QTest::addColumn<QStringList>("written");
    // The list's search box, which leaving the tab empties.
    QTest::addColumn<QString>("searchBox");

    const QStringList none;
    // The history file is named after the client record, which only the test function creates.
    // This marker stands in the rows until the test replaces it with the real file name.
    const QString history = QStringLiteral("<history>");
    const QString clients = QStringLiteral("lineEdit_clientSelection_search");
    const QString programs = QStringLiteral("lineEdit_programSelection_search");
    const QString presets = QStringLiteral("lineEdit_presetSelection_search");
    QTest::newRow("client list") << 0 << true << 1 << false << QStringList{"clients.dat"}
                                 << clients;
    QTest::newRow("client, none loaded")
            << 1 << true << 1 << false << none << QStringLiteral("lineEdit_history_search");
    QTest::newRow("program list, General")
            << 2 << true << 1 << false << QStringList{"programs.dat"} << programs;
    QTest::newRow("program list, Client")
            << 2 << false << 1 << true << QStringList{history} << programs;
    // The list is set to the client's store, but with no client there is no history file to write
    // to, so nothing may appear.
    QTest::newRow("program list, Client, no client")
            << 2 << false << 1 << false << none << programs;
    QTest::newRow("program editor, none open") << 3 << true << 1 << false << none << QString();
    QTest::newRow("preset list, Legitimate")
            << 4 << true << 2 << false << QStringList{"genpresets.dat"} << presets;
    QTest::newRow("preset list, General")
            << 4 << true << 1 << false << QStringList{"presets.dat"} << presets;
    QTest::newRow("preset list, Client")
            << 4 << true << 0 << true << QStringList{history} << presets;
    QTest::newRow("preset editor, none open") << 5 << true << 1 << false << none << QString();
    QTest::newRow("Work") << 6 << true << 1 << false << QStringList{"machines.dat"} << QString();
    QTest::newRow("devices") << 7 << true << 1 << false << none << QString();
    QTest::newRow("Tools") << 8 << true << 1 << false << none << QString();
}

void TestMainWindow::leavingTabWrites()
{
    QFETCH(int, tab);
    QFETCH(bool, programsGeneral);
    QFETCH(int, presetStore);
    QFETCH(bool, withClient);
    QFETCH(QStringList, written);
    QFETCH(QString, searchBox);

    fixture->seedEmptyStores();
    const Client client = WindowFixture::client(QStringLiteral("Anna"));
    if (withClient) {
        fixture->writeClients({client});
        fixture->writeHistory(client);
    }
    fixture->writeSettings([&](Settings &settings) {
        settings.setProgramsGenuine(programsGeneral);
        settings.setPresetsGenuine(presetStore);
    });
    fixture->open();
    // The window opens on tab 0, so only the other tabs need a switch.
    if (tab != 0)
        fixture->switchTab(tab);
    QCOMPARE(fixture->probe.currentTab(), tab);
    QLineEdit *search = searchBox.isEmpty() ? nullptr
                                            : fixture->window->findChild<QLineEdit *>(searchBox);
    if (search)
        search->setText(QStringLiteral("no such name"));

    // Start-up and the switch above may have written files already; the constructor always writes
    // clients.dat. With the folder emptied here, whatever it holds afterwards comes from the one
    // switch below.
    fixture->removeDataFiles();
    // Leaving needs a different tab to go to. That is 8, except for the row that leaves 8, which
    // goes to 7.
    const int entered = tab == 8 ? 7 : 8;
    MessageCatcher catcher;
    fixture->switchTab(entered);
    QCOMPARE(catcher.lines().first(), QStringLiteral("tab close %1").arg(tab));
    QVERIFY(catcher.lines().contains(QStringLiteral("new tab %1").arg(entered)));

    written.replaceInStrings(QStringLiteral("<history>"),
                             client.getFileNameText() + QStringLiteral(".dat"));
    // Nothing was edited in these rows, yet the list's file is expected, because it is missing
    // from the folder. That an unchanged store leaves an existing file alone is the subject of
    // leavingListWritesOnlyAChange.
    QCOMPARE(fixture->dataFiles(), written);
    if (search)
        QCOMPARE(search->text(), QString());
}

void TestMainWindow::leavingListWritesOnlyAChange_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("programsGeneral");
    QTest::addColumn<int>("presetStore");
    // The file that holds the list's store; "<history>" the loaded client's history file.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("moveDown");
    QTest::addColumn<bool>("written");

    // One list and the way to reach it. Each entry becomes three rows: left untouched, searched,
    // and with a record moved. Only the last may write, so six lists give 18 rows, 6 of them with
    // a write.
    struct List
    {
        const char *name;
        int tab;
        bool programsGeneral;
        int presetStore;
        QString file;
        QString search;
        QString moveDown;
    };
    const QString history = QStringLiteral("<history>");
    const List lists[] = {
            {"client list", 0, true, 1, QStringLiteral("clients.dat"),
             QStringLiteral("lineEdit_clientSelection_search"),
             QStringLiteral("pushButton_clientSelection_moveDown")},
            {"program list, General", 2, true, 1, QStringLiteral("programs.dat"),
             QStringLiteral("lineEdit_programSelection_search"),
             QStringLiteral("pushButton_programSelection_moveDown")},
            {"program list, Client", 2, false, 1, history,
             QStringLiteral("lineEdit_programSelection_search"),
             QStringLiteral("pushButton_programSelection_moveDown")},
            {"preset list, Legitimate", 4, true, 2, QStringLiteral("genpresets.dat"),
             QStringLiteral("lineEdit_presetSelection_search"),
             QStringLiteral("pushButton_presetSelection_moveDown")},
            {"preset list, General", 4, true, 1, QStringLiteral("presets.dat"),
             QStringLiteral("lineEdit_presetSelection_search"),
             QStringLiteral("pushButton_presetSelection_moveDown")},
            {"preset list, Client", 4, true, 0, history,
             QStringLiteral("lineEdit_presetSelection_search"),
             QStringLiteral("pushButton_presetSelection_moveDown")},
    };
    for (const List &list : lists) {
        QTest::addRow("%s, unchanged", list.name)
                << list.tab << list.programsGeneral << list.presetStore << list.file << QString()
                << QString() << false;
        QTest::addRow("%s, searched", list.name)
                << list.tab << list.programsGeneral << list.presetStore << list.file << list.search
                << QString() << false;
        QTest::addRow("%s, a record moved", list.name)
                << list.tab << list.programsGeneral << list.presetStore << list.file << QString()
                << list.moveDown << true;
    }
}

// Takes a stamp of the store's file while the list is open, does what the row asks, leaves for tab
// 8 and compares. The same two programs and two presets go into the general and the client's
// stores, so one expected order fits each choice of store.
void TestMainWindow::leavingListWritesOnlyAChange()
{
    QFETCH(int, tab);
    QFETCH(bool, programsGeneral);
    QFETCH(int, presetStore);
    QFETCH(QString, file);
    QFETCH(QString, search);
    QFETCH(QString, moveDown);
    QFETCH(bool, written);

    fixture->seedEmptyStores();
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    const Client bert = WindowFixture::client(QStringLiteral("Bert"));
    // Anna comes first because the first client in the file is the one loaded at start, which
    // makes her history file the one that the "Client" rows are about.
    fixture->writeClients({anna, bert});
    const QList<Preset> presets = {WindowFixture::preset(QStringLiteral("Calm"), 1),
                                   WindowFixture::preset(QStringLiteral("Focus"), 1)};
    const QList<ProgramInfo> programs = {WindowFixture::program(QStringLiteral("Morning"), 1),
                                         WindowFixture::program(QStringLiteral("Evening"), 1)};
    fixture->writeClientStores(anna, presets, programs);
    fixture->writeHistory(bert);
    fixture->writePresets(QStringLiteral("presets.dat"), presets);
    fixture->writePresets(QStringLiteral("genpresets.dat"), presets);
    fixture->writePrograms(programs);
    fixture->writeSettings([&](Settings &settings) {
        settings.setProgramsGenuine(programsGeneral);
        settings.setPresetsGenuine(presetStore);
    });
    if (file == QLatin1String("<history>"))
        file = anna.getFileNameText() + QStringLiteral(".dat");
    const QString path = fixture->dataFile(file);
    // A time no save can give the file, unless the start-up already wrote it.
    QVERIFY(ageFile(path));
    fixture->open();
    if (tab != 0)
        fixture->switchTab(tab);
    QCOMPARE(fixture->probe.currentTab(), tab);
    // Taken after opening and switching, so a write during start-up, such as that of clients.dat,
    // becomes part of the baseline and is not mistaken for one made on leaving.
    const FileStamp before = fileStamp(path);
    // Guards the comparison: two stamps of an absent or empty file could match and let an
    // "unchanged" row pass without proving anything.
    QVERIFY(!before.bytes.isEmpty());

    // The letter e is in "Bert" and "Evening" but not in "Anna", "Morning", "Calm" or "Focus", so
    // there is a name to filter out in each list. Filtering alters only what is shown and must not
    // count as a change to the store.
    if (!search.isEmpty())
        fixture->window->findChild<QLineEdit *>(search)->setText(QStringLiteral("e"));
    if (!moveDown.isEmpty()) {
        QTableWidget *table = fixture->window->findChild<QTableWidget *>(
                tab == 0 ? "tableWidget_clientSelection"
                         : (tab == 2 ? "tableWidget_programSelection"
                                     : "tableWidget_presetSelection"));
        table->selectRow(0);
        auto *button = fixture->window->findChild<QPushButton *>(moveDown);
        // click() on a disabled button does nothing. Without this check the failure would only
        // show up further down, as a file that was not written.
        QVERIFY(button->isEnabled());
        button->click();
    }
    // Tab 8 writes no file when it is entered, so a change in the file can only come from the list
    // being left.
    fixture->switchTab(8);

    const FileStamp after = fileStamp(path);
    if (!written) {
        // The same file, bytes and modification time.
        QCOMPARE(after, before);
        return;
    }
    QVERIFY(after.identity != before.identity);
    QVERIFY(after.bytes != before.bytes);
    // The move is what the file holds now.
    QStringList names;
    if (tab == 0) {
        // Read into a fresh object, so the names come from the file and not from the window's
        // memory. Moving row 0 down turns Anna, Bert into Bert, Anna.
        Clients stored;
        stored.initBase(fixture->dataPath());
        QVERIFY(stored.readBase());
        for (const Client &client : std::as_const(stored.items))
            names.append(client.getNameText());
        QCOMPARE(names, (QStringList{"Bert", "Anna"}));
    } else if (tab == 2) {
        // The program list's store is either programs.dat or the part of Anna's history file that
        // holds programs, so the row's flag decides where to read. The ".v.1" in the expected
        // names comes from version 1, given when the records were made.
        const QList<ProgramInfo> stored = programsGeneral
                ? fixture->readPrograms()
                : fixture->readHistory(anna).programs.items;
        QCOMPARE(WindowFixture::recordNames(stored), (QStringList{"Evening.v.1", "Morning.v.1"}));
    } else {
        // Values 1 and 2 share a branch, because file already names presets.dat or genpresets.dat.
        const QList<Preset> stored = presetStore == 0 ? fixture->readHistory(anna).presets.items
                                                      : fixture->readPresets(file);
        QCOMPARE(WindowFixture::recordNames(stored), (QStringList{"Focus.v.1", "Calm.v.1"}));
    }
}

void TestMainWindow::lookingUpPresetsKeepsTheirFile()
{
    // The program editor looks up each line's preset in every preset store; a store that was
    // only read from is left unchanged, so leaving its list keeps its file.
    fixture->seedEmptyStores();
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {WindowFixture::preset(QStringLiteral("Calm"), 1),
                           WindowFixture::preset(QStringLiteral("Focus"), 1)});
    // This preset gets 7000 while Calm shows 5000, so the two cells checked below prove that each
    // line found its own preset, one in each store.
    fixture->writePresets(
            QStringLiteral("presets.dat"),
            {WindowFixture::preset(QStringLiteral("Rest"), 1, QStringLiteral("7000"))});
    fixture->writePrograms(
            {WindowFixture::program(QStringLiteral("Morning"), 1,
                                    {{QStringLiteral("Calm"), 1}, {QStringLiteral("Rest"), 1}})});
    fixture->writeSettings([](Settings &settings) {
        settings.setProgramsGenuine(true);
        settings.setPresetsGenuine(PresetType::Genuine);
    });
    const QStringList files{QStringLiteral("genpresets.dat"), QStringLiteral("presets.dat")};
    for (const QString &file : files)
        QVERIFY(ageFile(fixture->dataFile(file)));
    fixture->open();
    QList<FileStamp> before;
    for (const QString &file : files)
        before.append(fileStamp(fixture->dataFile(file)));

    fixture->switchTab(MainTab::Programs);
    fixture->window->findChild<QTableWidget *>("tableWidget_programSelection")->selectRow(0);
    // Opening the program in the editor is what triggers the lookups. The stamps were taken before
    // it, so a store wrongly marked as changed will show up as a rewritten file.
    fixture->window->findChild<QPushButton *>("pushButton_programSelection_edit")->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Program));
    const auto *lines = fixture->window->findChild<QTableWidget *>("tableWidget_program");
    // The lines found their presets: the frequency column shows each preset's.
    QCOMPARE(lines->item(0, 5)->text(), QStringLiteral("5000"));
    QCOMPARE(lines->item(1, 5)->text(), QStringLiteral("7000"));
    fixture->switchTab(MainTab::Presets);
    // Each preset file needs its chance to be written. The list starts on the genuine presets,
    // this click moves it to the general ones, and the switch to tab 8 then leaves those.
    fixture->window->findChild<QRadioButton *>("radioButton_presetGeneral")->click();
    fixture->switchTab(8);

    for (qsizetype index = 0; index < files.size(); ++index)
        QCOMPARE(fileStamp(fixture->dataFile(files.at(index))), before.at(index));
}

void TestMainWindow::geometrySurvivesRestart()
{
    fixture->seedEmptyStores();
    MainWindow *window = fixture->open();
    const QRect available = window->screen()->availableGeometry();
    // The extra pixels keep this size away from the default, a third of the width by half of the
    // height. On a 1200 by 900 screen it is 617 by 459 against 400 by 450, so a window that
    // ignored the stored geometry would fail.
    window->resize(available.width() / 2 + 17, available.height() / 2 + 9);
    window->move(23, 31);
    const QRect before = window->geometry();
    fixture->close();

    window = fixture->open();
    QCOMPARE(window->geometry(), before);
}

void TestMainWindow::geometryWithoutStoredGeometry()
{
    fixture->seedEmptyStores();
    MainWindow *window = fixture->open();
    const QRect available = window->screen()->availableGeometry();
    // On an available area of 1200 by 900 this gives 400 by 450, and the centred position is (400,
    // 225).
    const int width = available.width() / 3;
    const int height = available.height() / 2;
    QCOMPARE(window->size(), QSize(width, height));
    QCOMPARE(window->pos(),
             QPoint((available.width() - width) / 2, (available.height() - height) / 2));
    // A settings file without geometry is a readable one: the auto-connect flag stays.
    QVERIFY(!fixture->probe.settings().getMachineAutoconnect());
}

void TestMainWindow::workTabTitle_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("title");
    // The title names a device only when there are at least two records, and then it is the first
    // one.
    QTest::newRow("none") << 0 << "Work";
    QTest::newRow("one") << 1 << "Work";
    QTest::newRow("two") << 2 << "Work\nBox 1";
}

void TestMainWindow::workTabTitle()
{
    QFETCH(int, records);
    QFETCH(QString, title);
    fixture->seedEmptyStores();
    QList<Machine> list;
    // For i = 1 this makes number 4000000001, "Box 1" and address 127.0.14.2. The pattern keeps
    // the number at ten digits only while i has a single digit.
    for (int i = 1; i <= records; ++i)
        list.append(WindowFixture::deviceRecord(QStringLiteral("400000000%1").arg(i),
                                                QStringLiteral("Box %1").arg(i),
                                                QStringLiteral("127.0.14.%1").arg(i + 1)));
    fixture->writeMachines(list);
    fixture->open();
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(6), title);
}

void TestMainWindow::longNamesKeepTheWindowNarrow_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("client") << int(MainTab::Client) << "Client\n";
    QTest::newRow("program") << int(MainTab::Program) << "Program\n";
    QTest::newRow("device nickname") << int(MainTab::Work) << "Work\n";
}

// Builds the window twice with the same data, first with a short name and then with one of 1000
// letters, and compares the widths. The difference is then due to the name alone and not to the
// style or the font.
void TestMainWindow::longNamesKeepTheWindowNarrow()
{
    QFETCH(int, tab);
    QFETCH(QString, prefix);
    // Showing a window makes the offscreen platform say that it cannot pass size hints on.
    MessageCatcher catcher(QRegularExpression(QStringLiteral("propagateSizeHints")));
    // The name under test goes to the record of that tab only.
    const auto shownWidth = [&](const QString &name) {
        // The tab under test gets the given name and the other records stay "Anna", so a window
        // that grows too wide points to that one tab.
        const auto nameFor = [&](int titled) {
            return titled == tab ? name : QStringLiteral("Anna");
        };
        // The copy before saves its stores as it closes.
        fixture->close();
        fixture->seedEmptyStores();
        const Client client = WindowFixture::client(nameFor(MainTab::Client));
        fixture->writeClients({client});
        fixture->writeHistory(client);
        fixture->writePrograms({WindowFixture::program(nameFor(MainTab::Program), 1)});
        fixture->writeSettings([](Settings &settings) { settings.setProgramsGenuine(true); });
        // Two records, because with a single one the Work title would name no device and the long
        // nickname would never be shown.
        fixture->writeMachines(
                {WindowFixture::deviceRecord("4000000001", nameFor(MainTab::Work), "127.0.14.2"),
                 WindowFixture::deviceRecord("4000000002", "Box", "127.0.14.3")});
        MainWindow *window = fixture->open();
        // The Program tab carries a name only while a program is open in its editor, so the
        // program has to be opened from the list first.
        if (tab == MainTab::Program) {
            fixture->switchTab(MainTab::Programs);
            fixture->probe.ui()->pushButton_programSelection_edit->click();
        }
        window->show();
        // QVERIFY leaves by a bare return, which a lambda that returns int can't do, so a window
        // that was not shown is reported as -1.
        if (!QTest::qWaitForWindowExposed(window))
            return -1;
        fixture->switchTab(tab);
        // Layout changes are carried out by posted events. Read without this, the width could
        // still be the one from before the title was set.
        QCoreApplication::processEvents();
        return window->width();
    };
    const int usual = shownWidth(QStringLiteral("Anna"));
    QVERIFY(usual > 0);
    const QString longName(1000, QLatin1Char('W'));
    const int width = shownWidth(longName);
    QVERIFY2(width <= usual + MainWindow::maxTabNameWidth,
             qPrintable(
                     QStringLiteral("%1 px wide, %2 px with a short name").arg(width).arg(usual)));

    // The tab shows the start of the name; its tool tip holds all of it.
    QTabWidget *page = fixture->probe.ui()->MainPage;
    const QString title = page->tabText(tab);
    QVERIFY2(title.startsWith(prefix + QStringLiteral("WWW")), qPrintable(title.left(40)));
    // Starting with "WWW" would also be true of a title that was never cut. For "Client\n", 7
    // characters long, the title must stay below 107 characters, far less than the 1000 of the
    // name.
    QVERIFY(title.size() < prefix.size() + 100);
    QVERIFY(page->tabToolTip(tab).startsWith(longName));
}

// A client's name from the file, cut short on its tab and whole in the tab's tool tip.
void TestMainWindow::namesInTabTitlesShowAsWritten()
{
    // The name holds what Qt would interpret: tags, which a tool tip may render as rich text, and
    // an ampersand, which a tab title takes as a shortcut mark. The 300 letters after it force the
    // title to be cut.
    const QString name = QStringLiteral("<i>S</i> &B ") + QString(300, QLatin1Char('x'));
    fixture->seedEmptyStores();
    const Client client = WindowFixture::client(name);
    fixture->writeClients({client});
    fixture->writeHistory(client);
    fixture->open();
    const QTabWidget *page = fixture->probe.ui()->MainPage;
    const QString title = page->tabText(MainTab::Client);
    // The ampersand shows as one and makes no letter the tab's shortcut.
    QVERIFY2(title.startsWith(QStringLiteral("Client\n<i>S</i> &&B x")), qPrintable(title));
    QVERIFY(QKeySequence::mnemonic(title).isEmpty());
    // Compares the text as the tool tip displays it. Unescaped, the tags would vanish into italics
    // and the result would no longer equal the name.
    QCOMPARE(WindowFixture::shownToolTip(page->tabToolTip(MainTab::Client)), name);
}

void TestMainWindow::newPutsTheKeyboardInTheNameBox_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("nameBox");
    QTest::addColumn<QString>("focusedBefore");
    // focusedBefore is a widget on the editor page that would react to typing: a button that a
    // space presses, or a notes box that takes text.
    QTest::newRow("client") << int(MainTab::Clients) << "pushButton_clientSelection_"
                            << "lineEdit_client_name"
                            << "pushButton_history_new";
    QTest::newRow("program") << int(MainTab::Programs) << "pushButton_programSelection_"
                             << "lineEdit_program_name"
                             << "plainTextEdit_program_notes";
    QTest::newRow("preset") << int(MainTab::Presets) << "pushButton_presetSelection_"
                            << "lineEdit_preset_name"
                            << "plainTextEdit_preset_notes";
}

void TestMainWindow::newPutsTheKeyboardInTheNameBox()
{
    QFETCH(int, list);
    QFETCH(QString, prefix);
    QFETCH(QString, nameBox);
    QFETCH(QString, focusedBefore);
    MessageCatcher catcher(QRegularExpression(QStringLiteral("propagateSizeHints")));
    fixture->seedEmptyStores();
    const Client anna = WindowFixture::client(QStringLiteral("Anna"));
    fixture->writeClients({anna});
    fixture->writeHistory(anna, {QStringLiteral("first visit")});
    fixture->writePrograms({WindowFixture::program(QStringLiteral("Morning"), 1)});
    fixture->writePresets(QStringLiteral("presets.dat"), {WindowFixture::preset("Calm", 1)});
    fixture->writeSettings([](Settings &settings) {
        settings.setProgramsGenuine(true);
        settings.setPresetsGenuine(PresetType::General);
    });
    MainWindow *window = fixture->open();
    window->show();
    // Being exposed is not enough here: focusWidget() and the key events below depend on the
    // window being the active one.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Gives the button the focus and presses it with the space bar. A plain click() would leave
    // the focus where it was and not show that "new" takes it away from the button.
    const auto clickFromKeyboard = [&](const QString &name) {
        auto *button = window->findChild<QPushButton *>(name);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    };

    // The editor was last left with the keyboard elsewhere: a page gives the focus back to the
    // widget that had it.
    fixture->switchTab(list);
    clickFromKeyboard(prefix + QStringLiteral("edit"));
    window->findChild<QWidget *>(focusedBefore)->setFocus();
    fixture->switchTab(list);

    clickFromKeyboard(prefix + QStringLiteral("new"));
    auto *box = window->findChild<QLineEdit *>(nameBox);
    QCOMPARE(QApplication::focusWidget(), box);
    // With no widget given, the keys go to whatever has the focus, as real typing would. The space
    // at the end matters: it would press a focused button such as pushButton_history_new and add a
    // note. The count below is 0 for the client row, as the new client has no notes, and 1 for the
    // others, where Anna stays loaded.
    QTest::keyClicks(nullptr, QStringLiteral("Zed "));
    QCOMPARE(box->text(), QStringLiteral("Zed "));
    // Nothing else took the keys: the loaded client's history holds its one note, none added.
    QCOMPARE(fixture->probe.clients().history.notes.count, list == MainTab::Clients ? 0 : 1);
}

void TestMainWindow::firstClientIsLoaded()
{
    fixture->seedEmptyStores();
    Client anna = WindowFixture::client(QStringLiteral("Anna"));
    anna.setNotes1Text(QStringLiteral("Main street 1"));
    const Client bert = WindowFixture::client(QStringLiteral("Bert"));
    fixture->writeClients({anna, bert});
    fixture->writeHistory(anna, {QStringLiteral("first visit")});

    fixture->open();
    QCOMPARE(fixture->probe.clientName(), QStringLiteral("Anna"));
    QVERIFY(fixture->probe.clientLoaded());
    QCOMPARE(fixture->child<QLineEdit>("lineEdit_client_name")->text(), QStringLiteral("Anna"));
    QCOMPARE(fixture->probe.ui()->plainTextEdit_client_notes1->toPlainText(),
             QStringLiteral("Main street 1"));
    QCOMPARE(fixture->probe.ui()->MainPage->tabText(1), QStringLiteral("Client\nAnna"));
    Notes &notes = fixture->probe.clients().history.notes;
    QCOMPARE(notes.count, 1);
    // getNoteText() reads the selected note, so one has to be selected first.
    notes.selectItem(0);
    QCOMPARE(notes.getNoteText(), QStringLiteral("first visit"));
}

void TestMainWindow::operatorDialogEditsTheSettingsRecord()
{
    fixture->seedEmptyStores();
    fixture->writeSettings([](Settings &settings) {
        settings.operatorRecord.setNameText(QStringLiteral("Anna"));
    });
    fixture->open();
    // The offscreen platform's note when a window is first shown.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
    fixture->probe.ui()->actionUser->trigger();
    DialogUser *dialog = fixture->probe.operatorDialog();
    QVERIFY(!dialog->isHidden());
    QLineEdit *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"));
    // Shows that the dialog was filled from the stored record; without this, a dialog that always
    // opened empty would still pass the check after OK.
    QCOMPARE(name->text(), QStringLiteral("Anna"));
    name->setText(QStringLiteral("Bert"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_OK"))->click();
    QCOMPARE(fixture->probe.settings().operatorRecord.getNameText(), QStringLiteral("Bert"));

    // The record reaches the file with the close-time saving.
    fixture->close();
    // A separate Settings object reads the file, so the result does not depend on anything the
    // closed window held.
    Settings stored;
    stored.init(QStringLiteral("settings.dat"));
    QVERIFY(stored.readSettings());
    QCOMPARE(stored.operatorRecord.getNameText(), QStringLiteral("Bert"));
}

void TestMainWindow::pageStoresSurviveRestart()
{
    fixture->seedEmptyStores();
    fixture->open();
    fixture->probe.settings().setProgramsGenuine(true);
    // Despite its name this is no flag: it takes 0, 1 or 2. Using 2 also catches a save that
    // reduces it to true or false, which would come back as 1.
    fixture->probe.settings().setPresetsGenuine(2);
    fixture->close();
    fixture->open();
    // After the reopening the probe looks at the new window's settings, so these values have been
    // through settings.dat.
    QVERIFY(fixture->probe.settings().getProgramsGenuine());
    QCOMPARE(fixture->probe.settings().getPresetsGenuine(), 2);
}

// Creates the QApplication that the widgets need before any slot runs. The moc file is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
