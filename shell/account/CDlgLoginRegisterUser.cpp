#include "shell/account/CDlgLoginRegisterUser.h"

#include "cloud/CHttpsCommon.h"
#include "core/TextUtils.h"
#include "shell/account/AccountRules.h"
#include "shell/account/CSmsCountdown.h"
#include "shell/controls/CGdipButton.h"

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
    RequestSmsCode({RemoveBlanks(Text(IDC_MOBILE)), QStringLiteral("请输入手机号！"),
                    QStringLiteral("手机号格式不正确!"),
                    [this](const QString& mobile, QString& message) {
                        return CHttpsCommon::GetMobileCode(mobile, kSmsTemplate, message, m_strSid);
                    }},
                   m_countdown);
}

void CDlgLoginRegisterUser::OnEnChangeCode()
{
    if (Text(IDC_CODE).length() == kCodeLength && CheckSmsCode())
        findChild<QLineEdit*>(QString::number(IDC_PASSWORD))->setFocus();
}

bool CDlgLoginRegisterUser::CheckSmsCode()
{
    const QString mobile = RemoveBlanks(Text(IDC_MOBILE));
    const QString code = RemoveBlanks(Text(IDC_CODE));
    if (mobile.isEmpty() || code.isEmpty()) {
        ShowMessage(QStringLiteral("请输入手机号或验证码!"));
        return false;
    }
    QString name, email, orgName, message;
    if (CHttpsCommon::CheckCode(mobile, code, m_strSid, name, email, orgName, message) != 0) {
        m_strCheckedMobile.clear();
        ShowMessage(message);
        return false;
    }
    m_strCheckedMobile = mobile;
    ShowMessage(QString());
    findChild<QLineEdit*>(QString::number(IDC_ORGNAME))->setText(orgName);
    findChild<QLineEdit*>(QString::number(IDC_NAME))->setText(name);
    findChild<QLineEdit*>(QString::number(IDC_EMAIL))->setText(email);
    return true;
}

void CDlgLoginRegisterUser::OnBnClickedSubmit()
{
    const QString mobile = RemoveBlanks(Text(IDC_MOBILE));
    const QString password = RemoveBlanks(Text(IDC_PASSWORD));
    const QString confirm = RemoveBlanks(Text(IDC_CONFIRM));
    QString message;
    if (!CheckMobileAndNewPassword(mobile, password, confirm, QStringLiteral("请输入手机号!"),
                                   QStringLiteral("请输入密码信息!")))
        return;
    // Only a number whose SMS code the service confirmed may be activated.
    if (mobile != m_strCheckedMobile) {
        ShowMessage(QStringLiteral("请先获取并输入该手机号的验证码!"));
        return;
    }
    if (CHttpsCommon::RegisterUser(mobile, password, Text(IDC_EMAIL), message) != 0) {
        ShowMessage(message);
        return;
    }
    accept();
}
