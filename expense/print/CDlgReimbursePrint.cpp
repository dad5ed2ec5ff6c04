/*
 * Builds the print selection dialog: four check boxes for what to print, a checkable list of rows
 * and a preview of the current row's image. The list shows the full item list when the attachments
 * box is checked and the invoice list otherwise, and toggling that box refills it. OK turns the
 * boxes and the checked rows into a ReimbPrintChoice, refusing when nothing would print. Controls
 * are placed by hand in LayoutControls on every resize, and the window is placed once against the
 * primary screen on its first show.
 */
#include "expense/print/CDlgReimbursePrint.h"

#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/mine/ReimbListRows.h"
#include "expense/print/ReimbFormPrinter.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/controls/CListCtrlCl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <memory>

CDlgReimbursePrint::CDlgReimbursePrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgReimbursePrint"));
    setWindowTitle(QStringLiteral("报销单打印界面"));
    m_groupChecks = new QGroupBox(this);
    // Each control's object name is its numeric id from the header's enum.
    m_groupChecks->setObjectName(QString::number(IDC_GROUP_CHECKS));
    m_groupList = new QGroupBox(this);
    m_groupList->setObjectName(QString::number(IDC_GROUP_LIST));
    const auto makeCheck = [this](int id, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QString::number(id));
        return box;
    };
    m_checkForm = makeCheck(IDC_FORM_TABLE, QStringLiteral("报销单表"));
    m_checkDetail = makeCheck(IDC_DETAIL_TABLE, QStringLiteral("报销单明细表"));
    m_checkAttachments = makeCheck(IDC_ATTACHMENTS, QStringLiteral("附件"));
    m_checkVoucher = makeCheck(IDC_VOUCHER, QStringLiteral("查验凭证"));
    m_list = new CListCtrlCl(this);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_preview = new CPageBillInputShowImage(this);
    m_btnOk = new QPushButton(QStringLiteral("确定"), this);
    m_btnOk->setObjectName(QString::number(IDOK_PRINT));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);
    m_btnCancel->setObjectName(QString::number(IDCANCEL_PRINT));

    int maxShown = 0;
    // The returned column descriptions are kept so that FillRows can pass them to every row it
    // adds.
    m_columns = InitReimbList(*m_list, maxShown);
    // The box is hidden unless the organisation prints vouchers; OnBnClickedOk also checks for
    // this, so a hidden box never counts as checked.
    m_checkVoucher->setVisible(ReimbFormPrinter::PrintsVouchers());

    connect(m_btnOk, &QPushButton::clicked, this, &CDlgReimbursePrint::OnBnClickedOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_checkAttachments, &QCheckBox::clicked, this, &CDlgReimbursePrint::OnBnClickedAttachment);
    // Only the new row is taken from currentCellChanged; a row of -1 is ignored by OnRowSelected.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row) { OnRowSelected(row); });
    connect(m_list, &CListCtrlCl::itemCheckChanged, this, [this](int row) {
        UpdateReimbHeaderCheck(*m_list);
        if (row == m_list->currentRow())
            OnRowSelected(row); // a toggle on the selected row shows it again
    });
    // Only the check-box column's header toggles. Every row is set to the opposite of the header's
    // current state, then the header is set to match. Example: a checked header unchecks all rows.
    connect(m_list->GetHeaderCtrl(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section != 0)
            return;
        const bool all = !m_list->GetHeaderCtrl()->m_bChecked;
        for (int row = 0; row < m_list->GetItemCount(); ++row)
            m_list->SetCheck(row, all);
        m_list->SetHeaderCheckState(all);
    });
}

CDlgReimbursePrint::~CDlgReimbursePrint() = default;

QCheckBox* CDlgReimbursePrint::CheckBox(int id) const
{
    switch (id) {
    case IDC_FORM_TABLE:
        return m_checkForm;
    case IDC_DETAIL_TABLE:
        return m_checkDetail;
    case IDC_ATTACHMENTS:
        return m_checkAttachments;
    case IDC_VOUCHER:
        return m_checkVoucher;
    default:
        return nullptr;
    }
}

void CDlgReimbursePrint::SetPrintLists(const QList<InvoiceRecord>& items,
                                       const QList<InvoiceRecord>& invoices)
{
    // Both lists are kept, because the attachments box can switch between them at any time.
    m_items = items;
    m_invoices = invoices;
    FillRows();
}

const QList<InvoiceRecord>& CDlgReimbursePrint::ShownList() const
{
    // The list's row indices map directly onto the returned list, which is how OnRowSelected and
    // OnBnClickedOk find each row's record.
    return m_checkAttachments->isChecked() ? m_items : m_invoices;
}

