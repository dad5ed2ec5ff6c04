#include "core/FileBatch.h"

#include "core/FileReplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <sys/stat.h>

namespace {

thread_local FileBatch* t_current = nullptr;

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

void FileBatch::Hold(const QString& temporary, const QString& target)
{
    m_held.push_back({temporary, target});
}

void FileBatch::Placed(const QString& target)
{
    m_placed.append(target);
}

QStringList FileBatch::Finish()
{
    Leave();
    const QStringList folders = Folders();
    if (!SyncFileSystems(folders))
        return Abandon();
    QStringList failed;
    for (const Held& held : m_held)
        if (std::rename(QFile::encodeName(held.temporary).constData(),
                        QFile::encodeName(held.target).constData()) != 0) {
            QFile::remove(held.temporary);
            failed.append(held.target);
        }
    m_held.clear();
    m_placed.clear();
    for (const QString& folder : folders)
        FileReplacement::SyncFolder(folder, FileReplacement::SyncKind::Folder); // a failure undoes nothing
    return failed;
}

// Removes the waiting files and the new ones; returns all the batch's targets.
QStringList FileBatch::Abandon()
{
    QStringList targets = m_placed;
    for (const QString& target : m_placed)
        QFile::remove(target);
    for (const Held& held : m_held) {
        QFile::remove(held.temporary);
        targets.append(held.target);
    }
    m_held.clear();
    m_placed.clear();
    targets.removeDuplicates(); // a new file written over again in the same batch
    return targets;
}

QStringList FileBatch::Folders() const
{
    QStringList folders;
    QSet<QString> seen;
    const auto add = [&](const QString& target) {
        const QString folder = QFileInfo(target).absolutePath();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders.append(folder);
        }
    };
    for (const QString& target : m_placed)
        add(target);
    for (const Held& held : m_held)
        add(held.target);
    return folders;
}

// One sync of each file system that holds one of the folders.
bool FileBatch::SyncFileSystems(const QStringList& folders) const
{
    QSet<dev_t> synced;
    for (const QString& folder : folders) {
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
            return false;
        if (synced.contains(info.st_dev))
            continue;
        if (!FileReplacement::SyncFolder(folder, FileReplacement::SyncKind::FileSystem))
            return false;
        synced.insert(info.st_dev);
    }
    return true;
}
