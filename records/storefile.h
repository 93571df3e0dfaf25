#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>

// Every data file is one JSON object stored as CBOR. This is the one place that knows the
// encoding, the file procedures and the rules by which a field becomes a stored string.
namespace StoreFile {

inline const QString recordStampFormat = QStringLiteral("dd.MM.yyyy hh:mm");
inline const QString machineStampFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");
inline const QString logStampFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz");
inline const QString openFailure = QStringLiteral("Couldn't open save file.");

QByteArray encode(const QJsonObject &object);
// The object of the bytes, or an empty object when they are not a CBOR map; decoded (when
// given) tells which.
QJsonObject decode(const QByteArray &bytes, bool *decoded = nullptr);
// Whether decode would find a CBOR map in the bytes, without turning it into JSON.
bool decodesToMap(const QByteArray &bytes);

// One record array that a store reads from a data file with readArrays: start is called with
// the number of elements (0 when the file does not tell it) or with -1 when the member is no
// array, then read with each element in order, as readDB of decode()'s object takes it; start
// may come again (a member that stands twice, a second reading), and what was read before is
// then dropped. finish, when set, is called once at the end.
struct ArrayReader
{
    QString key;
    std::function<void(qsizetype size)> start;
    std::function<void(const QJsonObject &element)> read;
    std::function<void()> finish;
};

// Decodes a data file's bytes member by member and each record array element by element,
// handing every element to the readers of its array and letting it go, so that neither a JSON
// nor a CBOR tree of a whole store is ever built beside its records. When the bytes hold
// anything that this reading cannot be sure of (a decoding error, nesting near the decoder's
// limit), the readers start again on decode()'s object: either way each reader ends having
// read exactly what readDB of decode()'s object reads, so a reader may do nothing that a
// second start cannot undo. Whether the bytes decoded to a map, as decode() tells it.
bool readArrays(const QByteArray &bytes, const QList<ArrayReader> &readers);

// Parts of encode's output for a store that writes its bytes straight from its records: the
// head of a map or an array of size entries, and a text string, each in the form that encode
// gives it (the shortest head, the text as UTF-8).
void appendMapHead(QByteArray &bytes, qsizetype size);
void appendArrayHead(QByteArray &bytes, qsizetype size);
void appendText(QByteArray &bytes, QStringView text);

// A file as it stood at one moment, enough to tell later whether anything wrote, replaced or
// removed it since. A missing file has no state (isValid false).
struct FileState
{
    QString path;
    qint64 size = -1;
    qint64 identity = -1;
    qint64 modified = -1;

    bool isValid() const { return size >= 0; }
    bool operator==(const FileState &other) const
    {
        return path == other.path && size == other.size && identity == other.identity
                && modified == other.modified;
    }
    bool operator!=(const FileState &other) const { return !(*this == other); }
};
FileState fileState(const QString &path);

// Writes the whole object atomically (the old file stays until the new one is complete) and
// syncs the folder, so that the new name survives a power loss. After the save, the complete
// temporary files that an interrupted earlier save of this path left ("<name>." and six
// letters) are removed. False, with a warning, when any step fails.
bool writeFile(const QString &path, const QJsonObject &object);
// writeFile for bytes that are already an object's encoding.
bool writeBytes(const QString &path, const QByteArray &bytes);
// False with the warning "Couldn't open save file." when the file cannot be opened. A file
// whose bytes do not decode gives an empty object (decoded false) and is copied aside first,
// so that a later save cannot destroy the only copy. state, when given, gets the file's state
// as it was read.
bool readFile(const QString &path, QJsonObject &object, bool *decoded = nullptr,
              FileState *state = nullptr);
// readFile for stores that read their record arrays with readArrays: false, with no reader
// called, when the file cannot be opened.
bool readFile(const QString &path, const QList<ArrayReader> &readers, bool *decoded = nullptr,
              FileState *state = nullptr);
// writeFile for a file that is about to be replaced: an existing file that does not decode is
// kept aside first, and when that fails nothing is written (false). A file still in the state
// readable gives (the state in which its store last read it whole, or wrote it) is known to
// decode and is not read again.
bool replaceFile(const QString &path, const QJsonObject &object,
                 const FileState &readable = FileState());
// The file procedures of a collection store: the whole list read from, or written to, one
// file. The store's own type is used, so that a store which hides arrayReader reads through
// its own.
// Reading is false, with the store untouched, when the file cannot be opened; bytes that do
// not decode give an empty store. After a read of bytes that decoded, or a write, the list is
// marked unchanged and inStep gets the file's state.
template<typename Store>
bool readCollection(const QString &path, Store &store, FileState &inStep)
{
    bool decoded = false;
    FileState file;
    if (!readFile(path, {store.arrayReader()}, &decoded, &file))
        return false;
    if (decoded) {
        store.markUnchanged();
        inStep = file;
    }
    return true;
}
template<typename Store>
bool saveCollection(const QString &path, const Store &store, FileState &inStep)
{
    QJsonObject json;
    store.writeDB(json);
    if (!writeFile(path, json))
        return false;
    store.markUnchanged();
    inStep = fileState(path);
    return true;
}
// Copies an existing file that holds bytes but does not decode to
// "<path>.unreadable-<yyyyMMdd-hhmmss>" and warns; returns the copy's path or "".
QString keepAsideIfUnreadable(const QString &path, const QByteArray &bytes);

// Readers of one member: a missing key or a value that is not a JSON string leaves the field.
// Each returns whether the member was a string.
bool readString(const QJsonObject &json, const QString &key, QString &value);
bool readText(const QJsonObject &json, const QString &key, QString &field);
// Whole text in base 10 that fits 32 bits; otherwise the field keeps its value.
bool readInt(const QJsonObject &json, const QString &key, int &field);
// The stored text of a stamp given as text: the text itself in the fixed form, the general
// parser's reading otherwise, "" (unset) when it does not parse.
QString stampTextFromText(const QString &text, const QString &format = recordStampFormat);
// A text that does not parse in the format makes the stamp unset.
bool readStamp(const QJsonObject &json, const QString &key, QDateTime &field,
               const QString &format = recordStampFormat);
// Minutes; parsed like a number, then unset outside 0..1439.
bool readWorkTime(const QJsonObject &json, const QString &key, QTime &field);

QString intText(int value);
QString flagText(bool value);
QString stampText(const QDateTime &stamp, const QString &format = recordStampFormat);
bool parseInt(const QString &text, int &value);

// Work time: whole minutes as a time of day; unset reads and writes as -61.
int workTimeMinutes(const QTime &time);
QTime workTimeFromMinutes(int minutes);
QString workTimeText(const QTime &time);
// A text that parses as a number sets the time from its minutes; any other text changes nothing.
bool parseWorkTime(const QString &text, QTime &time);

} // namespace StoreFile
