// The purchase list: columns, rows, paging, the polling refresh and the ticks across pages.
#include "entry/purchase/CViewBillInputPurchase.h"

#include "cloud/UserInfo.h"
#include "cloud/requests/CPurchaseRequests.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/config/SettingsLookups.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CHeaderCtrlCl.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/InFlightFlag.h"
#include "shell/controls/OffUiCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <thread>
#include <utility>

namespace {

const QColor kAnnexColour(255, 100, 0);
const QColor kRefusedColour(255, 0, 0);
// A linkInfo entry with this code marks the check that refused the invoice. Its message becomes
// the cell tip.
constexpr int kCheckFailed = 2;
// A record of this type that has an annexid is shown as a bare row.
constexpr int kAnnexType = 101;

double Scaled(double base, double s)
{
    return base + (s - 1.0) * base * 0.8;
}

// The set id of the first company; 0 when the organisation has none.
int FirstSetId()
{
    // The snapshot is taken at every call, so a company list changed in settings is seen by the
    // next query.
    const auto settings = SystemSettingSnapshot();
    return settings->vecCompany.isEmpty() ? 0 : settings->vecCompany.constFirst().setId;
}

QString StateFilter(int index)
{
    // The combo index maps to the filter value, for example index 2 gives "1". Index 0 and any
    // index out of range both give an empty string.
    static const char* const values[] = {"", "2", "1", "3"};
    return index >= 0 && index < 4 ? QString::fromLatin1(values[index]) : QString();
}

QString WayFilter(int index)
{
    // Same mapping for the input-way combo, for example index 3 gives "4". Out-of-range indexes
    // give an empty string.
    static const char* const values[] = {"", "1", "3", "4", "5"};
    return index >= 0 && index < 5 ? QString::fromLatin1(values[index]) : QString();
}

QString CellText(const InvoiceRecord& record, const QString& key, int row)
{
    if (key == u"collectionType")
        return GetInputTypeName(record.collectionType);
    if (key == u"examineState")
        return record.examineStateDesc;
    if (key == u"invoiceType")
        return GetInvoiceTypeName(record.invoiceType);
    if (key == u"index")
        return QString::number(row + 1);
    const std::pair<const char*, const QString*> members[] = {{"invoiceCode", &record.invoiceCode},
                                                              {"invoiceNumber", &record.invoiceNumber},
                                                              {"billingDate", &record.billingDate},
                                                              {"totalAmount", &record.totalAmount},
                                                              {"checkCode", &record.checkCode}};
    for (const auto& [name, value] : members)
        if (key == QLatin1String(name))
            return *value;
    for (const InvoiceFieldItem& field : record.fields)
        if (field.CloudName == key)
            return field.value;
    return {};
}

} // namespace

CViewBillInputPurchase::PageQuery CViewBillInputPurchase::Query(int page, int length) const
{
    // The filters are read when the query is built, so a query built after a combo change carries
    // the new filters.
    return {g_CurUser.uid, FirstSetId(), page, length, m_strExamineState, m_strInputType};
}

CViewBillInputPurchase::PageAnswer CViewBillInputPurchase::FetchPage(const PageQuery& query)
{
    // FetchPage reads only its query, which is why the workers capture nothing but the query.
    PageAnswer answer;
    answer.code =
        CPurchaseRequests::GetPur(query.uid, query.setId, query.state, query.way, query.page, query.length,
                                  answer.records, answer.total, answer.pages, answer.message);
    return answer;
}

std::optional<CViewBillInputPurchase::PageAnswer> CViewBillInputPurchase::AwaitPage(const PageQuery& query)
{
    // Only one awaited page load runs at a time. The second caller gets nullopt, as does a wait
    // that produced no answer.
    if (m_bPageInFlight)
        return std::nullopt;
    PageQuery asked = query;
    const InFlightFlag inFlight(this, m_bPageInFlight);
    for (;;) {
        // Each round raises the generation, so timer answers requested before it are dropped in
        // RefreshTick.
        ++m_nPageGeneration;
        // ReloadFirstPage sets this flag during the wait. The loop then asks again with the
        // current page and filters, keeping the same length.
        m_bNewerQuery = false;
        std::optional<PageAnswer> answer = WaitOffUi(this, [asked] { return FetchPage(asked); });
        if (!answer || !m_bNewerQuery)
            return answer;
        // A filter chosen meanwhile: the list shows its first page, not this answer.
        asked = Query(m_nCurPage, asked.length);
    }
}

