/*
 * Tests three item delegates, mostly by what they ask the style to draw instead of by pixels.
 * initTestCase() installs a recording style for the whole application, and init() empties its
 * record and the shared model before each test. A test then either paints one cell directly, with
 * an option from selectedOption() and an index from cell(), or grabs a whole table, and reads the
 * recorded calls. Editor functions are called directly on real widgets and models, and the notes
 * delegate is compared pixel by pixel with Qt's standard one.
 */
#include "checkboxdelegate.h"
#include "mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTableWidget>
#include <QTest>

// Records what the delegates ask the style to draw. Only the outermost calls are kept, so the
// style's own nested drawing does not count; the indicator is 13 pixels wide.
class RecordingStyle : public QProxyStyle
{
public:
    // A copy of the option's fields, since the option itself need not outlive the drawing call.
    // The progress fields keep their defaults for anything but a progress bar.
    struct Call
    {
        ControlElement element = CE_PushButton;
        QRect rect;
        State state;
        int minimum = 0;
        int maximum = 0;
        int progress = 0;
        QString text;
        Qt::Alignment alignment;
        bool textVisible = false;
    };

    // Written from the const drawing functions; the record is not part of the style's state.
    mutable QList<Call> controls;
    // Counts primitives requested directly rather than from within another drawing call. Zero
    // means that the delegate asked for no background, frame or focus rectangle of its own.
    mutable int primitives = 0;

    // Fusion comes with Qt on each platform, so the tests do not depend on the desktop's native
    // style.
    RecordingStyle() : QProxyStyle(QStringLiteral("Fusion")) { }

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        // A fixed size makes the positions in checkBoxPlacement_data() computable; Fusion's own
        // size could vary.
        if (element == SE_CheckBoxIndicator)
            return QRect(0, 0, 13, 13);
        return QProxyStyle::subElementRect(element, option, widget);
    }

    // Records the request before passing it on, so that the real drawing still happens and image
    // comparisons stay meaningful.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (depth == 0) {
            Call call;
            call.element = element;
            call.rect = option->rect;
            call.state = option->state;
            // The cast gives null for an option of another type, so a check box leaves the
            // progress fields alone.
            if (const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option)) {
                call.minimum = bar->minimum;
                call.maximum = bar->maximum;
                call.progress = bar->progress;
                call.text = bar->text;
                call.alignment = bar->textAlignment;
                call.textVisible = bar->textVisible;
            }
            controls.append(call);
        }
        // Fusion draws a control by calling back into this style. The raised depth keeps those
        // nested calls, primitives included, out of the record; a check box therefore counts as
        // one control and no primitive.
        ++depth;
        QProxyStyle::drawControl(element, option, painter, widget);
        --depth;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (depth == 0)
            ++primitives;
        ++depth;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        --depth;
    }

    // Leaves depth alone, which is back at zero whenever no drawing is under way.
    void clear()
    {
        controls.clear();
        primitives = 0;
    }

private:
    // Shared by both drawing functions, so nesting is recognised across them; must be raised and
    // lowered in pairs.
    mutable int depth = 0;
};

class TestDelegates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void checkBoxPaint_data();
    void checkBoxPaint();
    void checkBoxPlacement_data();
    void checkBoxPlacement();
    void checkBoxEditor();
    void checkBoxSetEditorData_data();
    void checkBoxSetEditorData();
    void checkBoxSetModelData_data();
    void checkBoxSetModelData();
    void checkBoxInTable();

    void progressPaint_data();
    void progressPaint();
    void progressWithoutModel();
    void progressInTable();

    void notesLikeStandard();

private:
    QModelIndex cell(const QVariant &value);
    static QStyleOptionViewItem selectedOption(const QRect &rect);

    RecordingStyle *style = nullptr;
    QStandardItemModel model;
};

void TestDelegates::initTestCase()
{
    // One style serves all the tests. QApplication deletes it when another style is set, so this
    // pointer is good only as long as no test replaces it.
    style = new RecordingStyle;
    QApplication::setStyle(style); // the application owns it from here
}

void TestDelegates::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    style->clear();
    // Deletes the items of the previous test, so an index from cell() must not be kept between
    // tests.
    model.clear();
}

// Appends a row holding the value and returns its index. The model takes ownership of the item,
// and repeated calls add further rows.
QModelIndex TestDelegates::cell(const QVariant &value)
{
    auto *item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    model.appendRow(item);
    return item->index();
}

