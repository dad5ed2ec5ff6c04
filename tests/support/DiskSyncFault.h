#pragma once

// Makes the syncs of every file replacement fail while it lives (the written file's, or its
// folder's), and counts the syncs asked for. One at a time.
namespace qvtest {

class DiskSyncFault {
public:
    enum class Failing { Nothing, WrittenFile, Folder };
    explicit DiskSyncFault(Failing failing = Failing::Nothing);
    ~DiskSyncFault();
    DiskSyncFault(const DiskSyncFault&) = delete;
    DiskSyncFault& operator=(const DiskSyncFault&) = delete;

    int FileSyncs() const;
    int FolderSyncs() const;
};

} // namespace qvtest
