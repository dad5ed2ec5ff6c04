#include "FixedAnswer.h"
#include "StandinTest.h"
#include "support/OffTheUiThread.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/CloudSession.h"
#include "cloud/ForcedLogout.h"
#include "core/Conversions.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "support/Sandbox.h"

namespace {

class SignInTest : public StandinTest {
protected:
    // Returns a reference into the global settings, so tests can seed stored keys before signing
    // in and inspect them afterwards.
    static QList<LoginKeyInfo>& Keys() { return g_SystemSetting.loginSetting.g_vecLoginKeys; }
    std::string SentKey() { return Recorder().Last("/users/login")->form.at("key"); }
};

} // namespace

TEST_F(SignInTest, SignsInStoresTheTokenAndRenewsTheLoginKey)
{
    UserInfo user;
    QString msg;
    ASSERT_EQ(CHttpsCommon::LoginUser(kFinance, "demo1234", user, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("成功"));
    EXPECT_EQ(user.uid, 3);
    EXPECT_EQ(user.name, QStringLiteral("赵会计"));
    EXPECT_EQ(user.userRole, QStringLiteral("财务权限"));
    EXPECT_EQ(user.orgId, 1001);
    EXPECT_EQ(user.email, QStringLiteral("finance@example.com"));
    // With no stored key for the account, the first sign-in sends an empty key.
    EXPECT_EQ(SentKey(), "");
    const QString token = g_SystemSetting.g_strAccessToken;
    ASSERT_EQ(State().UserByToken(token.toStdString())->uid, 3);
    const std::string firstKey = State().LoginKey(kFinance);
    ASSERT_EQ(Keys().size(), 1);
    EXPECT_EQ(Keys()[0].Key.toStdString(), firstKey);

    ASSERT_EQ(CHttpsCommon::LoginUser(kFinance, "demo1234", user, msg), 0);
    EXPECT_EQ(SentKey(), firstKey);
    EXPECT_NE(Keys()[0].Key.toStdString(), firstKey);
    // The current token still passes CheckLogin, and the forced-logout flag stays down.
    EXPECT_EQ(CHttpsCommon::CheckLogin(), 0);
    EXPECT_FALSE(g_bForcedLogout);
}

TEST_F(SignInTest, SendsTheLaterOfTwoKeysAndRenewsBoth)
{
    // Two entries for the administrator around one for another account: the later entry, "k2", is
    // the one sent.
    Keys() = {{kAdmin, "k1"}, {kFinance, "other"}, {kAdmin, "k2"}};
    SignInAs(kAdmin);
    EXPECT_EQ(SentKey(), "k2");
    const QString fresh = QString::fromStdString(State().LoginKey(kAdmin));
    // After sign-in both administrator entries hold the new key, while the other account's entry
    // is left alone.
    EXPECT_EQ(Keys()[0].Key, fresh);
    EXPECT_EQ(Keys()[1].Key, QStringLiteral("other"));
    EXPECT_EQ(Keys()[2].Key, fresh);
}

TEST_F(SignInTest, AWrongPasswordChangesNothing)
{
    // Published so the check below proves that the failed sign-in left the stored token untouched.
    g_SystemSetting.g_strAccessToken = QStringLiteral("earlier");
    PublishSystemSetting();
    UserInfo user;
    user.name = QStringLiteral("unchanged");
    QString msg;
    // The server's own code, 10001, and its message are handed back as they are.
    EXPECT_EQ(CHttpsCommon::LoginUser(kFinance, "wrong", user, msg), 10001);
    EXPECT_EQ(msg, QStringLiteral("账号或密码错误"));
    EXPECT_EQ(user.name, QStringLiteral("unchanged"));
    EXPECT_EQ(g_SystemSetting.g_strAccessToken, QStringLiteral("earlier"));
    EXPECT_TRUE(Keys().isEmpty());
}

TEST(SignIn, OnlyACompleteSuccessfulAnswerSignsIn)
{
    // The user object spliced into the cases that need a complete user.
    const std::string user = R"("user":{"uid":7,"mobile":"13800000007","loginKey":"K"})";
    const struct {
        const char* what;
        std::string answer;
        int code;
        const char* msg;
    } cases[] = {
        {"other message", R"({"code":0,"msg":"成功了","data":{"accessToken":"T",)" + user + "}}", -1,
         "成功了"},
        {"no token", R"({"code":0,"msg":"成功","data":{)" + user + "}}", -1, "成功"},
        {"no uid", R"({"code":0,"msg":"成功","data":{"accessToken":"T","user":{"mobile":"1"}}})", -1, "成功"},
        {"no code", R"({"msg":"成功","data":{"accessToken":"T",)" + user + "}}", -1, "成功"},
        {"server failure", R"({"code":500,"msg":"系统繁忙"})", 500, "系统繁忙"},
        {"not JSON", "<html>busy</html>", -1, "kept"},
    };
    for (const auto& c : cases) {
        // Scoped to the loop body, so each case gets its own fixed server, which is gone before
        // the next case.
        FixedAnswer server(c.answer);
        UserInfo out;
        // Pre-set to "kept", so the non-JSON case shows that the message is left alone when the
        // reply cannot be parsed.
        QString msg = QStringLiteral("kept");
        EXPECT_EQ(CHttpsCommon::LoginUser("13800000007", "pw", out, msg), c.code) << c.what;
        EXPECT_EQ(msg, QString::fromUtf8(c.msg)) << c.what;
        EXPECT_EQ(out.uid, 0) << c.what;
        EXPECT_TRUE(g_SystemSetting.g_strAccessToken.isEmpty()) << c.what;
        EXPECT_TRUE(g_SystemSetting.loginSetting.g_vecLoginKeys.isEmpty()) << c.what;
    }
}

TEST(SignIn, OptionalMembersAndTheAnswersMobile)
{
    // A null email leaves the caller's earlier value, an empty payee clears it, and a present
    // accountNo is copied.
    FixedAnswer server(R"({"code":0,"msg":"成功","data":{"accessToken":"T","user":{"uid":7,
        "mobile":"13900000009","loginKey":"K","email":null,"payee":"","accountNo":"123"}}})");
    UserInfo user;
    user.email = QStringLiteral("kept@x");
    user.payee = QStringLiteral("old");
    QString msg;
    ASSERT_EQ(CHttpsCommon::LoginUser("13800000007", "pw", user, msg), 0);
    EXPECT_EQ(user.email, QStringLiteral("kept@x"));
    EXPECT_EQ(user.payee, QString());
    EXPECT_EQ(user.accountNo, QStringLiteral("123"));
    EXPECT_EQ(g_SystemSetting.g_strAccessToken, QStringLiteral("T"));
    ASSERT_EQ(g_SystemSetting.loginSetting.g_vecLoginKeys.size(), 1);
    // The stored key is filed under the mobile from the answer, 13900000009, not the mobile used
    // to sign in.
    EXPECT_EQ(g_SystemSetting.loginSetting.g_vecLoginKeys[0].Mobile, QStringLiteral("13900000009"));
}

