// A search keystroke on each list with a search box, the preset list, the program list and the
// client list, each over a store of the size given as the first argument (10,000 when none is
// given): the window shown offscreen, each keystroke typed into the search box, then the events
// it leaves (layout and painting) processed. Prints, per list, the time per keystroke of the
// last of several rounds of typing and deleting a search, the handler alone and with the
// repaint, and over all rounds the median, 90th percentile and the worst against its goal:
// a 16 ms frame up to 10,000 records, two frames (33 ms) at 50,000.
#include "largestores.h"
#include "windowfixture.h"

#include "mainwindow_p.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTableWidget>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr quint16 discoveryPort = 21189;
constexpr int rounds = 5;

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// 16 ms up to 10,000 records, 33 ms at 50,000, growing as the store beyond that.
double goalMilliseconds(int size)
{
    if (size <= 10000)
        return 16.0;
    if (size <= 50000)
        return 33.0;
    return 33.0 * size / 50000;
}

struct Keystroke
{
    QString text;
    int rows = 0;
    double handler = 0;
    double withPaint = 0;
};

struct List
{
    const char *title;
    int tab;
    const char *searchBox;
    const char *table;
    QString typed;
};

// Returns whether the whole list came back once the search was deleted.
bool measure(QTextStream &out, WindowFixture &fixture, const List &list, int size)
{
    fixture.switchTab(list.tab);
    QApplication::processEvents();
    auto *search = fixture.child<QLineEdit>(list.searchBox);
    auto *table = fixture.child<QTableWidget>(list.table);
    out << list.title << " search over " << size << " records, window 1400 x 900\n";
    out << "  first rows shown: " << table->rowCount() << "\n";

    // Typing the search, then deleting it again one character at a time.
    QStringList texts;
    for (int length = 1; length <= list.typed.size(); ++length)
        texts.append(list.typed.left(length));
    for (int length = list.typed.size() - 1; length >= 0; --length)
        texts.append(list.typed.left(length));

    QList<Keystroke> keystrokes;
    QList<double> costs;
    QList<double> handlerCosts;
    for (int round = 0; round < rounds; ++round) {
        keystrokes.clear();
        for (const QString &text : std::as_const(texts)) {
            Keystroke keystroke;
            keystroke.text = text;
            QElapsedTimer timer;
            timer.start();
            search->setText(text);
            keystroke.handler = milliseconds(timer);
            QApplication::processEvents();
            keystroke.withPaint = milliseconds(timer);
            keystroke.rows = table->rowCount();
            keystrokes.append(keystroke);
            costs.append(keystroke.withPaint);
            handlerCosts.append(keystroke.handler);
        }
    }

    out << "  round " << rounds << " of " << rounds << ":\n";
    for (const Keystroke &keystroke : std::as_const(keystrokes)) {
        out << QStringLiteral("  \"%1\": %2 rows, handler %3 ms, with repaint %4 ms\n")
                        .arg(keystroke.text, -10)
                        .arg(keystroke.rows, 6)
                        .arg(keystroke.handler, 7, 'f', 2)
                        .arg(keystroke.withPaint, 7, 'f', 2);
    }
    std::sort(handlerCosts.begin(), handlerCosts.end());
    out << QStringLiteral("  handler alone, %1 keystrokes: median %2 ms, 90th percentile %3 ms, "
                          "max %4 ms\n")
                    .arg(handlerCosts.size())
                    .arg(handlerCosts.at(handlerCosts.size() / 2), 0, 'f', 2)
                    .arg(handlerCosts.at(handlerCosts.size() * 9 / 10), 0, 'f', 2)
                    .arg(handlerCosts.last(), 0, 'f', 2);
    std::sort(costs.begin(), costs.end());
    const double goal = goalMilliseconds(size);
    out << QStringLiteral("  with repaint: median %1 ms, 90th percentile %2 ms, worst %3 ms (goal "
                          "within %4 ms) %5\n")
                    .arg(costs.at(costs.size() / 2), 0, 'f', 2)
                    .arg(costs.at(costs.size() * 9 / 10), 0, 'f', 2)
                    .arg(costs.last(), 0, 'f', 2)
                    .arg(goal, 0, 'f', 0)
                    .arg(costs.last() <= goal ? QStringLiteral("ok") : QStringLiteral("MISSED"));
    const bool allShown = keystrokes.last().rows == size;
    out << "  whole list back after the search was deleted: " << (allShown ? "yes" : "no") << "\n";
    return allShown;
}

} // namespace

int main(int argc, char *argv[])
{
    // One debug line per keystroke would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const int size = LargeStores::sizeArgument(argc, argv);

    WindowFixture fixture(discoveryPort);
    if (!fixture.isValid()) {
        out << "no temporary home\n";
        return 1;
    }
    // Programs of two lines each; clients without history files.
    LargeStores::write(fixture, {size, size, 2, size, 0});
    MainWindow *window = fixture.open();
    window->resize(1400, 900);
    window->show();
    QApplication::processEvents();

    const List lists[] = {
            {"preset list", MainTab::Presets, "lineEdit_presetSelection_search",
             "tableWidget_presetSelection", QStringLiteral("calm 12")},
            {"program list", MainTab::Programs, "lineEdit_programSelection_search",
             "tableWidget_programSelection", QStringLiteral("program 12")},
            {"client list", MainTab::Clients, "lineEdit_clientSelection_search",
             "tableWidget_clientSelection", QStringLiteral("client 12")},
    };
    bool allShown = true;
    for (const List &list : lists)
        allShown = measure(out, fixture, list, size) && allShown;
    fixture.close();
    return allShown ? 0 : 1;
}
