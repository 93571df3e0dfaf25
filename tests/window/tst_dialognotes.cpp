/*
 * Drives a DialogNotes through its own widgets, looked up by object name, and checks the text,
 * colour code, editor tint and confirmation flag that result. Each test gets a new dialog under a
 * new owner widget from init(), and cleanup() destroys both, so no state passes from one test to
 * the next. The usual path is setParam(), then clicks or edits, then the getters.
 * testUpdateParent() lowers the flag it reports, so where and how often a test calls it matters.
 */
#include "dialognotes.h"
#include "layoutdescription.h"
#include "testsupport.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

class TestDialogNotes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void setParam_data();
    void setParam();
    void unknownColourKeepsTint_data();
    void unknownColourKeepsTint();
    void colourButtons_data();
    void colourButtons();
    void clearKeepsColour();
    void okRaisesFlagOnce();
    void cancelLeavesFlag();

private:
    // Gives null when no push button has this name. form() checks each name it uses; the other
    // tests dereference the result at once, so a button renamed in the form must be renamed here
    // too.
    QPushButton *button(const char *name) const
    {
        return dialog->findChild<QPushButton *>(QLatin1String(name));
    }
    QPlainTextEdit *editor() const
    {
        return dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit_notes"));
    }
    // OK and Cancel are created by the button box and looked up by role, not by object name. The
    // result is null if the box lacks that button, which form() checks for both.
    QPushButton *boxButton(QDialogButtonBox::StandardButton which) const
    {
        return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
    }

    // Parent of the dialog and the only one of the two that is deleted explicitly.
    QWidget *owner = nullptr;
    // Not owned here: valid from init() until cleanup() deletes the owner.
    DialogNotes *dialog = nullptr;
};

// Expected style sheet of the editor for a colour code: 0 white, 1 red, 2 yellow, 3 green. The
// index is not checked, so callers may pass only 0 to 3; tests with other codes compare against
// the tint set before.
static QString tint(int code)
{
    static const char *const sheets[] = {
            "background-color: rgb(255, 255, 255);",
            "background-color: rgb(255, 200, 200);",
            "background-color: rgb(255, 255, 200);",
            "background-color: rgb(200, 255, 200);",
    };
    return QLatin1String(sheets[code]);
}

void TestDialogNotes::init()
{
    // Qt forgets this pattern after each test function, so it has to be set here and not once for
    // the whole class.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    owner = new QWidget;
    // Created before the dialog so that messages from its construction are covered. Only warnings
    // fail the check, but the failure text prints all the lines caught.
    MessageCatcher catcher;
    dialog = new DialogNotes(owner);
    QVERIFY2(catcher.lines(QtWarningMsg).isEmpty(), qPrintable(catcher.lines().join('\n')));
}

void TestDialogNotes::cleanup()
{
    delete owner; // takes the dialog with it
    // The deletion has already destroyed the dialog, so both pointers are reset rather than left
    // dangling.
    owner = nullptr;
    dialog = nullptr;
}

