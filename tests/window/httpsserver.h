/*
 * Serves one request per connection, driven by Qt signals, so an event loop has to run. take()
 * picks up connections whose TLS handshake is done, read() gathers bytes until the head is
 * complete, and reply() writes the response and closes. While replies are held, finished requests
 * queue in waiting, and each later gets the response that is set at the time of its release.
 */
#pragma once

// An HTTPS server on a loopback address that answers every GET with one set response, for the
// preset library download.
//
//   HttpsServer server(certificates.server, certificates.serverKey);
//   QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.19.1"))));
//   server.setResponse(200, body);
//   ... "https://" + server.authority() + "/info/genpresets.dat"
//
// holdReplies() keeps the requests unanswered until releaseOneReply() answers the oldest.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>

class HttpsServer : public QObject
{
public:
    HttpsServer(const QSslCertificate &certificate, const QSslKey &key)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(certificate);
        configuration.setPrivateKey(key);
        // Keeps the server from asking the client for a certificate.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(configuration);
        // QSslServer emits this signal once a connection is encrypted and queued; newConnection
        // would come before the handshake is over.
        connect(&server, &QSslServer::pendingConnectionAvailable, this, &HttpsServer::take);
    }

    bool listen(const QHostAddress &address) { return server.listen(address); }
    QString authority() const
    {
        return server.serverAddress().toString() + QLatin1Char(':')
                + QString::number(server.serverPort());
    }

    void setResponse(int status, const QByteArray &body,
                     const QByteArray &contentType = QByteArrayLiteral("application/octet-stream"))
    {
        responseStatus = status;
        responseBody = body;
        responseType = contentType;
    }
    void holdReplies() { holding = true; }
    void releaseOneReply()
    {
        // Skips sockets whose client has gone, so one call answers one live request if there is
        // any.
        while (!waiting.isEmpty()) {
            const QPointer<QSslSocket> socket = waiting.takeFirst();
            if (socket) {
                reply(socket);
                return;
            }
        }
    }

    // The request heads received, each up to its blank line.
    QList<QByteArray> requests;

private:
    void take()
    {
        while (server.hasPendingConnections()) {
            auto *socket = qobject_cast<QSslSocket *>(server.nextPendingConnection());
            if (!socket)
                continue;
            // Moves ownership to this object; a socket normally goes earlier, through
            // deleteLater() on disconnect.
            socket->setParent(this);
            connect(socket, &QSslSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            // The request may have arrived before readyRead was connected, and no further signal
            // would announce it.
            read(socket);
        }
    }

    void read(QSslSocket *socket)
    {
        // A head can come in several pieces, so each socket has its own buffer until the blank
        // line arrives.
        QByteArray &head = heads[socket];
        head += socket->readAll();
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests.append(head.left(end));
        heads.remove(socket);
        if (holding)
            waiting.append(socket);
        else
            reply(socket);
    }

    void reply(QSslSocket *socket)
    {
        // Any status other than 200 is sent with the reason "Not Found".
        const QByteArray reason = responseStatus == 200 ? QByteArrayLiteral("OK")
                                                        : QByteArrayLiteral("Not Found");
        socket->write("HTTP/1.1 " + QByteArray::number(responseStatus) + ' ' + reason
                      + "\r\nContent-Type: " + responseType
                      + "\r\nContent-Length: " + QByteArray::number(responseBody.size())
                      + "\r\nConnection: close\r\n\r\n" + responseBody);
        // Closes only after the pending bytes are written, so the body is not cut off.
        socket->disconnectFromHost();
    }

    QSslServer server;
    int responseStatus = 200;
    QByteArray responseBody;
    QByteArray responseType = QByteArrayLiteral("application/octet-stream");
    bool holding = false;
    // QPointer turns null when its socket is deleted, which is how releaseOneReply() notices a
    // lost client.
    QList<QPointer<QSslSocket>> waiting;
    QHash<QSslSocket *, QByteArray> heads;
};
