#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "standin/StandinState.h"

namespace {

// The stand-in decides every administration right by the program's role policy.
class StandinPolicyTest : public StandinTest {
protected:
    // A user of the demo organisation with any role text, who can sign in with "demo1234".
    QString AddUserWithRole(const std::string& role, const std::string& mobile)
    {
        // Written straight into the server state rather than sent through a client request, so any
        // role text, even an empty one, can be given.
        StandinUser user;
        user.name = "测试用户";
        user.mobile = mobile;
        user.password = "demo1234";
        user.userRole = role;
        user.orgId = 1001;
        user.orgName = State().OrgName();
        State().AddUser(user);
        return QString::fromStdString(mobile);
    }
    int UpdateCheckSettings()
    {
        QString message;
        // Changes the check settings of company 11 as the current user; only the return code
        // matters to the tests, and the message is dropped.
        return CHttpsCommon::UpdVerInvoiceSetups(0, 1, 11, g_CurUser.uid, 1, 1, 1, 1, 1, QString(), 1,
                                                 message);
    }
    int AddFinanceUser(const QString& mobile)
    {
        UserInfo user;
        user.orgId = 1001;
        user.userRole = QStringLiteral("财务权限");
        user.name = QStringLiteral("新会计");
        user.mobile = mobile;
        user.department = QStringLiteral("财务部");
        AddUserResult result;
        QString message;
        return CHttpsCommon::AddUser({user}, result, message);
    }
};

TEST_F(StandinPolicyTest, FinanceChangesSettingsButAddsNoUsers)
{
    g_CurUser = SignInAs(QString::fromLatin1(kFinance));
    EXPECT_EQ(UpdateCheckSettings(), 0);
    EXPECT_EQ(AddFinanceUser(QStringLiteral("13900000011")), -20002);
    QList<UserInfo> users;
    EXPECT_EQ(CHttpsCommon::GetUsers(QStringLiteral("1001"), QString(), QString(), 1, 20, users), 0);
    EXPECT_EQ(CHttpsCommon::DeleteUser(2), -20002); // an administrator
}

TEST_F(StandinPolicyTest, UnknownRolesAreRefusedEverywhere)
{
    // A single leading space is enough to make the administrator role unknown, and an empty role
    // is refused like any other.
    for (const std::string role : {"审计权限", " 管理员权限", ""}) {
        // The mobile ends in the role's UTF-8 byte length modulo 10, so each role gets its own
        // user: 12, 16 and 0 bytes give endings 2, 6 and 0.
        g_CurUser = SignInAs(AddUserWithRole(role, "1390000010" + std::to_string(role.size() % 10)));
        SCOPED_TRACE(role);
        EXPECT_EQ(UpdateCheckSettings(), -20002);
        QList<UserInfo> users;
        EXPECT_EQ(CHttpsCommon::GetUsers(QStringLiteral("1001"), QString(), QString(), 1, 20, users), -20002);
        EXPECT_EQ(CHttpsCommon::UpdGoodsBlacklist(g_CurUser.uid, 11, {"x"}), -20002);
    }
}

TEST_F(StandinPolicyTest, UserChangesFollowTheEntryTable)
{
    g_CurUser = SignInAs(QString::fromLatin1(kManager));
    EXPECT_EQ(AddFinanceUser(QStringLiteral("13900000021")), 0);
    UserInfo stored;
    QString message;
    UserInfo admin;
    ASSERT_EQ(CHttpsCommon::GetUserInfo(1, admin), 0);
    EXPECT_EQ(CHttpsCommon::UpdateUser(admin, stored, message), -20002); // the super administrator
    UserInfo finance;
    ASSERT_EQ(CHttpsCommon::GetUserInfo(3, finance), 0);
    finance.name = QStringLiteral("赵会计二");
    EXPECT_EQ(CHttpsCommon::UpdateUser(finance, stored, message), 0);
    finance.userRole = QStringLiteral("管理员权限"); // not offered to an administrator
    EXPECT_EQ(CHttpsCommon::UpdateUser(finance, stored, message), -20002);
    EXPECT_EQ(CHttpsCommon::DeleteUser(3), 0);
}

} // namespace
