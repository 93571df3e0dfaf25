// The Tools tab: backup and restore, the preset library download, the preset import and the
// About dialog.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "aboutdialog.h"
#include "filedownloader.h"
#include "imex.h"
#include "installation.h"
#include "mainwindow_p.h"
#include "secretbox.h"
#include "storefile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QMessageBox>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

const QString libraryPath = QStringLiteral("/info/genpresets.dat");
const QString backupVersion = QStringLiteral("1");
const QString versionKey = QStringLiteral("Version");
const QString clientsKey = QStringLiteral("Clients");
const QString historyKey = QStringLiteral("History");
const QString fileNameKey = QStringLiteral("FileName");
const QString backupSuffix = QStringLiteral("bkp");

// The object members of a backup file, each with the record list it holds (if any).
struct Section
{
    const char *key;
    const char *listKey;
};
const Section objectSections[] = {
        {"Clients", "clients"},        {"Programs", "programs"}, {"Presets", "presets"},
        {"GenuinePresets", "presets"}, {"Work", "program"},      {"Machines", "machines"},
        {"Settings", nullptr},
};

QString historyRefusal(const QJsonValue &element)
{
    if (!element.isObject())
        return MainWindow::tr("a \"History\" element is not an object");
    const QJsonObject history = element.toObject();
    const QJsonValue fileName = history.value(fileNameKey);
    if (!fileName.isString())
        return MainWindow::tr("a \"History\" element has no file name");
    // The name is joined to the data folder: only a plain name that no store uses will do.
    if (!Client::isValidFileName(fileName.toString()))
        return MainWindow::tr("the history file name \"%1\" is not a plain file name")
                .arg(fileName.toString());
    for (const char *listKey : {"history", "presets", "programs"}) {
        const QJsonValue list = history.value(QLatin1String(listKey));
        if (!list.isUndefined() && !list.isArray())
            return MainWindow::tr("the history \"%1\" holds no list under \"%2\"")
                    .arg(fileName.toString(), QLatin1String(listKey));
    }
    return {};
}

QString clientRefusal(const QJsonValue &element)
{
    const QJsonValue file = element.toObject().value(QStringLiteral("file"));
    if (element.isObject() && file.isString() && Client::isValidFileName(file.toString()))
        return {};
    return MainWindow::tr("a client's history file name \"%1\" is not a plain file name")
            .arg(file.toString());
}

// False when the set held the text already.
bool addOnce(QSet<QString> &seen, const QString &text)
{
    const qsizetype before = seen.size();
    seen.insert(text);
    return seen.size() > before;
}

} // namespace

QString backupRefusal(const QJsonObject &root)
{
    const QJsonValue version = root.value(versionKey);
    if (version.isString() && version.toString() != backupVersion)
        return MainWindow::tr("its version is \"%1\", and only version 1 can be restored")
                .arg(version.toString());
    for (const Section &section : objectSections) {
        const QString key = QLatin1String(section.key);
        const QJsonValue value = root.value(key);
        if (value.isUndefined())
            continue;
        if (!value.isObject())
            return MainWindow::tr("its \"%1\" section is not an object").arg(key);
        const QJsonValue list = section.listKey
                ? value.toObject().value(QLatin1String(section.listKey))
                : QJsonValue(QJsonValue::Undefined);
        if (!list.isUndefined() && !list.isArray())
            return MainWindow::tr("its \"%1\" section holds no list under \"%2\"")
                    .arg(key, QLatin1String(section.listKey));
    }
    const QJsonValue histories = root.value(historyKey);
    if (!histories.isUndefined() && !histories.isArray())
        return MainWindow::tr("its \"History\" section is not a list");
    // One file written twice would hold the second history only, and two clients sharing one
    // would each show and save the other's notes.
    QSet<QString> historyFiles;
    for (const QJsonValue &element : histories.toArray()) {
        const QString refusal = historyRefusal(element);
        if (!refusal.isEmpty())
            return refusal;
        const QString fileName = element.toObject().value(fileNameKey).toString();
        if (!addOnce(historyFiles, fileName))
            return MainWindow::tr("two \"History\" elements name the file \"%1\"").arg(fileName);
    }
    const QJsonArray clients
            = root.value(clientsKey).toObject().value(QStringLiteral("clients")).toArray();
    QSet<QString> clientFiles;
    for (const QJsonValue &element : clients) {
        const QString refusal = clientRefusal(element);
        if (!refusal.isEmpty())
            return refusal;
        const QString file = element.toObject().value(QStringLiteral("file")).toString();
        if (!addOnce(clientFiles, file))
            return MainWindow::tr("two clients name the history file \"%1\"").arg(file);
    }
    return {};
}

