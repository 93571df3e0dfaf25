/*
 * Drives the Tools tab of a real main window through backup, restore, preset library download and
 * preset import, and checks the outcome in the data files, the stores in memory, the hint line and
 * the message boxes. A test seeds files through the fixture before the window opens, queues an
 * answer for the file dialog, announces the warnings it expects, presses a button and compares.
 * Backup and restore are finished when the click returns, while a download has to be awaited
 * through a signal spy. The restart that follows an accepted restore is replaced by a counter, so
 * the test process lives on.
 */
#include "httpsserver.h"
#include "installation.h"
#include "mainwindow_p.h"
#include "secretbox.h"
#include "storefile.h"
#include "testcertificates.h"
#include "veltosimulator.h"
#include "windowfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>

namespace {

constexpr quint16 discoveryPort = 21190;
const QString libraryAddress = QStringLiteral("127.0.19.1");
// Compared as a whole string when it goes to ignoreMessage() as plain text, so a changed wording
// or full stop in the store code fails many tests here. backupWriteFailureIsTold() passes it as an
// escaped regular expression instead, which also matches inside a longer message.
const QString openFailure = QStringLiteral("Couldn't open save file.");

// What the offscreen platform says when a message box is shown.
void expectMessageBox()
{
    // Has to be called before the click that shows the box. One call covers one such message: a
    // second box would trip the failOnWarning() set in init(), and a call without a box fails the
    // test too, because QtTest reports an expected message that did not come.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
}

QJsonObject decodedFile(const QString &path)
{
    return StoreFile::decode(readFileBytes(path));
}

// Used for failure texts; the compact form keeps a whole store on one line, so the restored and
// the expected line can be compared by eye.
QString jsonText(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// A data file as its store class reads it back, written out again: equal for equal content.
QJsonObject readBack(const QString &folder, const QString &fileName)
{
    // Plain joining, so the folder has to end in a slash. The stores want different things from
    // it: Presets and Work take the path of the file, Programs, Clients and Machines take the
    // folder and find their file themselves, and Settings is given the bare file name.
    const QString path = folder + fileName;
    QJsonObject json;
    if (fileName == QLatin1String("settings.dat")) {
        Settings settings;
        settings.init(fileName);
        settings.readSettings();
        settings.write(json);
        // The passwords are stored under a fresh nonce each time, so they are compared as read.
        json.remove(QStringLiteral("operator"));
        // With "operator" removed, a lost or changed password would go unnoticed, so the five
        // texts are put back in the form the class reads them. Two files that hold the same
        // password under different nonces then compare equal, and a password that cannot be read
        // back shows up as a difference.
        const User &user = settings.operatorRecord;
        json[QStringLiteral("operator as read")] = QJsonArray{
                user.getNameText(), user.getPasswordText(), user.getEmailText(),
                user.getEmailPasswordText(), user.getServerText()};
    } else if (fileName == QLatin1String("presets.dat")
               || fileName == QLatin1String("genpresets.dat")) {
        Presets store;
        store.initBase(path);
        store.readBase();
        store.writeDB(json);
    } else if (fileName == QLatin1String("programs.dat")) {
        Programs store;
        store.initBase(folder);
        store.readBase();
        store.writeDB(json);
    } else if (fileName == QLatin1String("clients.dat")) {
        Clients store;
        store.initBase(folder);
        store.readBase();
        store.write(json);
    } else if (fileName == QLatin1String("machines.dat")) {
        Machines store;
        store.initBase(folder);
        store.readBase();
        store.writeDB(json);
    } else if (fileName == QLatin1String("work.dat")) {
        Work work;
        work.initBase(path);
        work.readBase();
        work.saveBaseMem(json);
    } else {
        // Whatever matched no name above is taken for a client's history, so a new kind of data
        // file needs its own branch before this one. setFilename() wants the name without its
        // suffix: chopped(4) turns "alicehistory.dat" into "alicehistory".
        History history;
        history.setFilename(path.chopped(4));
        history.readBase();
        history.saveBaseMem(json);
    }
    return json;
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> folderBytes(const QString &folder)
{
    // Two such maps are equal when the same names hold the same bytes, so one comparison catches a
    // file that was added, removed or rewritten. Subfolders are left out by QDir::Files, and the
    // folder has to end in a slash because the name is simply appended.
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files.insert(name, readFileBytes(folder + name));
    return files;
}

QStringList noteTexts(const History &history)
{
    QStringList texts;
    for (const Note &note : history.notes.items)
        texts.append(note.getNoteText());
    return texts;
}

QStringList presetNames(const Presets &store)
{
    // A store carries its size in count beside the items list, and the walk goes by count as the
    // store does. The two have to agree: a count larger than the list would make at() assert.
    QStringList names;
    for (int index = 0; index < store.count; ++index)
        names.append(store.items.at(index).getNameText());
    return names;
}

// The file name goes in without ".dat": "alicehistory" here is the file alicehistory.dat in the
// data folder, and the same text appears as "FileName" in a backup.
Client namedClient(const QString &name, const QString &fileName)
{
    Client client = WindowFixture::client(name);
    client.setFileNameText(fileName);
    return client;
}

// Delta, and before it Beta at 2500 Hz where the edited Beta is to be in the library.
QList<Preset> deltaLibrary(bool withBeta)
{
    // The value 2500 is chosen to differ from the 1500 that the tests seed for the local Beta and
    // from the 1600 they type into the editor. Whichever number is seen afterwards tells whether
    // the downloaded, the old or the typed preset won.
    QList<Preset> library = {WindowFixture::preset(QStringLiteral("Delta"), 1)};
    if (withBeta)
        library.prepend(WindowFixture::preset(QStringLiteral("Beta"), 1, QStringLiteral("2500")));
    return library;
}

QByteArray libraryBytes(const QList<Preset> &presets)
{
    // The bytes are made the way a store file is, by writeDB() and then the file encoding, so the
    // reply is what a served genpresets.dat would be. As items is assigned directly, count has to
    // be set by hand. An empty list gives a valid library without presets, which is different from
    // an empty body.
    Presets store;
    store.items = presets;
    store.count = int(presets.size());
    QJsonObject json;
    store.writeDB(json);
    return StoreFile::encode(json);
}

// A backup of one client "Dora" with the history file "dorahistory" and every other section
// empty, as the checks of a restore see it.
QJsonObject smallBackup()
{
    // The client's "file" and the history's "FileName" have to be the same text, or the restored
    // client would have no history. Dora is not one of the clients seeded by
    // seedClientsWithHistories(), so finding her in the data folder proves that the restore wrote
    // there.
    const QJsonObject dora{
            {"name", "Dora"}, {"notes1", ""}, {"notes2", ""}, {"file", "dorahistory"}};
    const QJsonObject history{{"FileName", "dorahistory"},
                              {"version", "1"},
                              {"history", QJsonArray{QJsonObject{{"not", "restored note"}}}},
                              {"presets", QJsonArray()},
                              {"programs", QJsonArray()}};
    return {{"Version", "1"},
            {"Clients", QJsonObject{{"version", "1"}, {"clients", QJsonArray{dora}}}},
            {"History", QJsonArray{history}},
            {"Programs", QJsonObject{{"version", "1"}, {"programs", QJsonArray()}}},
            {"Presets", QJsonObject{{"version", "1"}, {"presets", QJsonArray()}}},
            {"GenuinePresets", QJsonObject{{"version", "1"}, {"presets", QJsonArray()}}},
            {"Work", QJsonObject{{"version", "1"}, {"program", QJsonArray()}}},
            {"Machines", QJsonObject{{"version", "1"}, {"machines", QJsonArray()}}},
            {"Settings", QJsonObject{{"machineIP", "10.1.2.3"}}}};
}

// The object comes in by value, so each table row changes its own copy of smallBackup(). A key
// that exists is replaced and a new one is added, at the top level of the backup.
QJsonObject withMember(QJsonObject json, const QString &key, const QJsonValue &value)
{
    json[key] = value;
    return json;
}

QJsonObject withHistoryMember(const QString &key, const QJsonValue &value)
{
    QJsonObject backup = smallBackup();
    QJsonArray histories = backup.value(QStringLiteral("History")).toArray();
    QJsonObject element = histories.at(0).toObject();
    // An undefined value asks for the member to be taken out. Passing QJsonValue::Undefined for
    // "FileName" thus gives an element without a file name, while an empty string gives one whose
    // name is empty; the restore answers the two with different reasons.
    if (value.isUndefined())
        element.remove(key);
    else
        element[key] = value;
    // Qt's JSON classes hand out copies, so a change deep inside has to be stored back level by
    // level: the element into the list and the list into the backup. Leaving out either step would
    // return the backup unchanged, and a row expecting a refusal would then see it accepted.
    histories[0] = element;
    backup[QStringLiteral("History")] = histories;
    return backup;
}

// The backup with its one "History" element, or its one client, given twice; the second
// under another client's name.
QJsonObject withTwice(const QString &key)
{
    QJsonObject backup = smallBackup();
    if (key == QLatin1String("History")) {
        QJsonArray histories = backup.value(key).toArray();
        // A plain copy is enough, since both elements then name the file "dorahistory" and the
        // second would overwrite the first.
        histories.append(histories.at(0));
        backup[key] = histories;
        return backup;
    }
    QJsonObject clients = backup.value(QStringLiteral("Clients")).toObject();
    QJsonArray list = clients.value(QStringLiteral("clients")).toArray();
    QJsonObject eve = list.at(0).toObject();
    // The name is changed so that the shared history file is the one thing wrong with the pair.
    // Two clients both called Dora could be refused for their name, and the row would no longer
    // prove the check it is meant for.
    eve[QStringLiteral("name")] = QStringLiteral("Eve");
    list.append(eve);
    clients[QStringLiteral("clients")] = list;
    backup[QStringLiteral("Clients")] = clients;
    return backup;
}

QJsonObject withClientFile(const QString &file)
{
    // The "History" element keeps naming "dorahistory", so what is tested is the name the client
    // itself carries and not the one in the history section.
    QJsonObject backup = smallBackup();
    QJsonObject clients = backup.value(QStringLiteral("Clients")).toObject();
    QJsonArray list = clients.value(QStringLiteral("clients")).toArray();
    QJsonObject dora = list.at(0).toObject();
    dora[QStringLiteral("file")] = file;
    list[0] = dora;
    clients[QStringLiteral("clients")] = list;
    backup[QStringLiteral("Clients")] = clients;
    return backup;
}

} // namespace

// QtTest runs the slots on one object, in the order declared, with init() and cleanup() around
// each row of a data table. Of the members, certificates is kept from test to test; the fixture is
// built anew and restarts is set back. A new test must therefore seed what it needs and may not
// count on files or windows of an earlier one.
class TestMainWindowTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Backup and restore.
    void backupThenRestoreReproducesEveryFile();
    void backupHoldsEveryHistoryWhileSearchFilters();
    void backupWriteFailureIsTold_data();
    void backupWriteFailureIsTold();
    void cancelledBackupWritesNothing();
    void backupNamedWithoutSuffixGetsBkp_data();
    void backupNamedWithoutSuffixGetsBkp();
    void backupTellsOfUnreadableHistory();
    void restoreRefused_data();
    void restoreRefused();
    void cancelledRestoreChangesNothing();
    void restoreAccepted_data();
    void restoreAccepted();
    void restoreWorkTakesItemsOnly();
    void restoreDeletesEveryClient();
    void restoreFromAnotherHomeKeepsThePasswords();
    void restoreStopsTicksAndDropsLinks();

    // Preset library download.
    void download_data();
    void download();
    void downloadWithoutUsableHostSendsNothing_data();
    void downloadWithoutUsableHostSendsNothing();
    void twoPressesBeforeTheFirstReply();
    void downloadRefreshesPresetPages_data();
    void downloadRefreshesPresetPages();
    void downloadKeepsWhatWasTyped_data();
    void downloadKeepsWhatWasTyped();
    void downloadIsWrittenWhenItsListIsLeft_data();
    void downloadIsWrittenWhenItsListIsLeft();

    // Preset import.
    void importUpdatesAndSavesLegitimateStore();
    void cancelledImportStillSaves();
    void importCSVStartsInDownloads();

private:
    // Seeding comes before this call, because the window reads its stores when it opens. Tests
    // that go through the preset pages by hand use fixture->open() directly instead.
    MainWindow *openTools();
    void click(const char *button);
    QMessageBox *messageBox() const;
    QString backupPath() const { return fixture->home.path() + QStringLiteral("/test.bkp"); }
    void seedEveryStore();
    void seedClientsWithHistories();
    void setLibraryHost(const QString &host);
    bool serveLibrary(HttpsServer &server, const QList<Preset> &library);
    bool waitForDownloads(QSignalSpy &spy, int count);

    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<TestCertificates> certificates;
    // Counts the calls of the callback that openTools() installs. After an accepted restore it is
    // 1, and after a refused or cancelled one it stays 0, which makes it the shortest check of how
    // a restore ended.
    int restarts = 0;
};

void TestMainWindowTools::initTestCase()
{
    // A proxy from the environment would take the loopback requests elsewhere.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    certificates = std::make_unique<TestCertificates>(libraryAddress);
    // A failure here makes QtTest skip the whole class, so a machine that cannot make certificates
    // reports that one error and not a series of failed downloads.
    QVERIFY2(certificates->isValid(), qPrintable(certificates->error()));
}

void TestMainWindowTools::init()
{
    // From here on a warning that no ignoreMessage() or MessageCatcher accounts for fails the
    // test, which is why the tests announce even harmless ones. QtTest forgets the setting when a
    // test function ends, so it belongs in init(). It stands before the fixture is made so that
    // warnings from building it count as well.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    fixture = std::make_unique<WindowFixture>(discoveryPort);
    QVERIFY(fixture->isValid());
    // The same test object serves all the tests, so a count left by an earlier restore would
    // otherwise be added to this one's.
    restarts = 0;
}

void TestMainWindowTools::cleanup()
{
    // Destroyed here and not by the assignment in init(): make_unique() builds the new fixture
    // before the old one is let go, so for a moment two would exist with the same discovery port
    // and two temporary homes.
    fixture.reset();
}

MainWindow *TestMainWindowTools::openTools()
{
    MainWindow *window = fixture->open();
    // Installed straight after opening and before a test can press restore. The callback counts
    // and returns, so the code after the restart call still runs in this process and its state can
    // be examined.
    window->setRestartProgram([this] { ++restarts; });
    fixture->switchTab(MainTab::Tools);
    return window;
}

void TestMainWindowTools::click(const char *button)
{
    QPushButton *pushButton = fixture->child<QPushButton>(button);
    // QVERIFY leaves this helper and not the test that called it. With a misspelt button name the
    // failure is recorded here, and the caller carries on with checks that fail as a consequence,
    // so the first message is the one to read.
    QVERIFY(pushButton);
    // Works on a button of a page that is not showing, as long as it is enabled;
    // downloadKeepsWhatWasTyped() relies on this to press the Tools button from the editor.
    // Directly connected handlers have finished when it returns.
    pushButton->click();
}

QMessageBox *TestMainWindowTools::messageBox() const
{
    // Searches all descendants of the window and gives the first box found, or null. With two
    // boxes at once it can't be told which one comes back, so a test closes the box it has
    // examined. The window has to be open, since the pointer is used without a check.
    return fixture->window->findChild<QMessageBox *>();
}

void TestMainWindowTools::seedEveryStore()
{
    // Puts something recognisable into each kind of store, so that a section forgotten by backup
    // or restore shows as a difference. It is called before the window opens, and fills the
    // operator record too, since its mail password takes the encrypted path.
    fixture->writeSettings([](Settings &settings) {
        settings.setPresetsGenuine(PresetType::General);
        settings.setProgramsGenuine(true);
        settings.setMachineIP(QStringLiteral("192.168.1.20"));
        settings.operatorRecord.setNameText(QStringLiteral("Anna"));
        settings.operatorRecord.setEmailText(QStringLiteral("anna@example.org"));
        settings.operatorRecord.setEmailPasswordText(QStringLiteral("mail secret"));
    });
    Preset calm = WindowFixture::preset(QStringLiteral("Calm"), 1, QStringLiteral("1000"));
    calm.setNotesText(QStringLiteral("general calm"));
    fixture->writePresets(QStringLiteral("presets.dat"), {calm});
    fixture->writePresets(
            QStringLiteral("genpresets.dat"),
            {WindowFixture::preset(QStringLiteral("Pure"), 2, QStringLiteral("3000"))});
    ProgramInfo morning;
    morning.create();
    morning.setNameText(QStringLiteral("Morning"));
    // The commands have to exist before they can be filled, as items[0] and items[1] are indexed
    // directly. They name Calm version 1 from presets.dat and Pure version 2 from genpresets.dat,
    // so the program refers to both preset stores.
    morning.recreateCommands(2);
    morning.program.items[0].setNameText(QStringLiteral("Calm"));
    morning.program.items[0].setVersionInt(1);
    morning.program.items[1].setNameText(QStringLiteral("Pure"));
    morning.program.items[1].setVersionInt(2);
    fixture->writePrograms({morning});

    const Client alice = namedClient(QStringLiteral("Alice"), QStringLiteral("alicehistory"));
    const Client bob = namedClient(QStringLiteral("Bob"), QStringLiteral("bobhistory"));
    fixture->writeClients({alice, bob});
    History history;
    history.setFilename(fixture->dataFile(alice.getFileNameText()));
    // Alice's history gets a note, a preset and a program, one for each list that a history
    // section of the backup holds. Bob's below has just a note, so a history whose other lists are
    // empty is covered as well.
    history.createRecord(RecordType::Notes);
    history.notes.setNoteText(QStringLiteral("first visit"));
    history.presets.createItem();
    history.presets.items[0].setNameText(QStringLiteral("Own"));
    history.programs.createProgram(0, QStringLiteral("Anna"));
    history.programs.items[0].setNameText(QStringLiteral("Alice's program"));
    history.saveBase();
    fixture->writeHistory(bob, {QStringLiteral("bob's note")});

    Machine box = WindowFixture::deviceRecord(QStringLiteral("4000000001"), QStringLiteral("Box"),
                                              QStringLiteral("127.0.19.20"));
    // A log entry and a work list with one item are nested inside the machine record, and they
    // have to survive the round trip too. The second device is written without either, so a record
    // with empty inner parts is checked beside it.
    box.getLogs()->newLog(QStringLiteral("Connected"));
    Work *work = box.getWork();
    work->setProgramNameText(QStringLiteral("Morning"));
    work->recreateItems(1);
    work->items[0].setNameText(QStringLiteral("Calm"));
    work->items[0].setVariableText(QStringLiteral("1000"));
    fixture->writeMachines(
            {box,
             WindowFixture::deviceRecord(QStringLiteral("4000000002"), QStringLiteral("Tube"),
                                         QStringLiteral("127.0.19.21"))});
}

void TestMainWindowTools::seedClientsWithHistories()
{
    // Lays down empty stores first and then writes clients, presets and machines on top; the
    // reverse order would wipe them. Programs and genpresets stay empty, which the expected lists
    // in restoreAccepted_data() depend on.
    fixture->seedEmptyStores();
    const QList<Client> clients = {
            namedClient(QStringLiteral("Alice"), QStringLiteral("alicehistory")),
            namedClient(QStringLiteral("Bob"), QStringLiteral("bobhistory")),
            namedClient(QStringLiteral("Carol"), QStringLiteral("carolhistory")),
    };
    fixture->writeClients(clients);
    // The note carries the client's own name, for example "Carol's note" in carolhistory.dat. A
    // backup that stored the right number of histories under the wrong clients is caught that way.
    for (const Client &client : clients)
        fixture->writeHistory(client, {client.getNameText() + QStringLiteral("'s note")});
    fixture->writePresets(QStringLiteral("presets.dat"),
                          {WindowFixture::preset(QStringLiteral("Calm"), 1)});
    fixture->writeMachines({WindowFixture::deviceRecord(
            QStringLiteral("4000000001"), QStringLiteral("Box"), QStringLiteral("127.0.19.20"))});
}

void TestMainWindowTools::setLibraryHost(const QString &host)
{
    QSettings settings(Installation::configPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("library/host"), host);
    // Writes the value to the configuration file now, so it is on disk before the window under
    // test looks for the host.
    settings.sync();
}

// The library answers with these presets, and the settings show the Legitimate store, which
// a download replaces.
bool TestMainWindowTools::serveLibrary(HttpsServer &server, const QList<Preset> &library)
{
    // Listening comes first because authority() contains the port. The stores are seeded in here,
    // so a test writes its own genpresets.dat after this call and not before, or the empty stores
    // would be laid over it. False means the address could not be bound; callers wrap the call in
    // QVERIFY.
    if (!server.listen(QHostAddress(libraryAddress)))
        return false;
    server.setResponse(200, libraryBytes(library));
    setLibraryHost(server.authority());
    fixture->seedEmptyStores();
    fixture->writeSettings(
            [](Settings &settings) { settings.setPresetsGenuine(PresetType::Genuine); });
    return true;
}

bool TestMainWindowTools::waitForDownloads(QSignalSpy &spy, int count)
{
    // The count is the total since the spy was made and not the number still to come:
    // twoPressesBeforeTheFirstReply() waits for 1 and later for 2. The event loop runs while
    // waiting, which the server and the downloader in this same process need. It returns as soon
    // as the count is reached, and false after 15 seconds.
    return QTest::qWaitFor([&] { return spy.count() >= count; }, 15000);
}

// ---------------------------------------------------------------------------------------
// Backup and restore

void TestMainWindowTools::backupThenRestoreReproducesEveryFile()
{
    seedEveryStore();
    openTools();
    // The window-level work list is never read from a file; only a restore fills it.
    Work &savedWork = fixture->probe.savedWork();
    savedWork.recreateItems(2);
    savedWork.items[0].setNameText(QStringLiteral("Calm"));
    savedWork.items[1].setNameText(QStringLiteral("Pure"));
    savedWork.items[1].setVariableText(QStringLiteral("3000"));
    QJsonObject workFile;
    savedWork.saveBaseMem(workFile);

    const auto asked = fixture->probe.answerFileDialogs(backupPath());
    click("pushButton_backup");
    QCOMPARE(asked->count, 1);
    QVERIFY(asked->save);
    QCOMPARE(asked->caption, QStringLiteral("backup file"));
    QCOMPARE(asked->filter, QStringLiteral("backup files (*.bkp)"));
    QCOMPARE(asked->folder, fixture->probe.settings().getBackupFolder());
    QVERIFY(!messageBox());
    // Read straight from the file, before any restore, so an error in writing the backup is not
    // hidden by a matching error in reading it.
    const QJsonObject backup = decodedFile(backupPath());
    QCOMPARE(backup.value(QStringLiteral("Version")), QJsonValue(QStringLiteral("1")));
    QCOMPARE(backup.value(QStringLiteral("History")).toArray().size(), 2);

    // Every data file as this copy leaves it at its close, read back by the store classes.
    fixture->close();
    const QString folder = fixture->dataPath();
    QMap<QString, QJsonObject> expected;
    for (const QString &name : fixture->dataFiles())
        expected.insert(name, readBack(folder, name));
    // Put in by hand, because the work list lives in the window and not in a file, while the
    // restore writes it out as work.dat. Its content was captured before the window closed.
    expected.insert(QStringLiteral("work.dat"), workFile);
    QVERIFY(expected.contains(QStringLiteral("alicehistory.dat")));
    QVERIFY(expected.contains(QStringLiteral("bobhistory.dat")));

    // settings, presets, genpresets, programs, clients and machines are missing.
    fixture->removeDataFiles();
    for (int i = 0; i < 6; ++i)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(openFailure));
    openTools();
    // Shows that the second window starts from nothing, so whatever is found below came from the
    // backup.
    QVERIFY(fixture->probe.clients().count == 0);
    const auto restoreAsked = fixture->probe.answerFileDialogs(backupPath());
    click("pushButton_restore");
    QCOMPARE(restoreAsked->count, 1);
    QVERIFY(!restoreAsked->save);
    QCOMPARE(restoreAsked->caption, QStringLiteral("backup file"));
    QCOMPARE(restoreAsked->folder, fixture->probe.settings().getBackupFolder());
    QCOMPARE(restoreAsked->filter, QStringLiteral("backup files (*.bkp)"));
    QCOMPARE(restarts, 1);
    QVERIFY(!messageBox());

