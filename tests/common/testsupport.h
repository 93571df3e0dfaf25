#pragma once

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object, so
// that QStandardPaths (and so every store) works inside it and never in a real user's files.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    bool isValid() const { return directory.isValid(); }
    QString path() const { return directory.path(); }
    // The folder every store writes to, made on demand: <AppDataLocation>/data/
    QString dataPath() const;

private:
    QTemporaryDir directory;
    QList<QPair<QByteArray, QByteArray>> saved;
};

struct CapturedMessage
{
    QtMsgType type;
    QString text;
};

// Collects every debug, warning and critical line while it lives, for tests that check an
// ordered sequence of lines. Each line is passed on to the handler the catcher replaced (Qt
// Test's), so that a warning still fails the test unless the test names it with
// QTest::ignoreMessage. Only one may be active at a time; the previous handler is put back on
// destruction.
class MessageCatcher
{
public:
    MessageCatcher();
    // Warnings that match tolerated are caught but not passed on, so any number of them leaves
    // failOnWarning quiet; for a warning whose count depends on timing.
    explicit MessageCatcher(const QRegularExpression &tolerated);
    ~MessageCatcher();

    QList<CapturedMessage> messages() const;
    QStringList lines() const;
    QStringList lines(QtMsgType type) const;
    // True when a captured line contains text (any type, or only the given type).
    bool contains(const QString &text) const;
    bool contains(const QString &text, QtMsgType type) const;
    int count(const QString &text) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QtMessageHandler previous = nullptr;
    QRegularExpression toleratedWarnings;
};

// The warning with which a data file at path that does not decode is copied aside.
QRegularExpression keptAsideWarning(const QString &path);
// The warning with which a save of the data file at path fails part-way.
QRegularExpression writeFailedWarning(const QString &path);

QByteArray readFileBytes(const QString &path);
bool writeFileBytes(const QString &path, const QByteArray &bytes);

// A file's bytes, modification time and identity (its inode): every save puts a new file in
// place, so a file that no save touched keeps all three. A missing file has identity -1.
struct FileStamp
{
    QByteArray bytes;
    QDateTime modified;
    qint64 identity = -1;

    bool operator==(const FileStamp &other) const
    {
        return bytes == other.bytes && modified == other.modified && identity == other.identity;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};
FileStamp fileStamp(const QString &path);
// Gives the file a modification time long past, so that a later write shows in it.
bool ageFile(const QString &path);

// Caps the size of every file this process writes while it lives, so that a test can make a
// save fail part-way through (as a full disk would) even when it runs as root. Linux only;
// isActive() is false where the cap could not be set.
class WriteSizeCap
{
public:
    explicit WriteSizeCap(qint64 bytes);
    ~WriteSizeCap();

    bool isActive() const { return active; }

private:
    bool active = false;
    quint64 savedCurrent = 0;
    quint64 savedMaximum = 0;
    void (*savedHandler)(int) = nullptr;
};

// Sets the local time zone (the TZ variable) while it lives and puts the old one back.
// isActive() is false when the system knows no such zone.
class LocalTimeZone
{
public:
    explicit LocalTimeZone(const QByteArray &zone);
    ~LocalTimeZone();

    bool isActive() const { return active; }

private:
    bool active = false;
    bool hadZone = false;
    QByteArray savedZone;
};
