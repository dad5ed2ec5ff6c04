#include "core/Folders.h"

#include "core/LogRedaction.h"
#include "core/ProgramDir.h"
#include "core/config/SystemSettingInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

double g_dDpiScale = 1.0;
QString g_strUpdateFolder;
QString g_strUpdateFileName;
QString g_strUpdateFileSize;

namespace {

QString LocalDataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Creates the folder when missing; a failure is left for the file operations to meet.
QString Ensured(const QString& folder)
{
    QDir().mkpath(folder);
    return folder;
}

// Makes folder when missing (owner-only) and tells whether it is a real folder of this user.
bool IsPrivateFolder(const QString& folder)
{
    if (!QFileInfo::exists(folder) && mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        return false;
    struct stat st {};
    return lstat(QFile::encodeName(QDir::cleanPath(folder)).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == getuid();
}

std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The log file, kept open from line to line (opening it for each line cost more than writing
// the line); st gets its state. Called under LogMutex. A new path, or a file deleted since it was
// opened, opens the file again. Every line goes to the kernel as it is written, so a crash
// loses none.
int OpenLogFile(const QString& path, struct stat& st)
{
    static QString openPath;
    static int fd = -1;
    if (fd >= 0 && (path != openPath || fstat(fd, &st) != 0 || st.st_nlink == 0)) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        openPath = path;
        if (fd < 0 || fstat(fd, &st) != 0)
            return -1;
    }
    return fd;
}

void WriteAll(int fd, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        bytes.append(static_cast<char>(unit & 0xFF));
        bytes.append(static_cast<char>(unit >> 8));
    }
    return bytes;
}

} // namespace

QString GetExeDirectory(const QString& moduleName)
{
    Q_UNUSED(moduleName);
    return ProgramDir();
}

QString DownloadFailedPicture()
{
    return ProgramDir() + QStringLiteral("DownLoadFailed.jpg");
}

QString GetAppDataDir()
{
    return Ensured(LocalDataRoot() + QStringLiteral("/VelquistFarrowel"));
}

QString GetImageDataDir()
{
    return Ensured(LocalDataRoot() + QStringLiteral("/VelquistFarrowel_Image/"));
}

QString GetTempWorkDir()
{
    static const QString kName = QStringLiteral("/VelquistFARROWEL/");
    const QString preferred = QDir::tempPath() + kName;
    if (IsPrivateFolder(preferred))
        return preferred;
    // The temporary folder may be shared with other users (/tmp): a scratch folder that someone
    // else made, or that leads elsewhere, is not used; the per-user cache takes its place.
    return Ensured(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + kName);
}

QString GetConfigFilePath(const QString& fileName)
{
    const QString target = GetAppDataDir() + u'/' + fileName;
    if (!QFileInfo::exists(target) &&
        QFile::copy(GetExeDirectory(QStringLiteral("Quorvane.exe")) + fileName, target)) {
        // The copy must stay writable even when the installed file is read-only.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
    }
    return target;
}

void ListFilesInFolder(const QString& folder, QStringList& paths, QStringList& names)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QString& name : entries) {
        paths.append(prefix + name);
        names.append(name);
    }
}

QString GetLogFilePath()
{
    return GetAppDataDir() + QStringLiteral("/log.txt");
}

QString FormatNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void WriteLog(const QString& logPath, const QString& text)
{
    const QByteArray line =
        Utf16Le(FormatNow() + QStringLiteral("  ") + RedactSecrets(text) + QStringLiteral("\r\n"));
    std::lock_guard lock(LogMutex());
    struct stat st {};
    const int fd = OpenLogFile(logPath, st);
    if (fd < 0)
        return;
    // An empty file (new, or left empty by a failed first write) gets the byte-order mark.
    if (st.st_size == 0)
        WriteAll(fd, QByteArrayView("\xFF\xFE", 2));
    WriteAll(fd, line);
}

QString ImageLibraryFolder()
{
    QString folder = SystemSettingSnapshot()->scanSetting.ImagePath;
    if (folder.isEmpty())
        return GetImageDataDir();
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