TEST_F(SignInTest, LogoutEndsTheSessionAtTheServer)
{
    const UserInfo user = SignInAs(kEmployee);
    EXPECT_EQ(CHttpsCommon::LogoutUser(user.uid), 0);
    // The logout form names the signed-in user's uid, 4 for the employee.
    EXPECT_EQ(Recorder().Last("/users/logout")->form.at("uid"), "4");
    // After logout the token is refused with -90017, and CheckLogin raises g_bForcedLogout.
    EXPECT_EQ(CHttpsCommon::CheckLogin(), -90017);
    EXPECT_TRUE(g_bForcedLogout);
}

TEST_F(SignInTest, LogoutEndsOnlyItsOwnSessionOfTheAccount)
{
    // The same account signed in on two computers: one signing out leaves the other signed in.
    const UserInfo user = SignInAs(kAdmin);
    // The first session's token is kept aside before the second sign-in replaces the stored one.
    const QString first = CloudAccessToken();
    SignInAs(kAdmin);
    EXPECT_EQ(CHttpsCommon::LogoutUser(user.uid), 0);
    EXPECT_EQ(CHttpsCommon::CheckLogin(), -90017);
    // Lowered so the check below can show that the first token's CheckLogin does not raise it
    // again.
    g_bForcedLogout = false;
    SetCloudAccessToken(first);
    EXPECT_EQ(CHttpsCommon::CheckLogin(), 0);
    EXPECT_FALSE(g_bForcedLogout);
}

