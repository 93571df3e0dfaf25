#include "storefile.h"

#include "recordslog.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace StoreFile {

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString asideCopyOf(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QStringList copies = folder.entryList({info.fileName() + QStringLiteral(".unreadable-*")},
                                                QDir::Files, QDir::Name);
    for (const QString &copy : copies) {
        const QString copyPath = folder.filePath(copy);
        if (readAll(copyPath) == bytes)
            return copyPath;
    }
    return {};
}

// Copies an unreadable file aside, once for the same bytes; returns the copy's path or "".
QString keepAside(const QString &path, const QByteArray &bytes)
{
    // The same bytes are kept once: the save after a read finds the read's copy.
    const QString existing = asideCopyOf(path, bytes);
    if (!existing.isEmpty())
        return existing;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString aside = path + QStringLiteral(".unreadable-") + stamp;
    if (QFile::exists(aside) || !QFile::copy(path, aside)) {
        qCWarning(recordsLog).noquote()
                << "Unreadable data file" << path << "could not be kept aside as" << aside;
        return {};
    }
    qCWarning(recordsLog).noquote() << "Unreadable data file" << path << "kept aside as" << aside;
    return aside;
}

// QSaveFile links its finished temporary file as "<name>." plus six letters and renames that
// over the store; a kill between the two leaves the link beside the store for good. Only that
// exact form is removed: nothing else a person or the store keeps there looks like it.
void removeSaveLeftovers(const QString &path)
{
    static const QRegularExpression leftoverSuffix(QStringLiteral("\\A\\.[A-Za-z]{6}\\z"));
    const QFileInfo info(path);
    const QString storeName = info.fileName();
    QDir folder = info.dir();
    const QStringList candidates = folder.entryList({storeName + QStringLiteral(".??????")},
                                                    QDir::Files | QDir::Hidden);
    for (const QString &name : candidates) {
        if (!name.startsWith(storeName)
            || !leftoverSuffix.match(QStringView(name).mid(storeName.size())).hasMatch()) {
            continue;
        }
        if (folder.remove(name))
            qCDebug(recordsLog).noquote()
                    << "Removed the leftover of an interrupted save" << folder.filePath(name);
        else
            qCWarning(recordsLog).noquote() << "Couldn't remove the leftover of an interrupted save"
                                            << folder.filePath(name);
    }
}

// The rename is only lasting once the folder that holds the names is on the disk.
bool syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // A file system that cannot sync a folder (EINVAL) has nothing more to keep.
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    ::close(descriptor);
    return synced;
#else
    Q_UNUSED(path)
    return true;
#endif
}

} // namespace

QByteArray encode(const QJsonObject &object)
{
    return QCborValue::fromJsonValue(QJsonValue(object)).toCbor();
}

namespace {

bool isMapValue(const QCborValue &value, const QCborParserError &error)
{
    return error.error == QCborError::NoError && value.isMap();
}

} // namespace

QJsonObject decode(const QByteArray &bytes, bool *decoded)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    const bool isMap = isMapValue(value, error);
    if (decoded)
        *decoded = isMap;
    return isMap ? value.toMap().toJsonObject() : QJsonObject();
}

namespace {

enum CborMajorType : quint8 { TextString = 3, Array = 4, Map = 5 };

void appendHead(QByteArray &bytes, CborMajorType type, quint64 value)
{
    const char major = char(type << 5);
    if (value < 24) {
        bytes.append(char(major | char(value)));
        return;
    }
    int length = 8;
    char additional = 27;
    if (value <= 0xff) {
        length = 1;
        additional = 24;
    } else if (value <= 0xffff) {
        length = 2;
        additional = 25;
    } else if (value <= 0xffffffffu) {
        length = 4;
        additional = 26;
    }
    bytes.append(char(major | additional));
    for (int shift = 8 * (length - 1); shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
}

} // namespace

void appendMapHead(QByteArray &bytes, qsizetype size)
{
    appendHead(bytes, Map, quint64(size));
}

void appendArrayHead(QByteArray &bytes, qsizetype size)
{
    appendHead(bytes, Array, quint64(size));
}

void appendText(QByteArray &bytes, QStringView text)
{
    // Most texts of a store are plain ASCII, whose UTF-8 is one byte per character.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](QChar character) { return character.unicode() < 0x80; });
    if (!ascii) {
        const QByteArray utf8 = text.toUtf8();
        appendHead(bytes, TextString, quint64(utf8.size()));
        bytes.append(utf8);
        return;
    }
    appendHead(bytes, TextString, quint64(text.size()));
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    char *out = bytes.data() + start;
    for (const QChar character : text)
        *out++ = char(character.unicode());
}

bool decodesToMap(const QByteArray &bytes)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    return isMapValue(value, error);
}