    // The keys of a QMap come sorted, so dataFiles() has to list names in the same order. A
    // missing or an extra file fails here, before the contents are compared.
    QCOMPARE(fixture->dataFiles(), QStringList(expected.keys()));
    for (const QString &name : fixture->dataFiles()) {
        const QJsonObject restored = readBack(folder, name);
        // Compared as JSON from readBack() and not byte for byte: the mail password is encrypted
        // afresh when it is saved, so two correct settings files differ in their bytes.
        QVERIFY2(restored == expected.value(name),
                 qPrintable(name + QStringLiteral("\nrestored: ") + jsonText(restored)
                            + QStringLiteral("\nexpected: ") + jsonText(expected.value(name))));
    }
}

void TestMainWindowTools::backupHoldsEveryHistoryWhileSearchFilters()
{
    seedClientsWithHistories();
    openTools();
    Clients &clients = fixture->probe.clients();
    // The first client is the one the operator has open; the search shows only Bob.
    QCOMPARE(fixture->probe.clientName(), QStringLiteral("Alice"));
    // The filter and the open client are set at odds on purpose. A backup that walked the visible
    // rows would hold one history and not three, and one that moved the store's cursor would leave
    // Carol open at the end; the checks after the click look for both.
    clients.setFilterText(QStringLiteral("Bo"));
    const int cursor = clients.cursor;
    QCOMPARE(noteTexts(clients.history), QStringList{QStringLiteral("Alice's note")});

    // This answer is used twice: the restore further down opens its dialog without a new call and
    // gets the same path.
    fixture->probe.answerFileDialogs(backupPath());
    click("pushButton_backup");
    const QJsonArray histories = decodedFile(backupPath()).value(QStringLiteral("History")).toArray();
    QCOMPARE(histories.size(), 3);
    const QStringList names = {QStringLiteral("Alice"), QStringLiteral("Bob"),
                               QStringLiteral("Carol")};
    for (int index = 0; index < 3; ++index) {
        const QJsonObject element = histories.at(index).toObject();
        QCOMPARE(element.value(QStringLiteral("FileName")).toString(),
                 names.at(index).toLower() + QStringLiteral("history"));
        const QJsonArray notes = element.value(QStringLiteral("history")).toArray();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.at(0).toObject().value(QStringLiteral("not")).toString(),
                 names.at(index) + QStringLiteral("'s note"));
    }
    // The open client and its history are still the store's current ones, the search as it was.
    QCOMPARE(clients.cursor, cursor);
    QCOMPARE(clients.getNameText(), QStringLiteral("Alice"));
    QCOMPARE(noteTexts(clients.history), QStringList{QStringLiteral("Alice's note")});
    QCOMPARE(clients.filterOn, 1);

    // Restored, every client's history comes back.
    for (const QString &name : names)
        QVERIFY(QFile::remove(fixture->dataFile(name.toLower() + QStringLiteral("history.dat"))));
    click("pushButton_restore");
    QCOMPARE(restarts, 1);
    for (const QString &name : names) {
        History history;
        history.setFilename(fixture->dataFile(name.toLower() + QStringLiteral("history")));
        QVERIFY(history.readBase());
        QCOMPARE(noteTexts(history), QStringList{name + QStringLiteral("'s note")});
    }
}

