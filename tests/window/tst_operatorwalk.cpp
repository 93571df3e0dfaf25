// One walk through the tabs as an operator makes it, by clicks, typing and tab changes on the
// shown window: a new client, a new preset, a program of two lines made from it and sent to
// a device's work list. Then every data file is read back with the records classes.

#include "mainwindow_p.h"
#include "windowfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

constexpr quint16 discoveryPort = 21201;
const QString operatorName = QStringLiteral("Ida");
const QString clientName = QStringLiteral("Anna Walk");
const QString address = QStringLiteral("Main Street 1, Springfield");
const QString clientNotes = QStringLiteral("prefers evenings");
const QString presetName = QStringLiteral("Calm");
const QString presetNotes = QStringLiteral("quiet evening");
const QString lf = QStringLiteral("7830");
const QString programName = QStringLiteral("Evening");
const QString programNotes = QStringLiteral("twice calm");

} // namespace

class TestOperatorWalk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clientPresetProgramToWork();

private:
    Ui::MainWindow *ui() const { return fixture->probe.ui(); }
    // A tab change, then the window tick that follows it in the running program.
    void clickTab(int index);

    std::unique_ptr<WindowFixture> fixture;
};

void TestOperatorWalk::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
}

void TestOperatorWalk::cleanup()
{
    fixture.reset();
}

void TestOperatorWalk::clickTab(int index)
{
    QVERIFY(Operator::clickTab(ui()->MainPage, index));
    QCOMPARE(fixture->probe.currentTab(), index);
    fixture->windowTick();
}