namespace {

// QCborValue::fromCbor refuses a file nested deeper than 1024 levels, counting the file's map;
// read member by member, no value may come near that.
constexpr int safeNesting = 1000;

bool isNested(QCborValue::Type type)
{
    // The extended types (a date, a URL, ...) are tags too.
    return type == QCborValue::Array || type == QCborValue::Map || type == QCborValue::Tag
            || type >= QCborValue::DateTime;
}

// The levels of arrays, maps and tags in a value, itself included.
int nesting(const QCborValue &value)
{
    int inner = 0;
    const auto deeper = [&inner](const QCborValueConstRef &item) {
        if (isNested(item.type()))
            inner = std::max(inner, nesting(item));
    };
    if (value.isArray()) {
        const QCborArray array = value.toArray();
        for (auto element = array.constBegin(); element != array.constEnd(); ++element)
            deeper(*element);
    } else if (value.isMap()) {
        const QCborMap map = value.toMap();
        for (auto member = map.constBegin(); member != map.constEnd(); ++member) {
            deeper((*member).first);
            deeper((*member).second);
        }
    } else if (value.isTag()) {
        inner = nesting(value.taggedValue());
    } else {
        return 0;
    }
    return inner + 1;
}

// The next value; false when it does not decode, or is nested so deep that the whole file
// might not. Each level takes a byte, so a short value needs no counting.
bool readValue(QCborStreamReader &reader, QCborValue &value)
{
    const qint64 start = reader.currentOffset();
    value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        return false;
    return reader.currentOffset() - start <= safeNesting || nesting(value) <= safeNesting;
}

// The key of decode()'s object for a key of the file's map, as the map's own conversion names
// it: a key that is no text becomes one.
QString memberName(const QCborValue &key)
{
    QCborMap single;
    single.insert(key, QCborValue(0));
    return single.toJsonObject().keys().value(0);
}

// The readers whose key names a member of the file's map.
class MemberReaders
{
public:
    MemberReaders(const QList<ArrayReader> &readers, const QString &name)
    {
        for (const ArrayReader &reader : readers) {
            if (reader.key == name)
                matching.append(&reader);
        }
    }
    bool isEmpty() const { return matching.isEmpty(); }
    void start(qsizetype size) const
    {
        for (const ArrayReader *reader : matching)
            reader->start(size);
    }
    void read(const QJsonObject &element) const
    {
        for (const ArrayReader *reader : matching)
            reader->read(element);
    }
    // A member that is no CBOR array: only a tagged one turns into a JSON array.
    void readConverted(const QCborValue &value) const
    {
        const QJsonValue json = value.isTag() ? value.toJsonValue() : QJsonValue();
        if (!json.isArray()) {
            start(-1);
            return;
        }
        const QJsonArray array = json.toArray();
        start(array.size());
        for (const QJsonValue &element : array)
            read(element.toObject());
    }

private:
    QList<const ArrayReader *> matching;
};

// The reading of QCborValue::fromCbor, one value at a time, and a record array one element at
// a time, each handed over and let go at once; it gives up (false) where anything could make
// it differ from the whole reading. The readers of a key that stands twice start again, so
// the last member holds, as in the conversion of the map.
bool readElementByElement(const QByteArray &bytes, const QList<ArrayReader> &readers)
{
    QCborStreamReader reader(bytes);
    if (!reader.isMap() || !reader.enterContainer())
        return false;
    QSet<QString> found;
    while (reader.hasNext() && reader.lastError() == QCborError::NoError) {
        QCborValue key;
        if (!readValue(reader, key))
            return false;
        const QString name = memberName(key);
        const MemberReaders members(readers, name);
        if (!members.isEmpty())
            found.insert(name);
        QCborValue value;
        if (members.isEmpty() || !reader.isArray()) {
            if (!readValue(reader, value))
                return false;
            if (!members.isEmpty())
                members.readConverted(value);
            continue;
        }
        // A length beyond the bytes is a broken file, not a size to make room for.
        const qint64 left = bytes.size() - reader.currentOffset();
        members.start(reader.isLengthKnown() ? qsizetype(qMin(reader.length(), quint64(left))) : 0);
        if (!reader.enterContainer())
            return false;
        while (reader.hasNext() && reader.lastError() == QCborError::NoError) {
            if (!readValue(reader, value))
                return false;
            members.read(value.toJsonValue().toObject());
        }
        if (reader.lastError() != QCborError::NoError || !reader.leaveContainer())
            return false;
    }
    if (reader.lastError() != QCborError::NoError || !reader.leaveContainer()
        || reader.lastError() != QCborError::NoError)
        return false;
    for (const ArrayReader &array : readers) {
        if (!found.contains(array.key))
            array.start(-1);
    }
    return true;
}

} // namespace