void TestMainWindowTools::backupWriteFailureIsTold_data()
{
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<QString>("warning");
    QTest::newRow("folder that does not exist") << true << openFailure;
    QTest::newRow("write cut short") << false << QStringLiteral("Couldn't write save file");
}

void TestMainWindowTools::backupWriteFailureIsTold()
{
    QFETCH(bool, missingFolder);
    QFETCH(QString, warning);
    seedClientsWithHistories();
    openTools();
    const QString path = missingFolder ? fixture->home.path() + QStringLiteral("/missing/test.bkp")
                                       : backupPath();
    // A small but valid backup, already there under the chosen name. If the new one were written
    // straight over it, the cut would leave a damaged file; the comparison at the end demands
    // these exact bytes.
    const QByteArray old = StoreFile::encode(QJsonObject{{"Version", "1"}});
    if (!missingFolder)
        QVERIFY(writeFileBytes(path, old));
    fixture->probe.answerFileDialogs(path);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    expectMessageBox();
    {
        // A cap of 256 is less than a backup with three histories needs, so the write starts and
        // breaks off. For the missing folder the limit is 1 << 30, or 1073741824, which this
        // backup does not reach. The surrounding braces lift the cap right after the click, so
        // that saving at the close of the window is not cut short too.
        WriteSizeCap cap(missingFolder ? 1 << 30 : 256);
        QVERIFY(cap.isActive());
        click("pushButton_backup");
    }
    // The click has returned while the box is still up, so the box must not block. One run through
    // exec() would wait for an operator and hang the test at the click.
    QMessageBox *box = messageBox();
    QVERIFY(box);
    QVERIFY2(box->text().contains(path), qPrintable(box->text()));
    QVERIFY(box->isVisible());
    box->close();
    // An older backup of that name is kept whole.
    if (missingFolder)
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(readFileBytes(path), old);
    QCOMPARE(restarts, 0);
}

