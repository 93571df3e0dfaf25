// Reads and writes a store of 10,000 records through the data-file layer and the record
// container, beside the bare CBOR work on the same bytes, and walks a filter over 10,000 names
// beside a plain case-insensitive contains loop. Then the stores as the program reads and saves
// them: the preset store with its stream writer, the client store and a client's history, whose
// saves first make sure that the file they replace is readable. Prints each pair and their
// ratio, and for the client store and a history what making sure that the file a save replaces
// is readable costs.
#include "clients.h"
#include "database.h"
#include "history.h"
#include "presets.h"
#include "storefile.h"
#include "stringsearch.h"

#include <QCborValue>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// Shared by all four record fillers, while the titles printed in main spell out 10000 as text, so
// the two have to change together.
constexpr int recordCount = 10000;

// A record shaped like a preset: ten text members, two numbers, two stamps, one work time.
struct BenchRecord
{
    QString name, notes, lf, author, forMachine, obtained;
    int version = 0;
    QTime workTime;
    QDateTime created, modified;

    void create() { }
    QString getNameText() const { return name; }
    int getVersionInt() const { return version; }

    // Takes the members by the same three-letter keys that write() stores them under, for example
    // "var" for lf. A key changed on one side only would break the round trip from file to record.
    void read(const QJsonObject &json)
    {
        StoreFile::readText(json, QStringLiteral("nam"), name);
        StoreFile::readText(json, QStringLiteral("not"), notes);
        StoreFile::readText(json, QStringLiteral("var"), lf);
        StoreFile::readText(json, QStringLiteral("aut"), author);
        StoreFile::readText(json, QStringLiteral("for"), forMachine);
        StoreFile::readText(json, QStringLiteral("obt"), obtained);
        StoreFile::readInt(json, QStringLiteral("ver"), version);
        StoreFile::readWorkTime(json, QStringLiteral("tim"), workTime);
        StoreFile::readStamp(json, QStringLiteral("cre"), created);
        StoreFile::readStamp(json, QStringLiteral("mod"), modified);
    }

    // Numbers, times and stamps go in as the text the StoreFile helpers make of them, the
    // counterpart of the readInt, readWorkTime and readStamp calls in read().
    void write(QJsonObject &json) const
    {
        json[QStringLiteral("nam")] = name;
        json[QStringLiteral("not")] = notes;
        json[QStringLiteral("var")] = lf;
        json[QStringLiteral("aut")] = author;
        json[QStringLiteral("for")] = forMachine;
        json[QStringLiteral("obt")] = obtained;
        json[QStringLiteral("ver")] = StoreFile::intText(version);
        json[QStringLiteral("tim")] = StoreFile::workTimeText(workTime);
        json[QStringLiteral("cre")] = StoreFile::stampText(created);
        json[QStringLiteral("mod")] = StoreFile::stampText(modified);
    }
};

class BenchStore : public DataBase<BenchRecord>
{
public:
    // The version set here is the store's own, not a record's. Every BenchStore gets the same key
    // and version, so the one main reads into agrees with the one that was written.
    BenchStore() { arrayKey = QStringLiteral("presets"), version = QStringLiteral("1"); }
};

BenchStore makeStore()
{
    BenchStore store;
    // Parsed once, outside the loop. The text has to fit recordStampFormat, since
    // QDateTime::fromString gives an invalid stamp otherwise.
    const QDateTime stamp = QDateTime::fromString(QStringLiteral("05.03.2024 10:07"),
                                                  StoreFile::recordStampFormat);
    for (int index = 0; index < recordCount; ++index) {
        BenchRecord record;
        // Indexes 0, 4, 8 and so on get the umlaut, 2,500 of the 10,000 names, so the encoding and
        // the filter also meet text beyond ASCII.
        record.name = index % 4 == 0 ? QStringLiteral("Preset %1 Müller").arg(index)
                                     : QStringLiteral("Preset %1 Miller").arg(index);
        record.notes = QStringLiteral("Notes of preset %1, some words of text").arg(index);
        record.lf = QString::number(1000 + index);
        record.author = QStringLiteral("noname");
        record.forMachine = QStringLiteral("W2 W3");
        record.obtained = QStringLiteral("Calc");
        record.version = index % 7;
        record.workTime = QTime(0, 5);
        record.created = stamp;
        record.modified = stamp;
        store.items.append(record);
    }
    // The records were appended to items directly, so count is set by hand. The filter walk in
    // main runs until the cursor reaches count and would show nothing if it stayed behind.
    store.count = recordCount;
    return store;
}

