#pragma once

#include <QString>
#include <QStringList>

// Screen scale factor: logical DPI / 96 when above 1.0, else 1.0. Set once at start-up.
extern double g_dDpiScale;
// The pending update: download folder, installer file name and its expected size (decimal text).
extern QString g_strUpdateFolder;
extern QString g_strUpdateFileName;
extern QString g_strUpdateFileSize;

// The program folder with a trailing "/". Every module name the program asks for lives
// beside the executable, so the name only documents the caller's intent.
QString GetExeDirectory(const QString& moduleName);
// The program's own picture, beside it, shown where an invoice's picture could not be fetched.
QString DownloadFailedPicture();

// The per-user folder ".../VelquistFarrowel", without a trailing "/"; created when missing.
QString GetAppDataDir();
// The default image library ".../VelquistFarrowel_Image/", with a trailing "/"; created when missing.
QString GetImageDataDir();
// The image library folder with a trailing "/": the scan settings' image path, or the default
// library when none is set.
QString ImageLibraryFolder();
// The scratch folder "<temp>/VelquistFARROWEL/", with a trailing "/"; created when missing.
QString GetTempWorkDir();

// GetAppDataDir() + "/" + fileName. A missing per-user file is first copied from the program
// folder; an existing one is never replaced. Copy failures are not reported.
QString GetConfigFilePath(const QString& fileName);

// Appends the full path and the bare name of every file directly inside folder
// (no sub-folders, no recursion) to the two lists, which are not cleared first.
void ListFilesInFolder(const QString& folder, QStringList& paths, QStringList& names);

// The program's log file: GetAppDataDir() + "/log.txt".
QString GetLogFilePath();

// Appends "YYYY-MM-DD hh:mm:ss  text\r\n" in UTF-16LE to logPath; a new file starts with the
// byte-order mark FF FE. Secrets in text are masked first. Safe from any thread: writers are
// serialised, so no line is lost. Failures are not reported.
void WriteLog(const QString& logPath, const QString& text);

// The local time to the second, "YYYY-MM-DD hh:mm:ss".
QString FormatNow();
