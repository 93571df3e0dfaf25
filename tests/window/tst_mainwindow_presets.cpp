/*
 * Drives the main window's preset list and preset editor through their own widgets and compares
 * what the widgets show, what the window holds in memory and what the store files contain. The
 * test data is written to files first and the window opened on them afterwards, so a test that
 * needs other data has to write it before open(). Edits made in the preset tab are stored when
 * that tab is left, which is why tests switch to the Tools tab before they read a file back.
 * Button states follow a periodic tick that tests run by hand with windowTick(). A slot ending in
 * _data supplies the rows for the slot named without that ending, which fetches them by column
 * name.
 */
#include "mainwindow_p.h"
#include "storefile.h"
#include "windowfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// The tests can share one port because their fixtures never exist at the same time: cleanup()
// destroys one before init() builds the next.
constexpr quint16 discoveryPort = 21181;

// Builds one preset of version 1 per name, in the order given, so that recordNames() lists "Alpha"
// as "Alpha.v.1". The other fields keep the fixture's defaults, and tests rely on two of them:
// variable text "5000" and work time 5.
QList<Preset> presets(const QStringList &names)
{
    QList<Preset> records;
    for (const QString &name : names)
        records.append(WindowFixture::preset(name, 1));
    return records;
}

// Compared with the label in full. nameCheck() also uses it to decide that the record which held
// the name before must be gone from the store.
const QString overwriteMessage = QStringLiteral(
        "Please change the name or version, otherwise the preset will be overwritten.");

// The text names one store even when several hold the preset. It has to begin with "Protected",
// since nameCheck() recognises a refused name by that word.
QString protectedMessage(const char *store)
{
    return QStringLiteral("Protected can't save - preset exist in %1, please change name or "
                          "version")
            .arg(QLatin1String(store));
}

// A client's presets are in neither of these files: they belong to the client's own file, which
// tests read with readHistory().
const QString generalFile = QStringLiteral("presets.dat");
const QString genuineFile = QStringLiteral("genpresets.dat");

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each data
// row and not just around each function. No row therefore sees the files or the window of the row
// before it.
class TestMainWindowPresets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nameCheck_data();
    void nameCheck();
    void overwriteKeepsTheEditedRecord_data();
    void overwriteKeepsTheEditedRecord();
    void editingALegitimatePresetWritesOnlyItsFile();
    void emptiedNameIsNotSaved();
    void editOpensTheRowsOwnOfTwoAlikePresets();
    void newPresetNotKeptIsRemovedFromTheFile_data();
    void newPresetNotKeptIsRemovedFromTheFile();
    void numbersTheDeviceWouldReadOtherwiseAreRefused_data();
    void numbersTheDeviceWouldReadOtherwiseAreRefused();
    void storedTextIsShownAndKept();
    void newPresetWithARefusedNumberIsNotKept();
    void addToProgramWithARefusedNumberAddsNothing();
    void addToProgram_data();
    void addToProgram();
    void searchRebuildsTheRows();
    void rowsShowTheirNumbers();
    void longListShowsEveryRowItComesTo();
    void typeAheadFindsRowsNotShownYet();
    void storeSwitchShowsWhatTheSearchBoxSays();
    void storeChoiceSurvivesRestart_data();
    void storeChoiceSurvivesRestart();
    void doubleClickOnTheList_data();
    void doubleClickOnTheList();
    void listDeleteAndMoves_data();
    void listDeleteAndMoves();
    void movesWithASearchKeepTheMovedPresetSelected();
    void columnWidths_data();
    void columnWidths();
    void addToProgramNeedsAClientForTheClientStore_data();
    void addToProgramNeedsAClientForTheClientStore();
    void cloneBeforeAnyPresetWasOpened();
    void noNewClientPresetWithoutAClient_data();
    void noNewClientPresetWithoutAClient();
    void editOnRowWithoutPresetKeepsTheEditor();

private:
    // General, Anna's own and Legitimate presets; the list shows the store of listStore.
    void seed(const QList<Preset> &general, const QList<Preset> &client,
              const QList<Preset> &genuine, int listStore, const QList<ProgramInfo> &programs = {});
    void editRow(int row, const QString &search = QString());
    // The cells of the rows that the preset list shows now, against preset "Preset <row>".
    QStringList wrongShownRows(int firstIndex = 0) const;
    void openProgram(int row);
    QStringList shownNames() const;
    QRadioButton *storeRadio(int store) const;
    // Asks the probe on each call instead of keeping a pointer, so a test that closes and opens
    // the window halfway, as storeChoiceSurvivesRestart() does, goes on with the widgets of the
    // window now open.
    Ui::MainWindow *ui() const { return fixture->probe.ui(); }

    // Owns the window and the data files of the running row. It is set by init() and empty again
    // after cleanup().
    std::unique_ptr<WindowFixture> fixture;
    // Only a record in memory until seed() or a test writes it with writeClients(). Its file name
    // also tells where the Client store is on disk.
    Client anna;
};

void TestMainWindowPresets::init()
{
    // The pattern matches any text, so a warning logged during a test fails it. Qt Test forgets
    // these patterns after each test function, hence the call here and not once at the start.
    // Tests that show the window meet platform warnings and catch those with a MessageCatcher.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    // Gives each test a full set of empty stores, so one that writes just some of them still opens
    // the window on known data.
    fixture->seedEmptyStores();
    anna = WindowFixture::client(QStringLiteral("Anna"));
}

void TestMainWindowPresets::cleanup()
{
    // Destroys the fixture now instead of leaving it to the assignment in init(): make_unique
    // would build the new fixture before the old one went, and two would then exist with the same
    // port.
    fixture.reset();
}

// Writes the stores, the client and the settings and opens the window last, so that it starts with
// this data. Anna is written even when her preset list is empty. The programs go to the General
// store, and no program is open afterwards: a test that needs one calls openProgram().
void TestMainWindowPresets::seed(const QList<Preset> &general, const QList<Preset> &client,
                                 const QList<Preset> &genuine, int listStore,
                                 const QList<ProgramInfo> &programs)
{
    fixture->writePresets(generalFile, general);
    fixture->writePresets(genuineFile, genuine);
    fixture->writePrograms(programs);
    fixture->writeClients({anna});
    fixture->writeClientStores(anna, client, {});
    fixture->writeSettings([&](Settings &settings) {
        settings.setPresetsGenuine(listStore);
        // With true the program list shows the store that writePrograms() fills. addToProgram()
        // passes false for a program of the client's.
        settings.setProgramsGenuine(true);
    });
    fixture->open();
}

// Opens a preset as a user would, from the list with the Edit button. The row counts in the list
// as the search leaves it: row 0 with the search "Zeta" may be row 2 of the store. An empty search
// shows the whole store, and row and store index are then the same.
void TestMainWindowPresets::editRow(int row, const QString &search)
{
    fixture->switchTab(MainTab::Presets);
    // Has to come before the selection, because a new search text fills the table again and a row
    // selected earlier would stand for another preset.
    ui()->lineEdit_presetSelection_search->setText(search);
    ui()->tableWidget_presetSelection->selectRow(row);
    ui()->pushButton_presetSelection_edit->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Preset));
    QVERIFY(fixture->probe.presetLoaded());
}

// Loads a program into the program editor, which adding a preset needs as its target. It leaves
// the window on another tab than the preset list, so callers go to the list or the preset editor
// afterwards.
void TestMainWindowPresets::openProgram(int row)
{
    fixture->switchTab(MainTab::Programs);
    ui()->tableWidget_programSelection->selectRow(row);
    ui()->pushButton_programSelection_edit->click();
    QVERIFY(fixture->probe.programLoaded());
}

QStringList TestMainWindowPresets::shownNames() const
{
    return WindowFixture::shownNames(ui()->tableWidget_presetSelection);
}

