/*
 * Gives a test run its own temporary root under TMPDIR. It points HOME, the XDG folders and TMPDIR
 * inside that root, and it sends the service URLs to a closed port. MakeTempFolder then hands out
 * numbered folders under root/work, so EnterSandbox must come first. The other helpers override
 * the program folder and read and write whole files.
 */
#include "support/Sandbox.h"

#include "core/Folders.h"
#include "core/ProgramDir.h"

#include "QvTreePaths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qvtest {

namespace {
QString g_root;
std::atomic<int> g_counter{0};

// Makes the per-user folders under root and points the environment at them.
void PointUserFoldersAt(const std::string& root)
{
    for (const char* sub : {"/home", "/data", "/config", "/cache", "/runtime", "/tmp"})
        QDir().mkpath(QString::fromStdString(root + sub));
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    // The XDG base directory rules require the runtime folder to be accessible to its owner only.
    chmod((root + "/runtime").c_str(), 0700);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
}

} // namespace

QString EnterSandbox()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR falls back to /tmp; mkdtemp replaces the XXXXXX in place, hence root.data().
    std::string root = std::string(base && *base ? base : "/tmp") + "/qvtest-XXXXXX";
    if (!mkdtemp(root.data()))
        std::abort();
    QDir().mkpath(QString::fromStdString(root + "/work"));
    PointUserFoldersAt(root);
    // Nothing listens on port 1: a run that forgets to start its own stand-in never reaches a
    // server another run left on the default port.
    setenv("QV_CLOUD_URL", "http://127.0.0.1:1/", 1);
    setenv("QV_UPDATE_URL", "http://127.0.0.1:1/update/", 1);
    // Clearing these keeps values from the calling shell out of the run.
    unsetenv("QV_CA_FILE");
    unsetenv("QV_SCRAMBLER_BYTE");
    g_root = QString::fromStdString(root);
    return g_root;
}

QString EnterTestFolders()
{
    // Uses g_root, so EnterSandbox must have run first.
    const QString folder = MakeTempFolder(QStringLiteral("test"));
    PointUserFoldersAt(folder.toStdString());
    return folder;
}

QString SandboxRoot()
{
    return g_root;
}

QString MakeTempFolder(const QString& hint)
{
    // The atomic counter keeps names unique: the hint "test" gives work/test-0, then work/test-1.
    const QString path = QStringLiteral("%1/work/%2-%3").arg(g_root, hint).arg(g_counter.fetch_add(1));
    QDir().mkpath(path);
    return path;
}

ProgramDirGuard::ProgramDirGuard(const QString& folder)
{
    SetProgramDirOverride(folder);
}
ProgramDirGuard::~ProgramDirGuard()
{
    // An empty string clears the override.
    SetProgramDirOverride(QString());
}

QString FixturesDir()
{
    return QString::fromUtf8(QV_FIXTURES_DIR) + u'/';
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write also gives false.
    return f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString ReadLogText()
{
    const QByteArray bytes = ReadFile(GetLogFilePath());
    // The log is read as UTF-16 code units, and an odd trailing byte is dropped: 7 bytes give 3
    // units.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace qvtest
