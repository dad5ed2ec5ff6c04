#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Work that must happen in a process of its own: a run killed midway, a file system or rights
// that only that process sees.
namespace qvtest {

struct ChildEnd {
    int exitCode = -1; // -1 when a signal ended it
    int signal = 0;    // the signal that ended it, 0 when it exited
    QByteArray report; // what body returned
};

// Runs body in a forked child of this process and waits for it to end. The child leaves through
// _exit once body has returned, what it returned handed back as the report, so that nothing of
// the parent's (the test framework, Qt) ends a second time there.
ChildEnd RunInChild(const std::function<QByteArray()>& body);

// In a child: an empty file system of bytes mounted over folder, seen by this process only.
// False where the system lets no process have its own mounts.
bool MountSmallFileSystem(const QString& folder, qint64 bytes);

// In a child: gives up the right to read or search folders past their permission bits (root's),
// so a folder's mode holds for it as for any user.
bool DropFolderRightsOverride();

} // namespace qvtest