TEST_F(SignInTest, ChangesThePassword)
{
    SignInAs(kManager);
    // The wrong old password is refused; only the correct one changes the password, and the new
    // one then signs in.
    EXPECT_NE(CHttpsCommon::ChangePwd(kManager, "bad", "n3w"), 0);
    EXPECT_EQ(CHttpsCommon::ChangePwd(kManager, "demo1234", "n3w"), 0);
    UserInfo user;
    QString msg;
    EXPECT_EQ(CHttpsCommon::LoginUser(kManager, "n3w", user, msg), 0);
}

TEST_F(SignInTest, ServerTimeMarksTheMiddleOfTheRequest)
{
    State().SetFixedTimeMs(1700000000123);
    // The first counter reading is taken before the request and the second after it.
    qint64 readings[] = {1000, 1301};
    int next = 0;
    // The index is capped at 1, so any read after the second returns 1301 again.
    SetServerClockCounterForTest([&] { return readings[std::min(next++, 1)]; });
    QString text;
    qint64 mark = 0;
    EXPECT_EQ(CHttpsCommon::GetServerTime(text, mark), 0);
    // The hook is removed straight after the call, so later code reads the real counter.
    SetServerClockCounterForTest(nullptr);
    EXPECT_EQ(text, QStringLiteral("1700000000123"));
    // The mark is the midpoint of the two readings: (1000 + 1301) / 2 = 2301 / 2 = 1150 in integer
    // arithmetic.
    EXPECT_EQ(mark, 1150);
    // The time request goes out with an empty body.
    EXPECT_EQ(Recorder().Last("/common/getTime")->body, "");
}

TEST_F(SignInTest, TheServerClockFollowsTheStandin)
{
    ResetServerClockForTest();
    State().SetFixedTimeMs(1900000000999);
    qint64 counter = 500;
    SetServerClockCounterForTest([&] { return counter; });
    // The first, fetching read runs through OffTheUiThread. It gives 1900000000999 ms truncated to
    // whole seconds.
    EXPECT_EQ(qvtest::OffTheUiThread(&GetServerTimeSeconds), 1900000000);
    counter += 2000;
    // Moving the counter on by 2000 moves the clock on by 2 s: 999 + 2000 = 2999 ms past
    // 1900000000 s. No second request is made.
    EXPECT_EQ(GetServerTimeSeconds(), 1900000002);
    EXPECT_EQ(Recorder().Count("/common/getTime"), 1u);
    SetServerClockCounterForTest(nullptr);
}

TEST_F(SignInTest, TheRequestTraceNeverHoldsTheSessionSecrets)
{
    // Turns the trace on and publishes the change before the sign-in that should be traced.
    g_SystemSetting.IsWriteLog = 1;
    PublishSystemSetting();
    SignInAs(kAdmin);
    const QByteArray raw = qvtest::ReadFile(GetLogFilePath());
    // Skips the first two bytes of the file and reads the rest as UTF-16 code units.
    const QString log =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    EXPECT_TRUE(log.contains(QStringLiteral("YantoroAPIDataRead_UTF8ToUni：")));
    // The trace does record the reply (the read marker and the user's name), which makes the
    // absence checks below meaningful.
    EXPECT_TRUE(log.contains(QStringLiteral("王总")));
    EXPECT_FALSE(log.contains(g_SystemSetting.g_strAccessToken));
    EXPECT_FALSE(log.contains(QString::fromStdString(State().LoginKey(kAdmin))));
    EXPECT_FALSE(log.contains(QStringLiteral("demo1234")));
}

TEST_F(SignInTest, TheRegistrationCodesSessionIdStaysOutOfTheTrace)
{
    g_SystemSetting.IsWriteLog = 1;
    PublishSystemSetting();
    QString sid;
    QString msg;
    ASSERT_EQ(CHttpsCommon::GetAdminMobileCode("13900000077", sid, msg), 0);
    ASSERT_FALSE(sid.isEmpty());
    const QByteArray raw = qvtest::ReadFile(GetLogFilePath());
    const QString log =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    // The session id in the reply data is written to the trace as "***".
    EXPECT_TRUE(log.contains(QStringLiteral("\"data\":\"***\"")));
    EXPECT_FALSE(log.contains(sid));
}
