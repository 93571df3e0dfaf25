/*
 * Checks two dialogs from the outside: each test builds its own instance and finds the child
 * widgets by object name. The checks cover texts, positions, pictures, closing and translation.
 * init() turns warnings into failures before each test, so a test that shows a window with size
 * limits has to announce the platform's warning first. The translation tests install an upper-case
 * translator just while the dialog is constructed, which reveals whether its texts go through the
 * translation system.
 */
#include "aboutdialog.h"
#include "infoprogramname.h"
#include "layoutdescription.h"
#include "platformwarnings.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

namespace {

// Turns every text of one translation context into upper case.
class UpperCaseTranslator : public QTranslator
{
public:
    // Keeps the pointer without copying the text, so the context must outlive the translator; the
    // tests pass string literals.
    explicit UpperCaseTranslator(const char *context) : context(context) { }
    // A QTranslator without a loaded file counts as empty, and installTranslator() returns false
    // for an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char *sourceContext, const char *source, const char *,
                      int) const override
    {
        // A null string means "no translation here", so texts of other contexts fall back to their
        // source text.
        if (qstrcmp(sourceContext, context) != 0)
            return QString();
        return QString::fromUtf8(source).toUpper();
    }

private:
    const char *context;
};

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void aboutTexts();
    void aboutGeometry_data();
    void aboutGeometry();
    void aboutImages();
    void aboutCloses_data();
    void aboutCloses();
    void aboutTranslated();
    void aboutTextsFitAtApplicationFont();
    void applicationIcon();

    void programNameForm();
    void programNameButtonsClose_data();
    void programNameButtonsClose();
    void programNameTranslated();
};

void TestAboutDialog::init()
{
    // The pattern matches whatever the warning says. QtTest drops this setting after each test
    // function, so it belongs in init() rather than in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestAboutDialog::aboutTexts()
{
    // Created before the dialog, so that it is in place while the dialog's constructor runs.
    MessageCatcher catcher;
    AboutDialog dialog;
    QVERIFY2(catcher.lines(QtWarningMsg).isEmpty(), qPrintable(catcher.lines().join('\n')));

    QCOMPARE(dialog.objectName(), QStringLiteral("AboutDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(422, 703));
    // Without a layout the children keep the fixed positions that aboutGeometry() checks.
    QVERIFY(!dialog.layout());
    QCOMPARE(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    // A label that is not found gives "<missing>", so the comparison fails with a readable value
    // instead of dereferencing null.
    const auto label = [&](const char *name) {
        const auto *found = dialog.findChild<QLabel *>(QLatin1String(name));
        return found ? found->text() : QStringLiteral("<missing>");
    };
    // The constructor replaces the form's placeholders.
    QCOMPARE(label("label_release"), QStringLiteral("0.1.7"));
    QCOMPARE(label("label_buildDate"), QStringLiteral("7.10.2026"));
    QCOMPARE(label("label"), QStringLiteral("Quorimatics"));
    QCOMPARE(label("label_18"),
             QStringLiteral("Quorimatics is an application for controll Velto devices"));
    QCOMPARE(label("label_2"), QStringLiteral("Version:"));
    QCOMPARE(label("label_6"), QStringLiteral("Build date:"));
    // These two labels carry pictures instead of text; aboutImages() checks them.
    QCOMPARE(label("label_3"), QString());
    QCOMPARE(label("label_17"), QString());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->font().pointSize(), 16);
    const auto *close = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("Close"));
}

// The row names double as the object names by which aboutGeometry() finds the widgets, so they
// must match exactly.
void TestAboutDialog::aboutGeometry_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("label") << QRect(120, 10, 151, 41);
    QTest::newRow("label_3") << QRect(50, 0, 61, 61);
    QTest::newRow("label_17") << QRect(30, 20, 341, 361);
    QTest::newRow("label_18") << QRect(10, 350, 385, 18);
    QTest::newRow("label_2") << QRect(10, 420, 61, 18);
    QTest::newRow("label_release") << QRect(90, 420, 121, 18);
    QTest::newRow("label_6") << QRect(10, 440, 71, 18);
    QTest::newRow("label_buildDate") << QRect(90, 440, 111, 18);
    QTest::newRow("pushButton") << QRect(160, 660, 84, 34);
}

void TestAboutDialog::aboutGeometry()
{
    QFETCH(QRect, geometry);
    AboutDialog dialog;
    // Looked up as QWidget, because the rows name both labels and a button.
    const auto *widget = dialog.findChild<QWidget *>(QLatin1String(QTest::currentDataTag()));
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), &dialog);
    QCOMPARE(widget->geometry(), geometry);
}

