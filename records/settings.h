#pragma once

#include "operator.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QJsonObject;

// What the application keeps between runs beside the stores: the folders everything lives in,
// "settings.dat" with the window geometry and the page store choices, and the operator.
class Settings : public QObject
{
    Q_OBJECT

public:
    explicit Settings(QObject *parent = nullptr);

    void init(const QString &fileName);
    bool readSettings();
    bool saveSettings();
    bool write(QJsonObject &json) const;
    bool read(const QJsonObject &json);
    void create() { }

    // Each makes its folder, with any missing parents, before returning it.
    QString getDataFolder() const;
    QString getExportFolder() const;
    QString getExternFolder() const;
    QString getBackupFolder() const;

    bool getProgramsGenuine() const { return programsGenuine; }
    void setProgramsGenuine(bool value) { programsGenuine = value; }
    QString getProgramsGenuineText() const;
    void setProgramsGenuineText(const QString &text);
    int getPresetsGenuine() const { return presetsGenuine; }
    void setPresetsGenuine(int value) { presetsGenuine = value; }
    QString getPresetsGenuineText() const;
    void setPresetsGenuineText(const QString &text);

    QByteArray getGeometry() const { return geometry; }
    void setGeometry(const QByteArray &bytes) { geometry = bytes; }
    QString getGeometryText() const;
    void setGeometryText(const QString &text);

    QString getMachineIP() const { return machineIP; }
    void setMachineIP(const QString &text) { machineIP = text; }
    bool getMachineAutoconnect() const { return machineAutoconnect; }
    void setMachineAutoconnect(bool value) { machineAutoconnect = value; }

    User operatorRecord;

private:
    QString settingsPath;
    QByteArray geometry;
    QString dataFolder;
    QString exportFolder;
    QString externFolder;
    QString backupFolder;
    bool machineAutoconnect = false;
    QString machineIP;
    bool programsGenuine = false;
    int presetsGenuine = 0;
};

// The settings hold the operator's passwords, so they have no debug form of their own.
QDebug operator<<(QDebug, const Settings &) = delete;
