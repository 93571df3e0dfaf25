/*
 * Builds a fixed set of sample records and has the fixture write them as the store files of a data
 * folder. Small helpers turn literal rows into presets, programs, clients and history notes, and
 * writeDataFolder hands the finished lists over store by store. The records refer to each other by
 * name and version, so a preset renamed or given other minutes also affects the programs that list
 * it, their stored totals and the notes that repeat it. The device and text accessors are shared
 * with the code that takes the pictures, which also relies on the order of some lists.
 */
#include "galleryseed.h"

#include "windowfixture.h"

namespace GallerySeed {

namespace {

// Signs the presets and programs below and names the operator in the settings, so both change
// together.
const QString operatorName = QStringLiteral("M. Weber");

// The brace lists below fill the fields by position, so their order matters. The texts point to
// string literals, which live as long as the program; a row owns nothing.
struct PresetRow
{
    const char *name;
    int version;
    // This and minutes stay text and are passed on without parsing, so a mistyped number is not
    // noticed here.
    const char *lf;
    const char *minutes;
    const char *notes;
    int machineClass;
    int origin;
};

Preset makePreset(const PresetRow &row, const QString &stamp)
{
    Preset preset = WindowFixture::preset(QString::fromUtf8(row.name), row.version,
                                          QString::fromLatin1(row.lf));
    preset.setWorkTimeText(QString::fromLatin1(row.minutes));
    preset.setNotesText(QString::fromUtf8(row.notes));
    preset.setForMachineInt(row.machineClass);
    preset.setObtainedInt(row.origin);
    preset.setSignedAutorText(operatorName);
    // Created and modified get the same stamp, so even a preset of version 3 shows no later
    // change.
    preset.setCreatedText(stamp);
    preset.setModifiedText(stamp);
    return preset;
}

// Keeps the order of the rows and gives the whole store one stamp.
QList<Preset> makePresets(const QList<PresetRow> &rows, const QString &stamp)
{
    QList<Preset> presets;
    for (const PresetRow &row : rows)
        presets.append(makePreset(row, stamp));
    return presets;
}

// A name can occur with two versions, such as Alpha relax 1 with 5 minutes and 2 with 6, so a
// program line needs both name and version to mean one preset.
QList<Preset> generalPresets()
{
    using namespace MachineClass;
    using namespace Origin;
    // The order counts: editedPresetRow is 2, which from zero is Theta sleep. A row inserted above
    // it would put another preset at that index.
    return makePresets(
            {
                    {"Alpha relax", 1, "10", "5", "Gentle start of a session", W2W3, Calc},
                    {"Alpha relax", 2, "11", "6", "Slightly higher, longer", W2W3, Calc},
                    {"Theta sleep", 1, "6", "10", "Evening, before sleep", W2W3, Calc},
                    {"Delta deep", 1, "3", "12", "Deep rest", W4, Calc},
                    {"Beta focus", 1, "18", "4", "Concentration block", W2W3, FScan},
                    {"Beta focus", 3, "20", "4", "Revised after feedback", W2W3, FScan},
                    {"Gamma clarity", 1, "40", "3", "Short and bright", W4, FScan},
                    {"Morning start", 1, "14", "5", "First thing in the day", W2W3, Calc},
                    {"Schumann base", 1, "8", "8", "Resonance base tone", W2W3, DnaList},
                    {"Harmonic 432", 1, "432", "5", "Tuning reference", W4, DnaList},
                    {"Harmonic 528", 1, "528", "5", "Tuning reference, upper", W4, DnaList},
                    {"Calm breath", 2, "7", "6", "Paced with slow breathing", W2W3, Calc},
                    {"Recovery", 1, "2", "15", "After a long day", W4, Calc},
                    {"Wake up", 1, "22", "3", "Short lift", W2W3, FScan},
                    {"Balance", 1, "12", "7", "Middle of the range", W2W3, Calc},
                    {"Balance", 2, "12", "9", "Longer balance", W2W3, Calc},
                    {"Night shift", 1, "5", "10", "For late sessions", W4, DnaList},
                    {"Study hour", 1, "16", "6", "Steady attention", W2W3, FScan},
                    {"Stillness", 1, "4", "11", "Very low, very quiet", W4, Calc},
                    {"Spring", 1, "15", "5", "Seasonal set", W2W3, DnaList},
            },
            QStringLiteral("03.02.2025 09:15"));
}

// Two of these are lines of programs: L-Calm 7, whose 8 minutes the first program replaces by 3,
// and L-Harmonic 639, whose own 5 minutes count towards Harmonics.
QList<Preset> legitimatePresets()
{
    using namespace MachineClass;
    using namespace Origin;
    return makePresets(
            {
                    {"L-Base 100", 1, "100", "5", "Library base set", W2W3, DnaList},
                    {"L-Base 200", 1, "200", "5", "Library base set", W2W3, DnaList},
                    {"L-Calm 7", 2, "7", "8", "Library calm set", W4, DnaList},
                    {"L-Focus 18", 1, "18", "4", "Library focus set", W2W3, DnaList},
                    {"L-Sleep 5", 1, "5", "10", "Library sleep set", W4, DnaList},
                    {"L-Harmonic 639", 1, "639", "5", "Library harmonic", W4, DnaList},
            },
            QStringLiteral("15.01.2025 12:00"));
}

// These are saved in the history file of the first client, not in a preset store. Anna evening,
// with its 6 minutes, is also a line of the first program.
QList<Preset> clientPresets()
{
    using namespace MachineClass;
    using namespace Origin;
    return makePresets(
            {
                    {"Anna evening", 1, "9", "6", "Tuned for Anna's evenings", W2W3, FScan},
                    {"Anna morning", 1, "13", "4", "Tuned for Anna's mornings", W2W3, FScan},
            },
            QStringLiteral("10.03.2025 16:40"));
}

// minutes: the total of the lines, which the program editor stores with the program.
ProgramInfo makeProgram(const QString &name, int version, int minutes, const QString &notes,
                        const QList<WindowFixture::Line> &lines)
{
    // The total is passed in, not summed, because a line carries minutes only where it overrides
    // its preset. After a change to a line or to a preset's minutes the total has to be adjusted
    // by hand.
    ProgramInfo program = WindowFixture::program(name, version, lines);
    program.setWorkTimeText(QString::number(minutes));
    program.setNotesText(notes);
    program.setSignedAutorText(operatorName);
    program.setCreatedText(QStringLiteral("05.02.2025 10:30"));
    program.setModifiedText(QStringLiteral("12.03.2025 08:05"));
    return program;
}

// A third value in a line replaces the preset's minutes. The first program takes 6 + 3 + 6 + 10 =
// 25, Focus block 4 + 10 + 7 = 21, with 10 in place of the 6 of Study hour. The first entry has to
// stay first, as runProgramRow is 0.
QList<ProgramInfo> generalPrograms()
{
    // The first one runs in the pictures: one line from each preset store, one with its own
    // time.
    return {
            makeProgram(runProgramName(), 2, 25, QStringLiteral("Wind-down before sleep"),
                        {{QStringLiteral("Alpha relax"), 2},
                         {QStringLiteral("L-Calm 7"), 2, 3},
                         {QStringLiteral("Anna evening"), 1},
                         {QStringLiteral("Theta sleep"), 1}}),
            makeProgram(QStringLiteral("Morning start"), 1, 8, QStringLiteral("Short lift"),
                        {{QStringLiteral("Morning start"), 1}, {QStringLiteral("Wake up"), 1}}),
            makeProgram(QStringLiteral("Focus block"), 3, 21, QStringLiteral("For study days"),
                        {{QStringLiteral("Beta focus"), 3},
                         {QStringLiteral("Study hour"), 1, 10},
                         {QStringLiteral("Balance"), 1}}),
            makeProgram(QStringLiteral("Deep rest"), 1, 23, QStringLiteral("Long and low"),
                        {{QStringLiteral("Delta deep"), 1}, {QStringLiteral("Stillness"), 1}}),
            makeProgram(QStringLiteral("Harmonics"), 1, 15, QStringLiteral("Tuning references"),
                        {{QStringLiteral("Harmonic 432"), 1},
                         {QStringLiteral("Harmonic 528"), 1},
                         {QStringLiteral("L-Harmonic 639"), 1}}),
    };
}

// The address goes into the first notes field, the remark into the second. The bytes are read as
// UTF-8; as Latin-1 the two-byte ü of Zürich would become two wrong characters.
Client makeClient(const char *name, const char *address, const char *notes)
{
    Client client = WindowFixture::client(QString::fromUtf8(name));
    client.setNotes1Text(QString::fromUtf8(address));
    client.setNotes2Text(QString::fromUtf8(notes));
    return client;
}

// The first entry receives the long history and the client presets, whose texts are written for
// that client, so it has to keep its place.
QList<Client> clients()
{
    return {
            makeClient("Anna Berg", "Lindenweg 4, 3012 Bern", "Prefers morning sessions"),
            makeClient("Bruno Keller", "Seestrasse 18, 8002 Zürich", "Sensitive to long runs"),
            makeClient("Clara Moser", "Rue du Lac 7, 1201 Genève", "New client since March"),
            makeClient("David Huber", "Hauptgasse 2, 4500 Solothurn", "Weekly, Tuesdays"),
            makeClient("Elena Frei", "Via Nassa 11, 6900 Lugano", "Speaks Italian and German"),
            makeClient("Felix Graf", "Bahnhofplatz 1, 3011 Bern", "Referred by Anna Berg"),
    };
}

// Sets what all kinds of history record share. Version and work time are left to the caller, which
// sets them on the returned record.
Note note(int type, const QString &text, const QString &stamp, int color)
{
    Note record;
    // Comes before the setters, so that the values given here are written last.
    record.create();
    record.setTypeInt(type);
    record.setNoteText(text);
    record.setCreatedText(stamp);
    record.setColorInt(color);
    return record;
}

// Serves a preset run on its own as well as the presets within a program run: the type tells them
// apart, the colour is the same.
Note presetNote(int type, const QString &name, int version, int minutes, const QString &stamp)
{
    Note record = note(type, name, stamp, NoteColor::StartedPreset);
    record.setVersionInt(version);
    record.setWorkTimeInt(minutes);
    return record;
}

// Newest first, as the window writes them: free notes in the four colours of the dialog, a
// preset that was run on its own and two earlier runs of programs.
QList<Note> annasNotes()
{
    // One stamp ties a program record to the preset records that follow it. The minutes 4, 10 and
    // 7 of this run are those of the three lines of Focus block.
    const QString march = QStringLiteral("11.03.2025 17:20");
    Note run = note(RecordType::Program, QStringLiteral("Focus block"), march,
                    NoteColor::StartedProgram);
    run.setVersionInt(3);
    const QString february = QStringLiteral("25.02.2025 18:05");
    // This run is of version 1, while the program store holds version 2, so its two presets need
    // not match the four lines of today.
    Note earlier = note(RecordType::Program, runProgramName(), february, NoteColor::StartedProgram);
    earlier.setVersionInt(1);
    // Nothing here sorts the notes; a new one has to be placed where its stamp belongs.
    return {
            note(RecordType::Notes, QStringLiteral("Moved the next session to Friday."),
                 QStringLiteral("24.03.2025 11:40"), NoteColor::White),
            note(RecordType::Notes, dialogNoteText(), QStringLiteral("20.03.2025 09:10"),
                 NoteColor::Yellow),
            note(RecordType::Notes,
                 QStringLiteral("Slept badly after the last session; shorter next time."),
                 QStringLiteral("19.03.2025 08:45"), NoteColor::Red),
            presetNote(RecordType::Preset, QStringLiteral("Calm breath"), 2, 6,
                       QStringLiteral("18.03.2025 17:00")),
            note(RecordType::Notes, QStringLiteral("Feels rested, keeps the evening program."),
                 QStringLiteral("14.03.2025 10:00"), NoteColor::Green),
            run,
            presetNote(RecordType::PresetNote, QStringLiteral("Beta focus"), 3, 4, march),
            presetNote(RecordType::PresetNote, QStringLiteral("Study hour"), 1, 10, march),
            presetNote(RecordType::PresetNote, QStringLiteral("Balance"), 1, 7, march),
            earlier,
            presetNote(RecordType::PresetNote, QStringLiteral("Alpha relax"), 1, 5, february),
            presetNote(RecordType::PresetNote, QStringLiteral("Theta sleep"), 1, 10, february),
            note(RecordType::Notes, QStringLiteral("First visit: wants help falling asleep."),
                 QStringLiteral("20.02.2025 14:30"), NoteColor::White),
    };
}

void writeHistory(WindowFixture &fixture, const Client &client, const QList<Note> &notes,
                  const QList<Preset> &presets)
{
    History history;
    // The name comes from the client record, which ties the file to that client. It is set before
    // saveBase, which takes no path.
    history.setFilename(fixture.dataPath() + client.getFileNameText());
    history.notes.items = notes;
    // The count is a separate field and has to be set along with the items; an empty list gives 0.
    history.notes.count = int(notes.size());
    history.presets.items = presets;
    history.presets.count = int(presets.size());
    history.saveBase();
}

Machine deviceRecord(const Device &device)
{
    return WindowFixture::deviceRecord(device.serial, device.nickname, device.address, true);
}

} // namespace

// The local static is built on the first call and lives until the program ends, so the reference
// stays valid. The serial 4000001510 fits an unsigned 32-bit number but not a signed one, which
// ends at 2147483647.
const Device &runningDevice()
{
    static const Device device{QStringLiteral("4000001510"), QStringLiteral("Studio"),
                               QStringLiteral("127.0.15.10")};
    return device;
}

// Has its own serial and loopback address, so that both simulators can listen side by side.
const Device &readyDevice()
{
    static const Device device{QStringLiteral("4000001511"), QStringLiteral("Room 2"),
                               QStringLiteral("127.0.15.11")};
    return device;
}

// Names both the stored program and its earlier run in the history, so the two cannot drift apart.
QString runProgramName()
{
    return QStringLiteral("Evening calm");
}

// The gallery finds the note by comparing the whole text, line break included, so the seed and the
// search both take it from here.
QString dialogNoteText()
{
    return QStringLiteral("Asked for a shorter evening program.\nTry Alpha relax v2 first.");
}

// Has to run before the window opens on the folder.
void writeDataFolder(WindowFixture &fixture)
{
    fixture.writeSettings([](Settings &settings) {
        settings.setPresetsGenuine(PresetType::General);
        settings.setProgramsGenuine(true);
        settings.operatorRecord.setNameText(operatorName);
        settings.operatorRecord.setPasswordText(QStringLiteral("master"));
        settings.operatorRecord.setEmailText(QStringLiteral("m.weber@example.org"));
        settings.operatorRecord.setEmailPasswordText(QStringLiteral("mail"));
    });
    fixture.writePresets(QStringLiteral("presets.dat"), generalPresets());
    fixture.writePresets(QStringLiteral("genpresets.dat"), legitimatePresets());
    fixture.writePrograms(generalPrograms());
    // One list serves the client store and the histories, so the file names come from the very
    // records that are stored.
    const QList<Client> all = clients();
    fixture.writeClients(all);
    writeHistory(fixture, all.first(), annasNotes(), clientPresets());
    // Starts at 1 because the first client already has its history. The others get a single note
    // and no presets.
    for (qsizetype i = 1; i < all.size(); ++i) {
        writeHistory(fixture, all.at(i),
                     {note(RecordType::Notes, QStringLiteral("First visit."),
                           QStringLiteral("01.03.2025 10:00"), NoteColor::White)},
                     {});
    }
    // The order sets the indexes used for the pictures: 0 is the running device, 1 the ready one.
    fixture.writeMachines({deviceRecord(runningDevice()), deviceRecord(readyDevice())});
}

} // namespace GallerySeed