void TestAboutDialog::aboutImages()
{
    AboutDialog dialog;
    // Both images are compiled into the window library and found at run time.
    for (const char *path : {":/Lumaveronix.png", ":/KM256.png"}) {
        // Two separate conditions: a resource can exist and still fail to decode, which gives a
        // null image.
        QVERIFY2(QFile::exists(QLatin1String(path)), path);
        QVERIFY2(!QImage(QLatin1String(path)).isNull(), path);
    }
    const auto *picture = dialog.findChild<QLabel *>(QStringLiteral("label_17"));
    QVERIFY(picture);
    // The label stretches the picture only when painting, so its pixmap keeps the full size of the
    // image.
    QVERIFY(picture->hasScaledContents());
    QVERIFY(!picture->pixmap().isNull());
    const QImage image(QStringLiteral(":/Lumaveronix.png"));
    QCOMPARE(picture->pixmap().size(), image.size());
    // The label is 341 by 361, so its own last pixel would be (340, 360). This sample lies just
    // past that and exists only in an unscaled pixmap.
    QCOMPARE(picture->pixmap().toImage().pixelColor(341, 361), image.pixelColor(341, 361));
    const auto *emblem = dialog.findChild<QLabel *>(QStringLiteral("label_3"));
    QVERIFY(emblem);
    QCOMPARE(emblem->styleSheet(), QStringLiteral("border-image: url(:/KM256.png);"));

    // The emblem really shows: its pixels differ from the dialog's plain background.
    const QImage shot = dialog.grab().toImage();
    // (400, 600) lies outside all the widgets listed in aboutGeometry_data(). (80, 30) is where
    // label_3 and label_17 overlap, and (200, 200) is in label_17 alone.
    const QColor background = shot.pixelColor(400, 600);
    QVERIFY(shot.pixelColor(80, 30) != background);
    QVERIFY(shot.pixelColor(200, 200) != background);
}

void TestAboutDialog::aboutCloses_data()
{
    QTest::addColumn<bool>("withButton");
    QTest::newRow("Close button") << true;
    QTest::newRow("window close") << false;
}

void TestAboutDialog::aboutCloses()
{
    QFETCH(bool, withButton);
    AboutDialog dialog;
    // The second round shows that closing merely hides the dialog, so the same instance can be
    // shown again.
    for (int round = 0; round < 2; ++round) {
        dialog.show();
        QVERIFY(dialog.isVisible());
        if (withButton)
            dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        else
            dialog.close();
        QVERIFY(!dialog.isVisible());
    }
    // The instance stays with its texts for the next showing.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_release"))->text(),
             QStringLiteral("0.1.7"));
}

void TestAboutDialog::aboutTranslated()
{
    UpperCaseTranslator translator("AboutDialog");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    AboutDialog dialog;
    // The texts are fetched during construction, so the translator can go before the first check.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_6"))->text(),
             QStringLiteral("BUILD DATE:"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->text(),
             QStringLiteral("CLOSE"));
}

void TestAboutDialog::aboutTextsFitAtApplicationFont()
{
    // The labels have fixed sizes, so their texts must fit whatever the application font is.
    const QFont previous = QApplication::font();
    // Set before construction so that the dialog is built under this font, and put back before the
    // checks, because a failing check returns at once and would leave it set for later tests.
    QApplication::setFont(QFont(QStringLiteral("Arial"), 13));
    AboutDialog dialog;
    QApplication::setFont(previous);
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        // The picture labels have no text to measure.
        if (label->text().isEmpty())
            continue;
        // Measured as one unwrapped line in the label's own font.
        const QSize needed = label->fontMetrics().size(Qt::TextSingleLine, label->text());
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                 qPrintable(label->objectName()));
    }
}

void TestAboutDialog::applicationIcon()
{
    AboutDialog dialog;
    const QImage icon(QStringLiteral(":/quorimatics.png"));
    QVERIFY(!icon.isNull());
    // The exact size is left open: 128 by 128 passes, 128 by 96 does not.
    QVERIFY(icon.width() >= 64);
    QCOMPARE(icon.width(), icon.height());
}

void TestAboutDialog::programNameForm()
{
    MessageCatcher catcher;
    InfoProgramName dialog;
    QVERIFY2(catcher.lines(QtWarningMsg).isEmpty(), qPrintable(catcher.lines().join('\n')));
    QCOMPARE(dialog.objectName(), QStringLiteral("InfoProgramName"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dialog.size(), QSize(186, 99));
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Enter Program name"));
    const auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QVERIFY(dialog.findChildren<QLineEdit *>().isEmpty());
    QCOMPARE(describeLayout(dialog.layout()), QStringLiteral("col[label buttonBox]"));
}

void TestAboutDialog::programNameButtonsClose_data()
{
    // The enum values travel as int, which needs no metatype declaration; the test casts the
    // button back.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << int(QDialogButtonBox::Ok) << int(QDialog::Accepted);
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << int(QDialog::Rejected);
}

void TestAboutDialog::programNameButtonsClose()
{
    QFETCH(int, button);
    QFETCH(int, result);
    InfoProgramName dialog;
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    // Has to come before show(), since only later messages are matched. It covers one message, and
    // QtTest fails the test if that message does not arrive; each row builds a new dialog, so each
    // row needs it once.
    expectSizeHintsWarning();
    dialog.show();
    // click() runs the connected slots before it returns, so visibility and result can be checked
    // without an event loop.
    box->button(QDialogButtonBox::StandardButton(button))->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    // Shown again, it is the same single box.
    dialog.show();
    dialog.show();
    QVERIFY(dialog.isVisible());
}

void TestAboutDialog::programNameTranslated()
{
    // The context must be the one the dialog looks its texts up under. With another, the label
    // would still read "Enter Program name" and the comparison would fail.
    UpperCaseTranslator translator("InfoProgramName");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    InfoProgramName dialog;
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("ENTER PROGRAM NAME"));
}

// Creates the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
