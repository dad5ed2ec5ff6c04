/*
 * Lists the invoices of the form under review, one row per invoice, and drives the review popup.
 * The columns come from the title-field settings, with a marker column in front. Selecting a row
 * calls ShowReviewFor, which loads that invoice into the popup and places it under the first row.
 * ApplyReviewDecision stores a decision in m_form, passes the form to the check-result pane and
 * moves on to the next waiting invoice. m_bFilling keeps selection signals from opening the popup
 * while rows are rebuilt. The column menu and header drags change the shared settings, which are
 * then published.
 */
#include "expense/approval/CViewExpenseManageList.h"

#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/config/ColumnOrder.h"
#include "core/config/SettingsLookups.h"
#include "core/config/SystemSettingInfo.h"
#include "expense/approval/ApprovalListLook.h"
#include "expense/approval/ApprovalPanes.h"
#include "expense/approval/CDlgExpenseManageInvoiceReject.h"
#include "expense/approval/CViewExpenseManageCheckResult.h"
#include "expense/workarea/SectionWidgets.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/ColumnMenu.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>

namespace {

// Header caption of column 0, and its cell text in rows whose invoice names attachments.
const QString kMarker = QStringLiteral("☄");
const QColor kRed(255, 0, 0);

// Returns the value of the first field whose CloudName matches, or an empty string when none does.
QString FieldValue(const InvoiceRecord& invoice, const QString& key)
{
    for (const InvoiceFieldItem& item : invoice.fields)
        if (item.CloudName == key)
            return item.value;
    return QString();
}

} // namespace

CViewExpenseManageList::CViewExpenseManageList(CDlgExpenseMgrWorkArea* area, QWidget* parent)
    : QWidget(parent), m_area(area)
{
    setObjectName(QStringLiteral("CViewExpenseManageList"));
    MakeWhite(this);
    m_list = new CListCtrlCl(this);
    m_list->setObjectName(QString::number(IDC_LIST));
    InitColumns();
    m_review = new CDlgExpenseManageInvoiceReject(this);
    m_review->hide();

    // Applies the current active state once before connecting, so the stays-on-top flag matches
    // from the start.
    OnActivateApp(QGuiApplication::applicationState() == Qt::ApplicationActive);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { ShowReviewFor(row); });
    // Only a change of row reopens the popup; moving between columns of the same row does not.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            ShowReviewFor(row);
    });
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnDoubleClick(row); });
    connect(m_list, &CListCtrlCl::columnOrderChanged, this,
            [this] { QCoreApplication::postEvent(this, new AppMessageEvent(WM_SAVE_COLUMN_ORDER)); });
    QHeaderView* header = m_list->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
        QMenu* menu = BuildColumnMenu();
        menu->exec(header->mapToGlobal(pos));
        menu->deleteLater();
    });
}

CViewExpenseManageList::~CViewExpenseManageList()
{
    delete m_review;
}

void CViewExpenseManageList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_list->setGeometry(rect().adjusted(5, 5, -5, -5));
}

bool CViewExpenseManageList::event(QEvent* event)
{
    if (event->type() == WM_SAVE_COLUMN_ORDER) {
        OnSaveColumnOrder();
        return true;
    }
    return QWidget::event(event);
}

void CViewExpenseManageList::InitColumns()
{
    // Header drag-drop is enabled, and all rows and columns are dropped before the columns are
    // rebuilt.
    ApplyApprovalListLook(m_list, LVS_EX_HEADERDRAGDROP);
    m_list->DeleteAllItems();
    while (m_list->GetColumnCount() > 0)
        m_list->DeleteColumn(m_list->GetColumnCount() - 1);
    m_columns = GetVisibleTitleFields(kListNumber, m_nMaxOrder);
    // The marker column is 24 pixels scaled by DPI; for example, 36 at a scale of 1.5.
    m_list->InsertColumn(0, kMarker, LVCFMT_LEFT, static_cast<int>(24 * g_dDpiScale));
    // Hidden entries are removed so that m_columns[i] is list column i + 1, which FillRow relies
    // on.
    m_columns.removeIf([](const TitleFieldInfo& column) { return column.bShow == 0; });
    for (const TitleFieldInfo& column : m_columns)
        m_list->InsertColumn(m_list->GetColumnCount(), column.FieldNameCN, LVCFMT_LEFT, 100);
    AutoSizeColumns();
}

// Same sizing as the check-result grid: for each column, the wider of the cell fit and the header
// fit.
void CViewExpenseManageList::AutoSizeColumns()
{
    m_list->setUpdatesEnabled(false);
    for (int column = 0; column < m_list->GetColumnCount(); ++column) {
        m_list->SetColumnWidth(column, LVSCW_AUTOSIZE);
        const int cells = m_list->GetColumnWidth(column);
        m_list->SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        if (m_list->GetColumnWidth(column) < cells)
            m_list->SetColumnWidth(column, cells);
    }
    m_list->setUpdatesEnabled(true);
}