QRadioButton *TestMainWindowPresets::storeRadio(int store) const
{
    switch (store) {
    case PresetType::Genuine:
        return ui()->radioButton_presetGenuine;
    case PresetType::General:
        return ui()->radioButton_presetGeneral;
    // Stands for the Client store, the one value left besides the two above.
    default:
        return ui()->radioButton_presetClient;
    }
}

// The rows fix which message wins. A preset of the same store comes first: "GCL" edited in General
// gives the overwrite message although the client and Legitimate stores hold it too. Otherwise the
// first other store is named in the order General, client, Legitimate: "CL" edited in General
// names the client, "GL" edited in Client names General. An empty message means that the name may
// be used.
void TestMainWindowPresets::nameCheck_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");

    // Each name tells the stores that hold it: G General, C the client's, L Legitimate. The
    // preset edited is Edit, of the store under test only.
    const int client = PresetType::Client;
    const int general = PresetType::General;
    const int genuine = PresetType::Genuine;
    QTest::newRow("General, free") << general << "Free" << QString();
    // The edited record does not clash with itself, so its own name typed again gives no message.
    QTest::newRow("General, typed back") << general << "Edit" << QString();
    QTest::newRow("General, own") << general << "G" << overwriteMessage;
    QTest::newRow("General, own and others") << general << "GCL" << overwriteMessage;
    QTest::newRow("General, client and legitimate")
            << general << "CL" << protectedMessage("client");
    QTest::newRow("General, legitimate") << general << "L" << protectedMessage("legitimate");
    QTest::newRow("Client, own") << client << "C" << overwriteMessage;
    QTest::newRow("Client, general and legitimate")
            << client << "GL" << protectedMessage("general");
    QTest::newRow("Client, general") << client << "G" << protectedMessage("general");
    QTest::newRow("Client, legitimate") << client << "L" << protectedMessage("legitimate");
    QTest::newRow("Legitimate, own") << genuine << "L" << overwriteMessage;
    QTest::newRow("Legitimate, general and client")
            << genuine << "GC" << protectedMessage("general");
    QTest::newRow("Legitimate, client") << genuine << "C" << protectedMessage("client");
    QTest::newRow("Legitimate, typed back") << genuine << "Edit" << QString();
}

// Types a name into the editor, checks the message beside it, then leaves the editor and compares
// the whole store with a list worked out from that message.
void TestMainWindowPresets::nameCheck()
{
    QFETCH(int, store);
    QFETCH(QString, name);
    QFETCH(QString, message);

    // A name stands in just those lists whose letters it contains: "GL" is in general and genuine,
    // not in client. The letters in a data row therefore tell which stores a clash can come from.
    QStringList general{"G", "GC", "GL", "GCL"};
    QStringList client{"C", "GC", "CL", "GCL"};
    QStringList genuine{"L", "GL", "CL", "GCL"};
    // A reference, so that Edit is put into the list that seed() writes. After the save the same
    // list is changed into the expected content of the store.
    QStringList &own = store == PresetType::General
            ? general
            : (store == PresetType::Client ? client : genuine);
    own.prepend(QStringLiteral("Edit"));
    seed(presets(general), presets(client), presets(genuine), store);
    editRow(0);
    QCOMPARE(ui()->lineEdit_preset_name->text(), QStringLiteral("Edit"));
    // Another text has to come in between: QLineEdit reports no change when the same text is set
    // again, so the "typed back" rows would otherwise test nothing.
    ui()->lineEdit_preset_name->setText(QStringLiteral("Scratch"));
    QVERIFY(ui()->label_preset_name_info->text().isEmpty());
    ui()->lineEdit_preset_name->setText(name);
    QCOMPARE(ui()->label_preset_name_info->text(), message);

    // Leaving the editor: a refused name stores nothing, an overwrite replaces the other.
    fixture->switchTab(MainTab::Tools);
    const bool refused = message.startsWith(QStringLiteral("Protected"));
    if (refused || name == QLatin1String("Edit"))
        own.first() = QStringLiteral("Edit");
    else
        own.first() = name;
    // At this point the name stands twice, first as the renamed record and again as the one it
    // replaces. lastIndexOf() finds the second. For "G" in General the list G, G, GC, GL, GCL
    // becomes G, GC, GL, GCL.
    if (message == overwriteMessage)
        own.removeAt(own.lastIndexOf(name));
    QStringList expected;
    // The test never touches the version field, so the records keep the version 1 that presets()
    // gave them.
    for (const QString &each : std::as_const(own))
        expected.append(each + QStringLiteral(".v.1"));
    const QList<Preset> stored = store == PresetType::General
            ? fixture->readPresets(generalFile)
            : (store == PresetType::Client ? fixture->readHistory(anna).presets.items
                                           : fixture->readPresets(genuineFile));
    QCOMPARE(WindowFixture::recordNames(stored), expected);
}

// The edited record takes over the name and stays where it was, while the record it replaces is
// removed. Edited, Middle, Target becomes Target, Middle; Target, Middle, Edited becomes Middle,
// Target, with the edited record moving up from row 2 to row 1 because one above it is gone.
void TestMainWindowPresets::overwriteKeepsTheEditedRecord_data()
{
    QTest::addColumn<int>("editedRow");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("other below") << 0 << QStringList{"Target.v.2", "Middle.v.1"};
    QTest::newRow("other above") << 2 << QStringList{"Middle.v.1", "Target.v.2"};
}

void TestMainWindowPresets::overwriteKeepsTheEditedRecord()
{
    QFETCH(int, editedRow);
    QFETCH(QStringList, after);

    // The variable texts differ so that the survivor can be told apart: after the save its name
    // and version would read "Target.v.2" whichever record was kept.
    const Preset edited = WindowFixture::preset(QStringLiteral("Edited"), 1, QStringLiteral("1111"));
    const Preset target = WindowFixture::preset(QStringLiteral("Target"), 2, QStringLiteral("2222"));
    const Preset middle = WindowFixture::preset(QStringLiteral("Middle"), 1);
    seed(editedRow == 0 ? QList<Preset>{edited, middle, target}
                        : QList<Preset>{target, middle, edited},
         {}, {}, PresetType::General);
    editRow(editedRow);
    ui()->lineEdit_preset_name->setText(QStringLiteral("Target"));
    // The stored Target has version 2, so name and version agree with it only once both fields are
    // set. The label is read after that.
    ui()->spinBox_preset_mutation->setValue(2);
    QCOMPARE(ui()->label_preset_name_info->text(), overwriteMessage);
    fixture->switchTab(MainTab::Tools);

    const QList<Preset> stored = fixture->readPresets(generalFile);
    QCOMPARE(WindowFixture::recordNames(stored), after);
    // "1111" comes from the edited record. "2222" here would mean that the save kept the old
    // Target and dropped the edit.
    QCOMPARE(stored.at(after.indexOf(QStringLiteral("Target.v.2"))).getVariableText(),
             QStringLiteral("1111"));
}

