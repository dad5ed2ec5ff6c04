/*
 * Builds the organisation sign-up form as two titled groups of fields in the shared account grid,
 * with a red star in a fourth column beside each required row. The get-code button asks the
 * service for an SMS code and stores the returned session in m_strSessionId. OK then sends that
 * session together with every field and the typed code. On code 0 a message box confirms and the
 * dialog is accepted.
 */
#include "shell/account/CCDlgLoginRegistrOrg.h"

#include "cloud/CHttpsCommon.h"
#include "core/TextUtils.h"
#include "core/widgets/MessageBox.h"
#include "shell/account/AccountRules.h"
#include "shell/account/CSmsCountdown.h"
#include "shell/controls/CGdipButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The red mark beside a required field.
void MarkRequired(QGridLayout* grid, int row, QWidget* parent)
{
    auto* mark = new QLabel(QStringLiteral("*"), parent);
    QPalette palette = mark->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    mark->setPalette(palette);
    // Column 3 lies past the side-button column, so on the code row the star sits to the right of
    // the get-code button.
    grid->addWidget(mark, row, 3);
}

} // namespace

CCDlgLoginRegistrOrg::CCDlgLoginRegistrOrg(QWidget* parent)
    : CAccountDialog(QStringLiteral("企业账户注册"), parent)
{
    AddGroupTitle(QStringLiteral("公司信息"));
    AddEdit(IDC_ORGNAME, QStringLiteral("公司名称"));
    // LastRow is the row of the edit just added, so each MarkRequired must directly follow its
    // AddEdit.
    MarkRequired(Grid(), LastRow(), this);
    AddEdit(IDC_DUTYNO, QStringLiteral("税    号"));
    MarkRequired(Grid(), LastRow(), this);
    AddEdit(IDC_ADDRESS, QStringLiteral("公司地址"));
    AddEdit(IDC_ORGPHONE, QStringLiteral("公司电话"));
    AddEdit(IDC_BANK, QStringLiteral("开 户 行"));
    AddEdit(IDC_ACCOUNTNO, QStringLiteral("银行账号"));
    AddGroupTitle(QStringLiteral("个人信息"));
    AddEdit(IDC_NAME, QStringLiteral("姓   名"));
    MarkRequired(Grid(), LastRow(), this);
    AddEdit(IDC_EMAIL, QStringLiteral("邮    箱"));
    AddEdit(IDC_MOBILE, QStringLiteral("手 机 号"), DigitsEdit);
    MarkRequired(Grid(), LastRow(), this);
    AddEdit(IDC_CODE, QStringLiteral("校 验 码"), DigitsEdit);
    m_btnGetCode = AddSideButton(IDC_GETCODE, CSmsCountdown::IdleText());
    MarkRequired(Grid(), LastRow(), this);
    AddEdit(IDC_PASSWORD, QStringLiteral("密   码"), PasswordEdit);
    MarkRequired(Grid(), LastRow(), this);
    AddEdit(IDC_CONFIRM, QStringLiteral("确认密码"), PasswordEdit);
    MarkRequired(Grid(), LastRow(), this);
    AddMessageLine(IDC_MESSAGE);
    CGdipButton* ok =
        AddButtons(IDC_OK, 498, QStringLiteral("注册"), IDC_CANCEL, 497, QStringLiteral("取消"));
    // The countdown is built on the get-code button once it exists; RequestSmsCode starts it only
    // after a successful send.
    m_countdown = new CSmsCountdown(m_btnGetCode);

    connect(m_btnGetCode, &QPushButton::clicked, this, &CCDlgLoginRegistrOrg::OnBnClickedGetCode);
    connect(ok, &QAbstractButton::clicked, this, &CCDlgLoginRegistrOrg::OnBnClickedOK);
}

void CCDlgLoginRegistrOrg::AddGroupTitle(const QString& title)
{
    auto* label = new QLabel(title, this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    AddWideRow(label);
}

void CCDlgLoginRegistrOrg::OnBnClickedGetCode()
{
    // No custom texts are given for a missing or malformed number, so an empty number gets the
    // number check's own message.
    RequestSmsCode({RemoveBlanks(Text(IDC_MOBILE)), QString(), QString(),
                    [](const QString& mobile, QString& message, QString& sessionId) {
                        return CHttpsCommon::GetAdminMobileCode(mobile, sessionId, message);
                    }},
                   m_countdown, m_strSessionId);
}

void CCDlgLoginRegistrOrg::OnBnClickedOK()
{
    const QString code = RemoveBlanks(Text(IDC_CODE));
    const QString name = RemoveBlanks(Text(IDC_NAME));
    const QString password = RemoveBlanks(Text(IDC_PASSWORD));
    const QString confirm = RemoveBlanks(Text(IDC_CONFIRM));
    // The empty check covers the code, the name and both passwords; the other fields go to the
    // service as typed.
    if (code.isEmpty() || name.isEmpty() || password.isEmpty() || confirm.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("必填项不能为空!"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // Blanks are already removed, so "ab c123" and "abc123" count as the same password.
    if (password != confirm)
        return ShowMessage(QStringLiteral("密码不一致,请重新填写!"));
    // Every field is read now, on the UI thread, and captured by value. Address, phone, bank,
    // account number and email keep their blanks; the others lose them.
    const std::optional<Reply> reply = Ask(
        [orgName = RemoveBlanks(Text(IDC_ORGNAME)), dutyNo = RemoveBlanks(Text(IDC_DUTYNO)),
         address = Text(IDC_ADDRESS), phone = Text(IDC_ORGPHONE), bank = Text(IDC_BANK),
         accountNo = Text(IDC_ACCOUNTNO), email = Text(IDC_EMAIL), mobile = RemoveBlanks(Text(IDC_MOBILE)),
         code, sid = m_strSessionId, name, password](QString& message) {
            return CHttpsCommon::AdminRegister(orgName, dutyNo, address, phone, bank, accountNo, email,
                                               mobile, code, sid, name, password, message);
        });
    // Nothing came back: the dialog went or closed during the wait, so it must not be touched.
    if (!reply)
        return;
    if (reply->code != 0)
        return ShowMessage(reply->message);
    ShowMessageBox(this, QStringLiteral("注册成功!"), QMessageBox::Ok, QMessageBox::NoIcon);
    accept();
}