QStyleOptionViewItem TestDelegates::selectedOption(const QRect &rect)
{
    // A selected, focused, hovered cell: none of that may reach the drawing.
    QStyleOptionViewItem option;
    // No widget is set in the option, so drawing falls to the application's style, which is the
    // recording one.
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_HasFocus
            | QStyle::State_MouseOver | QStyle::State_Active;
    return option;
}

// Texts follow the rule of QVariant::toBool(): empty, "0" and "false" are off, other texts are on.
// Numbers are on unless zero, and a missing value is off.
void TestDelegates::checkBoxPaint_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("empty text") << QVariant(QString()) << false;
    QTest::newRow("text true") << QVariant(QStringLiteral("true")) << true;
    QTest::newRow("text false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("number 1") << QVariant(1) << true;
    QTest::newRow("number 0") << QVariant(0) << false;
    QTest::newRow("no value") << QVariant() << false;
}

void TestDelegates::checkBoxPaint()
{
    QFETCH(QVariant, value);
    QFETCH(bool, on);

    CheckBoxDelegate delegate;
    QImage image(200, 40, QImage::Format_ARGB32);
    // Declared after the image so that it is destroyed first; a painter must end before the device
    // it paints on goes away.
    QPainter painter(&image);
    delegate.paint(&painter, selectedOption(QRect(0, 0, 129, 30)), cell(value));

    // One check box and nothing else: no separate background or focus frame.
    QCOMPARE(style->controls.size(), 1);
    QCOMPARE(style->primitives, 0);
    const RecordingStyle::Call &call = style->controls.first();
    QCOMPARE(call.element, QStyle::CE_CheckBox);
    // Compared as a whole, so a leftover selected, focus, hover or active flag from
    // selectedOption() would fail the test.
    const QStyle::State expected = QStyle::State_Enabled
            | (on ? QStyle::State_On : QStyle::State_Off);
    QCOMPARE(int(call.state), int(expected));
}

// Both divisions drop the remainder. Width 129 gives 0 + 64 - 6 = 58. Width 50 at x 100 gives 100
// + 25 - 6 = 119, with the right edge staying at 149. Width 8 at x 10 gives 10 + 4 - 6 = 8, which
// is two pixels left of the cell.
void TestDelegates::checkBoxPlacement_data()
{
    QTest::addColumn<QRect>("cellRect");
    QTest::addColumn<QRect>("expected");
    // left = cell left + width / 2 - 13 / 2; only the left edge moves.
    QTest::newRow("x 0, width 129")
            << QRect(0, 0, 129, 30) << QRect(QPoint(58, 0), QPoint(128, 29));
    QTest::newRow("x 100, width 50")
            << QRect(100, 40, 50, 20) << QRect(QPoint(119, 40), QPoint(149, 59));
    QTest::newRow("narrower than the box")
            << QRect(10, 0, 8, 10) << QRect(QPoint(8, 0), QPoint(17, 9));
}

void TestDelegates::checkBoxPlacement()
{
    QFETCH(QRect, cellRect);
    QFETCH(QRect, expected);

    CheckBoxDelegate delegate;
    QImage image(300, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    delegate.paint(&painter, selectedOption(cellRect), cell(QStringLiteral("1")));
    QCOMPARE(style->controls.size(), 1);
    QCOMPARE(style->controls.first().rect, expected);

    // The editor must lie exactly over the painted box, or the tick would jump when editing
    // starts. The invalid index shows that the position depends on the option alone.
    QCheckBox editor;
    delegate.updateEditorGeometry(&editor, selectedOption(cellRect), QModelIndex());
    QCOMPARE(editor.geometry(), expected);
}

void TestDelegates::checkBoxEditor()
{
    CheckBoxDelegate delegate;
    QWidget parent;
    // The parent owns the editor and deletes it at the end of the test.
    QWidget *editor = delegate.createEditor(&parent, QStyleOptionViewItem(), QModelIndex());
    auto *checkBox = qobject_cast<QCheckBox *>(editor);
    QVERIFY(checkBox);
    QCOMPARE(checkBox->parentWidget(), &parent);
    // Just the indicator; a caption would be drawn beside it in the cell.
    QVERIFY(checkBox->text().isEmpty());
}

void TestDelegates::checkBoxSetEditorData_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("checked");
    QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("empty") << QVariant(QString()) << false;
    QTest::newRow("number 1") << QVariant(1) << true;
}

