/*
 * Shared fixture for the user page tests. SetUp loads the organisation's companies and departments
 * into g_SystemSetting on the test thread, as start-up does. TearDown clears the overrides tests
 * may set before the base teardown runs. The helpers open a sized, laid-out page and read back
 * recorded request fields and list columns.
 */
#include "UserManageTest.h"

#include "admin/users/OrgDirectory.h"
#include "cloud/InternetState.h"
#include "cloud/requests/CSettingsRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/ScreenHooks.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/StandinState.h"

#include <QCoreApplication>

void UserManageTest::SetUp()
{
    AdminTest::SetUp();
    FromTestThread([] {
        g_SystemSetting.vecCompany = CSettingsRequests::SelOrgSetups(g_CurUser.orgId, g_CurUser.uid);
        RefetchDepartments(qApp);
    });
}

void UserManageTest::TearDown()
{
    SetInternetConnectedOverride(std::nullopt);
    SetMobileChangeConfirmer(nullptr);
    SetActiveDocumentOverride(nullptr);
    AdminTest::TearDown();
}

void UserManageTest::SignInAsUser(const char* mobile)
{
    // The sign-in runs on the test thread, and its returned user becomes g_CurUser.
    g_CurUser = FromTestThread([this, mobile] { return SignInAs(QString::fromLatin1(mobile)); });
}

std::unique_ptr<CViewUserManage> UserManageTest::OpenPage()
{
    auto page = std::make_unique<CViewUserManage>();
    page->resize(1000, 700);
    // The dialog init comes before the layout, so controls exist before they are placed.
    page->OnInitDialog();
    page->LayoutControls();
    return page;
}

std::string UserManageTest::LastField(const std::string& path, const std::string& field)
{
    const auto request = Recorder().Last(path);
    return request ? request->Field(field) : std::string("<none>");
}

QStringList UserManageTest::RowRoles(const CViewUserManage& page)
{
    QStringList roles;
    for (int row = 0; row < page.UserList()->GetItemCount(); ++row)
        roles << page.UserList()->GetItemText(row, 0);
    return roles;
}
