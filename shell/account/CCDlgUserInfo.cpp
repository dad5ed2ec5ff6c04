/*
 * Shows the signed-in user's details from g_CurUser, with only the email open for editing. The
 * bank fields are created filled but hidden along with their labels. OK checks the session and the
 * email, then sends the email and the unchanged bank values to the service off the UI thread.
 * g_CurUser is updated only after a code-0 reply.
 */
#include "shell/account/CCDlgUserInfo.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/UserInfo.h"
#include "shell/account/AccountRules.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CGdipButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <tuple>

namespace {

// Hides the edit and the label beside it in the grid.
void HideRow(QGridLayout* grid, QLineEdit* edit)
{
    edit->hide();
    // Finds the edit's grid row, so the label that AddEdit placed in column 0 of that row can be
    // hidden too.
    const int index = grid->indexOf(edit);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    if (QLayoutItem* label = grid->itemAtPosition(row, 0); label && label->widget())
        label->widget()->hide();
}

} // namespace

CCDlgUserInfo::CCDlgUserInfo(QWidget* parent) : CAccountDialog(QStringLiteral("个人信息"), parent)
{
    AddEdit(IDC_NAME, QStringLiteral("用 户 名"), ReadOnlyEdit)->setText(g_CurUser.name);
    AddEdit(IDC_EMAIL, QStringLiteral("邮    箱"))->setText(g_CurUser.email);
    AddEdit(IDC_ORGNAME, QStringLiteral("所属公司"), ReadOnlyEdit)->setText(g_CurUser.orgName);
    AddEdit(IDC_DEPARTMENT, QStringLiteral("所属部门"), ReadOnlyEdit)->setText(g_CurUser.department);
    auto* group = new QLabel(QStringLiteral("报销人账户信息"), this);
    group->setObjectName(QString::number(IDC_BANKGROUP));
    group->hide();
    // The bank part stays hidden in this edition; its values travel back unchanged.
    for (auto [id, label, value] : {std::tuple{IDC_PAYEE, "收 款 人", g_CurUser.payee},
                                    std::tuple{IDC_BANK, "开 户 行", g_CurUser.openingBank},
                                    std::tuple{IDC_ACCOUNTNO, "银行账号", g_CurUser.accountNo}}) {
        // The labels stay UTF-8 byte strings in the tuples and are converted only when each edit
        // is added.
        QLineEdit* edit = AddEdit(id, QString::fromUtf8(label));
        edit->setText(value);
        HideRow(Grid(), edit);
    }
    AddMessageLine(IDC_MESSAGE);
    CGdipButton* ok =
        AddButtons(IDC_OK, 479, QStringLiteral("确定"), IDC_CANCEL, 478, QStringLiteral("取消"));
    connect(ok, &QAbstractButton::clicked, this, &CCDlgUserInfo::OnBnClickedOK);
}

void CCDlgUserInfo::OnBnClickedOK()
{
    // Stops before any other check when ProbeSession reports false.
    if (!ProbeSession(this))
        return;
    const QString email = Text(IDC_EMAIL);
    if (email.isEmpty())
        return ShowMessage(QStringLiteral("请输入邮箱地址!"));
    if (!IsValidEmail(email))
        return ShowMessage(QStringLiteral("邮箱格式不正确!"));
    // The bank values come from the hidden edits, so they are exactly what g_CurUser held when the
    // dialog opened.
    const CHttpsCommon::OneInfo info{Text(IDC_BANK), Text(IDC_ACCOUNTNO), Text(IDC_PAYEE), email};
    // uid and info are copied into the request, so the worker never reads g_CurUser itself.
    const std::optional<Reply> reply = Ask([uid = QString::number(g_CurUser.uid), info](QString& message) {
        return CHttpsCommon::SendOneInfo(uid, info, message);
    });
    if (!reply)
        return;
    if (reply->code != 0)
        return ShowMessage(reply->message);
    // The signed-in user changes on the UI thread only, once the service took the change.
    CHttpsCommon::CopyOneInfo(info, g_CurUser);
    accept();
}