void TestDelegates::checkBoxSetEditorData()
{
    QFETCH(QVariant, value);
    QFETCH(bool, checked);

    CheckBoxDelegate delegate;
    QCheckBox editor;
    // Starts from the opposite state, so a delegate that does nothing cannot pass.
    editor.setChecked(!checked);
    delegate.setEditorData(&editor, cell(value));
    QCOMPARE(editor.isChecked(), checked);

    // An index without a model unticks the box.
    editor.setChecked(true);
    delegate.setEditorData(&editor, QModelIndex());
    QVERIFY(!editor.isChecked());
}

// Only a full tick is stored as 1; a partial one counts as not ticked.
void TestDelegates::checkBoxSetModelData_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("expected");
    QTest::newRow("ticked") << int(Qt::Checked) << 1;
    QTest::newRow("unticked") << int(Qt::Unchecked) << 0;
    QTest::newRow("partly ticked") << int(Qt::PartiallyChecked) << 0;
}

void TestDelegates::checkBoxSetModelData()
{
    QFETCH(int, state);
    QFETCH(int, expected);

    CheckBoxDelegate delegate;
    QCheckBox editor;
    editor.setTristate(true);
    editor.setCheckState(Qt::CheckState(state));

    QTableWidget table(1, 1);
    // Starts with a text that is neither 0 nor 1, so a value that was not written shows up.
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
    const QModelIndex index = table.model()->index(0, 0);
    delegate.setModelData(&editor, table.model(), index);

    // An integer, not a boolean, and a table item then displays that number.
    const QVariant stored = index.data(Qt::EditRole);
    QCOMPARE(stored.typeId(), int(QMetaType::Int));
    QCOMPARE(stored.toInt(), expected);
    QCOMPARE(table.item(0, 0)->text(), QString::number(expected));

    // Without an editor or a model nothing is written and nothing breaks.
    delegate.setModelData(nullptr, table.model(), index);
    delegate.setModelData(&editor, nullptr, index);
    QCOMPARE(index.data(Qt::EditRole).toInt(), expected);
}

void TestDelegates::checkBoxInTable()
{
    auto *table = new QTableWidget(3, 6);
    // Being a child of the table is what ties the delegate's life to it, as
    // setItemDelegateForColumn() takes no ownership. The QPointer turns null when the delegate is
    // deleted.
    QPointer<CheckBoxDelegate> delegate = new CheckBoxDelegate(table);
    table->setItemDelegateForColumn(5, delegate);
    const QStringList values = {"1", "0", ""};
    for (int row = 0; row < values.size(); ++row)
        table->setItem(row, 5, new QTableWidgetItem(values.at(row)));
    // Gives row 0 the selected state, so the loop below can see whether it reaches the check box.
    table->selectRow(0);
    // Cells outside the viewport are not painted, so the table has to be wide enough to show
    // column 5.
    table->resize(900, 200);
    table->grab();

    int on = 0;
    int off = 0;
    for (const auto &call : std::as_const(style->controls)) {
        // The grab also records other controls, such as the headers.
        if (call.element != QStyle::CE_CheckBox)
            continue;
        QVERIFY(!(call.state & QStyle::State_Selected));
        if (call.state & QStyle::State_On)
            ++on;
        else
            ++off;
    }
    // "1" gives the one ticked box, "0" and the empty text the two unticked ones.
    QCOMPARE(on, 1);
    QCOMPARE(off, 2);

    // The view owns its delegate.
    delete table;
    QVERIFY(delegate.isNull());
}

// Negative values draw nothing, so their progress and text columns are not used. Text that is not
// a number counts as 0, and values above 100 pass through unchanged.
void TestDelegates::progressPaint_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << true << 0 << "0%";
    QTest::newRow("42") << QVariant(QStringLiteral("42")) << true << 42 << "42%";
    QTest::newRow("100") << QVariant(QStringLiteral("100")) << true << 100 << "100%";
    QTest::newRow("150 not clamped") << QVariant(QStringLiteral("150")) << true << 150 << "150%";
    QTest::newRow("number 7") << QVariant(7) << true << 7 << "7%";
    QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << true << 0 << "0%";
    QTest::newRow("empty") << QVariant(QString()) << true << 0 << "0%";
    QTest::newRow("-1") << QVariant(QStringLiteral("-1")) << false << 0 << "";
    QTest::newRow("-50") << QVariant(-50) << false << 0 << "";
}

