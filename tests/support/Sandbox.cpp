#include "support/Sandbox.h"

#include "core/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include "QvTreePaths.h"

namespace qvtest {

namespace {
QString g_root;
std::atomic<int> g_counter{0};
} // namespace

void SetSandboxRoot(const QString& root) { g_root = root; }

QString SandboxRoot() { return g_root; }

QString MakeTempFolder(const QString& hint)
{
    const QString path = QStringLiteral("%1/work/%2-%3").arg(g_root, hint).arg(g_counter.fetch_add(1));
    QDir().mkpath(path);
    return path;
}

ProgramDirGuard::ProgramDirGuard(const QString& folder) { SetProgramDirOverride(folder); }
ProgramDirGuard::~ProgramDirGuard() { SetProgramDirOverride(QString()); }

QString FixturesDir() { return QString::fromUtf8(QV_FIXTURES_DIR) + u'/'; }

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace qvtest
