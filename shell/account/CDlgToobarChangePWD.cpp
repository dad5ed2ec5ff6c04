/*
 * Changes the signed-in user's password. exec first writes m_strAccount into the read-only account
 * field. OK then probes the session, validates the typed passwords in a fixed order and sends
 * account, old and new password to the service, accepting only on reply code 0.
 */
#include "shell/account/CDlgToobarChangePWD.h"

#include "cloud/CHttpsCommon.h"
#include "shell/account/AccountRules.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CGdipButton.h"

#include <QLineEdit>

CDlgToobarChangePWD::CDlgToobarChangePWD(QWidget* parent) : CAccountDialog(QStringLiteral("修改密码"), parent)
{
    AddEdit(IDC_ACCOUNT, QStringLiteral("账    号"), ReadOnlyEdit);
    AddEdit(IDC_OLDPWD, QStringLiteral("旧 密 码"), PasswordEdit);
    AddEdit(IDC_NEWPWD, QStringLiteral("新 密 码"), PasswordEdit);
    AddEdit(IDC_CONFIRM, QStringLiteral("确认密码"), PasswordEdit);
    AddMessageLine(IDC_MESSAGE);
    CGdipButton* ok =
        AddButtons(IDC_OK, 479, QStringLiteral("确定"), IDC_CANCEL, 478, QStringLiteral("取消"));
    connect(ok, &QAbstractButton::clicked, this, &CDlgToobarChangePWD::OnBnClickedOK);
}

int CDlgToobarChangePWD::exec()
{
    // The field is filled at exec rather than in the constructor, so the caller can set
    // m_strAccount between the two.
    findChild<QLineEdit*>(QString::number(IDC_ACCOUNT))->setText(m_strAccount);
    return CAccountDialog::exec();
}

void CDlgToobarChangePWD::OnBnClickedOK()
{
    // A false probe returns at once; if the session ended, the notice and the restart message have
    // already gone out.
    if (!ProbeSessionOrRestart(this))
        return;
    // The members are stored before validation, so they hold the last typed values even when a
    // check below rejects them.
    m_strOldPwd = Text(IDC_OLDPWD);
    m_strNewPwd = Text(IDC_NEWPWD);
    // The two rule messages are kPasswordRuleMessage prefixed with 旧 or 新, naming the field that
    // broke the rule.
    const QString oldRule = QStringLiteral("旧") + QString::fromUtf8(kPasswordRuleMessage);
    const QString newRule = QStringLiteral("新") + QString::fromUtf8(kPasswordRuleMessage);
    if (m_strOldPwd.isEmpty())
        return ShowMessage(QStringLiteral("请输入旧密码!"));
    if (!IsValidPassword(m_strOldPwd))
        return ShowMessage(oldRule);
    if (m_strNewPwd.isEmpty())
        return ShowMessage(QStringLiteral("请输入新密码!"));
    if (!IsValidPassword(m_strNewPwd))
        return ShowMessage(newRule);
    // This runs after both rule checks, so the same-password message appears only for passwords
    // that are both valid.
    if (m_strNewPwd == m_strOldPwd)
        return ShowMessage(QStringLiteral("新密码不能与旧密码一致!"));
    if (Text(IDC_CONFIRM) != m_strNewPwd)
        return ShowMessage(QStringLiteral("新密码不一致!"));
    const std::optional<Reply> reply =
        Ask([account = m_strAccount, oldPwd = m_strOldPwd, newPwd = m_strNewPwd](QString&) {
            return CHttpsCommon::ChangePwd(account, oldPwd, newPwd);
        });
    if (!reply)
        return;
    if (reply->code != 0)
        return ShowMessage(ResultText(reply->code));
    accept();
}
