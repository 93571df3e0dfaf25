/*
 * Exercises the client list and the history files belonging to its clients against real files in a
 * temporary home, which init() creates and cleanup() deletes for each test. A test binds a Clients
 * object to the data folder through boundStore(), drives it through its cursor, and then compares
 * file bytes, fileStamp() values or snapshots of the whole home. The cursor picks the client whose
 * file name decides which history file is loaded, saved or deleted, so it has to be right before
 * those calls. Warnings count as failures, so a test that provokes one announces it with
 * ignoreMessage() before the call.
 */
#include "clients.h"
#include "codes.h"
#include "storefile.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

// Qt Test runs the private slots as tests, apart from init() and cleanup(), which it calls around
// each test and each data row, and the slots ending in _data, which fill the table for the slot of
// the same name.
class TestClients : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createdClientsGetDifferentFileNames();
    void saveWithFilterThenRead();
    void missingStoreFile();
    void randomBytesReadAsEmpty();
    void unreadableStoreNotReplacedWhenItCannotBeKept();
    void emptyStoreTouchesNoHistory();
    void noCurrentClientTouchesNoHistory();
    void loadWithoutHistoryFile();
    void saveThenLoadHistory();
    void deleteHistoryRemovesExactlyOneFile();
    void historyFileName_data();
    void historyFileName();
    void sharedFileNameSplit();
    void forwardersWithoutCurrentClient();
    void findByNameOnly();
    void saveWhenChangedWritesOnlyAChange_data();
    void saveWhenChangedWritesOnlyAChange();
    void mendedFileNamesAreWritten();
    void fileMadeUnreadableAfterReadIsKeptAside();
    void historySaveWhenChanged();

private:
    // All files below the temporary home, with their contents.
    QMap<QString, QByteArray> snapshot() const;
    // The fixture owns the returned object, so a test must not delete it. Two calls give two
    // separate objects on the same folder, which is how a test reads back from disk what the first
    // object saved.
    Clients *boundStore();

    // Exists from init() to cleanup() and is null between tests.
    TemporaryHome *home = nullptr;
    // File names are appended to this directly, so it has to end with a separator.
    QString dataPath;
    // Objects handed out by boundStore(). Keeping them here frees them even when a failed check
    // returns early from a test.
    QList<Clients *> stores;
};

namespace {

// The anchors make the whole string count: exactly 32 lowercase hex digits, with no path part,
// suffix or trailing newline.
const QRegularExpression generatedName(QStringLiteral("\\A[0-9a-f]{32}\\z"));

// Both notes are derived from the name, so "Anna" gets "Anna street" and "notes of Anna" and a
// test can tell whose text it reads. Passing QJsonValue::Undefined as the file leaves the key out
// altogether, which is a different input from a key holding an empty string.
QJsonObject clientObject(const QString &name, const QJsonValue &file)
{
    QJsonObject json{{"name", name},
                     {"notes1", name + QStringLiteral(" street")},
                     {"notes2", QStringLiteral("notes of ") + name}};
    if (!file.isUndefined())
        json.insert(QStringLiteral("file"), file);
    return json;
}

// Uses the same encoder that the tests compare saved files with, so no test has to spell out the
// byte format.
QByteArray storeBytes(const QJsonArray &clients)
{
    return StoreFile::encode(QJsonObject{{"version", "1"}, {"clients", clients}});
}

// The record has to be created first, because the text is then set on the note just added.
void addNote(History &history, const QString &text)
{
    history.createRecord(RecordType::Notes);
    history.notes.setNoteText(text);
}

// Returns bare file names, so callers put the folder in front again before reading one.
QStringList asideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
}

} // namespace

void TestClients::init()
{
    // The pattern matches any text. Qt Test drops it when a test function ends, so it has to be
    // set again here for each one. Messages announced with ignoreMessage() are exempt, and an
    // announced message that does not arrive fails the test too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    home = new TemporaryHome;
    QVERIFY(home->isValid());
    dataPath = home->dataPath();
}

