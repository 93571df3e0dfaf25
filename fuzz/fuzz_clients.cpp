// "clients.dat": the file's bytes decoded and read as Clients::readBase reads them.
#include "clients.h"
#include "fuzzsupport.h"
#include "storefile.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Clients store;
    const auto read = [](Clients &clients, const QByteArray &bytes) {
        clients.read(StoreFile::decode(bytes));
    };
    const auto write = [](const Clients &clients) {
        QJsonObject json;
        clients.write(json);
        return json;
    };
    Fuzz::readStable(store, data, size, read, write, "clients");
    Fuzz::checkReadOneRecordAtATime(Fuzz::storedBytes(data, size), {QStringLiteral("clients")},
                                    "clients");
    Fuzz::checkContainer(store, "clients read");
    // A history file name comes from the file and becomes a path: it must stay a plain name
    // of the data folder, and no two clients may share one.
    QSet<QString> names;
    for (const Client &client : std::as_const(store.items)) {
        const QString fileName = client.getFileNameText();
        Fuzz::check(Client::isValidFileName(fileName), "clients: unusable history file name",
                    fileName);
        Fuzz::check(!fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('.')),
                    "clients: history file name leaves the data folder", fileName);
        Fuzz::check(!names.contains(fileName), "clients: a shared history file", fileName);
        names.insert(fileName);
    }

    Fuzz::walkAndEdit(store, "clients edited");
    return 0;
}
