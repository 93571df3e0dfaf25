/*
 * The constructor does all the work: it writes an extension file, runs openssl four times in a
 * temporary folder and loads the resulting PEM files into the public members. A failure is kept in
 * one string, which makes the openssl runs after it return at once and which isValid() and error()
 * report. The members are therefore usable only when isValid() is true. The files vanish with the
 * object, while certificates and keys copied out of it stay usable.
 */
#pragma once

// Certificates made for one test run by the openssl program: an authority that only the test
// trusts, a server certificate for one loopback address signed by it, and a self-signed
// certificate for the same address that nobody trusts.
//
//   TestCertificates certificates(QStringLiteral("127.0.19.1"));
//   QVERIFY2(certificates.isValid(), qPrintable(certificates.error()));
//   downloader->addCaCertificates({certificates.authority});

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTemporaryDir>

class TestCertificates
{
public:
    explicit TestCertificates(const QString &address)
    {
        if (!folder.isValid())
            failure = QStringLiteral("no temporary folder");
        // Must agree with QSsl::Ec in key(), or the private keys would load as null.
        const QString ellipticKey = QStringLiteral("ec");
        // -nodes leaves the private key unencrypted, so openssl does not stop to ask for a
        // passphrase and key() needs none.
        const QStringList newKey = {
                QStringLiteral("-newkey"), ellipticKey, QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        const QString addressName = QStringLiteral("subjectAltName=IP:") + address;
        // The signing step reads the server certificate's extensions from this file, so it has to
        // exist before the runs below.
        writeText(QStringLiteral("server.ext"),
                  addressName
                          + QStringLiteral("\nbasicConstraints=CA:FALSE\n"
                                           "keyUsage=critical,digitalSignature\n"
                                           "extendedKeyUsage=serverAuth\n"));
        // The order matters: signing needs the authority's certificate and key as well as the
        // server's request. The chain stops at the first run that fails.
        const bool made = openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")}
                                  + newKey
                                  + QStringList{QStringLiteral("-keyout"), path("authority.key"),
                                                QStringLiteral("-out"), path("authority.crt"),
                                                QStringLiteral("-days"), QStringLiteral("2"),
                                                QStringLiteral("-subj"),
                                                QStringLiteral("/CN=Quorimatics test authority"),
                                                QStringLiteral("-addext"),
                                                QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                                QStringLiteral("-addext"),
                                                QStringLiteral(
                                                        "keyUsage=critical,keyCertSign,cRLSign")})
                && openssl(QStringList{QStringLiteral("req")} + newKey
                           + QStringList{QStringLiteral("-keyout"), path("server.key"),
                                         QStringLiteral("-out"), path("server.csr"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=") + address})
                && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                            path("server.csr"), QStringLiteral("-CA"), path("authority.crt"),
                            QStringLiteral("-CAkey"), path("authority.key"),
                            QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                            path("server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                            QStringLiteral("-extfile"), path("server.ext")})
                && openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey
                           + QStringList{QStringLiteral("-keyout"), path("stranger.key"),
                                         QStringLiteral("-out"), path("stranger.crt"),
                                         QStringLiteral("-days"), QStringLiteral("2"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=") + address,
                                         QStringLiteral("-addext"), addressName});
        // The failure text is already set at this point, and the members stay null.
        if (!made)
            return;
        authority = certificate("authority.crt");
        server = certificate("server.crt");
        serverKey = key("server.key");
        stranger = certificate("stranger.crt");
        strangerKey = key("stranger.key");
        // The certificate and key constructors report unreadable data only by giving a null
        // object.
        if (authority.isNull() || server.isNull() || serverKey.isNull() || stranger.isNull()
            || strangerKey.isNull())
            failure = QStringLiteral("the made certificates or keys do not load");
    }

    // No text means success, so a step that fails has to set one.
    bool isValid() const { return failure.isEmpty(); }
    QString error() const { return failure; }

    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
    QSslCertificate stranger;
    QSslKey strangerKey;

private:
    QString path(const char *name) const { return folder.filePath(QLatin1String(name)); }

    // Failure is only recorded, not returned: the constructor carries on and the next openssl()
    // call gives up because of it.
    void writeText(const QString &name, const QString &text)
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            failure = QStringLiteral("cannot write ") + name;
    }

    // Runs openssl in the foreground and returns whether it succeeded; does nothing once a failure
    // is recorded, so the earlier message survives.
    bool openssl(const QStringList &arguments)
    {
        if (!failure.isEmpty())
            return false;
        QProcess process;
        // openssl explains its errors on standard error; merged, they reach the failure text
        // through readAll().
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        // Also false when the program cannot be started, in which case errorString() holds the
        // reason. A run still going after 30 seconds is killed when process goes out of scope.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            failure = QStringLiteral("openssl ") + arguments.join(QLatin1Char(' '))
                    + QStringLiteral(": ") + process.errorString() + QLatin1Char('\n')
                    + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    // An unreadable file gives empty bytes and so a null certificate or key, which the constructor
    // checks for.
    QByteArray contents(const char *name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QSslCertificate certificate(const char *name) const
    {
        return QSslCertificate(contents(name), QSsl::Pem);
    }
    QSslKey key(const char *name) const { return QSslKey(contents(name), QSsl::Ec, QSsl::Pem); }

    // Deletes itself and its files when the object is destroyed.
    QTemporaryDir folder;
    QString failure;
};