std::optional<int> CViewBillInputPurchase::RequestPage(int page, int length, QList<InvoiceRecord>& records)
{
    const std::optional<PageAnswer> answer = AwaitPage(Query(page, length));
    if (!answer)
        return std::nullopt;
    // A non-zero code returns the code with records, totals and m_bPageArrived left untouched.
    if (answer->code == 0) {
        m_bPageArrived = true;
        m_nTotalRows = answer->total;
        m_nTotalPages = answer->pages;
        records = answer->records;
    }
    return answer->code;
}

bool CViewBillInputPurchase::LoadPage(int page)
{
    if (m_bPageInFlight)
        return true; // the load on its way shows the page
    QList<InvoiceRecord> records;
    const std::optional<int> code = RequestPage(page, m_nPerPage, records);
    if (!code)
        return false;
    // A failed code leaves the page empty rather than keeping old rows.
    m_vecPageRecords.clear();
    if (*code == 0)
        m_vecPageRecords = records;
    RebuildRows();
    return true;
}

void CViewBillInputPurchase::RebuildRows()
{
    // The whole list is redrawn from m_vecPageRecords. The later UpdateCheckedButtons then brings
    // m_vecChecked in line with the ticks FillListRow set.
    m_list->DeleteAllItems();
    for (int i = 0; i < m_vecPageRecords.size(); ++i)
        FillListRow(m_vecPageRecords[i], true, i);
    AutoSizeColumns();
    UpdatePageLabel();
    UpdateCheckedButtons();
    m_editPage->setText(QString::number(m_nCurPage));
    EnsurePreviewPages();
}

void CViewBillInputPurchase::EnsurePreviewPages()
{
    // The preview pages are made once, after initialisation, and only after some page has arrived.
    if (m_bInitDone && !m_pageImage && m_bPageArrived)
        CreatePreviewPages();
}

bool CViewBillInputPurchase::ReloadFirstPage()
{
    // The ticks are cleared and page 1 is set before the in-flight check, so a load that asks
    // again queries page 1.
    m_vecChecked.clear();
    m_nCurPage = 1;
    if (m_bPageInFlight) {
        m_bNewerQuery = true; // the load on its way asks again, for this query
        return true;
    }
    return LoadPage(1);
}

void CViewBillInputPurchase::BuildListColumns()
{
    m_list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP |
                             LVS_EX_FULLROWSELECT);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A scale below 1 is taken as 1, so the list never shrinks below its base metrics.
    const double s = g_dDpiScale < 1.0 ? 1.0 : g_dDpiScale;
    m_dScale = s;
    CHeaderCtrlCl* header = m_list->GetHeaderCtrl();
    header->m_fHeight = static_cast<float>(Scaled(26, s));
    header->m_nTextHeight = static_cast<int>(Scaled(14, s));
    m_list->m_nRowHeight = static_cast<int>(Scaled(24, s));
    m_list->m_nFontHeight = static_cast<int>(Scaled(14, s));
    m_list->ApplyMetrics();
    m_list->DeleteAllItems();
    // Columns are deleted from the last one backwards until none are left.
    while (m_list->GetColumnCount() > 0)
        m_list->DeleteColumn(m_list->GetColumnCount() - 1);
    // Column 0 holds the tick and column 1 the attachment mark. Field columns start at 2 and take
    // only fields with bit kListSlot − 1 of bShow set; FillListRow applies the same test, so
    // column numbers line up.
    m_vecVisibleFields = GetVisibleTitleFields(kListSlot, m_nMaxOrder);
    const int fixed = static_cast<int>(24 * s);
    m_list->InsertColumn(0, QString(), LVCFMT_LEFT, fixed);
    m_list->InsertColumn(1, QStringLiteral("☄"), LVCFMT_LEFT, fixed);
    int column = 2;
    for (const TitleFieldInfo& field : m_vecVisibleFields)
        if (field.bShow & (1 << (kListSlot - 1)))
            m_list->InsertColumn(column++, field.FieldNameCN, LVCFMT_LEFT, 100);
    AutoSizeColumns();
}

