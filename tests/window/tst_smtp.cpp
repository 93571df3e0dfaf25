/*
 * Sends mails through Smtp to a fake SMTP server and compares what the server recorded, what the
 * sender reported and what it traced with the expected values. Before each test init() makes a
 * fresh home and a listening server and writes the server's address into the settings, which must
 * be there before a sender is made, since the constructor gets only the mail's four fields. Most
 * tests go through send(), which ends when the sender has destroyed itself. The last two own the
 * sender and read its trace while it still exists.
 */
#include "fakesmtpserver.h"
#include "installation.h"
#include "smtp.h"
#include "testsupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString serverAddress = QStringLiteral("127.0.19.2");
// The data is compared byte for byte, so the order To, From, Subject counts. The blank line that
// ends the headers is included, and a test appends the body directly.
const QByteArray headers
        = "To: bob@example.org\r\nFrom: anna@example.org\r\nSubject: Report\r\n\r\n";

// Finds the sender's error box from outside, as the tests hold no pointer to it. Hidden boxes are
// passed over, and null means that none is on screen.
QMessageBox *shownMessageBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

// The mail sender against a fake server on loopback, whose host and port are the installation's
// settings.
class TestSmtp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandSequence_data();
    void commandSequence();
    void bodyLines_data();
    void bodyLines();
    void multiLineReplyIsAnsweredOnce();
    void errorGreetingGetsQuit();
    void unsafeFieldIsRefused_data();
    void unsafeFieldIsRefused();
    void noMailServerSet();
    void refusedConnectionIsTraced();
    void serverHangingUpIsTraced();

private:
    // Sends one mail and waits until the sender has deleted itself.
    bool send(const QString &from, const QString &to, const QString &subject, const QString &body,
              QStringList *statuses = nullptr);
    void setMailServer(const QString &host, quint16 port);

    // Held by pointer so that init() can replace both for each test and a test can take the server
    // away early.
    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<FakeSmtpServer> server;
};

void TestSmtp::init()
{
    // Fails a test on any warning it has not announced with ignoreMessage(). Qt Test drops the
    // pattern when a test function ends, so it is set again here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    home = std::make_unique<TemporaryHome>();
    QVERIFY(home->isValid());
    server = std::make_unique<FakeSmtpServer>();
    QVERIFY(server->listen(QHostAddress(serverAddress)));
    // The port is read back from the server, so this has to follow listen().
    setMailServer(serverAddress, server->port());
}

void TestSmtp::cleanup()
{
    server.reset();
    // A failed check returns from the test at once and can leave a message box open, which
    // shownMessageBox() would then find in the next test.
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->close();
    home.reset();
}

void TestSmtp::setMailServer(const QString &host, quint16 port)
{
    QSettings settings(Installation::configPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("mail/host"), host);
    settings.setValue(QStringLiteral("mail/port"), port);
    settings.sync();
}

bool TestSmtp::send(const QString &from, const QString &to, const QString &subject,
                    const QString &body, QStringList *statuses)
{
    // Nothing here deletes the sender, because it deletes itself. The QPointer turns null at that
    // moment, which is how the wait below notices the end.
    QPointer<Smtp> mail = new Smtp(from, to, subject, body);
    if (statuses)
        connect(mail, &Smtp::status, this, [statuses](const QString &text) { *statuses << text; });
    // The wait runs the event loop, which the sender's socket signals and a deferred deletion
    // need. It returns as soon as the sender is gone; 15 seconds is only the limit, after which
    // the result is false.
    return QTest::qWaitFor([&] { return mail.isNull(); }, 15000);
}

void TestSmtp::commandSequence_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QByteArray>("sentHeaders");
    QTest::newRow("plain addresses")
            << QStringLiteral("anna@example.org") << QStringLiteral("bob@example.org") << headers;
    // The envelope gets its brackets once; the headers keep the addresses as given.
    QTest::newRow("addresses in brackets")
            << QStringLiteral("<anna@example.org>") << QStringLiteral(" <bob@example.org> ")
            << QByteArray("To:  <bob@example.org> \r\nFrom: <anna@example.org>\r\n"
                          "Subject: Report\r\n\r\n");
}

void TestSmtp::commandSequence()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QByteArray, sentHeaders);
    // Has to exist before send(), or the first traces would be missed.
    MessageCatcher catcher;
    QStringList statuses;
    QVERIFY(send(from, to, QStringLiteral("Report"), QStringLiteral("Line one\nLine two"),
                 &statuses));
    QCOMPARE(server->commands,
             (QList<QByteArray>{"HELO there", "MAIL FROM:<anna@example.org>",
                                "RCPT TO:<bob@example.org>", "DATA", "QUIT"}));
    // A blank line between the headers and the body; CRLF line ends; the final dot line.
    QCOMPARE(server->data, sentHeaders + "Line one\r\nLine two\r\n.\r\n");
    QCOMPARE(statuses, QStringList{QStringLiteral("Message sent")});
    const QStringList lines = catcher.lines();
    QVERIFY2(lines.contains(QStringLiteral("connected")), qPrintable(lines.join(u'|')));
    // A trace of its own beside "connected": contains() compares whole strings, so the capital and
    // the trailing space count.
    QVERIFY2(lines.contains(QStringLiteral("Connected ")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("readyRead")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(
                     QStringLiteral("stateChanged %1").arg(int(QAbstractSocket::ConnectedState))),
             qPrintable(lines.join(u'|')));
    // One reply each: the greeting and the replies to HELO, MAIL, RCPT, DATA, the data and QUIT.
    QCOMPARE(lines.count(QStringLiteral("readyRead")), 7);
    QVERIFY(!shownMessageBox());
}

