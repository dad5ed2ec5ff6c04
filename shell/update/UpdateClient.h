#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// The update server's address and the CA file it is checked against are the cloud endpoints'
// (updateBaseUrl, extraCaFile); plain http is accepted for loopback addresses only.

// The argv that starts a downloaded installer (its path is appended): "xdg-open" unless the
// [Update] Launcher key of "UpdateLauncher.ini" in the per-user folder names another program.
QStringList InstallerLauncherArgv();

// The version query: the update answer for the program's version text, or empty on any failure.
QString QueryUpdateVersion(const QString& version);

// The release notes for the update box, lines separated by CR LF, under a heading that names the
// new version. Failures give what the steps could read (see the log).
QString GetUpdateReleaseText();

// Appends text to out, turning every "&&&" into a line break (CR LF); the last line has none.
void SplitReleaseTextLines(const QString& text, QString& out);

enum class DownloadResult {
    Ok,
    BadName,      // the server's name is not a plain file name
    Cancelled,    // the cancel flag was set
    Failed,       // no connection, a broken transfer or a file that cannot be written
    HttpError,    // any status but 200
    SizeMismatch, // the body is empty or not the announced size
};

// True when a body of bytes is the size the update server announced in megabytes (whole
// kilobytes over 1024, truncated, as the progress counts them). An empty body never is.
bool MatchesAnnouncedSize(qint64 bytes, qint64 announcedMegabytes);

// Downloads the installer into folder/fileName: first to a temporary file, put in its place only
// after a 200 answer whose complete, non-empty body matches the announced size. Nothing else is
// left behind, and an earlier file of that name stays unless the download succeeded. Setting
// *cancel ends it early; *received follows the bytes received so far. Runs off the UI thread; one
// download runs at a time.
DownloadResult DownloadUpdateInstaller(const QString& folder, const QString& fileName,
                                       qint64 announcedMegabytes, const std::atomic<bool>* cancel = nullptr,
                                       std::atomic<qint64>* received = nullptr);

// The progress of a download in whole percent, 0..100; 0 while the announced size is 0.
int DownloadPercent(qint64 received, qint64 announcedMegabytes);

// The message shown for a failed download.
QString DownloadFailureText(DownloadResult result);

// Starts the downloaded installer through the configured launcher (argv, never a shell).
// Tests replace the launcher; an empty function restores the configured one.
using InstallerLauncher = std::function<bool(const QString& installerPath)>;
void SetInstallerLauncher(InstallerLauncher launcher);
bool LaunchInstaller(const QString& installerPath);