void CViewBillInputPurchase::AutoSizeColumns()
{
    m_list->AutoSizeColumnsFrom(1);
}

int CViewBillInputPurchase::FillListRow(InvoiceRecord record, bool insert, int row)
{
    if (insert) {
        // When inserting, the row argument is ignored and a row is appended. The first row becomes
        // selected and its record is stored in m_CurRecord.
        row = m_list->InsertItem(m_list->GetItemCount(), QString());
        if (row == 0) {
            m_CurRecord = record;
            m_list->SelectItem(0);
        }
    } else {
        // When updating, columns 1 onward are blanked first, so a record that lost its attachment
        // or a field loses the old text.
        for (int column = 1; column < m_list->GetColumnCount(); ++column)
            m_list->SetItemText(row, column, QString());
    }
    // The tick comes first: an attachment row is a bare row, but still one the user can tick.
    m_list->SetCheck(row, IsChecked(record.id));
    if (record.invoiceType == kAnnexType && !record.annexid.isEmpty())
        return row;
    if (!record.annexid.isEmpty()) {
        m_list->SetItemText(row, 1, QStringLiteral("☄"));
        m_list->SetItemTextColor(row, 1, kAnnexColour);
    }
    int column = 2;
    for (const TitleFieldInfo& field : m_vecVisibleFields) {
        if (!(field.bShow & (1 << (kListSlot - 1))))
            continue;
        m_list->SetItemText(row, column, CellText(record, field.FieldNameEN, row));
        if (field.FieldNameEN == u"examineState") {
            QColor colour(Qt::black);
            QString tip;
            // The colour and tip come from the last failed check in linkInfo. Otherwise the cell
            // is black with an empty tip, which also clears a tip left from before.
            if (record.examineState == kExamineFailed)
                for (const InvoiceCheckResult& check : record.linkInfo)
                    if (check.code == kCheckFailed) {
                        colour = kRefusedColour;
                        tip = check.msg;
                    }
            m_list->SetItemTextColor(row, column, colour);
            if (QTableWidgetItem* cell = m_list->item(row, column))
                cell->setToolTip(tip);
        }
        ++column;
    }
    return row;
}

void CViewBillInputPurchase::UpdatePageLabel()
{
    m_lblPage->setText(QStringLiteral("共%1页  %2条").arg(m_nTotalPages).arg(m_nTotalRows));
}

bool CViewBillInputPurchase::IsChecked(int id) const
{
    return std::any_of(m_vecChecked.begin(), m_vecChecked.end(),
                       [id](const InvoiceRecord& r) { return r.id == id; });
}

void CViewBillInputPurchase::UpdateSelectAllBox()
{
    // The box is ticked once the ticked records across all pages reach the total row count.
    m_chkSelectAll->setChecked(m_nTotalRows > 0 && m_vecChecked.size() >= m_nTotalRows);
}

void CViewBillInputPurchase::UpdateCheckedButtons()
{
    // The header is ticked only when the list has rows and every row is ticked. Rows past
    // m_vecPageRecords only affect that test.
    bool allTicked = m_list->GetItemCount() > 0;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const bool ticked = m_list->GetCheck(row) != 0;
        allTicked = allTicked && ticked;
        if (row >= m_vecPageRecords.size())
            continue;
        const InvoiceRecord& record = m_vecPageRecords[row];
        if (ticked && !IsChecked(record.id))
            m_vecChecked << record;
        else if (!ticked)
            m_vecChecked.removeIf([&](const InvoiceRecord& r) { return r.id == record.id; });
    }
    m_list->SetHeaderCheckState(allTicked);
    m_list->GetHeaderCtrl()->update();
    UpdateSelectAllBox();
}

