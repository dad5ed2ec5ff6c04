#include "manage/CDlgBillManageGetLevelDelete.h"

#include "cloud/DeleteGrant.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/AccountRequests.h"
#include "cloud/requests/CInvoiceManageRequests.h"
#include "core/ServerClock.h"
#include "core/widgets/MessageBox.h"
#include "shell/account/CSmsCountdown.h"
#include "shell/controls/DialogControls.h"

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
    m_pCode->installEventFilter(this);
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
}

void CDlgBillManageGetLevelDelete::SetMobileChange(QString oldMobile, QString newMobile)
{
    m_strOldMobile = std::move(oldMobile);
    m_strNewMobile = std::move(newMobile);
}

void CDlgBillManageGetLevelDelete::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgBillManageGetLevelDelete::OnInitDialog()
{
    m_pPrompt->setText(m_strPrompt);
    m_pMobile->setText(m_strMobile);
    m_pMobile->setEnabled(false);
    m_pWarning->hide();
    if (!m_strTitle.isEmpty())
        setWindowTitle(m_strTitle);
}

void CDlgBillManageGetLevelDelete::OnBnClickedGetCode()
{
    m_pCountdown->Start();
    QString msg;
    int code = 0;
    if (m_nMode == kModeMobileChange) {
        code = CAccountRequests::GetMobileCode(m_strMobile, QString::fromUtf8(kMobileChangeSmsTemplate), msg,
                                               m_strSid);
    } else {
        code = CInvoiceManageRequests::GetInvMobileCode(g_CurUser.uid, m_strMobile, m_strSession, msg);
    }
    if (code != 0)
        ShowMessageBox(this, msg, QMessageBox::Ok, QMessageBox::Critical);
}

void CDlgBillManageGetLevelDelete::OnTimer()
{
    m_pCountdown->Tick();
}

void CDlgBillManageGetLevelDelete::OnBnClickedConfirm()
{
    const QString typed = m_pCode->text();
    if (typed.isEmpty()) {
        ShowWarning(m_pWarning, QStringLiteral("请输入验证码"));
        return;
    }
    QString msg;
    if (m_nMode == kModeMobileChange) {
        // A changed number grants nothing else.
        if (CInvoiceManageRequests::UpdateMobile(g_CurUser.uid, m_strOldMobile, m_strNewMobile, typed,
                                                 m_strSid, msg) == 0) {
            accept();
            return;
        }
    } else if (CInvoiceManageRequests::CheckMobileCode(m_strSession, typed, msg) == 0) {
        CDeleteGrant::Instance().Grant(typed, m_strSession);
        accept();
        return;
    }
    ShowWarning(m_pWarning, msg);
}

void CDlgBillManageGetLevelDelete::OnEnSetfocusCode()
{
    m_pWarning->hide();
}

bool CDlgBillManageGetLevelDelete::eventFilter(QObject* watched, QEvent* event)
{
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
