/*
 * Shows one reimbursement form for the approver to decide. SetBill takes the form, and FillFeeGrid
 * builds the rows that ComputeFeeCheckRows returns for the configured fee types. UpdateButtons
 * then enables either pass or reject, depending on the reasons typed and the invoices' states. A
 * reason cell is edited through a single line edit laid over the grid, which writes back on Enter
 * or when it loses focus. LockForm switches to the locked state, where the grid is empty and pass
 * undoes an approval. Pass, undo and reject all go through SendDecision, which waits off the UI
 * thread with m_bDeciding set; AfterDecision then refreshes the waiting badge and the tree.
 */
#include "expense/approval/CViewExpenseManageCheckResult.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ReimbBillWriter.h"
#include "core/RolePolicy.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/approval/ApprovalListLook.h"
#include "expense/approval/ApprovalPanes.h"
#include "expense/approval/CViewExpenseManageTree.h"
#include "expense/approval/FeeCheckRows.h"
#include "expense/workarea/CDlgExpenseMgrWorkArea.h"
#include "expense/workarea/SectionWidgets.h"
#include "expense/workarea/WaitBadge.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {

// Colour of the sum cell of a fee row whose sum is over its quota.
const QColor kRed(255, 0, 0);

} // namespace

CViewExpenseManageCheckResult::CViewExpenseManageCheckResult(CDlgExpenseMgrWorkArea* area, QWidget* parent)
    : QWidget(parent), m_area(area)
{
    setObjectName(QStringLiteral("CViewExpenseManageCheckResult"));
    MakeWhite(this);
    BuildControls();
    // Everything stays hidden until SetBill receives a form with a user name.
    ShowControls(false);
}

void CViewExpenseManageCheckResult::BuildControls()
{
    m_labelFee = MakeIdLabel(this, IDC_FEE_LABEL, QStringLiteral("费用类型驳回："));
    m_labelBill = MakeIdLabel(this, IDC_BILL_LABEL, QStringLiteral("报销单驳回："));
    m_labelOldBill = MakeIdLabel(this, IDC_OLD_BILL_LABEL, QStringLiteral("历史报销单驳回:"));
    m_editReason = MakeIdEdit(this, IDC_BILL_REASON);
    m_editOldReason = MakeIdEdit(this, IDC_OLD_BILL_REASON);
    // The previous review's form reason is shown read-only.
    m_editOldReason->setEnabled(false);
    m_grid = new CListCtrlCl(this);
    m_grid->setObjectName(QString::number(IDC_FEE_GRID));
    ApplyApprovalListLook(m_grid);
    m_grid->InsertColumn(ColFeeType, QStringLiteral("费用类型"), LVCFMT_LEFT, 40);
    m_grid->InsertColumn(ColReason, QStringLiteral("驳回原因"), LVCFMT_LEFT, 120);
    m_grid->InsertColumn(ColOldReason, QStringLiteral("历史驳回原因"), LVCFMT_LEFT, 120);
    m_grid->InsertColumn(ColSum, QStringLiteral("费用总和"), LVCFMT_LEFT, 80);
    m_grid->InsertColumn(ColQuota, QStringLiteral("最大额度值"), LVCFMT_LEFT, 80);
    // The cell editor is a child of the grid's viewport, so the cell rectangles from
    // GetSubItemRect place it directly. The event filter lets it commit when it loses focus.
    m_cellEdit = MakeIdEdit(m_grid->viewport(), IDC_CELL_EDIT);
    m_cellEdit->hide();
    m_cellEdit->installEventFilter(this);
    m_btnReject = MakePictureButton(this, IDC_REJECT, 451, QStringLiteral("驳回"));
    m_btnPass = MakePictureButton(this, IDC_PASS, 450, QStringLiteral("通过"));
    m_btnPass->setToolTip(QStringLiteral("Ctrl + Enter"));

    connect(m_btnPass, &QAbstractButton::clicked, this, &CViewExpenseManageCheckResult::OnBnClickedPass);
    connect(m_btnReject, &QAbstractButton::clicked, this, &CViewExpenseManageCheckResult::OnBnClickedReject);
    // Typing a form reason can switch the enabled button from pass to reject, and back again when
    // the reason is cleared.
    connect(m_editReason, &QLineEdit::textChanged, this, &CViewExpenseManageCheckResult::UpdateButtons);
    connect(m_grid, &QTableWidget::cellClicked, this, &CViewExpenseManageCheckResult::OnNMClickFeeGrid);
    connect(m_cellEdit, &QLineEdit::returnPressed, this,
            &CViewExpenseManageCheckResult::OnEnKillfocusCellEdit);
}