bool readArrays(const QByteArray &bytes, const QList<ArrayReader> &readers)
{
    bool decoded = true;
    if (!readElementByElement(bytes, readers)) {
        const QJsonObject object = decode(bytes, &decoded);
        for (const ArrayReader &reader : readers) {
            const QJsonValue member = object.value(reader.key);
            if (!member.isArray()) {
                reader.start(-1);
                continue;
            }
            const QJsonArray array = member.toArray();
            reader.start(array.size());
            for (const QJsonValue &element : array)
                reader.read(element.toObject());
        }
    }
    for (const ArrayReader &reader : readers) {
        if (reader.finish)
            reader.finish();
    }
    return decoded;
}

FileState fileState(const QString &path)
{
    FileState state;
    state.path = path;
#ifdef Q_OS_LINUX
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.size = qint64(info.st_size);
    // A save puts a new file in place, so the file's identity tells a rewrite within the
    // same clock tick apart.
    state.identity = qint64(info.st_ino);
    state.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#else
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return state;
    state.size = info.size();
    state.modified = info.lastModified().toMSecsSinceEpoch();
#endif
    return state;
}

bool writeFile(const QString &path, const QJsonObject &object)
{
    return writeBytes(path, encode(object));
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk) shows in write()'s result: a buffered
    // QSaveFile would flush at commit() and still report success. QSaveFile "opens" an empty
    // name and only fails at commit; that is no file to open either.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCWarning(recordsLog).noquote() << openFailure;
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        qCWarning(recordsLog).noquote() << "Couldn't write save file" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCWarning(recordsLog).noquote() << "Couldn't write save file" << path << file.errorString();
        return false;
    }
    if (!syncFolderOf(path)) {
        qCWarning(recordsLog).noquote() << "Couldn't sync the folder of save file" << path
                                        << "; a power loss may bring back the old file";
        return false;
    }
    // Only now: until this save has put its content in place, a leftover may hold the newest.
    removeSaveLeftovers(path);
    return true;
}

bool replaceFile(const QString &path, const QJsonObject &object, const FileState &readable)
{
    if (!readable.isValid() || fileState(path) != readable) {
        const QByteArray bytes = readAll(path);
        if (!bytes.isEmpty() && !decodesToMap(bytes) && QFile::exists(path)
            && keepAside(path, bytes).isEmpty()) {
            qCWarning(recordsLog).noquote() << "Not replacing unreadable data file" << path;
            return false;
        }
    }
    return writeFile(path, object);
}

namespace {

// The whole file; false, with the warning, when it cannot be opened.
bool readBytes(const QString &path, QByteArray &bytes, FileState *state)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(recordsLog).noquote() << openFailure;
        return false;
    }
    bytes = file.readAll();
    file.close();
    if (state)
        *state = fileState(path);
    return true;
}

} // namespace

bool readFile(const QString &path, QJsonObject &object, bool *decoded, FileState *state)
{
    QByteArray bytes;
    bool isMap = false;
    const bool opened = readBytes(path, bytes, state);
    object = opened ? decode(bytes, &isMap) : QJsonObject();
    if (opened && !isMap && !bytes.isEmpty())
        keepAside(path, bytes);
    if (decoded)
        *decoded = isMap;
    return opened;
}

bool readFile(const QString &path, const QList<ArrayReader> &readers, bool *decoded,
              FileState *state)
{
    QByteArray bytes;
    bool isMap = false;
    const bool opened = readBytes(path, bytes, state);
    if (opened)
        isMap = readArrays(bytes, readers);
    if (opened && !isMap && !bytes.isEmpty())
        keepAside(path, bytes);
    if (decoded)
        *decoded = isMap;
    return opened;
}

QString keepAsideIfUnreadable(const QString &path, const QByteArray &bytes)
{
    // An empty file holds nothing worth keeping.
    if (bytes.isEmpty() || !QFile::exists(path) || decodesToMap(bytes))
        return {};
    return keepAside(path, bytes);
}

bool readString(const QJsonObject &json, const QString &key, QString &value)
{
    const auto member = json.constFind(key);
    if (member == json.constEnd() || !member->isString())
        return false;
    value = member->toString();
    return true;
}

bool readText(const QJsonObject &json, const QString &key, QString &field)
{
    return readString(json, key, field);
}