void TestClients::cleanup()
{
    // The stores go before the folder they are bound to. The list must then be emptied, or the
    // next cleanup() would delete the same pointers again.
    qDeleteAll(stores);
    stores.clear();
    delete home;
    home = nullptr;
}

// Maps full paths to contents, so comparing two snapshots shows a file that was added, removed,
// renamed or given other bytes. A rewrite with identical bytes does not show here; tests that care
// about needless writes compare fileStamp() instead.
QMap<QString, QByteArray> TestClients::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Hidden files are included because an empty history name would produce a file called just
    // ".dat", which Unix systems treat as hidden.
    QDirIterator iterator(home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        const QString path = iterator.next();
        files.insert(path, readFileBytes(path));
    }
    return files;
}

Clients *TestClients::boundStore()
{
    auto *store = new Clients;
    stores.append(store);
    store->initBase(dataPath);
    return store;
}

// The name is given at creation, without any save. createItem() leaves the cursor on the new
// client, so getFileName() right after it reads that client's name.
void TestClients::createdClientsGetDifferentFileNames()
{
    Clients *clients = boundStore();
    clients->createItem();
    const QString first = clients->getFileName();
    clients->createItem();
    const QString second = clients->getFileName();
    QCOMPARE(clients->count, 2);
    QVERIFY2(generatedName.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(generatedName.match(second).hasMatch(), qPrintable(second));
    QVERIFY(first != second);
}

// A filter limits what is walked and shown, not what is saved or read. Both sides have one set
// here, and all three clients must still make the trip in their original order.
void TestClients::saveWithFilterThenRead()
{
    Clients *clients = boundStore();
    const QStringList names{"Anna", "Bert", "Anita"};
    for (const QString &name : names) {
        // createItem() inserts at the cursor, so a cursor equal to count appends. Without this
        // line the clients would end up in reverse order and the index comparisons below would
        // fail.
        clients->cursor = clients->count;
        clients->createItem();
        clients->items[clients->cursor].setNameText(name);
        clients->setNotes1Text(name + QStringLiteral(" street"));
    }
    // Matches Anna and Anita but hides Bert, who must be written all the same.
    clients->setFilterText(QStringLiteral("an"));
    QVERIFY(clients->saveBase());

    Clients *reader = boundStore();
    // Matches none of the three names. Reading must neither drop records because of it nor reset
    // the filter itself.
    reader->setFilterText(QStringLiteral("zz"));
    QVERIFY(reader->readBase());
    QCOMPARE(reader->count, 3);
    QCOMPARE(reader->filterText, QStringLiteral("zz"));
    QCOMPARE(reader->filterOn, 1);
    for (int index = 0; index < names.size(); ++index) {
        QCOMPARE(reader->items.at(index).getNameText(), names.at(index));
        QCOMPARE(reader->items.at(index).getNotes1Text(), names.at(index) + " street");
        QCOMPARE(reader->items.at(index).getFileNameText(),
                 clients->items.at(index).getFileNameText());
    }

    const QJsonObject stored = StoreFile::decode(
            readFileBytes(dataPath + QStringLiteral("clients.dat")));
    // QJsonObject::keys() is sorted, so the expected list is alphabetical. Exactly two keys also
    // means that the filter is not stored in the file.
    QCOMPARE(stored.keys(), QStringList({"clients", "version"}));
    QCOMPARE(stored.value("version").toString(), QStringLiteral("1"));
}

// A file that cannot be opened makes the read fail and leaves the list in memory as it was, here
// with its one new client. This differs from a file that opens but does not decode, which reads as
// an empty list.
void TestClients::missingStoreFile()
{
    Clients *clients = boundStore();
    clients->createItem();
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    QVERIFY(!clients->readBase());
    QCOMPARE(clients->count, 1);
}

void TestClients::randomBytesReadAsEmpty()
{
    QByteArray garbage(512, Qt::Uninitialized);
    // The fixed seed gives the same 512 bytes on each run, so a failure can be repeated.
    // bounded(256) yields 0 to 255.
    QRandomGenerator generator(4711);
    for (char &byte : garbage)
        byte = char(generator.bounded(256));
    // 0xff is a CBOR "break" and can never start a data item, so the bytes never decode.
    garbage[0] = char(0xff);
    const QString path = dataPath + QStringLiteral("clients.dat");
    QVERIFY(writeFileBytes(path, garbage));

    Clients *clients = boundStore();
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(path));
    // The read reports success although nothing was decoded: the bytes have been copied aside and
    // the list starts empty.
    QVERIFY(clients->readBase());
    QCOMPARE(clients->count, 0);
    QCOMPARE(clients->items.size(), 0);
    QStringList aside = asideFiles(dataPath);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFileBytes(dataPath + aside.first()), garbage);

    // The save that follows at once neither loses the bytes nor makes a second copy.
    clients->createItem();
    QVERIFY(clients->saveBase());
    aside = asideFiles(dataPath);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFileBytes(dataPath + aside.first()), garbage);
    // Starts as false, so the final check passes only if decode() itself reports success. By now
    // clients.dat must hold a proper store in place of the garbage.
    bool decoded = false;
    StoreFile::decode(readFileBytes(path), &decoded);
    QVERIFY(decoded);
}

