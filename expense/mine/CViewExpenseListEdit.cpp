/*
 * Edits expense-list cells in place and manages the list's columns. OpenCellEditor places a line
 * edit or the fee-type combo over a cell of an unsubmitted form and records the open edit in
 * m_cellEdit. eventFilter turns focus loss into queued commits, and Enter moves focus back to the
 * list, which causes that loss of focus. Each commit takes the row's current values by ID, sends
 * only the changed field with the rest unchanged, then reloads and re-lands the rows. m_inRequest
 * and m_commitAfterRequest make a commit that arrives during a request wait until it ends.
 */
#include "cloud/ReimbBillWriter.h"
#include "cloud/requests/CReimbBillRequests.h"
#include "cloud/requests/CReimburseRequests.h"
#include "core/CodeTables.h"
#include "core/config/ColumnOrder.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/mine/CViewExpenseList.h"
#include "expense/mine/ReimbListRows.h"
#include "expense/mine/ReimbListRules.h"
#include "shell/controls/CListCtrlCl.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

// Header captions are compared against these texts to decide which editor a cell gets.
const QString kFeeHeading = QStringLiteral("费用类型");
const QString kAmountHeading = QStringLiteral("实报金额");
const QString kCauseHeading = QStringLiteral("事由");
const QString kOtherTransport = QStringLiteral("异地交通费");
constexpr int kAttachment = 101;
constexpr int kTravelForm = 1;
constexpr int kFirstMenuId = 60000;

// A column without a header item gives an empty heading, which matches none of the constants, so
// that cell gets no editor.
QString Heading(const CListCtrlCl& list, int column)
{
    const QTableWidgetItem* item = list.horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

} // namespace

// Cause cells always get the line edit, and amount cells get it unless the row's invoiceType
// equals kAttachment. Fee-type cells get the combo under the same condition, and every other cell
// gets nothing. For example, an attachment row opens an editor only on its cause cell.
void CViewExpenseList::OpenCellEditor(int row, int column)
{
    const InvoiceRecord* record = RecordOfRow(row);
    if (m_form.reimbursementState != ReimbBillNotSubmitted || !record || column < 0)
        return;
    const QString heading = Heading(*m_list, column);
    const bool attachment = record->invoiceType == kAttachment;
    const bool textCell = heading == kCauseHeading || (heading == kAmountHeading && !attachment);
    if (!textCell && !(heading == kFeeHeading && !attachment))
        return;
    // The snapshot keeps the record, heading, bid and form type as they were at opening, so the
    // commit still has them if a reload replaces the page's data meanwhile.
    m_cellEdit = OpenEdit{*record, heading, m_form.bid, m_form.reimbursementType};
    // Maps the cell rectangle from list coordinates into the parent's coordinates by offsetting it
    // with the list's position.
    const QRect cell = m_list->GetSubItemRect(row, column).translated(m_list->pos());
    const QString text = m_list->GetItemText(row, column);
    if (textCell) {
        m_editCell->setGeometry(cell);
        m_editCell->setText(text);
        m_editCell->setCursorPosition(text.size());
        m_editCell->show();
        m_editCell->raise();
        m_editCell->setFocus();
        return;
    }
    m_comboFee->setGeometry(cell.x(), cell.y(), cell.width(), cell.height());
    m_comboFee->setMaxVisibleItems(10);
    // Selects a matching entry when there is one; otherwise the cell's text is shown as the
    // combo's edit text.
    const int found = m_comboFee->findText(text);
    if (found >= 0)
        m_comboFee->setCurrentIndex(found);
    else
        m_comboFee->setEditText(text);
    m_comboFee->show();
    m_comboFee->raise();
    m_comboFee->setFocus();
}

