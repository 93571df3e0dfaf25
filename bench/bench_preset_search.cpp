// A search keystroke on the preset list over 10,000 General presets: the window shown
// offscreen, each keystroke typed into the search box, then the events it leaves (layout and
// painting) processed. Prints the time per keystroke of the last of several rounds of typing
// and deleting a search, the handler alone and with the repaint, and over all rounds the
// median, 90th percentile and maximum against a 16 ms frame.
#include "largestores.h"
#include "windowfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTableWidget>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr quint16 discoveryPort = 21189;
constexpr int presetCount = 10000;
constexpr double frameMilliseconds = 16.0;
constexpr int rounds = 5;
const QString typed = QStringLiteral("calm 12");

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Keystroke
{
    QString text;
    int rows = 0;
    double handler = 0;
    double withPaint = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    // One debug line per keystroke would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);

    WindowFixture fixture(discoveryPort);
    if (!fixture.isValid()) {
        out << "no temporary home\n";
        return 1;
    }
    fixture.seedEmptyStores();
    fixture.writePresets(QStringLiteral("presets.dat"), LargeStores::presets(presetCount));
    fixture.writeSettings([](Settings &settings) { settings.setPresetsGenuine(1); });
    MainWindow *window = fixture.open();
    window->resize(1400, 900);
    window->show();
    fixture.switchTab(4);
    QApplication::processEvents();

    QLineEdit *search = fixture.child<QLineEdit>("lineEdit_presetSelection_search");
    QTableWidget *table = fixture.child<QTableWidget>("tableWidget_presetSelection");
    out << "preset list search over " << presetCount << " General presets, window 1400 x 900\n";
    out << "  first rows shown: " << table->rowCount() << "\n";

    // Typing the search, then deleting it again one character at a time.
    QStringList texts;
    for (int length = 1; length <= typed.size(); ++length)
        texts.append(typed.left(length));
    for (int length = typed.size() - 1; length >= 0; --length)
        texts.append(typed.left(length));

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
                        .arg(keystroke.text, -8)
                        .arg(keystroke.rows, 5)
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
    out << QStringLiteral("  with repaint: median %1 ms, 90th percentile %2 ms, max %3 ms (goal "
                          "within a %4 ms frame)\n")
                    .arg(costs.at(costs.size() / 2), 0, 'f', 2)
                    .arg(costs.at(costs.size() * 9 / 10), 0, 'f', 2)
                    .arg(costs.last(), 0, 'f', 2)
                    .arg(frameMilliseconds, 0, 'f', 0);
    const bool allShown = keystrokes.last().rows == presetCount;
    out << "  whole list back after the search was deleted: " << (allShown ? "yes" : "no") << "\n";
    fixture.close();
    return allShown ? 0 : 1;
}