void TestMainWindowTools::cancelledBackupWritesNothing()
{
    seedClientsWithHistories();
    openTools();
    // An empty path is how the fixture plays a cancelled dialog. The code under test still tries
    // to open it, hence the warning announced below, yet the operator who cancelled must not get a
    // message box.
    fixture->probe.answerFileDialogs(QString());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(openFailure));
    click("pushButton_backup");
    QVERIFY(!messageBox());
    QCOMPARE(QDir(fixture->probe.settings().getBackupFolder()).entryList(QDir::Files),
             QStringList());
}

void TestMainWindowTools::backupNamedWithoutSuffixGetsBkp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "session1"
                               << "session1.bkp";
    // The dot belongs to the folder, so the suffix has to be looked for in the file name alone. A
    // search for a dot in the whole of "saved.d/session1" would find one and leave the file
    // without ".bkp".
    QTest::newRow("no suffix in a folder with a dot") << "saved.d/session1"
                                                      << "saved.d/session1.bkp";
    QTest::newRow(".bkp") << "session1.bkp"
                          << "session1.bkp";
    QTest::newRow("another suffix") << "session1.old"
                                    << "session1.old";
}

void TestMainWindowTools::backupNamedWithoutSuffixGetsBkp()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    seedClientsWithHistories();
    openTools();
    const QString folder = fixture->probe.settings().getBackupFolder();
    // mkpath() makes the missing parents as well, so the backup folder itself exists afterwards
    // for all four rows, and "saved.d" is there for the row that needs it.
    QVERIFY(QDir(folder).mkpath(QStringLiteral("saved.d")));
    const auto asked = fixture->probe.answerFileDialogs(folder + typed);
    click("pushButton_backup");

    QVERIFY(!messageBox());
    QVERIFY(decodedFile(folder + written).contains(QStringLiteral("Version")));
    // Makes sure the file was not written under both names; for rows where the two are equal there
    // is nothing to rule out.
    if (typed != written)
        QVERIFY(!QFile::exists(folder + typed));
    // Where it went, for the operator who looks for it later.
    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    QCOMPARE(fixture->probe.hintLabel()->text(),
             QStringLiteral("Backup written to ") + QDir::toNativeSeparators(folder + written));
    // The dialog itself adds it too, before it asks whether to replace a file.
    QCOMPARE(asked->defaultSuffix, QStringLiteral("bkp"));
}

void TestMainWindowTools::backupTellsOfUnreadableHistory()
{
    seedClientsWithHistories();
    // Bob's history file is there but cannot be opened.
    const QString bobFile = fixture->dataFile(QStringLiteral("bobhistory.dat"));
    QVERIFY(QFile::remove(bobFile));
    // A folder in the place of the file exists but cannot be opened for reading. Taking away the
    // read permission would not do when the tests run as root, who can read the file regardless.
    QVERIFY(QDir().mkdir(bobFile));
    openTools();
    fixture->probe.answerFileDialogs(backupPath());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(openFailure));
    expectMessageBox();
    click("pushButton_backup");

    // The backup is written, with the histories that could be read.
    const QJsonArray histories = decodedFile(backupPath()).value(QStringLiteral("History")).toArray();
    // Bob keeps his place with an empty list, so there is still one element for each client. The
    // sizes 1, 0, 1 show that the failure on the second did not stop the third from being read.
    QCOMPARE(histories.size(), 3);
    QCOMPARE(histories.at(0).toObject().value(QStringLiteral("history")).toArray().size(), 1);
    QCOMPARE(histories.at(1).toObject().value(QStringLiteral("history")).toArray().size(), 0);
    QCOMPARE(histories.at(2).toObject().value(QStringLiteral("history")).toArray().size(), 1);
    QMessageBox *box = messageBox();
    QVERIFY(box);
    QVERIFY2(box->text().contains(QStringLiteral("empty history for Bob:")),
             qPrintable(box->text()));
    QVERIFY2(box->text().contains(backupPath()), qPrintable(box->text()));
    box->close();
}

void TestMainWindowTools::restoreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Each row is a valid backup with one thing changed, and the reason is a piece of the text
    // expected in the message box. Checking that text matters: without it a row could pass because
    // the backup was refused for something else.
    const auto row = [](const char *name, const QJsonObject &backup, const char *reason) {
        QTest::newRow(name) << StoreFile::encode(backup) << QString::fromUtf8(reason);
    };
    // The text has to be exactly "1": "1.0" is refused as well, although it is the same number.
    // restoreAccepted_data() holds the counterparts, where the number 1 and a missing version are
    // taken.
    row("Version 2", withMember(smallBackup(), "Version", "2"), "version is \"2\"");
    row("Version 1.0", withMember(smallBackup(), "Version", "1.0"), "version is \"1.0\"");
    row("FileName with a slash", withHistoryMember("FileName", "sub/dorahistory"),
        "\"sub/dorahistory\" is not a plain file name");
    row("FileName with a backslash", withHistoryMember("FileName", "sub\\dorahistory"),
        "is not a plain file name");
    row("FileName ..", withHistoryMember("FileName", ".."), "\"..\" is not a plain file name");
    row("FileName empty", withHistoryMember("FileName", ""), "\"\" is not a plain file name");
    // A history of this name would be saved as clients.dat, over the list of clients, so the names
    // of the stores are refused like a path that leads out of the folder.
    row("FileName naming clients", withHistoryMember("FileName", "clients"),
        "\"clients\" is not a plain file name");
    row("FileName missing", withHistoryMember("FileName", QJsonValue::Undefined), "no file name");
    row("FileName a number", withHistoryMember("FileName", 7), "no file name");
    row("history notes not a list", withHistoryMember("history", QJsonObject()),
        "holds no list under \"history\"");
    row("History element not an object", withMember(smallBackup(), "History", QJsonArray{1}),
        "not an object");
    row("client file naming a store", withClientFile("settings"),
        "client's history file name \"settings\"");
    row("client file with a path", withClientFile("../elsewhere"),
        "client's history file name \"../elsewhere\"");
    row("two History elements name one file", withTwice(QStringLiteral("History")),
        "two \"History\" elements name the file \"dorahistory\"");
    row("two clients name one history file", withTwice(QStringLiteral("Clients")),
        "two clients name the history file \"dorahistory\"");
    row("Clients an array", withMember(smallBackup(), "Clients", QJsonArray()),
        "\"Clients\" section is not an object");
    row("clients not a list",
        withMember(smallBackup(), "Clients", QJsonObject{{"clients", QJsonObject()}}),
        "\"Clients\" section holds no list");
    row("History an object", withMember(smallBackup(), "History", QJsonObject()),
        "\"History\" section is not a list");
    row("Programs a text", withMember(smallBackup(), "Programs", "programs"),
        "\"Programs\" section is not an object");
    row("Presets an array", withMember(smallBackup(), "Presets", QJsonArray()),
        "\"Presets\" section is not an object");
    row("GenuinePresets list an object",
        withMember(smallBackup(), "GenuinePresets", QJsonObject{{"presets", QJsonObject()}}),
        "\"GenuinePresets\" section holds no list");
    row("Work a number", withMember(smallBackup(), "Work", 1), "\"Work\" section is not an object");
    row("Machines an array", withMember(smallBackup(), "Machines", QJsonArray()),
        "\"Machines\" section is not an object");
    row("Settings a text", withMember(smallBackup(), "Settings", "x"),
        "\"Settings\" section is not an object");
    // The length is given because the text contains a zero byte. Built from the literal alone, the
    // array would end there and hold a single byte; with it all 15 are tested.
    QTest::newRow("does not decode")
            << QByteArray("\xff\x00 not a backup", 15) << QStringLiteral("not a backup file");
    // This one is well formed but has a list at its top level, where a store file has an object.
    // It has to be refused like data that cannot be decoded at all.
    QTest::newRow("a CBOR array") << QByteArray::fromHex("820102")
                                  << QStringLiteral("not a backup file");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("not a backup file");
}

void TestMainWindowTools::restoreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    seedClientsWithHistories();
    openTools();
    const QString path = fixture->home.path() + QStringLiteral("/bad.bkp");
    QVERIFY(writeFileBytes(path, bytes));
    // Taken after the window has opened, so that whatever opening it does to the files is not
    // mistaken for a change by the restore.
    const QMap<QString, QByteArray> before = folderBytes(fixture->dataPath());
    const int clientsBefore = fixture->probe.clients().count;

    fixture->probe.answerFileDialogs(path);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Restore refused:")));
    expectMessageBox();
    click("pushButton_restore");

    QCOMPARE(restarts, 0);
    // A refusal has to leave every byte as it was, so all the sections must be checked before the
    // first file is written or deleted. A fault in "Settings", say, may not surface after the
    // clients have been replaced.
    QCOMPARE(folderBytes(fixture->dataPath()), before);
    QCOMPARE(readFileBytes(path), bytes);
    QCOMPARE(fixture->probe.clients().count, clientsBefore);
    // The window goes on working after a refusal, so its timer must still run. An accepted restore
    // stops it, as restoreStopsTicksAndDropsLinks() shows.
    QVERIFY(fixture->probe.linkTimer()->isActive());
    QMessageBox *box = messageBox();
    QVERIFY(box);
    QVERIFY2(box->text().contains(reason), qPrintable(box->text()));
    QVERIFY2(box->text().contains(path), qPrintable(box->text()));
    box->close();
}

