// Writes the seed corpora (corpus/<target>/) and the dictionaries of the fuzz targets with the
// records classes, so that the seeds are the files the application itself writes, plus a few
// edges. Usage: makeseeds <fuzz folder>. The files are small on purpose: libFuzzer mutates
// them, and a small seed is mutated where it matters.
#include "announcer.h"
#include "clients.h"
#include "codes.h"
#include "fuzzsupport.h"
#include "history.h"
#include "link.h"
#include "logs.h"
#include "machines.h"
#include "presets.h"
#include "programs.h"
#include "settings.h"
#include "storefile.h"
#include "work.h"

#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

// Defined in fuzzsupport.cpp. libFuzzer calls it by itself in a target, but this program has its
// own main, which has to call it.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

// Set once by main before the first seed is written; writeSeed and writeDictionary build their
// paths from it.
QString fuzzFolder;

// Creates the target's corpus folder when needed and replaces a seed of the same name, so the
// program can be run again over an existing corpus. A file that can't be opened or is written only
// in part ends the run through Fuzz::fail, which aborts.
void writeSeed(const QString &target, const QString &name, const QByteArray &bytes)
{
    const QString folder = fuzzFolder + QStringLiteral("/corpus/") + target;
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fuzz::fail("makeseeds", file.fileName());
}

