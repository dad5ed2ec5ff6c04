#pragma once

#include <QString>

// Installs the process's fatal-signal handler (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, and
// std::terminate through SIGABRT). On a crash it writes "CrashDumpFile.dmp" into dumpFolder, a text
// backtrace without memory contents, readable by the user only (0600), prints "Fatal Error" on
// standard error and ends the process. Returns false when the folder cannot hold the file.
// Calling it again replaces the folder.
bool InstallCrashHandler(const QString& dumpFolder);

// The file name of the dump inside its folder.
inline constexpr const char* kCrashDumpFileName = "CrashDumpFile.dmp";
