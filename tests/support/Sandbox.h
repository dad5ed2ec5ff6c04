#pragma once

#include <QString>

namespace qvtest {

// Makes the process's private folder and points the environment into it (see SandboxRoot), with
// the cloud addresses at a closed port; call first thing in main. Returns the folder.
QString EnterSandbox();

// The process's private folder: HOME, XDG_*_HOME, XDG_RUNTIME_DIR and TMPDIR all point inside it,
// so the per-user folder, the image library and the scratch folder never touch the real ones.
QString SandboxRoot();

// Gives the test about to run fresh per-user, configuration, cache, runtime and scratch folders
// (HOME and the XDG_* and TMPDIR variables point into them), so no test sees the store, settings
// or files an earlier test of the same process left. TestMain calls it before every test.
QString EnterTestFolders();

// A fresh empty folder under the sandbox (no trailing "/"), unique per call.
QString MakeTempFolder(const QString& hint = QStringLiteral("t"));

// Points "the program folder" at a folder for the lifetime of the guard.
class ProgramDirGuard {
public:
    explicit ProgramDirGuard(const QString& folder);
    ~ProgramDirGuard();
    ProgramDirGuard(const ProgramDirGuard&) = delete;
    ProgramDirGuard& operator=(const ProgramDirGuard&) = delete;
};

// The committed fixtures folder (tests/fixtures), with a trailing "/".
QString FixturesDir();

// Writes bytes to a file, creating folders; returns false on failure.
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// The program's log ("log.txt", UTF-16LE) as text; empty when there is none.
QString ReadLogText();

} // namespace qvtest
