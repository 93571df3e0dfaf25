#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTime>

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

// The map of a data file's bytes, decoded once, from which a store takes its record arrays:
// each element is turned into JSON only when its record reads it and let go at once, so that
// no JSON tree of a whole large store is ever built beside its records, and the CBOR tree
// shrinks while they grow. A store is given exactly what the same member, or element, of
// decode()'s object holds.
class DecodedFile
{
public:
    // The elements of one record array, each turned into JSON when it is taken.
    class Array
    {
    public:
        qsizetype size() const { return converted ? json.size() : elements.size(); }
        // The next element as a store's readDB takes it: its JSON object, or an empty object
        // when it is none. Each element once, in order.
        QJsonObject takeNext();

    private:
        friend class DecodedFile;
        QCborArray elements;
        // A member that only its conversion makes an array (a tagged one) comes converted.
        QJsonArray json;
        bool converted = false;
        qsizetype next = 0;
    };

    // No map: no member.
    DecodedFile() = default;
    explicit DecodedFile(const QByteArray &bytes);

    // Whether the bytes decoded to a CBOR map, as decode() tells it.
    bool isMap() const { return decoded; }
    // Whether decode()'s object holds an array under key, without turning it into JSON.
    bool isArray(const QString &key) const;
    // The array under key, taken out of the file (taking it again finds nothing); an empty
    // array when the member is none.
    Array takeArray(const QString &key);

private:
    // The place in map of the entry whose value decode()'s object holds under key, or -1.
    qsizetype position(const QString &key) const;

    QCborMap map;
    // Every key of decode()'s object with the place of its entry in map, as the conversion of
    // map itself gives them: keys that are no text, and keys that stand twice, included.
    QJsonObject positions;
    bool decoded = false;
};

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
// readFile for a store that reads its record arrays one element at a time; the bytes are let
// go once decoded. A file whose bytes do not decode gives a file that is no map.
bool readFile(const QString &path, DecodedFile &file, FileState *state = nullptr);
// writeFile for a file that is about to be replaced: an existing file that does not decode is
// kept aside first, and when that fails nothing is written (false). A file still in the state
// readable gives (the state in which its store last read it whole, or wrote it) is known to
// decode and is not read again.
bool replaceFile(const QString &path, const QJsonObject &object,
                 const FileState &readable = FileState());
// The file procedures of a collection store: the whole list read from, or written to, one
// file. The store's own type is used, so that a store which hides readDB reads through its own.
// Reading is false, with the store untouched, when the file cannot be opened; bytes that do
// not decode give an empty store. After a read of bytes that decoded, or a write, the list is
// marked unchanged and inStep gets the file's state.
template<typename Store>
bool readCollection(const QString &path, Store &store, FileState &inStep)
{
    DecodedFile decoded;
    FileState file;
    if (!readFile(path, decoded, &file))
        return false;
    store.readDB(decoded);
    if (decoded.isMap()) {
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
