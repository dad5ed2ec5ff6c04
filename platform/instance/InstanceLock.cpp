/*
 * Keeps at most one held QLockFile per process in g_lock: acquiring builds it in the runtime
 * folder, or the temp folder when none is reported, and stores it only after tryLock wins;
 * releasing unlocks and drops it.
 */
#include "platform/instance/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <chrono>
#include <memory>

namespace {
std::unique_ptr<QLockFile> g_lock;
}

QString InstanceLockPath(const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(name);
}

bool AcquireInstanceLock(const QString& name)
{
    // Any later call succeeds at once, whatever name it passes.
    if (g_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(InstanceLockPath(name));
    // Only a dead owner makes a lock stale, never its age: the program may run for weeks.
    lock->setStaleLockTime(std::chrono::hours(24 * 365 * 10));
    if (!lock->tryLock(0))
        return false;
    g_lock = std::move(lock);
    return true;
}

void ReleaseInstanceLock()
{
    if (g_lock)
        g_lock->unlock();
    g_lock.reset();
}

bool HoldsInstanceLock()
{
    return g_lock != nullptr;
}
