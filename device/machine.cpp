#include "machine.h"

#include "registrylog.h"
#include "storefile.h"

#include <QStringList>

#include <atomic>

namespace {

// A device counts as responsive for this long after it was last heard.
constexpr int responsiveSeconds = 30;

// Splits an address text into exactly size parts, each a byte that parseByte reads (-1 when
// it does not parse); false at the first part that fails, so nothing is stored.
template<typename ByteParser>
bool parseAddress(const QString &text, QChar separator, int size, int *values, ByteParser parseByte)
{
    // split keeps empty parts, so "1..2.3" passes the count of four and fails at its empty second
    // part.
    const QStringList texts = text.split(separator);
    if (texts.size() != size)
        return false;
    for (int index = 0; index < size; ++index) {
        // On failure values may already be partly filled, so callers pass a local array and copy
        // it into the record only on true.
        values[index] = parseByte(texts.at(index));
        if (values[index] < 0 || values[index] > 255)
            return false;
    }
    return true;
}

} // namespace

quint64 Machine::newRecordId()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

void Machine::create()
{
    workList.initBase(QString());
    socketStatus = 0;
    machineStatus = 0;
    machineError = 0;
    statusUpdated = false;
    statusChanged = false;
    // These setters raise statusUpdated again after the reset above, and statusChanged where a
    // value differs, so statusUpdated is set when create() returns.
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
    // -1 stands for no slot, as in leaveIndexTable.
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
    // text is shared by the keys below and used only where readString reports success, so one
    // key's value does not slip into the next field.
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
    // The deadline is worked out from the stored time, so a record last heard more than about 30
    // seconds ago loads as unresponsive.
    if (StoreFile::readString(json, QStringLiteral("LastConnected"), text))
        setLastConnectedText(text);
    const QJsonValue logs = json.value(QStringLiteral("logs"));
    if (logs.isObject())
        deviceLog.read(logs.toObject());
}

// The mask, the master address and the announced status are not saved; after a load they hold the
// defaults from create().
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

// Raises the flags, whereas setSNText stores into the same field without them.
void Machine::setNameText(const QString &text)
{
    change(serial, text);
}

void Machine::setNiNameText(const QString &text)
{
    change(niName, text);
}

// A code without a name does not survive saving: 6 is written as "Unknown" and read back as 0.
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

// Stores directly, so unlike setType it raises no flags.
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
    int values[4];
    const auto parseDecimal = [](const QString &part) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        return ok ? value : -1;
    };
    if (parseAddress(text, QLatin1Char('.'), 4, values, parseDecimal))
        storeParts(parts, values, 4);
}

QString Machine::getMACText() const
{
    // Two lower-case hexadecimal digits per byte, padded with zero: 10 becomes "0a".
    QStringList texts;
    for (const int byte : mac)
        texts.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')));
    return texts.join(QLatin1Char(':'));
}

void Machine::setMACText(const QString &text)
{
    int values[6];
    // Failure is returned as -1 because parseAddress recognises it only by the range of the value.
    const auto parseHexadecimal = [](const QString &part) {
        bool ok = false;
        const uint value = part.toLatin1().toUInt(&ok, 16);
        return ok && value <= 255 ? int(value) : -1;
    };
    // Goes through storeParts and so raises the flags, which setMACBuf does not.
    if (parseAddress(text, QLatin1Char(':'), 6, values, parseHexadecimal))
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
    // Writes straight into port, so the flags that setPortInt raises stay as they are.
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

// Shares the field with setMachineErrorInt and replaces a detailed code: with 5 stored, true
// leaves 1 and false leaves 0.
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
    // Any number but zero switches it on, so "2" counts as on; text that is no number keeps the
    // present setting.
    if (ok)
        setAutoconnect(number != 0);
    qCDebug(registryLog).noquote() << "autoconnect" << text << autoconnect << "ok" << ok;
}

void Machine::setLastConnected()
{
    lastConnected = QDateTime::currentDateTime();
    // Based on the same clock reading as lastConnected, so the two times lie exactly 30 seconds
    // apart.
    responsiveUntil = lastConnected.addSecs(responsiveSeconds);
}

QString Machine::getLastConnectedText() const
{
    return StoreFile::stampText(lastConnected, StoreFile::machineStampFormat);
}

void Machine::setLastConnectedText(const QString &text)
{
    // Text that does not match the format makes both times invalid.
    lastConnected = QDateTime::fromString(text, StoreFile::machineStampFormat);
    responsiveUntil = lastConnected.isValid() ? lastConnected.addSecs(responsiveSeconds)
                                              : QDateTime();
}

// secsTo counts whole seconds and drops the fraction. For a device heard at 12:00:00 the deadline
// is 12:00:30: at that moment the result is 0 and it still counts, at 12:00:31 it is -1 and it
// does not.
bool Machine::testResponsive() const
{
    // An unset deadline gives 0 seconds, so such a record counts as responsive.
    return QDateTime::currentDateTime().secsTo(responsiveUntil) >= 0;
}

// The first match wins. Silence comes first because the announced flags say nothing current about
// a device no longer heard, and a set bootloader flag hides the ready flag.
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

// Returns the offset behind the field even when nothing was stored, so calls can be chained:
// offset 10 and size 4 give 14. In a 12-byte array, 8 is the last offset at which four bytes fit.
int Machine::setBytes(int *parts, int size, const QByteArray &bytes, int offset, bool withFlags)
{
    // A short array changes nothing rather than being read past its end.
    if (offset < 0 || offset > bytes.size() - size)
        return offset + size;
    for (int index = 0; index < size; ++index) {
        // The cast keeps bytes above 127 positive where char is signed: 0xA9 becomes 169 rather
        // than -87.
        const int value = quint8(bytes.at(offset + index));
        if (withFlags)
            change(parts[index], value);
        else
            parts[index] = value;
    }
    return offset + size;
}

QString Machine::ipText(const int *parts)
{
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}
