/*
 * Gives the fuzz targets and makeseeds a private home, a fixed operator key and shared helpers for
 * input and failure. LLVMFuzzerInitialize has to run before the rest: it creates the folder that
 * scratchFolder() hands out and writes the key where SecretBox::keyPath() points. After that,
 * storedBytes turns raw input into what a store can read, and checkSameObject and fail end the
 * process at the first broken promise.
 */
#include "fuzzsupport.h"

#include "secretbox.h"
#include "storefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Null until LLVMFuzzerInitialize sets it, so scratchFolder() must not be called earlier.
QTemporaryDir *home = nullptr;

void silent(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Qt aborts when the handler returns from a fatal message, so its text has to be printed here
    // or it is lost.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void setHome(const QString &root)
{
    const QList<QPair<const char *, QString>> folders = {
            {"HOME", QStringLiteral("/home")},
            {"XDG_DATA_HOME", QStringLiteral("/data")},
            {"XDG_CONFIG_HOME", QStringLiteral("/config")},
            {"XDG_CACHE_HOME", QStringLiteral("/cache")},
            {"XDG_STATE_HOME", QStringLiteral("/state")},
    };
    for (const auto &[variable, folder] : folders) {
        QDir(root).mkpath(root + folder);
        qputenv(variable, QFile::encodeName(root + folder));
    }
}

bool writeOperatorKey()
{
    const QString path = SecretBox::keyPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure; 32 is the length operatorKey() builds, and the two must
    // change together.
    return file.open(QIODevice::WriteOnly) && file.write(Fuzz::operatorKey()) == 32
            && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

namespace Fuzz {

QByteArray operatorKey()
{
    // Protects nothing but the seeds: it lives only in the temporary home.
    return QByteArray(32, '\x5a');
}

QString scratchFolder()
{
    return home->path() + QStringLiteral("/scratch/");
}

QByteArray storedBytes(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    bool decoded = false;
    StoreFile::decode(input, &decoded);
    if (decoded)
        return input;
    // Broken JSON gives a null document, whose isObject() is false, so such input reaches the
    // reader unchanged.
    const QJsonDocument text = QJsonDocument::fromJson(input);
    return text.isObject() ? StoreFile::encode(text.object()) : input;
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "Fuzz check failed: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

void checkSameObject(const QJsonObject &first, const QJsonObject &second, const char *what)
{
    if (first == second)
        return;
    fail(what,
         QStringLiteral("written again differently:\n%1\n%2")
                 .arg(QString::fromUtf8(QJsonDocument(first).toJson(QJsonDocument::Compact)),
                      QString::fromUtf8(QJsonDocument(second).toJson(QJsonDocument::Compact))));
}

} // namespace Fuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/quorimatics-fuzz-XXXXXX"));
    if (!home->isValid())
        Fuzz::fail("start-up", QStringLiteral("no temporary home"));
    // Must come before keyPath() is asked below, so that the key lands in the temporary home.
    setHome(home->path());
    QDir().mkpath(Fuzz::scratchFolder());
    static QCoreApplication application(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorimatics"));
    if (!writeOperatorKey())
        Fuzz::fail("start-up", QStringLiteral("no operator key in ") + SecretBox::keyPath());
    // Installed last, so that messages from the start-up above still show.
    qInstallMessageHandler(silent);
    // The temporary home goes when the run ends normally.
    std::atexit([] { delete home; });
    return 0;
}
