#pragma once

#include <QByteArray>
#include <QDateTime>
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

// Writes the whole object atomically (the old file stays until the new one is complete) and
// syncs the folder, so that the new name survives a power loss. After the save, the complete
// temporary files that an interrupted earlier save of this path left ("<name>." and six
// letters) are removed. False, with a warning, when any step fails.
bool writeFile(const QString &path, const QJsonObject &object);
// writeFile for bytes that are already an object's encoding.
bool writeBytes(const QString &path, const QByteArray &bytes);
// False with the warning "Couldn't open save file." when the file cannot be opened. A file
// whose bytes do not decode gives an empty object (decoded false) and is copied aside first,
// so that a later save cannot destroy the only copy.
bool readFile(const QString &path, QJsonObject &object, bool *decoded = nullptr);
// writeFile for a file that is about to be replaced: an existing file that does not decode is
// kept aside first, and when that fails nothing is written (false).
bool replaceFile(const QString &path, const QJsonObject &object);
// The file procedures of a collection store: the whole list read from, or written to, one
// file. The store's own type is used, so that a store which hides readDB reads through its own.
// Reading is false, with the store untouched, when the file cannot be opened; bytes that do
// not decode give an empty store.
template<typename Store>
bool readCollection(const QString &path, Store &store)
{
    QJsonObject json;
    if (!readFile(path, json))
        return false;
    store.readDB(json);
    return true;
}
template<typename Store>
bool saveCollection(const QString &path, const Store &store)
{
    QJsonObject json;
    store.writeDB(json);
    return writeFile(path, json);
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