void CViewExpenseManageCheckResult::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CViewExpenseManageCheckResult::LayoutControls()
{
    // Lays out from the bottom up inside a 10-pixel margin: buttons, then the old reason row, then
    // the reason row; the grid takes what is left. Button height is a fifteenth of the inner
    // height and width is 16/7 of that. Example: a 320-pixel-tall widget gives 300 inside, so bh =
    // 20 and bw = 300*16/7/15 = 45.
    const QRect r = rect().adjusted(10, 10, -10, -10);
    const int L = r.left();
    const int T = r.top();
    const int R = r.left() + r.width();
    int B = r.top() + r.height();
    const int bh = r.height() / 15;
    const int bw = r.height() * 16 / 7 / 15;
    m_btnPass->setGeometry(R - bw, B - bh, bw, bh);
    m_btnReject->setGeometry(R - 2 * bw - 5, B - bh, bw, bh);
    B -= bh + 5;
    // All three labels share the width of the old-form label's text plus 4 pixels, so the edits
    // and the grid start at one x; rows are 1.6 font heights tall.
    const QFontMetrics metrics(m_labelOldBill->font());
    const int lw = metrics.horizontalAdvance(m_labelOldBill->text()) + 4;
    const int lh = static_cast<int>(metrics.height() * 1.6);
    m_labelOldBill->setGeometry(L, B - lh, lw, lh);
    m_editOldReason->setGeometry(L + lw, B - lh, R - L - lw, lh);
    B -= 5 + lh;
    m_labelBill->setGeometry(L, B - lh, lw, lh);
    m_editReason->setGeometry(L + lw, B - lh, R - L - lw, lh);
    B -= 5 + lh;
    // The fee label sits at the top. The grid runs from the top down to B, which now lies 5 pixels
    // above the reason row.
    m_labelFee->setGeometry(L, T, lw, lh);
    m_grid->setGeometry(L + lw, T, R - L - lw, B - T);
}

void CViewExpenseManageCheckResult::ShowControls(bool shown)
{
    // The cell editor is not in this list; callers hide it on their own.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_labelFee, m_labelBill, m_labelOldBill, m_editReason,
                                         m_editOldReason, m_btnReject, m_btnPass, m_grid})
        control->setVisible(shown);
}

// Maps fee type to the reason in its row, empty reasons included. If two rows share a fee type,
// the later row wins.
QMap<QString, QString> CViewExpenseManageCheckResult::TypedFeeReasons() const
{
    QMap<QString, QString> reasons;
    for (int row = 0; row < m_grid->GetItemCount(); ++row)
        reasons.insert(m_grid->GetItemText(row, ColFeeType), m_grid->GetItemText(row, ColReason));
    return reasons;
}

void CViewExpenseManageCheckResult::SetBill(ReimbBillRecord form)
{
    // Typed reasons are carried over only when both the shown form and the new one have a user
    // name and share a bid. A review decision re-sending the same form therefore keeps them, while
    // a different form starts blank.
    const bool sameForm = !form.userName.isEmpty() && form.bid == m_form.bid && !m_form.userName.isEmpty();
    const QMap<QString, QString> typed = sameForm ? TypedFeeReasons() : QMap<QString, QString>();
    const QString typedReason = sameForm ? m_editReason->text() : QString();
    // The typed reasons were read above, before the grid and the edit are overwritten for the new
    // form.
    m_form = std::move(form);
    m_cellEdit->hide();
    if (m_form.userName.isEmpty()) {
        ShowControls(false);
        return;
    }
    ShowControls(true);
    m_feeTypes.clear();
    // Fee types are reloaded from the global settings on every call.
    for (const FeeTypeInfo& feeType : g_SystemSetting.invoiceSetups.feeTypelist)
        m_feeTypes.append(feeType.key);
    m_editOldReason->setText(ReadRejectReasons(m_form.errorInfo).bill);
    {
        // Blocked so textChanged does not run UpdateButtons against the old grid; UpdateButtons
        // runs once, after the grid is filled.
        const QSignalBlocker quiet(m_editReason);
        m_editReason->setText(typedReason);
    }
    FillFeeGrid(typed);
    UpdateButtons();
}