// The best of several runs, in microseconds: steadier than one run on a busy machine.
double bestMicroseconds(const std::function<void()> &work, int runs = 7)
{
    // Higher than any real run, so the first run replaces it. With runs at 0 this value itself
    // would be returned.
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        // Divided as a double, so parts of a microsecond survive: 1,500 ns count as 1.5 us.
        // Whatever the work creates and destroys within its call is part of the time.
        best = std::min(best, timer.nsecsElapsed() / 1000.0);
    }
    return best;
}

void printPair(QTextStream &out, const QString &what, double ours, double bare, double goal)
{
    // 300 us against a bare 200 us gives 1.5, which still passes a goal of 1.5. A miss only prints
    // SLOW and does not touch the exit code.
    const double ratio = ours / bare;
    out << QStringLiteral("%1: %2 us, bare %3 us, ratio %4 (goal <= %5) %6\n")
                    .arg(what)
                    .arg(ours, 0, 'f', 0)
                    .arg(bare, 0, 'f', 0)
                    .arg(ratio, 0, 'f', 2)
                    .arg(goal, 0, 'f', 1)
                    .arg(ratio <= goal ? QStringLiteral("ok") : QStringLiteral("SLOW"));
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers cannot
    // tell the two apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void fillPresets(Presets &store)
{
    for (int index = 0; index < recordCount; ++index) {
        // The cursor goes to count, one past the last record, before createItem, and the new
        // record is then taken from items at the cursor. The reference is fetched again in each
        // round, because adding a record may move the others.
        store.cursor = store.count;
        store.createItem();
        Preset &preset = store.items[store.cursor];
        preset.setNameText(QStringLiteral("Preset %1").arg(index));
        preset.setVersionInt(index % 7);
        preset.setVariableText(QString::number(1000 + index));
        preset.setNotesText(QStringLiteral("Notes of preset %1, some words of text").arg(index));
        preset.setSignedAutorText(QStringLiteral("noname"));
    }
}

void fillClients(Clients &store)
{
    for (int index = 0; index < recordCount; ++index) {
        store.cursor = store.count;
        store.createItem();
        Client &client = store.items[store.cursor];
        client.setNameText(QStringLiteral("Client %1").arg(index));
        client.setNotes1Text(QStringLiteral("Street %1, 3000 Bern").arg(index));
        client.setNotes2Text(QStringLiteral("Notes of client %1").arg(index));
    }
}

void fillHistory(History &history)
{
    for (int index = 0; index < recordCount; ++index) {
        // The cursor belongs to history.notes, but the record is created through history.
        // setNoteText is given no index, so the notes' own state decides which note gets the text.
        history.notes.cursor = history.notes.count;
        history.createRecord(3);
        history.notes.setNoteText(QStringLiteral("Session %1: went well").arg(index));
    }
}

// A store path of the program: its save and its read beside the bare CBOR encoding and
// decoding of the file it writes. A save whose goal is 0 is printed for comparison only.
void printStorePaths(QTextStream &out, const QString &what, const QString &path,
                     const std::function<void()> &save, const std::function<void()> &read,
                     double saveGoal)
{
    // This first save puts the file in place, so that its bytes can be taken as the material for
    // the bare work. The path must therefore be the very file that save writes.
    save();
    const QByteArray bytes = fileBytes(path);
    const QCborValue cbor = QCborValue::fromCbor(bytes);
    // Timed before the bare encoding overwrites the file, so each of these saves replaces a file
    // the store wrote itself.
    const double saved = bestMicroseconds(save);
    // The bytes were decoded beforehand, so only the encoding and the plain file write are timed.
    // It writes to the same path, so the read timed below meets the file this loop left.
    const double encoded = bestMicroseconds([&] {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(cbor.toCbor());
    });
    if (saveGoal > 0)
        printPair(out, what + QStringLiteral(" save"), saved, encoded, saveGoal);
    else
        out << QStringLiteral("%1 save: %2 us, bare %3 us, ratio %4\n")
                        .arg(what)
                        .arg(saved, 0, 'f', 0)
                        .arg(encoded, 0, 'f', 0)
                        .arg(saved / encoded, 0, 'f', 2);
    const double readTime = bestMicroseconds(read);
    // The file is opened and read inside the timing, as the store's own read has to do it too.
    const double decoded = bestMicroseconds([&] { QCborValue::fromCbor(fileBytes(path)); });
    out << QStringLiteral("%1 read: %2 us, bare %3 us, ratio %4\n")
                    .arg(what)
                    .arg(readTime, 0, 'f', 0)
                    .arg(decoded, 0, 'f', 0)
                    .arg(readTime / decoded, 0, 'f', 2);
}

// A save that replaces a file its store did not read or write itself first makes sure the old
// file is readable, from the CBOR decode alone; after the store's own read or write it knows.
void printReplaceCheck(QTextStream &out, const QString &what, const QString &path,
                       const std::function<void()> &save)
{
    // The bare encoding in printStorePaths was the last to write this file. Saving once more first
    // makes the store know it, so that no run of the next timing pays for the check.
    save();
    const double known = bestMicroseconds(save);
    // Another modification time: the store no longer knows the file.
    QDateTime stamp = QDateTime::currentDateTime().addDays(-1);
    double unknown = 1e300;
    // Each save makes the file known again, so the file has to be touched before every run. That
    // is why the seven runs are looped here, each with a single timed save, and the touching stays
    // outside the timing.
    for (int run = 0; run < 7; ++run) {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        // The stamp moves on by a second per run, from a day ago plus 1 s to a day ago plus 7 s,
        // so no run repeats an earlier time or the one the last save left.
        file.setFileTime(stamp = stamp.addSecs(1), QFileDevice::FileModificationTime);
        file.close();
        unknown = std::min(unknown, bestMicroseconds(save, 1));
    }
    const QByteArray bytes = fileBytes(path);
    // Both decodes work on bytes already in memory, so reading the old file is not part of either
    // figure.
    const double check = bestMicroseconds([&] { StoreFile::decodesToMap(bytes); });
    const double json = bestMicroseconds([&] { StoreFile::decode(bytes); });
    out << QStringLiteral("%1 save over a file it knows: %2 us; over one it does not: %3 us, of "
                          "which the CBOR decode of the old file %4 us (once, where a decode "
                          "into JSON would take %5 us)\n")
                    .arg(what)
                    .arg(known, 0, 'f', 0)
                    .arg(unknown, 0, 'f', 0)
                    .arg(check, 0, 'f', 0)
                    .arg(json, 0, 'f', 0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("presets.dat"));

    const BenchStore store = makeStore();
    QJsonObject json;
    store.writeDB(json);
    const QByteArray bytes = StoreFile::encode(json);
    // Decoded once here, so that the bare encoding below times no decode and works on the same
    // content as the store write.
    const QCborValue cbor = QCborValue::fromCbor(bytes);

    // Covers the whole way from the records through the JSON object to the file, not the file
    // write alone.
    const double write = bestMicroseconds([&] {
        QJsonObject object;
        store.writeDB(object);
        StoreFile::writeFile(path, object);
    });
    const double bareEncode = bestMicroseconds([&] {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(cbor.toCbor());
    });
    printPair(out, QStringLiteral("store write, 10000 records"), write, bareEncode, 1.5);

    // A new store and object in each run, so no run finds records left by the one before. The file
    // read is the one the bare encoding wrote last.
    const double read = bestMicroseconds([&] {
        BenchStore loaded;
        QJsonObject object;
        StoreFile::readFile(path, object);
        loaded.readDB(object);
    });
    const double bareDecode = bestMicroseconds([&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QCborValue value = QCborValue::fromCbor(file.readAll());
        Q_UNUSED(value)
    });
    printPair(out, QStringLiteral("store read, 10000 records"), read, bareDecode, 1.5);

    // A second store, because the one above is const and the filter walk moves the cursor.
    BenchStore filtered = makeStore();
    // Lower case on purpose for the comparison: it matches "Preset 99" only when case is ignored.
    // The numbers starting with 99 are 99, 990 to 999 and 9900 to 9999, so the plain loop finds 1
    // + 10 + 100 = 111 names.
    const QString pattern = QStringLiteral("preset 99");
    int visible = 0;
    const double walk = bestMicroseconds([&] {
        // Reset inside the work, since it runs seven times and the counts would otherwise add up
        // to 777 instead of 111.
        visible = 0;
        filtered.setFilterText(pattern);
        for (filtered.findFirstItem(); filtered.cursor < filtered.count; filtered.nextItem())
            ++visible;
    });
    int plainVisible = 0;
    const double plain = bestMicroseconds([&] {
        plainVisible = 0;
        for (const BenchRecord &record : filtered.items) {
            if (record.name.contains(pattern, Qt::CaseInsensitive))
                ++plainVisible;
        }
    });
    printPair(out, QStringLiteral("filter walk, 10000 names"), walk, plain, 4.0);
    out << QStringLiteral("visible %1, plain %2\n").arg(visible).arg(plainVisible);

    // The store debug lines would measure the terminal.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The handler above drops messages of every type, warnings included, until the program ends.
    // Only what goes through out is still printed.
    out << "the stores as the program reads and saves them, 10000 records each:\n";
    Presets presets;
    // The same path as the store timed above, whose file stays there until the first save of the
    // presets replaces it.
    presets.initBase(path);
    fillPresets(presets);
    printStorePaths(
            out, QStringLiteral("  presets, written straight from the records"), path,
            [&] { presets.saveBase(); }, [&] { presets.readBase(); }, 2.0);
    Clients clients;
    // Unlike the presets, the clients get a folder. QTemporaryDir::path() ends without a slash, so
    // it is added here.
    clients.initBase(folder.path() + QLatin1Char('/'));
    fillClients(clients);
    const QString clientsPath = folder.filePath(QStringLiteral("clients.dat"));
    const auto saveClients = [&] { clients.saveBase(); };
    printStorePaths(
            out, QStringLiteral("  clients, through a JSON object"), clientsPath, saveClients,
            [&] { clients.readBase(); }, 0);
    // Runs after printStorePaths, with the same save, because it needs the filled store and its
    // file.
    printReplaceCheck(out, QStringLiteral("  clients"), clientsPath, saveClients);
    History history;
    // Given without the suffix, while historyPath carries ".dat". Both must lead to the same file,
    // since the bare work and the touching go by historyPath.
    history.setFilename(folder.filePath(QStringLiteral("history")));
    fillHistory(history);
    const QString historyPath = folder.filePath(QStringLiteral("history.dat"));
    const auto saveHistory = [&] { history.saveBase(); };
    printStorePaths(
            out, QStringLiteral("  a client's history of notes, through a JSON object"),
            historyPath, saveHistory, [&] { history.readBase(); }, 0);
    printReplaceCheck(out, QStringLiteral("  the history"), historyPath, saveHistory);
    // Only a filter walk that disagrees with the plain loop fails the run. Missed time goals are
    // printed and still return 0.
    return visible == plainVisible ? 0 : 1;
}