void TestDelegates::progressPaint()
{
    QFETCH(QVariant, value);
    QFETCH(bool, drawn);
    QFETCH(int, progress);
    QFETCH(QString, text);

    ProgressBarDelegate delegate;
    QImage image(200, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Shares its pixels with image until the painter writes, at which point image gets its own
    // copy and this one stays empty.
    const QImage blank = image;
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&image);
        delegate.paint(&painter, selectedOption(QRect(4, 2, 129, 30)), cell(value));
    }
    QCOMPARE(style->primitives, 0);
    if (!drawn) {
        QVERIFY(style->controls.isEmpty());
        QCOMPARE(image, blank); // not even a background
        return;
    }
    QCOMPARE(style->controls.size(), 1);
    const RecordingStyle::Call &call = style->controls.first();
    QCOMPARE(call.element, QStyle::CE_ProgressBar);
    // The bar fills the whole cell; the offset (4, 2) shows that it follows the cell's position
    // instead of starting at the origin.
    QCOMPARE(call.rect, QRect(4, 2, 129, 30));
    QCOMPARE(call.minimum, 0);
    QCOMPARE(call.maximum, 100);
    QCOMPARE(call.progress, progress);
    QCOMPARE(call.text, text);
    QCOMPARE(call.alignment, Qt::AlignCenter);
    QVERIFY(call.textVisible);
    // Equal to a fresh option's state, so none of the cell's flags were carried over.
    QCOMPARE(int(call.state), int(QStyleOptionProgressBar().state));
}

void TestDelegates::progressWithoutModel()
{
    ProgressBarDelegate delegate;
    QImage image(200, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    // An invalid index has no data, which counts as 0 and draws an empty bar, unlike a negative
    // value, which draws none.
    delegate.paint(&painter, selectedOption(QRect(0, 0, 100, 20)), QModelIndex());
    QCOMPARE(style->controls.size(), 1);
    QCOMPARE(style->controls.first().progress, 0);
    QCOMPARE(style->controls.first().text, QStringLiteral("0%"));
}

void TestDelegates::progressInTable()
{
    QTableWidget table(2, 7);
    // One instance per column, each owned by the table.
    QPointer<ProgressBarDelegate> progress = new ProgressBarDelegate(&table);
    QPointer<ProgressBarDelegate> sensor = new ProgressBarDelegate(&table);
    table.setItemDelegateForColumn(5, progress);
    table.setItemDelegateForColumn(6, sensor);
    table.setItem(0, 5, new QTableWidgetItem(QStringLiteral("30")));
    // The one negative cell, so four cells give three bars.
    table.setItem(0, 6, new QTableWidgetItem(QStringLiteral("-1")));
    table.setItem(1, 5, new QTableWidgetItem(QStringLiteral("100")));
    table.setItem(1, 6, new QTableWidgetItem(QStringLiteral("5")));
    table.resize(1000, 200);
    table.grab();

    QStringList texts;
    for (const auto &call : std::as_const(style->controls)) {
        if (call.element == QStyle::CE_ProgressBar)
            texts << call.text;
    }
    // Makes the check independent of the order in which the view paints its cells. Sorted as text,
    // "100%" comes before "30%" and "5%".
    texts.sort();
    QCOMPARE(texts, QStringList({"100%", "30%", "5%"}));
    QCOMPARE(progress->parent(), &table);
}

void TestDelegates::notesLikeStandard()
{
    auto *item = new QStandardItem(QStringLiteral("21.12.2026 09:30"));
    item->setBackground(QColor(255, 200, 200));
    model.appendRow(item);
    const QModelIndex index = item->index();

    // Filled in by hand, because no view prepares it here; the font metrics have to belong to the
    // font set just before.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 160, 24);
    option.state = QStyle::State_Enabled;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);

    const auto render = [&](const QStyledItemDelegate &delegate) {
        QImage image(160, 24, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so without this fill the two pictures could differ
        // where nothing was painted.
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        return image;
    };
    const QImage standard = render(QStyledItemDelegate());
    const QImage notes = render(notesColorDelegate());
    // Two pictures would also be equal if neither delegate had painted anything, so one pixel near
    // the right edge is checked as well.
    QCOMPARE(notes, standard);
    // The note's tint really is in the picture.
    QCOMPARE(notes.pixelColor(150, 12), QColor(255, 200, 200));
}

// Creates the QApplication before initTestCase() runs, which needs it to set the style.
QTEST_MAIN(TestDelegates)
#include "tst_delegates.moc"
