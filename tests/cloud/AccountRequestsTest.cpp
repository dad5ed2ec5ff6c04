#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"

namespace {
class AccountRequestsTest : public StandinTest {
protected:
    // Fails the calling test through EXPECT, yet still returns the flag, so the caller goes on.
    QString RequestCode(const char* mobile, const char* tmpl)
    {
        QString msg;
        QString flag;
        EXPECT_EQ(CHttpsCommon::GetMobileCode(mobile, tmpl, msg, flag), 0);
        EXPECT_EQ(msg, QStringLiteral("成功"));
        EXPECT_FALSE(flag.isEmpty());
        return flag;
    }
};
} // namespace

// A seven-digit number is refused before any code is issued, and the flag keeps its prior value.
TEST_F(AccountRequestsTest, AMalformedMobileGetsNoCode)
{
    QString msg;
    QString flag = QStringLiteral("kept");
    EXPECT_NE(CHttpsCommon::GetMobileCode("1380000", "1", msg, flag), 0);
    EXPECT_EQ(msg, QStringLiteral("手机号格式不正确"));
    EXPECT_EQ(flag, QStringLiteral("kept"));
}

TEST_F(AccountRequestsTest, RegistersAnInvitedUserWithAnSmsCode)
{
    const QString sid = RequestCode(kInvited, "1");
    EXPECT_EQ(Recorder().Last("/users/getMobileCode")->form.at("tmpl"), "1");
    QString name, email = QStringLiteral("kept"), orgName, msg;
    // A wrong code fails; a fresh code and sid are then requested before the right code is tried.
    EXPECT_NE(CHttpsCommon::CheckCode(kInvited, "wrong", sid, name, email, orgName, msg), 0);
    EXPECT_EQ(msg, QStringLiteral("验证码错误"));

    const QString sid2 = RequestCode(kInvited, "1");
    const QString code = QString::fromStdString(State().LastSmsCode(kInvited));
    msg.clear();
    ASSERT_EQ(CHttpsCommon::CheckCode(kInvited, code, sid2, name, email, orgName, msg), 0);
    EXPECT_EQ(name, QStringLiteral("周新人"));
    EXPECT_EQ(orgName, QStringLiteral("演示科技有限公司"));
    EXPECT_EQ(email, QStringLiteral("kept")); // the service holds no e-mail: null
    EXPECT_TRUE(msg.isEmpty());

    ASSERT_EQ(CHttpsCommon::RegisterUser(kInvited, "s3cret", "new@x", msg), 0);
    // After one registration a second one fails, so the verified number is consumed by the first.
    EXPECT_NE(CHttpsCommon::RegisterUser(kInvited, "again", "", msg), 0);
    EXPECT_EQ(msg, QStringLiteral("请先验证手机号"));
    UserInfo user;
    EXPECT_EQ(CHttpsCommon::LoginUser(kInvited, "s3cret", user, msg), 0);
    EXPECT_EQ(user.email, QStringLiteral("new@x"));
}

TEST_F(AccountRequestsTest, ResetsThePasswordWithTheCodeAsTypedAndTheSidOfThatRequest)
{
    // A leading zero shows that the code travels as typed text and not as a number.
    State().SetNextSmsCode("012345");
    const QString sid = RequestCode(kEmployee, "2");
    EXPECT_EQ(CHttpsCommon::ForgetPass("012345", kEmployee, "fresh", sid), 0);
    const StandinRequest reset = *Recorder().Last("/users/forgetpass");
    EXPECT_EQ(reset.form.at("code"), "012345");
    EXPECT_EQ(reset.form.at("sid"), sid.toStdString());
    // The sid goes both in the form and as a sid cookie; the login below carries no cookie.
    EXPECT_EQ(reset.Header("cookie"), "sid=" + sid.toStdString());

    UserInfo user;
    QString msg;
    EXPECT_EQ(CHttpsCommon::LoginUser(kEmployee, "fresh", user, msg), 0);
    EXPECT_FALSE(Recorder().Last("/users/login")->HasHeader("cookie"));
    EXPECT_NE(CHttpsCommon::ForgetPass("012345", kEmployee, "again", sid), 0); // a code is used once
}

TEST_F(AccountRequestsTest, UpdatesOnlyTheSignedInUsersOwnDetails)
{
    g_CurUser = SignInAs(kEmployee);
    QString msg;
    ASSERT_EQ(CHttpsCommon::UpdateOneInfo("4", "建设银行", "6217", "孙员工", "sun@x", msg), 0);
    EXPECT_EQ(g_CurUser.openingBank, QStringLiteral("建设银行"));
    EXPECT_EQ(g_CurUser.accountNo, QStringLiteral("6217"));
    EXPECT_EQ(g_CurUser.payee, QStringLiteral("孙员工"));
    EXPECT_EQ(g_CurUser.email, QStringLiteral("sun@x"));
    EXPECT_EQ(State().UserByUid(4)->openingBank, "建设银行");

    // Another uid is refused, and g_CurUser keeps the earlier values.
    EXPECT_NE(CHttpsCommon::UpdateOneInfo("1", "x", "x", "x", "x", msg), 0);
    EXPECT_EQ(msg, QStringLiteral("只能修改本人信息"));
    EXPECT_EQ(g_CurUser.openingBank, QStringLiteral("建设银行"));
}
