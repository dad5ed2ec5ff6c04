#include "core/FileBatch.h"

#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/MountType.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

std::atomic<FileBatch::FileSystemType> g_fileSystemType{&MountTypeOf};

bool Place(const FileBatch::WaitingFile& file)
{
    return file.temporary.isEmpty() || std::rename(QFile::encodeName(file.temporary).constData(),
                                                   QFile::encodeName(file.target).constData()) == 0;
}

// Closes file's held descriptor and puts the file in its place, once it reached the disk (synced
// 0). The close comes first and is checked: it may still report a write error. Returns the
// errno of the step that failed, named in step, or 0 when the file took its place.
int Settle(const FileBatch::WaitingFile& file, int synced, QString& step)
{
    if (synced != 0) {
        ::close(file.descriptor);
        step = QStringLiteral("未能写到磁盘");
        return synced;
    }
    if (const int error = FileReplacement::SyncError(file.descriptor, FileReplacement::SyncKind::Close)) {
        step = QStringLiteral("关闭时出错");
        return error;
    }
    if (!Place(file)) {
        step = QStringLiteral("未能放到原文件的位置");
        return errno;
    }
    return 0;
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
    QStringList targets;
    for (const Failure& failure : FinishWithReasons())
        targets.append(failure.target);
    return targets;
}

QList<FileBatch::Failure> FileBatch::FinishWithReasons()
{
    Leave();
    FinishSlice();
    QList<Failure> failed;
    failed.swap(m_failed);
    return failed;
}

bool FileBatch::PlaceHeld()
{
    if (m_slice.empty())
        return false;
    m_bEachFile = true;
    FinishSlice();
    m_bEachFile = true; // the slice that takes the write again
    return true;
}

void FileBatch::Fail(const QString& target, const QString& reason, bool noRoom)
{
    m_bEachFile = true;
    Name(target, reason, noRoom);
}

bool FileBatch::FoundNoRoom() const
{
    return std::any_of(m_failed.begin(), m_failed.end(),
                       [](const Failure& failure) { return failure.noRoom; });
}

void FileBatch::Name(const QString& target, const QString& reason, bool noRoom)
{
    for (const Failure& failure : std::as_const(m_failed))
        if (failure.target == target)
            return;
    m_failed.append({target, reason, noRoom});
    WriteLog(GetLogFilePath(), QStringLiteral("未能写入文件 %1: %2").arg(target, reason));
}

void FileBatch::FinishSlice()
{
    const std::vector<int> synced = SyncSlice(std::exchange(m_bEachFile, false));
    std::map<QString, QStringList> placedByFolder;
    for (size_t i = 0; i < m_slice.size(); ++i) {
        const WaitingFile& file = m_slice[i];
        QString step;
        const int error = Settle(file, synced[i], step);
        if (error == 0) {
            // written over again, this time to the disk
            m_failed.removeIf([&file](const Failure& failure) { return failure.target == file.target; });
            placedByFolder[QFileInfo(file.target).absolutePath()].append(file.target);
        } else {
            Drop(file);
            Name(file.target, FileReplacement::Reason(step, error), FileReplacement::IsNoRoom(error));
        }
    }
    m_slice.clear();
    m_sliceBytes = 0;
    // The older files are gone by now: a failure undoes nothing, but the names placed in that
    // folder may not have reached the disk, so they are not reported written.
    for (const auto& [folder, placed] : placedByFolder)
        if (const int error = FileReplacement::SyncFolder(folder))
            for (const QString& target : placed)
                Name(target, FileReplacement::Reason(FileReplacement::kFolderNotSynced, error),
                     FileReplacement::IsNoRoom(error));
}

// Each file's sync error, 0 when it reached the disk. Each file system that holds two or more of
// the slice's files, journals its metadata and saw no trouble in the slice is synced once through
// one of their own descriptors (their folder may not be readable), and that file's data synced,
// which flushes the disk's cache once and reports a failed commit that the file system's sync
// may not; then the others' own write errors are read. Where either failed, the error may be
// any file's (another program's too), so each file's own data is synced and judged alone.
// Everywhere else each file's own data is synced from the start: FUSE and network mounts report
// errors per file, and a file system that does not journal may report a failed write of a file's
// metadata only to the sync that made it, so a sync of the whole file system first would take
// that report from the file's own.
std::vector<int> FileBatch::SyncSlice(bool eachFile) const
{
    using Kind = FileReplacement::SyncKind;
    std::vector<int> errors(m_slice.size(), 0);
    std::map<dev_t, std::vector<size_t>> byDevice;
    for (size_t i = 0; i < m_slice.size(); ++i) {
        struct stat info {};
        if (::fstat(m_slice[i].descriptor, &info) == 0)
            byDevice[info.st_dev].push_back(i);
        else
            errors[i] = errno;
    }
    for (const auto& [device, files] : byDevice) {
        const int first = m_slice[files.front()].descriptor;
        if (eachFile || files.size() == 1 || !JournalsMetadata(g_fileSystemType.load()(first))) {
            SyncEach(files, Kind::FileData, errors);
            continue;
        }
        const bool systemSynced = FileReplacement::SyncToDisk(first, Kind::FileSystem);
        errors[files.front()] = FileReplacement::SyncError(first, Kind::FileData);
        const std::vector<size_t> others(files.begin() + 1, files.end());
        SyncEach(others, systemSynced && errors[files.front()] == 0 ? Kind::FileWriteback : Kind::FileData,
                 errors);
    }
    return errors;
}

void FileBatch::SyncEach(const std::vector<size_t>& files, FileReplacement::SyncKind kind,
                         std::vector<int>& errors) const
{
    for (const size_t i : files)
        errors[i] = FileReplacement::SyncError(m_slice[i].descriptor, kind);
}

// Removes what the slice wrote; the slices before it are in place.
void FileBatch::Abandon()
{
    for (const WaitingFile& file : m_slice) {
        Drop(file);
        ::close(file.descriptor);
        Name(file.target, QStringLiteral("运行中止"));
    }
    m_slice.clear();
    m_sliceBytes = 0;
}

FileBatch::Slice FileBatch::SetSliceLimits(Slice limits)
{
    return {g_sliceFiles.exchange(limits.files), g_sliceBytes.exchange(limits.bytes)};
}

FileBatch::FileSystemType FileBatch::SetFileSystemType(FileSystemType type)
{
    return g_fileSystemType.exchange(type);
}