// Edits three fields of a Legitimate preset and compares the bytes of each data file before and
// after. The program, client and General files must stay as they were, although a program uses
// another preset of the same store.
void TestMainWindowPresets::editingALegitimatePresetWritesOnlyItsFile()
{
    const ProgramInfo program = WindowFixture::program("P", 1, {{"Lib", 1}});
    seed(presets({"Gen"}), presets({"Own"}), presets({"Lib", "Other"}), PresetType::Genuine,
         {program});
    editRow(1);
    QCOMPARE(ui()->label_presetSelection->text(), QStringLiteral("Legitimate"));
    // The snapshot is taken with the editor already open, so anything written on leaving the list
    // does not count as a change made by the edit.
    QStringList files = fixture->dataFiles();
    QMap<QString, QByteArray> before;
    for (const QString &name : std::as_const(files))
        before.insert(name, readFileBytes(fixture->dataFile(name)));

    ui()->lineEdit_preset_variable->setText(QStringLiteral("7777"));
    ui()->plainTextEdit_preset_notes->setPlainText(QStringLiteral("edited"));
    ui()->lineEdit_preset_workTime->setText(QStringLiteral("9"));
    fixture->switchTab(MainTab::Tools);

    // Compares the file names as well, since the loop below looks at the files known before and
    // would not notice a new one.
    QCOMPARE(fixture->dataFiles(), files);
    for (const QString &name : std::as_const(files)) {
        const bool changed = readFileBytes(fixture->dataFile(name)) != before.value(name);
        // Checks both directions at once: the Legitimate file must differ and each other file must
        // not. The file name is printed with a failure, as the loop would not show otherwise which
        // one it was.
        QVERIFY2(changed == (name == genuineFile), qPrintable(name));
    }
    const QList<Preset> stored = fixture->readPresets(genuineFile);
    QCOMPARE(WindowFixture::recordNames(stored), (QStringList{"Lib.v.1", "Other.v.1"}));
    QCOMPARE(stored.at(1).getVariableText(), QStringLiteral("7777"));
    QCOMPARE(stored.at(1).getNotesText(), QStringLiteral("edited"));
    QCOMPARE(stored.at(1).getWorkTimeInt(), 9);
    // The neighbour still has the fixture's default, so the edit went into row 1 alone.
    QCOMPARE(stored.at(0).getVariableText(), QStringLiteral("5000"));
}

void TestMainWindowPresets::emptiedNameIsNotSaved()
{
    seed(presets({"Alpha", "Beta"}), {}, {}, PresetType::General);
    editRow(1);
    ui()->lineEdit_preset_name->clear();
    QVERIFY(ui()->label_preset_name_info->text().isEmpty());
    // A second edit beside the emptied name. With the name alone the test could not tell a save
    // that is skipped as a whole from one that skips just the name.
    ui()->lineEdit_preset_variable->setText(QStringLiteral("7777"));
    fixture->switchTab(MainTab::Tools);
    // A preset without a name could not be opened again: Edit on it opens the first preset.
    const QList<Preset> stored = fixture->readPresets(generalFile);
    QCOMPARE(WindowFixture::recordNames(stored), (QStringList{"Alpha.v.1", "Beta.v.1"}));
    QCOMPARE(stored.at(1).getVariableText(), QStringLiteral("5000"));
}

// A store may hold two presets of one name and version (an import, a download): Edit opens
// the row's own and the editor saves into it.
void TestMainWindowPresets::editOpensTheRowsOwnOfTwoAlikePresets()
{
    // Name and version are the same on purpose, so the variable text is the one thing that tells
    // the two apart. A lookup by name and version would find the first for either row.
    seed({WindowFixture::preset("Twin", 1, "100"), WindowFixture::preset("Twin", 1, "200")}, {}, {},
         PresetType::General);
    editRow(0);
    QCOMPARE(ui()->lineEdit_preset_variable->text(), QStringLiteral("100"));
    ui()->plainTextEdit_preset_notes->setPlainText(QStringLiteral("the first"));
    fixture->switchTab(MainTab::Tools);
    const QList<Preset> stored = fixture->readPresets(generalFile);
    QCOMPARE(stored.at(0).getNotesText(), QStringLiteral("the first"));
    QCOMPARE(stored.at(0).getVariableText(), QStringLiteral("100"));
    QCOMPARE(stored.at(1).getNotesText(), QString());

    // Asks for the second twin after the first was saved, so neither the row's own preset nor its
    // place may have been lost in the save.
    editRow(1);
    QCOMPARE(ui()->lineEdit_preset_variable->text(), QStringLiteral("200"));
}

// Two ways for a new preset to fail: it has no name, or the Legitimate store already holds "Lib"
// while the new one belongs to General.
void TestMainWindowPresets::newPresetNotKeptIsRemovedFromTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("left unnamed") << QString();
    QTest::newRow("refused as protected") << QStringLiteral("Lib");
}

// New puts an empty record into the store before the user has typed anything. The test checks that
// this placeholder disappears from the file and from the next start when the editor is left with a
// name that cannot be stored.
void TestMainWindowPresets::newPresetNotKeptIsRemovedFromTheFile()
{
    QFETCH(QString, name);
    seed(presets({"A", "B"}), {}, presets({"Lib"}), PresetType::General);
    fixture->switchTab(MainTab::Presets);
    // The selection decides the place: with row 1 selected the new record gets index 1 and B moves
    // to index 2.
    ui()->tableWidget_presetSelection->selectRow(1);
    ui()->pushButton_presetSelection_new->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Preset));
    // Leaving the list wrote the new record, in the row that was selected.
    QCOMPARE(WindowFixture::recordNames(fixture->readPresets(generalFile)),
             (QStringList{"A.v.1", ".v.0", "B.v.1"}));

    ui()->lineEdit_preset_name->setText(name);
    // A new record starts with version 0, while the stored Lib has version 1. Setting 1 makes both
    // name and version agree with the protected preset.
    ui()->spinBox_preset_mutation->setValue(1);
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(WindowFixture::recordNames(fixture->readPresets(generalFile)),
             (QStringList{"A.v.1", "B.v.1"}));

    // It does not come back with the next read either.
    fixture->close();
    fixture->open();
    QCOMPARE(WindowFixture::recordNames(fixture->probe.generalPresets().items),
             (QStringList{"A.v.1", "B.v.1"}));
}

namespace {

// Quotes the text exactly as typed, with blanks and line breaks, so the operator can see what was
// refused. The upper limit is 2 to the power of 24, up to which a float holds each whole number
// exactly.
QString frequencyRefusal(const char *text)
{
    return QStringLiteral("\"Frequency Hz\" \"%1\" is not a whole number of hertz from 0 to "
                          "16777216")
            .arg(QLatin1String(text));
}

// The upper limit is the last minute of a day, 24 * 60 - 1 = 1439. 1440 is already refused.
QString workTimeRefusal(const char *text)
{
    return QStringLiteral("\"Work time min\" \"%1\" is not a whole number of minutes from 0 to "
                          "1439")
            .arg(QLatin1String(text));
}

// Appended once, after the last reason: with both numbers refused the hint has two lines and this
// ending stands on the second.
const QString notSaved = QStringLiteral(": the preset is not saved");

} // namespace

// An empty hint means that the row is accepted and stored. The rows stand at and just beyond the
// limits, 16777216 against 16777217 and 1439 against 1440, and among texts that a lenient
// conversion would cut short, such as "7.83abc".
void TestMainWindowPresets::numbersTheDeviceWouldReadOtherwiseAreRefused_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("workTime");
    QTest::addColumn<QString>("hint");

    const auto refused = [](const QString &reason) { return reason + notSaved; };
    QTest::newRow("whole hertz and minutes") << "7000"
                                             << "9" << QString();
    QTest::newRow("lowest") << "0"
                            << "0" << QString();
    QTest::newRow("highest") << "16777216"
                             << "1439" << QString();
    // Accepted, and the frequency is stored as the text "07000" with its zero. The minutes are
    // compared as a number: "09" is 9.
    QTest::newRow("leading zeros") << "07000"
                                   << "09" << QString();
    QTest::newRow("trailing letters") << "7.83abc"
                                      << "9" << refused(frequencyRefusal("7.83abc"));
    QTest::newRow("decimal comma") << "7,5"
                                   << "9" << refused(frequencyRefusal("7,5"));
    // Shown as 7.83 everywhere, it would be sent as 7.
    QTest::newRow("fraction") << "7.83"
                              << "9" << refused(frequencyRefusal("7.83"));
    QTest::newRow("negative") << "-5"
                              << "9" << refused(frequencyRefusal("-5"));
    QTest::newRow("blank around") << " 7000"
                                  << "9" << refused(frequencyRefusal(" 7000"));
    // An empty field is refused and not taken as 0, which would be a valid frequency.
    QTest::newRow("empty frequency") << ""
                                     << "9" << refused(frequencyRefusal(""));
    // The sequencer's float would send 16777216.
    QTest::newRow("past exact float") << "16777217"
                                      << "9" << refused(frequencyRefusal("16777217"));
    // Too large for a 32-bit int, so a failed conversion must lead to the refusal and not to some
    // other number.
    QTest::newRow("beyond an int") << "99999999999"
                                   << "9" << refused(frequencyRefusal("99999999999"));
    QTest::newRow("minutes with a letter") << "7000"
                                           << "1x" << refused(workTimeRefusal("1x"));
    QTest::newRow("a whole day") << "7000"
                                 << "1440" << refused(workTimeRefusal("1440"));
    QTest::newRow("no minutes") << "7000"
                                << "" << refused(workTimeRefusal(""));
    QTest::newRow("negative minutes") << "7000"
                                      << "-61" << refused(workTimeRefusal("-61"));
    // A number pasted from a spreadsheet cell keeps its line break.
    QTest::newRow("pasted frequency") << "7000\n"
                                      << "9" << refused(frequencyRefusal("7000\n"));
    QTest::newRow("pasted minutes") << "7000"
                                    << "9\n"
                                    << refused(workTimeRefusal("9\n"));
    QTest::newRow("plus sign") << "+7000"
                               << "9" << refused(frequencyRefusal("+7000"));
    // The reasons come in a fixed order, frequency first, each on its own line.
    QTest::newRow("both") << "7,5"
                          << "1x"
                          << refused(frequencyRefusal("7,5") + QLatin1Char('\n')
                                     + workTimeRefusal("1x"));
}

