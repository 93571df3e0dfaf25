/*
 * Checks that logging categories can be switched off by filter rules. A table in areas() pairs a
 * category with a line and an action that prints it; the action is run once with the category on
 * and once with it off, while MessageCatcher records the output. A last test applies one wildcard
 * rule to the device categories and expects warnings and the record store's traces to remain.
 * Filter rules apply to the whole process, so cleanup() resets them between tests.
 */
#include "broadcastudp.h"
#include "codes.h"
#include "history.h"
#include "machine.h"
#include "sequencer.h"
#include "testsupport.h"
#include "velto.h"
#include "veltosimulator.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <limits>

// The logging categories that the README names, and the rule it gives for switching the
// device layer's traces off while its warnings stay.
class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void categorySilencesItsLines_data();
    void categorySilencesItsLines();
    void deviceTracesOffWarningsStay();
};

namespace {

constexpr quint16 discoveryPort = 21310;

// One table row: the category under test, the severity its line is printed with, and the code that
// provokes it.
struct Area
{
    const char *category;
    QtMsgType type;
    // A line that the action prints in that category.
    const char *line;
    // Called twice per row, so it has to print the line on both runs. The actions create fresh
    // objects inside for that purpose.
    std::function<void()> action;
};

const QList<Area> &areas()
{
    // Built on the first call and kept until the program ends, so references into the list stay
    // valid.
    static const QList<Area> list{
            {"quorimatics.records", QtDebugMsg, "create record typ: 3",
             [] {
                 History history;
                 history.createRecord(RecordType::Notes);
             }},
            {"quorimatics.device.link", QtDebugMsg, "Could not launch the process",
             [] {
                 Velto velto;
                 velto.setTCPIP(QStringLiteral("127.0.0.2"), 8888);
                 // A path that does not exist makes the launch fail, which produces the expected
                 // line without starting a process.
                 velto.setPingProgram(QStringLiteral("/nonexistent/ping"));
                 velto.pingStart();
             }},
            {"quorimatics.device.velto", QtDebugMsg, "setAutoConnect new true >> IP ",
             [] {
                 Velto velto;
                 velto.setAutoConnect(true);
             }},
            {"quorimatics.device.sequencer", QtDebugMsg, "Setstate :",
             [] {
                 Sequencer sequencer;
                 sequencer.init();
             }},
            {"quorimatics.device.discovery", QtDebugMsg, "Localhost name: ",
             [] {
                 BroadcastUDP listener;
                 listener.bindUDP(discoveryPort);
             }},
            {"quorimatics.device.registry", QtDebugMsg, "autoconnect 1 true ok true",
             [] {
                 Machine machine;
                 machine.setAutoconnectText(QStringLiteral("1"));
             }},
            {"quorimatics.tools.veltosim", QtWarningMsg,
             "velto-sim: announcing needs a listening address",
             [] {
                 VeltoSimulator simulator;
                 simulator.startAnnouncing();
             }},
    };
    return list;
}

} // namespace

void TestLogging::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestLogging::cleanup()
{
    // Without this, the rule of one row would still silence its category in later tests.
    QLoggingCategory::setFilterRules(QString());
}

void TestLogging::categorySilencesItsLines_data()
{
    QTest::addColumn<int>("area");
    for (int area = 0; area < areas().size(); ++area)
        QTest::newRow(areas().at(area).category) << area;
}

void TestLogging::categorySilencesItsLines()
{
    QFETCH(int, area);
    const Area &tested = areas().at(area);
    const bool warning = tested.type == QtWarningMsg;

    MessageCatcher catcher;
    // The first run prints this warning on purpose, and init() lets other warnings fail the test.
    if (warning)
        QTest::ignoreMessage(QtWarningMsg, tested.line);
    tested.action();
    // The line must appear while the category is on; otherwise its absence further down would
    // prove nothing.
    QVERIFY2(catcher.contains(QLatin1String(tested.line), tested.type),
             qPrintable(catcher.lines().join(QLatin1Char('\n'))));

    QLoggingCategory::setFilterRules(
            QLatin1String(tested.category)
            + (warning ? QLatin1String(".warning=false") : QLatin1String(".debug=false")));
    // Drops the lines of the first run, which the check below would otherwise find again.
    catcher.clear();
    tested.action();
    QVERIFY2(!catcher.contains(QLatin1String(tested.line)),
             qPrintable(catcher.lines().join(QLatin1Char('\n'))));
}

void TestLogging::deviceTracesOffWarningsStay()
{
    // The wildcard covers categories that begin with "quorimatics.device." and the rule names only
    // the debug level.
    QLoggingCategory::setFilterRules(QStringLiteral("quorimatics.device.*.debug=false"));
    MessageCatcher catcher;
    Velto velto;
    velto.MSetState(M_MACHINE_DELAYLED_DISCONNECT);
    Sequencer sequencer;
    // The sequencer gets a plain pointer. velto is declared first and is therefore destroyed after
    // it.
    sequencer.device = &velto;
    sequencer.init();
    QVERIFY2(catcher.lines(QtDebugMsg).isEmpty(), qPrintable(catcher.lines().join('\n')));

    QTest::ignoreMessage(QtWarningMsg, "Velto \"\" : LF nan is out of range, using 0");
    velto.setNFFrequency(std::numeric_limits<float>::quiet_NaN());
    // The record store is not part of the device layer.
    History history;
    history.createRecord(RecordType::Notes);
    // Comparing the whole list also shows that setNFFrequency() added no debug line of its own.
    QCOMPARE(catcher.lines(QtDebugMsg), QStringList{QStringLiteral("create record typ: 3")});
}

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
