#pragma once

#include <QByteArray>
#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// Fetches one file by GET and keeps the body of the last reply that finished; downloaded()
// tells that it is there.
class FileDownloader : public QObject
{
    Q_OBJECT

public:
    explicit FileDownloader(QObject *parent = nullptr);
    ~FileDownloader() override;

    // Returns at once; the reply arrives through downloaded().
    void startDownload(const QUrl &url);
    QByteArray downloadedData() const { return downloadedBytes; }

signals:
    void downloaded();

private slots:
    void fileDownloaded(QNetworkReply *reply);

private:
    QNetworkAccessManager *networkManager = nullptr;
    QByteArray downloadedBytes;
};
