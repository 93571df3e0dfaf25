/*
 * Checks that DialogUser copies a User record into its line edits on showOperator() and writes
 * them back only on OK. init() fills a record with known values and binds it with setUser(); each
 * test then edits the fields, clicks a button and compares the record itself. Showing and filling
 * are separate steps, so tests that need a visible dialog call showOperator() first and show()
 * after it. The last test uses a dialog that has no record at all.
 */
#include "dialoguser.h"
#include "layoutdescription.h"
#include "operator.h"
#include "platformwarnings.h"
#include "testsupport.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

class TestDialogUser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void showOperatorFills();
    void okWrites();
    void okWithEmptyFields();
    void cancelKeepsRecord();
    void withoutRecord();

private:
    // Null when no line edit has this name; callers use the result unchecked.
    QLineEdit *field(const char *name) const
    {
        return dialog->findChild<QLineEdit *>(QLatin1String(name));
    }
    // The click is handled before this returns, so callers can check the dialog and the record
    // straight afterwards.
    void click(const char *name) const
    {
        dialog->findChild<QPushButton *>(QLatin1String(name))->click();
    }

    // Parent of the dialog; deleting it in cleanup() deletes the dialog too.
    QWidget *owner = nullptr;
    DialogUser *dialog = nullptr;
    // The dialog is bound to this object by address and OK writes into it. As a member of the test
    // class it outlives every dialog that init() creates.
    User record;
};

void TestDialogUser::init()
{
    // Makes any unannounced warning fail the test. It lasts for one test function only, hence its
    // place in init().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // Starts from a blank record each time, because okWrites() and okWithEmptyFields() leave
    // changed values in it.
    record = User();
    record.setNameText(QStringLiteral("Operator"));
    record.setPasswordText(QStringLiteral("master secret"));
    // Not among the four fields the tests edit; okWrites() uses it to show that OK leaves the rest
    // of the record alone.
    record.setServerText(QStringLiteral("mail.example.org"));
    record.setEmailText(QStringLiteral("operator@example.org"));
    record.setEmailPasswordText(QStringLiteral("mail secret"));

    owner = new QWidget;
    // Has to exist before the dialog so that warnings from building the form are caught.
    MessageCatcher catcher;
    dialog = new DialogUser(owner);
    QVERIFY2(catcher.lines(QtWarningMsg).isEmpty(), qPrintable(catcher.lines().join('\n')));
    // Binds the record but is not relied on to fill the fields: tests that need the values call
    // showOperator() themselves.
    dialog->setUser(&record);
}

void TestDialogUser::cleanup()
{
    delete owner;
    owner = nullptr;
    dialog = nullptr;
}

