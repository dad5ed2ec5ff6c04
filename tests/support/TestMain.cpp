// Shared main of every test binary: a private sandbox folder per process and a
// QApplication on the offscreen platform.
#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace qvtest {
void SetSandboxRoot(const QString& root);
}

namespace {
std::string MakeSandbox()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/qvtest-XXXXXX";
    if (!mkdtemp(templ.data()))
        std::abort();
    for (const char* sub : {"/home", "/data", "/config", "/cache", "/runtime", "/tmp", "/work"})
        QDir().mkpath(QString::fromStdString(templ + sub));
    setenv("HOME", (templ + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (templ + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (templ + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (templ + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (templ + "/runtime").c_str(), 1);
    chmod((templ + "/runtime").c_str(), 0700);
    setenv("TMPDIR", (templ + "/tmp").c_str(), 1);
    // Nothing listens on port 1: a test that forgets to start its own stand-in never reaches a
    // server another run left on the default port.
    setenv("QV_CLOUD_URL", "http://127.0.0.1:1/", 1);
    setenv("QV_UPDATE_URL", "http://127.0.0.1:1/update/", 1);
    unsetenv("QV_CA_FILE");
    unsetenv("QV_SCRAMBLER_BYTE");
    return templ;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string sandbox = MakeSandbox();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qvtest::SetSandboxRoot(QString::fromStdString(sandbox));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rc = RUN_ALL_TESTS();
    if (!std::getenv("QV_KEEP_SANDBOX"))
        QDir(QString::fromStdString(sandbox)).removeRecursively();
    return rc;
}