void TestOperatorWalk::clientPresetProgramToWork()
{
    // A first start but for one registered device and the operator's name.
    fixture->seedEmptyStores();
    fixture->writeSettings(
            [](Settings &settings) { settings.operatorRecord.setNameText(operatorName); });
    const Machine desk = WindowFixture::deviceRecord(
            QStringLiteral("4000002009"), QStringLiteral("Desk"), QStringLiteral("127.0.20.9"));
    fixture->writeMachines({desk});
    MainWindow *window = fixture->open();
    window->resize(1400, 900);
    // The offscreen platform says it cannot pass on the window's size limits each time they
    // change: at the first show and as tabs with other limits are first shown.
    MessageCatcher sizeHints(QRegularExpression(QStringLiteral("propagateSizeHints")));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Clients));
    fixture->windowTick();

    // The client: New on the client list, the name, address and notes, then back to the list.
    QVERIFY(Operator::click(ui()->pushButton_clientSelection_new));
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Client));
    QTest::keyClicks(ui()->lineEdit_client_name, clientName);
    QTest::keyClicks(ui()->plainTextEdit_client_notes1, address);
    QTest::keyClicks(ui()->plainTextEdit_client_notes2, clientNotes);
    QCOMPARE(ui()->label_client_name_info->text(), QString());
    clickTab(MainTab::Clients);
    QCOMPARE(ui()->tableWidget_clientSelection->rowCount(), 1);
    QCOMPARE(ui()->tableWidget_clientSelection->item(0, 0)->text(), clientName);
    QCOMPARE(ui()->MainPage->tabText(MainTab::Client), QStringLiteral("Client\n") + clientName);

    // The preset, in the General store: New, then its name, version, LF, time and notes; the
    // editor is left for the list.
    clickTab(MainTab::Presets);
    QTest::mouseClick(ui()->radioButton_presetGeneral, Qt::LeftButton);
    QVERIFY(ui()->radioButton_presetGeneral->isChecked());
    QVERIFY(Operator::click(ui()->pushButton_presetSelection_new));
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Preset));
    fixture->windowTick();
    QTest::keyClicks(ui()->lineEdit_preset_name, presetName);
    QTest::keyClick(ui()->spinBox_preset_mutation, Qt::Key_Up);
    QCOMPARE(ui()->spinBox_preset_mutation->value(), 1);
    Operator::typeInto(ui()->lineEdit_preset_variable, lf);
    Operator::typeInto(ui()->lineEdit_preset_workTime, QStringLiteral("3"));
    QTest::keyClicks(ui()->plainTextEdit_preset_notes, presetNotes);
    QCOMPARE(ui()->label_preset_name_info->text(), QString());
    clickTab(MainTab::Presets);
    QCOMPARE(ui()->tableWidget_presetSelection->rowCount(), 1);
    QCOMPARE(ui()->tableWidget_presetSelection->item(0, 0)->text(), presetName);
    QCOMPARE(ui()->tableWidget_presetSelection->item(0, 3)->text(), lf);

    // The program, in the General store: New, its name, version and notes; "Add Preset" goes
    // to the preset list, where "Add to Program" adds the preset twice.
    clickTab(MainTab::Programs);
    QTest::mouseClick(ui()->radioButton_programGenuine, Qt::LeftButton);
    QVERIFY(ui()->radioButton_programGenuine->isChecked());
    QVERIFY(Operator::click(ui()->pushButton_programSelection_new));
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Program));
    fixture->windowTick();
    QTest::keyClicks(ui()->lineEdit_program_name, programName);
    QTest::keyClick(ui()->spinBox_program_version, Qt::Key_Up);
    QCOMPARE(ui()->spinBox_program_version->value(), 1);
    QTest::keyClicks(ui()->plainTextEdit_program_notes, programNotes);
    QCOMPARE(ui()->label_program_name_info->text(), QString());
    QVERIFY(Operator::click(ui()->pushButton_program_addPreset));
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Presets));
    fixture->windowTick();
    QVERIFY(Operator::clickRow(ui()->tableWidget_presetSelection, 0));
    for (int line = 0; line < 2; ++line) {
        QVERIFY(Operator::click(ui()->pushButton_presetSelection_toProgram));
        QCOMPARE(fixture->probe.hintLabel()->text(), QStringLiteral(" Added to program"));
    }

    // Back in the editor: two lines of the preset, each following its time, six minutes in all.
    clickTab(MainTab::Program);
    QTableWidget *lines = ui()->tableWidget_program;
    QCOMPARE(lines->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(lines->item(row, 0)->text(), QStringLiteral("General"));
        QCOMPARE(lines->item(row, 1)->text(), presetName);
        QCOMPARE(lines->item(row, 2)->text(), QStringLiteral("1"));
        QCOMPARE(lines->item(row, 3)->text(), presetNotes);
        QCOMPARE(lines->item(row, 4)->text(), QStringLiteral("3"));
        QCOMPARE(lines->item(row, 5)->text(), lf);
    }
    QCOMPARE(ui()->label_program_totalTime->text(), QStringLiteral("6"));

    // To work: the device's work list, shown on the Work tab.
    QVERIFY(Operator::click(ui()->pushButton_program_programToWork));
    QCOMPARE(fixture->probe.currentTab(), int(MainTab::Work));
    fixture->windowTick();
    QCOMPARE(ui()->label_programName->text(), programName + QStringLiteral(".v.1"));
    QCOMPARE(ui()->label_workSelectionDB->text(), QStringLiteral("General"));
    QCOMPARE(ui()->label_work_totalTime->text(), QStringLiteral("6"));
    QCOMPARE(ui()->tableWidget_work->rowCount(), 2);
    QCOMPARE(ui()->tableWidget_work->item(1, 1)->text(), presetName + QStringLiteral(".v.1"));
    fixture->close();

    // What the files hold, read by the records classes.
    const QString data = fixture->dataPath();
    Clients clients;
    clients.initBase(data);
    QVERIFY(clients.readBase());
    QCOMPARE(clients.count, 1);
    const Client &client = clients.items.at(0);
    QCOMPARE(client.getNameText(), clientName);
    QCOMPARE(client.getNotes1Text(), address);
    QCOMPARE(client.getNotes2Text(), clientNotes);
    QVERIFY(Client::isValidFileName(client.getFileNameText()));
    const QString historyFile = client.getFileNameText() + QStringLiteral(".dat");
    // The client's history file: written when the client tab was left, with nothing in it yet.
    const History history = fixture->readHistory(client);
    QCOMPARE(history.notes.count, 0);
    QCOMPARE(history.presets.count, 0);
    QCOMPARE(history.programs.count, 0);

    const QList<Preset> presets = fixture->readPresets(QStringLiteral("presets.dat"));
    QCOMPARE(presets.size(), 1);
    const Preset &preset = presets.at(0);
    QCOMPARE(preset.getNameText(), presetName);
    QCOMPARE(preset.getVersionInt(), 1);
    QCOMPARE(preset.getVariableText(), lf);
    QCOMPARE(preset.getWorkTimeInt(), 3);
    QCOMPARE(preset.getNotesText(), presetNotes);
    QCOMPARE(preset.getSignedAutorText(), operatorName);
    QCOMPARE(preset.getForMachineInt(), 0);
    QCOMPARE(preset.getObtainedInt(), 0);
    QVERIFY(!preset.getCreatedText().isEmpty());
    QVERIFY(!preset.getModifiedText().isEmpty());
    QCOMPARE(fixture->readPresets(QStringLiteral("genpresets.dat")).size(), 0);

    const QList<ProgramInfo> programs = fixture->readPrograms();
    QCOMPARE(programs.size(), 1);
    const ProgramInfo &program = programs.at(0);
    QCOMPARE(program.getNameText(), programName);
    QCOMPARE(program.getVersionInt(), 1);
    QCOMPARE(program.getNotesText(), programNotes);
    QCOMPARE(program.getSignedAutorText(), operatorName);
    QCOMPARE(program.getWorkTimeText(), QStringLiteral("6"));
    QCOMPARE(program.program.count, 2);
    for (const Command &line : program.program.items) {
        QCOMPARE(line.getTypeInt(), int(RecordType::Preset));
        QCOMPARE(line.getNameText(), presetName);
        QCOMPARE(line.getVersionInt(), 1);
        // No time of its own: the line follows the preset's.
        QVERIFY(line.getWorkTimeInt() < 0);
    }

    Machines registry;
    registry.initBase(data);
    QVERIFY(registry.readBase());
    QCOMPARE(registry.count, 1);
    QCOMPARE(registry.items.at(0).getSNText(), desk.getSNText());
    Work *work = registry.items[0].getWork();
    QCOMPARE(work->getProgramNameText(), programName);
    QCOMPARE(work->getProgramVersionInt(), 1);
    QCOMPARE(work->getProgramDatabaseInt(), int(PresetType::General));
    QCOMPARE(work->getProgramWorkTimeInt(), 6);
    QCOMPARE(work->count, 2);
    for (const WorkItem &item : std::as_const(work->items)) {
        QCOMPARE(item.getTypeInt(), int(RecordType::Preset));
        QCOMPARE(item.getNameText(), presetName);
        QCOMPARE(item.getVersionInt(), 1);
        QCOMPARE(item.getVariableText(), lf);
        QCOMPARE(item.getWorkTimeInt(), 3);
        QCOMPARE(item.getNotesText(), presetNotes);
        QCOMPARE(item.getDatabaseInt(), int(PresetType::General));
    }

    Settings settings;
    settings.init(QStringLiteral("settings.dat"));
    QVERIFY(settings.readSettings());
    QCOMPARE(settings.getPresetsGenuine(), int(PresetType::General));
    QVERIFY(settings.getProgramsGenuine());
    QCOMPARE(settings.operatorRecord.getNameText(), operatorName);
    QVERIFY(!settings.getGeometry().isEmpty());

    // Nothing else: "work.dat" is written only by a restore.
    QStringList expected = {QStringLiteral("clients.dat"),
                            QStringLiteral("genpresets.dat"),
                            QStringLiteral("machines.dat"),
                            QStringLiteral("presets.dat"),
                            QStringLiteral("programs.dat"),
                            QStringLiteral("settings.dat"),
                            historyFile};
    expected.sort();
    QCOMPARE(fixture->dataFiles(), expected);
}

QTEST_MAIN(TestOperatorWalk)
#include "tst_operatorwalk.moc"