void CViewExpenseManageCheckResult::FillFeeGrid(const QMap<QString, QString>& typedReasons)
{
    m_grid->DeleteAllItems();
    // A locked or empty form leaves the grid without rows.
    if (m_bLocked || m_form.userName.isEmpty())
        return;
    const QList<FeeCheckRow> rows =
        ComputeFeeCheckRows(m_feeTypes, m_form, ReadRejectReasons(m_form.errorInfo), g_SystemSetting);
    for (const FeeCheckRow& line : rows) {
        const int row = m_grid->InsertItem(m_grid->GetItemCount(), line.feeType);
        // Typed reasons return by fee type; a type not in the map gets an empty cell.
        m_grid->SetItemText(row, ColReason, typedReasons.value(line.feeType));
        m_grid->SetItemText(row, ColOldReason, line.previousReason);
        m_grid->SetItemText(row, ColSum, line.sumText);
        m_grid->SetItemText(row, ColQuota, line.quotaText);
        if (line.overQuota)
            m_grid->SetItemTextColor(row, ColSum, kRed);
    }
    AutoSizeColumns();
}

// For each column, measures the width that fits its cells, then the width from the header setting,
// and keeps the wider. Example: cells need 120 and the header gives 80, so the column is set back
// to 120.
void CViewExpenseManageCheckResult::AutoSizeColumns()
{
    // Repaints are suspended while every column is resized twice.
    m_grid->setUpdatesEnabled(false);
    for (int column = 0; column < m_grid->GetColumnCount(); ++column) {
        m_grid->SetColumnWidth(column, LVSCW_AUTOSIZE);
        const int cells = m_grid->GetColumnWidth(column);
        m_grid->SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        if (m_grid->GetColumnWidth(column) < cells)
            m_grid->SetColumnWidth(column, cells);
    }
    m_grid->setUpdatesEnabled(true);
}

// Sets Qt's enabled state and the button's own m_bDisabled together, then repaints it.
void CViewExpenseManageCheckResult::EnableButton(CGdipButton* button, bool enabled)
{
    button->setEnabled(enabled);
    button->m_bDisabled = !enabled;
    button->update();
}

void CViewExpenseManageCheckResult::UpdateButtons()
{
    // Locked: reject is off, and pass is on only for an approved form, where it undoes the
    // approval.
    if (m_bLocked) {
        EnableButton(m_btnReject, false);
        EnableButton(m_btnPass, m_form.reimbursementState == ReimbBillApproved);
        return;
    }
    // The form counts as rejecting if it has a form reason, any rejected invoice, or any fee
    // reason. Exactly one of pass and reject is enabled. Example: no reasons and only waiting
    // invoices enable pass alone.
    bool rejecting = !m_editReason->text().isEmpty();
    for (const InvoiceRecord& invoice : m_form.invoices)
        rejecting = rejecting || invoice.reimbursementState == ReimbBillRejected;
    for (int row = 0; row < m_grid->GetItemCount(); ++row)
        rejecting = rejecting || !m_grid->GetItemText(row, ColReason).isEmpty();
    EnableButton(m_btnPass, !rejecting);
    EnableButton(m_btnReject, rejecting);
}

