/*
 * Builds the main window from Ui_MainWindow and compares it, piece by piece, with the values
 * written down here: widgets, texts, tables, layouts, actions and the signals that by-name slots
 * need. A fresh window is made before each test function and each data row, and the messages
 * logged while it is built are kept for a later check. Tests that need slots, a translator or
 * another font in place before setupUi runs build a second window of their own. A change to the
 * form usually has to be matched in several of the tables below, since one widget can appear in
 * the widget, signal and layout rows.
 */
#include "layoutdescription.h"
#include "platformwarnings.h"
#include "testsupport.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

// An owner with a few by-name slots, to see that the form connects them only after it is built.
class SlotOwner : public QMainWindow
{
    Q_OBJECT

public:
    // One entry for each slot run, in the order of the calls and with the arguments. Comparing the
    // whole list therefore shows a missing call, a double call and a wrong order alike.
    QStringList calls;

private slots:
    // QMetaObject::connectSlotsByName reads these names at run time as on_<object name>_<signal>.
    // Renaming a slot or its widget compiles without complaint but loses the connection.
    void on_MainPage_currentChanged(int index) { calls << QStringLiteral("tab %1").arg(index); }
    void on_pushButton_work_start_clicked() { calls << QStringLiteral("start"); }
    void on_spinBox_preset_mutation_valueChanged(int value)
    {
        // The entry says "version" although the widget is called mutation; the expected list in
        // connectsByNameAfterBuilding uses the same word.
        calls << QStringLiteral("version %1").arg(value);
    }
    void on_tableWidget_program_cellChanged(int row, int column)
    {
        calls << QStringLiteral("cell %1 %2").arg(row).arg(column);
    }
    // The signal is triggered(bool) with a default argument, so a slot without parameters matches
    // it too. The same holds for clicked above.
    void on_actionUser_triggered() { calls << QStringLiteral("user"); }
};

// In widgets, groupTitles, tables and arrangement the tag of a data row is the object name of the
// widget under test, read back with currentDataTag. A row's tag is therefore part of the check and
// can't be reworded freely.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setupIsQuiet();
    void window();
    void widgets_data();
    void widgets();
    void groupTitles_data();
    void groupTitles();
    void tabs();
    void tables_data();
    void tables();
    void comboItems();
    void spinBoxRange();
    void radioButtonsStartOff();
    void toolsGeometry();
    void actions();
    void signalsOfHandlers_data();
    void signalsOfHandlers();
    void objectNamesUnique();
    void connectsByNameAfterBuilding();
    void textsAreTranslated();
    void fitsAtApplicationFont();
    void arrangement_data();
    void arrangement();
    void tableDetails();
    void frameAndFontDetails();
    void versionCannotBeTypedAbove99();
    void multiLineTexts();
    void narrowWindowHasNoTabScrollButtons();

private:
    // Searches all levels below owner and gives null when no object has both this name and this
    // type, so callers check the pointer before they use it.
    template<typename T>
    T *child(const QString &name) const
    {
        return owner->findChild<T *>(name);
    }

    // Both are made in init and deleted in cleanup. The widgets that form points to are children
    // of owner and are destroyed with it, so form's pointers are of no use after that.
    QMainWindow *owner = nullptr;
    Ui_MainWindow *form = nullptr;
    // Messages from the setupUi call in init. They are collected for every test but judged only in
    // setupIsQuiet.
    QStringList setupWarnings;
};

// Qt Test calls this before each test function and, for data-driven ones, before each row. A test
// may therefore change values, focus or size without putting them back.
void TestMainForm::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    owner = new QMainWindow;
    form = new Ui_MainWindow;
    // Has to exist before setupUi runs, or the messages logged during building would be missed.
    MessageCatcher catcher;
    form->setupUi(owner);
    // Debug and info messages are left out, so they don't count against setupIsQuiet.
    setupWarnings = catcher.lines(QtWarningMsg) + catcher.lines(QtCriticalMsg);
}

// Runs after a failed test as well, so a check that returns early doesn't leave its window behind
// for the next one.
void TestMainForm::cleanup()
{
    delete form;
    delete owner;
    form = nullptr;
    owner = nullptr;
}

void TestMainForm::setupIsQuiet()
{
    // The joined text is only the failure message: it puts each caught warning on a line of its
    // own.
    QVERIFY2(setupWarnings.isEmpty(), qPrintable(setupWarnings.join(QLatin1Char('\n'))));
}

