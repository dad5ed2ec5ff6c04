/*
 * Drives the activation, password reset, password change and personal information dialogs against
 * the AccountTest service state. Each test checks both the validation messages and what reaches
 * the service. Controls are found by object names equal to their numeric IDs. RunsWhileHeld holds
 * one request path, checks the dialog in that held state, then releases the answer. Recorder
 * counts and inspects sent requests, and State seeds SMS codes, forced codes and users.
 */
#include "AccountTestSupport.h"
#include "HeldAnswer.h"

#include "cloud/UserInfo.h"
#include "core/CodeTables.h"
#include "shell/WindowMessages.h"
#include "shell/account/CCDlgUserInfo.h"
#include "shell/account/CDlgLoginForgetPWD.h"
#include "shell/account/CDlgLoginRegisterUser.h"
#include "shell/account/CDlgToobarChangePWD.h"
#include "support/MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using shelltest::AccountTest;
using shelltest::ClickButton;
using shelltest::RunsWhileHeld;
using shelltest::TypeInto;

namespace {

using Activation = CDlgLoginRegisterUser;
using Reset = CDlgLoginForgetPWD;
using ChangePwd = CDlgToobarChangePWD;

class AccountDialogs : public AccountTest {
protected:
    // Reads the password the service state holds for a mobile, showing whether a submit really
    // changed it.
    std::string Password(const char* mobile) { return State().UserByMobile(mobile)->password; }
};

// A main window stand-in that counts restart requests.
class RestartReceiver : public QWidget {
public:
    // Counts each WM_RESTART_APP event; the event still goes on to QWidget::event.
    int restarts = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == WM_RESTART_APP)
            ++restarts;
        return QWidget::event(e);
    }
};

// Turns the control ID into its object name to find the line edit.
QString FieldText(QWidget& dialog, int id)
{
    return dialog.findChild<QLineEdit*>(QString::number(id))->text();
}

} // namespace

TEST_F(AccountDialogs, ActivationChecksTheCodeThenSetsThePassword)
{
    // Seeds the code the service will accept for the next SMS request.
    State().SetNextSmsCode("12345");
    Activation dialog;
    QWidget* getCode = dialog.findChild<QWidget*>("1120");
    TypeInto(dialog, Activation::IDC_MOBILE, QString::fromLatin1(kInvited));
    // Each request waits off the UI thread; its answer lands once it came.
    EXPECT_TRUE(RunsWhileHeld(
        Faults(), "/users/getMobileCode", [&] { ClickButton(dialog, Activation::IDC_GETCODE); },
        [&] {
            EXPECT_TRUE(getCode->isEnabled());
            EXPECT_TRUE(dialog.m_strSid.isEmpty());
        }));
    ASSERT_EQ(Recorder().Count("/users/getMobileCode"), 1u);
    // tmpl 1 marks the activation request; the reset dialog sends 2.
    EXPECT_EQ(Recorder().Last("/users/getMobileCode")->Field("tmpl"), "1");
    // Once the answer lands, the button is disabled for the countdown and the session id is
    // stored.
    EXPECT_FALSE(getCode->isEnabled());
    EXPECT_FALSE(dialog.m_strSid.isEmpty());

    // Six characters with a blank inside start the check, which sends the digits alone.
    EXPECT_TRUE(RunsWhileHeld(
        Faults(), "/users/checkCode",
        [&] { TypeInto(dialog, Activation::IDC_CODE, QStringLiteral("123 45")); },
        [&] { EXPECT_TRUE(FieldText(dialog, Activation::IDC_NAME).isEmpty()); }));
    ASSERT_EQ(Recorder().Count("/users/checkCode"), 1u);
    EXPECT_EQ(Recorder().Last("/users/checkCode")->Field("code"), "12345");
    // A passed check fills in the invited user's name and organisation.
    EXPECT_EQ(FieldText(dialog, Activation::IDC_NAME), "周新人");
    EXPECT_FALSE(FieldText(dialog, Activation::IDC_ORGNAME).isEmpty());

    TypeInto(dialog, Activation::IDC_EMAIL, QStringLiteral("zhou@demo.example"));
    // The blank in "new 1234" is dropped, so it matches the confirm field and new1234 is stored.
    TypeInto(dialog, Activation::IDC_PASSWORD, QStringLiteral("new 1234"));
    TypeInto(dialog, Activation::IDC_CONFIRM, QStringLiteral("new1234"));
    EXPECT_TRUE(RunsWhileHeld(
        Faults(), "/users/register", [&] { dialog.OnBnClickedSubmit(); },
        [&] { EXPECT_NE(dialog.result(), QDialog::Accepted); }));
    // MessageText is printed on failure to show why the submit was refused.
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.MessageText().toStdString();
    EXPECT_EQ(Password(kInvited), "new1234");
    EXPECT_EQ(State().UserByMobile(kInvited)->email, "zhou@demo.example");
}

