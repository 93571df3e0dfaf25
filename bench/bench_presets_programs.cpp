// Reading and saving the two largest stores against the bare CBOR work on the same bytes.
// Prints the best of several runs of each step and the ratio store / bare CBOR.

#include "presets.h"
#include "programs.h"
#include "storefile.h"

#include <QCborValue>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

// Fills a preset store and a program store in a temporary folder, then times saving and reading
// each one beside QCborValue and StoreFile working on the bytes of the saved file. measure has to
// save first, because that file feeds the later steps. main compares each store's count after the
// reads with the number of records created and ends with exit code 1 if they differ; the ratios
// themselves do not affect the exit code.
constexpr int presetCount = 10000;
constexpr int programCount = 1000;
constexpr int linesPerProgram = 20;
constexpr int runs = 7;

// The start value -1 means that no run has finished yet, so the first elapsed time is taken
// whatever its size.
double bestMilliseconds(const std::function<void()> &work)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (best < 0 || elapsed < best)
            best = elapsed;
    }
    return best;
}

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void fillPresets(Presets &store)
{
    for (int index = 0; index < presetCount; ++index) {
        // The cursor is moved past the last record before createItem, and the lines below rely on
        // the new record being at items[cursor] afterwards.
        store.cursor = store.count;
        store.createItem();
        Preset &preset = store.items[store.cursor];
        preset.setNameText(QStringLiteral("Preset %1").arg(index));
        preset.setVersionInt(index % 7);
        preset.setVariableText(QString::number(1000 + index));
        preset.setNotesText(
                QStringLiteral("Notes of preset %1, a line of ordinary length").arg(index));
        preset.setSignedAutorText(QStringLiteral("operator"));
        preset.setObtainedInt(index % 3);
        preset.setForMachineInt(index % 2);
    }
}

void fillPrograms(Programs &store)
{
    for (int index = 0; index < programCount; ++index) {
        store.createProgram(store.count + 1, QStringLiteral("operator"));
        // The new program is expected at the end of the list, so the cursor goes there to name it
        // and returns to 0 before the next one is created.
        store.cursor = store.count - 1;
        store.items[store.cursor].setNameText(QStringLiteral("Program %1").arg(index));
        store.cursor = 0;
    }
    for (ProgramInfo &program : store.items) {
        program.setNotesText(QStringLiteral("A program of twenty lines"));
        for (int line = 0; line < linesPerProgram; ++line) {
            // The same pattern as in fillPresets, one level down: each program keeps its own list
            // of lines with its own cursor and count.
            program.program.cursor = program.program.count;
            program.program.create();
            Command &command = program.program.items[program.program.cursor];
            command.setNameText(QStringLiteral("Preset %1").arg(line * 13));
            command.setVersionInt(line % 3);
            command.setWorkTimeInt(line % 4 == 0 ? -61 : line);
        }
    }
}

// Best times in milliseconds. decode is the divisor for read and decodeToJson, encode the one for
// save and encodeFromJson.
struct Figures
{
    double read = 0;
    double save = 0;
    double decode = 0;
    double encode = 0;
    // The data-file layer alone: bytes to a JSON object and back, without the records.
    double decodeToJson = 0;
    double encodeFromJson = 0;
};

template<typename Store>
Figures measure(Store &store, const QString &path)
{
    Figures figures;
    figures.save = bestMilliseconds([&] { store.saveBase(); });
    const QByteArray bytes = fileBytes(path);
    const QCborValue parsed = QCborValue::fromCbor(bytes);
    // Each run reads into the same store again, so a read that added to the old records would show
    // up in main's count check.
    figures.read = bestMilliseconds([&] { store.readBase(); });
    // The decoded value is dropped at once, so freeing it is timed as well.
    figures.decode = bestMilliseconds([&] { QCborValue::fromCbor(bytes); });
    figures.encode = bestMilliseconds([&] { parsed.toCbor(); });
    const QJsonObject json = StoreFile::decode(bytes);
    figures.decodeToJson = bestMilliseconds([&] { StoreFile::decode(bytes); });
    figures.encodeFromJson = bestMilliseconds([&] { StoreFile::encode(json); });
    return figures;
}

void report(QTextStream &out, const QString &title, qint64 size, const Figures &figures)
{
    out << title << " (" << size << " bytes)\n";
    out << QStringLiteral("  read   %1 ms, bare CBOR decode %2 ms, ratio %3\n")
                    .arg(figures.read, 0, 'f', 2)
                    .arg(figures.decode, 0, 'f', 2)
                    .arg(figures.read / figures.decode, 0, 'f', 2);
    out << QStringLiteral("  save   %1 ms, bare CBOR encode %2 ms, ratio %3\n")
                    .arg(figures.save, 0, 'f', 2)
                    .arg(figures.encode, 0, 'f', 2)
                    .arg(figures.save / figures.encode, 0, 'f', 2);
    // These ratios share the divisors of the two lines above. With read at 30 ms, JSON at 24 ms
    // and bare decode at 20 ms, the ratios are 1.50 and 1.20, and the gap is the cost outside the
    // JSON conversion.
    out << QStringLiteral("  of which bytes to JSON object %1 ms (ratio %2), JSON object to "
                          "bytes %3 ms (ratio %4)\n")
                    .arg(figures.decodeToJson, 0, 'f', 2)
                    .arg(figures.decodeToJson / figures.decode, 0, 'f', 2)
                    .arg(figures.encodeFromJson, 0, 'f', 2)
                    .arg(figures.encodeFromJson / figures.encode, 0, 'f', 2);
}

} // namespace

int main()
{
    // Declared before the stores, so the folder is removed only after they are destroyed.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    QTextStream out(stdout);
    // The store's debug lines would drown the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    Presets presets;
    presets.initBase(folder.filePath(QStringLiteral("presets.dat")));
    fillPresets(presets);
    const Figures presetFigures = measure(presets, presets.fileName);
    if (presets.count != presetCount)
        return 1;
    report(out, QStringLiteral("presets.dat, %1 presets").arg(presetCount),
           QFile(presets.fileName).size(), presetFigures);

    Programs programs;
    // Presets takes a full file path here, Programs a folder with its trailing slash; the file
    // measured is then found through fileName.
    programs.initBase(folder.path() + QLatin1Char('/'));
    fillPrograms(programs);
    const Figures programFigures = measure(programs, programs.fileName);
    if (programs.count != programCount)
        return 1;
    report(out,
           QStringLiteral("programs.dat, %1 programs of %2 lines")
                   .arg(programCount)
                   .arg(linesPerProgram),
           QFile(programs.fileName).size(), programFigures);
    out << "Goal: every ratio within 2\n";
    return 0;
}
