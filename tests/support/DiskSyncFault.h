#pragma once

#include <cerrno>

// Makes the syncs of every file replacement fail while it lives (the written file's, its
// folder's, or a batch's sync of a whole file system) with the given errno, and counts the syncs
// asked for. One at a time.
namespace qvtest {

class DiskSyncFault {
public:
    enum class Failing { Nothing, WrittenFile, Folder, FileSystem };
    explicit DiskSyncFault(Failing failing = Failing::Nothing, int error = EIO);
    ~DiskSyncFault();
    DiskSyncFault(const DiskSyncFault&) = delete;
    DiskSyncFault& operator=(const DiskSyncFault&) = delete;

    int FileSyncs() const;
    int FolderSyncs() const;
    int FileSystemSyncs() const;
};

} // namespace qvtest