void CViewExpenseManageList::SetBill(ReimbBillRecord form, QList<InvoiceRecord> rows)
{
    m_form = std::move(form);
    m_rows = std::move(rows);
    // A form without a user name hides the list.
    m_list->setVisible(!m_form.userName.isEmpty());
    RefillRows();
    // Starting from -1 makes the scan begin at row 0, so the first waiting invoice is selected.
    if (!m_form.invoices.isEmpty())
        SelectNextWaiting(-1);
    else
        HideReview();
    AutoSizeColumns();
}

void CViewExpenseManageList::RefillRows()
{
    // While true, ShowReviewFor hides the popup instead of loading the rows being inserted.
    m_bFilling = true;
    m_list->DeleteAllItems();
    for (const InvoiceRecord& invoice : m_form.invoices)
        FillRow(invoice, true, 0);
    m_bFilling = false;
}

QString CViewExpenseManageList::CellText(const TitleFieldInfo& column, const InvoiceRecord& invoice,
                                         int row) const
{
    // Keys are checked in order. Reject reasons, index, cause, state and type appear for every
    // invoice; an attachment gets empty cells for all the rest. Unknown keys are looked up among
    // the invoice's fields. Example: the index key on row 2 shows "3".
    const QString& key = column.FieldNameEN;
    const bool attachment = invoice.invoiceType == kInvoiceAttachment;
    if (key == u"rejectInfo")
        return invoice.rejectInfo;
    if (key == u"rejectInfoOld")
        return invoice.rejectInfoOld;
    if (key == u"index")
        return QString::number(row + 1);
    if (key == u"cause")
        return invoice.cause;
    if (key == u"reimbursementState")
        return invoice.reimbursementStateDesc;
    if (key == u"invoiceType")
        return GetInvoiceTypeName(invoice.invoiceType);
    if (attachment)
        return QString();
    if (key == u"examineState")
        return GetExamineStateText(invoice.examineState);
    // An empty cost type falls back to the name GetFeeTypeName gives.
    if (key == u"costType")
        return invoice.costType.isEmpty() ? GetFeeTypeName(invoice) : invoice.costType;
    if (key == u"totalAmount")
        return invoice.totalAmount;
    if (key == u"trueAmount")
        return invoice.trueAmount;
    if (key == u"collectionType")
        return invoice.collectionTypeDesc;
    return FieldValue(invoice, key);
}

int CViewExpenseManageList::FillRow(const InvoiceRecord& invoice, bool insert, int row)
{
    if (insert)
        row = m_list->InsertItem(m_list->GetItemCount(), QString());
    // The red marker appears only for a non-attachment invoice with a non-empty annexid.
    if (!invoice.annexid.isEmpty() && invoice.invoiceType != kInvoiceAttachment) {
        m_list->SetItemText(row, 0, kMarker);
        m_list->SetItemTextColor(row, 0, kRed);
    } else {
        m_list->SetItemText(row, 0, QString());
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        const TitleFieldInfo& column = m_columns[i];
        m_list->SetItemText(row, i + 1, CellText(column, invoice, row));
        // Reject reason columns are drawn in red.
        if (column.FieldNameEN == u"rejectInfo" || column.FieldNameEN == u"rejectInfoOld")
            m_list->SetItemTextColor(row, i + 1, kRed);
    }
    return row;
}

// Scans the rows after `from`, bounded by both the list's and the form's counts, and selects the
// first waiting invoice; if none is found, the popup is hidden.
void CViewExpenseManageList::SelectNextWaiting(int from)
{
    const int n = m_list->GetItemCount();
    if (n < from)
        return;
    for (int row = from + 1; row < n && row < m_form.invoices.size(); ++row)
        if (m_form.invoices[row].reimbursementState == ReimbBillWaiting) {
            SelectRow(row);
            return;
        }
    HideReview();
}

void CViewExpenseManageList::SelectRow(int row)
{
    if (row < 0 || row >= m_list->GetItemCount())
        return;
    // When the row is already current, selecting it changes no row and fires no signal, so the
    // popup is loaded directly.
    if (m_list->currentRow() == row)
        ShowReviewFor(row);
    m_list->SelectItem(row);
}

void CViewExpenseManageList::HideReview()
{
    m_review->hide();
}

void CViewExpenseManageList::OnActivateApp(bool active)
{
    // Nothing to do when the flag already matches. The popup stays on top only while the
    // application is active.
    if (m_review->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == active)
        return;
    // Changing a window's flags hides it: show it again where it was, without activating it.
    const bool shown = m_review->isVisible();
    const QPoint at = m_review->pos();
    m_review->setWindowFlag(Qt::WindowStaysOnTopHint, active);
    m_review->move(at);
    if (shown)
        m_review->show();
}

