#pragma once

// The large data folder that the window benchmarks start from, written by the records classes
// through the window tests' fixture: General presets named "Calm 0", "Focus 1", "Sleep 2",
// "Energy 3", ... with notes, General programs whose lines name those presets, and clients each
// with a history file of a few notes.

#include <QList>

class Client;
class Preset;
class ProgramInfo;
class WindowFixture;

namespace LargeStores {

QList<Preset> presets(int count);
// Each program has lineCount lines, naming presets of presets(presetCount) in turn.
QList<ProgramInfo> programs(int count, int lineCount, int presetCount);
QList<Client> clients(int count);

struct Sizes
{
    int presets = 0;
    int programs = 0;
    int linesPerProgram = 0;
    int clients = 0;
    // Without notes a client has no history file.
    int notesPerClient = 0;
};

// The store size that a window benchmark was given as its first argument, or 10,000.
int sizeArgument(int argc, char *argv[]);

// Every store file of the data folder, the settings choosing the General presets and programs
// for their pages; the device registry and the Legitimate store are empty.
void write(WindowFixture &fixture, const Sizes &sizes);

} // namespace LargeStores
