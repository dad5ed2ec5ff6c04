#include "support/DiskSyncFault.h"

#include "core/FileReplacement.h"

#include <atomic>
#include <unistd.h>

namespace qvtest {
namespace {

std::atomic<DiskSyncFault::Failing> g_failing{DiskSyncFault::Failing::Nothing};
std::atomic<int> g_fileSyncs{0};
std::atomic<int> g_folderSyncs{0};
FileReplacement::Sync g_before = nullptr;

bool CountedSync(int descriptor, bool folder)
{
    ++(folder ? g_folderSyncs : g_fileSyncs);
    if (g_failing == (folder ? DiskSyncFault::Failing::Folder : DiskSyncFault::Failing::WrittenFile))
        return false;
    return ::fsync(descriptor) == 0;
}

} // namespace

DiskSyncFault::DiskSyncFault(Failing failing)
{
    g_failing = failing;
    g_fileSyncs = g_folderSyncs = 0;
    g_before = FileReplacement::SetSync(&CountedSync);
}

DiskSyncFault::~DiskSyncFault()
{
    FileReplacement::SetSync(g_before);
    g_failing = Failing::Nothing;
}

int DiskSyncFault::FileSyncs() const
{
    return g_fileSyncs;
}

int DiskSyncFault::FolderSyncs() const
{
    return g_folderSyncs;
}

} // namespace qvtest
