#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>

class QTextStream;

// Sends one plain-text mail through the installation's mail server (Installation::mailHost,
// without authentication): it connects when constructed, answers each server reply with the
// next command, reports success through status() and deletes itself after the final reply.
// A sender, recipient or subject with a line break in it, and a sender or recipient with an
// angle bracket inside the address, are refused before anything is sent.
class Smtp : public QObject
{
    Q_OBJECT

public:
    enum SmtpSendState {
        RcptToNext = 0,
        MailFromNext = 1,
        DataNext = 2,
        HelloNext = 3,
        BodyNext = 4,
        QuitNext = 5,
        Closed = 6
    };

    Smtp(const QString &from, const QString &to, const QString &subject, const QString &body);
    ~Smtp() override;

    // The message as it is sent after DATA: headers, a blank line, the body with CRLF line ends
    // and every line that begins with "." given a second one.
    static QString buildMessage(const QString &from, const QString &to, const QString &subject,
                                const QString &body);

signals:
    void status(const QString &text);

private slots:
    void readyRead();
    void connected();
    void errorReceived(QTcpSocket::SocketError socketError);
    void stateChanged(QTcpSocket::SocketState socketState);
    void disconnected();

private:
    void answer(const QString &code);
    void send(const QString &command);
    void refuse(const QString &reason);

    QString message;
    QTextStream *stream = nullptr;
    QTcpSocket *socket = nullptr;
    QString sender;
    QString recipient;
    QString response;
    int sendState = HelloNext;
};
