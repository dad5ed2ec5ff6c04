#include "core/FileReplacement.h"

#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SyncToDisk(int descriptor, bool)
{
    return ::fsync(descriptor) == 0;
}

std::atomic<FileReplacement::Sync> g_sync{&SyncToDisk};

// The mode the written file takes: a replaced file keeps its own, a new one is an ordinary file
// of the user's (the temporary file is private).
mode_t ModeFor(const QString& target)
{
    struct stat existing {};
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 0777;
    return 0644;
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
    if (!SyncWritten())
        return false;
    ::chmod(QFile::encodeName(m_temporary.fileName()).constData(), ModeFor(m_strTarget));
    // rename replaces an existing target in one step.
    if (std::rename(QFile::encodeName(m_temporary.fileName()).constData(),
                    QFile::encodeName(m_strTarget).constData()) != 0)
        return false;
    m_temporary.setAutoRemove(false);
    SyncFolder(); // the write is done: a rename that may not last yet undoes nothing
    return true;
}

// Flushes and syncs the temporary file, then closes it.
bool FileReplacement::SyncWritten()
{
    if (!m_temporary.isOpen() && !m_temporary.open())
        return false;
    const bool synced = m_temporary.flush() && g_sync.load()(m_temporary.handle(), false);
    m_temporary.close();
    return synced;
}

void FileReplacement::SyncFolder() const
{
    const int folder =
        ::open(QFile::encodeName(QFileInfo(m_strTarget).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return;
    g_sync.load()(folder, true);
    ::close(folder);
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
