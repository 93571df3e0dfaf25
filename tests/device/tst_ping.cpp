/*
 * Checks how Link turns a ping process into a verdict, using a fake ping program that answers by
 * address, so that exit code, output and duration are chosen per address and no network is needed.
 * A test points a PingLink at the program, sets host and calls pingStart(); waitForFinish() then
 * runs the event loop until the process has ended, and the test reads testPingUpdated() and
 * pingOk. The fake is one object shared by the tests, so init() clears its record of calls before
 * each of them.
 */
#include "fakeping.h"
#include "link.h"

#include "testsupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// The using-declarations make these members of Link public here, so a test can set host and pingOk
// itself and watch pingProcess; no behaviour is changed.
class PingLink : public Link
{
public:
    using Link::host;
    using Link::pingOk;
    using Link::pingProcess;
};

class TestPing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void verdict_data();
    void verdict();
    void verdictOnlyWhenFinished();
    void nextVerdictReplacesTheLast();
    void missingProgramGivesNoVerdict();
    void runningPingIsEndedFirst();
    void addressChangedWhileRunning();
    void invalidAddressStartsNothing_data();
    void invalidAddressStartsNothing();
    void synchronousPing_data();
    void synchronousPing();
    void destroyedWhileRunning();

private:
    bool waitForFinish(PingLink &link);

    // Answers by address like a ping of loopback would.
    FakePing fake{{
            {"127.0.0.2", "64 bytes from 127.0.0.2: icmp_seq=1 ttl=64 time=0.04 ms", "", 0},
            {"127.0.0.3", "From 127.0.0.3 icmp_seq=1 Destination Host Unreachable", "", 1},
            {"127.0.0.4", "", "ping: sendmsg: Operation not permitted", 2},
            {"127.0.0.5", "", "", FakePing::hangs},
            {"127.0.0.6", "Unreachable words, good exit", "", 0},
            {"127.0.0.7", "", "", 0, "0.2"},
            // Long enough that the output is surely read while the ping still runs.
            {"127.0.0.8", "Request timed out.", "", 0, "2"},
            {"127.0.0.9", "64 bytes from 127.0.0.9: icmp_seq=1 ttl=64", "", 1},
    }};
    // Must stay below fake: members are initialised in order of declaration, and this one calls
    // fake.program().
    const QString fakePing = fake.program();
};

void TestPing::initTestCase()
{
    QVERIFY(fake.isValid());
}

void TestPing::init()
{
    // Qt Test drops this pattern at the end of a test function, so it has to be set again in
    // init().
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fake.clearRecord();
}

// A ping that has already ended sends no further finished signal, so the state is asked first;
// waiting alone would then run the full 10 s and report false.
bool TestPing::waitForFinish(PingLink &link)
{
    QSignalSpy finished(link.pingProcess, &QProcess::finished);
    return link.pingProcess->state() == QProcess::NotRunning || finished.wait(10000);
}

void TestPing::verdict_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("output");

    QTest::newRow("exit 0") << "127.0.0.2" << true << "127.0.0.2 OK"
                            << "64 bytes from";
    QTest::newRow("exit 1") << "127.0.0.3" << false << "NENASLO 127.0.0.3"
                            << "Destination Host Unreachable";
    QTest::newRow("exit 2, error text") << "127.0.0.4" << false << "NENASLO 127.0.0.4"
                                        << "output: ";
    QTest::newRow("exit code decides, not the words") << "127.0.0.6" << true << "127.0.0.6 OK"
                                                      << "Unreachable words";
    QTest::newRow("exit 0, no output") << "127.0.0.7" << true << "127.0.0.7 OK"
                                       << "output: ";
    QTest::newRow("words of an answer, exit 1") << "127.0.0.9" << false << "NENASLO 127.0.0.9"
                                                << "64 bytes from 127.0.0.9";
}

void TestPing::verdict()
{
    QFETCH(QString, address);
    QFETCH(bool, reachable);
    QFETCH(QString, line);
    QFETCH(QString, output);

    PingLink link;
    link.setPingProgram(fakePing);
    link.host = address;
    // Starts from the opposite of the expected result: with exit 0 pingOk goes in as false and
    // must come out true, so a verdict that was not written to it would fail.
    link.pingOk = !reachable;
    MessageCatcher messages;
    link.pingStart();
    QVERIFY(waitForFinish(link));
    QVERIFY(link.testPingUpdated());
    // The first call took the notice away, so a second one must report nothing new.
    QVERIFY(!link.testPingUpdated());
    QCOMPARE(link.pingOk, reachable);
    QCOMPARE(messages.count(line), 1);
    QVERIFY(messages.contains(QStringLiteral("output: ")));
    QVERIFY(messages.contains(output));
    // The -- ends the options, so the address after it cannot be taken for one.
    QCOMPARE(fake.recordedArguments(), QStringLiteral("-n -c 1 -W 2 -- %1\n").arg(address));
    if (address == QLatin1String("127.0.0.4"))
        QVERIFY(messages.contains(QStringLiteral("error: ping: sendmsg: Operation not permitted")));
}

void TestPing::verdictOnlyWhenFinished()
{
    PingLink link;
    link.setPingProgram(fakePing);
    link.host = QStringLiteral("127.0.0.8");
    MessageCatcher messages;
    // Spied on before the start, so output that arrives early is counted; the wait below is
    // skipped then.
    QSignalSpy output(link.pingProcess, &QProcess::readyReadStandardOutput);
    link.pingStart();
    QVERIFY(output.count() > 0 || output.wait(10000));
    QCOMPARE(link.pingProcess->state(), QProcess::Running);
    QVERIFY(!link.testPingUpdated());
    QVERIFY(!messages.contains(QStringLiteral("NENASLO")));

    QVERIFY(waitForFinish(link));
    QVERIFY(link.testPingUpdated());
    QVERIFY(link.pingOk);
    QCOMPARE(messages.count(QStringLiteral("127.0.0.8 OK")), 1);
    QVERIFY(messages.contains(QStringLiteral("output: Request timed out.")));
}