void TestDialogNotes::form()
{
    QCOMPARE(dialog->parentWidget(), owner);
    QCOMPARE(dialog->objectName(), QStringLiteral("DialogNotes"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog->size(), QSize(836, 343));
    QCOMPARE(editor()->geometry(), QRect(0, 110, 831, 231));
    const auto *frame = dialog->findChild<QFrame *>(QStringLiteral("frame_4"));
    QVERIFY(frame);
    QCOMPARE(frame->geometry(), QRect(0, 40, 831, 72));
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
    // The string fixes the order of the widgets in the row as well as their presence, so moving a
    // button in the form fails here.
    QCOMPARE(describeLayout(frame->layout()),
             QStringLiteral("row[pushButton_notes_color_white pushButton_notes_colorR "
                            "pushButton_notes_colorY pushButton_notes_colorG groupBox_13 ~ "
                            "pushButton_notes_clear buttonBox]"));
    QCOMPARE(describeLayout(dialog->findChild<QWidget *>(QStringLiteral("groupBox_13"))->layout()),
             QStringLiteral("row[label_notes_date]"));
    QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("groupBox_13"))->title(),
             QStringLiteral("Date"));
    const auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_notes_date"))->text(),
             QStringLiteral("TextLabel") + QString(15, QLatin1Char(' ')));

    const QList<QPair<const char *, QString>> buttons = {
            {"pushButton_notes_color_white", "White"}, {"pushButton_notes_colorR", "Red"},
            {"pushButton_notes_colorY", "Yellow"},     {"pushButton_notes_colorG", "Green"},
            {"pushButton_notes_clear", "Clear"},
    };
    // The name doubles as the failure message, which tells which button is missing before the next
    // lines dereference it.
    for (const auto &[name, text] : buttons) {
        QVERIFY2(button(name), name);
        QCOMPARE(button(name)->text(), text);
        QCOMPARE(button(name)->parentWidget(), frame);
    }
    // The buttons carry full colours, unlike the pale editor tints in tint(): red is 255, 0, 0 on
    // the button but 255, 200, 200 in the editor. White has no style sheet of its own.
    QVERIFY(button("pushButton_notes_color_white")->styleSheet().isEmpty());
    QCOMPARE(button("pushButton_notes_colorR")->styleSheet(),
             QStringLiteral("*{\n\tbackground-color: rgb(255, 0, 0);\n}"));
    QCOMPARE(button("pushButton_notes_colorY")->styleSheet(),
             QStringLiteral("*{\n\tbackground-color: rgb(255, 255, 0);\n}"));
    QCOMPARE(button("pushButton_notes_colorG")->styleSheet(),
             QStringLiteral("*{\n\tbackground-color: rgb(0, 255, 0);\n}"));
    QVERIFY(boxButton(QDialogButtonBox::Ok));
    QVERIFY(boxButton(QDialogButtonBox::Cancel));

    // State before any setParam(): colour 0 and no confirmation pending.
    QCOMPARE(dialog->getColor(), 0);
    QVERIFY(!dialog->testUpdateParent());
}

void TestDialogNotes::setParam_data()
{
    QTest::addColumn<int>("color");
    for (int code = 0; code < 4; ++code)
        QTest::addRow("colour %d", code) << code;
}

// The line break and the non-ASCII letter must come back unchanged. The date is passed as text and
// must appear in the label exactly as given.
void TestDialogNotes::setParam()
{
    QFETCH(int, color);
    const QString text = QStringLiteral("First line\nsecond line ü");
    dialog->setParam(text, QStringLiteral("21.12.2026 09:30"), color);
    QCOMPARE(dialog->getNotes(), text);
    QCOMPARE(editor()->toPlainText(), text);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("label_notes_date"))->text(),
             QStringLiteral("21.12.2026 09:30"));
    QCOMPARE(dialog->getColor(), color);
    QCOMPARE(editor()->styleSheet(), tint(color));
}

// Codes just outside 0 to 3 on both sides, plus one further above.
void TestDialogNotes::unknownColourKeepsTint_data()
{
    QTest::addColumn<int>("color");
    QTest::newRow("4") << 4;
    QTest::newRow("5") << 5;
    QTest::newRow("-1") << -1;
}

// An unknown code is stored but does not restyle the editor. With 4, the first call tints it
// yellow for code 2, the second leaves it yellow while getColor() gives 4, and a click on Green
// then moves the code to 3 as usual.
void TestDialogNotes::unknownColourKeepsTint()
{
    QFETCH(int, color);
    dialog->setParam(QStringLiteral("a"), QStringLiteral("d"), 2);
    dialog->setParam(QStringLiteral("b"), QStringLiteral("d"), color);
    QCOMPARE(editor()->styleSheet(), tint(2));
    QCOMPARE(dialog->getColor(), color);
    button("pushButton_notes_colorG")->click();
    QCOMPARE(dialog->getColor(), 3);
}

