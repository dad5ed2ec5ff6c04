#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "core/Conversions.h"
#include "standin/StandinWire.h"

namespace {

class UserRequestsTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        m_admin = SignInAs(QString::fromLatin1(kAdmin));
    }
    UserInfo NewUser(const char* mobile, QList<UserQuotaItem> quota = {})
    {
        UserInfo user;
        user.orgId = m_admin.orgId;
        user.name = QStringLiteral("钱\"小\"新");
        user.mobile = QString::fromLatin1(mobile);
        user.department = QStringLiteral("销售部");
        user.userRole = QStringLiteral("财务权限"); // a role the super administrator may add
        user.quota = quota;
        return user;
    }
    UserInfo m_admin;
};

TEST_F(UserRequestsTest, AddingSendsTheSortedObjectWithEscapedQuotaAndReportsRefusedUsers)
{
    AddUserResult result;
    QString message;
    const QList<UserQuotaItem> quota{{QStringLiteral("住宿标准/天"), "600"}, {"a\"b", "1"}};
    // kFinance is already a seeded user, so the second entry comes back refused while the call
    // itself returns 0.
    ASSERT_EQ(CHttpsCommon::AddUser({NewUser("13900000001", quota), NewUser(kFinance)}, result, message), 0);

    const auto request = Recorder().Last("/users/addUser");
    ASSERT_TRUE(request);
    // The obj field holds the whole request as JSON with its keys in sorted order, each quota as
    // an escaped JSON string, and a trailing newline.
    const std::string obj = request->Field("obj");
    EXPECT_EQ(obj.substr(0, 32), R"({"orgId":1001,"users":[{"departm)");
    EXPECT_NE(
        obj.find(
            R"(","email":"","mobile":"13900000001","name":"钱\"小\"新","quota":"{\"住宿标准/天\":\"600\",\"a\\\"b\":\"1\"}","userRole":"财务权限"})"),
        std::string::npos)
        << obj;
    // A user without a quota still sends an empty object string.
    EXPECT_NE(obj.find(R"("quota":"{}")"), std::string::npos);
    EXPECT_EQ(obj.back(), '\n');

    EXPECT_EQ(result.successSize, 1);
    EXPECT_EQ(result.errorSize, 1);
    ASSERT_EQ(result.errorUser.size(), 1);
    ASSERT_EQ(result.errorInfo.size(), 1);
    EXPECT_EQ(result.errorUser[0].mobile, kFinance);
    EXPECT_FALSE(result.errorUser[0].orgName.isEmpty());
    EXPECT_FALSE(result.errorInfo[0].isEmpty());
}

TEST_F(UserRequestsTest, AnEmptyListSendsNothingAndFails)
{
    AddUserResult result;
    QString message;
    EXPECT_EQ(CHttpsCommon::AddUser({}, result, message), -1);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(Recorder().Count("/users/addUser"), 0u);
}

TEST_F(UserRequestsTest, ListingReadsQuotaInNameOrderAndRefusesBadPagesWithoutARequest)
{
    QList<UserInfo> users;
    // Page 0, length 0 and a negative page are refused on the client, and so is an empty company
    // list; the recorder confirms that no request went out.
    for (const auto& [page, length] : {std::pair{0, 500}, {1, 0}, {-1, 10}})
        EXPECT_EQ(CHttpsCommon::GetUsers("1001", "", "", page, length, users), -1);
    EXPECT_EQ(CHttpsCommon::GetUsers("", "", "", 1, 500, users), -1);
    EXPECT_EQ(Recorder().Count("/users/getUsers"), 0u);

    // The entry the caller already held stays in front of the five fetched users.
    users.append(UserInfo());
    ASSERT_EQ(CHttpsCommon::GetUsers("1001", "", "", 1, 500, users), 0);
    ASSERT_EQ(users.size(), 6); // appended after the caller's entry
    const UserInfo& boss = users[1];
    EXPECT_EQ(boss.mobile, kAdmin);
    ASSERT_EQ(boss.quota.size(), 2);
    // By GBK bytes "差" (B2EE) sorts before "住" (D7A1), unlike their Unicode order.
    EXPECT_EQ(boss.quota[0].key, QStringLiteral("差旅补贴/天"));
    EXPECT_EQ(boss.quota[0].value, "200");
    EXPECT_EQ(boss.quota[1].key, QStringLiteral("住宿标准/天"));
    EXPECT_TRUE(boss.department.isEmpty()); // not read from the list
    EXPECT_TRUE(users[2].email.isEmpty());  // null e-mail leaves it as it was
}

