#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "core/config/SystemSettingInfo.h"
#include "standin/StandinState.h"

#include <functional>

namespace {

// Mobile of the super administrator of the organisation that a test registers.
constexpr const char* kOtherAdmin = "13900000099";

class StandinRightsTest : public StandinTest {
protected:
    void TearDown() override
    {
        // SelInvoiceSetups fills g_SystemSetting; resetting and publishing it keeps those values
        // out of the next test.
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        StandinTest::TearDown();
    }

    // The super administrator of a newly registered organisation, registered as the client does.
    UserInfo RegisterOtherOrganisation()
    {
        RegisterOrganisation(kOtherAdmin);
        return SignInAs(QString::fromLatin1(kOtherAdmin));
    }

    // Takes the organisation id as a parameter, so a test can name a company other than the
    // caller's.
    static UserInfo NewUser(const char* mobile, const char* role, int orgId)
    {
        UserInfo user;
        user.orgId = orgId;
        user.name = QStringLiteral("新同事");
        user.mobile = QString::fromLatin1(mobile);
        user.department = QStringLiteral("销售部");
        user.userRole = QString::fromUtf8(role);
        return user;
    }

    // 0 when the service added the user.
    static int Add(const char* mobile, const char* role)
    {
        AddUserResult result;
        QString message;
        CHttpsCommon::AddUser({NewUser(mobile, role, 1001)}, result, message);
        // Judged by successSize rather than by the return code, because AddUser can return 0 while
        // still refusing the one user it was given.
        return result.successSize == 1 ? 0 : -1;
    }

    // Fetches the stored user first, so that only the role differs in the change. If the fetch
    // fails, for example for a user of another organisation, the result is -1 and no change is
    // sent.
    static int Update(int uid, const char* role)
    {
        UserInfo user;
        if (CHttpsCommon::GetUserInfo(uid, user) != 0)
            return -1;
        user.userRole = QString::fromUtf8(role);
        UserInfo stored;
        QString message;
        return CHttpsCommon::UpdateUser(user, stored, message);
    }
};

TEST_F(StandinRightsTest, AnAdministratorOfAnotherOrganisationReachesNothingOfTheDemo)
{
    const UserInfo other = RegisterOtherOrganisation();
    ASSERT_GT(other.uid, 0);
    EXPECT_NE(other.orgId, 1001);
    EXPECT_NE(other.orgId, 1002); // never a seeded company's id

    // Asked about the demo id 1001, the service answers with the caller's own company only, so the
    // demo's companies stay hidden.
    const QList<CompanyInfo> companies = CHttpsCommon::SelOrgSetups(1001, other.uid);
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies[0].orgId, other.orgId);

    QString message;
    // Deleting the demo's company 11 fails, while the blacklist update on 11 still returns 0; the
    // checks further down show that the entry never reached the demo's settings.
    EXPECT_NE(CHttpsCommon::DelOrgSetups(message, other.uid, 1001, 11), 0);
    EXPECT_EQ(CHttpsCommon::UpdOrgBlacklist(other.uid, 11, {QStringLiteral("恶意")}), 0);
    UserInfo demoUser;
    EXPECT_NE(CHttpsCommon::GetUserInfo(3, demoUser), 0);
    EXPECT_NE(Update(3, "财务权限"), 0);
    EXPECT_NE(CHttpsCommon::DeleteUser(4), 0);

    // The demo's company in the body is refused like a wrong id; the caller's own is taken.
    AddUserResult result;
    EXPECT_NE(CHttpsCommon::AddUser({NewUser("13900000011", "财务权限", 1001)}, result, message), 0);
    EXPECT_FALSE(State().UserByMobile("13900000011"));
    ASSERT_EQ(CHttpsCommon::AddUser({NewUser("13900000011", "财务权限", other.orgId)}, result, message), 0);
    EXPECT_EQ(result.successSize, 1);
    EXPECT_EQ(State().UserByMobile("13900000011")->orgId, other.orgId);

