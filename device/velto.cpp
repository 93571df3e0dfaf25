/*
 * Drives one networked device as a state machine that advances on each call of pollMState100ms.
 * The setters mostly note a wish; the tick serves it, makes a state change that is due, counts the
 * watchdog down and parses received frames last. Entering a state through MSetState does its work
 * and arms the next one, so set-up, status polling and the on-air cycle are chained by those
 * delays. Answers fill live fields, and testStatusUpdated copies the status ones into the snapshot
 * behind the status texts. A stop stays owed across a lost link until it is written, found
 * needless or forgotten with the device.
 */
#include "velto.h"

#include "logs.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTextStream>
#include <QTime>

#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(veltoLog, "quorimatics.device.velto")

namespace {

// Bounds the delayms(10) pauses that one PharseTCPRxd call makes while rxBusy stays set, about two
// seconds in total.
constexpr int maxHandOverWaits = 200;
// parseFrame copies no more than this into rxBuffer, however long the frame claims to be.
constexpr int maxCopiedFrameBytes = 253;
// The code byte plus 12 bytes of data. Each evaluated answer adds up to that: status reads 4 + 4 +
// 2 + 1 + 1 bytes, configuration and livetimes read three 32-bit words.
constexpr int answerPayloadSize = 13;

// First payload byte of a packet in either direction. Questions go out as codeRequest plus a
// Request byte, while parseFrame recognises an answer by its own code, such as codeStatus.
enum PacketCode : unsigned char {
    codeLf = 0x05,
    codeTransmitTime = 0x08,
    codeRequest = 0x31,
    codeStatus = 0x32,
    codeClock = 0x33,
    codeConfiguration = 0x35,
    codeCommand = 0x38,
    codeLivetimes = 0x3E
};

// Second byte after codeRequest. requestUnused is what the warming and on-air cycles send between
// two status requests.
enum Request : unsigned char {
    requestStatus = 1,
    requestConfiguration = 2,
    requestClock = 3,
    requestUnused = 4,
    requestLivetimes = 6
};

// Second byte after codeCommand.
enum Command : unsigned char { commandBringUp = 1, commandStart = 2, commandStop = 3 };

// The configuration step tunes the device to this LF and transmit time.
constexpr unsigned int configurationLf = 12774;
constexpr unsigned short configurationTransmitTime = 100;
constexpr unsigned int firstFirmwareWithLivetimes = 357;
// A device with HV or its oscillator on transmits, or is about to once warmed up.
constexpr unsigned int transmissionBits = Velto::statusHv | Velto::statusOsc;

const char *const stateNames[] = {"M_IDLE",
                                  "M_PING",
                                  "M_PING_STARTED",
                                  "M_PING_FINISH",
                                  "M_MACHINE_CONNECT",
                                  "M_MACHINE_CONNECTED",
                                  "M_MACHINE_RECONNECT_DISCONNECT",
                                  "M_MACHINE_RECONNECT",
                                  "M_MACHINE_RECONNECTED",
                                  "M_MACHINE_GET_CONFIG",
                                  "M_MACHINE_GET_RTC1",
                                  "M_MACHINE_SET_RTC",
                                  "M_MACHINE_GET_RTC2",
                                  "M_MACHINE_GET_LIVETIME",
                                  "M_MACHINE_SET_LF",
                                  "M_MACHINE_SET_TRANS_TIME",
                                  "M_MACHINE_GET_STATUS",
                                  "M_MACHINE_WARMING",
                                  "M_MACHINE_WARMING2",
                                  "M_MACHINE_ON_AIR_PRESET_TIME",
                                  "M_MACHINE_ON_AIR_PRESET_LF",
                                  "M_MACHINE_ON_AIR_STATUS",
                                  "M_MACHINE_ON_AIR_STATUS2",
                                  "M_MACHINE_COMMAND_BRING_UP",
                                  "M_MACHINE_COMMAND_START_TRANSMIT",
                                  "M_MACHINE_COMMAND_STOP_TRANSMIT",
                                  "M_MACHINE_DISCONNECT",
                                  "M_MACHINE_DISCONNECT2",
                                  "M_MACHINE_DELAYLED_DISCONNECT"};
// M_PrintState indexes the table with the state number. This checks the count alone, so an
// enumerator that is moved needs its name moved by hand.
static_assert(std::size(stateNames) == M_MACHINE_DELAYLED_DISCONNECT + 1);

struct BitText
{
    // Counted from the least significant bit, which is 0.
    int bit;
    const char *text;
};

// In the order the texts are written.
const BitText statusTexts[] = {
        {0, " Stand by"},    {1, " Ready"},    {2, " POW"},      {3, " HV"},
        {4, " OSC"},         {5, " Transmit"}, {14, " Cooling"}, {6, " FR-OFF"},
        {8, " FR-Unlocked"}, {7, " FR-Ok"},    {9, " AMP"},      {10, " AMP-OFF"},
        {11, " MOVE"},       {12, " RF-OOR"},  {13, " LF-OOR"},  {16, " LOG-RDY"}};

// Bit 14 has no entry, so an error word containing it is shown as a number by bitsToText.
const BitText errorTexts[] = {{0, " WD"},      {1, " TUBE"}, {2, " FILAMENT"}, {3, " ANODE"},
                              {4, " X1"},      {5, " X2"},   {6, " NO-RF"},    {7, " HEAT"},
                              {8, " COMMAND"}, {9, " LU"},   {10, " DB"},      {11, " INIT"},
                              {12, " FAN"},    {13, " EL"},  {15, " ETH"}};

// Taking the table by reference lets the compiler deduce its length, so a new entry needs no count
// to be kept in step.
template<size_t N>
QString bitsToText(const char *prefix, unsigned int word, const BitText (&texts)[N])
{
    QString text = QString::fromLatin1(prefix);
    unsigned int remaining = word;
    for (const BitText &entry : texts) {
        const unsigned int mask = 1u << entry.bit;
        if (word & mask)
            text += QString::fromLatin1(entry.text);
        // Cleared whether or not the bit was set, so what is left after the loop is exactly the
        // bits the table does not name.
        remaining &= ~mask;
    }
    if (remaining == 0)
        return text;
    // Bits without a text: the whole word is shown as a signed binary number.
    const qint64 value = qint32(remaining);
    // The collected texts are dropped here and the leftover bits alone are printed. A status word
    // 0x8002 has bit 1 named and bit 15 not, which gives "num: 1000000000000000". The 64-bit value
    // matters when bit 31 is left: the lowest 32-bit integer could not be negated in 32 bits.
    const QString digits = QString::number(value < 0 ? -value : value, 2);
    return QStringLiteral("num: ") + (value < 0 ? QStringLiteral("-") : QString()) + digits;
}

// A QTime wraps at midnight, so whole days are not shown: 90000 seconds come out as 01:00:00.
QString secondsAsTimeOfDay(unsigned int seconds)
{
    return QTime(0, 0).addSecs(qint32(seconds)).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

// Entering M_IDLE through MSetState, rather than just setting the field, arms the first ping.
// Without an armed delay the ticks would have nothing to advance.
Velto::Velto(QObject *parent) : Link(parent)
{
    MSetState(M_IDLE);
}

Velto::~Velto() = default;

void Velto::setLogs(Logs *log)
{
    deviceLog = log;
}

// With no log set, the line is dropped, so callers need no check of their own.
void Velto::addToLog(const QString &text)
{
    if (deviceLog)
        deviceLog->newLog(text);
}

void Velto::setTCPIP(const QString &ip, const int &newPort)
{
    qCDebug(veltoLog).noquote() << "setTCPIP new" << ip << ">> old " << host;
    if (ip == host)
        return;
    host = ip;
    port = newPort;
    // The connection is still wanted: close it and let the ping cycle reconnect to the new
    // address.
    if (connecting)
        MSetState(M_MACHINE_DELAYLED_DISCONNECT);
}

// Read by servePingVerdict, which connects after a good ping while this is on. Serving a Connect
// or Disconnect request turns it off again.
void Velto::setAutoConnect(bool on)
{
    autoConnect = on;
    qCDebug(veltoLog).noquote() << "setAutoConnect new" << (on ? "true" : "false") << ">> IP "
                                << host;
}

void Velto::setConnect()
{
    // A link that is being closed is still up for a moment: the Connect waits for its end.
    if (!tcpConnected || disconnectRequest || linkClosing())
        connectRequest = true;
}

void Velto::setDisconnect()
{
    // Left pending, a Connect to a dead address would connect whenever the address answers.
    connectRequest = false;
    // Served by the next pollMState100ms, which also switches the automatic connection off.
    disconnectRequest = true;
    startRequest = false;
}

// The start is taken up in M_MACHINE_COMMAND_BRING_UP, so one asked for during set-up waits until
// the device is being polled. Clearing leftAirUnasked keeps the end of an earlier run from being
// blamed on this one.
void Velto::setStartTransmit()
{
    startRequest = true;
    leftAirUnasked = false;
}

// Two flags with different lives: stopRequest is consumed by the next serveStop, while stopOwed
// remains until the command has been written or proves needless. A start that has not been served
// yet is cancelled.
void Velto::setStopTransmit()
{
    stopRequest = true;
    stopOwed = true;
    startRequest = false;
}

// For callers that cannot wait for further ticks: the command is written within this call.
// Clearing stopRequest keeps the next tick from sending a second stop. The result is false when
// the stop was held back or its write failed; stopOwed then stays set for armOwedStop.
bool Velto::stopTransmitNow()
{
    startRequest = false;
    stopRequest = false;
    stopOwed = true;
    switch (stopRoute()) {
    case StopRoute::Now:
        // The state's own entry writes the stop command and logs it.
        MSetState(M_MACHINE_COMMAND_STOP_TRANSMIT);
        break;
    case StopRoute::SentByDisconnect:
        stopOwed = false;
        break;
    case StopRoute::Held:
        break;
    }
    return !stopOwed;
}

void Velto::setAnnouncedStatus(unsigned int status)
{
    // Only raised: an announcement may be older than the start command that followed it.
    if (status & transmissionBits)
        deviceOnAir = true;
}

// Drops all that was learnt about or asked of the old device, so that an owed stop is not sent to
// the next one. With lfKnown false, the LF is written on air even if its number equals the last
// one sent.
void Velto::forgetDevice()
{
    startRequest = false;
    stopRequest = false;
    stopOwed = false;
    deviceOnAir = false;
    lfKnown = false;
    airWatched = false;
    leftAirUnasked = false;
}

// The finite check comes first because NaN would pass both comparisons. The upper test uses >=
// since the largest int becomes 2147483648 as a float, which no longer fits an int. Fractions are
// cut, so both 100.9 and 100.0 give 100, and -0.5 gives 0.
void Velto::setNFFrequency(const float &lf)
{
    // An LF that is no number, negative or beyond an int would reach the device as garbage.
    if (!std::isfinite(lf) || lf <= -1.0f || lf >= float(std::numeric_limits<int>::max())) {
        qCWarning(veltoLog) << "Velto" << host << ": LF" << lf << "is out of range, using 0";
        requestedLf = 0;
        return;
    }
    requestedLf = int(lf);
}

// There is one pending slot: a later call replaces the earlier one, which several states use to
// arm a default and then override it. A delay armed within stepDelay loses one count in that same
// tick, so 10 fires nine ticks later.
void Velto::MSetStateDelay(M_STATE s, int n)
{
    pendingState = s;
    delayTicks = n;
}

void Velto::M_PrintState(M_STATE s) const
{
    if (s >= M_IDLE && s <= M_MACHINE_DELAYLED_DISCONNECT)
        qCDebug(veltoLog).noquote() << stateNames[s];
}

// Run by connectNow, not by the watchdog's reconnect, which goes straight to M_MACHINE_CONNECT.
// stopOwed and deviceOnAir are left alone on purpose of the stop logic: both must outlive the link
// they arose on.
void Velto::clearParamBeforeConnecting()
{
    eventLostConnection = eventTryConnect = eventConnecting = eventConnected = false;
    eventReady = eventWarming = eventTuning = eventOnAir = eventCooling = eventError = false;
    eventLinkDisconnected = false;
    connecting = connected = false;
    // A start asked for before this connection belongs to a run that has ended since.
    startRequest = false;
    firmwareVersion = buildTime = serialNumber = 0;
    uptime = tubeTime = lampTime = 0;
    statusWord = errorWord = 0;
    timeToEnd = 0;
    rf = amp = 0;
}

// Performs the entry work of a state and arms its successor. Resetting delayTicks first discards
// whatever the previous state had pending, so a timeout cannot fire after the event it was waiting
// for.
void Velto::MSetState(M_STATE s)
{
    M_PrintState(s);
    machineState = s;
    delayTicks = 0;
    const auto trace = [s] { qCDebug(veltoLog).noquote() << QStringLiteral("l:%1").arg(int(s)); };

    switch (s) { // no default: -Wswitch names a state that was missed
    case M_IDLE:
        WDStop();
        MSetStateDelay(M_PING, 200);
        break;
    case M_PING:
        pingStart();
        MSetStateDelay(M_PING_STARTED, 10);
        break;
    case M_PING_STARTED:
        MSetStateDelay(M_IDLE, 400);
        break;
    case M_MACHINE_CONNECT:
        trace();
        connecting = true;
        eventTryConnect = true;
        statusFresh = false;
        airWatched = false;
        // What the device was tuned to over an earlier link may have changed since.
        lfKnown = false;
        addToLog(QStringLiteral("Try to connect"));
        connectTCP();
        WDLinkReset();
        // The timeout of the attempt. If the socket connects first, serveSocketEvents enters
        // M_MACHINE_CONNECTED and this delay is discarded; otherwise the attempt is closed and
        // repeated after a further pause.
        MSetStateDelay(M_MACHINE_RECONNECT_DISCONNECT, 200);
        break;
    case M_MACHINE_CONNECTED:
        trace();
        WDLinkReset();
        eventConnecting = true;
        addToLog(QStringLiteral("Connecting"));
        MSetStateDelay(M_MACHINE_GET_CONFIG, 5);
        break;
    case M_MACHINE_RECONNECT_DISCONNECT:
        trace();
        // Nothing answers during the pause before the next attempt, so a running watchdog could
        // fire in the middle of it. M_MACHINE_CONNECT starts it again.
        WDStop();
        addToLog(QStringLiteral("Lost connection disconnected"));
        disconnectTCP();
        MSetStateDelay(M_MACHINE_CONNECT, 300);
        break;
    case M_MACHINE_GET_CONFIG:
        trace();
        WDLinkReset();
        eventConnected = true;
        SendPacketRequest(requestConfiguration);
        MSetStateDelay(M_MACHINE_GET_RTC1, 3);
        break;
    case M_MACHINE_GET_RTC1:
        trace();
        WDLinkReset();
        SendPacketRequest(requestClock);
        MSetStateDelay(M_MACHINE_SET_RTC, 10);
        break;
    case M_MACHINE_SET_RTC:
        trace();
        WDLinkReset();
        SendPacketRTC();
        MSetStateDelay(M_MACHINE_GET_RTC2, 10);
        break;
    case M_MACHINE_GET_RTC2:
        trace();
        WDLinkReset();
        eventConnected = true;
        addToLog(QStringLiteral("Connected"));
        SendPacketRequest(requestClock);
        MSetStateDelay(M_MACHINE_SET_LF, 10);
        break;
    case M_MACHINE_GET_LIVETIME:
        // firmwareVersion is 0 until a configuration answer has been parsed after connectNow, so
        // the request is left out then, just as for version 356. The step to status polling is
        // armed either way.
        if (firmwareVersion >= firstFirmwareWithLivetimes)
            SendPacketRequest(requestLivetimes);
        MSetStateDelay(M_MACHINE_GET_STATUS, 3);
        break;
    case M_MACHINE_SET_LF:
        trace();
        // A reconnection must not change what a device on air transmits.
        if (deviceOnAir) {
            addToLog(QStringLiteral("On air: its LF and transmit time are kept"));
        } else if (SendPacketTransLFOld(configurationLf)) {
            // What the device is tuned to now, so that the first item's LF is compared with it.
            lfInUse = int(configurationLf);
            lfKnown = true;
        }
        MSetStateDelay(M_MACHINE_SET_TRANS_TIME, 10);
        break;
    case M_MACHINE_SET_TRANS_TIME:
        trace();
        if (!deviceOnAir)
            SendPacketTransTime(configurationTransmitTime);
        MSetStateDelay(M_MACHINE_GET_LIVETIME, 10);
        break;
    case M_MACHINE_GET_STATUS:
        eventReady = true;
        connecting = false;
        connected = true;
        SendPacketRequest(requestStatus);
        // Cleared after the request so that M_MACHINE_COMMAND_BRING_UP acts on a new answer: if
        // none arrives in time it sees 0 and sends no bring-up. The rx copies keep the last
        // received words for the log and for armOwedStop.
        errorWord = 0;
        statusWord = 0;
        MSetStateDelay(M_MACHINE_COMMAND_BRING_UP, 5);
        break;
    case M_MACHINE_WARMING:
        SendPacketRequest(requestStatus);
        // The request just sent has not been answered yet; frames are parsed at the end of the
        // tick. The decision therefore rests on the previous answer, and the loop with
        // M_MACHINE_WARMING2 repeats until the oscillator bit shows up.
        if (statusWord & statusOsc) {
            airWatched = true;
            MSetStateDelay(M_MACHINE_ON_AIR_STATUS, 10);
        } else {
            MSetStateDelay(M_MACHINE_WARMING2, 10);
        }
        break;
    case M_MACHINE_WARMING2:
        SendPacketRequest(requestUnused);
        MSetStateDelay(M_MACHINE_WARMING, 5);
        break;
    // The start command itself goes out here, after M_MACHINE_COMMAND_START_TRANSMIT has sent the
    // transmit time. The names of the two states suggest the reverse.
    case M_MACHINE_ON_AIR_PRESET_TIME:
        if (SendPacketCommand(commandStart))
            deviceOnAir = true;
        MSetStateDelay(M_MACHINE_WARMING, 10);
        break;
    case M_MACHINE_ON_AIR_PRESET_LF: {
        // lfInUse names what the device was sent, so it changes only when the LF is written.
        const int lf = requestedLf;
        if (SendPacketTransLFOld((unsigned int)lf)) {
            lfInUse = lf;
            lfKnown = true;
        }
        addToLog(QStringLiteral("Preset lf:") + QString::number(lf));
        MSetStateDelay(M_MACHINE_ON_AIR_STATUS, 2);
        break;
    }
    case M_MACHINE_ON_AIR_STATUS:
        eventOnAir = true;
        SendPacketRequest(requestStatus);
        // Either branch arms a default that a changed LF may replace below.
        // M_MACHINE_ON_AIR_PRESET_LF leads back to this state, so the HV check is then repeated
        // rather than lost.
        if (statusWord & statusHv) {
            MSetStateDelay(M_MACHINE_ON_AIR_STATUS2, 10);
        } else {
            // Often a repeat: noteStatus has usually reported the loss when the answer came in.
            // airWatched is false by then, so no second line is logged.
            noteOffAir();
            MSetStateDelay(M_MACHINE_COMMAND_BRING_UP, 5);
        }
        // Without a link the LF cannot be written; asking again would only repeat the line.
        if ((requestedLf != lfInUse || !lfKnown)
            && socket->state() == QAbstractSocket::ConnectedState)
            MSetStateDelay(M_MACHINE_ON_AIR_PRESET_LF, 5);
        break;
    case M_MACHINE_ON_AIR_STATUS2:
        SendPacketRequest(requestUnused);
        MSetStateDelay(M_MACHINE_ON_AIR_STATUS, 10);
        break;
    case M_MACHINE_COMMAND_BRING_UP:
        // The default is another round of status polling; a waiting start replaces it. This is the
        // one place where startRequest is taken up.
        MSetStateDelay(M_MACHINE_GET_STATUS, 10);
        if (statusWord & statusStandBy)
            SendPacketCommand(commandBringUp);
        if (startRequest) {
            startRequest = false;
            MSetStateDelay(M_MACHINE_COMMAND_START_TRANSMIT, 2);
        }
        break;
    case M_MACHINE_COMMAND_START_TRANSMIT:
        eventWarming = true;
        sendTransmitTime();
        MSetStateDelay(M_MACHINE_ON_AIR_PRESET_TIME, 10);
        break;
    case M_MACHINE_COMMAND_STOP_TRANSMIT:
        addToLog(QStringLiteral("Stop transmit"));
        airWatched = false;
        // Whether it is still on air is asked anew after the stop.
        statusFresh = false;
        // A failed write leaves stopOwed set, so armOwedStop can send the command again once a
        // fresh status shows the device still transmitting.
        if (SendPacketCommand(commandStop)) {
            stopOwed = false;
            deviceOnAir = false;
        }
        MSetStateDelay(M_MACHINE_GET_STATUS, 10);
        break;
    case M_MACHINE_DISCONNECT:
        startRequest = false;
        airWatched = false;
        // Sent on each disconnect, whether or not a stop was asked for. The result is remembered
        // because stopRoute must tell a stop that this disconnect has already delivered from one
        // still owed.
        disconnectStopWritten = SendPacketCommand(commandStop);
        if (disconnectStopWritten) {
            stopOwed = false;
            deviceOnAir = false;
        }
        WDStop();
        connecting = false;
        connected = false;
        MSetStateDelay(M_MACHINE_DISCONNECT2, 10);
        break;
    case M_MACHINE_DISCONNECT2:
        addToLog(QStringLiteral("Disconnected"));
        disconnectTCP();
        WDStop();
        connecting = false;
        connected = false;
        MSetStateDelay(M_IDLE, 100);
        break;
    // Unlike the other disconnect states this one leaves connecting set: servePingVerdict uses it
    // to connect again. pingOk is cleared because it was earned by the old address, so the new one
    // must answer a ping first.
    case M_MACHINE_DELAYLED_DISCONNECT:
        disconnectTCP();
        connected = false;
        pingOk = false;
        pingUpdated = false;
        WDStop();
        MSetStateDelay(M_IDLE, 100);
        break;
    case M_PING_FINISH:
    case M_MACHINE_RECONNECT:
    case M_MACHINE_RECONNECTED:
        // No transition leads here.
        break;
    }
}

void Velto::sendTransmitTime()
{
    // The device counts in 16 bits: a longer run is sent as the longest time it can hold
    // rather than as the short time the low bits would give.
    const qint64 requested = qint64(presetTime) + 3;
    // The sum is formed in 64 bits so that adding 3 to a very large presetTime cannot overflow. A
    // presetTime of 600 is sent as 603, and anything below -3 is sent as 0.
    const int seconds = int(qBound(qint64(0), requested, qint64(maxTransmitTime)));
    if (seconds != requested)
        qCWarning(veltoLog) << "Velto" << host << ": transmit time" << requested
                            << "s does not fit the device, sending" << seconds << "s";
    addToLog(QStringLiteral("Request transmit, preset time:") + QString::number(seconds));
    SendPacketTransTime((unsigned short)seconds);
}

// The order matters. Socket events come before stepDelay, so a connection made in the tick its
// timeout falls due still wins. Parsing comes last, so the log lines at the top cover what the
// previous tick received. A disconnect without a link ends the tick early, since the machine has
// just been put back to M_IDLE.
void Velto::pollMState100ms()
{
    logStatusChange();
    logLevelChange();
    servePingVerdict();
    serveConnectRequest();
    if (serveDisconnectRequest())
        return;
    serveSocketEvents();
    stepDelay();
    stepWatchdog();
    PharseTCPRxd();
}

// Compares the rx words, not statusWord and errorWord, which M_MACHINE_GET_STATUS sets to 0 in
// each polling round and which would log a change each time.
void Velto::logStatusChange()
{
    if (rxStatusWord == loggedStatusWord && rxErrorWord == loggedErrorWord)
        return;
    loggedStatusWord = rxStatusWord;
    loggedErrorWord = rxErrorWord;
    addToLog(statusToText(int(rxStatusWord), int(rxErrorWord)));
}

// Compared with the last logged values rather than the last received ones, so a slow drift is
// logged too: from a logged rf of 100, 104 stays silent and 106 is written.
void Velto::logLevelChange()
{
    if (qAbs(rxRf - loggedRf) <= 5 && qAbs(rxAmp - loggedAmp) <= 3)
        return;
    loggedRf = rxRf;
    loggedAmp = rxAmp;
    addToLog(QStringLiteral("rf: %1 mod: %2").arg(rxRf).arg(rxAmp));
}

// A verdict is looked at in the idle and waiting states alone, so it cannot disturb a link in use.
// Entering M_IDLE again restarts the wait for the next ping, and connectNow replaces that at once
// if a link is wanted.
void Velto::servePingVerdict()
{
    if (machineState != M_IDLE && machineState != M_PING_STARTED)
        return;
    if (!testPingUpdated())
        return;
    MSetState(M_IDLE);
    if (pingOk && (autoConnect || connecting))
        connectNow();
}

// The request stays set over as many ticks as it takes for a ping to succeed and an old link to
// close.
void Velto::serveConnectRequest()
{
    if (!connectRequest || !pingOk)
        return;
    // A link still being closed is served once it is closed.
    const QAbstractSocket::SocketState state = socket->state();
    if (machineState == M_MACHINE_DISCONNECT || state == QAbstractSocket::ConnectedState
        || state == QAbstractSocket::ClosingState)
        return;
    connectRequest = false;
    setAutoConnect(false);
    connectNow();
}

// True means the tick is finished: there was no link to say goodbye on, and the machine is idle.
// Otherwise M_MACHINE_DISCONNECT is entered and the tick goes on, which starts counting down to
// the actual close.
bool Velto::serveDisconnectRequest()
{
    if (!disconnectRequest)
        return false;
    disconnectRequest = false;
    startRequest = false;
    setAutoConnect(false);
    if (!tcpConnected && machineState != M_IDLE) {
        connecting = false;
        connected = false;
        // An attempt still under way would otherwise connect behind the machine's back.
        disconnectTCP();
        MSetState(M_IDLE);
        return true;
    }
    MSetState(M_MACHINE_DISCONNECT);
    return false;
}

void Velto::serveSocketEvents()
{
    if (testFlagConnected() && machineState == M_MACHINE_CONNECT)
        MSetState(M_MACHINE_CONNECTED);
    // Losing the socket changes no state here. Without status answers nothing restarts the
    // watchdog during polling, and its expiry begins the reconnect.
    if (testFlagDisconnected()) {
        eventLinkDisconnected = true;
        qCDebug(veltoLog) << "disconnected";
    }
}

// Stops are served first: arming one overwrites the pending slot, so a state change due in this
// tick gives way to it. Armed with 3, the stop drops to 2 at once, to 1 in the next tick, and is
// sent in the one after.
void Velto::stepDelay()
{
    const bool stopArmedNow = serveStop();
    if (!stopArmedNow && delayTicks == 1) {
        delayTicks = 0;
        MSetState(M_STATE(pendingState));
    }
    if (delayTicks > 1)
        --delayTicks;
}

bool Velto::serveStop()
{
    // The request is consumed whatever the route turns out to be. If the stop is held, stopOwed
    // carries it on and armOwedStop takes over in later ticks.
    if (!std::exchange(stopRequest, false))
        return armOwedStop();
    switch (stopRoute()) {
    case StopRoute::Now:
        MSetStateDelay(M_MACHINE_COMMAND_STOP_TRANSMIT, 3);
        return true;
    case StopRoute::SentByDisconnect:
        stopOwed = false;
        return false;
    case StopRoute::Held:
        qCDebug(veltoLog).noquote() << "Stop transmit held until the link to" << host << "is back";
        return false;
    }
    return false;
}

bool Velto::armOwedStop()
{
    // A stop that a lost link or a closed one kept from the device: sent once the device,
    // polled on a link of its own, says it is on air; dropped once it says it is not.
    if (!stopOwed || stopArmed() || !statusFresh || !polling() || stopRoute() != StopRoute::Now)
        return false;
    // Uses the received word because statusWord may have been zeroed by M_MACHINE_GET_STATUS
    // without an answer, which would look like a device off air.
    if (!(rxStatusWord & transmissionBits)) {
        stopOwed = false;
        qCDebug(veltoLog).noquote() << "Stop transmit no longer needed:" << host << "is off air";
        return false;
    }
    MSetStateDelay(M_MACHINE_COMMAND_STOP_TRANSMIT, 3);
    return true;
}

// Keeps armOwedStop from arming the same stop in each tick, which would set the count back to 3
// every time so that it never ran out.
bool Velto::stopArmed() const
{
    return delayTicks > 0 && pendingState == M_MACHINE_COMMAND_STOP_TRANSMIT;
}

// The order of the tests counts: a disconnect that has written its stop must be recognised before
// the link test, which treats any disconnect under way as Held.
Velto::StopRoute Velto::stopRoute() const
{
    // A disconnect under way has sent the stop command already; serving the stop then would
    // call the disconnect off.
    if (disconnecting() && disconnectStopWritten)
        return StopRoute::SentByDisconnect;
    // Without a link, or while it is being closed, the stop cannot reach the device, and
    // serving it would take the machine into status polling of a dead link.
    if (!tcpConnected || socket->state() != QAbstractSocket::ConnectedState || disconnecting())
        return StopRoute::Held;
    // A stop served during the set-up would cut it short: kept until the device is polled.
    if (settingUp())
        return StopRoute::Held;
    return StopRoute::Now;
}

// Depends on the order of the enumerators: M_MACHINE_COMMAND_STOP_TRANSMIT lies just beyond the
// range, so a stop being carried out does not count as polling.
bool Velto::polling() const
{
    return machineState >= M_MACHINE_GET_STATUS && machineState <= M_MACHINE_COMMAND_START_TRANSMIT;
}

// M_MACHINE_RECONNECT_DISCONNECT falls inside the numeric range but is the pause between two
// attempts, hence the exception.
bool Velto::settingUp() const
{
    return (machineState >= M_MACHINE_CONNECT && machineState < M_MACHINE_GET_STATUS)
            && machineState != M_MACHINE_RECONNECT_DISCONNECT;
}

bool Velto::disconnecting() const
{
    return machineState == M_MACHINE_DISCONNECT || machineState == M_MACHINE_DISCONNECT2;
}

bool Velto::linkClosing() const
{
    return disconnecting() || machineState == M_MACHINE_DELAYLED_DISCONNECT
            || socket->state() == QAbstractSocket::ClosingState;
}

// The exchange ends the watch even when a stop is pending, so one transmission is reported at most
// once. With a stop pending the loss of HV is expected and is not reported as a run that ended by
// itself.
void Velto::noteOffAir()
{
    if (!std::exchange(airWatched, false) || stopPending())
        return;
    leftAirUnasked = true;
    addToLog(QStringLiteral("HV off, the transmission ended without a stop: ")
             + statusToText(int(rxStatusWord), int(rxErrorWord)));
}

// 0 means switched off and 1 means due now, the same counting as delayTicks.
void Velto::stepWatchdog()
{
    if (watchdogTicks == 1) {
        watchdogTicks = 0;
        // The run that asked for a start is over with its link.
        startRequest = false;
        qCDebug(veltoLog).noquote()
                << " * * * * * * * * * * * * * Velto Disconnected try to reconnect";
        MSetState(M_MACHINE_RECONNECT_DISCONNECT);
    } else if (watchdogTicks > 1) {
        --watchdogTicks;
    }
}

// Clearing has to come first: M_MACHINE_CONNECT sets connecting and eventTryConnect, which the
// clearing would wipe out again.
void Velto::connectNow()
{
    clearParamBeforeConnecting();
    MSetState(M_MACHINE_CONNECT);
}

// Like the other senders, fills the shared transmit buffer from the start and returns the result
// of the write. Callers that record what the device was told, such as deviceOnAir or lfInUse, do
// so on true alone.
bool Velto::SendPacketRequest(unsigned char what)
{
    InitTxBuffer();
    TxBufferWrite8(codeRequest);
    TxBufferWrite8(what);
    return TransmitTxBuffer();
}

bool Velto::SendPacketCommand(unsigned char command)
{
    InitTxBuffer();
    TxBufferWrite8(codeCommand);
    TxBufferWrite8(command);
    return TransmitTxBuffer();
}

// Sends seconds since the Unix epoch, which do not depend on the local time zone.
bool Velto::SendPacketRTC()
{
    InitTxBuffer();
    TxBufferWrite8(codeClock);
    TxBufferWrite32((unsigned int)QDateTime::currentSecsSinceEpoch());
    return TransmitTxBuffer();
}

bool Velto::SendPacketTransTime(unsigned short seconds)
{
    InitTxBuffer();
    TxBufferWrite8(codeTransmitTime);
    TxBufferWrite16(seconds);
    return TransmitTxBuffer();
}

bool Velto::SendPacketTransLFOld(unsigned int lf)
{
    InitTxBuffer();
    TxBufferWrite8(codeLf);
    TxBufferWrite32(lf);
    return TransmitTxBuffer();
}

// Takes every frame that is ready, so several answers arriving between two ticks are all
// evaluated, in the order takeRxFrame hands them out.
void Velto::PharseTCPRxd()
{
    for (int waits = 0; rxBusy && waits < maxHandOverWaits; ++waits) {
        qCDebug(veltoLog) << ".";
        delayms(10);
    }
    while (takeRxFrame())
        parseFrame();
}

// Turns one received frame into rxBuffer, with the length byte at index 0 and the payload from
// index 1. For rxLen 17, bytes 1 to 14 are copied and the payload length is 13: the code and 12
// bytes of data. The first and the last two bytes of the frame are left out. With rxLen 4 the
// payload is empty and the frame is ignored.
void Velto::parseFrame()
{
    if (rxLen <= 3)
        return;
    rxParsing = true;
    const int copied = qMin(rxLen - 3, maxCopiedFrameBytes);
    for (int i = 0; i < copied; ++i)
        rxBuffer[i] = (unsigned char)rxBytes.at(i + 1);
    rxPayloadLen = quint16(rxLen - 4);
    // A length byte that disagrees is only logged; the size of the received frame decides what is
    // evaluated.
    if (rxBuffer[0] != rxPayloadLen)
        qCDebug(veltoLog) << "error packet size" << rxPayloadLen << " : " << int(rxBuffer[0]);
    rxParsing = false;
    rxLen = 0;
    rxIndex = 1;

    if (rxPayloadLen == 0) {
        qCWarning(veltoLog) << "Velto" << host << ": empty frame ignored";
        return;
    }
    const unsigned char code = RxBufferRead8();
    int needed = 0;
    switch (code) {
    case codeStatus:
    case codeConfiguration:
    case codeLivetimes:
        needed = answerPayloadSize;
        break;
    default:
        // The clock answer and unknown codes are not evaluated.
        return;
    }
    // A short answer would be completed with bytes an earlier frame left in the buffer.
    if (rxPayloadLen < needed) {
        qCWarning(veltoLog).noquote()
                << "Velto" << host << ": answer 0x" + QString::number(code, 16) << "truncated to"
                << rxPayloadLen << "bytes, ignored";
        return;
    }
    if (code == codeStatus)
        parseStatus();
    else if (code == codeConfiguration)
        parseConfiguration();
    else
        parseLivetimes();
}

// The read calls advance through the buffer, so their order is the layout of the answer. The rx
// copies are kept because the live words are zeroed in each polling round.
void Velto::parseStatus()
{
    statusWord = RxBufferRead32();
    rxStatusWord = statusWord;
    errorWord = RxBufferRead32();
    rxErrorWord = errorWord;
    timeToEnd = RxBufferRead16();
    rf = RxBufferRead8();
    amp = RxBufferRead8();
    rxRf = rf;
    rxAmp = amp;
    qCDebug(veltoLog).noquote() << "status:" << Qt::hex << statusWord << errorWord << Qt::dec
                                << timeToEnd << rf << amp;
    statusUpdated = true;
    // Status answers are what keeps the watchdog from expiring while the device is polled.
    WDLinkReset();
    noteStatus();
}

void Velto::noteStatus()
{
    statusFresh = true;
    // Set in both directions, unlike in setAnnouncedStatus: this is an answer over the device's
    // own link, so it may also say that transmission has ended.
    deviceOnAir = (statusWord & transmissionBits) != 0;
    // A start of ours that has its HV is followed while it warms up, so that HV lost before
    // the oscillator runs ends the run too, rather than leaving it waiting for ever.
    const bool warming = machineState == M_MACHINE_WARMING || machineState == M_MACHINE_WARMING2;
    if (warming && (statusWord & statusHv))
        airWatched = true;
    // Seen at once, not at the next on-air poll, so that the run ends promptly.
    if (airWatched && !(statusWord & statusHv))
        noteOffAir();
}

void Velto::parseConfiguration()
{
    firmwareVersion = RxBufferRead32();
    buildTime = RxBufferRead32();
    serialNumber = RxBufferRead32();
    addToLog(QStringLiteral("SN:") + getSernumText() + QStringLiteral(" compiled:")
             + getFwCompiledText() + QStringLiteral(" version:") + QString::number(firmwareVersion));
    configUpdated = true;
}

void Velto::parseLivetimes()
{
    livetimeUpdated = true;
    uptime = RxBufferRead32();
    tubeTime = RxBufferRead32();
    lampTime = RxBufferRead32();
    addToLog(QStringLiteral("Livetime tube:") + getTubeLivetimeText() + QStringLiteral(" lamp:")
             + getLampLivetimeText() + QStringLiteral(" uptime:") + getMachineUptimeText());
}

// Freezes the values together with the machine state, so that the texts built from them belong to
// one moment. Without a new status the earlier snapshot stays as it was.
bool Velto::testStatusUpdated()
{
    if (!statusUpdated)
        return false;
    statusUpdated = false;
    snapshotStatus = statusWord;
    snapshotError = errorWord;
    snapshotTimeToEnd = timeToEnd;
    snapshotRf = rf;
    snapshotAmp = amp;
    snapshotState = machineState;
    return true;
}

// Judged by the state at the last snapshot, not by the current one; a snapshot taken during
// M_MACHINE_ON_AIR_PRESET_LF counts as not transmitting.
bool Velto::checkTransmitting() const
{
    return snapshotState == M_MACHINE_ON_AIR_STATUS || snapshotState == M_MACHINE_ON_AIR_STATUS2;
}

QString Velto::getStatusText() const
{
    if (!connected || connecting)
        return QStringLiteral("Disconnected");
    switch (M_STATE(snapshotState)) { // no default: -Wswitch names a state that was missed
    case M_IDLE:
    case M_PING:
    case M_PING_STARTED:
        return QStringLiteral("Disconnected");
    case M_MACHINE_CONNECT:
    case M_MACHINE_CONNECTED:
    case M_MACHINE_GET_CONFIG:
    case M_MACHINE_GET_RTC1:
    case M_MACHINE_SET_RTC:
    case M_MACHINE_GET_RTC2:
    case M_MACHINE_SET_LF:
    case M_MACHINE_SET_TRANS_TIME:
        return QStringLiteral("Connecting");
    case M_MACHINE_GET_STATUS:
    case M_MACHINE_COMMAND_BRING_UP:
        return QStringLiteral("Ready");
    case M_MACHINE_WARMING:
    case M_MACHINE_WARMING2:
    case M_MACHINE_ON_AIR_PRESET_TIME:
    case M_MACHINE_ON_AIR_PRESET_LF:
    case M_MACHINE_COMMAND_START_TRANSMIT:
        return QStringLiteral("Warming");
    case M_MACHINE_ON_AIR_STATUS:
    case M_MACHINE_ON_AIR_STATUS2:
        return QStringLiteral("Transmitting");
    case M_MACHINE_COMMAND_STOP_TRANSMIT:
        return QStringLiteral("Stop");
    case M_MACHINE_DISCONNECT:
    case M_MACHINE_DISCONNECT2:
        return QStringLiteral("Disconnecting");
    case M_PING_FINISH:
    case M_MACHINE_RECONNECT_DISCONNECT:
    case M_MACHINE_RECONNECT:
    case M_MACHINE_RECONNECTED:
    case M_MACHINE_GET_LIVETIME:
    case M_MACHINE_DELAYLED_DISCONNECT:
        break;
    }
    // A state without a text of its own shows as its number and the status bits.
    return QString::number(snapshotState) + QString::number(snapshotStatus, 2);
}

// Minutes are not folded into hours and seconds are padded: 125 gives "2:05" and 3600 gives
// "60:00".
QString Velto::getTimeToEndText() const
{
    return QStringLiteral("%1:%2")
            .arg(snapshotTimeToEnd / 60)
            .arg(snapshotTimeToEnd % 60, 2, 10, QLatin1Char('0'));
}

// Hexadecimal without a prefix, so an error word of 4096 reads "1000".
QString Velto::getErrorText() const
{
    return QString::number(snapshotError, 16);
}

// An error hides the status: its bits are written only when the error word is 0.
QString Velto::statusToText(int status, int error)
{
    if (error != 0)
        return bitsToText("Error:", (unsigned int)error, errorTexts);
    return bitsToText("Status:", (unsigned int)status, statusTexts);
}

// Reports each update once: reading the flag clears it.
bool Velto::testConfigUpdated()
{
    return std::exchange(configUpdated, false);
}

// buildTime is taken as seconds since the Unix epoch. Before a configuration answer it is 0 and
// shows as the epoch in local time.
QString Velto::getFwCompiledText() const
{
    return QDateTime::fromSecsSinceEpoch(buildTime).toLocalTime().toString(
            QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

bool Velto::testLivetimeUpdated()
{
    return std::exchange(livetimeUpdated, false);
}

QString Velto::getTubeLivetimeText() const
{
    return secondsAsTimeOfDay(tubeTime);
}

QString Velto::getLampLivetimeText() const
{
    return secondsAsTimeOfDay(lampTime);
}

QString Velto::getMachineUptimeText() const
{
    return secondsAsTimeOfDay(uptime);
}

// Writes the positions of the set bits, counted from 1, as two digits without a separator: 5 has
// bits 0 and 2 set and prints "0103". Bits above 16 are not looked at.
void Velto::print_bin32(unsigned int v)
{
    QTextStream out(stdout);
    for (int bit = 0; bit <= 16; ++bit) {
        if (v & (1u << bit))
            out << QString::asprintf("%02i", bit + 1);
    }
}