// Leaves the editor with the row's two texts. Accepted numbers are stored together with the new
// name. Refused ones keep the whole edit out of the file and the list but in the editor, from
// where it can be corrected and saved.
void TestMainWindowPresets::numbersTheDeviceWouldReadOtherwiseAreRefused()
{
    QFETCH(QString, frequency);
    QFETCH(QString, workTime);
    QFETCH(QString, hint);
    seed(presets({"Alpha", "Beta"}), {}, {}, PresetType::General);
    // Read before the list is left, so the later comparison also requires that opening the editor
    // did not change the file's bytes.
    const QByteArray before = readFileBytes(fixture->dataFile(generalFile));
    editRow(1);
    // A valid new name goes with each row. If it turned up in the store after a refusal, part of
    // the edit would have been saved.
    ui()->lineEdit_preset_name->setText(QStringLiteral("Renamed"));
    ui()->lineEdit_preset_variable->setText(frequency);
    ui()->lineEdit_preset_workTime->setText(workTime);
    fixture->switchTab(MainTab::Tools);

    // isHidden() tells whether the hint itself is hidden. isVisible() would also be false for a
    // shown hint as long as its window is not on screen.
    QCOMPARE(fixture->probe.hintWidget()->isHidden(), hint.isEmpty());
    const QList<Preset> stored = fixture->readPresets(generalFile);
    if (hint.isEmpty()) {
        QCOMPARE(WindowFixture::recordNames(stored), (QStringList{"Alpha.v.1", "Renamed.v.1"}));
        QCOMPARE(stored.at(1).getVariableText(), frequency);
        QCOMPARE(stored.at(1).getWorkTimeInt(), workTime.toInt());
        return;
    }
    QCOMPARE(fixture->probe.hintLabel()->text(), hint);
    // Nothing of the edit is stored, and the editor still holds what was typed.
    QCOMPARE(readFileBytes(fixture->dataFile(generalFile)), before);
    // The list in memory must still have the old name too, otherwise a later write of the store
    // would save the refused edit.
    QCOMPARE(fixture->probe.generalPresets().items.at(1).getNameText(), QStringLiteral("Beta"));
    QCOMPARE(ui()->lineEdit_preset_variable->text(), frequency);
    QCOMPARE(ui()->lineEdit_preset_workTime->text(), workTime);
    QCOMPARE(ui()->lineEdit_preset_name->text(), QStringLiteral("Renamed"));

    // Put right, the next leaving stores the edit.
    ui()->lineEdit_preset_variable->setText(QStringLiteral("7000"));
    ui()->lineEdit_preset_workTime->setText(QStringLiteral("9"));
    // Leaving the editor is what saves, and the window is on Tools already, so the test has to
    // enter the tab once more to leave it. Entering must not load the stored preset again over the
    // corrected fields.
    fixture->switchTab(MainTab::Preset);
    fixture->switchTab(MainTab::Tools);
    const QList<Preset> corrected = fixture->readPresets(generalFile);
    QCOMPARE(WindowFixture::recordNames(corrected), (QStringList{"Alpha.v.1", "Renamed.v.1"}));
    QCOMPARE(corrected.at(1).getVariableText(), QStringLiteral("7000"));
    QCOMPARE(corrected.at(1).getWorkTimeInt(), 9);
}

// A stored preset may hold a frequency that the editor would refuse. It is shown unchanged,
// neither rounded nor emptied, and an edit of another field is refused as well until the number is
// put right. The file keeps its bytes.
void TestMainWindowPresets::storedTextIsShownAndKept()
{
    QList<Preset> general = presets({"Alpha", "Old"});
    // Set on the record itself, which is how the text gets into the store without passing the
    // editor's check.
    general[1].setVariableText(QStringLiteral("7.83"));
    seed(general, {}, {}, PresetType::General);
    const QByteArray before = readFileBytes(fixture->dataFile(generalFile));
    editRow(1);
    QCOMPARE(ui()->lineEdit_preset_variable->text(), QStringLiteral("7.83"));
    ui()->plainTextEdit_preset_notes->setPlainText(QStringLiteral("edited"));
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(fixture->probe.hintLabel()->text(), frequencyRefusal("7.83") + notSaved);
    QCOMPARE(readFileBytes(fixture->dataFile(generalFile)), before);
}

// Unlike an existing preset with a refused number, which stays open for correction, a new one is
// dropped altogether: its placeholder leaves the file and the editor has no preset loaded.
void TestMainWindowPresets::newPresetWithARefusedNumberIsNotKept()
{
    seed(presets({"A", "B"}), {}, {}, PresetType::General);
    fixture->switchTab(MainTab::Presets);
    ui()->tableWidget_presetSelection->selectRow(1);
    ui()->pushButton_presetSelection_new->click();
    QCOMPARE(WindowFixture::recordNames(fixture->readPresets(generalFile)),
             (QStringList{"A.v.1", ".v.0", "B.v.1"}));
    // The name is free, so the number is the one reason left for not keeping the preset.
    ui()->lineEdit_preset_name->setText(QStringLiteral("Fresh"));
    ui()->lineEdit_preset_variable->setText(QStringLiteral("7,5"));
    fixture->switchTab(MainTab::Tools);

    // As a new preset left unnamed: it goes, and the hint says why.
    QCOMPARE(fixture->probe.hintLabel()->text(), frequencyRefusal("7,5") + notSaved);
    QCOMPARE(WindowFixture::recordNames(fixture->readPresets(generalFile)),
             (QStringList{"A.v.1", "B.v.1"}));
    QVERIFY(!fixture->probe.presetLoaded());
}

// Adding from the editor depends on the preset being saved first. When the save is refused, the
// program must not get a line for it, neither in its editor nor in its file, and the preset keeps
// its stored work time.
void TestMainWindowPresets::addToProgramWithARefusedNumberAddsNothing()
{
    const ProgramInfo program = WindowFixture::program("P", 1, {{"Old", 1}});
    seed(presets({"Alpha", "Old"}), {}, {}, PresetType::General, {program});
    openProgram(0);
    editRow(0);
    ui()->lineEdit_preset_workTime->setText(QStringLiteral("1x"));
    // click() does nothing on a disabled button, and no tick has run here to enable it.
    ui()->pushButton_preset_toProgram->setEnabled(true);
    ui()->pushButton_preset_toProgram->click();

    QCOMPARE(fixture->probe.hintLabel()->text(), workTimeRefusal("1x") + notSaved);
    QCOMPARE(WindowFixture::lineNames(fixture->probe.editorProgram()), QStringList{"Old"});
    QCOMPARE(WindowFixture::lineNames(fixture->readPrograms().first().program), QStringList{"Old"});
    QCOMPARE(fixture->readPresets(generalFile).at(0).getWorkTimeInt(), 5);
}

