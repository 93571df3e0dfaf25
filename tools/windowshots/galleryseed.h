#pragma once

// The data folder that the window pictures show: clients with a history, presets in the
// General, Legitimate and client stores, General programs, the operator and two devices.

#include <QString>
#include <QtGlobal>

class WindowFixture;

namespace GallerySeed {

// The two devices: the first runs a work list in the pictures, the second stands ready.
struct Device
{
    QString serial;
    QString nickname;
    QString address;
};
const Device &runningDevice();
const Device &readyDevice();

// The program that goes to work, and the row it has in the program list.
QString runProgramName();
constexpr int runProgramRow = 0;
// The preset the preset editor shows, by its row in the General preset list.
constexpr int editedPresetRow = 2;
// The text of the free note that the notes dialog opens.
QString dialogNoteText();

// Writes every store file into the fixture's data folder.
void writeDataFolder(WindowFixture &fixture);

} // namespace GallerySeed