void CViewBillInputPurchase::OnListCheckChanged(int, bool)
{
    UpdateCheckedButtons();
}

void CViewBillInputPurchase::OnHeaderCheckAll()
{
    if (!(m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES))
        return;
    // Each row takes the opposite of the header's current state.
    const bool checked = !m_list->GetHeaderCtrl()->m_bChecked;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetCheck(row, checked);
    UpdateCheckedButtons();
}

void CViewBillInputPurchase::ApplyTicks()
{
    // Each row's tick is set from m_vecChecked, and then the header and select-all box are synced
    // with them.
    for (int row = 0; row < m_list->GetItemCount() && row < m_vecPageRecords.size(); ++row)
        m_list->SetCheck(row, IsChecked(m_vecPageRecords[row].id));
    UpdateCheckedButtons();
}

void CViewBillInputPurchase::OnBnClickedSelectAllPages()
{
    // Unticking the box clears the ticks on every page, not just this one.
    if (!m_chkSelectAll->isChecked()) {
        for (int row = 0; row < m_list->GetItemCount(); ++row)
            m_list->SetCheck(row, false);
        m_list->SetHeaderCheckState(false);
        m_list->GetHeaderCtrl()->update();
        m_vecChecked.clear();
        return;
    }
    // Above kSelectAllWarnAbove rows the user is asked first. Cancel unticks the box and nothing
    // is fetched.
    if (m_nTotalRows > kSelectAllWarnAbove &&
        ShowMessageBox(this, QStringLiteral("数据量偏大,全选操作耗时增加！"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information) != QMessageBox::Ok) {
        m_chkSelectAll->setChecked(false);
        return;
    }
    // The flags are armed before the worker starts, so an early end still closes the dialog.
    m_dlgWaiting->m_bGoOn = 1;
    m_dlgWaiting->m_bBusy = 1;
    QList<InvoiceRecord> gathered;
    CDlgWaitingImg* waiting = m_dlgWaiting;
    // The worker pages through by value and stops on an error code, on the last page, or when
    // m_bGoOn is cleared. gathered is written only by the worker and read only after join.
    std::thread worker([waiting, &gathered, query = Query(1, kSelectAllPageLength)]() mutable {
        for (; waiting->m_bGoOn; ++query.page) {
            const PageAnswer answer = FetchPage(query);
            if (answer.code != 0)
                break;
            gathered << answer.records;
            if (query.page >= answer.pages)
                break;
        }
        waiting->m_bBusy = 0;
    });
    m_dlgWaiting->DoModal();
    worker.join();
    m_dlgWaiting->m_bBusy.Disarm();
    // Every gathered record becomes ticked, replacing earlier ticks.
    m_vecChecked = gathered;
    ApplyTicks();
}

void CViewBillInputPurchase::ClearPreview()
{
    if (m_pageImage)
        m_pageImage->LoadImage(QString());
    if (m_pageVirtual)
        m_pageVirtual->SetBillInfo(InvoiceRecord());
    m_lblNote->clear();
}

void CViewBillInputPurchase::StartRefresh(int milliseconds)
{
    // The fast first timer always takes over here, so activity starts frequent polling again.
    m_timer2.stop();
    m_timer1.start(milliseconds);
}

void CViewBillInputPurchase::GoToPage(int page)
{
    // Page changes are ignored while a load is on its way.
    if (m_bPageInFlight)
        return;
    m_nCurPage = page;
    if (!LoadPage(page))
        return;
    StartRefresh(m_nRefreshPeriod);
    ClearPreview();
}

void CViewBillInputPurchase::OnBnClickedFirstPage()
{
    if (m_nCurPage > 1)
        GoToPage(1);
}

void CViewBillInputPurchase::OnBnClickedPrevPage()
{
    if (m_nCurPage > 1)
        GoToPage(m_nCurPage - 1);
}

void CViewBillInputPurchase::OnBnClickedNextPage()
{
    if (m_nCurPage < m_nTotalPages)
        GoToPage(m_nCurPage + 1);
}

void CViewBillInputPurchase::OnBnClickedLastPage()
{
    if (m_nCurPage < m_nTotalPages)
        GoToPage(m_nTotalPages);
}

void CViewBillInputPurchase::OnPageEditEnter()
{
    const int typed = m_editPage->text().toInt();
    if (typed == m_nCurPage)
        return;
    // The typed page is clamped to the range 1 to max(total, 1), and text that is not a number
    // gives 0 and so page 1. Example: 9 with 5 pages goes to page 5.
    GoToPage(typed <= 0 ? 1 : std::min(typed, std::max(m_nTotalPages, 1)));
}

void CViewBillInputPurchase::OnCbnSelchangeFilter()
{
    // Each combo is mapped to its filter, then the first page is reloaded under the new filters.
    m_strExamineState = StateFilter(m_comboState->currentIndex());
    m_strInputType = WayFilter(m_comboWay->currentIndex());
    ReloadFirstPage();
}

void CViewBillInputPurchase::OnTimer1()
{
    RefreshTick(true);
}

void CViewBillInputPurchase::OnTimer2()
{
    RefreshTick(false);
}

// The request runs off the user-interface thread; a slow or failing service stalls nothing, and
// the timer starts no second request while its first is on its way.
void CViewBillInputPurchase::RefreshTick(bool firstTimer)
{
    // Each timer has its own in-flight flag, and neither timer starts a request while an awaited
    // page load runs.
    bool& inFlight = firstTimer ? m_bTimer1InFlight : m_bTimer2InFlight;
    if (inFlight || m_bPageInFlight)
        return;
    inFlight = true;
    // The answer is applied only if no awaited load began since the request was made, because a
    // newer load would be overwritten with a stale page. The in-flight flag is cleared either way.
    const int generation = m_nPageGeneration;
    RunOffUi(
        this, [query = Query(m_nCurPage, m_nPerPage)] { return FetchPage(query); },
        [this, firstTimer, generation](PageAnswer answer) {
            (firstTimer ? m_bTimer1InFlight : m_bTimer2InFlight) = false;
            if (generation == m_nPageGeneration)
                ApplyRefresh(firstTimer, answer);
        });
}

void CViewBillInputPurchase::ApplyRefresh(bool firstTimer, const PageAnswer& answer)
{
    QList<InvoiceRecord> records;
    if (answer.code == 0) {
        m_bPageArrived = true;
        m_nTotalRows = answer.total;
        m_nTotalPages = answer.pages;
        records = answer.records;
    }
    bool appended = false, pending = false;
    // The new records are the page's before any row is written: a first row appended here is
    // selected, and its preview reads them.
    const QList<InvoiceRecord> old = std::exchange(m_vecPageRecords, records);
    for (int i = 0; i < records.size(); ++i) {
        const InvoiceRecord& now = records[i];
        pending = pending || now.examineState == kExaminePending;
        // Rows past the old list, or past the list control, are appended.
        if (i >= old.size() || i >= m_list->GetItemCount()) {
            FillListRow(now, true, i);
            appended = true;
            continue;
        }
        const InvoiceRecord& before = old[i];
        // A row is redrawn when its id or state changed. The state description is compared only on
        // the first timer.
        const bool changed = now.id != before.id || now.examineState != before.examineState ||
                             (firstTimer && now.examineStateDesc != before.examineStateDesc);
        if (changed)
            FillListRow(now, false, i);
    }
    // Rows beyond the new page are removed from the end.
    while (m_list->GetItemCount() > records.size())
        m_list->DeleteItem(m_list->GetItemCount() - 1);
    if (appended)
        AutoSizeColumns();
    UpdatePageLabel();
    EnsurePreviewPages();
    // Polling keeps its pace while any record is pending or rows were appended. Otherwise the
    // first timer hands over to the second at kRefreshTimer2Ms, and the second timer stops.
    if (pending || appended)
        return;
    if (firstTimer) {
        m_timer1.stop();
        m_timer2.start(kRefreshTimer2Ms);
    } else {
        m_timer2.stop();
    }
}