// The column lines gives the stored program after the click. An added preset goes in front of the
// line already there: Zeta, Old. A client's preset may go into that client's program but not into
// a General one, and without an open program nothing is added in either store.
void TestMainWindowPresets::addToProgram_data()
{
    QTest::addColumn<bool>("fromEditor");
    QTest::addColumn<bool>("programOpen");
    QTest::addColumn<bool>("clientProgram");
    QTest::addColumn<int>("presetStore");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("lines");

    const QStringList added{"Zeta", "Old"};
    const QStringList unchanged{"Old"};
    const int general = PresetType::General;
    const int client = PresetType::Client;
    const QString addedHint = QStringLiteral(" Added to program");
    const QString noProgram = QStringLiteral(" ERROR: no program open");
    const QString clientToGlobal = QStringLiteral(" ERROR: client to global");
    QTest::newRow("list") << false << true << false << general << addedHint << added;
    QTest::newRow("list, no program open")
            << false << false << false << general << noProgram << unchanged;
    QTest::newRow("editor, after the list's search was emptied")
            << true << true << false << general << addedHint << added;
    QTest::newRow("editor, no program open")
            << true << false << false << general << noProgram << unchanged;
    QTest::newRow("client preset to a General program")
            << false << true << false << client << clientToGlobal << unchanged;
    QTest::newRow("client preset to a client program")
            << true << true << true << client << addedHint << added;
}

// Adds the same preset from the list or from the editor and checks the hint, the open program and
// the program's file. It writes the stores itself because seed() can put programs into the General
// store only.
void TestMainWindowPresets::addToProgram()
{
    QFETCH(bool, fromEditor);
    QFETCH(bool, programOpen);
    QFETCH(bool, clientProgram);
    QFETCH(int, presetStore);
    QFETCH(QString, hint);
    QFETCH(QStringList, lines);

    const QList<Preset> list = presets({"Alpha", "Beta", "Zeta"});
    const ProgramInfo program = WindowFixture::program("P", 1, {{"Old", 1}});
    fixture->writeClients({anna});
    fixture->writeClientStores(anna, presetStore == PresetType::Client ? list : QList<Preset>{},
                               clientProgram ? QList<ProgramInfo>{program} : QList<ProgramInfo>{});
    fixture->writePresets(generalFile, presetStore == PresetType::General ? list : QList<Preset>{});
    fixture->writePrograms(clientProgram ? QList<ProgramInfo>{} : QList<ProgramInfo>{program});
    fixture->writeSettings([&](Settings &settings) {
        settings.setPresetsGenuine(presetStore);
        settings.setProgramsGenuine(!clientProgram);
    });
    fixture->open();
    if (programOpen)
        openProgram(0);

    // Zeta is row 0 of the search, row 2 of the whole list.
    if (fromEditor) {
        // Opens Zeta as row 0 of the search. Coming back, the search is empty and row 0 is Alpha,
        // so a handler that went by the row number would add Alpha. The expected line Zeta shows
        // that the preset in the editor is the one added.
        editRow(0, QStringLiteral("Zeta"));
        QVERIFY(ui()->lineEdit_presetSelection_search->text().isEmpty());
        QCOMPARE(fixture->probe.ui()->tableWidget_presetSelection->item(0, 0)->text(),
                 QStringLiteral("Alpha"));
        // Shown only while a program is open; the handler checks all the same.
        ui()->pushButton_preset_toProgram->setEnabled(true);
        ui()->pushButton_preset_toProgram->click();
    } else {
        fixture->switchTab(MainTab::Presets);
        ui()->lineEdit_presetSelection_search->setText(QStringLiteral("Zeta"));
        ui()->tableWidget_presetSelection->selectRow(0);
        // The tick enables the button whether a program is open or not.
        fixture->windowTick();
        QVERIFY(ui()->pushButton_presetSelection_toProgram->isEnabled());
        ui()->pushButton_presetSelection_toProgram->click();
    }
    QCOMPARE(fixture->probe.hintLabel()->text(), hint);
    // Without an open program the editor's program has no lines, although the stored one still has
    // Old.
    QCOMPARE(WindowFixture::lineNames(fixture->probe.editorProgram()),
             programOpen ? lines : QStringList());

    // The program is written at once.
    const QList<ProgramInfo> stored = clientProgram ? fixture->readHistory(anna).programs.items
                                                    : fixture->readPrograms();
    QCOMPARE(WindowFixture::lineNames(stored.first().program), lines);
}

// Compares complete rows, cell by cell, for the whole list and after several searches, to show
// that text and tool tips belong to the preset now in the row and not to the one it held before.
void TestMainWindowPresets::searchRebuildsTheRows()
{
    QList<Preset> list;
    // Version and frequency come from the position, so no two rows agree: Alpha has 0 and 100,
    // Beta 1 and 200, Café 2 and 300, Gamma 3 and 400. A cell left over from another row would
    // show.
    for (const char *name : {"Alpha", "Beta", "Café", "Gamma"}) {
        Preset preset = WindowFixture::preset(QString::fromUtf8(name), int(list.size()),
                                              QString::number(100 * (list.size() + 1)));
        preset.setNotesText(QStringLiteral("about ") + preset.getNameText());
        list.append(preset);
    }
    seed(list, {}, {}, PresetType::General);
    fixture->switchTab(MainTab::Presets);
    QTableWidget *table = ui()->tableWidget_presetSelection;
    // Joins a row's cells to one text in the order name, version, notes, frequency, time. It reads
    // each item without a paint first, which works because this list is short enough to be filled
    // at once.
    const auto rows = [table] {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columnCount(); ++column)
                cells.append(table->item(row, column)->text());
            shown.append(cells.join(QLatin1Char('|')));
        }
        return shown;
    };
    const QStringList all{"Alpha|0|about Alpha|100|5", "Beta|1|about Beta|200|5",
                          QStringLiteral("Café|2|about Café|300|5"), "Gamma|3|about Gamma|400|5"};
    QCOMPARE(rows(), all);
    // The tips tell what doubleClickOnTheList() tests: the name column adds to the program and the
    // frequency column opens the editor. The notes column shows its own text instead.
    QCOMPARE(table->item(0, 0)->toolTip(), QStringLiteral("Double click to add to program"));
    QCOMPARE(table->item(0, 2)->toolTip(), QStringLiteral("about Alpha"));
    QCOMPARE(table->item(0, 3)->toolTip(), QStringLiteral("Double click to edit"));
    QCOMPARE(table->rowHeight(0), 50);

    // Case and accents are ignored; the rows left show their own presets.
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("CAFE"));
    QCOMPARE(rows(), QStringList{all.at(2)});
    QCOMPARE(table->item(0, 2)->toolTip(), QStringLiteral("about Café"));
    // Each of the four names contains an "a", so the rows are complete again. "mm" below stands
    // inside Gamma, so a match need not be at the start.
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("a"));
    QCOMPARE(rows(), all);
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("mm"));
    QCOMPARE(rows(), QStringList{all.at(3)});
    ui()->pushButton_presetSelection_clear->click();
    QCOMPARE(rows(), all);
    QCOMPARE(table->item(3, 2)->toolTip(), QStringLiteral("about Gamma"));
}

// The header counts from 1 while the rows count from 0.
void TestMainWindowPresets::rowsShowTheirNumbers()
{
    seed(presets({"Alpha", "Beta"}), {}, {}, PresetType::General);
    fixture->switchTab(MainTab::Presets);
    const QAbstractItemModel *model = ui()->tableWidget_presetSelection->model();
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
}