void TestMainForm::window()
{
    // A new QMainWindow has no object name, so this value can only come from setupUi.
    QCOMPARE(owner->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(owner->windowTitle(), QStringLiteral("Quorimatics"));
    // The same 1097 by 753 is the limit in fitsAtApplicationFont; the numbers must change
    // together.
    QCOMPARE(owner->size(), QSize(1097, 753));
    QCOMPARE(owner->styleSheet(), QStringLiteral("background-color: rgb(255, 252, 246);"));
    QCOMPARE(owner->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(owner->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(owner->centralWidget(), form->centralwidget);
    // statusBar() would create a bar if the window had none, so the comparison with the form's
    // pointer is what shows that the form's own bar was installed.
    QCOMPARE(owner->statusBar(), form->statusbar);
    QVERIFY(form->statusbar->currentMessage().isEmpty());
    // Looked up with findChild because menuBar() creates an empty menu bar when there is none, and
    // the check would then change the very thing it looks at.
    QCOMPARE(owner->findChild<QMenuBar *>(), nullptr);
    QCOMPARE(owner->findChild<QToolBar *>(), nullptr);

    // centralwidget -> frame_26 -> MainPage
    QCOMPARE(form->frame_26->parentWidget(), form->centralwidget);
    QCOMPARE(form->MainPage->parentWidget(), form->frame_26);

    const QTabWidget *page = form->MainPage;
    QVERIFY(page->isEnabled());
    QCOMPARE(page->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(page->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(page->iconSize(), QSize(16, 16));
    // With scroll buttons off, a window that is too narrow doesn't get arrows beside its tabs;
    // narrowWindowHasNoTabScrollButtons looks at the result on a shown window.
    QVERIFY(!page->usesScrollButtons());
    QVERIFY(page->toolTip().isEmpty());
    QVERIFY(!page->autoFillBackground());
}

// One row for each widget, with its state straight after setupUi and before any code of the
// program has filled it. The texts include those that stand in the fields until real data arrives,
// such as "-----" or "TextLabel".
void TestMainForm::widgets_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("toolTip");

    // A null text: the widget has no single text to compare (tables, combo boxes).
    const auto row = [](const char *name, const char *className, const QString &text, bool enabled,
                        const QString &toolTip) {
        // The name becomes the row's tag, and widgets() uses that tag to find the widget. A
        // misspelt name therefore fails as "0 found", not as a wrong text.
        QTest::newRow(name) << QString::fromLatin1(className) << text << enabled << toolTip;
    };
    row("lineEdit_clientSelection_search", "QLineEdit", QStringLiteral(""), true, QString());
    row("pushButton_clientSelection_clear", "QPushButton", QStringLiteral("Clear"), true,
        QStringLiteral("Clear search"));
    row("pushButton_clientSelection_new", "QPushButton", QStringLiteral("New"), true, QString());
    row("pushButton_clientSelection_delete", "QPushButton", QStringLiteral("Delete"), true,
        QString());
    row("pushButton_clientSelection_moveUp", "QPushButton", QStringLiteral("Move Up"), true,
        QString());
    row("pushButton_clientSelection_moveDown", "QPushButton", QStringLiteral("Move Down"), true,
        QString());
    row("pushButton_clientSelection_edit", "QPushButton", QStringLiteral("Edit"), true, QString());
    row("tableWidget_clientSelection", "QTableWidget", QString(), true, QString());
    row("lineEdit_client_name", "QLineEdit", QStringLiteral(""), true, QString());
    row("label_client_name_info", "QLabel", QStringLiteral("TextLabel"), true, QString());
    row("plainTextEdit_client_notes1", "QPlainTextEdit", QStringLiteral(""), true, QString());
    row("plainTextEdit_client_notes2", "QPlainTextEdit", QStringLiteral(""), true, QString());
    row("lineEdit_history_search", "QLineEdit", QStringLiteral(""), true, QString());
    row("pushButton_history_clear", "QPushButton", QStringLiteral("Clear"), true, QString());
    row("pushButton_history_delete", "QPushButton", QStringLiteral("Delete"), true, QString());
    // Texts are compared with their exact capitals: "Move UP" here and "Move Up" in the client
    // selection are two different expected values.
    row("pushButton_history_moveUp", "QPushButton", QStringLiteral("Move UP"), true, QString());
    row("pushButton_history_moveDown", "QPushButton", QStringLiteral("Move Down"), true, QString());
    row("pushButton_history_new", "QPushButton", QStringLiteral("New Notes"), true, QString());
    row("pushButton_history_edit", "QPushButton", QStringLiteral("Notes Edit"), true, QString());
    // A false here means the button is disabled by the form itself, before any handler has run.
    row("pushButton_history_toWork", "QPushButton", QStringLiteral("Renew"), false, QString());
    row("tableWidget_clientHistory", "QTableWidget", QString(), true, QString());
    row("lineEdit_programSelection_search", "QLineEdit", QStringLiteral(""), true, QString());
    row("pushButton_programSelection_clear", "QPushButton", QStringLiteral("Clear"), true,
        QString());
    row("radioButton_programGenuine", "QRadioButton", QStringLiteral("General"), true, QString());
    row("radioButton_programClient", "QRadioButton", QStringLiteral("Client"), true, QString());
    row("pushButton_programSelection_new", "QPushButton", QStringLiteral("New"), true, QString());
    row("pushButton_programSelection_delete", "QPushButton", QStringLiteral("Delete"), true,
        QString());
    row("pushButton_programSelection_moveUp", "QPushButton", QStringLiteral("Move UP"), true,
        QString());
    row("pushButton_programSelection_moveDown", "QPushButton", QStringLiteral("Move Down"), true,
        QString());
    row("pushButton_programSelection_edit", "QPushButton", QStringLiteral("Edit"), true, QString());
    row("pushButton_programSelection_toWork", "QPushButton", QStringLiteral("Program to Work"),
        true, QString());
    row("tableWidget_programSelection", "QTableWidget", QString(), true, QString());
    row("label_programSelection", "QLabel", QStringLiteral("TextLabel"), true, QString());
    row("lineEdit_program_name", "QLineEdit", QStringLiteral("-----"), true, QString());
    // For a spin box the text is its value written as a decimal number, which is how widgets()
    // reads it back, without any prefix or suffix.
    row("spinBox_program_version", "QSpinBox", QStringLiteral("0"), true, QString());
    row("label_program_totalTime", "QLabel", QStringLiteral("--:--"), true, QString());
    row("label_program_created", "QLabel", QStringLiteral("--.--.-- --:--:--"), true, QString());
    row("label_program_modified", "QLabel", QStringLiteral("--.--.-- --:--:--"), true, QString());
    row("label_program_name_info", "QLabel", QStringLiteral("TextLabel"), true, QString());
    row("pushButton_program_copy", "QPushButton", QStringLiteral("Clone to Client"), false,
        QString());
    row("pushButton_4", "QPushButton", QStringLiteral("Clone to General"), false, QString());
    row("label_program_status", "QLabel", QStringLiteral(""), true, QString());
    row("pushButton_program_programToWork", "QPushButton", QStringLiteral("Program To Work"), true,
        QString());
    row("pushButton_program_addPreset", "QPushButton", QStringLiteral("Add Preset"), true,
        QString());
    row("pushButton_program_deleteLine", "QPushButton", QStringLiteral("Delete Line"), true,
        QString());
    row("pushButton_program_moveUp", "QPushButton", QStringLiteral("Move UP"), true, QString());
    row("pushButton_program_moveDown", "QPushButton", QStringLiteral("Move Down"), true, QString());
    row("pushButton_program_edit", "QPushButton", QStringLiteral("Preset Edit"), false, QString());
    row("plainTextEdit_program_notes", "QPlainTextEdit", QStringLiteral("-----"), true, QString());
    row("tableWidget_program", "QTableWidget", QString(), true, QString());
    row("lineEdit_presetSelection_search", "QLineEdit", QStringLiteral(""), true, QString());
    row("pushButton_presetSelection_clear", "QPushButton", QStringLiteral("Clear"), true, QString());
    row("radioButton_presetGenuine", "QRadioButton", QStringLiteral("Legitimate"), true, QString());
    row("radioButton_presetGeneral", "QRadioButton", QStringLiteral("General"), true, QString());
    row("radioButton_presetClient", "QRadioButton", QStringLiteral("Client"), true, QString());
    row("pushButton_presetSelection_new", "QPushButton", QStringLiteral("New"), true, QString());
    row("pushButton_presetSelection_delete", "QPushButton", QStringLiteral("Delete"), true,
        QString());
    row("pushButton_presetSelection_moveUp", "QPushButton", QStringLiteral("Move UP"), true,
        QString());
    row("pushButton_presetSelection_moveDown", "QPushButton", QStringLiteral("Move Down"), true,
        QString());
    row("pushButton_presetSelection_edit", "QPushButton", QStringLiteral("Edit"), true, QString());
    row("pushButton_presetSelection_toProgram", "QPushButton", QStringLiteral("Add to Program"),
        true, QString());
    row("tableWidget_presetSelection", "QTableWidget", QString(), true, QString());
    row("label_presetSelection", "QLabel", QStringLiteral("TextLabel"), true, QString());
    row("lineEdit_preset_name", "QLineEdit", QStringLiteral("-----"), true, QString());
    row("spinBox_preset_mutation", "QSpinBox", QStringLiteral("0"), true, QString());
    row("label_preset_createdDate", "QLabel", QStringLiteral("--.--.-- --:--:--"), true, QString());
    // The space at the end of the tool tip belongs to the expected value; textsAreTranslated
    // expects it as well.
    row("label_preset_modifiedDate", "QLabel", QStringLiteral("--.--.-- --:--:--"), true,
        QStringLiteral("test ci aj tu "));
    row("label_preset_name_info", "QLabel", QStringLiteral("TextLabel"), true, QString());
    row("label_preset_status", "QLabel", QStringLiteral(""), true, QString());
    row("pushButton_preset_copy", "QPushButton", QStringLiteral("Clone to Client"), false,
        QStringLiteral("mutate preset"));
    row("pushButton_7", "QPushButton", QStringLiteral("Clone to General"), false, QString());
    row("comboBox_preset_forMachine", "QComboBox", QString(), true, QString());
    row("comboBox_preset_obtained", "QComboBox", QString(), true, QString());
    row("lineEdit_preset_workTime", "QLineEdit", QStringLiteral("--"), true,
        QStringLiteral("komentar"));
    row("lineEdit_preset_variable", "QLineEdit", QStringLiteral("--"), true, QString());
    row("pushButton_preset_toProgram", "QPushButton", QStringLiteral("Add To Program"), true,
        QString());
    row("plainTextEdit_preset_notes", "QPlainTextEdit", QStringLiteral("-----"), true, QString());
    row("label_workSelectionDB", "QLabel", QStringLiteral("TextLabel"), true, QString());
    row("label_programName", "QLabel", QStringLiteral("TextLabel"), true, QString());
    row("label_programNotes", "QLabel", QStringLiteral("TextLabel"), true, QString());
    // The line breaks around the word are part of the text and give the button its height, which
    // multiLineTexts measures.
    row("pushButton_work_start", "QPushButton", QStringLiteral("\nStart\n"), true, QString());
    row("pushButton_work_stop", "QPushButton", QStringLiteral("\nStop\n"), true, QString());
    row("label_work_totalTime", "QLabel", QStringLiteral("--"), true, QString());
    row("label_work_remainingTime", "QLabel", QStringLiteral("--"), true, QString());
    row("tableWidget_work", "QTableWidget", QString(), true, QString());
    row("pushButton_workMoveUp", "QPushButton", QStringLiteral("Move up"), true, QString());
    row("pushButton_workMoveDown", "QPushButton", QStringLiteral("Move Down"), true, QString());
    row("pushButton_workDelete", "QPushButton", QStringLiteral("Delete"), true, QString());
    row("label_8", "QLabel", QStringLiteral("IP:"), true, QString());
    row("lineEdit_manulaIP", "QLineEdit", QStringLiteral(""), true, QString());
    row("pushButton_addMachine", "QPushButton", QStringLiteral("Add"), true, QString());
    row("pushButton_3", "QPushButton", QStringLiteral("Add Direct IP"), true, QString());
    row("pushButton_machinesFluschTable", "QPushButton", QStringLiteral("Fluch table"), true,
        QString());
    row("pushButton_machinesDelUnresposive", "QPushButton", QStringLiteral("Del Unresponsive"),
        true, QString());
    row("tableWidget_machinesSelection", "QTableWidget", QString(), true, QString());
    row("label_2", "QLabel", QStringLiteral("Name:"), true, QString());
    row("lineEdit_workMachineName", "QLineEdit", QStringLiteral(""), true, QString());
    row("label_6", "QLabel", QStringLiteral("No:"), true, QString());
    row("label_workNetSerialNumber", "QLabel", QStringLiteral("123456789"), true, QString());
    row("label", "QLabel", QStringLiteral("Net ip:"), true, QString());
    row("label_workNetIP", "QLabel", QStringLiteral("123.123.123.123"), true, QString());
    row("pushButton_copyNetIP", "QPushButton", QStringLiteral(">"), true, QString());
    row("label_7", "QLabel", QStringLiteral("IP:"), true, QString());
    // This address is also the sample whose width fitsAtApplicationFont measures, so a shorter
    // text here would weaken that test.
    row("lineEdit_MachineDirectIP", "QLineEdit", QStringLiteral("123.123.123.123"), true, QString());
    row("pushButton_veltoAuto", "QPushButton", QStringLiteral("Auto"), true, QString());
    row("pushButton_machine_connect", "QPushButton", QStringLiteral("Connect"), true, QString());
    row("pushButton_machine_disconnect", "QPushButton", QStringLiteral("Disconnect"), true,
        QString());
    row("tableWidget_veltoLogs", "QTableWidget", QString(), true, QString());
    row("pushButton_backup", "QPushButton", QStringLiteral("Backup"), true, QString());
    row("pushButton_restore", "QPushButton", QStringLiteral("Restore"), true, QString());
    row("pushButton_Update_Preset", "QPushButton", QStringLiteral("Update Presets"), true,
        QString());
    row("pushButton_import", "QPushButton", QStringLiteral("Import"), true, QString());
    row("pushButton_about", "QPushButton", QStringLiteral("About"), true, QString());
}

// Finds the widget by the row's tag and compares class, state and tool tip for every row, then the
// text for those rows that give one.
void TestMainForm::widgets()
{
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(QString, toolTip);

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // Takes all matches and not just the first, so that two widgets with one name fail here
    // instead of one hiding the other.
    const QList<QWidget *> found = owner->findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    QWidget *widget = found.first();
    // Compares the exact class name. A subclass with its own Q_OBJECT would fail, although a
    // qobject_cast would accept it.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->isEnabled(), enabled);
    // The window is never shown in this test, so isVisible would be false for every widget.
    // isHidden is true for a child only if it was hidden itself, so it also works for widgets on
    // tabs that aren't in front.
    QVERIFY(!widget->isHidden());
    QCOMPARE(widget->toolTip(), toolTip);

    // The test is for null and not for empty: a field that should be empty still has to be
    // compared, while a null text marks a widget without a single text.
    if (text.isNull())
        return;
    QString actual;
    // QAbstractButton covers both the push buttons and the radio buttons. A row that gives a text
    // for a class without a branch here ends in QFAIL, so it can't pass unchecked.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        actual = button->text();
    else if (auto *label = qobject_cast<QLabel *>(widget))
        actual = label->text();
    else if (auto *line = qobject_cast<QLineEdit *>(widget))
        actual = line->text();
    else if (auto *editor = qobject_cast<QPlainTextEdit *>(widget))
        actual = editor->toPlainText();
    else if (auto *spin = qobject_cast<QSpinBox *>(widget))
        actual = QString::number(spin->value());
    else
        QFAIL("no text to compare");
    QCOMPARE(actual, text);
}

// Several boxes share a title, such as "Search" or "Notes", so each one is looked up by object
// name and the title is only the value to compare.
void TestMainForm::groupTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("groupBox_5") << QStringLiteral("Search");
    QTest::newRow("groupBox_4") << QStringLiteral("List");
    QTest::newRow("groupBox_43") << QStringLiteral("Name");
    QTest::newRow("groupBox_44") << QStringLiteral("Address");
    QTest::newRow("groupBox_45") << QStringLiteral("Notes");
    QTest::newRow("groupBox_20") << QStringLiteral("Search");
    QTest::newRow("groupBox_33") << QStringLiteral("History");
    QTest::newRow("groupBox_26") << QStringLiteral("Search");
    QTest::newRow("groupBox_6") << QStringLiteral("Programs list");
    QTest::newRow("groupBox_10") << QStringLiteral("Notes");
    QTest::newRow("groupBox_34") << QStringLiteral("Preset list");
    QTest::newRow("groupBox_46") << QStringLiteral("Selection");
    QTest::newRow("groupBox_9") << QStringLiteral("Name");
    QTest::newRow("groupBox_2") << QStringLiteral("Version");
    QTest::newRow("groupBox_12") << QStringLiteral("Total time");
    QTest::newRow("groupBox_7") << QStringLiteral("Created");
    QTest::newRow("groupBox_8") << QStringLiteral("Modified");
    QTest::newRow("groupBox_presetSelection_search") << QStringLiteral("Search");
    QTest::newRow("groupBox_22") << QStringLiteral("GroupBox");
    QTest::newRow("groupBox_17") << QStringLiteral("For");
    QTest::newRow("groupBox_21") << QStringLiteral("Obtained From");
    QTest::newRow("groupBox_18") << QStringLiteral("Work time min");
    QTest::newRow("groupBox_3") << QStringLiteral("Frequency Hz");
    QTest::newRow("groupBox_14") << QStringLiteral("Notes");
    QTest::newRow("groupBox_42") << QStringLiteral("Selection");
    QTest::newRow("groupBox_13") << QStringLiteral("Name");
    QTest::newRow("groupBox") << QStringLiteral("Version");
    QTest::newRow("groupBox_16") << QStringLiteral("Created");
    QTest::newRow("groupBox_15") << QStringLiteral("Modified");
    // The space at the end is part of the title and is compared; textsAreTranslated expects it
    // too.
    QTest::newRow("groupBox_32") << QStringLiteral("Program ");
    QTest::newRow("groupBox_11") << QStringLiteral("Transmit");
    QTest::newRow("groupBox_19") << QStringLiteral("Selection");
    QTest::newRow("groupBox_23") << QStringLiteral("Name");
    QTest::newRow("groupBox_31") << QStringLiteral("Notes");
    QTest::newRow("groupBox_24") << QStringLiteral("Total time");
    QTest::newRow("groupBox_25") << QStringLiteral("Remaining Time");
    QTest::newRow("groupBox_35") << QStringLiteral("Work preset list");
    QTest::newRow("groupBox_40") << QStringLiteral("Device list");
    QTest::newRow("groupBox_29") << QStringLiteral("Device connection setup");
    QTest::newRow("groupBox_41") << QStringLiteral("Velto Log");
}

void TestMainForm::groupTitles()
{
    QFETCH(QString, title);
    const QList<QGroupBox *> found = owner->findChildren<QGroupBox *>(
            QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first()->title(), title);
}

// The two lists run in parallel: entry i of each describes tab i. Moving a tab means moving it in
// both lists, and also changes the index that currentChanged reports.
void TestMainForm::tabs()
{
    // The names are compared as they are spelt in the form, tab_clientSlection included.
    const QStringList pages = {
            QStringLiteral("tab_clientSlection"),
            QStringLiteral("tab_client"),
            QStringLiteral("tab_programSelection"),
            QStringLiteral("tab_program"),
            QStringLiteral("tab_presetSelection"),
            QStringLiteral("tab_preset"),
            QStringLiteral("tab_work"),
            QStringLiteral("tab_velto"),
            QStringLiteral("tab_maintenance"),
    };
    const QStringList titles = {
            QStringLiteral("Client selection"),
            QStringLiteral("Client"),
            QStringLiteral("Program selection"),
            QStringLiteral("Program"),
            QStringLiteral("Preset Selection"),
            QStringLiteral("Preset"),
            QStringLiteral("Work"),
            QStringLiteral("Velto"),
            QStringLiteral("Tools"),
    };
    // Checked before the loop, because QTabWidget::widget returns null for an index past the last
    // tab and the loop uses the result at once.
    QCOMPARE(form->MainPage->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(form->MainPage->widget(i)->objectName(), pages.at(i));
        QCOMPARE(form->MainPage->tabText(i), titles.at(i));
    }
    // Counting from 0, index 4 is the fifth tab, tab_presetSelection. setupUi leaves it selected,
    // which connectsByNameAfterBuilding relies on when it switches to tab 0 and expects a signal.
    QCOMPARE(form->MainPage->currentIndex(), 4);
    QCOMPARE(form->MainPage->currentWidget(), form->tab_presetSelection);
}

// One row for each table, tagged with its object name. The headers stand in column order, and
// their number is also the expected column count.
void TestMainForm::tables_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<int>("rows");
    // Kept as a plain int so that a single trigger and a combination of several fit into one
    // column.
    QTest::addColumn<int>("editTriggers");
    QTest::addColumn<int>("defaultWidth"); // 0: the header's own default
    QTest::addColumn<bool>("blankRowHeader");

    const int never = QAbstractItemView::NoEditTriggers;
    const int doubleClick = QAbstractItemView::DoubleClicked;
    // Read from a new QTableWidget instead of being written out, so the row that uses it says
    // "left as Qt makes it" whatever that combination is.
    const int viewDefault = int(QTableWidget().editTriggers());
    QTest::newRow("tableWidget_clientSelection")
            << QStringList{"Name", "Address", "Notes"} << 9 << never << 129 << false;
    QTest::newRow("tableWidget_clientHistory")
            << QStringList{"Date", "Notes"} << 0 << never << 0 << false;
    // This table and tableWidget_presetSelection have one row, whose header item exists but has no
    // text.
    QTest::newRow("tableWidget_programSelection")
            << QStringList{"Name", "Version", "Description", "Time\nmin"} << 1 << never << 0
            << true;
    // The 9 rows and 6 columns matter elsewhere too: connectsByNameAfterBuilding sets an item at
    // row 2, column 3 of this table.
    QTest::newRow("tableWidget_program")
            << QStringList{"Selection", "Name", "Version", "Notes", "Time\nmin", "Frequency"} << 9
            << doubleClick << 129 << false;
    QTest::newRow("tableWidget_presetSelection")
            << QStringList{"Name", "Version", "Description", "Frequency", "Time\nmin"} << 1 << never
            << 0 << true;
    QTest::newRow("tableWidget_work")
            << QStringList{"Selection",   "Name",     "Notes", "Frequency",
                           "Time\n(min)", "Progress", "Sensor"}
            << 9 << doubleClick << 129 << false;
    // CurrentChanged starts editing as soon as another item becomes the current one, without a
    // double click.
    QTest::newRow("tableWidget_machinesSelection")
            << QStringList{"Name", "Type", "Serial No.", "IP", "Status", "Auto", "Last contact"}
            << 9 << int(QAbstractItemView::CurrentChanged) << 129 << false;
    QTest::newRow("tableWidget_veltoLogs")
            << QStringList{"Date", "Log"} << 0 << viewDefault << 0 << false;
}

void TestMainForm::tables()
{
    QFETCH(QStringList, headers);
    QFETCH(int, rows);
    QFETCH(int, editTriggers);
    QFETCH(int, defaultWidth);
    QFETCH(bool, blankRowHeader);

    const auto *table = child<QTableWidget>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(table);
    QCOMPARE(table->columnCount(), headers.size());
    for (int column = 0; column < headers.size(); ++column) {
        // horizontalHeaderItem gives null for a column whose header was never set. This check ends
        // the test before the next line would use the null pointer.
        QVERIFY(table->horizontalHeaderItem(column));
        QCOMPARE(table->horizontalHeaderItem(column)->text(), headers.at(column));
    }
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(int(table->editTriggers()), editTriggers);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!table->isSortingEnabled());
    // A 0 in the row stands for the width of a new table, read here at run time because it can
    // depend on the style. A row with 129 is compared with 129 itself.
    const int expectedWidth = defaultWidth
            ? defaultWidth
            : QTableWidget().horizontalHeader()->defaultSectionSize();
    QCOMPARE(table->horizontalHeader()->defaultSectionSize(), expectedWidth);

    // No items but the blank row header items of the one-row tables.
    for (int row = 0; row < rows; ++row) {
        // For the two tables with 0 rows this part doesn't run, so only their headers and settings
        // are checked.
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(table->item(row, column), nullptr);
        if (blankRowHeader) {
            // An item with empty text and no item at all look different: without an item the
            // header shows the row number, with a blank one it shows nothing. That is why the two
            // cases are told apart and not just compared by text.
            QVERIFY(table->verticalHeaderItem(row));
            QVERIFY(table->verticalHeaderItem(row)->text().isEmpty());
        } else {
            QCOMPARE(table->verticalHeaderItem(row), nullptr);
        }
    }
}

// The order of the entries is checked along with their texts, since code that works with
// currentIndex depends on it.
void TestMainForm::comboItems()
{
    const QComboBox *forMachine = form->comboBox_preset_forMachine;
    QCOMPARE(forMachine->count(), 2);
    QCOMPARE(forMachine->itemText(0), QStringLiteral("W2, W3"));
    QCOMPARE(forMachine->itemText(1), QStringLiteral("W4"));
    QCOMPARE(forMachine->currentIndex(), 0);

    const QComboBox *obtained = form->comboBox_preset_obtained;
    QCOMPARE(obtained->count(), 3);
    QCOMPARE(obtained->itemText(0), QStringLiteral("Calc"));
    QCOMPARE(obtained->itemText(1), QStringLiteral("DNA List"));
    QCOMPARE(obtained->itemText(2), QStringLiteral("Fscan"));
}

// setValue pulls a value into the range instead of refusing it: 150 becomes 99 and -3 becomes 0.
// Typing behaves differently, as versionCannotBeTypedAbove99 shows.
void TestMainForm::spinBoxRange()
{
    for (QSpinBox *spin : {form->spinBox_program_version, form->spinBox_preset_mutation}) {
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 99);
        // A stored version above the range shows as 99.
        spin->setValue(150);
        QCOMPARE(spin->value(), 99);
        spin->setValue(-3);
        QCOMPARE(spin->value(), 0);
    }
}