TEST_F(AccountDialogs, ActivationNeedsTheCodeCheckedForTheSameMobile)
{
    State().SetNextSmsCode("654321");
    Activation dialog;
    TypeInto(dialog, Activation::IDC_MOBILE, QString::fromLatin1(kInvited));
    TypeInto(dialog, Activation::IDC_PASSWORD, QStringLiteral("abc123"));
    TypeInto(dialog, Activation::IDC_CONFIRM, QStringLiteral("abc123"));
    // A submit before any code check is refused with a message.
    dialog.OnBnClickedSubmit();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.MessageText().isEmpty());

    ClickButton(dialog, Activation::IDC_GETCODE);
    TypeInto(dialog, Activation::IDC_CODE, QStringLiteral("654321"));
    // Changing the mobile after the check invalidates it: no register request goes out and the
    // employee keeps demo1234.
    TypeInto(dialog, Activation::IDC_MOBILE, QString::fromLatin1(kEmployee));
    dialog.OnBnClickedSubmit();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Recorder().Count("/users/register"), 0u);
    EXPECT_EQ(Password(kEmployee), "demo1234");
}

TEST_F(AccountDialogs, ActivationInputErrors)
{
    struct Case {
        const char* mobile;
        const char* password;
        const char* confirm;
        const char* message;
    } cases[] = {
        {"", "abc123", "abc123", "请输入手机号!"},
        {"12800000005", "abc123", "abc123", "手机号格式不正确"},
        {"13800000005", "", "", "请输入密码信息!"},
        {"13800000005", "abc12", "abc12", "密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"},
        {"13800000005", "abc123", "abc124", "密码不一致!"},
    };
    // Rows follow the check order: mobile presence, mobile format, password presence, password
    // rule, then confirmation.
    for (const Case& c : cases) {
        Activation dialog;
        TypeInto(dialog, Activation::IDC_MOBILE, QString::fromUtf8(c.mobile));
        TypeInto(dialog, Activation::IDC_PASSWORD, QString::fromUtf8(c.password));
        TypeInto(dialog, Activation::IDC_CONFIRM, QString::fromUtf8(c.confirm));
        dialog.OnBnClickedSubmit();
        EXPECT_EQ(dialog.MessageText(), QString::fromUtf8(c.message)) << c.mobile << " " << c.password;
    }
    // The get-code path has its own texts: a full-width exclamation for an empty mobile and a
    // trailing one for a bad format. Invalid numbers send no request.
    Activation dialog;
    dialog.OnBnClickedGetCode();
    EXPECT_EQ(dialog.MessageText(), "请输入手机号！");
    TypeInto(dialog, Activation::IDC_MOBILE, QStringLiteral("12800000005"));
    dialog.OnBnClickedGetCode();
    EXPECT_EQ(dialog.MessageText(), "手机号格式不正确!");
    EXPECT_EQ(Recorder().Count("/users/getMobileCode"), 0u);
}