// If the unreadable bytes cannot be copied aside, saving has to fail and leave them in place,
// since replacing the file would destroy the last copy.
void TestClients::unreadableStoreNotReplacedWhenItCannotBeKept()
{
    const QString path = dataPath + QStringLiteral("clients.dat");
    // The length is given explicitly: one byte 0xff and the eight characters of " garbage" make
    // nine.
    const QByteArray garbage("\xff garbage", 9);
    QVERIFY(writeFileBytes(path, garbage));
    // Occupy the names a copy made in the next seconds would take.
    const QDateTime now = QDateTime::currentDateTime();
    // The stamp has a resolution of one second. Offsets 0 to 9 take the current second and the
    // nine after it, so the save below has to run within that span to find its name occupied.
    for (int second = 0; second < 10; ++second) {
        const QString stamp = now.addSecs(second).toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QVERIFY(writeFileBytes(path + QStringLiteral(".unreadable-") + stamp, "other"));
    }

    Clients *clients = boundStore();
    clients->createItem();
    // Two warnings are expected from one save: the copy that could not be made, then the refusal
    // to replace the file.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("\\AUnreadable data file .* could not "
                                                           "be kept aside as ")));
    QTest::ignoreMessage(
            QtWarningMsg,
            qUtf8Printable(QStringLiteral("Not replacing unreadable data file ") + path));
    // There was no readBase() before this, so the save has to find out by itself that the file on
    // disk is unreadable.
    QVERIFY(!clients->saveBase());
    QCOMPARE(readFileBytes(path), garbage);
}

// Without any client there is no file name to work with. All three operations must return false,
// leave the disk alone and also leave the notes in memory, which a load would otherwise replace.
void TestClients::emptyStoreTouchesNoHistory()
{
    Clients *clients = boundStore();
    addNote(clients->history, QStringLiteral("kept"));
    const QMap<QString, QByteArray> before = snapshot();

    QVERIFY(!clients->loadHistory());
    QVERIFY(!clients->saveHistory());
    QVERIFY(!clients->deleteHistory());
    QCOMPARE(snapshot(), before);
    QCOMPARE(clients->history.notes.count, 1);
    QCOMPARE(clients->history.notes.getNoteText(), QStringLiteral("kept"));
}

