#include "core/FileReplacement.h"

#include <QFileInfo>

#include <cstdio>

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
    // The temporary file is private; the result is an ordinary file of the user's.
    m_temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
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
