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
    const int result =
        kind == FileReplacement::SyncKind::FileSystem ? ::syncfs(descriptor) : ::fsync(descriptor);
    return result == 0 ? 0 : errno;
}

std::atomic<FileReplacement::Sync> g_sync{&SyncDescriptor};

// Some FUSE and network mounts answer these: they keep no data that a sync could bring further.
bool Unsupported(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The process's umask, read without changing it; 022 where the kernel does not tell.
mode_t CurrentUmask()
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
    return mode_t(mask);
}

// The mode the written file takes: a replaced file keeps its own, a new one is an ordinary file
// of the user's as any program would create it (the temporary file is private).
mode_t ModeFor(const struct stat& existing, bool exists)
{
    if (exists && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0666 & ~CurrentUmask();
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
    if (!CloseWritten(!scratch && !batch))
        return false;
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(m_strTarget).constData(), &existing) == 0;
    ::chmod(QFile::encodeName(m_temporary.fileName()).constData(), ModeFor(existing, exists));
    if (batch && exists) { // the older file stays until the batch has reached the disk
        m_temporary.setAutoRemove(false);
        batch->Hold(m_temporary.fileName(), m_strTarget);
        return true;
    }
    if (!TakeTargetsPlace())
        return false;
    if (batch)
        batch->Placed(m_strTarget);
    else if (!scratch)
        SyncFolder(QFileInfo(m_strTarget).absolutePath(), SyncKind::Folder); // a failure undoes nothing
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

// Flushes the temporary file, syncs it when asked, then closes it.
bool FileReplacement::CloseWritten(bool sync)
{
    if (!m_temporary.isOpen() && !m_temporary.open())
        return false;
    const bool written = m_temporary.flush() && (!sync || SyncToDisk(m_temporary.handle(), SyncKind::File));
    m_temporary.close();
    return written;
}

bool FileReplacement::SyncToDisk(int descriptor, SyncKind kind)
{
    const int error = g_sync.load()(descriptor, kind);
    return error == 0 || Unsupported(error);
}

bool FileReplacement::SyncFolder(const QString& folder, SyncKind kind)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = SyncToDisk(descriptor, kind);
    ::close(descriptor);
    return synced;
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