bool CViewExpenseList::eventFilter(QObject* watched, QEvent* event)
{
    // Commits are queued rather than run here, so they start after focus handling finishes. A
    // combo whose popup list is open is skipped, because opening the popup takes focus from the
    // combo.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_editCell && !m_editCell->isHidden())
            QMetaObject::invokeMethod(this, &CViewExpenseList::CommitCellEdit, Qt::QueuedConnection);
        else if (watched == m_comboFee && !m_comboFee->isHidden() && !m_comboFee->view()->isVisible())
            QMetaObject::invokeMethod(this, &CViewExpenseList::CommitFeeType, Qt::QueuedConnection);
        else if (watched == m_editBarcode) {
            // Losing focus discards any partly scanned barcode.
            m_editBarcode->hide();
            m_editBarcode->clear();
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // For the cell editors, Enter moves focus to the list, and the resulting FocusOut commits
        // the edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_editBarcode)
                CommitBarcode();
            else if (watched == m_editCell)
                m_list->setFocus();
            else if (watched == m_comboFee)
                m_list->setFocus();
            // Enter is consumed only for the barcode edit; for the other editors it goes on to
            // normal handling.
            return watched == m_editBarcode;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The edited record as the page holds it now, found by its ID; the copy taken when the editor
// opened once a reload has taken it off the page.
InvoiceRecord CViewExpenseList::EditedRecord(const OpenEdit& edit) const
{
    for (const InvoiceRecord& record : m_form.invoices)
        if (record.id == edit.record.id)
            return record;
    return edit.record;
}

// False when the view went during the wait.
bool CViewExpenseList::UpdateRowOnServer(const InvoiceRecord& row, const QString& amount,
                                         const QString& cause, const QString& feeType)
{
    const std::optional<int> code = AwaitService([id = row.id, amount, cause, feeType] {
        return CReimburseRequests::UpdateReimb(id, amount, cause, feeType);
    });
    // An empty result means the view went during the wait, so nothing more is touched.
    if (!code)
        return false;
    if (*code != 0) {
        ShowMessageBox(this, GetServerErrorText(*code), QMessageBox::Ok, QMessageBox::Critical);
        // The view still exists, so the result is true even though the service refused the change.
        return true;
    }
    QList<InvoiceRecord> shown;
    if (!Reload(shown))
        return false;
    // The reload is landed with the edited row's ID.
    LandRows(shown, false, row.id);
    RefreshTables();
    return true;
}

// An editor closing while a request waits is committed after it, in order.
bool CViewExpenseList::DeferCommit()
{
    // The caller returns with its editor still visible, and m_commitAfterRequest records that a
    // commit is waiting.
    if (m_inRequest)
        m_commitAfterRequest = true;
    return m_inRequest;
}

void CViewExpenseList::CommitFeeType()
{
    if (m_comboFee->isHidden() || DeferCommit())
        return;
    // Hiding first makes a second queued FocusOut commit stop at the isHidden check.
    m_comboFee->hide();
    if (!m_cellEdit || m_cellEdit->heading != kFeeHeading)
        return;
    // m_cellEdit is cleared before the request, so an editor opened during the wait starts its own
    // edit.
    const InvoiceRecord row = EditedRecord(*std::exchange(m_cellEdit, std::nullopt));
    const QString feeType = m_comboFee->currentText();
    // An unchanged fee type sends nothing.
    if (feeType == row.costType)
        return;
    UpdateRowOnServer(row, row.trueAmount, row.cause, feeType);
}

void CViewExpenseList::CommitCellEdit()
{
    if (m_editCell->isHidden() || DeferCommit())
        return;
    m_editCell->hide();
    if (!m_cellEdit)
        return;
    // The edit is taken and cleared before the request, as in CommitFeeType.
    const OpenEdit edit = *std::exchange(m_cellEdit, std::nullopt);
    const InvoiceRecord row = EditedRecord(edit);
    const QString text = m_editCell->text();
    QString amount = row.trueAmount, cause = row.cause;
    bool capped = false;
    if (edit.heading == kCauseHeading) {
        if (text == row.cause)
            return;
        cause = text;
    } else if (edit.heading == kAmountHeading) {
        if (text == row.trueAmount)
            return;
        double typed = 0;
        // On a parse failure the editor is already hidden and no request is sent.
        if (!ParseReimbAmount(text, typed)) {
            ShowMessageBox(this, QStringLiteral("请输入正确的金额！"), QMessageBox::Ok, QMessageBox::Warning);
            return; // the old value stays
        }
        // capped tells the status line whether the typed value was limited.
        amount = CapReimbAmount(row, typed, capped);
        // For this travel-form cost type, the first leg takes the new amount and the subsidy is
        // updated before the row itself. If the view goes during that wait, the row update is not
        // sent.
        if (edit.formType == kTravelForm && row.costType == kOtherTransport) {
            QList<AllopatryLeg> legs = row.allopatry;
            if (!legs.isEmpty())
                legs[0].amount = amount;
            CReimbBillRequests::SubsidyUpdate update;
            update.invId = QString::number(row.id);
            update.allopatry = WriteTravelLegs(legs);
            if (!AwaitService([bid = edit.bid, update] { CReimbBillRequests::UpdateSubsidy(bid, update); }))
                return;
        }
    } else {
        // No other heading is committed.
        return;
    }
    if (!UpdateRowOnServer(row, amount, cause, row.costType))
        return;
    // A capped amount gives a red warning; otherwise a black confirmation is shown.
    if (capped)
        SetStatus(QStringLiteral("【实报金额】小于等于【票面金额】，如果超出，以最大值赋值！"),
                  QColor(255, 0, 0));
    else
        SetStatus(QStringLiteral("【实报金额】已修改"), Qt::black);
    m_timer3->start(kSettleMs);
}

// A field belongs to this menu when the character at index kReimbListLayout-1 of strVisible is
// '1'. Its check state comes from bit kReimbListLayout-1 of bShow; with a layout of 3, that means
// character index 2 and mask 4. Fields with a CategoryID are grouped into one submenu per ID, and
// the submenus are added after the top-level items.
void CViewExpenseList::ShowColumnMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QMap<int, QMenu*> groups;
    const int bit = 1 << (kReimbListLayout - 1);
    int id = kFirstMenuId;
    for (const TitleFieldInfo& field : g_SystemSetting.vecTitleField) {
        if (field.strVisible.size() < kReimbListLayout || field.strVisible[kReimbListLayout - 1] != u'1')
            continue;
        QMenu* target = &menu;
        if (field.CategoryID != 0) {
            // Submenus are parented to the menu on the stack, so they are deleted with it.
            if (!groups.contains(field.CategoryID))
                groups[field.CategoryID] = new QMenu(field.CategoryCN, &menu);
            target = groups[field.CategoryID];
        }
        QAction* action = target->addAction(field.FieldNameCN);
        action->setData(id++);
        action->setCheckable(true);
        action->setChecked(field.bShow & bit);
        // The top-level examineState entry is shown but cannot be toggled.
        if (target == &menu && field.FieldNameEN == u"examineState")
            action->setEnabled(false);
    }
    for (QMenu* group : groups)
        menu.addMenu(group);
    // The chosen action's caption, not its data ID, identifies the column.
    if (QAction* chosen = menu.exec(globalPos))
        ToggleColumn(chosen->text());
}

// Updates and publishes the settings, rebuilds the columns, then refills every row with painting
// suspended. Afterwards it selects the first row, or clears the image page when the list is empty.
void CViewExpenseList::ToggleColumn(const QString& caption)
{
    ToggleColumnShown(g_SystemSetting.vecTitleField, caption, kReimbListLayout, m_maxShown);
    PublishSystemSetting();
    InitList();
    m_list->setUpdatesEnabled(false);
    FillAllRows();
    m_list->setUpdatesEnabled(true);
    if (m_list->GetItemCount() > 0)
        SelectRow(0);
    else
        ClearImagePage();
}

void CViewExpenseList::SaveColumnOrder()
{
    QHeaderView* header = m_list->GetHeaderCtrl();
    // Visual position 0 is skipped. Each later column is saved by heading with its visual
    // position, so a column dragged to the second place is saved with position 1.
    for (int position = 1; position < header->count(); ++position)
        SaveColumnPosition(g_SystemSetting.vecTitleField, Heading(*m_list, header->logicalIndex(position)),
                           kReimbListLayout, position);
    PublishSystemSetting();
}