void CViewExpenseManageCheckResult::LockForm(bool locked)
{
    // m_bLocked starts true, so a form shows no fee rows until LockForm(false) is called.
    m_bLocked = locked;
    m_editReason->setEnabled(!locked);
    m_grid->EnableWindow(!locked);
    // Locked, the pass button shows its alternate picture: on an approved form it undoes the approval.
    m_btnPass->setText(locked ? QStringLiteral("反审") : QStringLiteral("通过"));
    // The picture id changes together with the caption.
    ShowPicture(m_btnPass, locked ? 520 : 450, m_btnPass->text());
    if (locked) {
        m_cellEdit->hide();
        // Locking drops the rows and clears the form reason without signals. Unlocking rebuilds
        // the rows, carrying over by fee type whatever reasons the grid still holds.
        m_grid->DeleteAllItems();
        const QSignalBlocker quiet(m_editReason);
        m_editReason->clear();
    } else {
        FillFeeGrid(TypedFeeReasons());
    }
    UpdateButtons();
}

void CViewExpenseManageCheckResult::OnNMClickFeeGrid(int row, int column)
{
    // The clicked cell is stored even when it is ignored, which is why the commit checks the
    // column and row again.
    m_nEditRow = row;
    m_nEditColumn = column;
    if (column != ColReason || row < 0 || row >= m_grid->GetItemCount() || m_bLocked)
        return;
    const QRect cell = m_grid->GetSubItemRect(row, column);
    // Inset by one pixel so the editor sits inside the cell's border.
    m_cellEdit->setGeometry(cell.adjusted(1, 1, -1, -1));
    m_cellEdit->setText(m_grid->GetItemText(row, column));
    m_cellEdit->show();
    m_cellEdit->setFocus();
}

void CViewExpenseManageCheckResult::OnEnKillfocusCellEdit()
{
    // Returns when the editor is already hidden. A second trigger after a commit, or a call from
    // pass or reject with no edit open, therefore writes nothing.
    if (m_cellEdit->isHidden())
        return;
    if (m_nEditColumn == ColReason && m_nEditRow >= 0 && m_nEditRow < m_grid->GetItemCount())
        m_grid->SetItemText(m_nEditRow, ColReason, m_cellEdit->text());
    m_cellEdit->hide();
    AutoSizeColumns();
    UpdateButtons();
}

bool CViewExpenseManageCheckResult::eventFilter(QObject* watched, QEvent* event)
{
    // Losing focus commits the edit; the event still goes on to its normal handling.
    if (watched == m_cellEdit && event->type() == QEvent::FocusOut)
        OnEnKillfocusCellEdit();
    return QWidget::eventFilter(watched, event);
}

void CViewExpenseManageCheckResult::PassFromShortcut()
{
    // Commits an open cell edit first, so its reason counts in the button state checked below.
    OnEnKillfocusCellEdit();
    if (!m_btnPass->isHidden() && m_btnPass->isEnabled())
        OnBnClickedPass();
}

std::optional<CloudReply> CViewExpenseManageCheckResult::SendDecision(std::function<int(QString&)> request)
{
    // WaitOffUi keeps the event loop running, so this widget can be destroyed while waiting; the
    // flag is reset only if it still exists.
    QPointer<CViewExpenseManageCheckResult> self(this);
    m_bDeciding = true;
    // The request runs off the UI thread; it fills the message and returns the code.
    auto reply = WaitOffUi(this, [request = std::move(request)] {
        CloudReply sent;
        sent.code = request(sent.message);
        return sent;
    });
    if (self)
        m_bDeciding = false;
    return reply;
}