TEST_F(UserRequestsTest, UpdatingReadsBackTheStoredUserButNotItsDepartmentOrQuota)
{
    UserInfo user;
    // User 4 is a seeded employee of the demo organisation.
    ASSERT_EQ(CHttpsCommon::GetUserInfo(4, user), 0);
    EXPECT_EQ(user.name, QStringLiteral("孙员工"));
    user.email = "sun@demo.example";
    user.quota = {{QStringLiteral("差旅补贴/天"), "150"}};
    user.userRole = QStringLiteral("财务权限"); // the roles the super administrator may give
    UserInfo stored;
    // The department is preset to show that UpdateUser leaves it as it was; the quota comes back
    // empty even though one was sent.
    stored.department = "kept";
    QString message;
    ASSERT_EQ(CHttpsCommon::UpdateUser(user, stored, message), 0);
    EXPECT_EQ(stored.uid, 4);
    EXPECT_EQ(stored.email, "sun@demo.example");
    EXPECT_EQ(stored.department, "kept");
    EXPECT_TRUE(stored.quota.isEmpty());
    // The sixth form field carries the quota JSON exactly as sent.
    EXPECT_EQ(DecodeWireText(Recorder().Last("/users/updateUser")->rawForm[5].second),
              QStringLiteral(R"({"差旅补贴/天":"150"})").toStdString());
}

TEST_F(UserRequestsTest, QuotaNamesAndDepartments)
{
    // The stale entry shows that the list is replaced rather than appended to.
    QStringList names{"stale"};
    QString message;
    ASSERT_EQ(CHttpsCommon::GetQuotakey(1001, names, message), 0);
    EXPECT_EQ(names, (QStringList{QStringLiteral("差旅补贴/天"), QStringLiteral("住宿标准/天"),
                                  QStringLiteral("交通补贴/月")}));

    const QList<DepartmentInfo> departments = CHttpsCommon::GetDepartments(1001);
    ASSERT_EQ(departments.size(), 3);
    EXPECT_EQ(departments[1].depId, 2);
    EXPECT_EQ(departments[1].department, QStringLiteral("财务部"));

    // A reply that is not JSON makes GetQuotakey return -1.
    Standin().Faults().Set("/users/getQuotakey", {StandinFault::Kind::NonJson});
    EXPECT_EQ(CHttpsCommon::GetQuotakey(1001, names, message), -1);
    EXPECT_TRUE(names.isEmpty()); // emptied even when the request fails
}

TEST_F(UserRequestsTest, TheStandInRefusesUserManagementToEmployees)
{
    SignInAs(QString::fromLatin1(kEmployee));
    AddUserResult result;
    QString message;
    // Both the refusal code and the server's message reach the caller.
    EXPECT_EQ(CHttpsCommon::AddUser({NewUser("13900000009")}, result, message), -20002);
    EXPECT_EQ(message, QStringLiteral("该设置项无权限访问"));
    EXPECT_EQ(CHttpsCommon::DeleteUser(3), -20002);
    QList<UserInfo> users;
    EXPECT_EQ(CHttpsCommon::GetUsers("1001", "", "", 1, 500, users), -20002);
    // A refused listing adds nothing to the list.
    EXPECT_TRUE(users.isEmpty());
}

} // namespace

TEST_F(UserRequestsTest, UsersBelongToCompaniesOfTheOrganisationAndNewDepartmentsAreMade)
{
    AddUserResult result;
    QString message;
    // The user is added under company 1002 with a department name, and afterwards that department
    // is the only one 1002 lists.
    UserInfo user = NewUser("13900000031");
    user.orgId = 1002;
    user.department = QStringLiteral("研发部");
    ASSERT_EQ(CHttpsCommon::AddUser({user}, result, message), 0);
    QList<DepartmentInfo> nanjing = CHttpsCommon::GetDepartments(1002);
    ASSERT_EQ(nanjing.size(), 1);
    EXPECT_EQ(nanjing[0].department, QStringLiteral("研发部"));

    // Users of the listed companies only; a company of no organisation of the caller is refused.
    QList<UserInfo> users;
    // Company ids are sent as a comma-terminated list.
    ASSERT_EQ(CHttpsCommon::GetUsers("1002,", "", "", 1, 500, users), 0);
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].depId, nanjing[0].depId);
    users.clear();
    ASSERT_EQ(CHttpsCommon::GetUsers("1001,1002,", "", "", 1, 500, users), 0);
    // Both companies together give the five demo users plus the one just added.
    EXPECT_EQ(users.size(), 6);
    // A single company id outside the caller's organisation fails the whole listing.
    EXPECT_NE(CHttpsCommon::GetUsers("1001,9999,", "", "", 1, 500, users), 0);

    // A change moves the user into another company and its department of that name.
    UserInfo moved = users.last();
    moved.orgId = 1001;
    moved.department = QStringLiteral("销售部");
    UserInfo stored;
    ASSERT_EQ(CHttpsCommon::UpdateUser(moved, stored, message), 0);
    EXPECT_EQ(stored.orgId, 1001);
    // The user is placed in 1001's department of that name, with id 3.
    EXPECT_EQ(stored.depId, 3);
    moved.orgId = 9999;
    EXPECT_NE(CHttpsCommon::UpdateUser(moved, stored, message), 0);
}
