/*
 * Builds numbered presets, programs, clients and notes in memory and hands them to a window
 * fixture, which writes them as store files. Names and texts derive from indexes alone, so equal
 * sizes give equal records. Programs refer to presets by name, so both builders must take their
 * names from the same function.
 */
#include "largestores.h"

#include "windowfixture.h"

#include <QStringList>

namespace LargeStores {

namespace {

// The word cycles with the index while the number keeps each name unique: index 5 gives "Focus 5".
// The index must not be negative.
QString presetName(int index)
{
    static const QStringList words{QStringLiteral("Calm"), QStringLiteral("Focus"),
                                   QStringLiteral("Sleep"), QStringLiteral("Energy")};
    return words.at(index % words.size()) + QLatin1Char(' ') + QString::number(index);
}

QStringList noteTexts(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(QStringLiteral("Session %1: went well, same program next time.").arg(i));
    return texts;
}

} // namespace

QList<Preset> presets(int count)
{
    QList<Preset> presets;
    presets.reserve(count);
    for (int i = 0; i < count; ++i) {
        Preset preset = WindowFixture::preset(presetName(i), 1, QString::number(1000 + i));
        preset.setNotesText(QStringLiteral("notes of preset %1").arg(i));
        presets.append(preset);
    }
    return presets;
}

QList<ProgramInfo> programs(int count, int lineCount, int presetCount)
{
    QList<ProgramInfo> programs;
    programs.reserve(count);
    for (int i = 0; i < count; ++i) {
        QList<WindowFixture::Line> lines;
        // Numbering runs on from one program to the next and wraps at presetCount: with 3 lines
        // and 10 presets, program 3 names presets 9, 0 and 1. presetCount is a divisor here, so it
        // must be above zero whenever a line is built.
        for (int j = 0; j < lineCount; ++j)
            lines.append({presetName((i * lineCount + j) % presetCount), 1, j % 3 == 0 ? 4 : -1});
        ProgramInfo program = WindowFixture::program(QStringLiteral("Program %1").arg(i), 1, lines);
        program.setNotesText(QStringLiteral("notes of program %1").arg(i));
        programs.append(program);
    }
    return programs;
}

QList<Client> clients(int count)
{
    QList<Client> clients;
    clients.reserve(count);
    for (int i = 0; i < count; ++i) {
        Client client = WindowFixture::client(QStringLiteral("Client %1").arg(i));
        client.setNotes1Text(QStringLiteral("Street %1, 3000 Bern").arg(i));
        client.setNotes2Text(QStringLiteral("notes of client %1").arg(i));
        clients.append(client);
    }
    return clients;
}

void write(WindowFixture &fixture, const Sizes &sizes)
{
    fixture.writeSettings([](Settings &settings) {
        settings.setPresetsGenuine(PresetType::General);
        settings.setProgramsGenuine(true);
    });
    fixture.writePresets(QStringLiteral("presets.dat"), presets(sizes.presets));
    fixture.writePresets(QStringLiteral("genpresets.dat"), {});
    fixture.writePrograms(programs(sizes.programs, sizes.linesPerProgram, sizes.presets));
    // Kept in a list because the histories below are written for these same records.
    const QList<Client> all = clients(sizes.clients);
    fixture.writeClients(all);
    const QStringList notes = noteTexts(sizes.notesPerClient);
    if (!notes.isEmpty()) {
        // Every client gets the same note texts.
        for (const Client &client : all)
            fixture.writeHistory(client, notes);
    }
    fixture.writeMachines({});
}

int sizeArgument(int argc, char *argv[])
{
    constexpr int standard = 10000;
    if (argc < 2)
        return standard;
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[1]).toInt(&ok);
    // toInt clears ok for text that is no number or overflows an int, so "abc", "0" and "-5" all
    // give 10000.
    return ok && size > 0 ? size : standard;
}

} // namespace LargeStores
