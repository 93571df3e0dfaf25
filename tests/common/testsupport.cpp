/*
 * Gives tests guard objects and file helpers for watching what the tested code writes. The guards
 * change process-wide state when built (environment variables, the message handler, a resource
 * limit) and put it back when destroyed, so guards of one kind must end in the reverse order of
 * their start. Log lines pass through a static handler into one shared list behind a mutex, and
 * the catcher's queries work on copies of that list.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTimeZone>

#include <ctime>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

// A variable the constructor below sets must stand here too, since the destructor restores only
// what was saved from this list.
const char *const homeVariables[] = {"HOME",           "XDG_DATA_HOME",  "XDG_CONFIG_HOME",
                                     "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"};

// A Qt message handler is a plain function without a user pointer, so the list and the catcher it
// serves are globals. Lines may come from several threads, and this mutex guards both.
QMutex messageMutex;
QList<CapturedMessage> capturedMessages;
MessageCatcher *activeCatcher = nullptr;

// Every test prints the lines as the application does, without the logging category's name.
void printMessagesOnly()
{
    qSetMessagePattern(QStringLiteral("%{message}"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(printMessagesOnly)

TemporaryHome::TemporaryHome()
{
    for (const char *name : homeVariables)
        saved.append({name, qgetenv(name)});
    const QString root = directory.path();
    QDir(root).mkpath(QStringLiteral("home/Documents"));
    QDir(root).mkpath(QStringLiteral("data"));
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("cache"));
    QDir(root).mkpath(QStringLiteral("state"));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root + QStringLiteral("/state")));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(root + QStringLiteral("/home/Documents")));
}

TemporaryHome::~TemporaryHome()
{
    for (const auto &[name, value] : saved) {
        // A null value means the variable was unset, while one set to an empty text comes back as
        // empty but not null, so the two are restored differently.
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

QString TemporaryHome::dataPath() const
{
    // Asked for on each call, because the location depends on XDG_DATA_HOME and the application's
    // name at that moment. The closing slash lets callers append a file name directly.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/data/");
    QDir().mkpath(path);
    return path;
}

MessageCatcher::MessageCatcher()
{
    QMutexLocker locker(&messageMutex);
    capturedMessages.clear();
    activeCatcher = this;
    previous = qInstallMessageHandler(&MessageCatcher::handler);
}

MessageCatcher::MessageCatcher(const QRegularExpression &tolerated) : MessageCatcher()
{
    toleratedWarnings = tolerated;
}

MessageCatcher::~MessageCatcher()
{
    qInstallMessageHandler(previous);
    QMutexLocker locker(&messageMutex);
    activeCatcher = nullptr;
    capturedMessages.clear();
}

void MessageCatcher::handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Chosen under the lock but called after its release, so the other handler does not run while
    // messageMutex is held. It stays null, and the line ends here, for a tolerated warning or when
    // no catcher is active.
    QtMessageHandler next = nullptr;
    {
        QMutexLocker locker(&messageMutex);
        if (activeCatcher) {
            capturedMessages.append({type, text});
            const QRegularExpression &tolerated = activeCatcher->toleratedWarnings;
            // An empty pattern would match every text, so it counts as no tolerance at all. A
            // critical line that matches is still passed on.
            const bool swallowed = type == QtWarningMsg && !tolerated.pattern().isEmpty()
                    && tolerated.match(text).hasMatch();
            if (!swallowed)
                next = activeCatcher->previous;
        }
    }
    // Qt Test's handler sees every line too, so that failOnWarning and ignoreMessage keep
    // judging the warnings while a catcher listens.
    if (next)
        next(type, context, text);
}

QList<CapturedMessage> MessageCatcher::messages() const
{
    QMutexLocker locker(&messageMutex);
    return capturedMessages;
}

QStringList MessageCatcher::lines() const
{
    QStringList result;
    for (const CapturedMessage &message : messages())
        result.append(message.text);
    return result;
}

QStringList MessageCatcher::lines(QtMsgType type) const
{
    QStringList result;
    for (const CapturedMessage &message : messages()) {
        if (message.type == type)
            result.append(message.text);
    }
    return result;
}

bool MessageCatcher::contains(const QString &text) const
{
    return count(text) > 0;
}

bool MessageCatcher::contains(const QString &text, QtMsgType type) const
{
    for (const QString &line : lines(type)) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// Counts lines, not occurrences: a line that holds text twice adds one.
int MessageCatcher::count(const QString &text) const
{
    int result = 0;
    for (const QString &line : lines()) {
        if (line.contains(text))
            ++result;
    }
    return result;
}

void MessageCatcher::clear()
{
    QMutexLocker locker(&messageMutex);
    capturedMessages.clear();
}

QRegularExpression keptAsideWarning(const QString &path)
{
    // Escaping makes the dots in the path match only themselves. Both values go into one arg()
    // call, which does not search the inserted text for place markers, so a path that holds %2
    // stays intact.
    const QString copy = QRegularExpression::escape(path + QStringLiteral(".unreadable-"));
    return QRegularExpression(QStringLiteral("\\AUnreadable data file %1 kept aside as %2"
                                             "\\d{8}-\\d{6}\\z")
                                      .arg(QRegularExpression::escape(path), copy));
}

QRegularExpression writeFailedWarning(const QString &path)
{
    // There is no end anchor, so whatever follows the path and its space may vary.
    return QRegularExpression(QStringLiteral("\\ACouldn't write save file ")
                              + QRegularExpression::escape(path) + QLatin1Char(' '));
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

FileStamp fileStamp(const QString &path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.bytes = readFileBytes(path);
    stamp.modified = info.lastModified();
#ifdef Q_OS_LINUX
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        stamp.identity = qint64(status.st_ino);
#else
    stamp.identity = 0;
#endif
    return stamp;
}

bool ageFile(const QString &path)
{
    QFile file(path);
    // ReadWrite keeps the contents, where WriteOnly alone would truncate them.
    return file.open(QIODevice::ReadWrite)
            && file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                                QFileDevice::FileModificationTime);
}

WriteSizeCap::WriteSizeCap(qint64 bytes)
{
#ifdef Q_OS_LINUX
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    savedCurrent = quint64(limit.rlim_cur);
    savedMaximum = quint64(limit.rlim_max);
    // A write past the cap then fails with EFBIG instead of killing the process.
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without privileges.
    limit.rlim_cur = rlim_t(bytes);
    active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!active)
        std::signal(SIGXFSZ, savedHandler);
#else
    Q_UNUSED(bytes);
#endif
}

WriteSizeCap::~WriteSizeCap()
{
#ifdef Q_OS_LINUX
    if (!active)
        return;
    rlimit limit{};
    limit.rlim_cur = rlim_t(savedCurrent);
    limit.rlim_max = rlim_t(savedMaximum);
    // The limit is lifted before the signal handler comes back, so no write in between can meet
    // the cap with the old handler in force.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler);
#endif
}

LocalTimeZone::LocalTimeZone(const QByteArray &zone)
{
    // The C library takes an unknown zone name without an error, so the name is checked first. On
    // failure nothing is changed and the destructor does nothing.
    if (!QTimeZone(zone).isValid())
        return;
    hadZone = qEnvironmentVariableIsSet("TZ");
    savedZone = qgetenv("TZ");
    qputenv("TZ", zone);
    // The C library keeps the zone it has read; tzset makes it read TZ again.
    tzset();
    active = true;
}

LocalTimeZone::~LocalTimeZone()
{
    if (!active)
        return;
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
}
