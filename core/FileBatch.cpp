#include "core/FileBatch.h"

#include "core/FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local FileBatch* t_current = nullptr;

// A slice is brought to the disk at 64 files or 256 MB, whichever comes first: few syncs, and
// little held back on a nearly full disk.
std::atomic<int> g_sliceFiles{64};
std::atomic<qint64> g_sliceBytes{qint64(256) << 20};

// The file's older file stays: a replacement's temporary goes, a new file leaves its name.
void Drop(const FileBatch::WaitingFile& file)
{
    QFile::remove(file.temporary.isEmpty() ? file.target : file.temporary);
}

bool Place(const FileBatch::WaitingFile& file)
{
    return file.temporary.isEmpty() || std::rename(QFile::encodeName(file.temporary).constData(),
                                                   QFile::encodeName(file.target).constData()) == 0;
}

} // namespace

FileBatch::FileBatch() : m_previous(t_current)
{
    t_current = this;
}

FileBatch::~FileBatch()
{
    Leave();
    Abandon();
}

FileBatch* FileBatch::Current()
{
    return t_current;
}

void FileBatch::Leave()
{
    if (m_bCurrent)
        t_current = m_previous;
    m_bCurrent = false;
}

void FileBatch::Add(WaitingFile file)
{
    m_sliceBytes += file.size;
    m_slice.push_back(std::move(file));
    if (int(m_slice.size()) >= g_sliceFiles || m_sliceBytes >= g_sliceBytes)
        FinishSlice();
}

QStringList FileBatch::Finish()
{
    Leave();
    FinishSlice();
    QStringList failed;
    failed.swap(m_failed);
    failed.removeDuplicates(); // a file written over again that failed again
    return failed;
}

void FileBatch::FinishSlice()
{
    const std::vector<std::optional<FileReplacement::SyncKind>> owed = SyncFileSystems();
    QStringList folders;
    for (size_t i = 0; i < m_slice.size(); ++i) {
        const WaitingFile& file = m_slice[i];
        if (owed[i] && FileReplacement::SyncToDisk(file.descriptor, *owed[i]) && Place(file)) {
            m_failed.removeAll(file.target); // written over again, this time to the disk
            const QString folder = QFileInfo(file.target).absolutePath();
            if (!folders.contains(folder))
                folders.append(folder);
        } else {
            Drop(file);
            m_failed.append(file.target);
        }
        ::close(file.descriptor);
    }
    m_slice.clear();
    m_sliceBytes = 0;
    for (const QString& folder : folders)
        FileReplacement::SyncFolder(folder); // a failure undoes nothing
}

// One sync of each file system that holds two or more of the slice's files, through one of
// their own descriptors (their folder may not be readable). Tells for each file the sync it still
// needs: none when its file system did not get there, the reading of its own error when it did,
// its own data's sync when it is alone there.
std::vector<std::optional<FileReplacement::SyncKind>> FileBatch::SyncFileSystems() const
{
    std::map<dev_t, std::vector<size_t>> byDevice;
    for (size_t i = 0; i < m_slice.size(); ++i) {
        struct stat info {};
        if (::fstat(m_slice[i].descriptor, &info) == 0)
            byDevice[info.st_dev].push_back(i);
    }
    std::vector<std::optional<FileReplacement::SyncKind>> owed(m_slice.size());
    for (const auto& [device, files] : byDevice) {
        std::optional<FileReplacement::SyncKind> kind = FileReplacement::SyncKind::FileData;
        if (files.size() > 1)
            kind = FileReplacement::SyncToDisk(m_slice[files.front()].descriptor,
                                               FileReplacement::SyncKind::FileSystem)
                       ? std::optional(FileReplacement::SyncKind::FileWriteback)
                       : std::nullopt;
        for (const size_t i : files)
            owed[i] = kind;
    }
    return owed;
}

// Removes what the slice wrote; the slices before it are in place.
void FileBatch::Abandon()
{
    for (const WaitingFile& file : m_slice) {
        Drop(file);
        ::close(file.descriptor);
    }
    m_slice.clear();
    m_sliceBytes = 0;
}

FileBatch::Slice FileBatch::SetSliceLimits(Slice limits)
{
    return {g_sliceFiles.exchange(limits.files), g_sliceBytes.exchange(limits.bytes)};
}
