/*
 * Activates an account the service already holds. Once an SMS code has been requested, typing the
 * sixth code character checks it with the service, which answers with the company, name and e-mail
 * shown in the form. Activation then sends mobile, password and e-mail. m_strCheckedMobile links
 * the two steps: only a number whose code passed may be activated, and a failed check clears it.
 * The code check runs off the UI thread on copies of the field values.
 */
#include "shell/account/CDlgLoginRegisterUser.h"

#include "cloud/CHttpsCommon.h"
#include "core/TextUtils.h"
#include "shell/account/AccountRules.h"
#include "shell/account/CSmsCountdown.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kSmsTemplate = QStringLiteral("1");
constexpr int kCodeLength = 6;
} // namespace

CDlgLoginRegisterUser::CDlgLoginRegisterUser(QWidget* parent)
    : CAccountDialog(QStringLiteral("激活账号"), parent)
{
    AddEdit(IDC_MOBILE, QStringLiteral("手 机 号"), DigitsEdit);
    QLineEdit* code = AddEdit(IDC_CODE, QStringLiteral("验 证 码"));
    m_btnGetCode = AddSideButton(IDC_GETCODE, CSmsCountdown::IdleText());
    AddEdit(IDC_ORGNAME, QStringLiteral("公司名称"), DisabledEdit);
    AddEdit(IDC_NAME, QStringLiteral("姓    名"), DisabledEdit);
    AddEdit(IDC_EMAIL, QStringLiteral("邮    箱"));
    AddEdit(IDC_PASSWORD, QStringLiteral("密    码"), PasswordEdit);
    AddEdit(IDC_CONFIRM, QStringLiteral("确认密码"), PasswordEdit);
    AddMessageLine(IDC_MESSAGE);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(IDC_COMBO));
    combo->hide();
    CGdipButton* submit =
        AddButtons(IDC_SUBMIT, 496, QStringLiteral("激活"), IDC_CANCEL, 497, QStringLiteral("取消"));
    m_countdown = new CSmsCountdown(m_btnGetCode);

    connect(m_btnGetCode, &QPushButton::clicked, this, &CDlgLoginRegisterUser::OnBnClickedGetCode);
    connect(code, &QLineEdit::textChanged, this, &CDlgLoginRegisterUser::OnEnChangeCode);
    connect(submit, &QAbstractButton::clicked, this, &CDlgLoginRegisterUser::OnBnClickedSubmit);
}

void CDlgLoginRegisterUser::OnBnClickedGetCode()
{
    // Blanks are stripped from the mobile before it is checked and sent.
    RequestSmsCode({RemoveBlanks(Text(IDC_MOBILE)), QStringLiteral("请输入手机号！"),
                    QStringLiteral("手机号格式不正确!"),
                    [](const QString& mobile, QString& message, QString& sessionId) {
                        return CHttpsCommon::GetMobileCode(mobile, kSmsTemplate, message, sessionId);
                    }},
                   m_countdown, m_strSid);
}

void CDlgLoginRegisterUser::OnEnChangeCode()
{
    // This runs on every edit, but the service is asked only when the text is exactly 6 characters
    // long. Focus moves to the password only when the code passed; deleting a character and
    // retyping it checks again.
    if (Text(IDC_CODE).length() == kCodeLength && CheckSmsCode())
        findChild<QLineEdit*>(QString::number(IDC_PASSWORD))->setFocus();
}

namespace {
// What the code check answers.
struct CodeCheck {
    int code = -1;
    QString name, email, orgName, message;
};
} // namespace

bool CDlgLoginRegisterUser::CheckSmsCode()
{
    const QString mobile = RemoveBlanks(Text(IDC_MOBILE));
    const QString code = RemoveBlanks(Text(IDC_CODE));
    if (mobile.isEmpty() || code.isEmpty()) {
        ShowMessage(QStringLiteral("请输入手机号或验证码!"));
        return false;
    }
    // The lambda captures copies of mobile, code and sid, so the call off the UI thread reads no
    // widget or member.
    const std::optional<CodeCheck> check = WaitOffUi(this, [mobile, code, sid = m_strSid] {
        CodeCheck c;
        c.code = CHttpsCommon::CheckCode(mobile, code, sid, c.name, c.email, c.orgName, c.message);
        return c;
    });
    // An empty result returns false without touching the form or m_strCheckedMobile.
    if (!check)
        return false;
    if (check->code != 0) {
        // A rejected code clears any number confirmed earlier, so activation stays blocked until a
        // new check passes.
        m_strCheckedMobile.clear();
        ShowMessage(check->message);
        return false;
    }
    m_strCheckedMobile = mobile;
    ShowMessage(QString());
    // Company and name are disabled edits that only this code fills. The e-mail stays editable,
    // and its current text is what activation sends.
    findChild<QLineEdit*>(QString::number(IDC_ORGNAME))->setText(check->orgName);
    findChild<QLineEdit*>(QString::number(IDC_NAME))->setText(check->name);
    findChild<QLineEdit*>(QString::number(IDC_EMAIL))->setText(check->email);
    return true;
}

void CDlgLoginRegisterUser::OnBnClickedSubmit()
{
    const QString mobile = RemoveBlanks(Text(IDC_MOBILE));
    // Blanks are stripped from both passwords too, so they are checked and sent without them.
    const QString password = RemoveBlanks(Text(IDC_PASSWORD));
    const QString confirm = RemoveBlanks(Text(IDC_CONFIRM));
    if (!CheckMobileAndNewPassword(mobile, password, confirm, QStringLiteral("请输入手机号!"),
                                   QStringLiteral("请输入密码信息!")))
        return;
    // Only a number whose SMS code the service confirmed may be activated.
    if (mobile != m_strCheckedMobile) {
        // Both sides are blank-stripped, so a difference only in spacing still matches.
        ShowMessage(QStringLiteral("请先获取并输入该手机号的验证码!"));
        return;
    }
    const std::optional<Reply> reply = Ask([mobile, password, email = Text(IDC_EMAIL)](QString& message) {
        return CHttpsCommon::RegisterUser(mobile, password, email, message);
    });
    if (!reply)
        return;
    // A failure here shows the message RegisterUser filled in, not ResultText's wording.
    if (reply->code != 0)
        return ShowMessage(reply->message);
    accept();
}
