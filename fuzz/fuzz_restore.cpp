// A backup file as Restore reads it: decoded, then judged by the window's own check
// (backupRefusal) before anything is written. A backup that the check lets through is read
// into the stores the way the restore reads it, and must be safe to write back: every history
// file the restore writes, and every one that the restored client list names, is a plain file
// in the data folder that no store uses.
#include "clients.h"
#include "fuzzsupport.h"
#include "history.h"
#include "machines.h"
#include "mainwindow_p.h"
#include "presets.h"
#include "programs.h"
#include "settings.h"
#include "work.h"

#include <QJsonArray>

namespace {

// Said without the check's own rule, so that the two cannot share a mistake.
bool staysInTheDataFolder(const QJsonValue &name)
{
    if (!name.isString())
        return false;
    const QString text = name.toString();
    static const QStringList storeFiles = {
            QStringLiteral("clients.dat"),    QStringLiteral("settings.dat"),
            QStringLiteral("machines.dat"),   QStringLiteral("presets.dat"),
            QStringLiteral("genpresets.dat"), QStringLiteral("programs.dat"),
            QStringLiteral("work.dat")};
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'))
            && !text.contains(QChar(0)) && text != QLatin1String(".") && text != QLatin1String("..")
            && !storeFiles.contains(text + QStringLiteral(".dat"), Qt::CaseInsensitive);
}

template<typename Store>
void readSection(const QJsonObject &root, const char *key, Store &store, const char *what)
{
    const QJsonValue section = root.value(QLatin1String(key));
    if (!section.isObject())
        return;
    store.readDB(section.toObject());
    Fuzz::checkContainer(store, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool decoded = false;
    const QJsonObject root = StoreFile::decode(Fuzz::storedBytes(data, size), &decoded);
    if (!decoded || !backupRefusal(root).isEmpty())
        return 0;

    const QJsonValue version = root.value(QStringLiteral("Version"));
    Fuzz::check(!version.isString() || version.toString() == QLatin1String("1"),
                "restore: a backup of another version was let through");

    const QJsonValue clients = root.value(QStringLiteral("Clients"));
    const QJsonValue histories = root.value(QStringLiteral("History"));
    if (clients.isObject() && histories.isArray()) {
        // Each element becomes a history file: folder + "FileName" + ".dat".
        History history;
        QStringList written;
        for (const QJsonValue &element : histories.toArray()) {
            const QJsonObject saved = element.toObject();
            const QString fileName = saved.value(QStringLiteral("FileName")).toString();
            Fuzz::check(!written.contains(fileName),
                        "restore: two histories would be written to one file", fileName);
            written.append(fileName);
            Fuzz::check(element.isObject()
                                && staysInTheDataFolder(saved.value(QStringLiteral("FileName"))),
                        "restore: a history file would be written outside its place",
                        saved.value(QStringLiteral("FileName")).toString());
            history.notes.filterOn = 0;
            history.notes.read(saved);
            history.presets.readDB(saved);
            history.programs.readDB(saved);
            Fuzz::checkContainer(history.notes, "restore history notes");
            Fuzz::checkContainer(history.presets, "restore history presets");
            Fuzz::checkContainer(history.programs, "restore history programs");
        }
        // The restored list opens these files at the next start, and deletes them with a
        // client.
        const QJsonArray listed = clients.toObject().value(QStringLiteral("clients")).toArray();
        QStringList named;
        for (const QJsonValue &client : listed) {
            const QJsonValue file = client.toObject().value(QStringLiteral("file"));
            Fuzz::check(client.isObject() && staysInTheDataFolder(file),
                        "restore: a client's history file lies outside its place", file.toString());
            Fuzz::check(!named.contains(file.toString()),
                        "restore: two clients would share one history file", file.toString());
            named.append(file.toString());
        }
        Clients store;
        store.readDB(clients.toObject());
        Fuzz::checkContainer(store, "restore clients");
        Fuzz::check(store.count == int(listed.size()), "restore: a client was lost");
    }

    Programs programs;
    readSection(root, "Programs", programs, "restore programs");
    Presets general;
    readSection(root, "Presets", general, "restore presets");
    Presets genuine;
    readSection(root, "GenuinePresets", genuine, "restore legitimate presets");
    Work work;
    readSection(root, "Work", work, "restore work");
    Machines registry;
    readSection(root, "Machines", registry, "restore machines");
    const QJsonValue settings = root.value(QStringLiteral("Settings"));
    if (settings.isObject()) {
        Settings restored;
        restored.read(settings.toObject());
    }
    return 0;
}