void TestMainWindowTools::cancelledRestoreChangesNothing()
{
    seedClientsWithHistories();
    openTools();
    const QMap<QString, QByteArray> before = folderBytes(fixture->dataPath());
    // Both halves of this test produce the same warning about the file. They differ in the path:
    // an empty one means the operator cancelled and nothing is shown, while a path that cannot be
    // opened brings up a box that names it.
    fixture->probe.answerFileDialogs(QString());
    QTest::ignoreMessage(QtWarningMsg, qPrintable(openFailure));
    click("pushButton_restore");
    QCOMPARE(restarts, 0);
    QCOMPARE(folderBytes(fixture->dataPath()), before);
    // The operator cancelled: nothing to tell.
    QVERIFY(!messageBox());

    // A file that cannot be opened is told.
    fixture->probe.answerFileDialogs(fixture->home.path() + QStringLiteral("/none.bkp"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(openFailure));
    expectMessageBox();
    click("pushButton_restore");
    QCOMPARE(restarts, 0);
    QCOMPARE(folderBytes(fixture->dataPath()), before);
    QVERIFY(messageBox());
    QVERIFY2(messageBox()->text().contains(QStringLiteral("none.bkp")),
             qPrintable(messageBox()->text()));
}

void TestMainWindowTools::restoreAccepted_data()
{
    QTest::addColumn<QJsonObject>("backup");
    QTest::addColumn<QStringList>("changed");
    // In sorted order, to match the sorted names in restoreAccepted(). The three old histories are
    // listed because they are deleted. The files genpresets.dat and programs.dat are absent from
    // the list: they were seeded empty and the backup's sections are empty too, so their bytes
    // stay the same.
    const QStringList everything = {
            "alicehistory.dat", "bobhistory.dat",  "carolhistory.dat",
            "clients.dat",      "dorahistory.dat", "machines.dat",
            "presets.dat",      "settings.dat",    "work.dat",
    };
    QTest::newRow("whole backup") << smallBackup() << everything;
    QTest::newRow("Version as a number") << withMember(smallBackup(), "Version", 1) << everything;
    QJsonObject noVersion = smallBackup();
    noVersion.remove(QStringLiteral("Version"));
    QTest::newRow("Version missing") << noVersion << everything;
    QTest::newRow("only Settings")
            << QJsonObject{{"Version", "1"}, {"Settings", QJsonObject{{"machineIP", "10.1.2.3"}}}}
            << QStringList{QStringLiteral("settings.dat")};
    QJsonObject withoutHistory = smallBackup();
    withoutHistory.remove(QStringLiteral("History"));
    // Without histories the "Clients" section is passed over as well: clients.dat and the old
    // histories are expected unchanged, while the other sections are restored.
    QTest::newRow("Clients without History")
            << withoutHistory
            << QStringList{"machines.dat", "presets.dat", "settings.dat", "work.dat"};
    // An empty restore still counts as accepted: no file changes, yet the restart is asked for
    // once, as in the other rows.
    QTest::newRow("nothing to restore") << QJsonObject{{"Version", "1"}} << QStringList();
}

void TestMainWindowTools::restoreAccepted()
{
    QFETCH(QJsonObject, backup);
    QFETCH(QStringList, changed);
    seedClientsWithHistories();
    openTools();
    QVERIFY(StoreFile::writeFile(backupPath(), backup));
    const QMap<QString, QByteArray> before = folderBytes(fixture->dataPath());
    fixture->probe.answerFileDialogs(backupPath());
    click("pushButton_restore");

    QCOMPARE(restarts, 1);
    QVERIFY(!messageBox());
    const QMap<QString, QByteArray> after = folderBytes(fixture->dataPath());
    QStringList differing;
    QStringList names = before.keys() + after.keys();
    names.removeDuplicates();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        // value() gives an empty array for a name the map does not hold, so a file with content
        // that was created or deleted counts as differing, just like one that was rewritten.
        if (before.value(name) != after.value(name))
            differing.append(name);
    }
    QCOMPARE(differing, changed);
    // For the rows that replace the clients, a fresh store reads the folder. It has to find Dora
    // alone and reach her note through the file name in her record, which shows that the list and
    // the history fit together.
    if (changed.contains(QStringLiteral("dorahistory.dat"))) {
        Clients clients;
        clients.initBase(fixture->dataPath());
        QVERIFY(clients.readBase());
        QCOMPARE(clients.count, 1);
        QCOMPARE(clients.getNameText(), QStringLiteral("Dora"));
        QVERIFY(clients.loadHistory());
        QCOMPARE(noteTexts(clients.history), QStringList{QStringLiteral("restored note")});
        QVERIFY(!QFile::exists(fixture->dataFile(QStringLiteral("alicehistory.dat"))));
    }
}

void TestMainWindowTools::restoreWorkTakesItemsOnly()
{
    fixture->seedEmptyStores();
    openTools();
    Work &savedWork = fixture->probe.savedWork();
    // "Held" and 4 differ from "From the backup" and 9 in the section below, so the header found
    // in work.dat tells which side it came from.
    savedWork.setProgramNameText(QStringLiteral("Held"));
    savedWork.setProgramVersionInt(4);
    // Header members in the section are not the work list's: only its items are restored.
    const QJsonObject work{{"version", "1"},
                           {"nam", "From the backup"},
                           {"ver", "9"},
                           {"program", QJsonArray{QJsonObject{{"nam", "Calm"}, {"val", "1000"}}}}};
    QVERIFY(StoreFile::writeFile(backupPath(), {{"Version", "1"}, {"Work", work}}));
    fixture->probe.answerFileDialogs(backupPath());
    click("pushButton_restore");
    QCOMPARE(restarts, 1);

    Work written;
    written.initBase(fixture->dataFile(QStringLiteral("work.dat")));
    QVERIFY(written.readBase());
    QCOMPARE(written.getProgramNameText(), QStringLiteral("Held"));
    QCOMPARE(written.getProgramVersionInt(), 4);
    QCOMPARE(written.count, 1);
    QCOMPARE(written.items.at(0).getNameText(), QStringLiteral("Calm"));
    QCOMPARE(written.items.at(0).getVariableText(), QStringLiteral("1000"));
}

void TestMainWindowTools::restoreDeletesEveryClient()
{
    // Two debug lines per history file would drown the test's output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // A guard and not a plain call at the end, because a failing check returns from the middle of
    // the function. The quiet rules would then stay on for the tests that follow.
    const auto verbose = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    fixture->seedEmptyStores();
    QList<Client> clients;
    for (int index = 0; index < 1005; ++index) {
        // Pads the number to four digits, so the files run from client0000.dat to client1004.dat
        // and each client has a name and a history of its own.
        const QString fileName = QStringLiteral("client%1").arg(index, 4, 10, QLatin1Char('0'));
        clients.append(namedClient(fileName, fileName));
        fixture->writeHistory(clients.last());
    }
    fixture->writeClients(clients);
    openTools();
    QCOMPARE(fixture->probe.clients().count, 1005);
    QVERIFY(StoreFile::writeFile(backupPath(), smallBackup()));
    fixture->probe.answerFileDialogs(backupPath());
    click("pushButton_restore");
    QCOMPARE(restarts, 1);
    // The pattern fits the store clients.dat as well as the 1005 histories. The store has to be
    // the one name left, so both a forgotten history and a deleted client list fail here.
    QCOMPARE(QDir(fixture->dataPath()).entryList({QStringLiteral("client*.dat")}, QDir::Files),
             QStringList{QStringLiteral("clients.dat")});
    QVERIFY(QFile::exists(fixture->dataFile(QStringLiteral("dorahistory.dat"))));
}