bool parseInt(const QString &text, int &value)
{
    bool ok = false;
    const int parsed = text.toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

bool readInt(const QJsonObject &json, const QString &key, int &field)
{
    QString text;
    if (!readString(json, key, text))
        return false;
    parseInt(text, field);
    return true;
}

namespace {

bool isDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

int digitsAt(const QString &text, int position, int length)
{
    int value = 0;
    for (int index = position; index < position + length; ++index)
        value = value * 10 + (text.at(index).unicode() - u'0');
    return value;
}

// How a text stands to the fixed form of one of the stored stamp formats.
enum class FixedStamp {
    Parsed,    // the date and time are the stamp's
    NotAStamp, // the fixed form with something other than a digit in a number: unset
    Unusual,   // anything else, which is left to the general parser
};

// A sign, a space or any other character where a digit belongs makes no stamp, as in the
// general parser; read as a number instead, a bad year could pass as one before Christ.
FixedStamp fixedStampParts(const QString &text, const QString &format, QDate &date, QTime &time)
{
    const bool knownFormat = format == recordStampFormat || format == machineStampFormat
            || format == logStampFormat;
    if (!knownFormat || text.size() != format.size())
        return FixedStamp::Unusual;
    bool digitsOnly = true;
    for (int position = 0; position < format.size(); ++position) {
        if (format.at(position).isLetter())
            digitsOnly = digitsOnly && isDigit(text.at(position));
        else if (text.at(position) != format.at(position))
            return FixedStamp::Unusual;
    }
    if (!digitsOnly)
        return FixedStamp::NotAStamp;
    const int seconds = text.size() > 16 ? digitsAt(text, 17, 2) : 0;
    const int milliseconds = text.size() > 19 ? digitsAt(text, 20, 3) : 0;
    date = QDate(digitsAt(text, 6, 4), digitsAt(text, 3, 2), digitsAt(text, 0, 2));
    time = QTime(digitsAt(text, 11, 2), digitsAt(text, 14, 2), seconds, milliseconds);
    return date.isValid() && time.isValid() ? FixedStamp::Parsed : FixedStamp::Unusual;
}

// The stored stamps have fixed positions, and QDateTime::fromString is slow enough to dominate
// the reading of a large store. Anything unusual takes the general parser, so both agree.
QDateTime parseStamp(const QString &text, const QString &format)
{
    QDate date;
    QTime time;
    switch (fixedStampParts(text, format, date, time)) {
    case FixedStamp::NotAStamp:
        return {};
    case FixedStamp::Unusual:
        return QDateTime::fromString(text, format);
    case FixedStamp::Parsed:
        break;
    }
    const QDateTime stamp(date, time);
    // A local time that a clock change skips is left to the general parser.
    if (stamp.date() != date || stamp.time() != time)
        return QDateTime::fromString(text, format);
    return stamp;
}

// Whether the local clock changes between noon of the day before and noon of the day after,
// the only days on which a local time can be one that the clock skips. Asking the local clock
// is what a large store must not do per stamp, so the answer is kept per day (GUI thread only).
bool nearClockChange(const QDate &date)
{
    static QHash<qint64, bool> known;
    const qint64 day = date.toJulianDay();
    const auto found = known.constFind(day);
    if (found != known.constEnd())
        return *found;
    const QTime noon(12, 0);
    const bool change = QDateTime(date.addDays(-1), noon).offsetFromUtc()
            != QDateTime(date.addDays(1), noon).offsetFromUtc();
    known.insert(day, change);
    return change;
}

} // namespace

QString stampTextFromText(const QString &text, const QString &format)
{
    if (text.isEmpty())
        return {};
    // A text in the fixed stored form is its own stored form, and no local clock needs asking;
    // that is what makes a stamp kept as text cheap to read. Near a clock change the general
    // parser decides, so a time that the clock skips becomes unset as it would in a QDateTime.
    QDate date;
    QTime time;
    switch (fixedStampParts(text, format, date, time)) {
    case FixedStamp::NotAStamp:
        return {};
    case FixedStamp::Parsed:
        if (!nearClockChange(date))
            return text;
        break;
    case FixedStamp::Unusual:
        break;
    }
    return stampText(QDateTime::fromString(text, format), format);
}

bool readStamp(const QJsonObject &json, const QString &key, QDateTime &field, const QString &format)
{
    QString text;
    if (!readString(json, key, text))
        return false;
    field = parseStamp(text, format);
    return true;
}

bool readWorkTime(const QJsonObject &json, const QString &key, QTime &field)
{
    QString text;
    if (!readString(json, key, text))
        return false;
    parseWorkTime(text, field);
    return true;
}

QString intText(int value)
{
    return QString::number(value, 10);
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString stampText(const QDateTime &stamp, const QString &format)
{
    return stamp.isValid() ? stamp.toString(format) : QString();
}

int workTimeMinutes(const QTime &time)
{
    // An invalid QTime reports -1 hour and -1 minute, hence the stored -61.
    return time.hour() * 60 + time.minute();
}

QTime workTimeFromMinutes(int minutes)
{
    QTime time;
    time.setHMS(minutes / 60, minutes % 60, 0);
    return time;
}

QString workTimeText(const QTime &time)
{
    return intText(workTimeMinutes(time));
}

bool parseWorkTime(const QString &text, QTime &time)
{
    int minutes = 0;
    if (!parseInt(text, minutes))
        return false;
    time = workTimeFromMinutes(minutes);
    return true;
}

} // namespace StoreFile
