/*
 * Runs a FileDownloader against an HTTPS server on loopback and checks what it holds after a good
 * reply, an error status and a refused certificate. initTestCase makes one set of certificates for
 * the whole run, and each test builds its own server and downloader from it. The tests start a
 * transfer through download, wait for its signal, and then read the downloader's data and error
 * text and the requests the server recorded.
 */
#include "filedownloader.h"
#include "httpsserver.h"
#include "testcertificates.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {

const QString serverAddress = QStringLiteral("127.0.19.3");

} // namespace

// The downloader against an HTTPS server on loopback whose certificate only the test trusts.
class TestFileDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void bodyOfTheReply();
    void errorLeavesNoBody();
    void untrustedServerIsRefused();

private:
    QUrl url(const HttpsServer &server) const
    {
        return QUrl(QStringLiteral("https://") + server.authority()
                    + QStringLiteral("/info/genpresets.dat"));
    }
    bool download(FileDownloader &downloader, const QUrl &address);

    std::unique_ptr<TestCertificates> certificates;
};

void TestFileDownloader::initTestCase()
{
    // Keeps a proxy set on the machine from coming between the downloader and the loopback server.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    certificates = std::make_unique<TestCertificates>(serverAddress);
    QVERIFY2(certificates->isValid(), qPrintable(certificates->error()));
}

void TestFileDownloader::init()
{
    // The setting lasts for one test function only, so it is made again here rather than once in
    // initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Returns true once downloaded has been emitted, for a failed transfer as well as a good one, so
// callers must look at errorString and the data. The spy is made before startDownload so that no
// signal is missed, and anew on each call, so its count starts at 0 for a reused downloader.
bool TestFileDownloader::download(FileDownloader &downloader, const QUrl &address)
{
    QSignalSpy downloads(&downloader, &FileDownloader::downloaded);
    downloader.startDownload(address);
    return QTest::qWaitFor([&] { return downloads.count() == 1; }, 15000);
}

void TestFileDownloader::bodyOfTheReply()
{
    HttpsServer server(certificates->server, certificates->serverKey);
    QVERIFY(server.listen(QHostAddress(serverAddress)));
    // The length is given explicitly: 1 + 1 + 7 + 1 bytes make 10.
    const QByteArray body("\xa1\x67presets\x80", 10);
    server.setResponse(200, body);
    FileDownloader downloader;
    downloader.addCaCertificates({certificates->authority});
    QVERIFY(download(downloader, url(server)));
    QCOMPARE(downloader.downloadedData(), body);
    QCOMPARE(downloader.errorString(), QString());
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(server.requests.first().startsWith("GET /info/genpresets.dat HTTP/1.1\r\n"));
}

void TestFileDownloader::errorLeavesNoBody()
{
    HttpsServer server(certificates->server, certificates->serverKey);
    QVERIFY(server.listen(QHostAddress(serverAddress)));
    FileDownloader downloader;
    downloader.addCaCertificates({certificates->authority});
    server.setResponse(200, "first body");
    QVERIFY(download(downloader, url(server)));
    QCOMPARE(downloader.downloadedData(), QByteArray("first body"));

    // The error page's body is not taken, and the earlier body is gone.
    server.setResponse(404, "<html>Not Found</html>", "text/html");
    QVERIFY(download(downloader, url(server)));
    QVERIFY(downloader.downloadedData().isEmpty());
    QVERIFY2(downloader.errorString().contains(QStringLiteral("Not Found")),
             qPrintable(downloader.errorString()));
}

void TestFileDownloader::untrustedServerIsRefused()
{
    // Signed by the test's own authority, which this downloader is not told of.
    HttpsServer server(certificates->server, certificates->serverKey);
    QVERIFY(server.listen(QHostAddress(serverAddress)));
    server.setResponse(200, "library");
    FileDownloader downloader;
    QVERIFY(download(downloader, url(server)));
    QVERIFY(downloader.downloadedData().isEmpty());
    QVERIFY(!downloader.errorString().isEmpty());
    // The TLS handshake fails before any HTTP request is sent.
    QVERIFY(server.requests.isEmpty());
}

QTEST_MAIN(TestFileDownloader)
#include "tst_filedownloader.moc"