void TestClients::noCurrentClientTouchesNoHistory()
{
    Clients *clients = boundStore();
    clients->createItem();
    clients->createItem();
    // Puts a real history file on disk first, so that the snapshot contains something a wrongly
    // aimed save or delete could damage.
    QVERIFY(clients->saveHistory());
    // A cursor equal to count means that no client is current, although the list has two.
    clients->cursor = clients->count;
    addNote(clients->history, QStringLiteral("kept"));
    const QMap<QString, QByteArray> before = snapshot();

    // Collects the log output from here on. Its empty list further down shows that having no
    // current client is refused silently, not treated as an error.
    MessageCatcher catcher;
    QVERIFY(!clients->loadHistory());
    QVERIFY(!clients->saveHistory());
    QVERIFY(!clients->deleteHistory());
    QCOMPARE(snapshot(), before);
    QVERIFY(catcher.lines().isEmpty());
    QCOMPARE(clients->history.notes.count, 1);
    // This is the path that results when the empty file name of a missing client is used
    // unchecked.
    QVERIFY(!QFile::exists(dataPath + QStringLiteral(".dat")));
}

// A client without a history file is a normal case, so loading succeeds with an empty history. The
// notes already in memory must go, or they would appear under this client and be saved to its
// file.
void TestClients::loadWithoutHistoryFile()
{
    Clients *clients = boundStore();
    clients->createItem();
    addNote(clients->history, QStringLiteral("from another client"));

    MessageCatcher catcher;
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    QVERIFY(clients->loadHistory());
    QVERIFY(catcher.contains(QStringLiteral("readBase History ") + dataPath + clients->getFileName()
                             + QStringLiteral(".dat")));
    QCOMPARE(clients->history.notes.count, 0);
    // Loading must not create the file as a side effect.
    QVERIFY(!QFile::exists(dataPath + clients->getFileName() + QStringLiteral(".dat")));
}

// One history object serves all clients and is replaced on each load, so this switches to another
// client and back.
void TestClients::saveThenLoadHistory()
{
    Clients *clients = boundStore();
    clients->createItem();
    clients->createItem();
    clients->cursor = 1;
    addNote(clients->history, QStringLiteral("second client"));
    QVERIFY(clients->saveHistory());
    const QString secondFile = dataPath + clients->getFileName() + QStringLiteral(".dat");
    QVERIFY(QFile::exists(secondFile));

    clients->cursor = 0;
    // The first client has no history file yet.
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    QVERIFY(clients->loadHistory());
    // The note is gone from memory at this point, so the count of 1 after the next load can only
    // come from the file.
    QCOMPARE(clients->history.notes.count, 0);
    clients->cursor = 1;
    QVERIFY(clients->loadHistory());
    QCOMPARE(clients->history.notes.count, 1);
    QCOMPARE(clients->history.notes.items.at(0).getNoteText(), QStringLiteral("second client"));
}

void TestClients::deleteHistoryRemovesExactlyOneFile()
{
    Clients *clients = boundStore();
    for (int index = 0; index < 3; ++index) {
        clients->createItem();
        addNote(clients->history, QString::number(index));
        QVERIFY(clients->saveHistory());
    }
    QVERIFY(clients->saveBase());
    clients->cursor = 1;
    const QString removed = dataPath + clients->getFileName() + QStringLiteral(".dat");
    QMap<QString, QByteArray> expected = snapshot();
    // remove() returns how many entries it took out. A result of 1 proves that the file was there
    // before the delete, and what remains is the expected state afterwards.
    QVERIFY(expected.remove(removed) == 1);

    QVERIFY(clients->deleteHistory());
    QCOMPARE(snapshot(), expected);
    // Deleting the history does not remove the client from the list.
    QCOMPARE(clients->count, 3);
    // The file is gone, so a second delete reports false and must not pick another file instead.
    QVERIFY(!clients->deleteHistory());
    QCOMPARE(snapshot(), expected);
}

