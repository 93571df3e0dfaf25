/*
 * Sends GET requests through one network manager and turns each finished reply into a stored body
 * or an error text, then signals. The results are shared by all requests, so with two running at
 * once the later finish overwrites the earlier one.
 */
#include "filedownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

namespace {

const QString userAgent = QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) "
                                         "AppleWebKit/537.36 (KHTML, like Gecko) "
                                         "Chrome/120.0.0.0 Safari/537.36");

} // namespace

FileDownloader::FileDownloader(QObject *parent)
    : QObject(parent), networkManager(new QNetworkAccessManager(this))
{
    connect(networkManager, &QNetworkAccessManager::finished, this, &FileDownloader::fileDownloaded);
}

FileDownloader::~FileDownloader() = default;

void FileDownloader::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    extraAuthorities += certificates;
}

void FileDownloader::startDownload(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    if (!extraAuthorities.isEmpty()) {
        // The request hands out a copy of its configuration, so the changed copy has to be set
        // back on it.
        QSslConfiguration configuration = request.sslConfiguration();
        configuration.addCaCertificates(extraAuthorities);
        request.setSslConfiguration(configuration);
    }
    networkManager->get(request);
}

void FileDownloader::fileDownloaded(QNetworkReply *reply)
{
    // An error page or a broken transfer must not pass for the file.
    const bool failed = reply->error() != QNetworkReply::NoError;
    downloadedBytes = failed ? QByteArray() : reply->readAll();
    lastError = failed ? reply->errorString() : QString();
    // The reply is still inside its finished signal here, so it is deleted later, from the event
    // loop. Body and error are both set before the signal, so receivers read a matching pair.
    reply->deleteLater();
    emit downloaded();
}
