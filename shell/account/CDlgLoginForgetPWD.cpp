/*
 * Lets a user who cannot sign in set a new password. The get-code button asks the service to send
 * an SMS code to the typed mobile number, starts the button's countdown and keeps the session id
 * in m_strSid. Submit checks the fields and sends code, mobile, new password and that session id
 * in one request. The dialog is accepted only when the reply code is 0.
 */
#include "shell/account/CDlgLoginForgetPWD.h"

#include "cloud/CHttpsCommon.h"
#include "core/TextUtils.h"
#include "shell/account/AccountRules.h"
#include "shell/account/CSmsCountdown.h"
#include "shell/controls/CGdipButton.h"

#include <QPushButton>

namespace {
const QString kSmsTemplate = QStringLiteral("2");
}

CDlgLoginForgetPWD::CDlgLoginForgetPWD(QWidget* parent) : CAccountDialog(QStringLiteral("忘记密码"), parent)
{
    AddEdit(IDC_MOBILE, QStringLiteral("手 机 号"), DigitsEdit);
    AddEdit(IDC_CODE, QStringLiteral("验 证 码"), DigitsEdit);
    m_btnGetCode = AddSideButton(IDC_GETCODE, CSmsCountdown::IdleText());
    AddEdit(IDC_PASSWORD, QStringLiteral("密    码"), PasswordEdit);
    AddEdit(IDC_CONFIRM, QStringLiteral("确认密码"), PasswordEdit);
    AddMessageLine(IDC_MESSAGE);
    CGdipButton* submit =
        AddButtons(IDC_SUBMIT, 479, QStringLiteral("确定"), IDC_CANCEL, 478, QStringLiteral("取消"));
    // The countdown's QObject parent is the button, so it is deleted with the button.
    m_countdown = new CSmsCountdown(m_btnGetCode);

    connect(m_btnGetCode, &QPushButton::clicked, this, &CDlgLoginForgetPWD::OnBnClickedGetCode);
    connect(submit, &QAbstractButton::clicked, this, &CDlgLoginForgetPWD::OnBnClickedSubmit);
}

void CDlgLoginForgetPWD::OnBnClickedGetCode()
{
    // The mobile goes as typed, blanks included, and no format message is passed here, unlike the
    // activation dialog.
    RequestSmsCode({Text(IDC_MOBILE), QStringLiteral(" 请输入手机号！"), QString(),
                    [](const QString& mobile, QString& message, QString& sessionId) {
                        return CHttpsCommon::GetMobileCode(mobile, kSmsTemplate, message, sessionId);
                    }},
                   m_countdown, m_strSid);
}

void CDlgLoginForgetPWD::OnBnClickedSubmit()
{
    const QString mobile = Text(IDC_MOBILE);
    const QString password = Text(IDC_PASSWORD);
    const QString code = Text(IDC_CODE);
    if (!CheckMobileAndNewPassword(mobile, password, Text(IDC_CONFIRM), QStringLiteral(" 请输入手机号!"),
                                   QStringLiteral("请输入密码!")))
        return;
    if (code.isEmpty()) {
        ShowMessage(QStringLiteral("请输入验证码!"));
        return;
    }
    // The code goes out as typed: a leading zero is part of it.
    const std::optional<Reply> reply = Ask([code, mobile, password, sid = m_strSid](QString&) {
        return CHttpsCommon::ForgetPass(code, mobile, password, sid);
    });
    // A missing reply returns with nothing more shown here.
    if (!reply)
        return;
    // A non-zero code shows ResultText's wording for that code, not text from the service.
    if (reply->code != 0)
        return ShowMessage(ResultText(reply->code));
    accept();
}
