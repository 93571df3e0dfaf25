#include "machine.h"

#include "storefile.h"

#include <QDebug>
#include <QStringList>

namespace {

// A device counts as responsive for this long after it was last heard.
constexpr int responsiveSeconds = 30;

} // namespace

void Machine::create()
{
    workList.initBase(QString());
    socketStatus = 0;
    machineStatus = 0;
    machineError = 0;
    statusUpdated = false;
    statusChanged = false;
    setStatusBootloader(false);
    setStatusReadyForConnect(false);
    setStatusConnected(false);
    setAutoconnect(false);
    serial = QStringLiteral("---");
    setType(0);
    convertIpText(masterIp, QStringLiteral("0.0.0.0"));
    convertIpText(ip, QStringLiteral("169.254.88.88"));
    convertIpText(selectedIp, QStringLiteral("169.254.88.88"));
    convertIpText(mask, QStringLiteral("255.255.0.0"));
    setPortInt(8888);
    setMACText(QStringLiteral("12:34:56:78:90:11"));
    indexTable = -1;
    lastConnected = QDateTime::currentDateTime();
    // A new record stays unresponsive until the device is heard.
    responsiveUntil = lastConnected.addSecs(-3);
}

void Machine::read(const QJsonObject &json)
{
    create();
    const QJsonValue work = json.value(QStringLiteral("Work"));
    if (work.isObject())
        workList.readBaseMem(work.toObject());
    QString text;
    if (StoreFile::readString(json, QStringLiteral("Machine"), text))
        setNiNameText(text);
    if (StoreFile::readString(json, QStringLiteral("Type"), text))
        setTypeText(text);
    StoreFile::readText(json, QStringLiteral("SerialNumber"), serial);
    if (StoreFile::readString(json, QStringLiteral("IP"), text))
        convertIpText(ip, text);
    if (StoreFile::readString(json, QStringLiteral("SIP"), text))
        convertIpText(selectedIp, text);
    StoreFile::readInt(json, QStringLiteral("Port"), port);
    if (StoreFile::readString(json, QStringLiteral("MAC"), text))
        setMACText(text);
    if (StoreFile::readString(json, QStringLiteral("Autoconnect"), text))
        setAutoconnectText(text);
    if (StoreFile::readString(json, QStringLiteral("LastConnected"), text))
        setLastConnectedText(text);
    const QJsonValue logs = json.value(QStringLiteral("logs"));
    if (logs.isObject())
        deviceLog.read(logs.toObject());
}

void Machine::write(QJsonObject &json) const
{
    QJsonObject work;
    workList.saveBaseMem(work);
    json[QStringLiteral("Work")] = work;
    json[QStringLiteral("Machine")] = niName;
    json[QStringLiteral("Type")] = getTypeText();
    json[QStringLiteral("SerialNumber")] = serial;
    json[QStringLiteral("IP")] = getIPText();
    json[QStringLiteral("SIP")] = getSelectedIPText();
    json[QStringLiteral("Port")] = getPortText();
    json[QStringLiteral("MAC")] = getMACText();
    json[QStringLiteral("Autoconnect")] = getAutoconnectText();
    json[QStringLiteral("LastConnected")] = getLastConnectedText();
    QJsonObject logs;
    deviceLog.write(logs);
    json[QStringLiteral("logs")] = logs;
}

void Machine::setNameText(const QString &text)
{
    change(serial, text);
}

void Machine::setNiNameText(const QString &text)
{
    change(niName, text);
}

QString Machine::getTypeText() const
{
    switch (type) {
    case TypeVelto:
        return QStringLiteral("Velto");
    case TypeVelto3:
        return QStringLiteral("Velto3");
    default:
        return QStringLiteral("Unknown");
    }
}

void Machine::setTypeText(const QString &text)
{
    if (text == QLatin1String("Velto"))
        type = TypeVelto;
    else if (text == QLatin1String("Velto3"))
        type = TypeVelto3;
    else
        type = 0;
}

void Machine::setType(const int &code)
{
    change(type, code);
}

QString Machine::getMasterIPText() const
{
    // No controller holds the device, so the announced master address means nothing.
    return socketStatus == 0 ? QString() : ipText(masterIp);
}

