#pragma once

#include <QString>

// The code tables that every layer shares. The numbers are what the records hold; the words are
// how the data files store the codes that are kept as words.

// Store codes of presets and programs; 10 and 11 are results of a preset lookup.
namespace PresetType {
enum : int { Client = 0, General = 1, Genuine = 2, NotFound = 10, Duplicate = 11 };
}

// Kind of a program line, work item or history note.
namespace RecordType {
enum : int { Preset = 1, Program = 2, Notes = 3, PresetNote = 4 };
}

// Colour code of a history note: the three the notes dialog offers, and the two of a run.
namespace NoteColor {
enum : int { White = 0, Red = 1, Yellow = 2, Green = 3, StartedProgram = 4, StartedPreset = 5 };
}

// Device class that a preset, program or work item is meant for.
namespace MachineClass {
enum : int { W2W3 = 0, W4 = 1 };
}

// Where a preset came from.
namespace Origin {
enum : int { Calc = 0, DnaList = 1, FScan = 2 };
}

// The words of the codes, part of the data file layer but needed without it.
namespace StoreFile {

// Words are compared case-sensitively.
QString recordTypeWord(int code);                          // "" for a code without a word
bool recordTypeFromWord(const QString &word, int &code);   // code unchanged for an unknown word
QString machineClassWord(int code);                        // "W2 W3", "W4", otherwise ""
bool machineClassFromWord(const QString &word, int &code); // code unchanged for an unknown word
QString originWord(int code);            // "Calc", "DNA List", "FScan", otherwise ""
int originFromWord(const QString &word); // 0 for an unknown word
QString storeWord(int code);             // "Client", "General", "Legitimate" for any other code
int storeFromWord(const QString &word);  // 0, 1, 2 for any other word

} // namespace StoreFile