// Returns the numbers of the visible rows whose cells are not those of their preset, so an empty
// list means that all is well and a failed comparison prints the rows at fault. It expects the
// texts that longListShowsEveryRowItComesTo() makes: row 7 has "Preset 7", "notes 7" and 1007.
// firstIndex shifts this for a list that starts with a later preset.
QStringList TestMainWindowPresets::wrongShownRows(int firstIndex) const
{
    QTableWidget *table = ui()->tableWidget_presetSelection;
    const int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    // rowAt() gives -1 below the last row, which happens when the rows end above the lower edge of
    // the view. The last row of the table is then the last one shown.
    if (last < 0)
        last = table->rowCount() - 1;
    QStringList wrong;
    if (first < 0)
        wrong.append(QStringLiteral("no row shown"));
    for (int row = std::max(first, 0); row <= last; ++row) {
        const int index = firstIndex + row;
        const QTableWidgetItem *name = table->item(row, 0);
        const QTableWidgetItem *notes = table->item(row, 2);
        const QTableWidgetItem *variable = table->item(row, 3);
        // The items are tested for null first: a row that was never filled has none, and it must
        // be reported as wrong instead of ending the test.
        if (!name || !notes || !variable || name->text() != QStringLiteral("Preset %1").arg(index)
            || name->toolTip() != QStringLiteral("Double click to add to program")
            || notes->text() != QStringLiteral("notes %1").arg(index)
            || notes->toolTip() != notes->text()
            || variable->text() != QString::number(1000 + index)
            || variable->toolTip() != QStringLiteral("Double click to edit"))
            wrong.append(QString::number(row));
    }
    return wrong;
}

void TestMainWindowPresets::longListShowsEveryRowItComesTo()
{
    // A list longer than a refill fills at once: the rows further down are filled as the view
    // comes to them, and the operator sees every row with its own preset.
    constexpr int count = 2500;
    QList<Preset> list;
    for (int index = 0; index < count; ++index) {
        Preset preset = WindowFixture::preset(QStringLiteral("Preset %1").arg(index), 1,
                                              QString::number(1000 + index));
        preset.setNotesText(QStringLiteral("notes %1").arg(index));
        list.append(preset);
    }
    seed(list, {}, {}, PresetType::General);
    MainWindow *window = fixture->window.get();
    window->resize(1200, 800);
    // The offscreen platform cannot pass on size limits, nor raise the tool tip's window.
    MessageCatcher platform(QRegularExpression(
            QStringLiteral("\\AThis plugin does not support (propagateSizeHints|raise)\\(\\)\\z")));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    fixture->switchTab(MainTab::Presets);
    QTableWidget *table = ui()->tableWidget_presetSelection;
    // The table has its full length from the start, so the scroll bar is right although the cells
    // further down do not exist yet.
    QCOMPARE(table->rowCount(), count);
    // repaint() paints before it returns, so the rows that painting fills are there when they are
    // checked. update() would only ask for a later paint.
    table->viewport()->repaint();
    QCOMPARE(wrongShownRows(), QStringList());

    // Scrolled to the end, and to rows in between, as painted.
    table->scrollToBottom();
    table->viewport()->repaint();
    QCOMPARE(wrongShownRows(), QStringList());
    table->scrollTo(table->model()->index(1700, 0), QAbstractItemView::PositionAtTop);
    table->viewport()->repaint();
    QCOMPARE(wrongShownRows(), QStringList());

    // A tool tip asked for before any paint finds its row filled.
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("Preset 2"));
    ui()->lineEdit_presetSelection_search->clear();
    table->scrollTo(table->model()->index(2222, 0), QAbstractItemView::PositionAtTop);
    const QPoint at = table->visualRect(table->model()->index(2222, 2)).center();
    QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    // sendEvent() delivers the event within the call. No paint can come in between, so the cells
    // can only have been filled for the tool tip.
    QCoreApplication::sendEvent(table->viewport(), &help);
    QVERIFY(table->item(2222, 2));
    QCOMPARE(table->item(2222, 2)->toolTip(), QStringLiteral("notes 2222"));
    QCOMPARE(table->item(2222, 0)->text(), QStringLiteral("Preset 2222"));

    // A search shows the matching presets in order, a row far down the store included.
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("Preset 24"));
    // Preset 24 itself, 240 to 249 and 2400 to 2499 make 1 + 10 + 100 = 111. Preset 124 is not
    // among them, as the text asks for the 24 directly after the blank.
    QCOMPARE(table->rowCount(), 111);
    table->scrollToTop();
    table->viewport()->repaint();
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Preset 24"));
    QCOMPARE(table->item(110, 0)->text(), QStringLiteral("Preset 2499"));

    // The rows still to be filled show what the list held at its refill, even when the store
    // changes before any refill; Edit on a row far down opens that row's own preset.
    ui()->lineEdit_presetSelection_search->clear();
    // Changes the record behind the list's back, after the refill and before row 2393 was ever
    // painted. The row must show the old notes, while the editor, which reads the store, gets the
    // new ones.
    fixture->probe.generalPresets().items[2393].setNotesText(QStringLiteral("changed since"));
    // The view lays the longer list out before it scrolls in it.
    QCoreApplication::processEvents();
    table->scrollTo(table->model()->index(2390, 0), QAbstractItemView::PositionAtTop);
    table->viewport()->repaint();
    QVERIFY(table->item(2393, 2));
    QCOMPARE(table->item(2393, 2)->text(), QStringLiteral("notes 2393"));
    table->selectRow(2393);
    ui()->pushButton_presetSelection_edit->click();
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Preset));
    QCOMPARE(ui()->lineEdit_preset_name->text(), QStringLiteral("Preset 2393"));
    QCOMPARE(ui()->plainTextEdit_preset_notes->toPlainText(), QStringLiteral("changed since"));
}

// A letter typed into the list selects the next preset whose name begins with it, however far
// down the list, and never by what a row showed before the list was filled again.
void TestMainWindowPresets::typeAheadFindsRowsNotShownYet()
{
    // The Zulu presets take rows 0 to 1199 and the Alpha presets 1200 to 2399, so the first Alpha
    // is far below the rows shown at the start.
    constexpr int half = 1200;
    QList<Preset> list;
    for (const char *name : {"Zulu", "Alpha"}) {
        for (int index = 0; index < half; ++index)
            list.append(WindowFixture::preset(
                    QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(index), 1));
    }
    seed(list, {}, {}, PresetType::General);
    MainWindow *window = fixture->window.get();
    MessageCatcher platform(QRegularExpression(QStringLiteral("propagateSizeHints")));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    fixture->switchTab(MainTab::Presets);
    QTableWidget *table = ui()->tableWidget_presetSelection;
    table->setFocus();
    // Returns the row selected after the key, or -1 unless exactly one row is selected. A letter
    // that finds nothing leaves the selection on row 0.
    const auto typed = [&](char letter) {
        // A search of its own, from the first row on.
        table->keyboardSearch(QString());
        table->selectRow(0);
        QTest::keyClick(table, letter);
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    };

    QCOMPARE(typed('a'), half);
    QCOMPARE(table->item(half, 0)->text(), QStringLiteral("Alpha 0"));
    QCOMPARE(fixture->probe.presetRowCursor(), half);

    // Refilled with the Alpha presets only: no row holds a Zulu preset any more.
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("Alpha"));
    QCOMPARE(table->rowCount(), half);
    // Row 0 is where typed() starts, so the selection did not move. A search through the cells of
    // the earlier list could have found a Zulu.
    QCOMPARE(typed('z'), 0);
    QCOMPARE(table->item(half - 1, 0)->text(), QStringLiteral("Alpha %1").arg(half - 1));
}

