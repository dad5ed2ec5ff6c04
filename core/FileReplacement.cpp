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
        return false;
    const bool scratch = IsScratch(m_strTarget);
    FileBatch* batch = scratch ? nullptr : FileBatch::Current();
    if (!Flushed()) {
        m_temporary.close();
        return false;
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
    const bool synced = scratch || SyncToDisk(m_temporary.handle(), SyncKind::File);
    m_temporary.close();
    if (!synced)
        return false;
    TakeMode(m_temporary.fileName(), m_strTarget);
    if (!TakeTargetsPlace())
        return false;
    if (!scratch)
        SyncFolder(QFileInfo(m_strTarget).absolutePath()); // a failure undoes nothing
    return true;
}

// The file stays open in the batch until its slice has reached the disk, so that its own write
// error can still be read then. A replacement waits under its temporary name, the older file
// staying in place until then; a new file takes its name at once.
bool FileReplacement::HandTo(FileBatch& batch)
{
    const int descriptor = ::fcntl(m_temporary.handle(), F_DUPFD_CLOEXEC, 0);
    const qint64 size = m_temporary.size();
    m_temporary.close();
    if (descriptor < 0)
        return false;
    const bool replaces = TakeMode(m_temporary.fileName(), m_strTarget);
    if (!replaces && !TakeTargetsPlace()) {
        ::close(descriptor);
        return false;
    }
    m_temporary.setAutoRemove(false);
    batch.Add({replaces ? m_temporary.fileName() : QString(), m_strTarget, descriptor, size});
    return true;
}

// rename replaces an existing target in one step.
bool FileReplacement::TakeTargetsPlace()
{
    if (std::rename(QFile::encodeName(m_temporary.fileName()).constData(),
                    QFile::encodeName(m_strTarget).constData()) != 0)
        return false;
    m_temporary.setAutoRemove(false);
    return true;
}

bool FileReplacement::SyncToDisk(int descriptor, SyncKind kind)
{
    const int error = g_sync.load()(descriptor, kind);
    return error == 0 || Unsupported(error);
}

bool FileReplacement::SyncFolder(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = SyncToDisk(descriptor, SyncKind::Folder);
    ::close(descriptor);
    return synced;
}

void FileReplacement::ForgetUmask()
{
    g_umask = -1;
}

bool FileReplacement::Write(const QString& target, const QByteArray& bytes)
{
    FileReplacement file(target);
    return file.Open() && file.File().write(bytes) == bytes.size() && file.Commit();
}

bool FileReplacement::Copy(const QString& source, const QString& target)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    FileReplacement file(target);
    if (!file.Open())
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = from.read(block.data(), block.size());
        if (read < 0)
            return false;
        if (read == 0)
            return file.Commit();
        if (file.File().write(block.constData(), read) != read)
            return false;
    }
}

FileReplacement::Sync FileReplacement::SetSync(Sync sync)
{
    return g_sync.exchange(sync);
}