void TestMainWindowTools::restoreFromAnotherHomeKeepsThePasswords()
{
    QString master;
    QString mail;
    {
        // The backup comes from another machine; its key stays there.
        TemporaryHome otherHome;
        QVERIFY(SecretBox::protect(QStringLiteral("master elsewhere"), master));
        QVERIFY(SecretBox::protect(QStringLiteral("mail elsewhere"), mail));
    }
    const QJsonObject stored{{"typ", "Anna"}, {"psw", master}, {"eml", "a@b.c"}, {"epw", mail}};
    QVERIFY(StoreFile::writeFile(
            backupPath(), withMember(smallBackup(), "Settings", QJsonObject{{"operator", stored}})));
    // Looks at the stored texts without decrypting them. Since encryption uses a fresh nonce each
    // time, equality with the original object proves that the texts were carried along untouched
    // and not read and encrypted again.
    const auto storedOperator = [this] {
        return decodedFile(fixture->dataFile(QStringLiteral("settings.dat")))
                .value(QStringLiteral("operator"))
                .toObject();
    };
    // Each read of the two passwords says so on the debug output.
    MessageCatcher catcher(
            QRegularExpression(QStringLiteral("could not be recovered|propagateSize")));
    seedClientsWithHistories();
    openTools();
    fixture->probe.answerFileDialogs(backupPath());
    click("pushButton_restore");
    QCOMPARE(restarts, 1);
    QCOMPARE(storedOperator(), stored);
    // The copy that restored closes and saves its settings once more.
    fixture->close();
    QCOMPARE(storedOperator(), stored);

    // The new copy tells the operator once it is up.
    MainWindow *window = fixture->open();
    // The box is absent right after opening and appears when the event loop next runs. A test that
    // looked for it without processEvents() would conclude that nothing is told.
    QVERIFY(!messageBox());
    QCoreApplication::processEvents();
    QMessageBox *box = messageBox();
    QVERIFY(box);
    QVERIFY2(box->text().contains(SecretBox::keyPath()), qPrintable(box->text()));
    QVERIFY2(box->text().contains(QStringLiteral("another machine")), qPrintable(box->text()));
    box->close();
    // In memory the password is empty, since it could not be read. Saving must not put that empty
    // text in place of the stored one, which is why the operator record is compared again after
    // this window has closed.
    QCOMPARE(fixture->probe.settings().operatorRecord.getPasswordText(), QString());
    window->close();
    fixture->close();
    QCOMPARE(storedOperator(), stored);

    // Once new ones are typed, they replace what could not be read, and nothing is told.
    fixture->open();
    fixture->probe.settings().operatorRecord.setPasswordText(QStringLiteral("typed here"));
    fixture->probe.settings().operatorRecord.setEmailPasswordText(QStringLiteral("mail here"));
    // The passwords set above are not saved yet, and this start again read the old ones, so the
    // box is due once more. It is closed here, and the start after the next save has to do without
    // it.
    QCoreApplication::processEvents();
    messageBox()->close();
    fixture->close();
    QVERIFY(storedOperator().value(QStringLiteral("psw")).toString() != master);
    fixture->open();
    QCoreApplication::processEvents();
    QVERIFY(!messageBox());
    QCOMPARE(fixture->probe.settings().operatorRecord.getPasswordText(),
             QStringLiteral("typed here"));
}

void TestMainWindowTools::restoreStopsTicksAndDropsLinks()
{
    VeltoSimulator device;
    device.setWarmUpMilliseconds(0);
    QVERIFY(device.listen(QHostAddress(QStringLiteral("127.0.19.30"))));
    fixture->seedEmptyStores();
    fixture->writeMachines(
            {WindowFixture::deviceRecord(QStringLiteral("4000000030"), QStringLiteral("Box"),
                                         QStringLiteral("127.0.19.30"), true)});
    openTools();
    // The reference is used again after the restore, when the registry has been emptied. That
    // works because it names a slot of the window and not a record of the registry.
    Velto &velto = fixture->probe.device(0);
    QVERIFY(fixture->tickUntil([&] { return velto.connected; }, 30000));
    QVERIFY(device.hasClient());
    // Before the restore the slot points to the log of its machine's record. This check makes the
    // later one meaningful: a slot that had no log from the start would pass it without anything
    // being let go.
    QVERIFY(DeviceSlotState::logOf(velto));

    QVERIFY(StoreFile::writeFile(backupPath(), smallBackup()));
    fixture->probe.answerFileDialogs(backupPath());
    click("pushButton_restore");
    QCOMPARE(restarts, 1);
    // Nothing ticks any more, and no slot holds on to a record of the replaced registry.
    QVERIFY(!fixture->probe.linkTimer()->isActive());
    QVERIFY(!fixture->probe.resizeTimer()->isActive());
    QCOMPARE(fixture->probe.registry().count, 0);
    for (int k = 0; k < MainWindow::deviceSlotCount; ++k)
        QVERIFY(!DeviceSlotState::logOf(fixture->probe.device(k)));
    QVERIFY(!velto.connected);
    // The window has dropped its side at once, but the simulator learns of the closed connection
    // through the event loop, so this needs a wait and not a plain check.
    QVERIFY(QTest::qWaitFor([&] { return !device.hasClient(); }, 10000));
}

// ---------------------------------------------------------------------------------------
// Preset library download

void TestMainWindowTools::download_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QStringList>("presets");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("warning");

    const QList<Preset> library = {WindowFixture::preset(QStringLiteral("Alpha"), 1),
                                   WindowFixture::preset(QStringLiteral("Beta"), 3)};
    // The one preset that download() seeds. Rows that expect this list are those in which the
    // reply has to be rejected and the store left alone.
    const QStringList old = {QStringLiteral("Old")};
    const QString notLibrary = QStringLiteral(
            "Preset download failed: the file is not a preset library");
    const QString notStore = QStringLiteral("Not a preset store");
    QTest::newRow("valid library") << 200 << libraryBytes(library) << true
                                   << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}
                                   << QStringLiteral("Presets downloaded") << QString();
    // An empty list is a valid answer and clears the store, while an empty body is a failure that
    // keeps it. The two rows hold that boundary.
    QTest::newRow("empty presets array") << 200 << libraryBytes({}) << true << QStringList()
                                         << QStringLiteral("Presets downloaded") << QString();
    QTest::newRow("empty body") << 200 << QByteArray() << true << old << notLibrary << notStore;
    QTest::newRow("error page") << 404 << QByteArray("<html><body>Not Found</body></html>") << true
                                << old << QStringLiteral("Preset download failed: ")
                                << QStringLiteral("Preset library download failed:");
    QTest::newRow("body without presets")
            << 200 << StoreFile::encode(QJsonObject{{"version", "1"}, {"programs", QJsonArray()}})
            << true << old << notLibrary << notStore;
    QTest::newRow("presets not an array")
            << 200 << StoreFile::encode(QJsonObject{{"presets", QJsonObject()}}) << true << old
            << notLibrary << notStore;
    // Status and body are those of the first row, so the certificate alone can cause the failure.
    QTest::newRow("untrusted certificate") << 200 << libraryBytes(library) << false << old
                                           << QStringLiteral("Preset download failed: ")
                                           << QStringLiteral("Preset library download failed:");
}

void TestMainWindowTools::download()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, trusted);
    QFETCH(QStringList, presets);
    QFETCH(QString, hint);
    QFETCH(QString, warning);

    HttpsServer server(trusted ? certificates->server : certificates->stranger,
                       trusted ? certificates->serverKey : certificates->strangerKey);
    QVERIFY(server.listen(QHostAddress(libraryAddress)));
    server.setResponse(status, body, status == 200 ? "application/octet-stream" : "text/html");
    setLibraryHost(server.authority());
    fixture->seedEmptyStores();
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {WindowFixture::preset(QStringLiteral("Old"), 1)});
    const QByteArray fileBefore = readFileBytes(
            fixture->dataFile(QStringLiteral("genpresets.dat")));
    openTools();
    // Makes the downloader of this window accept certificates issued by the test's own authority.
    // It is repeated in each test that expects a download to succeed, since each opens a new
    // window.
    fixture->probe.downloader()->addCaCertificates({certificates->authority});
    // Created before the click, as a spy records nothing that happened earlier. The signal is
    // awaited in the failing rows too, so it marks the end of a download and not its success; the
    // hint and the presets tell which it was.
    QSignalSpy downloads(fixture->probe.downloader(), &FileDownloader::downloaded);

    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    click("pushButton_Update_Preset");
    QVERIFY(waitForDownloads(downloads, 1));

    QCOMPARE(presetNames(fixture->probe.genuinePresets()), presets);
    QVERIFY2(fixture->probe.hintLabel()->text().startsWith(hint),
             qPrintable(fixture->probe.hintLabel()->text()));
    QVERIFY(!fixture->probe.hintWidget()->isHidden());
    if (trusted) {
        QCOMPARE(server.requests.size(), 1);
        const QByteArray request = server.requests.first();
        QVERIFY2(request.startsWith("GET /info/genpresets.dat HTTP/1.1\r\n"), request.constData());
        QVERIFY2(request.contains("\r\nUser-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64)"),
                 request.constData());
    } else {
        // The handshake failed: no request was sent.
        QVERIFY(server.requests.isEmpty());
    }
    // Only the store in memory changes; leaving the Tools tab does not write it either.
    fixture->switchTab(MainTab::Clients);
    QCOMPARE(readFileBytes(fixture->dataFile(QStringLiteral("genpresets.dat"))), fileBefore);
}

void TestMainWindowTools::downloadWithoutUsableHostSendsNothing_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("warning");
    // The server's own address and port stand in for the host; %1 is replaced by it.
    QTest::newRow("not set") << QString() << QStringLiteral("No preset library host is set")
                             << QStringLiteral("No preset library host is set");
    QTest::newRow("with a path") << QStringLiteral("%1/other?x=")
                                 << QStringLiteral("The preset library host")
                                 << QStringLiteral("not usable");
    QTest::newRow("with a user") << QStringLiteral("someone@%1")
                                 << QStringLiteral("The preset library host")
                                 << QStringLiteral("not usable");
    QTest::newRow("with a fragment")
            << QStringLiteral("%1#part") << QStringLiteral("The preset library host")
            << QStringLiteral("not usable");
}

void TestMainWindowTools::downloadWithoutUsableHostSendsNothing()
{
    QFETCH(QString, host);
    QFETCH(QString, hint);
    QFETCH(QString, warning);
    HttpsServer server(certificates->server, certificates->serverKey);
    QVERIFY(server.listen(QHostAddress(libraryAddress)));
    server.setResponse(200, libraryBytes({}));
    if (!host.isEmpty())
        setLibraryHost(host.arg(server.authority()));
    fixture->seedEmptyStores();
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {WindowFixture::preset(QStringLiteral("Old"), 1)});
    openTools();
    QSignalSpy downloads(fixture->probe.downloader(), &FileDownloader::downloaded);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    click("pushButton_Update_Preset");
    // Checked without waiting: an unusable host has to be turned down during the click itself,
    // before a request is made.
    QVERIFY2(fixture->probe.hintLabel()->text().startsWith(hint),
             qPrintable(fixture->probe.hintLabel()->text()));
    // Long enough for a request on loopback to arrive, had one been sent.
    QTest::qWait(300);
    QCOMPARE(downloads.count(), 0);
    QVERIFY(server.requests.isEmpty());
    QCOMPARE(presetNames(fixture->probe.genuinePresets()), QStringList{QStringLiteral("Old")});
}

