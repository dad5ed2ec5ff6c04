#include "core/FileReplacement.h"

#include "core/FileBatch.h"
#include "core/Folders.h"

#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int SyncDescriptor(int descriptor, FileReplacement::SyncKind kind)
{
    int result = 0;
    switch (kind) {
    case FileReplacement::SyncKind::FileSystem:
        result = ::syncfs(descriptor);
        break;
    case FileReplacement::SyncKind::FileData:
        result = ::fdatasync(descriptor);
        break;
    case FileReplacement::SyncKind::FileWriteback:
        // Reads the error this descriptor has not seen yet, as fdatasync would, but leaves the
        // disk's cache alone: its file system's sync flushed it already.
        result = ::sync_file_range(descriptor, 0, 0,
                                   SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                       SYNC_FILE_RANGE_WAIT_AFTER);
        break;
    case FileReplacement::SyncKind::File:
    case FileReplacement::SyncKind::Folder:
        result = ::fsync(descriptor);
        break;
    case FileReplacement::SyncKind::Close:
        result = ::close(descriptor); // closed even when it fails, EINTR included
        break;
    }
    return result == 0 ? 0 : errno;
}

std::atomic<FileReplacement::Sync> g_sync{&SyncDescriptor};

// Some FUSE and network mounts answer these: they keep no data that a sync could bring further.
bool Unsupported(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The process's umask, read without changing it (that would race with other threads creating
// files); 022 where the kernel does not tell.
mode_t ReadUmask()
{
    FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    if (status) {
        char line[128];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(status);
    }
    return mode_t(mask & 0777);
}

std::atomic<int> g_umask{-1}; // not read yet

mode_t UserUmask()
{
    int mask = g_umask.load();
    if (mask < 0) {
        mask = int(ReadUmask());
        g_umask = mask;
    }
    return mode_t(mask);
}

// Gives the written file its mode: a replaced file keeps its permission bits (never setuid,
// setgid or sticky on content it did not have), a new one is an ordinary file of the user's as
// any program would create it (the temporary file is private). True when target exists.
bool TakeMode(const QString& temporary, const QString& target)
{
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    const mode_t mode = exists && S_ISREG(existing.st_mode) ? existing.st_mode & 0777 : 0666 & ~UserUmask();
    ::chmod(QFile::encodeName(temporary).constData(), mode);
    return exists;
}

bool IsScratch(const QString& target)
{
    return QFileInfo(target).absoluteFilePath().startsWith(GetTempWorkDir());
}

} // namespace

FileReplacement::FileReplacement(const QString& target)
    : m_strTarget(target), m_temporary(QFileInfo(target).absolutePath() + QStringLiteral("/.qv-XXXXXX"))
{
}

bool FileReplacement::Open()
{
    return m_temporary.open();
}

bool FileReplacement::Commit()
{
    if (m_temporary.fileName().isEmpty())
        return Fail(QStringLiteral("未能创建临时文件"), EBADF);
    const bool scratch = IsScratch(m_strTarget);
    FileBatch* batch = scratch ? nullptr : FileBatch::Current();
    errno = 0;
    if (!Flushed()) {
        const int error = errno;
        m_temporary.close();
        return Fail(QStringLiteral("写入失败"), error);
    }
    return batch ? HandTo(*batch) : CommitAlone(scratch);
}

// Reopens a temporary file its writer closed; true when all written reached the file.
bool FileReplacement::Flushed()
{
    return (m_temporary.isOpen() || m_temporary.open()) && m_temporary.flush();
}

bool FileReplacement::CommitAlone(bool scratch)
{
    const int error = scratch ? 0 : SyncError(m_temporary.handle(), SyncKind::File);
    if (error != 0) {
        m_temporary.close();
        return Fail(QStringLiteral("未能写到磁盘"), error);
    }
    if (!CloseTemporary())
        return false;
    TakeMode(m_temporary.fileName(), m_strTarget);
    if (!TakeTargetsPlace())
        return false;
    // The older file is gone by now: a failure undoes nothing, but the file's name may not have
    // reached the disk, so it is not reported written.
    if (const int error = scratch ? 0 : SyncFolder(QFileInfo(m_strTarget).absolutePath()))
        return Fail(kFolderNotSynced, error);
    return true;
}