void TestSmtp::bodyLines_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("sent");
    // In SMTP a line of one dot ends the data, so a line beginning with a dot is sent with one
    // more. Unchanged, this body would end after "one" and the server would take "two" for a
    // command.
    QTest::newRow("line of a single dot") << "one\n.\ntwo" << QByteArray("one\r\n..\r\ntwo\r\n");
    QTest::newRow("lines beginning with dots")
            << ".hidden\nmiddle\n..two" << QByteArray("..hidden\r\nmiddle\r\n...two\r\n");
    QTest::newRow("body of a single dot") << "." << QByteArray("..\r\n");
    // A body that already ends in a line break gets no second one.
    QTest::newRow("CRLF line ends kept") << "one\r\ntwo\r\n" << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("bare CR") << "one\rtwo" << QByteArray("one\r\ntwo\r\n");
    // The dot begins a line only once the bare CR counts as a line end, so line ends have to be
    // settled before dots are doubled.
    QTest::newRow("dot after a bare CR") << "one\r.\r\ntwo" << QByteArray("one\r\n..\r\ntwo\r\n");
    // No body line at all, not even an empty one: the final dot follows the headers' blank line
    // directly.
    QTest::newRow("empty body") << "" << QByteArray();
}

void TestSmtp::bodyLines()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, sent);
    QVERIFY(send(QStringLiteral("anna@example.org"), QStringLiteral("bob@example.org"),
                 QStringLiteral("Report"), body));
    QCOMPARE(server->data, headers + sent + ".\r\n");
    QCOMPARE(server->commands.last(), QByteArray("QUIT"));
}

void TestSmtp::multiLineReplyIsAnsweredOnce()
{
    // The greeting's lines come 150 ms apart; only the last one, with a space, completes it.
    server->setGreeting(
            {"220-fake.example first line\r\n", "220-second line\r\n", "220 last line\r\n"});
    // The greeting tests lines that arrive apart, this reply several lines in one string. A sender
    // that took each line for a reply would run ahead of the server.
    server->setReply("HELO", "250-fake.example\r\n250-SIZE 1000000\r\n250 HELP\r\n");
    QStringList statuses;
    QVERIFY(send(QStringLiteral("anna@example.org"), QStringLiteral("bob@example.org"),
                 QStringLiteral("Report"), QStringLiteral("text"), &statuses));
    // The command list cannot show when HELO came, but the events hold both directions in order. A
    // missing entry gives -1, which the check below also rejects.
    const qsizetype lastGreeting = server->events.indexOf("sent 220 last line\r\n");
    const qsizetype hello = server->events.indexOf("got HELO there");
    QVERIFY2(lastGreeting >= 0 && hello > lastGreeting, server->events.join('|').constData());
    QCOMPARE(server->commands,
             (QList<QByteArray>{"HELO there", "MAIL FROM:<anna@example.org>",
                                "RCPT TO:<bob@example.org>", "DATA", "QUIT"}));
    QCOMPARE(statuses, QStringList{QStringLiteral("Message sent")});
}

void TestSmtp::errorGreetingGetsQuit()
{
    server->setGreeting({"554 no service here\r\n"});
    // Showing the box brings this warning from the platform plugin. An announced message must also
    // arrive, so the test needs a plugin that gives it.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
    QStringList statuses;
    QVERIFY(send(QStringLiteral("anna@example.org"), QStringLiteral("bob@example.org"),
                 QStringLiteral("Report"), QStringLiteral("text"), &statuses));
    QCOMPARE(server->commands, QList<QByteArray>{"QUIT"});
    QVERIFY(server->data.isEmpty());
    QVERIFY(statuses.isEmpty());
    // The box is looked for after send() has returned, so it has to outlive the sender.
    QMessageBox *box = shownMessageBox();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Qt Mail Example"));
    QCOMPARE(box->text(),
             QStringLiteral("Unexpected reply from SMTP server:\n\n554 no service here\r\n"));
    box->close();
}