// The column holds a QJsonValue and not a string, so that a missing key can be told from an empty
// one. "kept" says whether reading accepts the name or replaces it with a generated one.
void TestClients::historyFileName_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("kept");

    QTest::newRow("parent folder") << QJsonValue("../x") << false;
    QTest::newRow("two parent folders") << QJsonValue("../../x") << false;
    QTest::newRow("sub folder") << QJsonValue("a/b") << false;
    QTest::newRow("absolute") << QJsonValue(QStringLiteral("/tmp/victim")) << false;
    // From here on the names are plain, but with ".dat" added they hit other data files in the
    // same folder: "clients" would make the history overwrite the client list itself.
    QTest::newRow("clients") << QJsonValue("clients") << false;
    QTest::newRow("settings") << QJsonValue("settings") << false;
    QTest::newRow("machines") << QJsonValue("machines") << false;
    QTest::newRow("presets") << QJsonValue("presets") << false;
    QTest::newRow("genpresets") << QJsonValue("genpresets") << false;
    QTest::newRow("programs") << QJsonValue("programs") << false;
    QTest::newRow("work") << QJsonValue("work") << false;
    QTest::newRow("empty") << QJsonValue("") << false;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("generated") << QJsonValue("9b1deb4d3b7d4bad9bdd2b0d7b3dcb6d") << true;
    // A name does not have to look generated to be accepted. Replacing it would cut the client off
    // from its existing history file.
    QTest::newRow("legacy plain name") << QJsonValue("kunde_17") << true;
}

// Follows one stored name through three stages: reading replaces it if it is unusable, a full
// load, save and delete then touches the right file alone, and a bad name set afterwards is
// refused at the moment of use.
void TestClients::historyFileName()
{
    QFETCH(QJsonValue, stored);
    QFETCH(bool, kept);

    // Files that a history save or a client delete must never reach.
    QDir(dataPath).mkpath(QStringLiteral("a"));
    // These are the paths that the refused names would lead to, for instance "../x" to dataPath +
    // "../x.dat" and the empty name to ".dat". The snapshots below reveal any change to them.
    // clients.dat is not in the list because the test itself saves it.
    const QStringList guarded{dataPath + "settings.dat", dataPath + "machines.dat",
                              dataPath + "presets.dat",  dataPath + "genpresets.dat",
                              dataPath + "programs.dat", dataPath + "work.dat",
                              dataPath + "a/b.dat",      dataPath + "../x.dat",
                              dataPath + "../../x.dat",  dataPath + ".dat"};
    for (const QString &path : guarded)
        QVERIFY(writeFileBytes(path, StoreFile::encode(QJsonObject{{"guard", path}})));
    const QString storePath = dataPath + QStringLiteral("clients.dat");
    QVERIFY(writeFileBytes(storePath, storeBytes({clientObject("Eve", stored)})));

    Clients *clients = boundStore();
    // Rows with an accepted name announce nothing, so a warning there fails the test.
    if (!kept) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                     "\\AClient \"Eve\" has an unusable history file name ")));
    }
    QVERIFY(clients->readBase());
    QCOMPARE(clients->count, 1);
    const QString fileName = clients->getFileName();
    if (kept)
        QCOMPARE(fileName, stored.toString());
    else
        QVERIFY2(generatedName.match(fileName).hasMatch(), qPrintable(fileName));
    const QString historyFile = dataPath + fileName + QStringLiteral(".dat");

    QMap<QString, QByteArray> before = snapshot();
    // The client has no history file yet.
    QTest::ignoreMessage(QtWarningMsg, qUtf8Printable(StoreFile::openFailure));
    QVERIFY(clients->loadHistory());
    addNote(clients->history, QStringLiteral("note of Eve"));
    QVERIFY(clients->saveHistory());
    QVERIFY(clients->saveBase());
    QVERIFY(QFile::exists(historyFile));
    QVERIFY(clients->deleteHistory());
    QVERIFY(!QFile::exists(historyFile));

    // Only clients.dat changed: it now holds the name actually used.
    QMap<QString, QByteArray> after = snapshot();
    QVERIFY(after.remove(storePath) == 1);
    QVERIFY(before.remove(storePath) == 1);
    QCOMPARE(after, before);
    // Reads the file itself and not the object, to show that a replaced name reached the disk.
    // Otherwise the next start would generate a different one and lose sight of the history.
    const QJsonObject saved = StoreFile::decode(readFileBytes(storePath));
    QCOMPARE(saved.value("clients").toArray().at(0).toObject().value("file").toString(), fileName);

    // A name set later by a caller is checked again before any file is touched.
    clients->setFileName(stored.toString());
    // setFileName() takes the name without a refusal; the check comes when a file is about to be
    // used. For the row without a key, toString() gives an empty string, so it behaves like the
    // "empty" row here.
    if (!kept) {
        // Each refusal names the name; an empty one needs no word.
        for (int operation = 0; operation < 3 && !stored.toString().isEmpty(); ++operation) {
            // One call covers one message, so save, load and delete need three. With an empty name
            // none is registered, because an announced message that does not come would fail the
            // test.
            QTest::ignoreMessage(
                    QtWarningMsg,
                    QRegularExpression(QStringLiteral("\\AHistory file name not used: ")));
        }
        const QMap<QString, QByteArray> untouched = snapshot();
        QVERIFY(!clients->saveHistory());
        QVERIFY(!clients->loadHistory());
        QVERIFY(!clients->deleteHistory());
        QCOMPARE(snapshot(), untouched);
    }
}