// The file stays open in the batch until its slice has reached the disk, so that its own write
// error can still be read then. A replacement waits under its temporary name, the older file
// staying in place until then; a new file takes its name at once.
bool FileReplacement::HandTo(FileBatch& batch)
{
    const int descriptor = ::fcntl(m_temporary.handle(), F_DUPFD_CLOEXEC, 0);
    const qint64 size = m_temporary.size();
    if (descriptor < 0) {
        const int error = errno;
        m_temporary.close();
        return Fail(QStringLiteral("未能保留文件"), error);
    }
    if (!CloseTemporary()) {
        ::close(descriptor);
        return false;
    }
    const bool replaces = TakeMode(m_temporary.fileName(), m_strTarget);
    if (!replaces && !TakeTargetsPlace()) {
        ::close(descriptor);
        return false;
    }
    m_temporary.setAutoRemove(false);
    batch.Add({replaces ? m_temporary.fileName() : QString(), m_strTarget, descriptor, size});
    return true;
}

// A close of a written file can report what its writes met (FUSE, NFS, SMB): the close of a
// duplicate descriptor, made first, reports it like the temporary's own, which follows.
bool FileReplacement::CloseTemporary()
{
    const int checked = ::fcntl(m_temporary.handle(), F_DUPFD_CLOEXEC, 0);
    int error = checked < 0 ? errno : SyncError(checked, SyncKind::Close);
    errno = 0;
    m_temporary.close();
    if (error == 0 && m_temporary.error() != QFileDevice::NoError)
        error = errno != 0 ? errno : EIO;
    return error == 0 || Fail(QStringLiteral("关闭时出错"), error);
}

// rename replaces an existing target in one step.
bool FileReplacement::TakeTargetsPlace()
{
    if (std::rename(QFile::encodeName(m_temporary.fileName()).constData(),
                    QFile::encodeName(m_strTarget).constData()) != 0)
        return Fail(QStringLiteral("未能放到原文件的位置"), errno);
    m_temporary.setAutoRemove(false);
    return true;
}

bool FileReplacement::Fail(const QString& step, int error)
{
    m_failure = {error != 0 ? error : EIO, Reason(step, error)};
    return false;
}

bool FileReplacement::SyncToDisk(int descriptor, SyncKind kind)
{
    return SyncError(descriptor, kind) == 0;
}

int FileReplacement::SyncError(int descriptor, SyncKind kind)
{
    const int error = g_sync.load()(descriptor, kind);
    return Unsupported(error) ? 0 : error;
}

bool FileReplacement::IsNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

QString FileReplacement::Reason(const QString& step, int error)
{
    return error != 0 ? step + QStringLiteral("(%1)").arg(qt_error_string(error)) : step;
}

int FileReplacement::SyncFolder(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    const int error = SyncError(descriptor, SyncKind::Folder);
    ::close(descriptor);
    return error;
}

void FileReplacement::ForgetUmask()
{
    g_umask = -1;
}

bool FileReplacement::Write(const QString& target, const QByteArray& bytes)
{
    return WriteWith(target, [&bytes](QFile& file) { return file.write(bytes) == bytes.size(); });
}

bool FileReplacement::Copy(const QString& source, const QString& target)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly)) {
        const int error = errno;
        if (FileBatch* batch = IsScratch(target) ? nullptr : FileBatch::Current())
            batch->Fail(target, Reason(QStringLiteral("未能读取源文件"), error));
        return false;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    return WriteWith(target, [&from, &block](QFile& file) {
        if (!from.seek(0))
            return false;
        for (;;) {
            const qint64 read = from.read(block.data(), block.size());
            if (read <= 0)
                return read == 0;
            if (file.write(block.constData(), read) != read)
                return false;
        }
    });
}

bool FileReplacement::WriteWith(const QString& target, const Filler& fill)
{
    FileBatch* batch = IsScratch(target) ? nullptr : FileBatch::Current();
    Failure failure = TryWrite(target, fill);
    // The failed try's temporary is gone; placing the held files frees the older ones.
    if (batch && IsNoRoom(failure.error) && batch->PlaceHeld())
        failure = TryWrite(target, fill);
    if (batch && failure.error != 0)
        batch->Fail(target, failure.reason, IsNoRoom(failure.error));
    return failure.error == 0;
}

FileReplacement::Failure FileReplacement::TryWrite(const QString& target, const Filler& fill)
{
    FileReplacement file(target);
    errno = 0; // a filler that fails without a system error leaves none
    if (!file.Open())
        file.Fail(QStringLiteral("未能在目标文件夹创建文件"), errno);
    else if (!fill(file.File()))
        file.Fail(QStringLiteral("写入失败"), errno);
    else
        file.Commit();
    return file.m_failure;
}

FileReplacement::Sync FileReplacement::SetSync(Sync sync)
{
    return g_sync.exchange(sync);
}
