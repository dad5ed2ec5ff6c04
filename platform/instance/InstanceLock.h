#pragma once

#include <QString>

// The named lock that keeps the program to one instance per user: a lock file of that name in
// the per-user runtime folder. A lock left behind by a process that died is taken over.

// The name every instance of the program uses.
inline constexpr const char* kInstanceLockName = "Tessovar";

// Takes the lock; false when another living process holds it (or the folder is unusable).
bool AcquireInstanceLock(const QString& name = QString::fromLatin1(kInstanceLockName));

// Releases the lock when this process holds it; safe to call more than once.
void ReleaseInstanceLock();

bool HoldsInstanceLock();

// The lock file's full path for a name.
QString InstanceLockPath(const QString& name = QString::fromLatin1(kInstanceLockName));
