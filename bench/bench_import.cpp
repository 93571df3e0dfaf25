// "Import" of a preset exchange file into the Legitimate store, at 10,000 and 100,000 lines:
// a list-form file into an empty store, where every line adds a preset, and an exchange-form
// file against a store that holds every preset it names, where every line updates one. Prints
// the time of each import and per line; the goal is an import that grows as the file (per line
// at 100,000 lines within 1.5 times that at 10,000), so that a 50 MB file takes seconds.
#include "imex.h"
#include "presets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

constexpr int smallLines = 10000;
constexpr int largeLines = 100000;
constexpr double linearShare = 1.5;
constexpr double largeFileBytes = 50.0 * 1000 * 1000;
constexpr double largeFileGoalSeconds = 10.0;

QString presetName(int index)
{
    return QStringLiteral("Preset %1 of the library").arg(index);
}

bool writeText(const QString &path, const std::function<void(QTextStream &)> &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    lines(stream);
    return stream.status() == QTextStream::Ok;
}

// The first line names the preset that marks the list form.
bool writeListFile(const QString &path, int lineCount)
{
    return writeText(path, [lineCount](QTextStream &stream) {
        stream << "Actinomyces israelii ,1,5000,first of the list\n";
        for (int index = 1; index < lineCount; ++index)
            stream << presetName(index) << ',' << index % 7 << ',' << 1000 + index
                   << ",notes of the preset\n";
    });
}

bool writeExchangeFile(const QString &path, int lineCount)
{
    return writeText(path, [lineCount](QTextStream &stream) {
        stream << "1,preset\n"
               << "name,version,variable,worktime,notes,created,modified,formachine,author,"
                  "obtained\n";
        for (int index = 0; index < lineCount; ++index)
            stream << presetName(index) << ',' << index % 7 << ',' << 2000 + index
                   << ",7,imported notes,01.02.2024 10:00,03.04.2024 11:30,W4,someone,FScan\n";
    });
}

void fillStore(Presets &store, int count)
{
    for (int index = 0; index < count; ++index) {
        store.cursor = store.count;
        store.createItem();
        Preset &preset = store.items[store.cursor];
        preset.setNameText(presetName(index));
        preset.setVersionInt(index % 7);
    }
}

struct Import
{
    double milliseconds = 0;
    qint64 fileBytes = 0;
    int count = 0;
};

Import timedImport(const QString &path, Presets &store)
{
    imex exchange;
    exchange.setFileName(path);
    QElapsedTimer timer;
    timer.start();
    exchange.importPresets(store);
    return {double(timer.nsecsElapsed()) / 1e6, QFile(path).size(), store.count};
}

struct Form
{
    const char *title;
    bool list;
};

// Returns whether the stores came out as the files say.
bool measure(QTextStream &out, const QTemporaryDir &folder, const Form &form)
{
    Import imports[2];
    const int lineCounts[2] = {smallLines, largeLines};
    bool whole = true;
    for (int size = 0; size < 2; ++size) {
        const int lines = lineCounts[size];
        const QString path = folder.filePath(QStringLiteral("presets-%1.csv").arg(lines));
        Presets store;
        if (form.list) {
            if (!writeListFile(path, lines))
                return false;
        } else {
            fillStore(store, lines);
            if (!writeExchangeFile(path, lines))
                return false;
        }
        imports[size] = timedImport(path, store);
        whole = whole && imports[size].count == lines;
    }
    const double smallPerLine = imports[0].milliseconds / smallLines;
    const double largePerLine = imports[1].milliseconds / largeLines;
    const double largeFileSeconds = largePerLine
            * (largeFileBytes / (double(imports[1].fileBytes) / largeLines)) / 1000;
    out << form.title << ":\n";
    for (int size = 0; size < 2; ++size)
        out << QStringLiteral("  %1 lines (%2 MB): %3 ms, %4 us per line\n")
                        .arg(lineCounts[size])
                        .arg(double(imports[size].fileBytes) / 1e6, 0, 'f', 1)
                        .arg(imports[size].milliseconds, 0, 'f', 1)
                        .arg(imports[size].milliseconds * 1000 / lineCounts[size], 0, 'f', 2);
    out << QStringLiteral("  per line at %1 lines against %2: %3 times (goal within %4) %5\n")
                    .arg(largeLines)
                    .arg(smallLines)
                    .arg(largePerLine / smallPerLine, 0, 'f', 2)
                    .arg(linearShare, 0, 'f', 1)
                    .arg(largePerLine <= smallPerLine * linearShare ? QStringLiteral("ok")
                                                                    : QStringLiteral("MISSED"));
    out << QStringLiteral(
                   "  a 50 MB file of such lines, at that pace: %1 s (goal within %2 s) %3\n")
                    .arg(largeFileSeconds, 0, 'f', 1)
                    .arg(largeFileGoalSeconds, 0, 'f', 0)
                    .arg(largeFileSeconds <= largeFileGoalSeconds ? QStringLiteral("ok")
                                                                  : QStringLiteral("MISSED"));
    out << "  every line's preset in the store: " << (whole ? "yes" : "no") << "\n";
    return whole;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // One debug line per imported line would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTextStream out(stdout);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const bool list = measure(out, folder, {"list form into an empty store", true});
    const bool exchange = measure(out, folder,
                                  {"exchange form over a store that holds its presets", false});
    return list && exchange ? 0 : 1;
}
