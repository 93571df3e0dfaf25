/*
 * Prepares the process for a fuzz run and makes the comparisons that the targets share.
 * LLVMFuzzerInitialize creates the temporary home on which the folders, the key file and
 * scratchFolder depend, so it has to come before any of them is used. For an input, storedBytes
 * picks the form the readers get, and the comparisons then end in fail, which stops the process at
 * the first mismatch.
 */
#include "fuzzsupport.h"

#include "secretbox.h"
#include "storefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Null until LLVMFuzzerInitialize sets it, so scratchFolder must not be called earlier; the exit
// handler deletes it.
QTemporaryDir *home = nullptr;

void silent(QtMsgType type, const QMessageLogContext &, const QString &text)
{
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
    // A short write counts as failure; the 32 has to match the length of operatorKey().
    return file.open(QIODevice::WriteOnly) && file.write(Fuzz::operatorKey()) == 32
            && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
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
    // Ends in a slash, so a file name can be appended directly.
    return home->path() + QStringLiteral("/scratch/");
}

QByteArray storedBytes(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    bool decoded = false;
    StoreFile::decode(input, &decoded);
    if (decoded)
        return input;
    // Anything but a JSON object, such as an array, goes back as it came, so undecodable bytes
    // still reach the readers.
    const QJsonDocument text = QJsonDocument::fromJson(input);
    return text.isObject() ? StoreFile::encode(text.object()) : input;
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "Fuzz check failed: %s: %s\n", what, qPrintable(detail));
    // abort() runs no exit handlers, so the temporary home stays on disk after a failed check.
    std::abort();
}

void checkSameObject(const QJsonObject &first, const QJsonObject &second, const char *what)
{
    if (first == second)
        return;
    fail(what,
         QStringLiteral("written again differently:\n%1\n%2").arg(compact(first), compact(second)));
}

void checkReadOneRecordAtATime(const QByteArray &bytes, const QStringList &keys, const char *what)
{
    bool decoded = false;
    const QJsonObject whole = StoreFile::decode(bytes, &decoded);
    // Requested keys that the object lacks stay in the list, so their readers must report that
    // there is no array.
    QStringList members = whole.keys() + keys;
    members.removeDuplicates();
    // What each member's reader ends with: -1 before it starts, then whether it was an array.
    QList<int> arrays(members.size(), -1);
    // Both lists get their full size before the readers are made: the lambdas hold references to
    // the elements, which growing a list could leave dangling.
    QList<QList<QJsonObject>> elements(members.size());
    QList<StoreFile::ArrayReader> readers;
    for (qsizetype index = 0; index < members.size(); ++index) {
        // A negative size means that the member is no array. Clearing on each start drops what an
        // earlier start for the same key collected.
        readers.append(
                {members.at(index),
                 [&array = arrays[index], &read = elements[index]](qsizetype size) {
                     array = size >= 0;
                     read.clear();
                 },
                 [&read = elements[index]](const QJsonObject &element) { read.append(element); },
                 {}});
    }
    check(StoreFile::readArrays(bytes, readers) == decoded, what,
          QStringLiteral("read one record at a time: decoded"));
    for (qsizetype index = 0; index < members.size(); ++index) {
        const QString &key = members.at(index);
        const QJsonValue member = whole.value(key);
        // A reader that was never started still holds -1, which matches neither 0 nor 1, so it
        // fails here too, even for bytes that did not decode.
        check(arrays.at(index) == int(member.isArray()), what,
              QStringLiteral("read one record at a time: array or not under ") + key);
        const QJsonArray expected = member.toArray();
        // Equal sizes are settled first, because the loop below indexes both lists by the same
        // number.
        check(elements.at(index).size() == expected.size(), what,
              QStringLiteral("read one record at a time: elements under ") + key);
        for (qsizetype element = 0; element < expected.size(); ++element) {
            // An element that is no object counts as an empty one: for [7, {"nam": "x"}] the
            // reader must have given {} and then the object.
            const QJsonObject object = expected.at(element).toObject();
            const QJsonObject taken = elements.at(index).at(element);
            if (taken != object || StoreFile::encode(taken) != StoreFile::encode(object))
                fail(what,
                     QStringLiteral("read one record at a time under %1:\n%2\ninstead of\n%3")
                             .arg(key, compact(taken), compact(object)));
        }
    }
}

} // namespace Fuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/quorimatics-fuzz-XXXXXX"));
    if (!home->isValid())
        Fuzz::fail("start-up", QStringLiteral("no temporary home"));
    // The variables are set before the application object exists and before keyPath is asked, so
    // both see the temporary folders.
    setHome(home->path());
    QDir().mkpath(Fuzz::scratchFolder());
    // Static, because it must outlive this call and serve every input.
    static QCoreApplication application(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorimatics"));
    if (!writeOperatorKey())
        Fuzz::fail("start-up", QStringLiteral("no operator key in ") + SecretBox::keyPath());
    // Installed last, so messages from the steps above still appear.
    qInstallMessageHandler(silent);
    // The temporary home goes when the run ends normally.
    std::atexit([] { delete home; });
    return 0;
}