void TestPing::nextVerdictReplacesTheLast()
{
    PingLink link;
    link.setPingProgram(fakePing);
    // The first element names std::pair; the list takes its type from it and the other braces
    // convert to that. Good, bad, good covers a change in both directions.
    for (const auto &[address, reachable] :
         {std::pair{"127.0.0.2", true}, {"127.0.0.3", false}, {"127.0.0.2", true}}) {
        link.host = QString::fromLatin1(address);
        link.pingStart();
        QVERIFY(waitForFinish(link));
        QVERIFY(link.testPingUpdated());
        QCOMPARE(link.pingOk, reachable);
    }
}

void TestPing::missingProgramGivesNoVerdict()
{
    PingLink link;
    link.setPingProgram(fake.missingProgram());
    link.host = QStringLiteral("127.0.0.2");
    // Set to true so that a failed launch counted as an unreachable address would show: pingOk
    // must keep its old value.
    link.pingOk = true;
    MessageCatcher messages;
    link.pingStart();
    QCoreApplication::processEvents();
    QVERIFY(messages.contains(QStringLiteral("Could not launch the process")));
    QVERIFY(!link.testPingUpdated());
    QVERIFY(link.pingOk);
    QVERIFY(!messages.contains(QStringLiteral("NENASLO")));
    QVERIFY(!messages.contains(QStringLiteral("OK")));
}

void TestPing::runningPingIsEndedFirst()
{
    PingLink link;
    link.setPingProgram(fakePing);
    link.host = QStringLiteral("127.0.0.5");
    MessageCatcher messages;
    link.pingStart();
    QCOMPARE(link.pingProcess->state(), QProcess::Running);

    link.host = QStringLiteral("127.0.0.2");
    link.pingStart();
    QVERIFY(waitForFinish(link));
    QVERIFY(link.testPingUpdated());
    QVERIFY(link.pingOk);
    QVERIFY(!messages.contains(QStringLiteral("NENASLO")));
    QCOMPARE(messages.count(QStringLiteral(" OK")), 1);
    QVERIFY(!messages.contains(QStringLiteral("Could not launch the process")));
}

void TestPing::addressChangedWhileRunning()
{
    PingLink link;
    link.setPingProgram(fakePing);
    link.host = QStringLiteral("127.0.0.7");
    link.pingStart();
    link.host = QStringLiteral("127.0.0.3");
    QVERIFY(waitForFinish(link));
    QVERIFY(!link.testPingUpdated());
    QVERIFY(!link.pingOk);
}

void TestPing::invalidAddressStartsNothing_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("empty") << "";
    QTest::newRow("name") << "localhost";
    QTest::newRow("part above 255") << "127.0.0.256";
    QTest::newRow("three parts") << "127.0.1";
    QTest::newRow("leading zero") << "127.0.0.02";
    QTest::newRow("option") << "-c 5 127.0.0.2";
    QTest::newRow("shell text") << "127.0.0.2; touch /tmp/x";
    QTest::newRow("space around") << " 127.0.0.2";
    QTest::newRow("IPv6") << "::1";
}

void TestPing::invalidAddressStartsNothing()
{
    QFETCH(QString, address);

    PingLink link;
    link.setPingProgram(fakePing);
    link.host = address;
    MessageCatcher messages;
    // An empty host is no address to refuse.
    if (!address.isEmpty()) {
        // failOnWarning() is in force, so the refusal has to be announced with its exact text; if
        // it does not come, the test fails too.
        QTest::ignoreMessage(QtWarningMsg,
                             qUtf8Printable(QStringLiteral("Link: not pinging \"%1\" , it is not a "
                                                           "dotted IPv4 address")
                                                    .arg(address)));
    }
    link.pingStart();
    QCOMPARE(link.pingProcess->state(), QProcess::NotRunning);
    QCoreApplication::processEvents();
    QVERIFY(!link.testPingUpdated());
    QVERIFY(!fake.wasCalled());
    QVERIFY(!messages.contains(QStringLiteral("Could not launch the process")));
    QVERIFY(!link.ping());
}

void TestPing::synchronousPing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("reachable");

    QTest::newRow("answers") << "127.0.0.2" << true;
    QTest::newRow("unreachable") << "127.0.0.3" << false;
}

void TestPing::synchronousPing()
{
    QFETCH(QString, address);
    QFETCH(bool, reachable);

    PingLink link;
    link.setPingProgram(fakePing);
    link.host = address;
    QCOMPARE(link.ping(), reachable);
    // ping() hands its result back directly and leaves no notice for testPingUpdated().
    QVERIFY(!link.testPingUpdated());
}

void TestPing::destroyedWhileRunning()
{
    // Outlives the link, so messages from its destructor, which meets a ping that is still
    // running, are caught too.
    MessageCatcher messages;
    {
        PingLink link;
        link.setPingProgram(fakePing);
        link.host = QStringLiteral("127.0.0.5");
        link.pingStart();
        QCOMPARE(link.pingProcess->state(), QProcess::Running);
    }
    QVERIFY(!messages.contains(QStringLiteral("NENASLO")));
}

QTEST_GUILESS_MAIN(TestPing)
#include "tst_ping.moc"
