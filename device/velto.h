#pragma once

#include "link.h"

#include <QString>

#include <utility>

class Logs;

// The fixed numbers matter: the status texts map them. Any int converts, so that a stored state
// outside these still reaches the status text's fallback.
enum M_STATE : int {
    M_IDLE = 0,
    M_PING = 1,
    M_PING_STARTED = 2,
    M_PING_FINISH = 3,
    M_MACHINE_CONNECT = 4,
    M_MACHINE_CONNECTED = 5,
    M_MACHINE_RECONNECT_DISCONNECT = 6,
    M_MACHINE_RECONNECT = 7,
    M_MACHINE_RECONNECTED = 8,
    M_MACHINE_GET_CONFIG = 9,
    M_MACHINE_GET_RTC1 = 10,
    M_MACHINE_SET_RTC = 11,
    M_MACHINE_GET_RTC2 = 12,
    M_MACHINE_GET_LIVETIME = 13,
    M_MACHINE_SET_LF = 14,
    M_MACHINE_SET_TRANS_TIME = 15,
    M_MACHINE_GET_STATUS = 16,
    M_MACHINE_WARMING = 17,
    M_MACHINE_WARMING2 = 18,
    M_MACHINE_ON_AIR_PRESET_TIME = 19,
    M_MACHINE_ON_AIR_PRESET_LF = 20,
    M_MACHINE_ON_AIR_STATUS = 21,
    M_MACHINE_ON_AIR_STATUS2 = 22,
    M_MACHINE_COMMAND_BRING_UP = 23,
    M_MACHINE_COMMAND_START_TRANSMIT = 24,
    M_MACHINE_COMMAND_STOP_TRANSMIT = 25,
    M_MACHINE_DISCONNECT = 26,
    M_MACHINE_DISCONNECT2 = 27,
    M_MACHINE_DELAYLED_DISCONNECT = 28
};

// The device protocol object of one slot: pings, connects, configures and polls one Velto
// device, starts and stops its transmission, hands it the LF of a running work list and
// writes each step into the device's log. pollMState100ms is the device tick (every 25 ms);
// every delay counts these ticks. A delay of n armed while the tick runs fires n - 1 ticks
// later, one armed between ticks n ticks later.
class Velto : public Link
{
public:
    // Status word bits that the protocol acts on.
    static constexpr unsigned int statusStandBy = 1u << 0;
    static constexpr unsigned int statusHv = 1u << 3;
    static constexpr unsigned int statusOsc = 1u << 4;
    static constexpr int watchdogLimit = 150;
    static constexpr int maxTransmitTime = 65535;

    explicit Velto(QObject *parent = nullptr);
    ~Velto() override;

    void setLogs(Logs *log);
    void addToLog(const QString &text);
    void setTCPIP(const QString &ip, const int &port);
    void setAutoConnect(bool on);
    // Also taken while the link is still being closed, and served once it is.
    void setConnect();
    // Also withdraws a connect request that still waits for a good ping, and a start.
    void setDisconnect();
    // A Connect not served yet: it waits for a good ping, however long that takes.
    bool connectPending() const { return connectRequest; }
    // Forgets a Connect that still waits for a good ping, sending nothing.
    void withdrawConnect() { connectRequest = false; }
    bool getConnected() const { return connected; }
    void setNFFrequency(const float &lf);
    // A start belongs to the run that asked for it: a later stop, a disconnect, the watchdog,
    // a new connection and the sequencer going idle withdraw it.
    void setStartTransmit();
    void withdrawStartTransmit() { startRequest = false; }
    // A stop withdraws the start asked for before it, and is kept until the device has it: over
    // a lost link it is sent once the device, linked again, reports itself on air.
    void setStopTransmit();
    void setTransmit() { }
    // A stop asked for that has not reached the device yet.
    bool stopPending() const { return stopRequest || stopOwed; }
    // The device transmits or warms up, as far as this object knows: from what it was sent,
    // its status answers and its announcement.
    bool knownOnAir() const { return deviceOnAir; }
    // Sends the stop command at once, from whatever state, when the link is up, and withdraws
    // the start; for the window when it stops following the run. False when the link is down:
    // the stop is then kept as a stop asked for.
    bool stopTransmitNow();
    // The status word that the device's announcement carries. A device that says it transmits
    // is not retuned by the next connection set-up.
    void setAnnouncedStatus(unsigned int status);
    // The device left the air while a transmission was followed, with no stop of ours asked
    // for: its HV is gone. Raised once per transmission; the sequencer takes it.
    bool testLeftAirUnasked() { return std::exchange(leftAirUnasked, false); }
    // The slot is bound to another record: nothing asked for, or known of, the old device is
    // kept.
    void forgetDevice();

    void pollMState100ms();
    void MSetState(M_STATE s);
    void M_PrintState(M_STATE s) const;
    void MSetStateDelay(M_STATE s, int n);
    void WDLinkReset() { watchdogTicks = watchdogLimit; }
    void WDStop() { watchdogTicks = 0; }
    int getMachineState() const { return machineState; }
    void clearParamBeforeConnecting();

    bool SendPacketRequest(unsigned char what);
    bool SendPacketCommand(unsigned char command);
    bool SendPacketRTC();
    bool SendPacketTransTime(unsigned short seconds);
    bool SendPacketTransLFOld(unsigned int lf);