// Two clients on one history file would overwrite and delete each other's notes. The first in the
// list keeps the name and the later one gets a new one.
void TestClients::sharedFileNameSplit()
{
    const QString shared = QStringLiteral("0123456789abcdef0123456789abcdef");
    QVERIFY(writeFileBytes(
            dataPath + QStringLiteral("clients.dat"),
            storeBytes({clientObject("Anna", shared), clientObject("Bert", shared)})));
    Clients *clients = boundStore();
    // The shared name goes into the pattern unescaped, which works because it consists of hex
    // digits.
    QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(
                    QStringLiteral("\\AClient \"Bert\" shares the history file name \"%1\" and "
                                   "gets the new name \"[0-9a-f]{32}\"\\z")
                            .arg(shared)));
    QVERIFY(clients->readBase());
    QCOMPARE(clients->items.at(0).getFileNameText(), shared);
    const QString other = clients->items.at(1).getFileNameText();
    QVERIFY(other != shared);
    QVERIFY2(generatedName.match(other).hasMatch(), qPrintable(other));

    // Deleting the second client leaves the history of the first alone.
    clients->cursor = 0;
    addNote(clients->history, QStringLiteral("Anna's"));
    QVERIFY(clients->saveHistory());
    clients->cursor = 1;
    // Bert's new name has no file yet, so there is nothing to delete. With the shared name still
    // in place, this call would have removed Anna's file.
    QVERIFY(!clients->deleteHistory());
    QVERIFY(QFile::exists(dataPath + shared + QStringLiteral(".dat")));
}

void TestClients::forwardersWithoutCurrentClient()
{
    Clients *clients = boundStore();
    clients->createItem();
    clients->setNotes1Text(QStringLiteral("address"));
    clients->setNotes2Text(QStringLiteral("notes"));
    const QString fileName = clients->getFileName();
    QCOMPARE(clients->getNotes1Text(), QStringLiteral("address"));
    QCOMPARE(clients->getCustomersCount(), 1);

    // From here on no client is current. Getters must return empty strings and setters must do
    // nothing.
    clients->cursor = clients->count;
    QCOMPARE(clients->getNotes1Text(), QString());
    QCOMPARE(clients->getNotes2Text(), QString());
    QCOMPARE(clients->getFileName(), QString());
    clients->setNotes1Text(QStringLiteral("changed"));
    clients->setNotes2Text(QStringLiteral("changed"));
    clients->setFileName(QStringLiteral("changed"));
    // Checks the record directly, to show that the setters did not fall back to some other client.
    QCOMPARE(clients->items.at(0).getNotes1Text(), QStringLiteral("address"));
    QCOMPARE(clients->items.at(0).getNotes2Text(), QStringLiteral("notes"));
    QCOMPARE(clients->items.at(0).getFileNameText(), fileName);
}

