#pragma once

#include <QLockFile>
#include <QString>

// The single-instance guard: a lock file in the data folder, so that one copy of the program at
// a time works on a data folder, while a copy with a data folder of its own (another user's, or
// another HOME) is never in the way. A lock left behind by a copy that died is recognised by
// its process and taken over.
class InstanceGuard
{
public:
    // The lock file's name in the data folder.
    static inline const QString fileName = QStringLiteral("quorimatics.lock");

    explicit InstanceGuard(const QString &dataFolder);

    // False while another live copy holds the data folder, or when the lock file cannot be
    // made at all (heldElsewhere() tells which). A copy that is just ending (its process not
    // yet gone) is waited for, about a second in all.
    bool take();
    bool heldElsewhere() const { return lock.error() == QLockFile::LockFailedError; }
    // Lets the data folder go, for a new copy; nothing when it is not held.
    void release();
    bool isHeld() const { return lock.isLocked(); }
    QString path() const { return lockPath; }

private:
    QString lockPath;
    QLockFile lock;
};
