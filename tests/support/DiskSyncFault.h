#pragma once

#include <cerrno>

// Makes the syncs of every file replacement fail while it lives (a written file's own, its
// folder's, a batch's sync of a whole file system, or a written file's close, which still closes
// it) with the given errno, and counts the syncs asked for. With only, just the only-th sync of
// that kind fails (1 for the first); with FileSystemAndFiles every file system's sync fails and
// only counts the written files' own. One at a time.
namespace qvtest {

class DiskSyncFault {
public:
    enum class Failing { Nothing, WrittenFile, Folder, FileSystem, FileSystemAndFiles, Close };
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
};

} // namespace qvtest