// Checks first that no button is chosen at the start, then that the two groups work independently
// of each other.
void TestMainForm::radioButtonsStartOff()
{
    const QList<QRadioButton *> programGroup = {form->radioButton_programGenuine,
                                                form->radioButton_programClient};
    const QList<QRadioButton *> presetGroup = {form->radioButton_presetGenuine,
                                               form->radioButton_presetGeneral,
                                               form->radioButton_presetClient};
    for (const auto &group : {programGroup, presetGroup}) {
        for (const QRadioButton *radio : group) {
            QVERIFY(!radio->isChecked());
            // One frame per group, so the buttons of a group exclude each other.
            QCOMPARE(radio->parentWidget(), group.first()->parentWidget());
            // Automatic exclusion acts among buttons with the same parent, so it takes both this
            // flag and the shared frame checked above.
            QVERIFY(radio->autoExclusive());
        }
    }
    // If both groups sat in one frame, choosing a preset source would clear the program choice.
    QVERIFY(programGroup.first()->parentWidget() != presetGroup.first()->parentWidget());

    // General is checked first and then Client. Client must switch General off, while the program
    // group, in another frame, stays without a choice.
    form->radioButton_presetGeneral->setChecked(true);
    form->radioButton_presetClient->setChecked(true);
    QVERIFY(!form->radioButton_presetGeneral->isChecked());
    QVERIFY(!form->radioButton_programGenuine->isChecked());
}