void TestDialogUser::form()
{
    QCOMPARE(dialog->objectName(), QStringLiteral("DialogUser"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("User"));
    QCOMPARE(dialog->size(), QSize(529, 566));
    const QList<QPair<const char *, QString>> groups = {
            {"groupBox", "User name"}, {"groupBox_6", "Master password"}, {"groupBox_4", "Email"}};
    for (const auto &[name, title] : groups) {
        const auto *group = dialog->findChild<QGroupBox *>(QLatin1String(name));
        QVERIFY2(group, name);
        QCOMPARE(group->title(), title);
    }
    // Looks at the direct parent of each field, so a field moved into another group fails even if
    // the group titles are still right.
    QCOMPARE(field("lineEdit_name")->parentWidget()->objectName(), QStringLiteral("groupBox"));
    QCOMPARE(field("lineEdit_master_password")->parentWidget()->objectName(),
             QStringLiteral("groupBox_6"));
    QCOMPARE(field("lineEdit_email")->parentWidget()->objectName(), QStringLiteral("groupBox_4"));
    QCOMPARE(field("lineEdit_emailPassword")->parentWidget()->objectName(),
             QStringLiteral("groupBox_4"));
    // Only the two plain fields are checked here; showOperatorFills() checks the masking of the
    // passwords once they hold text.
    QCOMPARE(field("lineEdit_name")->echoMode(), QLineEdit::Normal);
    QCOMPARE(field("lineEdit_email")->echoMode(), QLineEdit::Normal);
    // Stacked top to bottom, the two buttons at the right of a raised panel.
    QCOMPARE(describeLayout(dialog->layout()),
             QStringLiteral("col[groupBox groupBox_6 groupBox_4 ~ frame]"));
    QCOMPARE(describeLayout(field("lineEdit_email")->parentWidget()->layout()),
             QStringLiteral("col[lineEdit_email lineEdit_emailPassword]"));
    const auto *frame = dialog->findChild<QFrame *>(QStringLiteral("frame"));
    QVERIFY(frame);
    QCOMPARE(frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
    QCOMPARE(describeLayout(frame->layout()),
             QStringLiteral("row[~ pushButton_OK pushButton_cancel]"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_OK"))->text(),
             QStringLiteral("OK"));
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->text(),
             QStringLiteral("Cancel"));
}

void TestDialogUser::showOperatorFills()
{
    dialog->showOperator();
    QVERIFY(!dialog->isVisible()); // filling does not show it
    QCOMPARE(field("lineEdit_name")->text(), QStringLiteral("Operator"));
    QCOMPARE(field("lineEdit_master_password")->text(), QStringLiteral("master secret"));
    QCOMPARE(field("lineEdit_email")->text(), QStringLiteral("operator@example.org"));
    QCOMPARE(field("lineEdit_emailPassword")->text(), QStringLiteral("mail secret"));

    // Both passwords stay masked when filled from the record.
    for (const char *name : {"lineEdit_master_password", "lineEdit_emailPassword"}) {
        QLineEdit *edit = field(name);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // text() returns the real password while displayText() returns what is painted. The two
        // must have the same length, 13 characters for "master secret", with nothing readable in
        // the second.
        QVERIFY(!edit->displayText().contains(QStringLiteral("secret")));
        QCOMPARE(edit->displayText().size(), edit->text().size());
    }
}

// All four fields get new values, so a field written to the wrong place in the record, or not
// written, shows up in one of the comparisons.
void TestDialogUser::okWrites()
{
    dialog->showOperator();
    // Announced before show(), since init() turns unexpected warnings into failures. The other
    // tests that show a dialog do the same.
    expectSizeHintsWarning();
    dialog->show();
    field("lineEdit_name")->setText(QStringLiteral("New name"));
    field("lineEdit_master_password")->setText(QStringLiteral("new master"));
    field("lineEdit_email")->setText(QStringLiteral("new@example.org"));
    field("lineEdit_emailPassword")->setText(QStringLiteral("new mail"));
    click("pushButton_OK");
    QVERIFY(!dialog->isVisible());
    QCOMPARE(record.getNameText(), QStringLiteral("New name"));
    QCOMPARE(record.getPasswordText(), QStringLiteral("new master"));
    QCOMPARE(record.getEmailText(), QStringLiteral("new@example.org"));
    QCOMPARE(record.getEmailPasswordText(), QStringLiteral("new mail"));
    QCOMPARE(record.getServerText(), QStringLiteral("mail.example.org"));
}

// The fields are filled from the record first, so the empty values have to replace real ones.
// QString compares null and empty as equal, so either passes.
void TestDialogUser::okWithEmptyFields()
{
    dialog->showOperator();
    expectSizeHintsWarning();
    dialog->show();
    for (const char *name :
         {"lineEdit_name", "lineEdit_master_password", "lineEdit_email", "lineEdit_emailPassword"})
        field(name)->clear();
    click("pushButton_OK");
    QVERIFY(!dialog->isVisible());
    // Written as they are, without any test.
    QCOMPARE(record.getNameText(), QString());
    QCOMPARE(record.getPasswordText(), QString());
    QCOMPARE(record.getEmailText(), QString());
    QCOMPARE(record.getEmailPasswordText(), QString());
}

// Two fields are changed, one is emptied and one is left alone; after Cancel all four values in
// the record must be the ones from init().
void TestDialogUser::cancelKeepsRecord()
{
    dialog->showOperator();
    expectSizeHintsWarning();
    dialog->show();
    field("lineEdit_name")->setText(QStringLiteral("Edited"));
    field("lineEdit_master_password")->setText(QStringLiteral("edited"));
    field("lineEdit_email")->clear();
    click("pushButton_cancel");
    QVERIFY(!dialog->isVisible());
    QCOMPARE(record.getNameText(), QStringLiteral("Operator"));
    QCOMPARE(record.getPasswordText(), QStringLiteral("master secret"));
    QCOMPARE(record.getEmailText(), QStringLiteral("operator@example.org"));
    QCOMPARE(record.getEmailPasswordText(), QStringLiteral("mail secret"));

    // The next filling shows the record again, not the abandoned edits.
    dialog->showOperator();
    QCOMPARE(field("lineEdit_name")->text(), QStringLiteral("Operator"));
    QCOMPARE(field("lineEdit_master_password")->text(), QStringLiteral("master secret"));
    // This field was emptied before Cancel, so refilling must also restore text to a blank field.
    QCOMPARE(field("lineEdit_email")->text(), QStringLiteral("operator@example.org"));
}

// Uses its own dialog, never given a record, in place of the one from init(). Filling must leave
// the name empty, and OK must still close the dialog although there is nothing to write to.
void TestDialogUser::withoutRecord()
{
    // Has no parent and lives on the stack, so it is destroyed at the end of the test without help
    // from cleanup().
    DialogUser unbound;
    unbound.showOperator();
    QVERIFY(unbound.findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->text().isEmpty());
    expectSizeHintsWarning();
    unbound.show();
    unbound.findChild<QPushButton *>(QStringLiteral("pushButton_OK"))->click();
    QVERIFY(!unbound.isVisible());
}

QTEST_MAIN(TestDialogUser)
#include "tst_dialoguser.moc"
