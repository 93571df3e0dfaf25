#pragma once

#include "logs.h"
#include "work.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

// One Velto device: a record of the registry, and also the record into which the discovery
// listener decodes every announcement. A plain value class; copies carry the log and the
// work list.
//
// Setters marked "with flags" raise statusChanged when the value differs and statusUpdated on
// every call; texts that do not parse change nothing and raise nothing.
class Machine
{
public:
    enum : int { TypeVelto = 5, TypeVelto3 = 7 };

    Machine() = default;

    void create();
    void read(const QJsonObject &json);
    void write(QJsonObject &json) const;
    // Addresses into this record; valid until the list that holds it changes.
    Logs *getLogs() { return &deviceLog; }
    Work *getWork() { return &workList; }

    // Tells this record from every other while the program runs, whatever its serial (two
    // records may share one, and a configuration answer replaces it): new for each record made
    // or read, kept by its copies, never stored.
    quint64 getRecordId() const { return recordId; }

    // Identity. The serial number is the record's name, by which announcements are matched.
    QString getNameText() const { return serial; }
    void setNameText(const QString &text);
    QString getSNText() const { return serial; }
    void setSNText(const QString &text) { serial = text; }
    QString getNiNameText() const { return niName; }
    void setNiNameText(const QString &text);
    QString getTypeText() const;
    void setTypeText(const QString &text);
    int getType() const { return type; }
    void setType(const int &code);
    QString getVersionText() const { return QString(); }
    int getVersionInt() const { return 0; }
    void setVersionText(const QString &) { }
    void setVersionInt(const int &) { }

    // Addresses and port.
    QString getIPText() const { return ipText(ip); }
    void setIPText(const QString &text) { convertIpText(ip, text); }
    QString getSelectedIPText() const { return ipText(selectedIp); }
    void setSelectedIPText(const QString &text) { convertIpText(selectedIp, text); }
    QString getMaskText() const { return ipText(mask); }
    void setMaskText(const QString &text) { convertIpText(mask, text); }
    QString getMasterIPText() const;
    void setMasterIPText(const QString &text) { convertIpText(masterIp, text); }
    void convertIpText(int *parts, const QString &text);
    // The address setters raise the flags per byte; the MAC setter is a plain store.
    int setIPBuf(QByteArray &bytes, int offset) { return setBytes(ip, 4, bytes, offset, true); }
    int setMaskBuf(QByteArray &bytes, int offset) { return setBytes(mask, 4, bytes, offset, true); }
    int setMasterIPBuf(QByteArray &bytes, int offset)
    {
        return setBytes(masterIp, 4, bytes, offset, true);
    }
    int setMACBuf(QByteArray &bytes, int offset) { return setBytes(mac, 6, bytes, offset, false); }
    QString getMACText() const;
    void setMACText(const QString &text);
    int getPortInt() const { return port; }
    void setPortInt(int value);
    QString getPortText() const;
    void setPortText(const QString &text);
    int getMasterIPPortInt() const { return masterPort; }
    void setMasterIPPortInt(int value) { masterPort = value; }

    // Announced state.
    bool getStatusBootloader() const { return statusBootloader; }
    void setStatusBootloader(const bool &flag);
    bool getStatusReadyForConnect() const { return statusReadyForConnect; }
    void setStatusReadyForConnect(const bool &flag);
    bool getStatusConnected() const { return statusConnected; }
    void setStatusConnected(const bool &flag);
    int getSocketStatusInt() const { return socketStatus; }
    void setSocketStatusInt(int value);
    quint32 getMachineStatusInt() const { return machineStatus; }
    void setMachineStatusInt(quint32 value);
    quint32 getMachineErrorInt() const { return machineError; }
    void setMachineErrorInt(quint32 value);
    bool getStatusError() const { return machineError != 0; }
    void setStatusError(const bool &flag);
    bool getStatusUpdated() const { return statusUpdated; }
    void clearStatusUpdated() { statusUpdated = false; }
    bool getStatusChanged() const { return statusChanged; }
    void clearStatusChanged() { statusChanged = false; }

    // Slot, auto-connect and contact.
    int getIndexTable() const { return indexTable; }
    bool registerIndexTable(int slot);
    void leaveIndexTable() { indexTable = -1; }
    bool getAutoconnect() const { return autoconnect; }
    void setAutoconnect(bool flag);
    QString getAutoconnectText() const;
    void setAutoconnectText(const QString &text);
    void setLastConnected();
    QString getLastConnectedText() const;
    void setLastConnectedText(const QString &text);
    bool testResponsive() const;
    QString getStatusText() const;

private:
    template<typename Value>
    void change(Value &field, const Value &value)
    {
        if (field != value) {
            field = value;
            statusChanged = true;
        }
        statusUpdated = true;
    }
    void storeParts(int *parts, const int *values, int size);
    int setBytes(int *parts, int size, const QByteArray &bytes, int offset, bool withFlags);
    static QString ipText(const int *parts);
    static quint64 newRecordId();

    quint64 recordId = newRecordId();
    Logs deviceLog;
    Work workList;
    int ip[4] = {0, 0, 0, 0};
    int selectedIp[4] = {0, 0, 0, 0};
    int masterIp[4] = {0, 0, 0, 0};
    int indexTable = 0;
    int masterPort = 0;
    quint32 machineStatus = 0;
    quint32 machineError = 0;
    int socketStatus = 0;
    int mask[4] = {0, 0, 0, 0};
    int mac[6] = {0, 0, 0, 0, 0, 0};
    int port = 0;
    QString serial;
    QString niName;
    int type = 0;
    QDateTime lastConnected;
    QDateTime responsiveUntil;
    bool statusBootloader = false;
    bool statusReadyForConnect = false;
    bool statusConnected = false;
    bool autoconnect = false;
    bool statusUpdated = false;
    bool statusChanged = false;
};
