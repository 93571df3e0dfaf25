#pragma once

#include "database.h"
#include "machine.h"

#include <QString>

// The registry of known devices ("machines.dat"). Its name of a record is the nickname; the
// container's filter and lookup use the record's own name, the serial number.
class Machines : public DataBase<Machine>
{
public:
    Machines();

    void initBase(const QString &folder);
    bool readBase();
    // The records of the object of "machines.dat", the first ones numbered by their position.
    void readBaseMem(const QJsonObject &json);
    bool saveBase() const;

    // Adds a default record at the front, dropping the last one when slotCount records are held,
    // and gives it the lowest free slot.
    bool create(int slotCount);
    bool registerIndexTable(int slotCount);
    // Copies what an announcement says about the device into the current record.
    void setMachine(bool isNew, const Machine &received);
    Work *getWork(int row);
    Logs *getLogs();

    QString fileName;

    QString getSNText() const { return currentValue<QString>(&Machine::getSNText); }
    void setSNText(const QString &text) { setCurrent(&Machine::setSNText, text); }
    QString getNameText() const { return currentValue<QString>(&Machine::getNiNameText); }
    void setNameText(const QString &text) { setCurrent(&Machine::setNiNameText, text); }
    QString getTypeText() const { return currentValue<QString>(&Machine::getTypeText); }
    void setTypeText(const QString &text) { setCurrent(&Machine::setTypeText, text); }
    int getType() const { return currentValue<int>(&Machine::getType); }
    QString getIPText() const { return currentValue<QString>(&Machine::getIPText); }
    void setIPText(const QString &text) { setCurrent(&Machine::setIPText, text); }
    QString getSelectedIPText() const { return currentValue<QString>(&Machine::getSelectedIPText); }
    void setSelectedIPText(const QString &text) { setCurrent(&Machine::setSelectedIPText, text); }
    QString getMaskText() const { return currentValue<QString>(&Machine::getMaskText); }
    void setMaskText(const QString &text) { setCurrent(&Machine::setMaskText, text); }
    QString getMasterIPText() const { return currentValue<QString>(&Machine::getMasterIPText); }
    void setMasterIPText(const QString &text) { setCurrent(&Machine::setMasterIPText, text); }
    QString getMACText() const { return currentValue<QString>(&Machine::getMACText); }
    void setMACText(const QString &text) { setCurrent(&Machine::setMACText, text); }
    QString getPortText() const { return currentValue<QString>(&Machine::getPortText); }
    void setPortText(const QString &text) { setCurrent(&Machine::setPortText, text); }
    int getPortInt() const { return currentValue<int>(&Machine::getPortInt); }
    bool getAutoconnect() const { return currentValue<bool>(&Machine::getAutoconnect); }
    void setAutoconnect(bool flag) { setCurrent(&Machine::setAutoconnect, flag); }
    QString getAutoconnectText() const
    {
        return currentValue<QString>(&Machine::getAutoconnectText);
    }
    void setAutoconnectText(const QString &text) { setCurrent(&Machine::setAutoconnectText, text); }
    QString getLastConnectedText() const
    {
        return currentValue<QString>(&Machine::getLastConnectedText);
    }
    void setLastConnectedText(const QString &text)
    {
        setCurrent(&Machine::setLastConnectedText, text);
    }
    void setLastConnected();
    bool testResponsive() const { return currentValue<bool>(&Machine::testResponsive); }
    QString getStatusText() const { return currentValue<QString>(&Machine::getStatusText); }
    bool getStatusBootloader() const { return currentValue<bool>(&Machine::getStatusBootloader); }
    void setStatusBootloader(const bool &flag) { setCurrent(&Machine::setStatusBootloader, flag); }
    bool getStatusReadyForConnect() const
    {
        return currentValue<bool>(&Machine::getStatusReadyForConnect);
    }
    void setStatusReadyForConnect(const bool &flag)
    {
        setCurrent(&Machine::setStatusReadyForConnect, flag);
    }
    bool getStatusConnected() const { return currentValue<bool>(&Machine::getStatusConnected); }
    void setStatusConnected(const bool &flag) { setCurrent(&Machine::setStatusConnected, flag); }
    bool getStatusError() const { return currentValue<bool>(&Machine::getStatusError); }
    void setStatusError(const bool &flag) { setCurrent(&Machine::setStatusError, flag); }
    int getSocketStatusInt() const { return currentValue<int>(&Machine::getSocketStatusInt); }
    void setSocketStatusInt(int value) { setCurrent(&Machine::setSocketStatusInt, value); }
    quint32 getMachineStatusInt() const
    {
        return currentValue<quint32>(&Machine::getMachineStatusInt);
    }
    void setMachineStatusInt(quint32 value) { setCurrent(&Machine::setMachineStatusInt, value); }
    quint32 getMachineErrorInt() const
    {
        return currentValue<quint32>(&Machine::getMachineErrorInt);
    }
    void setMachineErrorInt(quint32 value) { setCurrent(&Machine::setMachineErrorInt, value); }
    bool getStatusUpdated() const { return currentValue<bool>(&Machine::getStatusUpdated); }
    void clearStatusUpdated();
    bool getStatusChanged() const { return currentValue<bool>(&Machine::getStatusChanged); }
    void clearStatusChanged();
    // 0 without a current record: callers select a record and test the cursor first.
    int getIndexTable() const { return currentValue<int>(&Machine::getIndexTable); }

private:
    // Slot indices of the records read from the file: their list positions, for the first ten.
    static constexpr int numberedRecords = 10;
    // How many records the search for a free slot examines.
    static constexpr int examinedRecords = 100;
};