TEST_F(AccountDialogs, ResetSendsTheCodeAsTyped)
{
    State().SetNextSmsCode("012345");
    Reset dialog;
    dialog.show();
    // The width is taken after show, so it can be compared once the countdown label replaces the
    // button text.
    const int width = dialog.width();
    TypeInto(dialog, Reset::IDC_MOBILE, QString::fromLatin1(kFinance));
    EXPECT_TRUE(RunsWhileHeld(
        Faults(), "/users/getMobileCode", [&] { ClickButton(dialog, Reset::IDC_GETCODE); },
        [&] { EXPECT_TRUE(dialog.m_strSid.isEmpty()); }));
    EXPECT_FALSE(dialog.m_strSid.isEmpty());
    QCoreApplication::sendPostedEvents(); // the layout settles on the longer button text
    dialog.layout()->activate();
    EXPECT_EQ(dialog.width(), width); // the countdown's text does not widen the dialog
    // tmpl 2 marks the reset request.
    EXPECT_EQ(Recorder().Last("/users/getMobileCode")->Field("tmpl"), "2");
    TypeInto(dialog, Reset::IDC_CODE, QStringLiteral("012345"));
    TypeInto(dialog, Reset::IDC_PASSWORD, QStringLiteral("reset.99"));
    TypeInto(dialog, Reset::IDC_CONFIRM, QStringLiteral("reset.99"));
    EXPECT_TRUE(RunsWhileHeld(
        Faults(), "/users/forgetpass", [&] { dialog.OnBnClickedSubmit(); },
        [&] { EXPECT_NE(dialog.result(), QDialog::Accepted); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.MessageText().toStdString();
    // The leading zero of 012345 reaches the service unchanged.
    EXPECT_EQ(Recorder().Last("/users/forgetpass")->Field("code"), "012345");
    EXPECT_EQ(Password(kFinance), "reset.99");
}

TEST_F(AccountDialogs, ResetErrorsAndRefusal)
{
    struct Case {
        const char* mobile;
        const char* code;
        const char* password;
        const char* confirm;
        const char* message;
    } cases[] = {
        {"", "1", "abc123", "abc123", " 请输入手机号!"},
        {"1380000000", "1", "abc123", "abc123", "手机号格式不正确"},
        {"13800000003", "1", "", "", "请输入密码!"},
        {"13800000003", "1", "abc", "abc", "密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"},
        {"13800000003", "1", "abc123", "abc12x", "密码不一致!"},
        {"13800000003", "", "abc123", "abc123", "请输入验证码!"},
    };
    // Rows follow the check order mobile, password, confirm, then code. The empty-mobile text
    // starts with a blank, and a ten-digit mobile fails the format.
    for (const Case& c : cases) {
        Reset dialog;
        TypeInto(dialog, Reset::IDC_MOBILE, QString::fromUtf8(c.mobile));
        TypeInto(dialog, Reset::IDC_CODE, QString::fromUtf8(c.code));
        TypeInto(dialog, Reset::IDC_PASSWORD, QString::fromUtf8(c.password));
        TypeInto(dialog, Reset::IDC_CONFIRM, QString::fromUtf8(c.confirm));
        dialog.OnBnClickedSubmit();
        EXPECT_EQ(dialog.MessageText(), QString::fromUtf8(c.message)) << c.mobile << " " << c.code;
    }
    // None of the refused inputs reach the service.
    EXPECT_EQ(Recorder().Count("/users/forgetpass"), 0u);

    Reset dialog;
    TypeInto(dialog, Reset::IDC_MOBILE, QString::fromLatin1(kFinance));
    TypeInto(dialog, Reset::IDC_CODE, QStringLiteral("999999"));
    TypeInto(dialog, Reset::IDC_PASSWORD, QStringLiteral("abc123"));
    TypeInto(dialog, Reset::IDC_CONFIRM, QStringLiteral("abc123"));
    // The service refuses 999999. Its code 10002 becomes text through GetServerErrorText, and the
    // stored password stays.
    dialog.OnBnClickedSubmit();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.MessageText(), GetServerErrorText(10002));
    EXPECT_EQ(Password(kFinance), "demo1234");

    // An answer that never comes whole says the connection failed.
    StandinFault broken;
    // Set on the same path, so the resubmit from this dialog meets it.
    broken.kind = StandinFault::Kind::Drop;
    Faults().Set("/users/forgetpass", broken);
    dialog.OnBnClickedSubmit();
    EXPECT_EQ(dialog.MessageText(), "服务器连接异常");
}

TEST_F(AccountDialogs, ChangePasswordRulesInOrder)
{
    SignedIn(kAdmin);
    struct Case {
        const char* oldPwd;
        const char* newPwd;
        const char* confirm;
        const char* message;
    } cases[] = {
        {"", "abc123", "abc123", "请输入旧密码!"},
        {"abc12", "", "", "旧密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"},
        {"demo1234", "", "", "请输入新密码!"},
        {"demo1234", "ab", "ab", "新密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"},
        {"demo1234", "demo1234", "x", "新密码不能与旧密码一致!"},
        {"demo1234", "next1234", "next123", "新密码不一致!"},
    };
    // The old password is rule-checked before the new one is looked at. Sameness with the old
    // password is checked before the confirm field, so confirm "x" still yields the sameness
    // message.
    for (const Case& c : cases) {
        ChangePwd dialog;
        dialog.m_strAccount = QString::fromLatin1(kAdmin);
        TypeInto(dialog, ChangePwd::IDC_OLDPWD, QString::fromUtf8(c.oldPwd));
        TypeInto(dialog, ChangePwd::IDC_NEWPWD, QString::fromUtf8(c.newPwd));
        TypeInto(dialog, ChangePwd::IDC_CONFIRM, QString::fromUtf8(c.confirm));
        dialog.OnBnClickedOK();
        EXPECT_EQ(dialog.MessageText(), QString::fromUtf8(c.message)) << c.oldPwd << " " << c.newPwd;
    }
    EXPECT_EQ(Recorder().Count("/users/changepwd"), 0u);

    ChangePwd dialog;
    dialog.m_strAccount = QString::fromLatin1(kAdmin);
    TypeInto(dialog, ChangePwd::IDC_OLDPWD, QStringLiteral("demo1234"));
    TypeInto(dialog, ChangePwd::IDC_NEWPWD, QStringLiteral("next1234"));
    TypeInto(dialog, ChangePwd::IDC_CONFIRM, QStringLiteral("next1234"));
    EXPECT_TRUE(RunsWhileHeld(
        Faults(), "/users/changepwd", [&] { dialog.OnBnClickedOK(); },
        [&] { EXPECT_NE(dialog.result(), QDialog::Accepted); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.MessageText().toStdString();
    EXPECT_EQ(Password(kAdmin), "next1234");
}

TEST_F(AccountDialogs, ForcedLogoutStopsChangePasswordAndRestarts)
{
    SignedIn(kAdmin);
    State().SetForcedCode(-90017);
    qvtest::MessageBoxRecorder boxes;
    RestartReceiver mainWindow;
    ChangePwd dialog(&mainWindow);
    dialog.m_strAccount = QString::fromLatin1(kAdmin);
    // All three fields are empty, yet no field message appears. The forced code is acted on first:
    // one box is shown, the parent gets a restart event, and no change request is sent.
    dialog.OnBnClickedOK();
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_FALSE(boxes.Last().isEmpty());
    EXPECT_EQ(mainWindow.restarts, 1);
    EXPECT_EQ(Recorder().Count("/users/changepwd"), 0u);
    EXPECT_TRUE(dialog.MessageText().isEmpty());
}

TEST_F(AccountDialogs, PersonalInformationChangesTheEmail)
{
    // The dialog fills its fields from g_CurUser, as the organisation check below confirms.
    g_CurUser = SignedIn(kAdmin);
    CCDlgUserInfo dialog;
    EXPECT_EQ(FieldText(dialog, CCDlgUserInfo::IDC_NAME), "王总");
    // Field 1468 exists but stays hidden.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("1468")->isVisibleTo(&dialog));
    // Only the e-mail takes typing, and only it looks as if it did.
    const QColor typing = dialog.findChild<QLineEdit*>("1525")->palette().color(QPalette::Base);
    for (int id : {CCDlgUserInfo::IDC_NAME, CCDlgUserInfo::IDC_ORGNAME, CCDlgUserInfo::IDC_DEPARTMENT}) {
        const auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
        EXPECT_TRUE(edit->isReadOnly()) << id;
        EXPECT_NE(edit->palette().color(QPalette::Base), typing) << id;
    }
    EXPECT_EQ(FieldText(dialog, CCDlgUserInfo::IDC_ORGNAME), g_CurUser.orgName);
    // An empty address asks for one. An upper-case domain and a sub-domain fail the format, and
    // none of these sends a request.
    for (const char* bad : {"", "wang@Demo.com", "wang@mail.demo.com"}) {
        TypeInto(dialog, CCDlgUserInfo::IDC_EMAIL, QString::fromUtf8(bad));
        dialog.OnBnClickedOK();
        EXPECT_EQ(dialog.MessageText(), *bad ? "邮箱格式不正确!" : "请输入邮箱地址!") << bad;
    }
    EXPECT_EQ(Recorder().Count("/users/updateOneInfo"), 0u);
    // Upper case is allowed in the part before the @.
    TypeInto(dialog, CCDlgUserInfo::IDC_EMAIL, QStringLiteral("Wang.Zong@demo.cn"));
    const QString before = g_CurUser.email;
    // The signed-in user changes on the UI thread once the service took the change.
    EXPECT_TRUE(RunsWhileHeld(
        Faults(), "/users/updateOneInfo", [&] { dialog.OnBnClickedOK(); },
        [&] { EXPECT_EQ(g_CurUser.email, before); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.MessageText().toStdString();
    EXPECT_EQ(g_CurUser.email, "Wang.Zong@demo.cn");
    const auto sent = Recorder().Last("/users/updateOneInfo");
    // The update also carries other fields of the current user, such as payee and account number.
    EXPECT_EQ(sent->Field("payee"), "王总");
    EXPECT_EQ(sent->Field("accountNo"), "6222000000000001");
}

TEST_F(AccountDialogs, CancelPressedWhileARequestWaitsClosesTheDialogOnceItGaveUp)
{
    SignedIn(kAdmin);
    ChangePwd dialog;
    dialog.m_strAccount = QString::fromLatin1(kAdmin);
    dialog.show();
    TypeInto(dialog, ChangePwd::IDC_OLDPWD, QStringLiteral("demo1234"));
    TypeInto(dialog, ChangePwd::IDC_NEWPWD, QStringLiteral("next1234"));
    TypeInto(dialog, ChangePwd::IDC_CONFIRM, QStringLiteral("next1234"));
    // Cancel is found by its ID and pressed at its centre through the window, like a real mouse
    // press.
    auto* cancel = dialog.findChild<QAbstractButton*>(QString::number(ChangePwd::IDC_CANCEL));
    bool visibleWhenItReturned = false;
    EXPECT_TRUE(RunsWhileHeld(
        Faults(), "/users/changepwd",
        [&] {
            dialog.OnBnClickedOK();
            visibleWhenItReturned = dialog.isVisible();
        },
        [&] {
            QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {},
                              cancel->mapTo(&dialog, cancel->rect().center()));
        }));
    QCoreApplication::processEvents(); // the kept press runs after the handler returned
    EXPECT_TRUE(visibleWhenItReturned);
    // The dialog stayed open while the handler ran, then closed as Rejected without an error
    // message.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.MessageText().isEmpty());
}
