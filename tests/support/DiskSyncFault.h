#pragma once

#include "support/FileSystemOfType.h"

#include <cerrno>

// Makes the syncs of every file replacement fail while it lives (a written file's own, its
// folder's, a batch's sync of a whole file system, or a written file's close, which still closes
// it) with the given errno, and counts the syncs asked for. With only, just the only-th sync of
// that kind fails (1 for the first); with FileSystemAndFiles every file system's sync fails and
// only counts the written files' own; with DataSync only a written file's own data sync in a
// batch fails (the only-th of those), not the read of its error after its file system's sync.
// The disk is a journalled one ("ext4") while it lives, so that the syncs a batch asks for do
// not depend on where the test's folder lies; a test that plays another type sets it after.
// One at a time.
namespace qvtest {

class DiskSyncFault {
public:
    enum class Failing { Nothing, WrittenFile, Folder, FileSystem, FileSystemAndFiles, Close, DataSync };
    explicit DiskSyncFault(Failing failing = Failing::Nothing, int error = EIO, int only = 0);
    ~DiskSyncFault();
    DiskSyncFault(const DiskSyncFault&) = delete;
    DiskSyncFault& operator=(const DiskSyncFault&) = delete;

    // A written file's own syncs, alone or in a batch.
    int FileSyncs() const;
    // Of those, the ones that only read the file's error after its file system's sync.
    int WritebackReads() const;
    int FolderSyncs() const;
    int FileSystemSyncs() const;
    int Closes() const;

private:
    FileSystemOfType m_journalled{"ext4"};
};

} // namespace qvtest