// The search text belongs to the box and not to a store: switching stores applies it to the new
// one. "Xe" finds Xeno in Legitimate and nothing among Alpha and Beta.
void TestMainWindowPresets::storeSwitchShowsWhatTheSearchBoxSays()
{
    seed(presets({"Alpha", "Beta"}), {}, presets({"Lib", "Xeno"}), PresetType::Genuine);
    fixture->switchTab(MainTab::Presets);
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("Xe"));
    QCOMPARE(shownNames(), QStringList{"Xeno.v.1"});
    // The other store is shown through the search the box holds.
    ui()->radioButton_presetGeneral->click();
    QCOMPARE(shownNames(), QStringList());
    ui()->pushButton_presetSelection_clear->click();
    QCOMPARE(shownNames(), (QStringList{"Alpha.v.1", "Beta.v.1"}));
    // An empty box hides none of the store switched back to.
    ui()->radioButton_presetGenuine->click();
    QCOMPARE(shownNames(), (QStringList{"Lib.v.1", "Xeno.v.1"}));
}

// The three rows form a ring, so each store is once the one left and once the one that has to come
// back after the restart.
void TestMainWindowPresets::storeChoiceSurvivesRestart_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("Legitimate to General") << int(PresetType::Genuine) << int(PresetType::General);
    QTest::newRow("General to Client") << int(PresetType::General) << int(PresetType::Client);
    QTest::newRow("Client to Legitimate") << int(PresetType::Client) << int(PresetType::Genuine);
}

void TestMainWindowPresets::storeChoiceSurvivesRestart()
{
    QFETCH(int, from);
    QFETCH(int, to);
    seed(presets({"General one"}), presets({"Client one"}), presets({"Legitimate one"}), from);
    // The client's presets share one file with the rest of that client's data, named after the
    // client's own file name.
    const auto fileOf = [this](int store) {
        return store == PresetType::Genuine
                ? fixture->dataFile(genuineFile)
                : (store == PresetType::General
                           ? fixture->dataFile(generalFile)
                           : fixture->dataFile(anna.getFileNameText() + QStringLiteral(".dat")));
    };
    // Indexed with the store's number, so the order of the names has to follow the values of
    // PresetType: Client, General, Genuine.
    const QStringList names{"Client one", "General one", "Legitimate one"};
    fixture->switchTab(MainTab::Presets);
    QCOMPARE(shownNames(), QStringList{names.at(from) + QStringLiteral(".v.1")});
    // With its file gone, the store left can only have a file again if the switch wrote one. The
    // check on remove() also makes sure that there was a file to delete.
    QVERIFY(QFile::remove(fileOf(from)));
    storeRadio(to)->click();
    // The store switched away from is written at once.
    QVERIFY(QFile::exists(fileOf(from)));
    QCOMPARE(shownNames(), QStringList{names.at(to) + QStringLiteral(".v.1")});
    fixture->close();

    fixture->open();
    for (int store : {PresetType::Client, PresetType::General, PresetType::Genuine})
        QCOMPARE(storeRadio(store)->isChecked(), store == to);
    fixture->switchTab(MainTab::Presets);
    QCOMPARE(shownNames(), QStringList{names.at(to) + QStringLiteral(".v.1")});
}

// Name and version add the preset to the open program, the description does nothing, frequency and
// time open the editor. The program starts with one line, so 2 means added and 1 unchanged, while
// 0 means that no program is open.
void TestMainWindowPresets::doubleClickOnTheList_data()
{
    QTest::addColumn<bool>("programOpen");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("tab");
    QTest::newRow("name, program open") << true << 0 << 2 << int(MainTab::Presets);
    QTest::newRow("version, no program") << false << 1 << 0 << int(MainTab::Presets);
    QTest::newRow("description") << true << 2 << 1 << int(MainTab::Presets);
    QTest::newRow("frequency") << true << 3 << 1 << int(MainTab::Preset);
    QTest::newRow("time") << false << 4 << 0 << int(MainTab::Preset);
}

void TestMainWindowPresets::doubleClickOnTheList()
{
    QFETCH(bool, programOpen);
    QFETCH(int, column);
    QFETCH(int, lineCount);
    QFETCH(int, tab);

    seed(presets({"Alpha", "Beta"}), {}, {}, PresetType::General,
         {WindowFixture::program("P", 1, {{"Old", 1}})});
    if (programOpen)
        openProgram(0);
    fixture->switchTab(MainTab::Presets);
    QTableWidget *table = ui()->tableWidget_presetSelection;
    table->selectRow(1);
    // Emits the table's signal directly, so no mouse position has to be worked out. The row is
    // selected first, as a real double click would do.
    emit table->cellDoubleClicked(1, column);
    QCOMPARE(fixture->probe.editorProgram().count, lineCount);
    QCOMPARE(fixture->probe.currentTab(), tab);
    // The added preset stands at index 0, in front of Old.
    if (lineCount == 2)
        QCOMPARE(fixture->probe.editorProgram().items.at(0).getNameText(), QStringLiteral("Beta"));
    if (tab == MainTab::Preset)
        QCOMPARE(ui()->lineEdit_preset_name->text(), QStringLiteral("Beta"));
}

// The rows come from the fixture and have to supply the five columns that listDeleteAndMoves()
// fetches. The button column holds an object name, by which the test finds the button.
void TestMainWindowPresets::listDeleteAndMoves_data()
{
    WindowFixture::addListEditRows("preset");
}

// Keeps B open in the editor while the list is changed, in the same store or in the other one.
// editorOpen tells whether B must still be loaded afterwards; if not, its name must be gone from
// the field too.
void TestMainWindowPresets::listDeleteAndMoves()
{
    QFETCH(bool, otherStore);
    QFETCH(QString, button);
    QFETCH(int, row);
    QFETCH(QStringList, order);
    QFETCH(bool, editorOpen);

    seed(presets({"A", "B", "C"}), {}, presets({"X", "Y"}), PresetType::General);
    editRow(1);
    fixture->switchTab(MainTab::Presets);
    if (otherStore)
        ui()->radioButton_presetGenuine->click();
    const auto stored = [&] {
        return WindowFixture::recordNames(
                fixture->readPresets(otherStore ? genuineFile : generalFile));
    };
    // Read after the store switch, because switching may write a file. What is compared later is
    // the effect of the button alone.
    const QStringList before = stored();
    ui()->tableWidget_presetSelection->selectRow(row);
    fixture->child<QPushButton>(qPrintable(button))->click();
    QCOMPARE(shownNames(), order);
    QCOMPARE(fixture->probe.presetLoaded(), editorOpen);
    QCOMPARE(ui()->lineEdit_preset_name->text(), editorOpen ? QStringLiteral("B") : QString());
    // Written when the list is left; the other store is left alone.
    QCOMPARE(stored(), before);
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(stored(), order);
    if (otherStore)
        QCOMPARE(WindowFixture::recordNames(fixture->readPresets(generalFile)),
                 (QStringList{"A.v.1", "B.v.1", "C.v.1"}));
}

