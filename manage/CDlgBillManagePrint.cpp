/*
 * Builds three check boxes (invoice, attachment, voucher), an OK button and a hidden warning line.
 * The OK caption and the window title come from fields the caller sets before showing. OK copies
 * the boxes into the public m_b* fields and accepts only when at least one is ticked; otherwise
 * the warning shows. Clicking any box re-reads the choices and hides the warning once one is
 * ticked.
 */
#include "manage/CDlgBillManagePrint.h"

#include "shell/controls/DialogControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr const char* kNothingChosen = "请选择要操作的数据";
}

CDlgBillManagePrint::CDlgBillManagePrint(QWidget* parent)
    : QDialog(parent), m_pOk(new QPushButton(this)), m_pWarning(MakeWarningLine(this, kIdWarning))
{
    auto* group = new QGroupBox(QStringLiteral("选择信息"), this);
    auto* choices = new QHBoxLayout(group);
    m_pInvoice = AddChoice(kIdInvoice, QStringLiteral("发票"));
    m_pAnnex = AddChoice(kIdAnnex, QStringLiteral("附件"));
    m_pVoucher = AddChoice(kIdVoucher, QStringLiteral("凭证"));
    for (QCheckBox* box : {m_pInvoice, m_pAnnex, m_pVoucher})
        choices->addWidget(box);

    m_pOk->setObjectName(QString::number(kIdOk));
    m_pOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    cancel->setObjectName(QString::number(kIdCancel));
    connect(m_pOk, &QPushButton::clicked, this, &CDlgBillManagePrint::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addSpacing(20);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(group);
    layout->addWidget(m_pWarning, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    setMinimumWidth(300);
}

QCheckBox* CDlgBillManagePrint::AddChoice(int id, const QString& text)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::number(id));
    connect(box, &QCheckBox::clicked, this, &CDlgBillManagePrint::OnBnClickedChoice);
    return box;
}

void CDlgBillManagePrint::showEvent(QShowEvent* event)
{
    // Shows the window system sends, such as restoring from minimised, skip the reset, so the
    // user's ticks survive. Each show from the program ticks the invoice box again.
    if (!event->spontaneous())
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgBillManagePrint::OnInitDialog()
{
    // Ticked by default on every programmatic show; the other two boxes keep their earlier state.
    m_pInvoice->setChecked(true);
    m_pOk->setText(m_strOkText);
    setWindowTitle(m_strTitle);
    m_pWarning->hide();
}

bool CDlgBillManagePrint::ReadChoices()
{
    // Written even when nothing is ticked, so after a refused OK all three fields read false.
    m_bInvoice = m_pInvoice->isChecked();
    m_bAnnex = m_pAnnex->isChecked();
    m_bVoucher = m_pVoucher->isChecked();
    return m_bInvoice || m_bAnnex || m_bVoucher;
}

void CDlgBillManagePrint::OnBnClickedOk()
{
    if (!ReadChoices()) {
        ShowWarning(m_pWarning, QString::fromUtf8(kNothingChosen));
        return;
    }
    accept();
}

void CDlgBillManagePrint::OnBnClickedChoice()
{
    if (ReadChoices())
        m_pWarning->hide();
}