namespace {

template<typename Store>
void restoreStore(const QJsonObject &root, const char *key, Store &store)
{
    const QJsonValue section = root.value(QLatin1String(key));
    if (!section.isObject())
        return;
    store.readDB(section.toObject());
    store.saveBase();
}

template<typename Store>
QJsonObject collection(const Store &store)
{
    QJsonObject json;
    store.writeDB(json);
    return json;
}

} // namespace

void MainWindow::setRestartProgram(std::function<void()> restart)
{
    restartProgram = std::move(restart);
}

void MainWindow::tellRestartFailed(const QString &program)
{
    tellOperator(tr("Restore"),
                 tr("The backup was restored, but the program could not start again by "
                    "itself: %1 could not be started. This window works on the restored files; "
                    "close it and start the program again.")
                         .arg(program));
}

void MainWindow::on_pushButton_backup_clicked()
{
    QStringList unreadHistories;
    const QJsonObject backup = backupObject(unreadHistories);
    QString path = askFileName({true, tr("backup file"), appSettings.getBackupFolder(),
                                tr("backup files (*.bkp)"), backupSuffix});
    // Restore lists "*.bkp" files only, so a backup saved without that suffix would look lost.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + backupSuffix;
    // Written like every data file: an older file of that name stays until the new one is
    // complete. A cancelled dialog gives no name, which writeFile reports on the debug output.
    if (!StoreFile::writeFile(path, backup)) {
        if (!path.isEmpty())
            tellOperator(tr("Backup"), tr("The backup could not be written to %1.").arg(path));
        return;
    }
    // A restore of this backup would replace those files with empty histories.
    if (!unreadHistories.isEmpty())
        tellOperator(tr("Backup"),
                     tr("The backup was written to %1, but it holds an empty history for %2: "
                        "the history file could not be read.")
                             .arg(path, unreadHistories.join(QStringLiteral(", "))));
    else
        hintWidgetShow(tr("Backup written to %1").arg(QDir::toNativeSeparators(path)));
}

QJsonObject MainWindow::backupObject(QStringList &unreadHistories)
{
    QJsonObject backup;
    backup[versionKey] = backupVersion;
    QJsonObject clients;
    clientStore.write(clients);
    backup[clientsKey] = clients;

    // Every client, whatever the search shows, each history read into a holder of its own, so
    // that the client the operator has open and its history stay the store's current ones.
    const QString folder = appSettings.getDataFolder();
    QJsonArray histories;
    for (int index = 0; index < clientStore.count; ++index) {
        const QString fileName = clientStore.items.at(index).getFileNameText();
        History history;
        history.setFilename(folder + fileName);
        // A client whose history was never saved has none to read.
        if (Client::isValidFileName(fileName)
            && QFile::exists(folder + fileName + QStringLiteral(".dat")) && !history.readBase())
            unreadHistories.append(clientStore.items.at(index).getNameText());
        QJsonObject element;
        element[fileNameKey] = fileName;
        history.saveBaseMem(element);
        histories.append(element);
    }
    backup[historyKey] = histories;

    QJsonObject programs;
    generalPrograms.write(programs);
    backup[QStringLiteral("Programs")] = programs;
    backup[QStringLiteral("Presets")] = collection(generalPresets);
    backup[QStringLiteral("GenuinePresets")] = collection(genuinePresets);
    backup[QStringLiteral("Work")] = collection(savedWork);
    backup[QStringLiteral("Machines")] = collection(registry);

    appSettings.setGeometry(saveGeometry());
    QJsonObject settings;
    appSettings.write(settings);
    backup[QStringLiteral("Settings")] = settings;
    return backup;
}

