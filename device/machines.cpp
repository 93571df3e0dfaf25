/*
 * Keeps the device registry in memory and moves it between a JSON file and the record container of
 * the base class. Most of the work is done on the record under the cursor, so a caller selects a
 * record first; without one, updates do nothing and pointer getters return null. initBase has to
 * run before reading or saving, because it sets the path both use. Slots are given by list
 * position after a read and by a search for the lowest free one when a record is created.
 */
#include "machines.h"

#include "registrylog.h"
#include "storefile.h"

Machines::Machines()
{
    arrayKey = QStringLiteral("machines");
    version = QStringLiteral("1");
}

void Machines::initBase(const QString &folder)
{
    // The folder is joined as it stands, so it has to end with a separator.
    fileName = folder + QStringLiteral("machines.dat");
    count = 0;
    filterOn = 0;
    cursor = 0;
}

bool Machines::readBase()
{
    qCDebug(registryLog).noquote() << "readBase machines" << fileName;
    QJsonObject json;
    if (!StoreFile::readFile(fileName, json))
        return false;
    readBaseMem(json);
    return true;
}

void Machines::readBaseMem(const QJsonObject &json)
{
    readDB(json);
    // A record read from the file is served by the slot of its list position.
    for (cursor = 0; cursor < count && cursor < numberedRecords; ++cursor)
        items[cursor].registerIndexTable(cursor);
}

bool Machines::saveBase() const
{
    qCDebug(registryLog).noquote() << "saveBase machines" << fileName;
    QJsonObject json;
    writeDB(json);
    return StoreFile::writeFile(fileName, json);
}

bool Machines::create(int slotCount)
{
    if (slotCount >= 1 && count == slotCount) {
        // With slotCount 10 and 10 records held, index 9 goes and the count drops to 9 before the
        // new record is added.
        items.removeAt(slotCount - 1);
        --count;
    }
    // registerIndexTable numbers the record under the cursor, which has to be the new one at the
    // front.
    cursor = 0;
    createItem();
    registerIndexTable(slotCount);
    return true;
}

bool Machines::registerIndexTable(int slotCount)
{
    if (count == 0 || !hasCurrent())
        return false;
    const int examined = qMin(count, examinedRecords);
    // slotCount itself means that no free slot was found. With slots 0, 1 and 3 held and slotCount
    // 10, candidate 2 is the first one not held and ends the search.
    int slot = slotCount;
    for (int candidate = 0; candidate < slotCount && slot == slotCount; ++candidate) {
        bool held = false;
        for (int index = 0; index < examined && !held; ++index)
            held = items.at(index).getIndexTable() == candidate;
        // Past the examined records nothing is known, so no candidate counts as free.
        if (!held && examined == count)
            slot = candidate;
    }
    items[cursor].registerIndexTable(slot);
    return true;
}

void Machines::setMachine(bool isNew, const Machine &received)
{
    if (!hasCurrent())
        return;
    Machine &machine = items[cursor];
    machine.setStatusBootloader(received.getStatusBootloader());
    machine.setStatusConnected(received.getStatusConnected());
    machine.setStatusReadyForConnect(received.getStatusReadyForConnect());
    // The registry keeps only whether the device reports an error.
    machine.setStatusError(received.getMachineErrorInt() != 0);
    machine.setIPText(received.getIPText());
    machine.setMaskText(received.getMaskText());
    machine.setPortText(received.getPortText());
    machine.setMACText(received.getMACText());
    machine.setNameText(received.getNameText());
    // Only a new record takes its nickname and selected address from the announcement; for a known
    // device both are left alone here.
    if (isNew) {
        machine.setNiNameText(received.getSNText());
        machine.setSelectedIPText(received.getIPText());
    }
    machine.setType(received.getType());
    // Empty while no controller holds the device, which leaves the master address as it was.
    machine.setMasterIPText(received.getMasterIPText());
    machine.setSocketStatusInt(received.getSocketStatusInt());
    machine.setMachineStatusInt(received.getMachineStatusInt());
}

Work *Machines::getWork(int row)
{
    selectItem(row);
    return hasCurrent() ? items[cursor].getWork() : nullptr;
}

Logs *Machines::getLogs()
{
    return hasCurrent() ? items[cursor].getLogs() : nullptr;
}

void Machines::setLastConnected()
{
    if (hasCurrent())
        items[cursor].setLastConnected();
}

void Machines::clearStatusUpdated()
{
    if (hasCurrent())
        items[cursor].clearStatusUpdated();
}

void Machines::clearStatusChanged()
{
    if (hasCurrent())
        items[cursor].clearStatusChanged();
}
