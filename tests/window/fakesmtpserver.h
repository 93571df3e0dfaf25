#pragma once

// A mail server on a loopback address that plays an SMTP session by a script: the greeting,
// then one reply per command, and "354" for DATA, whose data it takes up to the final dot line.
//
//   FakeSmtpServer server;
//   QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.19.2"))));
//   server.setGreeting({"220-first\r\n", "220 second\r\n"});   // written 150 ms apart
//   server.setReply("HELO", "250-hello\r\n250 HELP\r\n");
//   ... server.commands, server.data, server.events

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class FakeSmtpServer : public QObject
{
public:
    FakeSmtpServer() { connect(&server, &QTcpServer::newConnection, this, &FakeSmtpServer::take); }

    bool listen(const QHostAddress &address) { return server.listen(address); }
    quint16 port() const { return server.serverPort(); }

    void setGreeting(const QList<QByteArray> &pieces) { greeting = pieces; }
    // Closes each connection as soon as it is taken, before any greeting.
    void hangUpAtOnce() { hangingUp = true; }
    // The reply to a command of that verb, or to the data for ".".
    void setReply(const QByteArray &verb, const QByteArray &reply) { replies[verb] = reply; }

    int connections = 0;
    // The command lines received, without their line ends.
    QList<QByteArray> commands;
    // The bytes after DATA, up to and with the final dot line.
    QByteArray data;
    // What was sent and received, in order: "sent <reply>" and "got <command>".
    QList<QByteArray> events;
    bool clientClosed = false;

private:
    void take()
    {
        while (server.hasPendingConnections()) {
            QTcpSocket *socket = server.nextPendingConnection();
            ++connections;
            if (hangingUp) {
                socket->disconnectFromHost();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                clientClosed = true;
                socket->deleteLater();
            });
            for (int index = 0; index < greeting.size(); ++index) {
                const QByteArray piece = greeting.at(index);
                QPointer<QTcpSocket> target(socket);
                QTimer::singleShot(150 * index, this, [this, target, piece] {
                    if (target)
                        send(target, piece);
                });
            }
        }
    }

    void read(QTcpSocket *socket)
    {
        buffer += socket->readAll();
        for (;;) {
            if (inData) {
                // The data ends with a line that holds only a dot.
                const qsizetype end = buffer.indexOf("\r\n.\r\n");
                if (end < 0)
                    return;
                data = buffer.left(end + 5);
                buffer.remove(0, end + 5);
                inData = false;
                events.append("got <data>");
                send(socket, replies.value("."));
                continue;
            }
            const qsizetype end = buffer.indexOf("\r\n");
            if (end < 0)
                return;
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 2);
            commands.append(line);
            events.append("got " + line);
            const QByteArray verb = line.left(4).toUpper();
            send(socket, replies.value(verb, "500 unknown command\r\n"));
            if (verb == "DATA")
                inData = true;
            if (verb == "QUIT")
                socket->disconnectFromHost();
        }
    }

    void send(QTcpSocket *socket, const QByteArray &bytes)
    {
        events.append("sent " + bytes);
        socket->write(bytes);
    }

    QTcpServer server;
    QList<QByteArray> greeting = {"220 fake.example ready\r\n"};
    QHash<QByteArray, QByteArray> replies = {
            {"HELO", "250 fake.example\r\n"}, {"MAIL", "250 sender ok\r\n"},
            {"RCPT", "250 recipient ok\r\n"}, {"DATA", "354 end with a dot\r\n"},
            {".", "250 queued\r\n"},          {"QUIT", "221 bye\r\n"},
    };
    QByteArray buffer;
    bool inData = false;
    bool hangingUp = false;
};