    // Receive side: answers, status snapshot and texts.
    void PharseTCPRxd();
    bool testStatusUpdated();
    bool checkTransmitting() const;
    QString getStatusText() const;
    QString getTimeToEndText() const;
    int getTimeToEndInt() const { return snapshotTimeToEnd; }
    unsigned int getStatus() const { return snapshotStatus; }
    unsigned int getError() const { return snapshotError; }
    QString getErrorText() const;
    QString getRfText() const { return QString::number(snapshotRf); }
    QString getAmpText() const { return QString::number(snapshotAmp); }
    static QString statusToText(int status, int error);
    bool testConfigUpdated();
    QString getSernumText() const { return QString::number(serialNumber); }
    QString getFwVersionText() const { return QString::number(firmwareVersion); }
    QString getFwCompiledText() const;
    bool testLivetimeUpdated();
    QString getTubeLivetimeText() const;
    QString getLampLivetimeText() const;
    QString getMachineUptimeText() const;
    bool getPingStatus() const { return pingOk; }
    static void print_bin32(unsigned int v);

    // The event flags: each test returns its flag and clears it.
    bool testFlagStatusLostConnection() { return std::exchange(eventLostConnection, false); }
    bool testFlagSatusTryConnect() { return std::exchange(eventTryConnect, false); }
    bool testFlagSatusConnecting() { return std::exchange(eventConnecting, false); }
    bool testFlagSatusConnected() { return std::exchange(eventConnected, false); }
    bool testFlagSatusReady() { return std::exchange(eventReady, false); }
    bool testFlagSatusWarming() { return std::exchange(eventWarming, false); }
    bool testFlagSatusTuning() { return std::exchange(eventTuning, false); }
    bool testFlagSatusOnAir() { return std::exchange(eventOnAir, false); }
    bool testFlagSatusCooling() { return std::exchange(eventCooling, false); }
    bool testFlagSatusError() { return std::exchange(eventError, false); }
    bool testFlagStatusDisconnected() { return std::exchange(eventLinkDisconnected, false); }
    void setFlagStatusLostConnection() { eventLostConnection = true; }
    void setFlagSatusTryConnect() { eventTryConnect = true; }
    void setFlagSatusConnecting() { eventConnecting = true; }
    void setFlagSatusConnected() { eventConnected = true; }
    void setFlagSatusReady() { eventReady = true; }
    void setFlagSatusWarming() { eventWarming = true; }
    void setFlagSatusTuning() { eventTuning = true; }
    void setFlagSatusOnAir() { eventOnAir = true; }
    void setFlagSatusCooling() { eventCooling = true; }
    void setFlagSatusError() { eventError = true; }

    // The window reads these directly.
    using Link::tcpConnected;
    bool connecting = false;
    bool connected = false;
    // Total time of the run in seconds, written by the sequencer.
    int presetTime = 120;

protected:
    // Parses the one frame in rxBytes and rxLen.
    void parseFrame();
    void parseStatus();
    void parseConfiguration();
    void parseLivetimes();
    void logStatusChange();
    void logLevelChange();
    void servePingVerdict();
    void serveConnectRequest();
    bool serveDisconnectRequest();
    void serveSocketEvents();
    void stepDelay();
    enum class StopRoute { Now, SentByDisconnect, Held };
    StopRoute stopRoute() const;
    bool serveStop();
    bool stopArmed() const;
    bool armOwedStop();
    // The states in which the set-up is over and the device is polled or transmits.
    bool polling() const;
    // The states from the socket's connection to status polling.
    bool settingUp() const;
    // The disconnect's own states, which write the stop command and close the link.
    bool disconnecting() const;
    // A link that a disconnect or a new address is closing.
    bool linkClosing() const;
    void noteStatus();
    void noteOffAir();
    void stepWatchdog();
    void connectNow();
    void sendTransmitTime();

    Logs *deviceLog = nullptr;
    int watchdogTicks = 0;
    int machineState = M_IDLE;
    int pendingState = M_IDLE;
    int delayTicks = 0;
    unsigned int statusWord = 0;
    unsigned int rxStatusWord = 0;
    unsigned int loggedStatusWord = 0;
    unsigned int errorWord = 0;
    unsigned int rxErrorWord = 0;
    unsigned int loggedErrorWord = 0;
    int rxRf = 0;
    int loggedRf = 0;
    int rxAmp = 0;
    int loggedAmp = 0;
    unsigned short timeToEnd = 0;
    unsigned char rf = 0;
    unsigned char amp = 0;
    unsigned int snapshotStatus = 0;
    unsigned int snapshotError = 0;
    unsigned short snapshotTimeToEnd = 0;
    unsigned char snapshotRf = 0;
    unsigned char snapshotAmp = 0;
    int snapshotState = M_IDLE;
    int requestedLf = 12345;
    int lfInUse = 10000; // the LF last sent to the device
    bool startRequest = false;
    bool stopRequest = false;
    bool statusUpdated = false;
    unsigned int firmwareVersion = 0;
    unsigned int buildTime = 0;
    unsigned int serialNumber = 0;
    bool configUpdated = false;
    unsigned int uptime = 0;
    unsigned int tubeTime = 0;
    unsigned int lampTime = 0;
    bool livetimeUpdated = false;
    bool eventLostConnection = false;
    bool eventTryConnect = false;
    bool eventConnecting = false;
    bool eventConnected = false;
    bool eventReady = false;
    bool eventWarming = false;
    bool eventTuning = false;
    bool eventOnAir = false;
    bool eventCooling = false;
    bool eventError = false;
    bool eventLinkDisconnected = false;
    bool autoConnect = false;
    // Requests and knowledge beyond the protocol's own fields.
    bool stopOwed = false;    // a stop asked for has not been written to the device yet
    bool statusFresh = false; // a status answer came on this link since it connected or since
                              // the last stop command
    bool deviceOnAir = false; // the device transmits or warms up, as far as this object knows
    bool lfKnown = false;     // lfInUse was written to the device over this link
    bool airWatched = false;  // a transmission of ours is on air or warms up, and followed
    bool leftAirUnasked = false;
    bool disconnectStopWritten = false; // the disconnect under way wrote its stop command
};
