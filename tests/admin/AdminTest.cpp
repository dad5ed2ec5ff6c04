#include "AdminTest.h"

#include "cloud/CHttpsCommon.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SettingsFile.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "standin/StandinState.h"
#include "support/OffTheUiThread.h"

void AdminTest::SetUp()
{
    StandinTest::SetUp();
    State().SetFixedTimeMs(FixedTimeMs());
    ResetServerClockForTest(); // the server's time is fetched again from this test's stand-in
    qvtest::FetchServerClock();
    g_SystemSetting = SystemSettingInfo(); // before the sign-in, which stores the token in it
    g_CurUser = SignInAs(QString::fromLatin1(kAdmin));
    LoadScanSetting(g_SystemSetting);
    LoadUpLoadSetting(g_SystemSetting);
    // A failing ASSERT ends SetUp here, so no recorder or watcher is installed.
    ASSERT_EQ(CHttpsCommon::SelInvoiceSetups(g_CurUser.orgId), 0);
    m_boxes = std::make_unique<qvtest::MessageBoxRecorder>();
    WatchUiThreadTransfers();
}

void AdminTest::TearDown()
{
    m_boxes.reset();
    SetFileDialogHook(nullptr);
    g_SystemSetting = SystemSettingInfo();
    // Publishes the reset settings, so the next test starts from defaults.
    PublishSystemSetting();
    ResetServerClockForTest();
    StandinTest::TearDown();
}

QString AdminTest::SettingsFilePath()
{
    return GetConfigFilePath(QStringLiteral("LumdrakeSettingInfo.xml"));
}