// Clients carry no version in their JSON, and the lookup treats theirs as 0. Asking for "Bert"
// with version 0 therefore finds one match, and with version 1 none.
void TestClients::findByNameOnly()
{
    Clients *clients = boundStore();
    clients->read(QJsonObject{
            {"clients", QJsonArray{clientObject("Anna", "aaa"), clientObject("Bert", "bbb")}}});
    QCOMPARE(clients->findItem(QStringLiteral("Bert"), 0), 1);
    QCOMPARE(clients->cursor, 1);
    QCOMPARE(clients->findItem(QStringLiteral("Bert"), 1), 0);
    // The lookup is case sensitive.
    QCOMPARE(clients->findItem(QStringLiteral("bert"), 0), 0);

    QJsonObject json;
    clients->write(json);
    QCOMPARE(json.value("clients").toArray().size(), 2);
    // The object read above had no version key, so this value comes from the list and not from the
    // input.
    QCOMPARE(json.value("version").toString(), QStringLiteral("1"));
}

// "change" selects the branch to run, and "written" says whether the conditional save must touch
// the file afterwards.
void TestClients::saveWhenChangedWritesOnlyAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("written");
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("searched and looked up") << QStringLiteral("search") << false;
    QTest::newRow("a client renamed") << QStringLiteral("rename") << true;
    QTest::newRow("an address edited") << QStringLiteral("notes") << true;
    QTest::newRow("a client created") << QStringLiteral("create") << true;
    QTest::newRow("a client erased") << QStringLiteral("erase") << true;
    QTest::newRow("moved") << QStringLiteral("move") << true;
    // The list itself is unchanged here, but a save that trusted only its memory would leave the
    // user without a file.
    QTest::newRow("the file removed") << QStringLiteral("remove") << true;
}

void TestClients::saveWhenChangedWritesOnlyAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, written);
    const QString path = dataPath + QStringLiteral("clients.dat");
    QVERIFY(writeFileBytes(path,
                           storeBytes({clientObject("Anna", "0123456789abcdef0123456789abcdef"),
                                       clientObject("Bert", "1123456789abcdef0123456789abcdef")})));
    QVERIFY(ageFile(path));
    Clients *clients = boundStore();
    QVERIFY(clients->readBase());
    // Filtering, selecting, looking up and reading move the cursor and the filter, neither of
    // which is stored. They must not count as an edit.
    if (change == QLatin1String("search")) {
        clients->setFilterText(QStringLiteral("ber"));
        clients->selectItem(0);
        // Anna is found although the filter "ber" hides her.
        QCOMPARE(clients->findItem(QStringLiteral("Anna"), 0), 1);
        QCOMPARE(clients->getNotes1Text(), QStringLiteral("Anna street"));
    } else if (change == QLatin1String("rename")) {
        // Changes the record through the list, without any method of Clients that could take note
        // of it. The save has to notice it anyway.
        clients->items[0].setNameText(QStringLiteral("Anne"));
    } else if (change == QLatin1String("notes")) {
        clients->cursor = 1;
        clients->setNotes1Text(QStringLiteral("elsewhere"));
    } else if (change == QLatin1String("create")) {
        clients->createItem();
    } else if (change == QLatin1String("erase")) {
        // After reading the cursor is at 0, so this erases Anna.
        clients->eraseItemDB();
    } else if (change == QLatin1String("move")) {
        QVERIFY(clients->moveDownItem(0));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    }

    // Taken after the change and right before the save, so a difference can only come from the
    // save. In the "remove" row it describes a file that does not exist.
    const FileStamp before = fileStamp(path);
    // Returns true as well when there was nothing to write.
    QVERIFY(clients->saveBaseWhenChanged());
    const FileStamp after = fileStamp(path);
    QCOMPARE(after != before, written);
    if (written) {
        QJsonObject json;
        clients->write(json);
        // The file must match a fresh encoding of the whole list in memory, not merely differ from
        // before.
        QCOMPARE(after.bytes, StoreFile::encode(json));
    }
}

