/*
 * Answers the program folder, preferring a test override guarded by a mutex over the folder that
 * Qt or the system reports.
 */
#include "core/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

namespace {
std::mutex g_programDirMutex;
QString g_programDirOverride;

QString WithSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
} // namespace

QString ProgramDir()
{
    {
        std::lock_guard lock(g_programDirMutex);
        if (!g_programDirOverride.isEmpty())
            return g_programDirOverride;
    }
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    // Before a QCoreApplication exists, the resolved /proc/self/exe path loses its file name.
    return WithSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
}

void SetProgramDirOverride(const QString& folder)
{
    std::lock_guard lock(g_programDirMutex);
    // Stored absolute and with a trailing slash, so later answers have the same form as the
    // unoverridden ones.
    g_programDirOverride = folder.isEmpty() ? QString() : WithSlash(QDir(folder).absolutePath());
}
