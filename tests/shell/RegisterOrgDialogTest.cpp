/*
 * Drives the organisation registration dialog against the account test fixture. The fixture's
 * recorder logs each request sent to the service, and its faults can hold a response back.
 * FillRequired types every required field, several with inner spaces, so the sent form shows which
 * fields get stripped.
 */
#include "AccountTestSupport.h"
#include "HeldAnswer.h"

#include "shell/account/CCDlgLoginRegistrOrg.h"
#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

using shelltest::ClickButton;
using shelltest::RunsWhileHeld;
using shelltest::TypeInto;
using Dialog = CCDlgLoginRegistrOrg;

namespace {

class RegisterOrgDialog : public shelltest::AccountTest {
protected:
    // The two passwords differ only by a space, which the dialog removes, so they match; the code
    // argument decides whether verification passes.
    static void FillRequired(Dialog& dialog, const QString& code)
    {
        TypeInto(dialog, Dialog::IDC_ORGNAME, QStringLiteral("新 公 司"));
        TypeInto(dialog, Dialog::IDC_DUTYNO, QStringLiteral("91110000 MA01"));
        TypeInto(dialog, Dialog::IDC_ADDRESS, QStringLiteral(" 北京 "));
        TypeInto(dialog, Dialog::IDC_NAME, QStringLiteral("吴 总"));
        TypeInto(dialog, Dialog::IDC_EMAIL, QStringLiteral("wu@new.example"));
        TypeInto(dialog, Dialog::IDC_CODE, code);
        TypeInto(dialog, Dialog::IDC_PASSWORD, QStringLiteral("pw 1234"));
        TypeInto(dialog, Dialog::IDC_CONFIRM, QStringLiteral("pw1234"));
    }
};

} // namespace

TEST_F(RegisterOrgDialog, RegistersWithTheKeysInOrder)
{
    // The dialog must send back this next SMS code for registration to succeed.
    State().SetNextSmsCode("246810");
    Dialog dialog;
    TypeInto(dialog, Dialog::IDC_MOBILE, QStringLiteral("13900000009"));
    // Both requests wait off the UI thread; their answers land once they came.
    EXPECT_TRUE(RunsWhileHeld(
        Standin().Faults(), "/adminRegiste/getMobileCode", [&] { ClickButton(dialog, Dialog::IDC_GETCODE); },
        [&] { EXPECT_TRUE(dialog.m_strSessionId.isEmpty()); }));
    ASSERT_EQ(Recorder().Count("/adminRegiste/getMobileCode"), 1u);
    EXPECT_EQ(Recorder().Last("/adminRegiste/getMobileCode")->Field("userPhone"), "13900000009");
    EXPECT_FALSE(dialog.m_strSessionId.isEmpty());
    // After a code has been requested, the get-code button is disabled.
    EXPECT_FALSE(dialog.findChild<QWidget*>(QString::number(Dialog::IDC_GETCODE))->isEnabled());
    FillRequired(dialog, QStringLiteral("246810"));
    qvtest::MessageBoxRecorder boxes;
    EXPECT_TRUE(RunsWhileHeld(
        Standin().Faults(), "/adminRegiste/adminRegister", [&] { dialog.OnBnClickedOK(); },
        [&] { EXPECT_TRUE(boxes.Texts().isEmpty()); }));
    // No box appears while registration is held; the success box comes only after the answer.
    EXPECT_EQ(boxes.Last(), "注册成功!");
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.MessageText().toStdString();

    const auto sent = Recorder().Last("/adminRegiste/adminRegister");
    ASSERT_TRUE(sent);
    std::vector<std::string> keys;
    for (const auto& [key, value] : sent->rawForm)
        keys.push_back(key);
    const std::vector<std::string> expected{"orgName",   "dutyNo", "address",   "orgMobile",  "openingBank",
                                            "accountNo", "email",  "userPhone", "mobileCode", "sessionId",
                                            "userName",  "passwd", "platform",  "mome",       "format"};
    // The form keys must arrive in exactly this order.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(sent->Field("orgName"), "新公司");
    EXPECT_EQ(sent->Field("dutyNo"), "91110000MA01");
    // Spaces are removed from the organisation name, tax number, user name and password, but the
    // address keeps its leading and trailing spaces.
    EXPECT_EQ(sent->Field("address"), " 北京 ");
    EXPECT_EQ(sent->Field("userName"), "吴总");
    EXPECT_EQ(sent->Field("passwd"), "pw1234");
    EXPECT_FALSE(sent->Field("sessionId").empty());
}

TEST_F(RegisterOrgDialog, FailuresKeepTheDialogOpen)
{
    qvtest::MessageBoxRecorder boxes;
    {
        Dialog dialog;
        TypeInto(dialog, Dialog::IDC_CODE, QStringLiteral("1"));
        TypeInto(dialog, Dialog::IDC_NAME, QStringLiteral("   "));
        TypeInto(dialog, Dialog::IDC_PASSWORD, QStringLiteral("a"));
        TypeInto(dialog, Dialog::IDC_CONFIRM, QStringLiteral("a"));
        dialog.OnBnClickedOK();
        // With most required fields empty and the name only spaces, the dialog reports empty
        // required fields in a message box.
        EXPECT_EQ(boxes.Last(), "必填项不能为空!");
    }
    Dialog dialog;
    dialog.OnBnClickedGetCode();
    // With no mobile number, the format message goes to the dialog's text and no code request is
    // sent.
    EXPECT_EQ(dialog.MessageText(), "手机号格式不正确");
    EXPECT_EQ(Recorder().Count("/adminRegiste/getMobileCode"), 0u);

    TypeInto(dialog, Dialog::IDC_MOBILE, QStringLiteral("13900000009"));
    FillRequired(dialog, QStringLiteral("111111"));
    TypeInto(dialog, Dialog::IDC_CONFIRM, QStringLiteral("other"));
    dialog.OnBnClickedOK();
    EXPECT_EQ(dialog.MessageText(), "密码不一致,请重新填写!");

    TypeInto(dialog, Dialog::IDC_CONFIRM, QStringLiteral("pw1234"));
    dialog.OnBnClickedOK();
    // No code was requested here, so 111111 is refused as a wrong code and the dialog stays open.
    EXPECT_EQ(dialog.MessageText(), "验证码错误");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Only the first failure used a message box; the later ones were reported through MessageText.
    EXPECT_EQ(boxes.Texts().size(), 1);
}