void TestMainForm::toolsGeometry()
{
    // Without a layout nothing moves the buttons, so the positions given in the form can be
    // compared although the window is never shown. Adding a layout to this tab would make the
    // rectangles below meaningless.
    QVERIFY(!form->tab_maintenance->layout());
    QCOMPARE(form->pushButton_backup->geometry(), QRect(30, 20, 191, 31));
    QCOMPARE(form->pushButton_restore->geometry(), QRect(30, 70, 191, 31));
    QCOMPARE(form->pushButton_Update_Preset->geometry(), QRect(30, 120, 191, 31));
    QCOMPARE(form->pushButton_import->geometry(), QRect(30, 290, 191, 31));
    QCOMPARE(form->pushButton_about->geometry(), QRect(30, 340, 191, 31));
    for (QWidget *button :
         {form->pushButton_backup, form->pushButton_restore, form->pushButton_Update_Preset,
          form->pushButton_import, form->pushButton_about})
        QCOMPARE(button->parentWidget(), form->tab_maintenance);
}

// The count and the lookups work together: with 11 named actions in the window and 11 different
// names found, there can be neither an extra action nor a second one with the same name.
void TestMainForm::actions()
{
    const QList<QPair<QString, QString>> expected = {
            {"actionOpen", "Open"},
            {"actionAbout", "About"},
            {"actionQuit", "Quit"},
            {"actionCreate", "Create"},
            {"actionRestore", "Restore"},
            {"actionUser", "User"},
            {"actionDatabase", "Database"},
            {"actionFrom_File", "From File"},
            {"actionFrom_Cloud", "From Cloud"},
            {"actionPresets_To_File", "Presets To File"},
            {"actionProgram_To_File", "Program To File"},
    };
    // Only direct children of the window are taken, because widgets inside it may have actions of
    // their own.
    const QList<QAction *> all = owner->findChildren<QAction *>(Qt::FindDirectChildrenOnly);
    QStringList named;
    for (const QAction *action : all) {
        // Actions without a name are skipped, as they can't be among the expected ones.
        if (!action->objectName().isEmpty())
            named << action->objectName();
    }
    QCOMPARE(named.size(), expected.size());
    for (const auto &[name, text] : expected) {
        const auto *action = owner->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->text(), text);
        // Placed nowhere: no widget shows it and no shortcut triggers it.
        QVERIFY(action->associatedObjects().isEmpty());
        // An empty shortcut matters here because a key sequence is the other way an action could
        // be reached without a menu or a toolbar.
        QVERIFY(action->shortcut().isEmpty());
    }
}