void CViewExpenseManageCheckResult::OnBnClickedPass()
{
    if (m_bDeciding)
        return; // a decision of this form already waits for the service
    // A uid of zero or less means no form is chosen.
    if (m_form.uid <= 0) {
        ShowMessageBox(this, QStringLiteral("请选择报销单！"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    const int bid = m_form.bid;
    // On an approved form, pass undoes the approval. A failure shows the service's message and
    // skips AfterDecision.
    if (m_form.reimbursementState == ReimbBillApproved) {
        const auto undone = SendDecision([bid, uid = g_CurUser.uid, name = g_CurUser.name](QString& msg) {
            return CHttpsCommon::DeApprove(bid, uid, name, msg);
        });
        // An empty reply means the wait ended early; nothing here is touched.
        if (!undone)
            return;
        if (!undone->Succeeded()) {
            ShowMessageBox(this, undone->message, QMessageBox::Ok, QMessageBox::Critical);
            return;
        }
        AfterDecision(bid, true, true);
        return;
    }
    // The scan stops at the first rejected invoice, which blocks the pass, or at the first waiting
    // one, which asks once for confirmation.
    for (const InvoiceRecord& invoice : m_form.invoices) {
        if (invoice.reimbursementState == ReimbBillRejected) {
            ShowMessageBox(this, QStringLiteral("存在被驳回发票！"), QMessageBox::Ok, QMessageBox::Critical);
            return;
        }
        if (invoice.reimbursementState == ReimbBillWaiting) {
            if (ShowMessageBox(this, QStringLiteral("存在待审核发票！"),
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoIcon) != QMessageBox::Ok)
                return;
            break;
        }
    }
    const auto passed = SendDecision([bid, uid = g_CurUser.uid, name = g_CurUser.name](QString& msg) {
        return CHttpsCommon::DoPass(bid, uid, name, msg);
    });
    if (!passed)
        return;
    if (!passed->Succeeded())
        ShowMessageBox(this, passed->message, QMessageBox::Ok, QMessageBox::Critical);
    // AfterDecision runs even after a failure; with succeeded false it refreshes only the tree.
    AfterDecision(bid, passed->Succeeded(), true);
}

void CViewExpenseManageCheckResult::OnBnClickedReject()
{
    if (m_bDeciding)
        return;
    // Commits an open cell edit so its reason goes out with the rejection.
    OnEnKillfocusCellEdit();
    QList<QPair<int, QString>> invoiceReasons;
    // Only rejected and approved invoices contribute their reasons; waiting ones are left out.
    for (const InvoiceRecord& invoice : m_form.invoices)
        if (invoice.reimbursementState == ReimbBillRejected ||
            invoice.reimbursementState == ReimbBillApproved)
            invoiceReasons.append({invoice.id, invoice.rejectInfo});
    QList<QPair<QString, QString>> feeReasons;
    for (int row = 0; row < m_grid->GetItemCount(); ++row)
        if (!m_grid->GetItemText(row, ColReason).isEmpty())
            feeReasons.append({m_grid->GetItemText(row, ColFeeType), m_grid->GetItemText(row, ColReason)});
    // Spaces are stripped from the form reason, and the stripped text is what gets sent; a reason
    // of spaces alone counts as missing. Example: "a b" is sent as "ab".
    const QString billReason = QString(m_editReason->text()).remove(u' ');
    if (billReason.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请输入报销单驳回原因"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    // The invoice and fee reasons and the form reason are packed into the two texts DoReject
    // takes.
    const ReimbRejectInfo info = WriteRejectInfo(invoiceReasons, feeReasons, billReason);
    const int bid = m_form.bid;
    const auto rejected = SendDecision([bid, info, uid = g_CurUser.uid, name = g_CurUser.name](QString& msg) {
        return CHttpsCommon::DoReject(bid, uid, info.invoInfo, info.errorInfo, name, msg);
    });
    if (!rejected)
        return;
    if (!rejected->Succeeded())
        ShowMessageBox(this, rejected->message, QMessageBox::Ok, QMessageBox::Critical);
    // After a rejection, the tree is refreshed without reselecting.
    AfterDecision(bid, rejected->Succeeded(), false);
}

void CViewExpenseManageCheckResult::AfterDecision(int bid, bool succeeded, bool reselect)
{
    // The waiting badge is refreshed only after a success and for a role other than Employee,
    // through the hook when one is set.
    if (succeeded && ParseUserRole(g_CurUser.userRole) != UserRole::Employee) {
        if (const auto& refresh = GetApprovalHooks().refreshBadge)
            refresh(*m_area);
        else
            RefreshWaitBadgeOf(m_area->Document());
    }
    // The tree is refreshed after every reply, whether or not it succeeded.
    if (CViewExpenseManageTree* tree = ApprovalTree(m_area))
        tree->RefreshAfterDecision(bid, reselect);
}
