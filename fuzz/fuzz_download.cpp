// The preset library download as it reaches the window: a reply handed to the window's
// FileDownloader, then what loadFile does with it. The first input byte is the reply's
// outcome (0 succeeded, any other a network error), the rest its body. A failed reply or a
// body that is no preset store leaves the Legitimate store, which holds a library already,
// exactly as it was; a library taken in is found again by the preset editor and the list as
// they look for their records, and comes back the same after the store's next save and the
// next start.
#include "filedownloader.h"
#include "fuzzsupport.h"
#include "presets.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// A finished reply with a given body or error, as the network manager hands one over.
class FinishedReply : public QNetworkReply
{
public:
    FinishedReply(const QByteArray &body, NetworkError failure) : body(body)
    {
        open(QIODevice::ReadOnly);
        if (failure != NoError)
            setError(failure, QStringLiteral("failed"));
        setFinished(true);
    }
    void abort() override { }
    qint64 bytesAvailable() const override
    {
        return body.size() - offset + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maximum) override
    {
        const qint64 count = qMin(maximum, qint64(body.size()) - offset);
        std::memcpy(data, body.constData() + offset, size_t(count));
        offset += count;
        return count;
    }

private:
    QByteArray body;
    qint64 offset = 0;
};

// What the Legitimate store holds before the download: two versions of one preset and another.
Presets library()
{
    Presets store;
    store.initBase(Fuzz::scratchFolder() + QStringLiteral("genpresets.dat"));
    for (const auto &[name, version] : {std::pair{"Alpha", 1}, {"Alpha", 2}, {"Beta", 1}}) {
        store.cursor = store.count;
        store.createItem();
        store.items[store.cursor].setNameText(QString::fromLatin1(name));
        store.items[store.cursor].setVersionInt(version);
    }
    store.cursor = 1;
    return store;
}

QJsonObject written(const Presets &store)
{
    QJsonObject json;
    store.writeDB(json);
    return json;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static FileDownloader *downloader = new FileDownloader;
    static QNetworkAccessManager *manager = downloader->findChild<QNetworkAccessManager *>();
    Fuzz::check(manager != nullptr, "download: the downloader has no network manager");

    const auto failure = QNetworkReply::NetworkError(data[0]);
    auto *reply = new FinishedReply(Fuzz::storedBytes(data + 1, size - 1), failure);
    emit manager->finished(reply);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // loadFile: a failed reply brings no body, and only a preset store replaces the library.
    Presets store = library();
    const QJsonObject before = written(store);
    const bool failed = !downloader->errorString().isEmpty();
    Fuzz::check(failed == (failure != QNetworkReply::NoError),
                "download: a reply's outcome was taken for the other");
    Fuzz::check(!failed || downloader->downloadedData().isEmpty(),
                "download: a failed reply left a body");
    if (failed || !store.readBaseMem(downloader->downloadedData())) {
        Fuzz::checkSameObject(before, written(store), "download: a refused body changed the store");
        return 0;
    }
    Fuzz::checkContainer(store, "download read");

    // The preset editor looks for the preset it had open, and the list shows the store.
    if (store.findItem(QStringLiteral("Alpha"), 2) > 0) {
        store.getCreatedText();
        store.getNameText();
        store.getNotesText();
        store.getVersionInt();
        store.getModifiedText();
        store.getWorkTimeText();
        store.getVariableText();
        store.getForMachineInt();
        store.getObtainedInt();
    }
    Fuzz::checkContainer(store, "download editor");
    Fuzz::walkAndEdit(store, "download list");

    // The store's next save writes "genpresets.dat"; the next start reads the same presets.
    const QJsonObject taken = written(store);
    Fuzz::check(store.saveBase(), "download: the library could not be saved");
    Presets next;
    next.initBase(Fuzz::scratchFolder() + QStringLiteral("genpresets.dat"));
    Fuzz::check(next.readBase(), "download: the saved library could not be read");
    Fuzz::checkSameObject(taken, written(next), "download saved and read again");
    return 0;
}
