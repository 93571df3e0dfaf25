/*
 * Keeps a list of programs, each with its own lines, and loads or stores it through a file or a
 * JSON object. Work on lines goes through the current program, the record at cursor, so a program
 * must be selected first. Lookups by name turn the filter off and leave cursor at count, so code
 * that still needs its place saves it beforehand. The state in fileInStep lets a save be skipped
 * when neither the records nor the file have changed.
 */
#include "programs.h"

#include "storefile.h"

Programs::Programs()
{
    arrayKey = QStringLiteral("programs");
    version = QStringLiteral("1");
}

void Programs::initBase(const QString &folder)
{
    count = 0;
    filterOn = 0;
    cursor = 0;
    fileName = folder + QStringLiteral("programs.dat");
}

bool Programs::readBase()
{
    // An undecodable file reads as an empty store; it has been copied aside by then.
    return StoreFile::readCollection(fileName, *this, fileInStep);
}

bool Programs::saveBase() const
{
    return StoreFile::saveCollection(fileName, *this, fileInStep);
}

bool Programs::saveBaseWhenChanged() const
{
    // Unchanged records alone are not enough: if the file was altered since, it has to be written
    // again.
    if (!isChanged() && StoreFile::fileState(fileName) == fileInStep)
        return true;
    return saveBase();
}

bool Programs::write(QJsonObject &json) const
{
    writeDB(json);
    return true;
}

bool Programs::read(const QJsonObject &json)
{
    readDB(json);
    return true;
}

int Programs::findProgramIndex(const QString &name, const int &version)
{
    filterOn = 0;
    cursor = 0;
    if (count == 0)
        return -1;
    int matches = 0;
    int lastMatch = -1;
    // The scan goes on after a hit, because a second one changes the answer: matches at indexes 1
    // and 4 give -2, a single match at 4 gives 4.
    for (int index = 0; index < count; ++index) {
        const ProgramInfo &program = items.at(index);
        if (program.getNameText() == name && program.getVersionInt() == version) {
            ++matches;
            lastMatch = index;
        }
    }
    cursor = count;
    if (matches > 1)
        return -2;
    return lastMatch;
}

int Programs::findItemNextVersionPrograms(const QString &name)
{
    filterOn = 0;
    cursor = 0;
    if (count == 0)
        return 0;
    int matches = 0;
    int highest = 0;
    for (int index = 0; index < count; ++index) {
        const ProgramInfo &program = items.at(index);
        if (program.getNameText() == name) {
            ++matches;
            highest = qMax(highest, program.getVersionInt());
        }
    }
    cursor = count;
    // Versions 1 and 3 of a name give 4, and a lone version 0 gives 1, so 0 is left to mean that
    // the name is absent.
    return matches > 0 ? highest + 1 : 0;
}

void Programs::createProgram(int row, const QString &author)
{
    selectItem(row);
    createItem();
    ProgramInfo &program = items[cursor];
    program.setSignedAutorText(author);
    program.create();
}

void Programs::copyProgram(int sourceRow, int destRow, const QString &author)
{
    selectItem(sourceRow);
    if (!hasCurrent())
        return;
    ProgramInfo &source = items[cursor];
    // The values are copied out now because source refers into items, and the insertion further
    // down can move the records.
    const QString name = source.getNameText();
    const QString notes = source.getNotesText();
    const int forMachine = source.getForMachineInt();

    // Only the lines that the source's own filter shows are copied; like every walk, this one
    // leaves the source's line cursor at its count.
    Program &lines = source.program;
    Program scratch;
    for (lines.findFirstItem(); lines.hasCurrent(); lines.nextItem()) {
        const Command &line = lines.items.at(lines.cursor);
        // With the cursor at the end, create() appends, so the lines keep the source's order.
        scratch.cursor = scratch.count;
        scratch.create();
        Command &copy = scratch.items[scratch.cursor];
        copy.setTypeInt(line.getTypeInt());
        copy.setNameText(line.getNameText());
        copy.setVersionInt(line.getVersionInt());
        copy.setWorkTimeInt(line.getWorkTimeInt());
    }

    createProgram(destRow, author);
    // Fill the record just inserted: with a filter on, the destRow-th visible program and the
    // destRow-th program are different records.
    const int created = cursor;
    // The lookup moves cursor to count, hence the index saved before it and put back after. The
    // source is still in the list, so the result is at least 1.
    const int nextVersion = findItemNextVersionPrograms(name);
    cursor = created;

    ProgramInfo &copy = items[created];
    copy.setNameText(name);
    copy.setVersionInt(nextVersion);
    copy.setNotesText(notes);
    copy.setCreated();
    copy.setModified();
    copy.setForMachineInt(forMachine);
    copy.program = scratch;
    copy.program.cursor = 0;
}

Program *Programs::getSelectedProgram()
{
    return hasCurrent() ? &items[cursor].program : nullptr;
}

int Programs::getCommandsCount() const
{
    return hasCurrent() ? items.at(cursor).program.count : 0;
}

bool Programs::findFirstCommands()
{
    Program *program = getSelectedProgram();
    if (!program)
        return false;
    program->findFirstItem();
    // With the filter off, a program without lines still gives true; with it on, a visible line
    // must have been found.
    return program->filterOn == 0 || program->hasCurrent();
}

bool Programs::nextCommand()
{
    Program *program = getSelectedProgram();
    return program && program->nextItem();
}

bool Programs::selectCommand(int row)
{
    Program *program = getSelectedProgram();
    if (!program)
        return false;
    program->selectItem(row);
    // A row equal to count passes this test and is then decided by hasCurrent(); row 0 gives true
    // even when there are no lines.
    if (row < 0 || row > program->count)
        return false;
    return row == 0 || program->hasCurrent();
}

bool Programs::moveUpCommands(int row)
{
    Program *program = getSelectedProgram();
    return program && program->moveUpItem(row);
}

bool Programs::moveDownCommands(int row)
{
    Program *program = getSelectedProgram();
    return program && row < program->count && program->moveDownItem(row);
}

void Programs::eraseCommand()
{
    if (Program *program = getSelectedProgram())
        program->eraseItemDB();
}

bool Programs::notLastCommands() const
{
    if (!hasCurrent())
        return true;
    return items.at(cursor).program.hasCurrent();
}
