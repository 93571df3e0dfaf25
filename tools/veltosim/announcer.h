#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

class QTimer;
class QUdpSocket;

// The discovery half of a simulated Velto device: once a second it sends the device's
// announcement from the device's own address, as a real device broadcasts it.
class Announcer : public QObject
{
    Q_OBJECT

public:
    static constexpr int intervalMilliseconds = 1000;
    static constexpr quint16 defaultTargetPort = 11000;

    explicit Announcer(const QHostAddress &address, QObject *parent = nullptr);

    // Where announcements go; loopback 127.0.0.1:11000 unless a test picks another port.
    void setTarget(const QHostAddress &address, quint16 port);
    // "Velto2S", "Velto3", or a boot loader's "BootVelto2s", "BootVelto3".
    void setTypeText(const QByteArray &text) { typeText = text; }
    void setSerialText(const QString &text) { serialText = text; }
    // The short form (48 bytes) carries no master, status or error fields.
    void setShortForm(bool on) { shortForm = on; }
    void setDevicePort(quint16 port) { devicePort = port; }
    void setStatus(quint32 status, quint32 error);
    // The controller that holds the device's connection; socket status 0 means none.
    void setMaster(const QHostAddress &address, quint16 port, qint8 socketStatus);

    // Binds the sending socket and sends one announcement now and then one every second.
    bool start();
    void stop();
    bool isRunning() const;
    // Sends one announcement at once; false when it could not be sent.
    bool announce();
    QByteArray datagram() const;
    int sentCount() const { return sent; }

signals:
    // Emitted before each announcement is built, so that its owner can bring the fields up to
    // date.
    void aboutToAnnounce();

private:
    QHostAddress address;
    QHostAddress targetAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 targetPort = defaultTargetPort;
    QByteArray typeText = "Velto3";
    QString serialText = QStringLiteral("1");
    bool shortForm = false;
    quint16 devicePort = 8888;
    quint32 statusWord = 0;
    quint32 errorWord = 0;
    QHostAddress masterAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint16 masterPort = 0;
    qint8 socketStatus = 0;
    QUdpSocket *socket = nullptr;
    QTimer *timer = nullptr;
    int sent = 0;
};
