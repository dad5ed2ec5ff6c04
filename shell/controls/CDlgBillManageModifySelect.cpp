/*
 * Lets the user pick which parts of a bill record an action applies to. On first show it adds a
 * check box for the invoice (checked), one for the check voucher when the record has one and the
 * setting allows it, and one per attachment id. The boxes sit in a scroll area above the warning
 * and buttons row. OK reads the boxes into m_bInvoiceChecked, m_bVoucherChecked and
 * m_vecAnnexChecked and accepts only when at least one is checked. Otherwise it shows the warning,
 * which a later click that leaves something checked hides.
 */
#include "shell/controls/CDlgBillManageModifySelect.h"

#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/DialogControls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr const char* kNothingChosen = "请选择要操作的数据";
constexpr int kMaxItemsHeight = 400; // a longer attachment list scrolls
} // namespace

CDlgBillManageModifySelect::CDlgBillManageModifySelect(QWidget* parent)
    : QDialog(parent), m_items(new QScrollArea(this)), m_itemLayout(new QVBoxLayout),
      m_pWarning(MakeWarningLine(this, kIdWarning))
{
    auto* itemsPage = new QWidget(m_items);
    itemsPage->setLayout(m_itemLayout);
    m_itemLayout->setContentsMargins(0, 0, 0, 0);
    m_items->setWidget(itemsPage);
    m_items->setWidgetResizable(true);
    m_items->setFrameShape(QFrame::NoFrame);
    setWindowTitle(QStringLiteral("选择应用项"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QString::number(kIdOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QString::number(kIdCancel));
    connect(ok, &QPushButton::clicked, this, &CDlgBillManageModifySelect::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pWarning, 1);
    buttons->addWidget(ok);
    buttons->addSpacing(10);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->addWidget(m_items);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

void CDlgBillManageModifySelect::showEvent(QShowEvent* event)
{
    // The items are built from m_record and the settings at first show, not in the constructor,
    // and m_bInitDone keeps a later show from adding the boxes again.
    if (!m_bInitDone)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgBillManageModifySelect::OnInitDialog()
{
    m_bInitDone = true;
    m_pWarning->hide();
    BuildItemButtons();
}

QCheckBox* CDlgBillManageModifySelect::AddItemButton(const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, m_items->widget());
    // Object names count up from m_nNextCtrlId, one per box in the order the boxes are added.
    box->setObjectName(QString::number(m_nNextCtrlId++));
    box->setChecked(checked);
    box->setMinimumHeight(2 * box->fontMetrics().height());
    connect(box, &QCheckBox::clicked, this, &CDlgBillManageModifySelect::OnBnClickedItem);
    m_itemLayout->addWidget(box);
    return box;
}

void CDlgBillManageModifySelect::BuildItemButtons()
{
    m_pBtnInvoice = AddItemButton(QStringLiteral("发票"), true);
    // The voucher box is made only when there is a voucher path and returnVoucher equals 1;
    // otherwise no voucher box is made.
    if (!m_record.voucherPath.isEmpty() && g_SystemSetting.invoiceSetups.returnVoucher == 1)
        m_pBtnVoucher = AddItemButton(QStringLiteral("查验凭证"), false);
    const QStringList annexIds = SplitString(QStringLiteral(","), m_record.annexid);
    for (qsizetype i = 0; i < annexIds.size(); ++i)
        m_vecBtnAnnex.push_back(AddItemButton(QStringLiteral("附件%1").arg(i + 1), false));
    // Caps the list's height at kMaxItemsHeight; for example, a 600 px page gets 400 and scrolls,
    // while a 150 px page gets 150.
    m_items->setMinimumHeight(std::min(m_items->widget()->sizeHint().height(), kMaxItemsHeight));
    adjustSize();
}

bool CDlgBillManageModifySelect::ReadItems()
{
    // A box that does not exist counts as unchecked.
    m_bInvoiceChecked = m_pBtnInvoice && m_pBtnInvoice->isChecked();
    m_bVoucherChecked = m_pBtnVoucher && m_pBtnVoucher->isChecked();
    m_vecAnnexChecked.clear();
    bool any = m_bInvoiceChecked || m_bVoucherChecked;
    for (const QCheckBox* box : m_vecBtnAnnex) {
        m_vecAnnexChecked.push_back(box->isChecked());
        any = any || box->isChecked();
    }
    // True means nothing is checked, which is the case OK refuses.
    return !any;
}

void CDlgBillManageModifySelect::OnBnClickedOk()
{
    if (ReadItems()) {
        ShowWarning(m_pWarning, QString::fromUtf8(kNothingChosen));
        return;
    }
    accept();
}

void CDlgBillManageModifySelect::OnBnClickedItem()
{
    if (!ReadItems())
        m_pWarning->hide();
}