void CDlgReimbursePrint::FillRows()
{
    m_list->DeleteAllItems();
    for (const InvoiceRecord& record : ShownList())
        FillReimbRow(*m_list, m_columns, record, true, 0);
    AutoSizeReimbColumns(*m_list);
    if (m_list->GetItemCount() > 0) {
        m_list->SelectItem(0);
        // Not scrolled to: the list opens at its check-box column.
        const bool autoScroll = m_list->hasAutoScroll();
        m_list->setAutoScroll(false);
        m_list->setCurrentCell(0, 1);
        m_list->setAutoScroll(autoScroll);
        // Called directly so that the preview follows a refill even when no current-cell change is
        // signalled.
        OnRowSelected(0);
    }
    // Runs on an empty list too, so the header state never lags behind the rows.
    UpdateReimbHeaderCheck(*m_list);
}

void CDlgReimbursePrint::OnBnClickedAttachment()
{
    FillRows();
}

void CDlgReimbursePrint::OnRowSelected(int row)
{
    const QList<InvoiceRecord>& list = ShownList();
    // Out-of-range rows, such as -1 when the selection is cleared, leave the preview showing its
    // last image.
    if (row < 0 || row >= list.size())
        return;
    // The callback receives the fetched picture's path and hands it to the preview.
    m_picture.Fetch(this, list[row].imgPath,
                    [this](const QString& path) { m_preview->LoadImage(path, 0, 1.0); });
}

void CDlgReimbursePrint::OnBnClickedOk()
{
    // Reset so that an OK refused earlier leaves no rows behind from the earlier attempt.
    m_choice = ReimbPrintChoice();
    m_choice.formTable = m_checkForm->isChecked();
    m_choice.detailTable = m_checkDetail->isChecked();
    m_choice.attachments = m_checkAttachments->isChecked();
    m_choice.voucher = !m_checkVoucher->isHidden() && m_checkVoucher->isChecked();
    const QList<InvoiceRecord>& list = ShownList();
    // Bounded by both counts, in case the list and the shown records ever differ in length.
    for (int row = 0; row < m_list->GetItemCount() && row < list.size(); ++row)
        if (m_list->GetCheck(row))
            m_choice.items << list[row];
    // The voucher and attachment flags alone print nothing, so they don't count. The dialog stays
    // open after the message.
    if (!m_choice.formTable && !m_choice.detailTable && m_choice.items.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请选择打印内容!"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    accept();
}

void CDlgReimbursePrint::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed only on the first show, so later hides and shows keep the user's position and size.
    if (m_placed)
        return;
    m_placed = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Example: a 1920x1080 screen gives x 192, y 162, width 1536, height 756.
        setGeometry(static_cast<int>(0.1 * s.width()), static_cast<int>(0.15 * s.height()),
                    static_cast<int>(0.8 * s.width()), static_cast<int>(0.7 * s.height()));
    }
}

void CDlgReimbursePrint::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CDlgReimbursePrint::LayoutControls()
{
    QRect r = rect().adjusted(10, 5, -10, -5);
    const QSize check = m_checkForm->sizeHint();
    m_groupChecks->setGeometry(r.left(), r.top(), r.width(), check.height() + 30);
    int x = r.left() + 10;
    for (QCheckBox* box : {m_checkForm, m_checkDetail, m_checkAttachments, m_checkVoucher}) {
        const QSize size = box->sizeHint();
        box->setGeometry(x, r.top() + 20, size.width(), size.height());
        x += size.width() + 20;
    }
    // The check group ends 30 pixels below the top plus the check height; starting the list area
    // 40 below leaves a 10-pixel gap.
    r.setTop(r.top() + check.height() + 20 + 20);
    // Both buttons take OK's size hint, grown to at least 80x28.
    const QSize button = m_btnOk->sizeHint().expandedTo(QSize(80, 28));
    m_btnCancel->setGeometry(r.right() + 1 - button.width(), r.bottom() + 1 - button.height(), button.width(),
                             button.height());
    // QRect's right and bottom are inclusive, hence the +1. OK sits one button width plus 10
    // pixels left of Cancel.
    m_btnOk->setGeometry(r.right() + 1 - 2 * button.width() - 10, r.bottom() + 1 - button.height(),
                         button.width(), button.height());
    r.setBottom(r.bottom() - button.height() - 10);
    m_groupList->setGeometry(r);
    const QRect inner = r.adjusted(10, 20, -10, -10);
    // The list takes 40% of the inner width and the preview takes the rest. Example: an inner
    // width of 1000 gives 400 and 600.
    const int listWidth = static_cast<int>(0.4 * inner.width());
    m_list->setGeometry(inner.left(), inner.top(), listWidth, inner.height());
    m_preview->setGeometry(inner.left() + listWidth, inner.top(), inner.width() - listWidth, inner.height());
    // Raised so that the group box, which covers the same area, never draws over the list or the
    // preview.
    m_list->raise();
    m_preview->raise();
}