    // The demo's own settings and users are untouched.
    SignInAs(QString::fromLatin1(kAdmin));
    ASSERT_EQ(CHttpsCommon::SelInvoiceSetups(1001), 0);
    EXPECT_FALSE(g_SystemSetting.invoiceSetups.orgBlacklist.contains(QStringLiteral("恶意")));
    // The demo's super administrator (uid 1) still sees both of its companies.
    EXPECT_EQ(CHttpsCommon::SelOrgSetups(1001, 1).size(), 2);
    EXPECT_FALSE(State().UserByUid(4)->deleted);
    QList<UserInfo> users;
    ASSERT_EQ(CHttpsCommon::GetUsers("1001", "", "", 1, 500, users), 0);
    // These are the five seeded demo users, since the user added above went to the other
    // organisation.
    EXPECT_EQ(users.size(), 5);
}

TEST_F(StandinRightsTest, TheUserRoleTableHoldsOnTheServer)
{
    struct Case {
        const char* rule;
        const char* caller;
        std::function<int()> act;
        bool allowed;
    };
    const Case cases[] = {
        {"an administrator adds finance users", kManager, [] { return Add("13900000021", "财务权限"); },
         true},
        {"an administrator adds no administrator", kManager, [] { return Add("13900000022", "管理员权限"); },
         false},
        {"nobody adds a super administrator", kAdmin, [] { return Add("13900000023", "超级管理员权限"); },
         false},
        {"an administrator does not delete the super administrator", kManager,
         [] { return CHttpsCommon::DeleteUser(1); }, false},
        {"an administrator deletes finance users", kManager, [] { return CHttpsCommon::DeleteUser(3); },
         true},
        {"an administrator does not change the super administrator", kManager,
         [] { return Update(1, "超级管理员权限"); }, false},
        {"an administrator does not promote finance", kManager, [] { return Update(3, "管理员权限"); },
         false},
        {"an administrator changes finance users", kManager, [] { return Update(3, "财务权限"); }, true},
        {"nobody changes their own role", kManager, [] { return Update(2, "财务权限"); }, false},
        {"the super administrator does not demote itself", kAdmin, [] { return Update(1, "管理员权限"); },
         false},
        {"the super administrator changes an administrator", kAdmin, [] { return Update(2, "财务权限"); },
         true},
        {"a role outside the four is refused", kAdmin, [] { return Update(3, "审计权限"); }, false},
        {"finance deletes no administrator", kFinance, [] { return CHttpsCommon::DeleteUser(2); }, false},
        {"finance deletes an employee", kFinance, [] { return CHttpsCommon::DeleteUser(4); }, true},
    };
    for (const Case& c : cases) {
        StandinTest::TearDown();
        StandinTest::SetUp();
        SignInAs(QString::fromLatin1(c.caller));
        // Only whether act returned 0 is compared, so any nonzero code counts as a refusal.
        EXPECT_EQ(c.act() == 0, c.allowed) << c.rule;
    }
}

TEST_F(StandinRightsTest, ADeletedUserCannotSignInAndFailsLikeAWrongPassword)
{
    SignInAs(QString::fromLatin1(kAdmin));
    ASSERT_EQ(CHttpsCommon::DeleteUser(3), 0);

    UserInfo user;
    QString deletedMsg;
    QString unknownMsg;
    const int deleted = CHttpsCommon::LoginUser(kFinance, QStringLiteral("demo1234"), user, deletedMsg);
    const int unknown = CHttpsCommon::LoginUser("13912345678", QStringLiteral("demo1234"), user, unknownMsg);
    EXPECT_NE(deleted, 0);
    // Equal codes and equal messages mean the sign-in answer cannot tell a deleted account from an
    // unknown number.
    EXPECT_EQ(deleted, unknown);
    EXPECT_EQ(deletedMsg, unknownMsg);
}

} // namespace