void CViewExpenseManageList::ShowReviewFor(int row)
{
    // The popup is hidden for a row out of range, during a refill, or on an approved form.
    if (row < 0 || row >= m_form.invoices.size() || m_bFilling ||
        m_form.reimbursementState == ReimbBillApproved) {
        HideReview();
        return;
    }
    const int id = m_form.invoices[row].id;
    // SetInvoice runs the event loop while the picture loads; false means that wait ended early,
    // so nothing here is touched.
    if (!m_review->SetInvoice(row + 1, static_cast<int>(m_form.invoices.size()), m_form.invoices[row],
                              m_rows))
        return;
    // While its picture came, another row or form may have been chosen: that one shows instead.
    if (m_review->Invoice().id != id || row >= m_form.invoices.size() || m_form.invoices[row].id != id)
        return;
    // Below the first row, 150 pixels in from the list's left edge.
    const QRect client = m_list->viewport()->rect();
    const QRect first = m_list->GetSubItemRect(0, 0);
    // The first row's bottom edge plus one, clamped into the viewport. Example: a bottom of 24 in
    // a viewport spanning 0 to 400 gives y = 25, so the popup opens at viewport point (150, 30)
    // mapped to the screen.
    const int y = std::clamp(first.bottom() + 1, client.top(), client.bottom());
    const QPoint at = m_list->viewport()->mapToGlobal(QPoint(client.left() + 150, y + 5));
    m_review->ShowAt(at.x(), at.y());
    m_review->show();
    m_review->raise();
}

void CViewExpenseManageList::ApplyReviewDecision(const InvoiceRecord& invoice)
{
    // The row found is the last one with the decided invoice's id; an unknown id changes nothing.
    int row = -1;
    for (int i = 0; i < m_form.invoices.size(); ++i)
        if (m_form.invoices[i].id == invoice.id)
            row = i;
    if (row < 0)
        return;
    InvoiceRecord& stored = m_form.invoices[row];
    // Only the state, its text and the reject reason are copied from the decision.
    stored.reimbursementState = invoice.reimbursementState;
    stored.reimbursementStateDesc = invoice.reimbursementStateDesc;
    stored.rejectInfo = invoice.rejectInfo;
    // The check-result pane receives the same bid, so the reasons typed there are kept.
    if (CViewExpenseManageCheckResult* result = ApprovalResult(m_area))
        result->SetBill(m_form);
    // The row is redrawn in place, then the scan moves on to the waiting invoices after it.
    FillRow(stored, false, row);
    SelectNextWaiting(row);
}

// The angle is kept in both lists, since the popup's pages come from m_rows and the rows from
// m_form.
void CViewExpenseManageList::UpdateInvoiceAngle(int id, int angle)
{
    for (InvoiceRecord& invoice : m_form.invoices)
        if (invoice.id == id)
            invoice.angle = angle;
    for (InvoiceRecord& record : m_rows)
        if (record.id == id)
            record.angle = angle;
}

void CViewExpenseManageList::OnDoubleClick(int row)
{
    if (row < 0 || row >= m_form.invoices.size())
        return;
    // Details open only when the hook is set.
    if (const auto& show = GetApprovalHooks().showDetails)
        show(this, m_form.invoices[row], m_rows, m_form.invoices);
}

QMenu* CViewExpenseManageList::BuildColumnMenu()
{
    // The groups are rebuilt each time the menu opens; a command id minus kFirstMenuCommand
    // indexes them.
    m_menuGroups.clear();
    AddColumnMenuGroups(m_menuGroups, g_SystemSetting.vecTitleField, kListNumber);
    return ::BuildColumnMenu(
        this, m_menuGroups, kListNumber, kFirstMenuCommand,
        [this](int command) { OnColumnMenuCommand(command); }, QStringLiteral("examineState"));
}

void CViewExpenseManageList::OnColumnMenuCommand(int id)
{
    const QString name = ColumnMenuCaption(m_menuGroups, id - kFirstMenuCommand);
    // An empty caption, or a toggle that returns 0, leaves the settings and columns as they are.
    if (name.isEmpty() ||
        ToggleColumnShown(g_SystemSetting.vecTitleField, name, kListNumber, m_nMaxOrder) == 0)
        return;
    PublishSystemSetting();
    InitColumns();
    RefillRows();
    AutoSizeColumns();
}

void CViewExpenseManageList::OnSaveColumnOrder()
{
    const QHeaderView* header = m_list->horizontalHeader();
    // For each visual position, finds the logical column through the header and saves its caption
    // (at most 256 characters, trailing spaces removed) with a 1-based position. The marker column
    // is included.
    for (int position = 0; position < m_list->GetColumnCount(); ++position) {
        const QTableWidgetItem* item = m_list->horizontalHeaderItem(header->logicalIndex(position));
        QString caption = item ? item->text().left(256) : QString();
        while (caption.endsWith(u' '))
            caption.chop(1);
        SaveColumnPosition(g_SystemSetting.vecTitleField, caption, kListNumber, position + 1);
    }
    PublishSystemSetting();
}
