// Shared main of every test binary: a private sandbox folder per process, fresh per-user folders
// per test, and a QApplication on the offscreen platform.
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "support/ModalWatcher.h"
#include "support/Sandbox.h"
#include "support/TestResets.h"

#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Keeps the tests of one process apart: each starts with empty per-user folders, empty settings
// and a server clock that has not fetched yet, and nothing a test left waiting on the event loop
// outlives it.
class TestIsolation : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        qvtest::EnterTestFolders();
        SetServerClockCounterForTest(nullptr);
        ResetServerClockForTest();
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        qvtest::RunTestResets();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { qvtest::CancelModalWatchers(); }
};

} // namespace

int main(int argc, char** argv)
{
    const QString sandbox = qvtest::EnterSandbox();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rc = RUN_ALL_TESTS();
    if (!std::getenv("QV_KEEP_SANDBOX"))
        QDir(sandbox).removeRecursively();
    return rc;
}