void MainWindow::on_pushButton_restore_clicked()
{
    const QString path = askFileName({false, tr("backup file"), appSettings.getBackupFolder(),
                                      tr("backup files (*.bkp)"), QString()});
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(windowLog).noquote() << StoreFile::openFailure;
        if (!path.isEmpty())
            tellOperator(tr("Restore"),
                         tr("Nothing was restored: %1 could not be opened (%2).")
                                 .arg(path, file.errorString()));
        return;
    }
    bool decoded = false;
    const QJsonObject root = StoreFile::decode(file.readAll(), &decoded);
    file.close();
    const QString refusal = decoded ? backupRefusal(root) : tr("it is not a backup file");
    if (!refusal.isEmpty()) {
        qCWarning(windowLog).noquote() << "Restore refused:" << path << refusal;
        tellOperator(tr("Restore"), tr("Nothing was restored from %1: %2.").arg(path, refusal));
        return;
    }
    restoreBackup(root);
    // Restoring the window geometry may have started the window tick again.
    resizeTimer->stop();
    if (restartProgram)
        restartProgram();
}

void MainWindow::restoreBackup(const QJsonObject &root)
{
    haltDevices();
    const QString folder = appSettings.getDataFolder();
    const QJsonValue clients = root.value(clientsKey);
    const QJsonValue histories = root.value(historyKey);
    if (clients.isObject() && histories.isArray()) {
        // Every client goes with its history file before the backup's own are written.
        while (clientStore.count > 0) {
            clientStore.cursor = 0;
            clientStore.deleteHistory();
            clientStore.eraseItemDB();
        }
        History &history = clientStore.history;
        for (const QJsonValue &element : histories.toArray()) {
            const QJsonObject saved = element.toObject();
            history.setFilename(folder + saved.value(fileNameKey).toString());
            history.readBaseMem(saved);
            history.saveBase();
        }
        clientStore.readDB(clients.toObject());
        clientStore.saveBase();
    }
    restoreStore(root, "Programs", generalPrograms);
    restoreStore(root, "Presets", generalPresets);
    restoreStore(root, "GenuinePresets", genuinePresets);
    // The items only: the work list's header keeps what it holds in memory.
    restoreStore(root, "Work", savedWork);
    restoreStore(root, "Machines", registry);
    const QJsonValue settings = root.value(QStringLiteral("Settings"));
    if (settings.isObject()) {
        appSettings.read(settings.toObject());
        appSettings.saveSettings();
        readSettings();
    }
}

void MainWindow::haltDevices()
{
    linkTimer->stop();
    resizeTimer->stop();
    for (int k = 0; k < deviceSlotCount; ++k)
        releaseSlot(k);
}

void MainWindow::on_pushButton_Update_Preset_clicked()
{
    const QString host = Installation::libraryHost();
    if (host.isEmpty()) {
        qCWarning(windowLog).noquote() << "No preset library host is set: \"host\" under"
                                       << "[library] in" << Installation::configPath();
        hintWidgetShow(tr("No preset library host is set"));
        return;
    }
    const QUrl url(QStringLiteral("https://") + host + libraryPath, QUrl::StrictMode);
    // The setting names the server and nothing else: no user, path, query or fragment.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.path() != libraryPath || url.hasQuery() || url.hasFragment()) {
        qCWarning(windowLog).noquote() << "Preset library host not usable:" << host;
        hintWidgetShow(tr("The preset library host \"%1\" is not usable").arg(host));
        return;
    }
    downloader->startDownload(url);
}

