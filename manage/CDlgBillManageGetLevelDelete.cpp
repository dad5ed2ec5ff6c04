/*
 * The caller sets the public fields (mode, number, prompt, title, old and new numbers) before
 * DoModal, and every show copies them into the controls. Get-code starts the countdown and sends
 * the SMS request off the UI thread. The returned session goes to m_strSid in mode 1 and to
 * m_strSession in mode 0. Confirm sends the typed code with that session off the UI thread. A
 * success records a deletion grant in mode 0 only and closes the dialog in both modes.
 */
#include "manage/CDlgBillManageGetLevelDelete.h"

#include "cloud/DeleteGrant.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/AccountRequests.h"
#include "cloud/requests/CInvoiceManageRequests.h"
#include "core/ServerClock.h"
#include "core/widgets/MessageBox.h"
#include "manage/CloudReply.h"
#include "shell/account/CSmsCountdown.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kMobileChangeSmsTemplate = "6";

} // namespace

CDlgBillManageGetLevelDelete::CDlgBillManageGetLevelDelete(QWidget* parent)
    : QDialog(parent), m_pPrompt(MakeRedLine(this, kIdPrompt)), m_pMobile(new QLineEdit(this)),
      m_pCode(new QLineEdit(this)), m_pGetCode(MakeIdButton(this, kIdGetCode, QStringLiteral("获取校验码"))),
      m_pWarning(MakeWarningLine(this, kIdWarning))
{
    setWindowTitle(QStringLiteral("获得删除权限界面"));
    m_pMobile->setObjectName(QString::number(kIdMobile));
    m_pCode->setObjectName(QString::number(kIdCode));
    // Lets eventFilter hide the warning whenever the code field takes focus.
    m_pCode->installEventFilter(this);
    // The countdown is given the get-code button, a caption with one placeholder, and
    // ServerClockCounterMs as its clock.
    m_pCountdown =
        new CSmsCountdown(m_pGetCode, QStringLiteral("重新获取(%1s)"), [] { return ServerClockCounterMs(); });

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("管理员手机号:"), this), 0, 0);
    form->addWidget(m_pMobile, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("校验码:"), this), 1, 0);
    form->addWidget(m_pCode, 1, 1);
    form->addWidget(m_pGetCode, 1, 2);

    QPushButton* confirm = MakeIdButton(this, kIdConfirm, QStringLiteral("确  定"));
    QPushButton* cancel = MakeIdButton(this, kIdCancel, QStringLiteral("取  消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addSpacing(30);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(m_pPrompt);
    layout->addLayout(form);
    layout->addWidget(m_pWarning);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(m_pGetCode, &QPushButton::clicked, this, &CDlgBillManageGetLevelDelete::OnBnClickedGetCode);
    connect(confirm, &QPushButton::clicked, this, &CDlgBillManageGetLevelDelete::OnBnClickedConfirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    offui::MarkAsCloseControl(cancel); // pressed while a request waits, it ends the dialog after it
}

void CDlgBillManageGetLevelDelete::SetMobileChange(QString oldMobile, QString newMobile)
{
    m_strOldMobile = std::move(oldMobile);
    m_strNewMobile = std::move(newMobile);
}

void CDlgBillManageGetLevelDelete::showEvent(QShowEvent* event)
{
    // Runs on every show, before the base handler, so fields the caller set between shows take
    // effect each time and the warning starts hidden.
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgBillManageGetLevelDelete::OnInitDialog()
{
    m_pPrompt->setText(m_strPrompt);
    m_pMobile->setText(m_strMobile);
    // The number is shown for reference only; both requests use m_strMobile as the caller set it.
    m_pMobile->setEnabled(false);
    m_pWarning->hide();
    if (!m_strTitle.isEmpty())
        setWindowTitle(m_strTitle);
}

void CDlgBillManageGetLevelDelete::OnBnClickedGetCode()
{
    // Started before the request, so the countdown runs even when the request fails.
    m_pCountdown->Start();
    struct Sent {
        CloudReply reply;
        QString session;
    };
    const bool mobileChange = m_nMode == kModeMobileChange;
    const std::optional<Sent> sent =
        WaitOffUi(this, [mobileChange, mobile = m_strMobile, uid = g_CurUser.uid] {
            Sent answer;
            answer.reply.code =
                mobileChange
                    ? CAccountRequests::GetMobileCode(mobile, QString::fromUtf8(kMobileChangeSmsTemplate),
                                                      answer.reply.msg, answer.session)
                    : CInvoiceManageRequests::GetInvMobileCode(uid, mobile, answer.session, answer.reply.msg);
            return answer;
        });
    // With no value from the wait, nothing is shown and no session is stored.
    if (!sent)
        return;
    // A nonzero code shows the server's message and keeps the earlier session. Only a success
    // replaces the session of the current mode.
    if (sent->reply.code != 0) {
        ShowMessageBox(this, sent->reply.msg, QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    (mobileChange ? m_strSid : m_strSession) = sent->session;
}

void CDlgBillManageGetLevelDelete::OnTimer()
{
    m_pCountdown->Tick();
}

void CDlgBillManageGetLevelDelete::OnBnClickedConfirm()
{
    const QString typed = m_pCode->text();
    // An empty code is refused without a request.
    if (typed.isEmpty()) {
        ShowWarning(m_pWarning, QStringLiteral("请输入验证码"));
        return;
    }
    const bool mobileChange = m_nMode == kModeMobileChange;
    // Both sessions are copied, but each request uses only its own: m_strSid for a number change,
    // m_strSession for a code check.
    const std::optional<CloudReply> reply =
        WaitOffUi(this, [mobileChange, typed, uid = g_CurUser.uid, oldMobile = m_strOldMobile,
                         newMobile = m_strNewMobile, sid = m_strSid, session = m_strSession] {
            CloudReply answer;
            answer.code = mobileChange ? CInvoiceManageRequests::UpdateMobile(uid, oldMobile, newMobile,
                                                                              typed, sid, answer.msg)
                                       : CInvoiceManageRequests::CheckMobileCode(session, typed, answer.msg);
            return answer;
        });
    if (!reply)
        return;
    // A failure goes to the warning line rather than a message box, and the dialog stays open for
    // another try.
    if (reply->code != 0) {
        ShowWarning(m_pWarning, reply->msg);
        return;
    }
    if (!mobileChange) // a changed number grants nothing else
        CDeleteGrant::Instance().Grant(typed, m_strSession);
    accept();
}

void CDlgBillManageGetLevelDelete::OnEnSetfocusCode()
{
    m_pWarning->hide();
}

bool CDlgBillManageGetLevelDelete::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus entering the code field hides the warning. The event always goes on to the base
    // filter, so it is never swallowed here.
    if (watched == m_pCode && event->type() == QEvent::FocusIn)
        OnEnSetfocusCode();
    return QDialog::eventFilter(watched, event);
}

void CDlgBillManageGetLevelDelete::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnBnClickedConfirm(); // Enter confirms; it never closes the dialog by itself
        return;
    }
    QDialog::keyPressEvent(event);
}