// Pairs of a sender and the signal that a by-name slot needs from it. Only the signal's presence
// is tested; nothing is connected or emitted.
void TestMainForm::signalsOfHandlers_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("signal");
    // The tag holds object and signal together, because some objects come twice:
    // tableWidget_clientSelection is listed with itemSelectionChanged() and again with
    // cellDoubleClicked(int,int).
    const auto sig = [](const char *object, const char *signal) {
        QTest::addRow("%s %s", object, signal)
                << QString::fromLatin1(object) << QString::fromLatin1(signal);
    };
    sig("MainPage", "currentChanged(int)");
    sig("lineEdit_clientSelection_search", "textChanged(QString)");
    sig("pushButton_clientSelection_clear", "clicked()");
    sig("pushButton_clientSelection_new", "clicked()");
    sig("pushButton_clientSelection_delete", "clicked()");
    sig("pushButton_clientSelection_moveUp", "clicked()");
    sig("pushButton_clientSelection_moveDown", "clicked()");
    sig("pushButton_clientSelection_edit", "clicked()");
    sig("tableWidget_clientSelection", "itemSelectionChanged()");
    sig("tableWidget_clientSelection", "cellDoubleClicked(int,int)");
    sig("lineEdit_client_name", "textChanged(QString)");
    sig("lineEdit_history_search", "textChanged(QString)");
    sig("pushButton_history_clear", "clicked()");
    sig("pushButton_history_delete", "clicked()");
    sig("pushButton_history_moveUp", "clicked()");
    sig("pushButton_history_moveDown", "clicked()");
    sig("pushButton_history_new", "clicked()");
    sig("pushButton_history_edit", "clicked()");
    sig("tableWidget_clientHistory", "itemSelectionChanged()");
    sig("tableWidget_clientHistory", "cellDoubleClicked(int,int)");
    sig("lineEdit_programSelection_search", "textChanged(QString)");
    sig("pushButton_programSelection_clear", "clicked()");
    // toggled is also emitted when the other button of the pair takes over, so this one sender
    // reports a change in either direction. The three preset buttons are listed with clicked()
    // instead, one row each.
    sig("radioButton_programGenuine", "toggled(bool)");
    sig("pushButton_programSelection_new", "clicked()");
    sig("pushButton_programSelection_delete", "clicked()");
    sig("pushButton_programSelection_moveUp", "clicked()");
    sig("pushButton_programSelection_moveDown", "clicked()");
    sig("pushButton_programSelection_edit", "clicked()");
    sig("pushButton_programSelection_toWork", "clicked()");
    sig("tableWidget_programSelection", "itemSelectionChanged()");
    sig("tableWidget_programSelection", "cellDoubleClicked(int,int)");
    sig("lineEdit_program_name", "textChanged(QString)");
    sig("spinBox_program_version", "valueChanged(int)");
    sig("pushButton_program_programToWork", "clicked()");
    sig("pushButton_program_addPreset", "clicked()");
    sig("pushButton_program_deleteLine", "clicked()");
    sig("pushButton_program_moveUp", "clicked()");
    sig("pushButton_program_moveDown", "clicked()");
    sig("tableWidget_program", "itemSelectionChanged()");
    sig("tableWidget_program", "cellChanged(int,int)");
    sig("lineEdit_presetSelection_search", "textChanged(QString)");
    sig("pushButton_presetSelection_clear", "clicked()");
    sig("radioButton_presetGenuine", "clicked()");
    sig("radioButton_presetGeneral", "clicked()");
    sig("radioButton_presetClient", "clicked()");
    sig("pushButton_presetSelection_new", "clicked()");
    sig("pushButton_presetSelection_delete", "clicked()");
    sig("pushButton_presetSelection_moveUp", "clicked()");
    sig("pushButton_presetSelection_moveDown", "clicked()");
    sig("pushButton_presetSelection_edit", "clicked()");
    sig("pushButton_presetSelection_toProgram", "clicked()");
    sig("tableWidget_presetSelection", "itemSelectionChanged()");
    sig("tableWidget_presetSelection", "cellDoubleClicked(int,int)");
    sig("lineEdit_preset_name", "textChanged(QString)");
    sig("spinBox_preset_mutation", "valueChanged(int)");
    sig("pushButton_preset_toProgram", "clicked()");
    sig("pushButton_work_start", "clicked()");
    sig("pushButton_work_stop", "clicked()");
    sig("tableWidget_work", "itemSelectionChanged()");
    sig("pushButton_workMoveUp", "clicked()");
    sig("pushButton_workMoveDown", "clicked()");
    sig("pushButton_workDelete", "clicked()");
    sig("pushButton_addMachine", "clicked()");
    sig("pushButton_3", "clicked()");
    sig("pushButton_machinesFluschTable", "clicked()");
    sig("pushButton_machinesDelUnresposive", "clicked()");
    sig("tableWidget_machinesSelection", "itemSelectionChanged()");
    sig("lineEdit_workMachineName", "textChanged(QString)");
    sig("pushButton_copyNetIP", "clicked()");
    // editingFinished comes when Enter is pressed or the field loses focus, not on each key as
    // textChanged does, so a half-typed address isn't reported.
    sig("lineEdit_MachineDirectIP", "editingFinished()");
    sig("pushButton_veltoAuto", "clicked()");
    sig("pushButton_machine_connect", "clicked()");
    sig("pushButton_machine_disconnect", "clicked()");
    sig("tableWidget_veltoLogs", "itemSelectionChanged()");
    sig("pushButton_backup", "clicked()");
    sig("pushButton_restore", "clicked()");
    sig("pushButton_Update_Preset", "clicked()");
    sig("pushButton_import", "clicked()");
    sig("pushButton_about", "clicked()");
    sig("actionAbout", "triggered()");
    sig("actionUser", "triggered()");
}

