#include "StandinTest.h"

#include "QvTreePaths.h"
#include "cloud/CHttpsCommon.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/ForcedLogout.h"
#include "cloud/HttpsCommonGlobals.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/UpdatePaths.h"
#include "support/Sandbox.h"
#include "support/TestResets.h"

#include <mutex>

namespace {
// Every binary that talks to the stand-in keeps a signed-in user, may raise the sign-out notice
// and may change what the update servlets announce (one state per process): each test starts
// signed out, without a notice, and with the servlets' defaults.
const bool g_cloudStateResets = qvtest::ResetBeforeEachTest([] {
    g_CurUser = UserInfo();
    ResetForcedLogoutForTest();
    UpdateServletState& update = StandinUpdateState();
    const UpdateServletState defaults;
    std::lock_guard guard(update.lock);
    update.announcedVersion = defaults.announcedVersion;
    update.forced = defaults.forced;
    update.releaseNotes = defaults.releaseNotes;
    update.installer = defaults.installer;
    update.installerStatus = defaults.installerStatus;
    update.announcedExtraMb = defaults.announcedExtraMb;
    update.downloads = defaults.downloads;
});
} // namespace

std::unique_ptr<StandinServer> StandinTest::StartStandin(StandinOptions options)
{
    if (options.stateDir.empty())
        options.stateDir = qvtest::MakeTempFolder(QStringLiteral("standin")).toStdString();
    if (options.seedDir.empty())
        options.seedDir = QV_SOURCE_DIR "/standin/seed";
    auto server = std::make_unique<StandinServer>(options);
    std::string error;
    if (!server->Start(&error)) {
        ADD_FAILURE() << "stand-in did not start: " << error;
        return nullptr;
    }
    return server;
}

void StandinTest::SetServiceCrossYear(StandinServer& server, const char* monthDay)
{
    StandinOrgSettings& org = OrgSettings(server.State(), server.State().OrgId());
    std::lock_guard lock(org.mutex);
    org.invoiceSetups["checkCrossYear"] = monthDay;
}

void StandinTest::SetUp()
{
    InitHttpsCommonGlobals();
    ResetForcedLogoutForTest(); // process-wide: a notice of an earlier test must not leak in
    m_server = StartStandin();
    ASSERT_TRUE(m_server);
    CloudEndpoints endpoints = GetCloudEndpoints();
    endpoints.cloudBaseUrl = QString::fromStdString(m_server->HttpBaseUrl());
    endpoints.extraCaFile = QString::fromStdString(m_server->CaFile());
    SetCloudEndpoints(endpoints);
    // A busy test machine can take seconds for a TLS handshake; tests of the limits set their own.
    SetCloudTransferLimits({15000, 15, 30});
}

void StandinTest::TearDown()
{
    m_transferCheck.reset();
    if (m_server)
        m_server->Stop();
    ResetForcedLogoutForTest();
}

void StandinTest::UseHttps()
{
    CloudEndpoints endpoints = GetCloudEndpoints();
    endpoints.cloudBaseUrl = QString::fromStdString(m_server->HttpsBaseUrl());
    SetCloudEndpoints(endpoints);
}

UserInfo StandinTest::SignInAs(const QString& mobile)
{
    UserInfo user;
    QString msg;
    EXPECT_EQ(CHttpsCommon::LoginUser(mobile, QStringLiteral("demo1234"), user, msg), 0) << msg.toStdString();
    return user;
}

void StandinTest::RegisterOrganisation(const char* adminMobile)
{
    QString sid;
    QString msg;
    State().SetNextSmsCode("246810");
    ASSERT_EQ(CHttpsCommon::GetAdminMobileCode(adminMobile, sid, msg), 0) << msg.toStdString();
    ASSERT_EQ(CHttpsCommon::AdminRegister(QStringLiteral("另一家公司"), "91320000MA1OTHER0X", "", "", "", "",
                                          "", adminMobile, "246810", sid, QStringLiteral("陈总"), "demo1234",
                                          msg),
              0)
        << msg.toStdString();
}
