/*
 * Holds the application's settings and moves them between memory and a settings file in the data
 * folder. init() sets the folders and the file's path, so it has to run before readSettings() or
 * saveSettings(). Those two handle the file, while read() and write() only convert between the
 * fields and a JSON object. The folder getters try to create their folder on each call.
 */
#include "settings.h"

#include "codes.h"
#include "recordslog.h"
#include "storefile.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString geometryKey = QStringLiteral("geometry");
const QString machineIPKey = QStringLiteral("machineIP");
const QString autoconnectKey = QStringLiteral("machineAutoconnect");
const QString presetsKey = QStringLiteral("presetsGenuine");
const QString programsKey = QStringLiteral("programsGenuine");
const QString operatorKey = QStringLiteral("operator");

// An empty path creates nothing. mkpath() also succeeds for a folder that exists, so repeated
// calls do no harm.
QString madeFolder(const QString &folder)
{
    // A folder that cannot be made is passed on; the file operation then reports it.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

} // namespace

Settings::Settings(QObject *parent) : QObject(parent) { }

void Settings::init(const QString &fileName)
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Each folder ends with a separator because file names are appended directly: "a.dat" becomes
    // ".../data/a.dat".
    dataFolder = appData + QStringLiteral("/data/");
    externFolder = appData + QStringLiteral("/ext/");
    backupFolder = appData + QStringLiteral("/backup/");
    exportFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            + QStringLiteral("/Quorimatics/export/");
    // Using the getter creates the data folder before the first save needs it.
    settingsPath = getDataFolder() + fileName;
}

bool Settings::readSettings()
{
    qCDebug(recordsLog).noquote() << "readSettings" << settingsPath;
    QJsonObject json;
    const bool opened = StoreFile::readFile(settingsPath, json);
    if (opened)
        read(json);
    // Done even when the file could not be opened, so the operator has a name on a first start
    // too. A name of spaces alone counts as empty.
    if (operatorRecord.getNameText().trimmed().isEmpty())
        operatorRecord.setNameText(QStringLiteral("noname"));
    return opened;
}

bool Settings::saveSettings()
{
    qCDebug(recordsLog).noquote() << "saveSettings" << settingsPath;
    QJsonObject json;
    write(json);
    return StoreFile::writeFile(settingsPath, json);
}

bool Settings::write(QJsonObject &json) const
{
    json[geometryKey] = getGeometryText();
    json[machineIPKey] = machineIP;
    json[autoconnectKey] = StoreFile::flagText(machineAutoconnect);
    json[presetsKey] = getPresetsGenuineText();
    json[programsKey] = getProgramsGenuineText();
    // The operator gets a nested object, so its keys can't clash with those of the settings.
    QJsonObject operatorObject;
    operatorRecord.write(operatorObject);
    json[operatorKey] = operatorObject;
    return true;
}

bool Settings::read(const QJsonObject &json)
{
    QString text;
    if (StoreFile::readString(json, geometryKey, text))
        setGeometryText(text);
    StoreFile::readText(json, machineIPKey, machineIP);
    if (StoreFile::readString(json, autoconnectKey, text)) {
        int value = 0;
        // A nonzero number turns it on, so "2" does as well as "1". Text that is no number turns
        // it off, while a false result from readString() keeps the old value.
        machineAutoconnect = StoreFile::parseInt(text, value) && value != 0;
    }
    if (StoreFile::readString(json, presetsKey, text))
        setPresetsGenuineText(text);
    if (StoreFile::readString(json, programsKey, text))
        setProgramsGenuineText(text);
    const auto member = json.constFind(operatorKey);
    // A member that is not an object is skipped, and the operator record stays as it was.
    if (member != json.constEnd() && member->isObject())
        operatorRecord.read(member->toObject());
    return true;
}

QString Settings::getDataFolder() const
{
    return madeFolder(dataFolder);
}

QString Settings::getExportFolder() const
{
    return madeFolder(exportFolder);
}

QString Settings::getExternFolder() const
{
    return madeFolder(externFolder);
}

QString Settings::getBackupFolder() const
{
    return madeFolder(backupFolder);
}

QString Settings::getProgramsGenuineText() const
{
    return StoreFile::flagText(programsGenuine);
}

void Settings::setProgramsGenuineText(const QString &text)
{
    // Only the exact text "1" turns it on, unlike the autoconnect flag, which accepts other
    // nonzero numbers.
    programsGenuine = text == QLatin1String("1");
}

QString Settings::getPresetsGenuineText() const
{
    return StoreFile::intText(presetsGenuine);
}

void Settings::setPresetsGenuineText(const QString &text)
{
    // Unknown or empty text falls back to Client. The getter writes the value as a number, so the
    // PresetType values must agree with the texts tested here for a saved choice to come back.
    if (text == QLatin1String("2"))
        presetsGenuine = PresetType::Genuine;
    else if (text == QLatin1String("1"))
        presetsGenuine = PresetType::General;
    else
        presetsGenuine = PresetType::Client;
}

QString Settings::getGeometryText() const
{
    // Hex lets arbitrary bytes travel as text at twice the length: 0A FF becomes "0aff".
    return QString::fromLatin1(geometry.toHex());
}

void Settings::setGeometryText(const QString &text)
{
    // fromHex() skips characters that are not hex digits, so damaged text gives different bytes
    // and no error.
    geometry = QByteArray::fromHex(text.toLatin1());
}