void TestMainWindowTools::twoPressesBeforeTheFirstReply()
{
    HttpsServer server(certificates->server, certificates->serverKey);
    QVERIFY(server.listen(QHostAddress(libraryAddress)));
    server.holdReplies();
    setLibraryHost(server.authority());
    fixture->seedEmptyStores();
    openTools();
    fixture->probe.downloader()->addCaCertificates({certificates->authority});
    QSignalSpy downloads(fixture->probe.downloader(), &FileDownloader::downloaded);

    click("pushButton_Update_Preset");
    click("pushButton_Update_Preset");
    // Both requests have to be at the server before the first answer leaves, otherwise the second
    // press would be an ordinary later download and not an overlapping one.
    QVERIFY(QTest::qWaitFor([&] { return server.requests.size() == 2; }, 15000));
    QCOMPARE(downloads.count(), 0);

    server.setResponse(200, libraryBytes({WindowFixture::preset(QStringLiteral("First"), 1)}));
    // Releases the answer to one request, with the response set just before. The two replies can
    // so carry different libraries, and the store is seen after each.
    server.releaseOneReply();
    QVERIFY(waitForDownloads(downloads, 1));
    QCOMPARE(presetNames(fixture->probe.genuinePresets()), QStringList{QStringLiteral("First")});
    QCOMPARE(fixture->probe.hintLabel()->text(), QStringLiteral("Presets downloaded"));
    // Lets part of the hint's time run out. The text is the same after both replies, so a
    // countdown higher than the one noted here is the only sign that the second reply showed the
    // hint again.
    fixture->windowTick(5);
    const int countdown = fixture->probe.hintCountdown();

    // Each reply loads the library and shows the hint anew.
    server.setResponse(200,
                       libraryBytes({WindowFixture::preset(QStringLiteral("Second"), 1),
                                     WindowFixture::preset(QStringLiteral("Third"), 1)}));
    server.releaseOneReply();
    QVERIFY(waitForDownloads(downloads, 2));
    QCOMPARE(presetNames(fixture->probe.genuinePresets()),
             (QStringList{QStringLiteral("Second"), QStringLiteral("Third")}));
    QCOMPARE(fixture->probe.hintLabel()->text(), QStringLiteral("Presets downloaded"));
    QVERIFY(fixture->probe.hintCountdown() > countdown);
}

void TestMainWindowTools::downloadRefreshesPresetPages_data()
{
    QTest::addColumn<bool>("newPreset");
    QTest::addColumn<bool>("inLibrary");
    QTest::addColumn<QString>("search");
    QTest::newRow("edited preset in the library") << false << true << QString();
    QTest::newRow("edited preset not in the library") << false << false << QString();
    QTest::newRow("new preset") << true << true << QString();
    // "el" is part of "Delta" but not of "Beta", so of the two downloaded presets one row is
    // expected. A list rebuilt without its search would show both.
    QTest::newRow("list showing a search") << false << true << QStringLiteral("el");
}

void TestMainWindowTools::downloadRefreshesPresetPages()
{
    QFETCH(bool, newPreset);
    QFETCH(bool, inLibrary);
    QFETCH(QString, search);
    const QList<Preset> library = deltaLibrary(inLibrary);
    QStringList libraryNames;
    for (const Preset &preset : std::as_const(library))
        libraryNames.append(preset.getNameText());
    QStringList shownNames = libraryNames;
    // An empty search removes nothing, because contains() is true for an empty string; the
    // expected rows are then the whole library.
    shownNames.removeIf([&](const QString &name) { return !name.contains(search); });
    HttpsServer server(certificates->server, certificates->serverKey);
    QVERIFY(serveLibrary(server, library));
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {WindowFixture::preset(QStringLiteral("Alpha"), 1),
                           WindowFixture::preset(QStringLiteral("Beta"), 1, QStringLiteral("1500")),
                           WindowFixture::preset(QStringLiteral("Gamma"), 1)});
    openTools();
    fixture->probe.downloader()->addCaCertificates({certificates->authority});
    MainWindowProbe &probe = fixture->probe;
    Presets *genuine = &probe.genuinePresets();

    // The list shows the Legitimate store (through its search, if any) with its third row
    // selected, and the editor holds Beta (or a new preset) of that store, as Edit (or New)
    // leaves them.
    probe.presetListStore() = genuine;
    fixture->child<QLineEdit>("lineEdit_presetSelection_search")->setText(search);
    probe.presetRowCursor() = 2;
    probe.presetEditStore() = genuine;
    probe.presetType() = PresetType::Genuine;
    // Name and version together are the key by which the editor finds its record. readPreset()
    // then fills the fields from presetEditStore(), so the store is set before it is called.
    probe.setActualPreset(QStringLiteral("Beta"), 1);
    probe.readPreset();
    QVERIFY(probe.presetLoaded());
    QCOMPARE(fixture->child<QLineEdit>("lineEdit_preset_variable")->text(), QStringLiteral("1500"));
    // As New leaves it: the open record is one that the operator has not saved yet.
    probe.presetIsNew() = newPreset;

    QSignalSpy downloads(probe.downloader(), &FileDownloader::downloaded);
    click("pushButton_Update_Preset");
    QVERIFY(waitForDownloads(downloads, 1));
    QCOMPARE(presetNames(*genuine), libraryNames);
    QCOMPARE(probe.hintLabel()->text(), QStringLiteral("Presets downloaded"));
    // The list's rows name other presets now: its row starts again at the top, and the search
    // still applies.
    QCOMPARE(probe.presetRowCursor(), 0);
    QTableWidget *table = fixture->child<QTableWidget>("tableWidget_presetSelection");
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows.append(table->item(row, 0)->text());
    QCOMPARE(rows, shownNames);
    // A new record belonged to the replaced store: it is no longer the editor's. An edited
    // preset that the library holds is shown again as the library has it.
    QVERIFY(!probe.presetIsNew());
    // True for the first and the last row of the table: Beta was being edited and the library has
    // it. A new preset, or one missing from the library, leaves the editor without a record.
    const bool reloaded = !newPreset && inLibrary;
    QCOMPARE(probe.presetLoaded(), reloaded);
    if (reloaded) {
        QCOMPARE(probe.actualPreset(), qMakePair(QStringLiteral("Beta"), 1));
        QCOMPARE(fixture->child<QLineEdit>("lineEdit_preset_variable")->text(),
                 QStringLiteral("2500"));
    }

    // Leaving the editor writes nothing stale over the downloaded presets.
    fixture->switchTab(MainTab::Preset);
    fixture->switchTab(MainTab::Tools);
    QCOMPARE(presetNames(*genuine), libraryNames);
    if (inLibrary) {
        const RecordMatch beta = matchRecords(*genuine, QStringLiteral("Beta"), 1);
        QCOMPARE(beta.count, 1);
        QCOMPARE(genuine->items.at(beta.last).getVariableText(), QStringLiteral("2500"));
    }
}

void TestMainWindowTools::downloadKeepsWhatWasTyped_data()
{
    QTest::addColumn<bool>("newPreset");
    QTest::addColumn<bool>("inLibrary");
    QTest::addColumn<QStringList>("saved");
    // Written as name and version and sorted, so the place at which a record was added does not
    // matter. "Fresh.v.0" shows that a preset made with New starts at version 0.
    QTest::newRow("edited preset in the library")
            << false << true << QStringList{"Beta.v.1", "Delta.v.1"};
    // The edit becomes a new record of the downloaded library.
    QTest::newRow("edited preset not in the library")
            << false << false << QStringList{"Beta.v.1", "Delta.v.1"};
    QTest::newRow("new preset") << true << true
                                << QStringList{"Beta.v.1", "Delta.v.1", "Fresh.v.0"};
}