void Machine::convertIpText(int *parts, const QString &text)
{
    const QStringList texts = text.split(QLatin1Char('.'));
    if (texts.size() != 4)
        return;
    int values[4];
    for (int index = 0; index < 4; ++index) {
        bool ok = false;
        values[index] = texts.at(index).toInt(&ok, 10);
        if (!ok || values[index] < 0 || values[index] > 255)
            return;
    }
    storeParts(parts, values, 4);
}

QString Machine::getMACText() const
{
    QStringList texts;
    for (const int byte : mac)
        texts.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')));
    return texts.join(QLatin1Char(':'));
}

void Machine::setMACText(const QString &text)
{
    const QStringList texts = text.split(QLatin1Char(':'));
    if (texts.size() != 6)
        return;
    int values[6];
    for (int index = 0; index < 6; ++index) {
        bool ok = false;
        const uint value = texts.at(index).toLatin1().toUInt(&ok, 16);
        if (!ok || value > 255)
            return;
        values[index] = int(value);
    }
    storeParts(mac, values, 6);
}

void Machine::setPortInt(int value)
{
    change(port, value);
}

QString Machine::getPortText() const
{
    return StoreFile::intText(port);
}

void Machine::setPortText(const QString &text)
{
    StoreFile::parseInt(text, port);
}

void Machine::setStatusBootloader(const bool &flag)
{
    change(statusBootloader, flag);
}

void Machine::setStatusReadyForConnect(const bool &flag)
{
    change(statusReadyForConnect, flag);
}

void Machine::setStatusConnected(const bool &flag)
{
    change(statusConnected, flag);
}

void Machine::setSocketStatusInt(int value)
{
    change(socketStatus, value);
}

void Machine::setMachineStatusInt(quint32 value)
{
    change(machineStatus, value);
}

void Machine::setMachineErrorInt(quint32 value)
{
    change(machineError, value);
}

void Machine::setStatusError(const bool &flag)
{
    change(machineError, flag ? quint32(1) : quint32(0));
}

bool Machine::registerIndexTable(int slot)
{
    indexTable = slot;
    return true;
}

void Machine::setAutoconnect(bool flag)
{
    change(autoconnect, flag);
}

QString Machine::getAutoconnectText() const
{
    return StoreFile::flagText(autoconnect);
}

void Machine::setAutoconnectText(const QString &text)
{
    int number = 0;
    const bool ok = StoreFile::parseInt(text, number);
    if (ok)
        setAutoconnect(number != 0);
    qDebug().noquote() << "autoconnect" << text << autoconnect << "ok" << ok;
}

void Machine::setLastConnected()
{
    lastConnected = QDateTime::currentDateTime();
    responsiveUntil = lastConnected.addSecs(responsiveSeconds);
}

QString Machine::getLastConnectedText() const
{
    return StoreFile::stampText(lastConnected, StoreFile::machineStampFormat);
}

void Machine::setLastConnectedText(const QString &text)
{
    lastConnected = QDateTime::fromString(text, StoreFile::machineStampFormat);
    responsiveUntil = lastConnected.isValid() ? lastConnected.addSecs(responsiveSeconds)
                                              : QDateTime();
}

bool Machine::testResponsive() const
{
    // An unset deadline gives 0 seconds, so such a record counts as responsive.
    return QDateTime::currentDateTime().secsTo(responsiveUntil) >= 0;
}

QString Machine::getStatusText() const
{
    if (!testResponsive())
        return QStringLiteral("Unresponsive");
    if (statusBootloader)
        return QStringLiteral("Starting");
    if (statusReadyForConnect)
        return QStringLiteral("Ready to connect");
    return QStringLiteral("Occupied");
}

void Machine::storeParts(int *parts, const int *values, int size)
{
    for (int index = 0; index < size; ++index) {
        if (parts[index] != values[index]) {
            parts[index] = values[index];
            statusChanged = true;
        }
    }
    statusUpdated = true;
}

int Machine::setBytes(int *parts, int size, const QByteArray &bytes, int offset)
{
    // A short array changes nothing rather than being read past its end.
    if (offset < 0 || offset > bytes.size() - size)
        return offset + size;
    for (int index = 0; index < size; ++index)
        change(parts[index], int(quint8(bytes.at(offset + index))));
    return offset + size;
}

QString Machine::ipText(const int *parts)
{
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}
