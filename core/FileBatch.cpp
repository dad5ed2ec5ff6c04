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
    // Every file's data is read back before any is put in place: a rename between two of them
    // would cost each following sync a journal commit of its own.
    std::vector<bool> reached = SyncFileSystems();
    for (size_t i = 0; i < m_slice.size(); ++i)
        reached[i] = reached[i] &&
                     FileReplacement::SyncToDisk(m_slice[i].descriptor, FileReplacement::SyncKind::FileData);
    QStringList folders;
    for (size_t i = 0; i < m_slice.size(); ++i) {
        const WaitingFile& file = m_slice[i];
        if (reached[i] && Place(file)) {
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
// their own descriptors (their folder may not be readable); a file alone is synced by its own
// sync. Tells for each file whether its file system got there.
std::vector<bool> FileBatch::SyncFileSystems() const
{
    std::map<dev_t, std::vector<size_t>> byDevice;
    for (size_t i = 0; i < m_slice.size(); ++i) {
        struct stat info {};
        if (::fstat(m_slice[i].descriptor, &info) == 0)
            byDevice[info.st_dev].push_back(i);
    }
    std::vector<bool> reached(m_slice.size(), false);
    for (const auto& [device, files] : byDevice) {
        const bool synced =
            files.size() < 2 || FileReplacement::SyncToDisk(m_slice[files.front()].descriptor,
                                                            FileReplacement::SyncKind::FileSystem);
        for (const size_t i : files)
            reached[i] = synced;
    }
    return reached;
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