// A download that ends while the operator types in the preset editor: the typed text stays,
// and leaving the editor writes it over what was downloaded, as any edit.
void TestMainWindowTools::downloadKeepsWhatWasTyped()
{
    QFETCH(bool, newPreset);
    QFETCH(bool, inLibrary);
    QFETCH(QStringList, saved);
    const QList<Preset> library = deltaLibrary(inLibrary);
    HttpsServer server(certificates->server, certificates->serverKey);
    QVERIFY(serveLibrary(server, library));
    fixture->writePresets(
            QStringLiteral("genpresets.dat"),
            {WindowFixture::preset(QStringLiteral("Alpha"), 1),
             WindowFixture::preset(QStringLiteral("Beta"), 1, QStringLiteral("1500"))});
    fixture->open();
    MainWindowProbe &probe = fixture->probe;
    probe.downloader()->addCaCertificates({certificates->authority});
    Ui::MainWindow *ui = probe.ui();
    fixture->switchTab(MainTab::Presets);
    // Rows count from 0, so this selects Beta, the second of the two presets seeded above. Unlike
    // in downloadRefreshesPresetPages(), the editor is reached through the list's own buttons.
    ui->tableWidget_presetSelection->selectRow(1);
    (newPreset ? ui->pushButton_presetSelection_new : ui->pushButton_presetSelection_edit)->click();
    QCOMPARE(probe.currentTab(), int(MainTab::Preset));
    const QString name = newPreset ? QStringLiteral("Fresh") : QStringLiteral("Beta");
    ui->lineEdit_preset_name->setText(name);
    ui->plainTextEdit_preset_notes->setPlainText(QStringLiteral("typed"));
    ui->lineEdit_preset_variable->setText(QStringLiteral("1600"));

    QSignalSpy downloads(probe.downloader(), &FileDownloader::downloaded);
    click("pushButton_Update_Preset");
    QVERIFY(waitForDownloads(downloads, 1));
    Presets &genuine = probe.genuinePresets();
    // Alpha was in the old store only and Delta in the library only, so the pair shows that the
    // store really was replaced underneath the open editor.
    QCOMPARE(matchRecords(genuine, QStringLiteral("Alpha"), 1).count, 0);
    QCOMPARE(matchRecords(genuine, QStringLiteral("Delta"), 1).count, 1);
    QCOMPARE(probe.hintLabel()->text(),
             QStringLiteral("Presets downloaded. The library was replaced under the preset being "
                            "edited, which keeps what was typed"));
    QVERIFY(probe.presetLoaded());
    QCOMPARE(ui->lineEdit_preset_name->text(), name);
    QCOMPARE(ui->plainTextEdit_preset_notes->toPlainText(), QStringLiteral("typed"));
    QCOMPARE(ui->lineEdit_preset_variable->text(), QStringLiteral("1600"));
    QCOMPARE(ui->label_preset_name_info->text(), QString());

    fixture->switchTab(MainTab::Tools);
    // Read from the file: leaving the editor saves the whole store, so the downloaded presets
    // reach the disk together with the edit.
    QStringList names = WindowFixture::recordNames(
            fixture->readPresets(QStringLiteral("genpresets.dat")));
    names.sort();
    QCOMPARE(names, saved);
    const RecordMatch edited = matchRecords(genuine, name, newPreset ? 0 : 1);
    // Exactly one record of that name and version: the edit went over the downloaded Beta and did
    // not add a second one beside it.
    QCOMPARE(edited.count, 1);
    QCOMPARE(genuine.items.at(edited.last).getNotesText(), QStringLiteral("typed"));
    QCOMPARE(genuine.items.at(edited.last).getVariableText(), QStringLiteral("1600"));
}

void TestMainWindowTools::downloadIsWrittenWhenItsListIsLeft_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("the list switched to General") << QStringLiteral("radioButton_presetGeneral");
    QTest::newRow("the list left for another tab") << QString();
}

void TestMainWindowTools::downloadIsWrittenWhenItsListIsLeft()
{
    QFETCH(QString, leave);
    const QList<Preset> library = {WindowFixture::preset(QStringLiteral("Alpha"), 1),
                                   WindowFixture::preset(QStringLiteral("Beta"), 3)};
    HttpsServer server(certificates->server, certificates->serverKey);
    QVERIFY(serveLibrary(server, library));
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {WindowFixture::preset(QStringLiteral("Old"), 1)});
    const QString path = fixture->dataFile(QStringLiteral("genpresets.dat"));
    openTools();
    fixture->probe.downloader()->addCaCertificates({certificates->authority});
    QSignalSpy downloads(fixture->probe.downloader(), &FileDownloader::downloaded);
    click("pushButton_Update_Preset");
    QVERIFY(waitForDownloads(downloads, 1));

    // Neither leaving the Tools tab nor entering the list writes the downloaded library.
    const FileStamp before = fileStamp(path);
    fixture->switchTab(MainTab::Presets);
    QCOMPARE(fileStamp(path), before);
    if (leave.isEmpty())
        fixture->switchTab(MainTab::Tools);
    else
        fixture->child<QRadioButton>(qPrintable(leave))->click();
    QVERIFY(fileStamp(path) != before);
    QCOMPARE(presetNames(fixture->probe.genuinePresets()),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    Presets saved;
    saved.initBase(path);
    QVERIFY(saved.readBase());
    QCOMPARE(presetNames(saved), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
}

// ---------------------------------------------------------------------------------------
// Preset import

void TestMainWindowTools::importUpdatesAndSavesLegitimateStore()
{
    fixture->seedEmptyStores();
    fixture->writeSettings(
            [](Settings &settings) { settings.setPresetsGenuine(PresetType::Genuine); });
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {WindowFixture::preset(QStringLiteral("Alpha"), 1),
                           WindowFixture::preset(QStringLiteral("Beta"), 1, QStringLiteral("1500")),
                           WindowFixture::preset(QStringLiteral("Zeta"), 1)});
    const QString csv = fixture->home.path() + QStringLiteral("/presets.csv");
    // The data row has the name and version of a preset in the store, so it updates Beta in place,
    // from 1500 to 2600, and adds no fourth record. The two lines above it are headings.
    QVERIFY(writeFileBytes(
            csv,
            "1,preset\n"
            "name,version,variable,worktime,notes,created,modified,formachine,author,obtained\n"
            "Beta,1,2600,7,imported,01.02.2024 10:00,02.02.2024 11:00,W4,Someone,FScan\n"));
    openTools();
    MainWindowProbe &probe = fixture->probe;
    // The list shows Beta and Zeta through its search, Zeta selected.
    probe.presetListStore() = &probe.genuinePresets();
    // "eta" fits Beta and Zeta but not Alpha, so row 1 of the list is Zeta although it is the
    // third record of the store. Mixing up the two ways of counting would select another preset.
    fixture->child<QLineEdit>("lineEdit_presetSelection_search")->setText(QStringLiteral("eta"));
    probe.presetRowCursor() = 1;

    const auto asked = probe.answerFileDialogs(csv);
    click("pushButton_import");
    QCOMPARE(asked->count, 1);
    QVERIFY(!asked->save);
    QCOMPARE(asked->caption, QStringLiteral("csv file"));
    QCOMPARE(asked->folder, probe.settings().getExportFolder());
    QCOMPARE(asked->filter, QStringLiteral("csv files (*.csv)"));

    Presets saved;
    saved.initBase(fixture->dataFile(QStringLiteral("genpresets.dat")));
    QVERIFY(saved.readBase());
    QCOMPARE(presetNames(saved),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Zeta")}));
    // findItem() gives the index of the record and also makes it the current one, which the
    // getters below read. Index 1 shows that Beta kept its place between Alpha and Zeta.
    QCOMPARE(saved.findItem(QStringLiteral("Beta"), 1), 1);
    QCOMPARE(saved.getVariableText(), QStringLiteral("2600"));
    QCOMPARE(saved.getNotesText(), QStringLiteral("imported"));
    QCOMPARE(probe.genuinePresets().findItem(QStringLiteral("Beta"), 1), 1);
    QCOMPARE(probe.genuinePresets().getVariableText(), QStringLiteral("2600"));
    // The store kept its records in place and the list its search, so the row still names the
    // same preset.
    QCOMPARE(probe.presetRowCursor(), 1);
    QTableWidget *table = fixture->child<QTableWidget>("tableWidget_presetSelection");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Beta"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("2600"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Zeta"));
}

void TestMainWindowTools::cancelledImportStillSaves()
{
    fixture->seedEmptyStores();
    fixture->writePresets(QStringLiteral("genpresets.dat"),
                          {WindowFixture::preset(QStringLiteral("Alpha"), 1)});
    openTools();
    // The file is removed while the window holds the store in memory. Finding it again with Alpha
    // in it proves that it was written by the import, even though no file was chosen.
    QVERIFY(QFile::remove(fixture->dataFile(QStringLiteral("genpresets.dat"))));
    fixture->probe.answerFileDialogs(QString());
    // Two warnings are due for the one cancelled dialog: Qt complains about opening a file without
    // a name, and the import then reports that it could not open it.
    QTest::ignoreMessage(QtWarningMsg, "QFSFileEngine::open: No file name specified");
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Preset import: couldn't open")));
    click("pushButton_import");
    Presets saved;
    saved.initBase(fixture->dataFile(QStringLiteral("genpresets.dat")));
    QVERIFY(saved.readBase());
    QCOMPARE(presetNames(saved), QStringList{QStringLiteral("Alpha")});
}

void TestMainWindowTools::importCSVStartsInDownloads()
{
    fixture->seedEmptyStores();
    openTools();
    const QString csv = fixture->home.path() + QStringLiteral("/table.csv");
    // The second line has no second field, and reading has to get past it without failing; the
    // first line is the one looked for in the log.
    QVERIFY(writeFileBytes(csv, "Calm,1000\nshort\n"));
    const auto asked = fixture->probe.answerFileDialogs(csv);
    MessageCatcher catcher;
    QVERIFY(fixture->probe.importCSV());
    QCOMPARE(asked->caption, QStringLiteral("Open freq table"));
    QCOMPARE(asked->folder, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // The download folder lies inside the temporary home, so the test does not depend on what the
    // real user keeps there.
    QVERIFY(asked->folder.startsWith(fixture->home.path()));
    QCOMPARE(asked->filter, QStringLiteral("base text file (*.csv)"));
    QVERIFY(catcher.contains(QStringLiteral("importCSV: ") + csv));
    QVERIFY(catcher.contains(QStringLiteral("data Calm , 1000")));
    // The table is read and logged, and no preset is made from it.
    QCOMPARE(fixture->probe.genuinePresets().count, 0);
}

// Supplies main() with an application object and runs the slots above. The include that follows is
// needed because a class with Q_OBJECT is defined in this source file and not in a header; without
// it the meta-object code would be missing at link time.
QTEST_MAIN(TestMainWindowTools)
#include "tst_mainwindow_tools.moc"