void TestDialogNotes::colourButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("color");
    QTest::newRow("White") << "pushButton_notes_color_white" << 0;
    QTest::newRow("Red") << "pushButton_notes_colorR" << 1;
    QTest::newRow("Yellow") << "pushButton_notes_colorY" << 2;
    QTest::newRow("Green") << "pushButton_notes_colorG" << 3;
}

void TestDialogNotes::colourButtons()
{
    QFETCH(QString, name);
    QFETCH(int, color);
    // Starts from a colour other than the one under test, so the click has to change something:
    // Red (1) starts from 3, the others from 1.
    dialog->setParam(QStringLiteral("kept"), QStringLiteral("d"), color == 1 ? 3 : 1);
    // The temporary byte array lives until the end of this statement, long enough for the lookup
    // to use its pointer.
    button(name.toLatin1().constData())->click();
    QCOMPARE(dialog->getColor(), color);
    QCOMPARE(editor()->styleSheet(), tint(color));
    QCOMPARE(dialog->getNotes(), QStringLiteral("kept"));
    // Only the dialog changes: nothing is handed over yet.
    QVERIFY(!dialog->testUpdateParent());
}

// Clear empties the text only. Colour 1 must survive both the click on Clear and the confirmation,
// and an emptied note is still confirmed like any other.
void TestDialogNotes::clearKeepsColour()
{
    dialog->setParam(QStringLiteral("some text"), QStringLiteral("d"), 1);
    dialog->show();
    button("pushButton_notes_clear")->click();
    QVERIFY(dialog->getNotes().isEmpty());
    QCOMPARE(dialog->getColor(), 1);
    boxButton(QDialogButtonBox::Ok)->click();
    QVERIFY(dialog->testUpdateParent());
    QVERIFY(dialog->getNotes().isEmpty());
    QCOMPARE(dialog->getColor(), 1);
}

void TestDialogNotes::okRaisesFlagOnce()
{
    dialog->setParam(QStringLiteral("note"), QStringLiteral("d"), 0);
    dialog->show();
    editor()->setPlainText(QStringLiteral("edited"));
    boxButton(QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The first call reports the confirmation and lowers the flag, so the second must give false.
    // Swapping or adding calls here changes the outcome.
    QVERIFY(dialog->testUpdateParent());
    QVERIFY(!dialog->testUpdateParent());
    // The text comes from the editor as it stands, not from what setParam() was given.
    QCOMPARE(dialog->getNotes(), QStringLiteral("edited"));

    // Reused for the next note.
    dialog->setParam(QStringLiteral("next"), QStringLiteral("d"), 3);
    dialog->show();
    boxButton(QDialogButtonBox::Ok)->click();
    // A flag that has been read must rise again on the next OK, and again only once.
    QVERIFY(dialog->testUpdateParent());
    QVERIFY(!dialog->testUpdateParent());
}

void TestDialogNotes::cancelLeavesFlag()
{
    dialog->setParam(QStringLiteral("note"), QStringLiteral("d"), 0);
    dialog->show();
    // The edit makes sure that a changed colour alone does not raise the flag.
    button("pushButton_notes_colorR")->click();
    boxButton(QDialogButtonBox::Cancel)->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->testUpdateParent());

    // Closing the window is a cancel too.
    dialog->show();
    dialog->close();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->testUpdateParent());

    // A cancel after an unread confirmation leaves the flag up.
    dialog->show();
    // The flag is deliberately not read between OK and Cancel, since reading would lower it and
    // hide what is tested.
    boxButton(QDialogButtonBox::Ok)->click();
    dialog->show();
    boxButton(QDialogButtonBox::Cancel)->click();
    QVERIFY(dialog->testUpdateParent());
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDialogNotes)
#include "tst_dialognotes.moc"