// Giving out a new name while reading has to count as a change, although no caller edited
// anything. Otherwise Bert would get another random name on each start and lose the history saved
// under the previous one.
void TestClients::mendedFileNamesAreWritten()
{
    // The new name that reading gave the second client is only in memory until it is saved.
    const QString shared = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString path = dataPath + QStringLiteral("clients.dat");
    QVERIFY(writeFileBytes(
            path, storeBytes({clientObject("Anna", shared), clientObject("Bert", shared)})));
    Clients *clients = boundStore();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("shares the history file")));
    QVERIFY(clients->readBase());
    QVERIFY(clients->saveBaseWhenChanged());
    // No warning is announced for this second read, so it also fails if the file still holds the
    // shared name.
    Clients *reread = boundStore();
    QVERIFY(reread->readBase());
    QCOMPARE(reread->items.at(1).getFileNameText(), clients->items.at(1).getFileNameText());
}

void TestClients::fileMadeUnreadableAfterReadIsKeptAside()
{
    // The save knows the file it read to be readable only while nobody touched it since.
    const QString path = dataPath + QStringLiteral("clients.dat");
    QVERIFY(writeFileBytes(path,
                           storeBytes({clientObject("Anna", "0123456789abcdef0123456789abcdef")})));
    Clients *clients = boundStore();
    QVERIFY(clients->readBase());
    const QByteArray garbage = QByteArrayLiteral("\xff garbage written later");
    // Overwrites the file behind the object's back, after a good read and before the save.
    QVERIFY(writeFileBytes(path, garbage));
    clients->setNotes1Text(QStringLiteral("moved"));
    QTest::ignoreMessage(QtWarningMsg, keptAsideWarning(path));
    // The save succeeds, but only after it has looked at the file again and copied the foreign
    // bytes aside.
    QVERIFY(clients->saveBase());
    const QStringList aside = asideFiles(dataPath);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFileBytes(dataPath + aside.first()), garbage);
}

void TestClients::historySaveWhenChanged()
{
    // The two names differ in their first digit only, so both are valid and lead to separate
    // files.
    const QString anna = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString bert = QStringLiteral("1123456789abcdef0123456789abcdef");
    QVERIFY(writeFileBytes(dataPath + QStringLiteral("clients.dat"),
                           storeBytes({clientObject("Anna", anna), clientObject("Bert", bert)})));
    Clients *clients = boundStore();
    QVERIFY(clients->readBase());
    clients->cursor = 0;
    addNote(clients->history, QStringLiteral("first"));
    QVERIFY(clients->saveHistory());
    const QString annaPath = dataPath + anna + QStringLiteral(".dat");
    QVERIFY(ageFile(annaPath));
    // Loading brings the lists in memory into step with Anna's file, which is the starting point
    // for the checks below.
    QVERIFY(clients->loadHistory());

    // Loaded and not changed: its file stays as it is.
    FileStamp before = fileStamp(annaPath);
    QVERIFY(clients->saveHistoryWhenChanged());
    QCOMPARE(fileStamp(annaPath), before);

    // A note added: written, and then in step again.
    addNote(clients->history, QStringLiteral("second"));
    QVERIFY(clients->saveHistoryWhenChanged());
    QVERIFY(fileStamp(annaPath) != before);
    // Takes a new stamp of the file just written, so that the next save can be shown to leave it
    // alone.
    before = fileStamp(annaPath);
    QVERIFY(clients->saveHistoryWhenChanged());
    QCOMPARE(fileStamp(annaPath), before);

    // The same lists for another client are that client's file, which does not exist yet.
    const QString bertPath = dataPath + bert + QStringLiteral(".dat");
    clients->cursor = 1;
    QVERIFY(clients->saveHistoryWhenChanged());
    QVERIFY(QFile::exists(bertPath));
    // Writing Bert's file must not touch Anna's.
    QCOMPARE(fileStamp(annaPath), before);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestClients)
#include "tst_clients.moc"