// A move may take a preset past one that the search hides: the list looks the same, and the
// selection stays on the preset that moved, which the next button acts on.
void TestMainWindowPresets::movesWithASearchKeepTheMovedPresetSelected()
{
    // The search "Ap" leaves Apple and Apricot, at store indexes 0 and 2, with Bean hidden between
    // them. List row 1 therefore stands for store index 2.
    seed(presets({"Apple", "Bean", "Apricot", "Avocado"}), {}, {}, PresetType::General);
    fixture->switchTab(MainTab::Presets);
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("Ap"));
    QTableWidget *table = ui()->tableWidget_presetSelection;
    const auto selectedName = [table] {
        const QModelIndexList rows = table->selectionModel()->selectedRows();
        return rows.size() == 1 ? table->item(rows.first().row(), 0)->text() : QString();
    };
    const auto order = [this] {
        return WindowFixture::recordNames(fixture->probe.generalPresets().items);
    };
    table->selectRow(1);
    QCOMPARE(selectedName(), QStringLiteral("Apricot"));

    // Moves by one place in the store: Apricot changes places with the hidden Bean. The list looks
    // the same, and it takes the second click to bring Apricot past Apple.
    ui()->pushButton_presetSelection_moveUp->click();
    QCOMPARE(order(), (QStringList{"Apple.v.1", "Apricot.v.1", "Bean.v.1", "Avocado.v.1"}));
    QCOMPARE(shownNames(), (QStringList{"Apple.v.1", "Apricot.v.1"}));
    QCOMPARE(selectedName(), QStringLiteral("Apricot"));
    QCOMPARE(fixture->probe.presetRowCursor(), 1);
    ui()->pushButton_presetSelection_moveUp->click();
    QCOMPARE(shownNames(), (QStringList{"Apricot.v.1", "Apple.v.1"}));
    QCOMPARE(selectedName(), QStringLiteral("Apricot"));

    table->selectRow(1);
    // Row 1 is now Apple, at store index 1. It passes Bean to index 2 and stays in list row 1.
    ui()->pushButton_presetSelection_moveDown->click();
    QCOMPARE(order(), (QStringList{"Apricot.v.1", "Bean.v.1", "Apple.v.1", "Avocado.v.1"}));
    QCOMPARE(selectedName(), QStringLiteral("Apple"));
    // Clicked without selecting again: Apple goes and Bean, which the search hides, stays.
    ui()->pushButton_presetSelection_delete->click();
    QCOMPARE(order(), (QStringList{"Apricot.v.1", "Bean.v.1", "Avocado.v.1"}));
}

// Version, frequency and time take 80 + 90 + 80 = 250, and 50 of the table's width stay unused. A
// width of 600 leaves 300 for the name, 750 leaves 450, and 1000 leaves 700, of which the name
// gets 600 and the description 100. At 400 just 100 would be left, yet the name keeps 300 and the
// columns are wider than the table.
void TestMainWindowPresets::columnWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("600") << 600 << QList<int>{300, 80, 0, 90, 80};
    QTest::newRow("750") << 750 << QList<int>{450, 80, 0, 90, 80};
    QTest::newRow("1000") << 1000 << QList<int>{600, 80, 100, 90, 80};
    QTest::newRow("narrow: description 0") << 400 << QList<int>{300, 80, 0, 90, 80};
}

void TestMainWindowPresets::columnWidths()
{
    QFETCH(int, width);
    QFETCH(QList<int>, widths);
    // Checks the calculation by itself first. The rest of the test then shows that the tick
    // applies the same widths to the table after a resize.
    QCOMPARE(presetsTableColumnWidths(width), widths);

    seed(presets({"Alpha"}), {}, {}, PresetType::General);
    fixture->switchTab(MainTab::Presets);
    QTableWidget *table = ui()->tableWidget_presetSelection;
    table->resize(width, 300);
    fixture->windowTick();
    QList<int> shown;
    for (int column = 0; column < table->columnCount(); ++column)
        shown.append(table->columnWidth(column));
    QCOMPARE(shown, widths);
}

void TestMainWindowPresets::addToProgramNeedsAClientForTheClientStore_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<QString>("clientName");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("editable");
    QTest::newRow("Legitimate") << int(PresetType::Genuine) << "" << true << true;
    QTest::newRow("General") << int(PresetType::General) << "" << true << true;
    QTest::newRow("Client with a client") << int(PresetType::Client) << "Anna" << true << true;
    // A new Client preset would have no history file to go into.
    QTest::newRow("Client without a client") << int(PresetType::Client) << "" << false << false;
}

// The client name field decides here whether a client counts as open. The text is set before the
// tick, because it is the tick that reads it and sets the buttons. Edit stays enabled in all four
// rows.
void TestMainWindowPresets::addToProgramNeedsAClientForTheClientStore()
{
    QFETCH(int, store);
    QFETCH(QString, clientName);
    QFETCH(bool, enabled);
    QFETCH(bool, editable);
    seed({}, {}, {}, store);
    fixture->switchTab(MainTab::Presets);
    ui()->lineEdit_client_name->setText(clientName);
    fixture->windowTick();
    QCOMPARE(ui()->pushButton_presetSelection_toProgram->isEnabled(), enabled);
    for (QPushButton *button :
         {ui()->pushButton_presetSelection_new, ui()->pushButton_presetSelection_delete,
          ui()->pushButton_presetSelection_moveUp, ui()->pushButton_presetSelection_moveDown})
        QCOMPARE(button->isEnabled(), editable);
    QVERIFY(ui()->pushButton_presetSelection_edit->isEnabled());
}

// The rows hold slot names, so the test can call the handlers themselves while the New button is
// disabled.
void TestMainWindowPresets::noNewClientPresetWithoutAClient_data()
{
    QTest::addColumn<QString>("handler");
    QTest::newRow("New") << "on_pushButton_presetSelection_new_clicked";
    // Edit stays enabled; on the empty Client store it would make a new preset as New does.
    QTest::newRow("Edit") << "on_pushButton_presetSelection_edit_clicked";
}

// A first start shows the Client presets with no client open: New and Edit must not make a
// preset that lives in memory only.
void TestMainWindowPresets::noNewClientPresetWithoutAClient()
{
    QFETCH(QString, handler);
    // Starts over without any client file, as on a first start, and then selects the Client store,
    // the one that needs a client.
    fixture->removeDataFiles();
    fixture->seedEmptyStores();
    fixture->writeSettings(
            [](Settings &settings) { settings.setPresetsGenuine(PresetType::Client); });
    fixture->open();
    QVERIFY(!fixture->probe.clientLoaded());
    fixture->switchTab(MainTab::Presets);
    fixture->windowTick();
    QVERIFY(!ui()->pushButton_presetSelection_new->isEnabled());
    QVERIFY(ui()->pushButton_presetSelection_edit->isEnabled());
    // Reached all the same (the button state is at most one tick old): nothing is made.
    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), qPrintable(handler)));
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Presets));
    QCOMPARE(fixture->probe.clients().history.presets.count, 0);
    QVERIFY(!fixture->probe.presetLoaded());
    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    QCOMPARE(fixture->probe.hintLabel()->text(),
             QStringLiteral("No client open: the Client store's presets cannot be edited"));
}

// A search that shows no preset: Edit opens none of those the list hides.
void TestMainWindowPresets::editOnRowWithoutPresetKeepsTheEditor()
{
    seed(presets({"Alpha", "Beta"}), {}, {}, PresetType::General);
    editRow(1);
    QCOMPARE(ui()->lineEdit_preset_name->text(), QStringLiteral("Beta"));
    fixture->switchTab(MainTab::Presets);
    // No preset matches, so the table has no rows and Edit has no row to go by. The preset opened
    // before must stay loaded, with Beta still the record that the editor saves into.
    ui()->lineEdit_presetSelection_search->setText(QStringLiteral("zzz"));
    QCOMPARE(ui()->tableWidget_presetSelection->rowCount(), 0);
    ui()->pushButton_presetSelection_edit->click();

    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Presets));
    QVERIFY(fixture->probe.presetLoaded());
    QCOMPARE(ui()->lineEdit_preset_name->text(), QStringLiteral("Beta"));
    QCOMPARE(fixture->probe.storedPreset(), qMakePair(QStringLiteral("Beta"), 1));
}

// Calls the copy handler with no preset loaded. It must neither load one nor add a record, and
// leaving for Tools gives the window the chance to write one if it had.
void TestMainWindowPresets::cloneBeforeAnyPresetWasOpened()
{
    seed(presets({"Alpha"}), {}, {}, PresetType::General);
    // Its button is never enabled; the handler is reached directly.
    QVERIFY(QMetaObject::invokeMethod(fixture->window.get(), "on_pushButton_preset_copy_clicked"));
    QVERIFY(!fixture->probe.presetLoaded());
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(WindowFixture::recordNames(fixture->readPresets(generalFile)),
             QStringList{"Alpha.v.1"});
}

// Creates the application object that widgets need and runs the slots of the class. The moc file
// has to be included below because a class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestMainWindowPresets)
#include "tst_mainwindow_presets.moc"
