#include "core/FileReplacement.h"

#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

namespace {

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
    if (m_temporary.isOpen()) {
        const bool flushed = m_temporary.flush();
        m_temporary.close();
        if (!flushed)
            return false;
    }
    ::chmod(QFile::encodeName(m_temporary.fileName()).constData(), ModeFor(m_strTarget));
    // rename replaces an existing target in one step.
    if (std::rename(QFile::encodeName(m_temporary.fileName()).constData(),
                    QFile::encodeName(m_strTarget).constData()) != 0)
        return false;
    m_temporary.setAutoRemove(false);
    return true;
}

bool FileReplacement::Write(const QString& target, const QByteArray& bytes)
{
    FileReplacement file(target);
    return file.Open() && file.File().write(bytes) == bytes.size() && file.Commit();
}
