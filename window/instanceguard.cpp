#include "instanceguard.h"

#include <QDir>

namespace {

constexpr int ownerEndMilliseconds = 1000;

} // namespace

InstanceGuard::InstanceGuard(const QString &dataFolder)
    : lockPath(QDir(dataFolder).filePath(fileName)), lock(lockPath)
{
    // Only a lock whose process has gone is stale, never one by its age: a copy on another
    // machine that shares the data folder (a home on a network share) would otherwise lose it
    // to the next copy after half a minute.
    lock.setStaleLockTime(0);
}

bool InstanceGuard::take()
{
    if (lock.isLocked())
        return true;
    QDir().mkpath(QFileInfo(lockPath).path());
    return lock.tryLock(ownerEndMilliseconds);
}

void InstanceGuard::release()
{
    if (lock.isLocked())
        lock.unlock();
}