void TestMainForm::signalsOfHandlers()
{
    QFETCH(QString, object);
    QFETCH(QString, signal);
    // The window's slots on_<object>_<signal> find exactly one sender with that signal.
    const QList<QObject *> found = owner->findChildren<QObject *>(object);
    // A missing object gives 0 here and a doubled name 2 or more; both stop the test before
    // first() is used.
    QCOMPARE(found.size(), 1);
    // indexOfSignal compares signatures as text, so the row's signature is brought into the form
    // that moc stores, without spaces, const or references.
    const QByteArray normalized = QMetaObject::normalizedSignature(signal.toLatin1());
    // The search includes the base classes, which is how clicked() is found on a QPushButton.
    // clicked() and triggered() are found without an argument because moc also records a signal
    // with a default argument in its shorter form.
    QVERIFY2(found.first()->metaObject()->indexOfSignal(normalized) >= 0, normalized);
}

// Looks at all objects below the window, not only widgets, since lookups by name work on any
// QObject and a name used twice would make them ambiguous.
void TestMainForm::objectNamesUnique()
{
    QHash<QString, int> seen;
    for (const QObject *object : owner->findChildren<QObject *>()) {
        const QString name = object->objectName();
        // Names with qt_ belong to parts that Qt makes inside its own widgets. They repeat by
        // nature, for example the line edit inside each of the two spin boxes.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            ++seen[name];
    }
    // All repeated names are gathered before the check, so one failure lists them together.
    QStringList twice;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value() > 1)
            twice << it.key();
    }
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1String(", "))));
}

// Uses a window of its own because the owner from init is a plain QMainWindow without slots. It
// first checks that building is quiet and runs no handler, then causes one signal for each slot.
void TestMainForm::connectsByNameAfterBuilding()
{
    SlotOwner window;
    Ui_MainWindow ui;
    MessageCatcher catcher;
    ui.setupUi(&window);
    // This is the text Qt logs when a slot named on_... finds no sender, so it would show a widget
    // that was renamed or left out.
    QVERIFY2(!catcher.contains(QStringLiteral("No matching signal")),
             qPrintable(catcher.lines().join(QLatin1Char('\n'))));
    QVERIFY2(catcher.lines(QtWarningMsg).isEmpty(),
             qPrintable(catcher.lines(QtWarningMsg).join(QLatin1Char('\n'))));
    // Tab 4 was selected before the slots were connected: no handler ran.
    QVERIFY(window.calls.isEmpty());

    // A real change from tab 4 to tab 0; selecting the current tab again would emit nothing.
    ui.MainPage->setCurrentIndex(0);
    ui.pushButton_work_start->click();
    // Here too the value has to change, from 0 to 7, for valueChanged to be emitted.
    ui.spinBox_preset_mutation->setValue(7);
    // The table takes ownership of the new item. Setting it emits cellChanged with row 2 and
    // column 3, which becomes "cell 2 3".
    ui.tableWidget_program->setItem(2, 3, new QTableWidgetItem(QStringLiteral("x")));
    ui.actionUser->trigger();
    // Compares the whole list, so a slot connected twice would fail here with a repeated entry.
    QCOMPARE(window.calls, QStringList({"tab 0", "start", "version 7", "cell 2 3", "user"}));
}

void TestMainForm::textsAreTranslated()
{
    // A translator for the "MainWindow" context reaches the form's texts through retranslateUi.
    class Upper : public QTranslator
    {
    public:
        // A QTranslator with no file loaded counts as empty, and installTranslator returns false
        // for an empty one. Without this override the check on the installation would fail.
        bool isEmpty() const override { return false; }
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            // A null result means "no translation", so Qt goes on to the source text. Texts from
            // other contexts, such as Qt's own, therefore stay as they are.
            if (qstrcmp(context, "MainWindow") != 0)
                return QString();
            return QString::fromUtf8(source).toUpper();
        }
    } upper;
    // Installed before setupUi, because the texts are looked up while the form is being built.
    QVERIFY(QCoreApplication::installTranslator(&upper));
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    // The widgets keep the strings they were given, so the translator can go before the checks. A
    // failing check returns from the function at once and would otherwise skip this line.
    QCoreApplication::removeTranslator(&upper);

    // One sample of each kind of text: window title, tab, button, group box, table header, combo
    // box entry, tool tip and action. A kind whose text was set without translation would still
    // show its mixed case.
    QCOMPARE(window.windowTitle(), QStringLiteral("QUORIMATICS"));
    QCOMPARE(ui.MainPage->tabText(7), QStringLiteral("VELTO"));
    QCOMPARE(ui.pushButton_machinesFluschTable->text(), QStringLiteral("FLUCH TABLE"));
    QCOMPARE(ui.groupBox_32->title(), QStringLiteral("PROGRAM "));
    QCOMPARE(ui.tableWidget_work->horizontalHeaderItem(4)->text(), QStringLiteral("TIME\n(MIN)"));
    QCOMPARE(ui.comboBox_preset_obtained->itemText(1), QStringLiteral("DNA LIST"));
    QCOMPARE(ui.label_preset_modifiedDate->toolTip(), QStringLiteral("TEST CI AJ TU "));
    QCOMPARE(ui.actionPresets_To_File->text(), QStringLiteral("PRESETS TO FILE"));
}