void TestSmtp::unsafeFieldIsRefused_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("reason");
    const QString from = QStringLiteral("anna@example.org");
    const QString to = QStringLiteral("bob@example.org");
    const QString lineBreak = QStringLiteral("line break");
    const QString notPlain = QStringLiteral("not a plain address");
    QTest::newRow("sender with CRLF")
            << QStringLiteral("anna@example.org>\r\nRCPT TO:<eve@example.org") << to << "Report"
            << lineBreak;
    QTest::newRow("recipient with LF")
            << from << QStringLiteral("bob@example.org\nBcc: eve") << "Report" << lineBreak;
    // The subject goes into the headers, where a line break would start a further header line.
    QTest::newRow("subject with CRLF")
            << from << to << "Report\r\nBcc: eve@example.org" << lineBreak;
    QTest::newRow("subject with CR") << from << to << "Report\rBcc: eve@example.org" << lineBreak;
    // A bracket of its own would end the path and hand the rest to the server as parameters.
    QTest::newRow("sender closing its bracket")
            << QStringLiteral("anna@example.org> SIZE=1") << to << "Report" << notPlain;
    QTest::newRow("recipient closing its bracket")
            << from << QStringLiteral("<bob@example.org> NOTIFY=NEVER") << "Report" << notPlain;
    // Brackets around the whole address are accepted, as commandSequence() shows, but not text
    // outside them.
    QTest::newRow("recipient with a name")
            << from << QStringLiteral("Bob <bob@example.org>") << "Report" << notPlain;
}

void TestSmtp::unsafeFieldIsRefused()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(QString, reason);
    // Announced before sending, and required: the test fails if the warning does not come or lacks
    // the row's reason.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Mail not sent:.*")
                                            + QRegularExpression::escape(reason)));
    QStringList statuses;
    QVERIFY(send(from, to, subject, QStringLiteral("text"), &statuses));
    // Long enough for a connection on loopback to arrive, had one been made.
    QTest::qWait(200);
    QCOMPARE(server->connections, 0);
    QVERIFY(server->commands.isEmpty());
    QVERIFY(statuses.isEmpty());
}

void TestSmtp::noMailServerSet()
{
    QSettings settings(Installation::configPath(), QSettings::IniFormat);
    // Removes the whole group, so both the host and the port that init() wrote are gone.
    settings.remove(QStringLiteral("mail"));
    settings.sync();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Mail not sent: no mail server")));
    QVERIFY(send(QStringLiteral("anna@example.org"), QStringLiteral("bob@example.org"),
                 QStringLiteral("Report"), QStringLiteral("text")));
    QTest::qWait(200);
    QCOMPARE(server->connections, 0);
}

void TestSmtp::refusedConnectionIsTraced()
{
    // Read before the server goes: its port was in use until now, so with the server gone a
    // connection there is refused.
    const quint16 closedPort = server->port();
    server.reset();
    setMailServer(serverAddress, closedPort);
    MessageCatcher catcher;
    // Nothing answers, so the sender waits for ever; the test ends it.
    std::unique_ptr<Smtp> mail = std::make_unique<Smtp>(
            QStringLiteral("anna@example.org"), QStringLiteral("bob@example.org"),
            QStringLiteral("Report"), QStringLiteral("text"));
    // Read straight after the constructor with no event loop between, so the attempt and its
    // failure have to be traced during construction.
    const QStringList lines = catcher.lines();
    QVERIFY2(lines.contains(
                     QStringLiteral("error %1").arg(int(QAbstractSocket::ConnectionRefusedError))),
             qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(
                     QStringLiteral("stateChanged %1").arg(int(QAbstractSocket::ConnectingState))),
             qPrintable(lines.join(u'|')));
    QVERIFY(!lines.contains(QStringLiteral("connected")));
    QVERIFY(!lines.contains(QStringLiteral("Connected ")));
}

void TestSmtp::serverHangingUpIsTraced()
{
    server->hangUpAtOnce();
    MessageCatcher catcher;
    // Owned by the test, which relies on the sender not deleting itself when the server hangs up.
    std::unique_ptr<Smtp> mail = std::make_unique<Smtp>(
            QStringLiteral("anna@example.org"), QStringLiteral("bob@example.org"),
            QStringLiteral("Report"), QStringLiteral("text"));
    // The text has to match the sender's trace letter for letter.
    QVERIFY(QTest::qWaitFor([&] { return catcher.lines().contains(QStringLiteral("disconneted")); },
                            15000));
    const QStringList lines = catcher.lines();
    const qsizetype gone = lines.indexOf(QStringLiteral("disconneted"));
    // The error has to be the very next trace, whatever its number. value() gives an empty string
    // past the end, so a missing line fails the check without reading out of range.
    QVERIFY2(lines.value(gone + 1).startsWith(QStringLiteral("error ")),
             qPrintable(lines.join(u'|')));
    QVERIFY(lines.contains(QStringLiteral("connected")));
    QVERIFY(!lines.contains(QStringLiteral("readyRead")));
}

// With Qt Widgets this makes a QApplication, which the message box and topLevelWidgets() need.
QTEST_MAIN(TestSmtp)
#include "tst_smtp.moc"
