#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The README's example of simulated devices, read against the simulator program itself: a
// newcomer copies those lines, so each must start a device that the application finds.
class TestSimulatorExample : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exampleStartsTwoDevicesThatAnnounceThemselves();
};

void TestSimulatorExample::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestSimulatorExample::exampleStartsTwoDevicesThatAnnounceThemselves()
{
    QFile readme(QStringLiteral(QUORIMATICS_README));
    QVERIFY2(readme.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(readme.fileName()));
    const QString program = QStringLiteral("build/tools/veltosim/velto-sim");
    QList<QStringList> examples;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.first() == program)
            examples.append(words.mid(1));
    }

    QProcess help;
    help.start(QStringLiteral(VELTOSIM_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QString switches = QString::fromUtf8(help.readAllStandardOutput());

    QCOMPARE(examples.size(), 2);
    QSet<QString> addresses;
    QSet<QString> serials;
    for (const QStringList &arguments : std::as_const(examples)) {
        const QString line = arguments.join(QLatin1Char(' '));
        // Without announcements the application never hears of the device.
        QVERIFY2(arguments.contains(QStringLiteral("--announce")), qPrintable(line));
        for (const QString &argument : arguments) {
            if (argument.startsWith(QStringLiteral("--")))
                QVERIFY2(switches.contains(argument), qPrintable(argument));
        }
        const qsizetype address = arguments.indexOf(QStringLiteral("--address"));
        const qsizetype serial = arguments.indexOf(QStringLiteral("--serial"));
        QVERIFY2(address >= 0 && address + 1 < arguments.size(), qPrintable(line));
        QVERIFY2(serial >= 0 && serial + 1 < arguments.size(), qPrintable(line));
        QVERIFY(arguments.at(address + 1).startsWith(QStringLiteral("127.")));
        addresses.insert(arguments.at(address + 1));
        serials.insert(arguments.at(serial + 1));
    }
    // Two devices: each with an address and a serial number of its own.
    QCOMPARE(addresses.size(), 2);
    QCOMPARE(serials.size(), 2);
}

QTEST_GUILESS_MAIN(TestSimulatorExample)
#include "tst_simulatorexample.moc"
