// velto-sim: one simulated Velto device to try the application without hardware.
#include "veltosimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Makes one line of a packet, with the arrow seen from the simulator: a received payload of 31 and
// 01 prints as "12:00:00.000 <- 31 01". The bytes are the payload alone, without the framing.
QString describe(const VeltoSimulator::Packet &packet)
{
    const bool received = packet.direction == VeltoSimulator::Direction::Received;
    return QStringLiteral("%1 %2 %3")
            .arg(packet.stamp.toString(QStringLiteral("hh:mm:ss.zzz")),
                 received ? QStringLiteral("<-") : QStringLiteral("->"),
                 QString::fromLatin1(packet.payload.toHex(' ')));
}

// Base 0 lets the prefix choose the base, so "16" and "0x10" both give 16. The flag is only ever
// cleared here, so the caller can read several options and test it once, and each bad one still
// gets its own message. A value that does not parse comes back as 0.
quint32 numberOption(const QCommandLineParser &parser, const QString &name, bool &ok)
{
    bool parsed = true;
    const quint32 value = parser.value(name).toUInt(&parsed, 0);
    ok = ok && parsed;
    if (!parsed)
        QTextStream(stderr) << "velto-sim: --" << name << " needs a number\n";
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    // The lines print as they read, without the name of their logging category.
    qSetMessagePattern(QStringLiteral("%{message}"));
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velto-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays one Velto device on TCP port 8888."));
    parser.addHelpOption();
    // An option with a value name takes a value; the others are plain switches. drop-hv has no
    // default, so leaving it out keeps the simulator's own setting.
    const QList<QCommandLineOption> options = {
            {QStringLiteral("address"), QStringLiteral("Loopback address to listen on."),
             QStringLiteral("address"), QStringLiteral("127.0.0.2")},
            {QStringLiteral("serial"), QStringLiteral("Serial number of the configuration answer."),
             QStringLiteral("number"), QStringLiteral("4000000000")},
            {QStringLiteral("firmware"), QStringLiteral("Firmware version."),
             QStringLiteral("number"), QStringLiteral("357")},
            {QStringLiteral("warm-up"), QStringLiteral("Warm-up length in milliseconds."),
             QStringLiteral("ms"), QStringLiteral("3000")},
            {QStringLiteral("error"), QStringLiteral("Error word to report."),
             QStringLiteral("word"), QStringLiteral("0")},
            {QStringLiteral("drop-hv"), QStringLiteral("Drop HV this long after going on air."),
             QStringLiteral("ms")},
            {QStringLiteral("standby"), QStringLiteral("Start in stand-by.")},
            {QStringLiteral("mute"), QStringLiteral("Never answer.")},
            {QStringLiteral("split"), QStringLiteral("Write each answer in two parts.")},
            {QStringLiteral("merge"), QStringLiteral("Write answers two by two.")},
            {QStringLiteral("announce"),
             QStringLiteral("Announce the device once a second to 127.0.0.1:11000.")},
            {QStringLiteral("short-announce"),
             QStringLiteral("Announce in the 48-byte short form (implies --announce).")},
            {QStringLiteral("quiet"), QStringLiteral("Do not print the packets.")},
    };
    parser.addOptions(options);
    // For --help or an unknown option this prints its text and ends the process, so the code below
    // sees only a well-formed command line.
    parser.process(application);

    bool ok = true;
    VeltoSimulator simulator;
    simulator.setSerialNumber(numberOption(parser, QStringLiteral("serial"), ok));
    simulator.setFirmwareVersion(numberOption(parser, QStringLiteral("firmware"), ok));
    simulator.setWarmUpMilliseconds(int(numberOption(parser, QStringLiteral("warm-up"), ok)));
    simulator.setErrorWord(numberOption(parser, QStringLiteral("error"), ok));
    // Asked for only when given, because the empty text of an absent option would not parse as a
    // number.
    if (parser.isSet(QStringLiteral("drop-hv")))
        simulator.setHvDropMilliseconds(int(numberOption(parser, QStringLiteral("drop-hv"), ok)));
    // Exit code 2 stands for bad arguments, 1 for a failure to listen or to announce.
    if (!ok)
        return 2;
    simulator.setStandByAtPowerUp(parser.isSet(QStringLiteral("standby")));
    simulator.setMuted(parser.isSet(QStringLiteral("mute")));
    simulator.setSplitFrames(parser.isSet(QStringLiteral("split")));
    simulator.setMergeFrames(parser.isSet(QStringLiteral("merge")));
    // The constructor has already powered the simulator up with the default settings. Doing it
    // again makes the stand-by switch take effect and restarts the time since power-up.
    simulator.powerUp();

    const QHostAddress address(parser.value(QStringLiteral("address")));
    // Text that is not an IP address gives a null address and is refused here too.
    if (address.isNull() || !address.isLoopback()) {
        QTextStream(stderr) << "velto-sim: --address must be a loopback address\n";
        return 2;
    }
    // Listening comes before announcing, which takes its address and port from the listening
    // server. The simulator logs the reason for a failure itself.
    if (!simulator.listen(address))
        return 1;
    const bool shortAnnounce = parser.isSet(QStringLiteral("short-announce"));
    if ((shortAnnounce || parser.isSet(QStringLiteral("announce")))
        && !simulator.startAnnouncing(shortAnnounce))
        return 1;

    QTextStream out(stdout);
    out << "velto-sim " << simulator.serialNumber() << " listening on " << address.toString() << ":"
        << simulator.port() << Qt::endl;
    if (!parser.isSet(QStringLiteral("quiet"))) {
        // The stream is captured by reference, which holds because main() stays in exec() while
        // packets arrive. Connecting before exec() means that no packet is missed, since sockets
        // are served only by the event loop.
        QObject::connect(&simulator, &VeltoSimulator::packetLogged, &simulator,
                         [&out](const VeltoSimulator::Packet &packet) {
                             out << describe(packet) << Qt::endl;
                         });
    }
    return application.exec();
}
