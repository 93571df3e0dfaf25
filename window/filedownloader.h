#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;
class QUrl;

// Fetches one file by GET and keeps the body of the last reply that finished; downloaded()
// tells that it is there. A reply with an error leaves no body, and errorString() says why.
class FileDownloader : public QObject
{
    Q_OBJECT

public:
    explicit FileDownloader(QObject *parent = nullptr);
    ~FileDownloader() override;

    // Returns at once; the reply arrives through downloaded().
    void startDownload(const QUrl &url);
    QByteArray downloadedData() const { return downloadedBytes; }
    // Why the last reply brought no body; "" when it succeeded.
    QString errorString() const { return lastError; }

    // Trusts these certificate authorities in place of the system's (as tests need); peers are
    // verified all the same.
    void addCaCertificates(const QList<QSslCertificate> &certificates);

signals:
    void downloaded();

private slots:
    void fileDownloaded(QNetworkReply *reply);

private:
    QNetworkAccessManager *networkManager = nullptr;
    QByteArray downloadedBytes;
    QString lastError;
    QList<QSslCertificate> extraAuthorities;
};