void TestMainForm::fitsAtApplicationFont()
{
    // With the application's own font every tab still fits the initial window size, and the
    // direct address field shows a whole address.
    const QFont previous = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Arial"), 13));
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    expectSizeHintsWarning();
    window.show();
    QCoreApplication::processEvents();
    // A tab widget's minimum covers all its pages and not only the current one, so this single
    // measurement speaks for every tab.
    const QSize minimum = window.minimumSizeHint();
    const QLineEdit *address = ui.lineEdit_MachineDirectIP;
    // The sample text has three digits in each of its four groups, the longest form an IPv4
    // address can take.
    const int addressWidth = address->fontMetrics().horizontalAdvance(address->text());
    // Put back before the checks: a failing QVERIFY returns at once, and the tests after it would
    // otherwise run with this font.
    QApplication::setFont(previous);

    QVERIFY2(minimum.width() <= 1097, qPrintable(QString::number(minimum.width())));
    QVERIFY2(minimum.height() <= 753, qPrintable(QString::number(minimum.height())));
    // minimumWidth is the width set on the field itself and 0 if none is set. It must be greater
    // than the text alone, because the frame and the margins take room too.
    QVERIFY(address->minimumWidth() > addressWidth);
}

// Each row gives a widget's name and its layout as text. col and row are vertical and horizontal
// layouts and can be nested, *n is an item's stretch factor, and ~ stands where neither a widget
// nor a nested layout is placed. If one item of a list has a factor, all items of that list are
// written with theirs, 0 included.
void TestMainForm::arrangement_data()
{
    QTest::addColumn<QString>("expected");
    // The parameter owner is the name of the widget that holds the layout. It has nothing to do
    // with the test's member of the same name.
    const auto add = [](const char *owner, const char *expected) {
        QTest::newRow(owner) << QString::fromLatin1(expected);
    };
    add("centralwidget", "col[frame_26]");
    add("frame_26", "row[MainPage]");

    // Factors 1 and 10 ask for one part of the height for the search box and ten for the list, as
    // far as the size hints of the two allow.
    add("tab_clientSlection", "col[groupBox_5*1 groupBox_4*10]");
    // The adjacent literals are joined into one string, so the space at the end of each piece is
    // needed to keep two names apart.
    add("groupBox_5",
        "row[lineEdit_clientSelection_search pushButton_clientSelection_clear "
        "pushButton_clientSelection_new pushButton_clientSelection_delete "
        "pushButton_clientSelection_moveUp pushButton_clientSelection_moveDown "
        "pushButton_clientSelection_edit]");
    add("groupBox_4", "col[tableWidget_clientSelection]");

    add("tab_client", "col[frame*4 groupBox_20*1 groupBox_33*12]");
    // Two columns in one row that share the width 2 to 3: name, label and address on the left,
    // notes on the right.
    add("frame", "row[col[groupBox_43 label_client_name_info groupBox_44]*2 col[groupBox_45]*3]");
    add("groupBox_43", "col[lineEdit_client_name]");
    add("groupBox_44", "col[plainTextEdit_client_notes1]");
    add("groupBox_45", "col[plainTextEdit_client_notes2]");
    add("groupBox_20",
        "row[lineEdit_history_search pushButton_history_clear pushButton_history_delete "
        "pushButton_history_moveUp pushButton_history_moveDown pushButton_history_new "
        "pushButton_history_edit pushButton_history_toWork]");
    add("groupBox_33", "col[tableWidget_clientHistory]");

    add("tab_programSelection", "col[groupBox_26*1 groupBox_6*10]");
    add("groupBox_26",
        "row[lineEdit_programSelection_search pushButton_programSelection_clear frame_2 "
        "pushButton_programSelection_new pushButton_programSelection_delete "
        "pushButton_programSelection_moveUp pushButton_programSelection_moveDown "
        "pushButton_programSelection_edit pushButton_programSelection_toWork]");
    add("frame_2", "col[radioButton_programGenuine radioButton_programClient]");
    add("groupBox_6", "col[tableWidget_programSelection]");

    add("tab_program", "col[frame_5]");
    // A widget with a layout of its own, such as frame_3, appears here by name only, and its
    // contents have their own row below.
    add("frame_5",
        "col[row[groupBox_46 groupBox_9 groupBox_2 groupBox_12 groupBox_7 groupBox_8]*0 "
        "frame_3*1 groupBox_34*4]");
    // The left column has three rows with a ~ between the second and the third. It shares the
    // width 2 to 1 with the notes box.
    add("frame_3",
        "row[col[row[label_program_name_info] "
        "row[pushButton_program_copy*0 pushButton_4*0 label_program_status*3 ~*0 "
        "pushButton_program_programToWork*1] ~ "
        "row[pushButton_program_addPreset pushButton_program_deleteLine pushButton_program_moveUp "
        "pushButton_program_moveDown pushButton_program_edit]]*2 groupBox_10*1]");
    add("groupBox_46", "col[label_programSelection]");
    add("groupBox_9", "col[lineEdit_program_name]");
    add("groupBox_2", "col[spinBox_program_version]");
    add("groupBox_12", "col[label_program_totalTime]");
    add("groupBox_7", "col[label_program_created]");
    add("groupBox_8", "col[label_program_modified]");
    add("groupBox_10", "col[plainTextEdit_program_notes]");
    add("groupBox_34", "col[tableWidget_program]");

    add("tab_presetSelection", "col[groupBox_presetSelection_search*1 groupBox_22*10]");
    add("groupBox_presetSelection_search",
        "row[lineEdit_presetSelection_search*4 pushButton_presetSelection_clear*1 frame_6*0 "
        "pushButton_presetSelection_new*1 pushButton_presetSelection_delete*1 "
        "pushButton_presetSelection_moveUp*1 pushButton_presetSelection_moveDown*1 "
        "pushButton_presetSelection_edit*1 pushButton_presetSelection_toProgram*1]");
    add("frame_6",
        "col[radioButton_presetGenuine radioButton_presetGeneral radioButton_presetClient]");
    add("groupBox_22", "col[tableWidget_presetSelection]");

    add("tab_preset", "col[frame_7]");
    // Four parts from top to bottom. The outer column has no factors, while the rows inside it do,
    // for example 2 to 1 for work time and frequency.
    add("frame_7",
        "col[row[groupBox_42 groupBox_13 groupBox groupBox_16 groupBox_15] "
        "row[label_preset_name_info*2 label_preset_status*2 ~*0 pushButton_preset_copy*0 "
        "pushButton_7*0 ~*0 groupBox_17*0 groupBox_21*0] "
        "row[groupBox_18*2 groupBox_3*1 ~*0 pushButton_preset_toProgram*0] groupBox_14]");
    add("groupBox_42", "col[label_presetSelection]");
    add("groupBox_13", "col[lineEdit_preset_name]");
    add("groupBox", "col[spinBox_preset_mutation]");
    add("groupBox_16", "col[label_preset_createdDate]");
    add("groupBox_15", "col[label_preset_modifiedDate]");
    add("groupBox_17", "col[comboBox_preset_forMachine]");
    add("groupBox_21", "col[comboBox_preset_obtained]");
    add("groupBox_18", "col[lineEdit_preset_workTime]");
    add("groupBox_3", "col[lineEdit_preset_variable]");
    add("groupBox_14", "col[plainTextEdit_preset_notes]");

    add("tab_work", "col[frame_8]");
    // In the middle row ~*6 takes six of eight parts, which pushes the two time boxes to the right
    // with one part each.
    add("frame_8",
        "col[row[groupBox_32*3 groupBox_11*1] row[~*6 groupBox_24*1 groupBox_25*1] groupBox_35]");
    add("groupBox_32", "row[groupBox_19*1 groupBox_23*5 groupBox_31*6]");
    add("groupBox_11", "row[pushButton_work_start pushButton_work_stop]");
    add("groupBox_19", "col[label_workSelectionDB]");
    add("groupBox_23", "col[label_programName]");
    add("groupBox_31", "col[label_programNotes]");
    add("groupBox_24", "col[label_work_totalTime]");
    add("groupBox_25", "col[label_work_remainingTime]");
    add("groupBox_35", "col[tableWidget_work]");

    add("tab_velto", "col[groupBox_40*5 groupBox_29*1 groupBox_41*10]");
    add("groupBox_40", "col[frame_9 tableWidget_machinesSelection]");
    // Despite their names, the three pushButton_work... buttons stand here above the device table
    // and not in frame_8 with the work table.
    add("frame_9",
        "row[pushButton_workMoveUp pushButton_workMoveDown pushButton_workDelete label_8 "
        "lineEdit_manulaIP pushButton_addMachine ~ pushButton_3 pushButton_machinesFluschTable "
        "pushButton_machinesDelUnresposive]");
    add("groupBox_29",
        "row[label_2 lineEdit_workMachineName label_6 label_workNetSerialNumber label "
        "label_workNetIP pushButton_copyNetIP label_7 lineEdit_MachineDirectIP ~ "
        "pushButton_veltoAuto pushButton_machine_connect pushButton_machine_disconnect]");
    add("groupBox_41", "col[tableWidget_veltoLogs]");
}