// A data file seed in its CBOR form, and as JSON text beside it (see Fuzz::storedBytes).
void writeSeed(const QString &target, const QString &name, const QJsonObject &json)
{
    // One call leaves two files, for example "two-presets.dat" and "two-presets.dat.json", both
    // made from the same object.
    writeSeed(target, name, StoreFile::encode(json));
    writeSeed(target, name + QStringLiteral(".json"),
              QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// A libFuzzer dictionary: each entry as the input holds it.
void writeDictionary(const QString &name, const QList<QByteArray> &entries)
{
    // Builds the whole text in memory: a comment line, then one quoted entry on each line. Bytes
    // outside printable ASCII, the quote and the backslash are written as \x and two hex digits,
    // so "é" in UTF-8 becomes \xc3\xa9 and a line feed \x0a.
    QByteArray text = "# Written by makeseeds: the words that the readers compare.\n";
    for (const QByteArray &entry : entries) {
        text += '"';
        for (const char byte : entry) {
            // Holds whether char is signed or not: a byte such as 0xC3 is either negative and
            // fails the first comparison, or above 0x7E and fails the second. The quint8 cast
            // below then keeps its hex form at two digits.
            const bool plain = byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
            text += plain ? QByteArray(1, byte)
                          : QByteArray("\\x")
                            + QByteArray::number(quint8(byte), 16).rightJustified(2, '0');
        }
        text += "\"\n";
    }
    QFile file(fuzzFolder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        Fuzz::fail("makeseeds", file.fileName());
}

// Makes one preset with fixed times, set after create() so that they are what the record ends up
// with. The notes hold letters outside ASCII, so the seeds carry text of more than one byte per
// letter.
Preset preset(const QString &name, int version, const QString &variable)
{
    Preset preset;
    preset.create();
    preset.setNameText(name);
    preset.setVersionInt(version);
    preset.setVariableText(variable);
    preset.setCreatedText(QStringLiteral("03.03.2025 14:05"));
    preset.setModifiedText(QStringLiteral("04.03.2025 09:30"));
    preset.setNotesText(QStringLiteral("Café, ß"));
    preset.setSignedAutorText(QStringLiteral("4000000000"));
    return preset;
}

// Adds a record past the store's own create methods and sets count to the list's size, the rule
// that Fuzz::checkContainer tests. Appending to items alone would leave count behind. The cursor
// stays where it was.
template<typename Store, typename Record>
void append(Store &store, const Record &record)
{
    store.items.append(record);
    store.count = int(store.items.size());
}

// An ordinary preset and an odd one, used by the preset, download and restore seeds. The odd one
// has a negative version, a variable with a fraction, a work time of 1440 and no creation time, so
// mutation starts close to these cases.
Presets presets()
{
    Presets store;
    append(store, preset(QStringLiteral("Alpha"), 1, QStringLiteral("5000")));
    Preset odd = preset(QStringLiteral("Beta"), -3, QStringLiteral("12.5"));
    odd.setWorkTimeText(QStringLiteral("1440"));
    odd.setForMachineInt(1);
    odd.setObtainedInt(2);
    odd.setCreatedText(QString());
    append(store, odd);
    return store;
}

ProgramInfo program(const QString &name, int lines)
{
    ProgramInfo info;
    info.create();
    info.setNameText(name);
    info.setVersionInt(2);
    info.setCreatedText(QStringLiteral("03.03.2025 14:05"));
    info.setModifiedText(QStringLiteral("03.03.2025 14:05"));
    info.setWorkTimeText(QStringLiteral("90"));
    info.program.version = QStringLiteral("1");
    for (int line = 0; line < lines; ++line) {
        Command command;
        command.create();
        command.setNameText(line == 0 ? QStringLiteral("Alpha") : QStringLiteral("Beta"));
        command.setVersionInt(line);
        command.setTypeInt(line == 2 ? RecordType::Notes : RecordType::Preset);
        command.setWorkTimeInt(line == 1 ? -61 : 7);
        append(info.program, command);
    }
    return info;
}

// One program with all three kinds of line and one with none, so that the selecting and moving of
// lines also starts from an empty list.
Programs programs()
{
    Programs store;
    append(store, program(QStringLiteral("Morning"), 3));
    append(store, program(QStringLiteral("Empty"), 0));
    return store;
}

// Makes one history note; type, text and color vary with the caller, while time, variable and work
// time are the same in each.
Note note(int type, const QString &text, int color)
{
    Note note;
    note.create();
    note.setTypeInt(type);
    note.setNoteText(text);
    note.setColorInt(color);
    note.setCreatedText(QStringLiteral("05.03.2025 10:00"));
    note.setVariableText(QStringLiteral("5000"));
    note.setWorkTimeInt(5);
    return note;
}

// A list of three items under the program "Morning", version 2, the name and version that
// programs() also stores. The items share name and variable and differ in version, database, work
// time and notes.
Work work()
{
    Work list;
    list.initBase(QString());
    list.setProgramDatabaseInt(PresetType::General);
    list.setProgramNameText(QStringLiteral("Morning"));
    list.setProgramVersionInt(2);
    list.setProgramWorkTimeInt(17);
    list.recreateItems(3);
    // Indexed by the cursor in the loop below, so it needs at least as many entries as the number
    // passed to recreateItems.
    const int kinds[] = {PresetType::General, PresetType::NotFound, PresetType::Duplicate};
    // The list's own cursor is the loop variable, so it stands on the item being filled. Item 0
    // gets work time 7 and the other two -61; only item 1 gets a note.
    for (list.cursor = 0; list.cursor < list.count; ++list.cursor) {
        WorkItem &item = list.items[list.cursor];
        item.setNameText(QStringLiteral("Alpha"));
        item.setVersionInt(list.cursor);
        item.setTypeInt(RecordType::Preset);
        item.setDatabaseInt(kinds[list.cursor]);
        item.setVariableText(QStringLiteral("5000"));
        item.setWorkTimeInt(list.cursor == 0 ? 7 : -61);
        item.setNotesText(list.cursor == 1 ? QStringLiteral("Not found") : QString());
    }
    // After the loop the cursor equals count, one past the last item. It goes back to the first,
    // so that the list is handed out with a current item.
    list.cursor = 0;
    return list;
}

// An object that has a version but none of the lists a store looks for; it serves as an edge for
// both presets and programs.
const QJsonObject noStore{{"version", "1"}};

// Besides the ordinary file there are three edges that differ in how far a reader gets: no
// "presets" member at all, an empty list, and a list whose elements or members have the wrong
// type.
void presetSeeds()
{
    QJsonObject json;
    presets().writeDB(json);
    writeSeed(QStringLiteral("presets"), QStringLiteral("two-presets.dat"), json);
    writeSeed(QStringLiteral("presets"), QStringLiteral("not-a-store.dat"), noStore);
    writeSeed(QStringLiteral("presets"), QStringLiteral("no-presets.dat"),
              QJsonObject{{"version", "1"}, {"presets", QJsonArray()}});
    // A record of another JSON type, and a member of the wrong type.
    writeSeed(QStringLiteral("presets"), QStringLiteral("wrong-types.dat"),
              QJsonObject{{"presets", QJsonArray{5, QJsonObject{{"nam", 5}, {"ver", "12abc"}}}}});
}

// The ordinary file, and one that lacks the programs member altogether.
void programSeeds()
{
    QJsonObject json;
    programs().write(json);
    writeSeed(QStringLiteral("programs"), QStringLiteral("two-programs.dat"), json);
    writeSeed(QStringLiteral("programs"), QStringLiteral("empty.dat"), noStore);
}

// Two clients that share a history file, and one whose file name would leave the folder.
void clientSeeds()
{
    // The three are made by copying the first client and changing only what matters, so they share
    // the notes too.
    Clients clients;
    Client client;
    client.create();
    client.setNameText(QStringLiteral("Anna Muster"));
    client.setNotes1Text(QStringLiteral("Street 1, Town"));
    client.setFileNameText(QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9"));
    append(clients, client);
    // The copy keeps the file name, and that is what makes two clients point at one history file.
    Client shared = client;
    shared.setNameText(QStringLiteral("Bob"));
    append(clients, shared);
    Client escaping = client;
    escaping.setNameText(QStringLiteral("Eve"));
    // With ".dat" added this names settings.dat in the folder above the histories, a name a reader
    // has to deal with before it opens or deletes anything.
    escaping.setFileNameText(QStringLiteral("../settings"));
    append(clients, escaping);
    QJsonObject json;
    clients.write(json);
    writeSeed(QStringLiteral("clients"), QStringLiteral("three-clients.dat"), json);
}

// The first seed fills all three parts of a history: notes of three types and colors, a preset and
// a program. The second has only the "history" list, with a record whose type is the text "x", so
// the other two parts are absent.
void historySeeds()
{
    History history;
    append(history.notes,
           note(RecordType::Program, QStringLiteral("Morning"), NoteColor::StartedProgram));
    append(history.notes,
           note(RecordType::PresetNote, QStringLiteral("Alpha"), NoteColor::StartedPreset));
    append(history.notes, note(RecordType::Notes, QStringLiteral("Called"), NoteColor::Green));
    append(history.presets, preset(QStringLiteral("Own"), 1, QStringLiteral("700")));
    append(history.programs, program(QStringLiteral("Own program"), 2));
    QJsonObject json;
    history.saveBaseMem(json);
    writeSeed(QStringLiteral("history"), QStringLiteral("history.dat"), json);
    writeSeed(QStringLiteral("history"), QStringLiteral("only-history.dat"),
              QJsonObject{{"version", "1"}, {"history", QJsonArray{QJsonObject{{"typ", "x"}}}}});
}

// Writes the settings twice from one object: first as Settings::write gives them, then with
// members replaced by hand. The password seed can be recovered in the targets only because main
// has put the same operator key in place before.
void settingsSeeds()
{
    Settings settings;
    settings.setGeometry(QByteArray::fromHex("01d9d0cb000300000000"));
    settings.setMachineIP(QStringLiteral("192.168.1.20"));
    settings.setPresetsGenuine(PresetType::Genuine);
    settings.setProgramsGenuine(true);
    settings.operatorRecord.setNameText(QStringLiteral("Operator"));
    settings.operatorRecord.setPasswordText(QStringLiteral("master"));
    settings.operatorRecord.setEmailText(QStringLiteral("op@example.invalid"));
    settings.operatorRecord.setEmailPasswordText(QStringLiteral("mail"));
    // Everything has to be set before this write; the second seed is derived from its result and
    // not from the Settings object.
    QJsonObject json;
    settings.write(json);
    writeSeed(QStringLiteral("settings"), QStringLiteral("protected.dat"), json);
    // A file of the time before passwords were protected.
    QJsonObject user = json.value(QStringLiteral("operator")).toObject();
    // The operator object is a copy, so the changes count only once it is put back under
    // "operator" below.
    user[QStringLiteral("psw")] = QStringLiteral("plain");
    user[QStringLiteral("epw")] = QStringLiteral("enc1:AAAA");
    json[QStringLiteral("operator")] = user;
    json[QStringLiteral("machineAutoconnect")] = QStringLiteral("2");
    // No valid hex text: "g" is no hex digit and the length is odd.
    json[QStringLiteral("geometry")] = QStringLiteral("0g1");
    writeSeed(QStringLiteral("settings"), QStringLiteral("plain-and-odd.dat"), json);
}

// Written with saveBaseMem, the call that the work target uses for its own round trip; the backup
// in restoreSeeds takes writeDB instead.
void workSeeds()
{
    QJsonObject json;
    work().saveBaseMem(json);
    writeSeed(QStringLiteral("work"), QStringLiteral("three-items.dat"), json);
}

// The first device has addresses, a name, a filled work list and two log lines. The second is
// nearly bare, with a serial number, a MAC address and a connection time, so both a full and a
// sparse record are in the file.
void machineSeeds()
{
    Machines registry;
    Machine machine;
    machine.create();
    machine.setSNText(QStringLiteral("4000000000"));
    machine.setNiNameText(QStringLiteral("Desk"));
    machine.setTypeText(QStringLiteral("Velto3"));
    machine.setIPText(QStringLiteral("127.0.0.2"));
    machine.setSelectedIPText(QStringLiteral("127.0.0.2"));
    machine.setLastConnectedText(QStringLiteral("05.03.2025 10:00:00"));
    *machine.getWork() = work();
    Logs &log = *machine.getLogs();
    for (const QString &line :
         {QStringLiteral("Connected"), QStringLiteral("Status: Stand by HV OSC")}) {
        // The cursor is put back to 0 before each line, and the fixed time is set after newLog so
        // that it replaces the time given there.
        log.cursor = 0;
        log.newLog(line);
        log.setCreatedText(QStringLiteral("05.03.2025 10:00:01.250"));
    }
    // Appended only when its work list and log are complete.
    append(registry, machine);
    Machine other;
    other.create();
    other.setSNText(QStringLiteral("17"));
    other.setMACText(QStringLiteral("02:00:7f:00:00:03"));
    other.setLastConnectedText(QStringLiteral("05.03.2025 10:00:00"));
    append(registry, other);
    QJsonObject json;
    registry.writeDB(json);
    writeSeed(QStringLiteral("machines"), QStringLiteral("two-devices.dat"), json);
}

// A backup as the Backup button builds it, and the edges of the restore's check.
void restoreSeeds()
{
    Clients clients;
    // One history serves both clients: their elements in the backup differ only in "FileName".
    History history;
    append(history.notes,
           note(RecordType::Program, QStringLiteral("Morning"), NoteColor::StartedProgram));
    append(history.presets, preset(QStringLiteral("Own"), 1, QStringLiteral("700")));
    QJsonArray histories;
    for (const QString &name : {QStringLiteral("Anna Muster"), QStringLiteral("Bob")}) {
        Client client;
        client.create();
        client.setNameText(name);
        client.setNotes1Text(QStringLiteral("Street 1, Town"));
        append(clients, client);
        // The element starts with the client's file name and saveBaseMem then adds the history's
        // members beside it. The restore reads both from the same object: the name says which file
        // to write, the rest what goes in.
        QJsonObject element{{"FileName", client.getFileNameText()}};
        history.saveBaseMem(element);
        histories.append(element);
    }
    QJsonObject backup{{"Version", "1"}, {"History", histories}};
    QJsonObject section;
    clients.write(section);
    backup[QStringLiteral("Clients")] = section;
    // Emptied before each store writes. Otherwise the members of the store before would stay, and
    // "Programs", for example, would carry the client list as well.
    section = {};
    programs().write(section);
    backup[QStringLiteral("Programs")] = section;
    section = {};
    presets().writeDB(section);
    backup[QStringLiteral("Presets")] = section;
    // The same object as "Presets": both sections have the same layout, so one written store fills
    // the two.
    backup[QStringLiteral("GenuinePresets")] = section;
    section = {};
    work().writeDB(section);
    backup[QStringLiteral("Work")] = section;
    Machines registry;
    Machine machine;
    machine.create();
    machine.setSNText(QStringLiteral("4000000000"));
    *machine.getWork() = work();
    append(registry, machine);
    section = {};
    registry.writeDB(section);
    backup[QStringLiteral("Machines")] = section;
    Settings settings;
    settings.operatorRecord.setNameText(QStringLiteral("Operator"));
    section = {};
    settings.write(section);
    backup[QStringLiteral("Settings")] = section;
    // The complete backup, with every section in place; the three seeds after it are copies with
    // one or two members changed.
    writeSeed(QStringLiteral("restore"), QStringLiteral("backup.bkp"), backup);

    QJsonObject later = backup;
    // As text, only "1" may pass. The restore target fails if the check lets this one through.
    later[QStringLiteral("Version")] = QStringLiteral("2");
    writeSeed(QStringLiteral("restore"), QStringLiteral("version-2.bkp"), later);
    QJsonObject escaping = backup;
    QJsonObject element = histories.at(0).toObject();
    // With ".dat" added the restored history would be written over settings.dat one folder up, so
    // the check has to refuse the whole backup. The client list stays as it was, which leaves the
    // history element as the only reason.
    element[QStringLiteral("FileName")] = QStringLiteral("../settings");
    escaping[QStringLiteral("History")] = QJsonArray{element};
    writeSeed(QStringLiteral("restore"), QStringLiteral("history-escapes.bkp"), escaping);
    // Clients without histories leave both alone; Version as a number passes.
    QJsonObject clientsOnly = backup;
    // The restore target looks at clients only when "History" is an array, so this seed goes on to
    // the remaining sections.
    clientsOnly.remove(QStringLiteral("History"));
    clientsOnly[QStringLiteral("Version")] = 1;
    writeSeed(QStringLiteral("restore"), QStringLiteral("clients-only.bkp"), clientsOnly);
}

// The download target's input: the reply's outcome byte, then the body.
void downloadSeeds()
{
    // Puts the outcome in front of the body as one byte. 0 is QNetworkReply::NoError, so most
    // seeds here stand for a transfer that went well and differ only in the body.
    const auto reply = [](char outcome, const QByteArray &body) {
        return QByteArray(1, outcome) + body;
    };
    QJsonObject json;
    presets().writeDB(json);
    const QByteArray library = StoreFile::encode(json);
    writeSeed(QStringLiteral("download"), QStringLiteral("library"), reply(0, library));
    writeSeed(QStringLiteral("download"), QStringLiteral("library.json"),
              reply(0, QJsonDocument(json).toJson(QJsonDocument::Compact)));
    writeSeed(QStringLiteral("download"), QStringLiteral("empty-library"),
              reply(0, StoreFile::encode(QJsonObject{{"version", "1"}, {"presets", QJsonArray()}})));
    // A transfer without an error whose body is no store at all, as a web server may answer.
    writeSeed(QStringLiteral("download"), QStringLiteral("error-page"),
              reply(0, "<html><body>404 Not Found</body></html>"));
    // The first half of the encoded store: the CBOR breaks off inside the map although the outcome
    // says success.
    writeSeed(QStringLiteral("download"), QStringLiteral("truncated"),
              reply(0, library.left(library.size() / 2)));
    // QNetworkReply::OperationCanceledError, with the body a broken transfer brought.
    writeSeed(QStringLiteral("download"), QStringLiteral("cancelled"), reply(5, library));
}

// Collects words in the two forms an input can hold, CBOR and JSON, since storedBytes accepts
// either.
void dataFileDictionary()
{
    QList<QByteArray> words;
    const char *const texts[] = {
            // Members of the data files and their records.
            "version", "presets", "programs", "program", "clients", "history", "machines", "logs",
            "Work", "nam", "ver", "not", "cre", "mod", "var", "tim", "obt", "for", "aut", "typ",
            "col", "val", "org", "bse", "name", "notes1", "notes2", "file", "geometry", "machineIP",
            "machineAutoconnect", "presetsGenuine", "programsGenuine", "operator", "psw", "eml",
            "epw", "Machine", "Type", "SerialNumber", "IP", "SIP", "Port", "MAC", "Autoconnect",
            "LastConnected", "log",
            // Members of a backup file.
            "Version", "Clients", "History", "FileName", "Programs", "Presets", "GenuinePresets",
            "Machines", "Settings",
            // Words of the code tables, and values at the edges of their rules.
            "Preset", "Program", "Notes", "PresetNote", "W2 W3", "W4", "Calc", "DNA List", "FScan",
            "Client", "General", "Legitimate", "Velto", "Velto3", "Unknown", "-61", "1439", "1440",
            "2147483648", "enc1:", "31.02.2024 10:00", "31.03.2024 02:30",
            "05.03.2025 10:00:00.123", "255.255.255.255", "ff:ff:ff:ff:ff:ff"};
    for (const char *text : texts) {
        // The CBOR form has its length in the head: "nam" becomes 63 6e 61 6d. Inserting the plain
        // letters would give no valid member.
        words.append(QCborValue(QString::fromUtf8(text)).toCbor());
        // QJsonDocument takes only an array or object at the top, so the word is wrapped in an
        // array and the brackets are cut off again: ["nam"] becomes "nam", with the quotes and any
        // escapes kept.
        words.append(QJsonDocument(QJsonArray{QString::fromUtf8(text)})
                             .toJson(QJsonDocument::Compact)
                             .mid(1)
                             .chopped(1));
    }
    // CBOR heads the readers meet: a map, an array, a text of 24 bytes and more.
    words.append(QByteArray("\xa1", 1));
    words.append(QByteArray("\x81", 1));
    words.append(QByteArray("\x78\x18", 2));
    writeDictionary(QStringLiteral("datafiles.dict"), words);
}

// Appends the lowest byte first, with the cast to char keeping eight bits each time: 357, which is
// 0x165, gives 65 01 00 00.
QByteArray le32(quint32 value)
{
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char(value >> shift));
    return bytes;
}

// One read of the link target's input: its length, the milliseconds before it, its bytes.
QByteArray read(const QByteArray &bytes, int milliseconds = 1)
{
    // Both numbers must fit in one byte, 0 to 255. A longer read would store only the low byte of
    // its length, and the target would take the rest of it as the start of the next read.
    return QByteArray(1, char(bytes.size())) + char(milliseconds) + bytes;
}

void linkSeeds()
{
    // The lengths are given because the bytes hold zeros: without the 4, QByteArray would end the
    // text at the first zero and keep only 7d.
    const QByteArray status = Link::buildFrame(QByteArray("\x32", 1) + le32(0x19) + le32(0)
                                               + QByteArray("\x7d\x00\x40\x33", 4));
    // The last number is above 2147483647, the largest signed 32-bit value, so a reader that takes
    // it as signed would turn it negative.
    const QByteArray configuration = Link::buildFrame(QByteArray("\x35", 1) + le32(357)
                                                      + le32(1700000000) + le32(4000000000u));
    const QByteArray livetimes = Link::buildFrame(QByteArray("\x3e", 1) + le32(90000) + le32(3600)
                                                  + le32(59));
    // The zero is added as a char and so stays a byte of the payload; as a string literal it would
    // add nothing.
    const QByteArray clock = Link::buildFrame(QByteArray("\x33", 1) + le32(1700000000) + '\0');
    // The last read holds two frames back to back, so the cutter has to give out both from one
    // call.
    writeSeed(QStringLiteral("link"), QStringLiteral("answers"),
              read(configuration) + read(livetimes) + read(status + clock));
    // A status answer in three reads, the middle one late; then junk before a frame.
    writeSeed(QStringLiteral("link"), QStringLiteral("split-and-junk"),
              read(status.left(2)) + read(status.mid(2, 9), 60) + read(status.mid(11), 60)
                      + read(QByteArray("\x00\x05\xff\x00", 4) + status));
    QByteArray badCrc = status;
    // Flips the lowest bit of the last byte, which belongs to the CRC. Length and payload stay
    // right, so the checksum alone is wrong.
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 1);
    // The cut-off status comes last on purpose of order: no read follows it, so its bytes stay
    // incomplete until the target moves the clock on by FrameCutter::incompleteTimeout.
    writeSeed(QStringLiteral("link"), QStringLiteral("bad-crc-short-and-empty"),
              read(badCrc) + read(Link::buildFrame(QByteArray("\x32\x01", 2)))
                      + read(Link::buildFrame(QByteArray())) + read(status.left(9), 200));
}

// One announcer makes all the datagrams and keeps what was set, so each seed differs from the one
// before only by the calls between them. A call moved or removed changes the later seeds too.
void announcementSeeds()
{
    Announcer announcer(QHostAddress(QStringLiteral("127.0.0.2")));
    announcer.setSerialText(QStringLiteral("4000000000"));
    announcer.setStatus(0x19, 0x41);
    announcer.setMaster(QHostAddress(QStringLiteral("127.0.0.1")), 8888, 1);
    writeSeed(QStringLiteral("announcement"), QStringLiteral("velto3-full"), announcer.datagram());
    announcer.setShortForm(true);
    announcer.setTypeText("Velto2S");
    writeSeed(QStringLiteral("announcement"), QStringLiteral("velto2s-short"), announcer.datagram());
    // Has to be switched back, or the following seeds would be short ones as well.
    announcer.setShortForm(false);
    announcer.setTypeText("BootVelto3");
    // Thirty digits, far more than the ten of the first serial number, to meet the limits of the
    // field.
    announcer.setSerialText(QString(30, QLatin1Char('7')));
    writeSeed(QStringLiteral("announcement"), QStringLiteral("boot-long-serial"),
              announcer.datagram());
    announcer.setTypeText("Velto3");
    announcer.setSerialText(QStringLiteral("12"));
    writeSeed(QStringLiteral("announcement"), QStringLiteral("truncated"),
              announcer.datagram().left(40));

    // Taken from a real datagram and not typed in, so the dictionary follows the announcer when
    // its opening bytes change.
    const QByteArray tag = announcer.datagram().left(11);
    writeDictionary(QStringLiteral("announcement.dict"),
                    {tag, "Velto2S", "BootVelto2s", "Velto3", "BootVelto3",
                     QByteArray("\x7f\x00\x00\x02", 4)});
}

void importSeeds()
{
    // The header line of the exchange layout, ten columns; the seed and the dictionary use the
    // same text, so they can't drift apart.
    const QByteArray columns
            = "name,version,variable,worktime,notes,created,modified,formachine,author,obtained";
    // Alpha 1 is a preset the import target's library already holds, while Alpha 7 is not. The
    // second record has all ten fields but five are empty; after it come a line with two fields
    // and an empty one.
    writeSeed(
            QStringLiteral("import"), QStringLiteral("exchange.csv"),
            "1,preset\n" + columns
                    + "\nAlpha,1,5100,12,new notes,03.03.2025 14:05,04.03.2025 09:30,W4,Me,FScan\n"
                      "Alpha,7,1,1,x,,,,,\nshort,line\n\n");
    // The list layout has four fields and CRLF ends. Its edges are a name with a trailing space, a
    // negative version, a lone byte E9 that is no valid UTF-8, an empty version and a line with
    // one field.
    writeSeed(QStringLiteral("import"), QStringLiteral("list.csv"),
              "Actinomyces israelii ,1,5000,notes\r\nAlpha,-4,300,\r\nCafé \xe9,,12.5,x\r\nno\r\n");
    // Semicolons in place of commas, so the file fits neither layout.
    writeSeed(QStringLiteral("import"), QStringLiteral("neither.csv"), "name;version\n1;2\n");
    writeDictionary(QStringLiteral("import.dict"),
                    {"1,preset\n", columns + '\n', "Actinomyces israelii ", "W2 W3", "W4",
                     "DNA List", "FScan", "Calc", "03.03.2025 14:05"});
}

} // namespace

int main(int argc, char **argv)
{
    // Tested before anything is created, so a wrong call leaves no files behind.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz folder of the sources>\n", argv[0]);
        return 2;
    }
    // Needed before the first seed function runs, since the output paths start with it.
    fuzzFolder = QString::fromLocal8Bit(argv[1]);
    // The same temporary home and operator key as the targets, so that the seeds' protected
    // passwords can be recovered there.
    LLVMFuzzerInitialize(&argc, &argv);
    // Each function builds its own records, so their order is free. A failed write aborts the
    // program, so reaching the end means that all seeds and dictionaries were written.
    presetSeeds();
    programSeeds();
    clientSeeds();
    historySeeds();
    settingsSeeds();
    workSeeds();
    machineSeeds();
    restoreSeeds();
    downloadSeeds();
    dataFileDictionary();
    linkSeeds();
    announcementSeeds();
    importSeeds();
    return 0;
}
