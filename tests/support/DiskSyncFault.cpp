/*
 * Puts CountedSync in place of FileReplacement's sync hook while an instance lives. Each sync is
 * sorted into a kind and counted, then either forwarded to the hook that was there before or
 * answered with the chosen errno. The state lives in globals because the hook is a plain function
 * pointer, so only one instance may live at a time. The destructor puts the earlier hook back.
 */
#include "support/DiskSyncFault.h"

#include "core/FileReplacement.h"

#include <atomic>

namespace qvtest {
namespace {

using Kind = FileReplacement::SyncKind;

std::atomic<DiskSyncFault::Failing> g_failing{DiskSyncFault::Failing::Nothing};
std::atomic<int> g_error{EIO};
// 0 makes every matching sync fail; n makes only the n-th one fail.
std::atomic<int> g_only{0};
std::atomic<int> g_fileSyncs{0};
std::atomic<int> g_writebackReads{0};
std::atomic<int> g_folderSyncs{0};
std::atomic<int> g_fileSystemSyncs{0};
std::atomic<int> g_closes{0};
std::atomic<int> g_dataSyncs{0};
// The earlier hook, which syncs are forwarded to and which the destructor restores.
FileReplacement::Sync g_before = nullptr;

// The three ways of syncing a written file share one Failing value, and so one counter.
DiskSyncFault::Failing FailingFor(Kind kind)
{
    switch (kind) {
    case Kind::File:
    case Kind::FileData:
    case Kind::FileWriteback:
        return DiskSyncFault::Failing::WrittenFile;
    case Kind::Folder:
        return DiskSyncFault::Failing::Folder;
    case Kind::FileSystem:
        return DiskSyncFault::Failing::FileSystem;
    case Kind::Close:
        return DiskSyncFault::Failing::Close;
    }
    // Reached only for a value outside the enum.
    return DiskSyncFault::Failing::Nothing;
}

// Only the four values that FailingFor returns are ever passed in; the other values fall to the
// file counter.
std::atomic<int>& CountOf(DiskSyncFault::Failing failing)
{
    switch (failing) {
    case DiskSyncFault::Failing::Folder:
        return g_folderSyncs;
    case DiskSyncFault::Failing::FileSystem:
        return g_fileSystemSyncs;
    case DiskSyncFault::Failing::Close:
        return g_closes;
    default:
        return g_fileSyncs;
    }
}

// Example: WrittenFile with only 2 lets the first file sync pass, fails the second and lets the
// third pass.
bool Fails(DiskSyncFault::Failing failing, int count)
{
    // DataSync is decided in CountedSync against its own counter.
    if (g_failing == DiskSyncFault::Failing::DataSync)
        return false;
    if (g_failing == DiskSyncFault::Failing::FileSystemAndFiles)
        return failing == DiskSyncFault::Failing::FileSystem ||
               (failing == DiskSyncFault::Failing::WrittenFile && (g_only == 0 || g_only == count));
    return g_failing == failing && (g_only == 0 || g_only == count);
}

int CountedSync(int descriptor, Kind kind)
{
    const DiskSyncFault::Failing failing = FailingFor(kind);
    // The count is raised before the decision, so the first sync of a kind has count 1.
    const int count = ++CountOf(failing);
    if (kind == Kind::FileWriteback)
        ++g_writebackReads;
    // Because of short-circuiting, g_dataSyncs grows only on FileData syncs while DataSync is
    // chosen, so only counts just those; FileWriteback reads never fail here.
    const bool dataSyncFails = kind == Kind::FileData && g_failing == DiskSyncFault::Failing::DataSync &&
                               (++g_dataSyncs == g_only || g_only == 0);
    if (!dataSyncFails && !Fails(failing, count))
        return g_before(descriptor, kind);
    // A failed close is still forwarded, so the descriptor is released before the errno is
    // reported.
    if (kind == Kind::Close)
        g_before(descriptor, kind); // the descriptor goes all the same
    return g_error;
}

} // namespace

DiskSyncFault::DiskSyncFault(Failing failing, int error, int only)
{
    g_failing = failing;
    g_error = error;
    g_only = only;
    // Each instance starts its counts from zero.
    g_fileSyncs = g_writebackReads = g_folderSyncs = g_fileSystemSyncs = g_closes = g_dataSyncs = 0;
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

int DiskSyncFault::WritebackReads() const
{
    return g_writebackReads;
}

int DiskSyncFault::FolderSyncs() const
{
    return g_folderSyncs;
}

int DiskSyncFault::FileSystemSyncs() const
{
    return g_fileSystemSyncs;
}

int DiskSyncFault::Closes() const
{
    return g_closes;
}

} // namespace qvtest