// Compares the whole description at once, so a change of order, nesting or stretch fails just like
// a missing widget.
void TestMainForm::arrangement()
{
    QFETCH(QString, expected);
    // This local owner is the widget named by the row and hides the member inside this function;
    // child() still searches from the member.
    const auto *owner = child<QWidget>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(owner);
    // layout() is null for a widget without a layout, so the check stands before the pointer is
    // passed on.
    QVERIFY(owner->layout());
    QCOMPARE(describeLayout(owner->layout()), expected);
}

void TestMainForm::tableDetails()
{
    // Only the history table shows sort indicators, on both headers, and none sorts.
    for (const QTableWidget *table : owner->findChildren<QTableWidget *>()) {
        // Used as the expected value in both comparisons below, so one loop checks that the
        // history table has the indicators and that the other tables don't.
        const bool history = table == form->tableWidget_clientHistory;
        QCOMPARE(table->horizontalHeader()->isSortIndicatorShown(), history);
        QCOMPARE(table->verticalHeader()->isSortIndicatorShown(), history);
        QVERIFY(!table->isSortingEnabled());
        // The preset selection table is the one exception: its header doesn't highlight the
        // sections of the selected cells.
        QCOMPARE(table->horizontalHeader()->highlightSections(),
                 table != form->tableWidget_presetSelection);
    }
    // Guards the loop above, which would pass without checking anything if no table were found.
    // The 8 matches the number of rows in tables_data.
    QCOMPARE(owner->findChildren<QTableWidget *>().size(), 8);
    QCOMPARE(form->tableWidget_work->styleSheet(),
             QStringLiteral("alternate-background-color: rgb(255, 255, 255);"));
    QVERIFY(form->tableWidget_clientSelection->statusTip().isEmpty());
}

void TestMainForm::frameAndFontDetails()
{
    QCOMPARE(form->plainTextEdit_client_notes1->frameShape(), QFrame::Box);
    QCOMPARE(form->plainTextEdit_client_notes2->frameShape(), QFrame::Box);
    QCOMPARE(form->frame_9->frameShape(), QFrame::StyledPanel);
    QCOMPARE(form->lineEdit_preset_workTime->font().pointSize(), 12);
    QCOMPARE(form->lineEdit_preset_variable->font().pointSize(), 12);
    QCOMPARE(form->statusbar->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(form->statusbar->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
}

// Types into both spin boxes as a user would. The window has to be shown for this, since the
// fields need the keyboard focus.
void TestMainForm::versionCannotBeTypedAbove99()
{
    expectSizeHintsWarning();
    owner->show();
    for (QSpinBox *spin : {form->spinBox_program_version, form->spinBox_preset_mutation}) {
        // A widget on a page that isn't in front can't take the focus, so the spin box's own tab
        // is selected first.
        form->MainPage->setCurrentWidget(spin == form->spinBox_program_version ? form->tab_program
                                                                               : form->tab_preset);
        spin->setFocus();
        // Selects the "0" already in the field, so that the first digit replaces it instead of
        // being added to it.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("150"));
        // Enter ends the editing, so that the value checked below is the one the spin box has
        // accepted.
        QTest::keyClick(spin, Qt::Key_Enter);
        // "1" and "5" are taken; the "0" that would make 150 is refused.
        QCOMPARE(spin->value(), 15);
        // The text is checked as well as the value, to show that no refused digit is left standing
        // in the field.
        QCOMPARE(spin->text(), QStringLiteral("15"));
    }
}

void TestMainForm::multiLineTexts()
{
    // "\nStart\n" and "\nStop\n" make three text lines, so the buttons stand three lines high.
    for (const QPushButton *button : {form->pushButton_work_start, form->pushButton_work_stop}) {
        // Two line breaks separate three lines, the first and the last of them empty.
        QCOMPARE(button->text().count(QLatin1Char('\n')), 2);
        QVERIFY(button->sizeHint().height() >= 3 * button->fontMetrics().height());
        // pushButton_about has a one-line text and serves as the measure for an ordinary button.
        QVERIFY(button->sizeHint().height() > form->pushButton_about->sizeHint().height());
    }
}

void TestMainForm::narrowWindowHasNoTabScrollButtons()
{
    // The window's layout would keep it as wide as the tabs; let it be narrower.
    owner->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // Clears a minimum size that may already be set on the window, which would otherwise stop the
    // resize below from reaching 400.
    owner->setMinimumSize(0, 0);
    owner->resize(400, 600);
    owner->show();
    // Lets the pending resize and layout events run, so that the tab bar has its final width
    // before it is measured.
    QCoreApplication::processEvents();
    const QTabBar *bar = form->MainPage->tabBar();
    QVERIFY(bar->width() < bar->sizeHint().width()); // really too narrow for the nine tabs
    // QTabBar keeps its arrow buttons as children whether they are needed or not, so the check is
    // on their visibility and not on their existence. It means something only because the window
    // has been shown.
    for (const QToolButton *button : bar->findChildren<QToolButton *>())
        QVERIFY2(!button->isVisible(), qPrintable(button->objectName()));
}

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because SlotOwner and TestMainForm declare Q_OBJECT in a .cpp file.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
