#include "smtp.h"

#include "installation.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QTextStream>

Q_LOGGING_CATEGORY(smtpLog, "quorimatics.window.smtp")

namespace {

constexpr int connectTimeoutMilliseconds = 30000;

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// The address without the angle brackets it may already have.
QString bareAddress(const QString &address)
{
    const QString plain = address.trimmed();
    if (plain.startsWith(QLatin1Char('<')) && plain.endsWith(QLatin1Char('>')))
        return plain.mid(1, plain.size() - 2);
    return plain;
}

// A bracket inside the address would close the path early and pass the rest to the server as
// parameters of MAIL FROM or RCPT TO.
bool isPlainAddress(const QString &address)
{
    const QString plain = bareAddress(address);
    return !plain.contains(QLatin1Char('<')) && !plain.contains(QLatin1Char('>'));
}

// The address as the envelope commands need it: in angle brackets, once.
QString envelopeAddress(const QString &address)
{
    return QLatin1Char('<') + bareAddress(address) + QLatin1Char('>');
}

} // namespace

Smtp::Smtp(const QString &from, const QString &to, const QString &subject, const QString &body)
    : socket(new QTcpSocket(this)), sender(from), recipient(to)
{
    connect(socket, &QTcpSocket::readyRead, this, &Smtp::readyRead);
    connect(socket, &QTcpSocket::connected, this, &Smtp::connected);
    connect(socket, &QTcpSocket::errorOccurred, this, &Smtp::errorReceived);
    connect(socket, &QTcpSocket::stateChanged, this, &Smtp::stateChanged);
    connect(socket, &QTcpSocket::disconnected, this, &Smtp::disconnected);
    stream = new QTextStream(socket);

    // A line break in a header or envelope field would let it add headers or commands.
    if (hasLineBreak(from) || hasLineBreak(to) || hasLineBreak(subject)) {
        refuse(QStringLiteral("the sender, recipient or subject holds a line break"));
        return;
    }
    if (!isPlainAddress(from) || !isPlainAddress(to)) {
        refuse(QStringLiteral("the sender or recipient is not a plain address"));
        return;
    }
    const QString host = Installation::mailHost();
    if (host.isEmpty()) {
        refuse(QStringLiteral("no mail server is set (\"host\" under [mail] in %1)")
                       .arg(Installation::configPath()));
        return;
    }
    message = buildMessage(from, to, subject, body);
    socket->connectToHost(host, Installation::mailPort(), QIODevice::ReadWrite,
                          QAbstractSocket::AnyIPProtocol);
    if (socket->waitForConnected(connectTimeoutMilliseconds))
        qCDebug(smtpLog).noquote() << "connected";
}

Smtp::~Smtp()
{
    delete stream;
    delete socket;
}

QString Smtp::buildMessage(const QString &from, const QString &to, const QString &subject,
                           const QString &body)
{
    // Every line end becomes CRLF, whichever form the body used.
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString result = QStringLiteral("To: ") + to + QStringLiteral("\n") + QStringLiteral("From: ")
            + from + QStringLiteral("\n") + QStringLiteral("Subject: ") + subject
            + QStringLiteral("\n\n") + text;
    result.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // A line that begins with "." would otherwise be read as the end of the data or lose its dot.
    result.replace(QStringLiteral("\r\n."), QStringLiteral("\r\n.."));
    return result;
}

void Smtp::readyRead()
{
    qCDebug(smtpLog).noquote() << "readyRead";
    // A reply may come in pieces: only its last line, with a space after the code, completes it.
    while (socket->canReadLine()) {
        const QString line = QString::fromUtf8(socket->readLine());
        response += line;
        if (line.size() >= 4 && line.at(3) == QLatin1Char('-'))
            continue;
        if (sendState == Closed) {
            deleteLater();
            return;
        }
        answer(line.left(3));
    }
}

void Smtp::answer(const QString &code)
{
    QChar expected = QLatin1Char('2');
    QString command;
    int next = Closed;
    switch (sendState) {
    case HelloNext:
        command = QStringLiteral("HELO there\r\n");
        next = MailFromNext;
        break;
    case MailFromNext:
        command = QStringLiteral("MAIL FROM:") + envelopeAddress(sender) + QStringLiteral("\r\n");
        next = RcptToNext;
        break;
    case RcptToNext:
        command = QStringLiteral("RCPT TO:") + envelopeAddress(recipient) + QStringLiteral("\r\n");
        next = DataNext;
        break;
    case DataNext:
        command = QStringLiteral("DATA\r\n");
        next = BodyNext;
        break;
    case BodyNext:
        expected = QLatin1Char('3');
        // A message that ends with a line end needs no second one before the final dot.
        command = message
                + (message.endsWith(QStringLiteral("\r\n")) ? QStringLiteral(".\r\n")
                                                            : QStringLiteral("\r\n.\r\n"));
        next = QuitNext;
        break;
    case QuitNext:
        command = QStringLiteral("QUIT\r\n");
        next = Closed;
        break;
    default:
        return;
    }

    if (!code.startsWith(expected)) {
        auto *box = new QMessageBox(QMessageBox::Warning, tr("Qt Mail Example"),
                                    tr("Unexpected reply from SMTP server:\n\n") + response,
                                    QMessageBox::Ok);
        // Shown without waiting, so that the sender goes on to close the session.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        send(QStringLiteral("QUIT\r\n"));
        sendState = Closed;
    } else {
        send(command);
        sendState = next;
        if (next == Closed)
            emit status(tr("Message sent"));
    }
    response.clear();
}

void Smtp::send(const QString &command)
{
    *stream << command;
    stream->flush();
}

void Smtp::refuse(const QString &reason)
{
    qCWarning(smtpLog).noquote() << "Mail not sent:" << reason;
    sendState = Closed;
    deleteLater();
}

void Smtp::connected()
{
    qCDebug(smtpLog).noquote() << "Connected ";
}

void Smtp::errorReceived(QTcpSocket::SocketError socketError)
{
    qCDebug(smtpLog).noquote() << QStringLiteral("error ") + QString::number(int(socketError));
}

void Smtp::stateChanged(QTcpSocket::SocketState socketState)
{
    qCDebug(smtpLog).noquote() << QStringLiteral("stateChanged ")
                    + QString::number(int(socketState));
}

void Smtp::disconnected()
{
    qCDebug(smtpLog).noquote() << "disconneted";
    qCDebug(smtpLog).noquote() << QStringLiteral("error ") + socket->errorString();
}