void MainWindow::loadFile()
{
    const QString failure = downloader->errorString();
    if (!failure.isEmpty()) {
        qCWarning(windowLog).noquote() << "Preset library download failed:" << failure;
        hintWidgetShow(tr("Preset download failed: %1").arg(failure));
        return;
    }
    // Judged before the store goes: whether the editor holds what was typed over its record.
    const bool typedOver = presetLoaded && presetEditStore == &genuinePresets
            && presetEditorChanged();
    // The store stays as it was unless the body is a preset store.
    if (!genuinePresets.readBaseMem(downloader->downloadedData())) {
        hintWidgetShow(tr("Preset download failed: the file is not a preset library"));
        return;
    }
    genuinePresetsChanged(true, typedOver);
    hintWidgetShow(typedOver ? tr("Presets downloaded. The library was replaced under the preset "
                                  "being edited, which keeps what was typed")
                             : tr("Presets downloaded"));
}

void MainWindow::genuinePresetsChanged(bool replaced, bool keepEdit)
{
    // The editor finds its record again by name and version, so that leaving it writes over
    // nothing stale; a new record belonged to the store that was replaced.
    if (presetLoaded && presetEditStore == &genuinePresets) {
        if (keepEdit) {
            keepPresetEdit();
        } else if (presetIsNew) {
            if (replaced) {
                presetIsNew = false;
                clearUIPreset();
            }
        } else if (matchRecords(genuinePresets, storedPreset.name, storedPreset.version).count > 0) {
            actualPreset = storedPreset;
            readPreset();
        } else {
            clearUIPreset();
        }
    }
    if (presetListStore == &genuinePresets) {
        // The rows of a replaced store name other presets.
        if (replaced)
            presetRowCursor = 0;
        updatePresetsTable();
    }
}

void MainWindow::on_pushButton_import_clicked()
{
    const QString path = askFileName({false, tr("csv file"), appSettings.getExportFolder(),
                                      tr("csv files (*.csv)"), QString()});
    imex exchange;
    exchange.setFileName(path);
    // The import finds presets by name, which switches the store's search off; the list still
    // shows the search box's text.
    const int filterOn = genuinePresets.filterOn;
    exchange.importPresets(genuinePresets);
    genuinePresets.filterOn = filterOn;
    // Saved also when nothing was imported.
    genuinePresets.saveBase();
    // Leaving the preset editor for the Tools tab saved what was typed.
    genuinePresetsChanged(false, false);
}

bool MainWindow::importCSV()
{
    const QString path = askFileName(
            {false, tr("Open freq table"),
             QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
             tr("base text file (*.csv)"), QString()});
    qCDebug(windowLog).noquote() << "importCSV:" << path;
    importer.csvFileToPresets(path);
    return true;
}

void MainWindow::on_pushButton_about_clicked()
{
    aboutDialog->show();
}

void MainWindow::on_actionAbout_triggered()
{
    aboutDialog->show();
}

QString MainWindow::askFileName(const FileQuestion &question)
{
    if (fileAnswer)
        return fileAnswer(question);
    if (question.save) {
        QFileDialog dialog(this, question.caption, question.folder, question.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(question.defaultSuffix);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    }
    return QFileDialog::getOpenFileName(this, question.caption, question.folder, question.filter);
}

void MainWindow::tellOfUnrecoveredPasswords()
{
    tellOperator(tr("Operator"),
                 tr("The operator's stored passwords cannot be decrypted with this user's key "
                    "(%1): they were stored under another user or on another machine. They "
                    "are kept as they were stored, but read as empty here until new ones are "
                    "typed.")
                         .arg(SecretBox::keyPath()));
}

void MainWindow::tellOperator(const QString &title, const QString &text)
{
    // Not waited for: the window goes on at once (and so does a test).
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    // The text names files and clients.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
