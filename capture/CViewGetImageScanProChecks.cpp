// Row checks across pages, select-all-pages and the in-place editor of custom fields.
#include "capture/CViewGetImageScanPro.h"

#include "capture/ListConnection.h"
#include "core/FlatJson.h"
#include "core/ScopeExit.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/StoreFailureMessage.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/Restrict_Edit.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreTransaction.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>

// The vector is rebuilt from the map in the map's iteration order. It is only a derived copy, so
// each change to m_mapCheckedRecords must be followed by this call; every caller here does so.
void CViewGetImageScanPro::RebuildCheckedVector()
{
    m_vecCheckedRecords.clear();
    for (const auto& [id, record] : m_mapCheckedRecords)
        m_vecCheckedRecords.append(record);
}

// Replaces the whole checked set. If two records share an id, the later one wins. The ticks on the
// current page are then redrawn from the new set.
void CViewGetImageScanPro::SetCheckedRecords(const QList<InvoiceRecord>& records)
{
    m_mapCheckedRecords.clear();
    for (const InvoiceRecord& record : records)
        m_mapCheckedRecords[record.id] = record;
    RebuildCheckedVector();
    RefreshCheckStates();
}

// The ticked records become the checked set. Any of them also listed on the current page take the
// page's copy, so the checked data matches what is shown. Page rows that were not ticked stay
// unticked.
void CViewGetImageScanPro::KeepTicks(const QList<InvoiceRecord>& ticked)
{
    m_mapCheckedRecords.clear();
    for (const InvoiceRecord& record : ticked)
        m_mapCheckedRecords[record.id] = record;
    for (const InvoiceRecord& listed : m_state->pageRecords.Snapshot())
        if (const auto kept = m_mapCheckedRecords.find(listed.id); kept != m_mapCheckedRecords.end())
            kept->second = listed;
    RebuildCheckedVector();
    RefreshCheckStates();
}

void CViewGetImageScanPro::UpdateSelectAllBox()
{
    // The box ticks only when the checked count reaches the total row count and that total is
    // positive. For example, 3 of 5 stays unticked, 5 of 5 ticks, and 0 of 0 stays unticked.
    m_checkSelectAll->setChecked(m_vecCheckedRecords.size() >= m_nTotalRows && m_nTotalRows > 0);
}

bool CViewGetImageScanPro::AllPageRowsChecked() const
{
    // An empty list counts as fully checked and returns true.
    for (int row = 0; row < m_listInvoice->GetItemCount(); ++row)
        if (m_listInvoice->GetCheck(row) != 1)
            return false;
    return true;
}

// Handles a click on the list. A click that comes within kClickGuardMs of the previous list click
// is dropped completely, so it neither toggles a tick nor opens an editor. Otherwise the click
// toggles the tick of the row hit near its first column, refreshes the select-all box, and opens
// the custom-field editor on the clicked cell.
void CViewGetImageScanPro::OnNMClickList(const QPoint& pos)
{
    const qint64 now = m_tickSource();
    const auto last = m_mapClickTicks.find(CaptureIds::List);
    if (last != m_mapClickTicks.end() && now - last->second < kClickGuardMs)
        return;
    m_mapClickTicks[CaptureIds::List] = now;

    const QModelIndex index = m_listInvoice->indexAt(pos);
    const int checkWidth = m_listInvoice->GetColumnWidth(0);
    for (int row = 0; row < m_listInvoice->GetItemCount(); ++row) {
        const QRect cell = m_listInvoice->visualRect(m_listInvoice->model()->index(row, 0));
        // The first column's cell is widened leftward by column 0's width and by one pixel to the
        // right and bottom. For example, a cell spanning x 24..47 with a 24-wide column 0 accepts
        // clicks from x 0 to 48.
        if (!cell.adjusted(-checkWidth, 0, 1, 1).contains(pos))
            continue;
        InvoiceRecord record;
        LockedGetRecord(row, record);
        if (m_listInvoice->GetCheck(row) == 1) {
            m_listInvoice->SetCheck(row, false);
            m_mapCheckedRecords.erase(record.id);
            RebuildCheckedVector();
            // Unticking any row clears the header box, while ticking sets it only once the whole
            // page is ticked.
            m_listInvoice->SetHeaderCheckState(false);
        } else {
            m_listInvoice->SetCheck(row, true);
            m_mapCheckedRecords[record.id] = record;
            RebuildCheckedVector();
            if (AllPageRowsChecked())
                m_listInvoice->SetHeaderCheckState(true);
        }
        m_listInvoice->viewport()->update();
    }
    UpdateSelectAllBox();
    // A click outside every cell stores -1 for both, so no editor opens and OnEnKillfocusCellEdit
    // later finds nothing pending.
    m_nEditRow = index.isValid() ? index.row() : -1;
    m_nEditCol = index.isValid() ? index.column() : -1;
    if (m_nEditRow >= 0 && m_nEditCol >= 0)
        OpenCellEditor(m_nEditRow, m_nEditCol);
}

void CViewGetImageScanPro::OpenCellEditor(int row, int column)
{
    // An editor opens only on a column whose caption equals a configured custom field's Chinese
    // name; any other column does nothing. The record's id and custom-field values are saved for
    // the comparison made when focus leaves.
    const QString caption = ColumnCaption(column);
    for (const TitleFieldInfo& custom : g_SystemSetting.vecCustomTitleField) {
        if (custom.FieldNameCN != caption)
            continue;
        const QRect cell = m_listInvoice->GetSubItemRect(row, column);
        const QRect list = m_listInvoice->geometry();
        int width = cell.width();
        // The editor is clipped to the list's width. A cell at left 700 with width 200 has right()
        // 899; in a list 800 wide, the width becomes 800 - 700 = 100.
        if (cell.right() > list.width())
            width = list.width() - cell.left();
        InvoiceRecord record;
        if (!LockedGetRecord(row, record))
            return;
        m_nEditId = record.id;
        m_editMomeInfo = record.momeInfo;
        // The cell's position is offset by the list's own top-left corner, so the editor lands in
        // the coordinates the list's geometry uses.
        m_editCell->setGeometry(list.left() + cell.left(), list.top() + cell.top(), width, cell.height());
        m_editCell->setText(m_listInvoice->GetItemText(row, column));
        m_editCell->show();
        m_editCell->raise();
        m_editCell->setFocus();
        m_editCell->setCursorPosition(static_cast<int>(m_editCell->text().size()));
        return;
    }
}

// Sets only the shown rows and the header box. The checked-record map is left untouched, so each
// caller updates it itself.
void CViewGetImageScanPro::SetPageChecks(bool checked)
{
    for (int row = 0; row < m_listInvoice->GetItemCount(); ++row)
        m_listInvoice->SetCheck(row, checked);
    m_listInvoice->SetHeaderCheckState(checked);
    m_listInvoice->viewport()->update();
}

void CViewGetImageScanPro::OnHdnItemClickCheckAll(int column)
{
    // Acts only on a header click in column 0 while the list shows checkboxes.
    if (!m_doc || !(m_listInvoice->GetExtendedStyle() & LVS_EX_CHECKBOXES) || column != 0)
        return;
    m_listInvoice->setUpdatesEnabled(false);
    // The new state is the opposite of the header's current one. Only this page's records are
    // added to or removed from the map, so ticks on other pages survive.
    const bool checked = !m_listInvoice->GetHeaderCtrl()->m_bChecked;
    const QList<InvoiceRecord> page = m_state->pageRecords.Snapshot();
    SetPageChecks(checked);
    for (const InvoiceRecord& record : page) {
        if (checked)
            m_mapCheckedRecords[record.id] = record;
        else
            m_mapCheckedRecords.erase(record.id);
    }
    RebuildCheckedVector();
    UpdateSelectAllBox();
    m_listInvoice->setUpdatesEnabled(true);
}

void CViewGetImageScanPro::OnBnClickedSelectAllPages()
{
    if (!m_doc)
        return;
    m_doc->m_ctxCapture.m_pView = this;
    const int selectAll = m_checkSelectAll->isChecked() ? 1 : 0;
    // Unticking the box drops every tick on every page. Ticking it loads all matching rows on a
    // worker while the wait dialog runs modally.
    m_state->selectAllPages = selectAll;
    if (!selectAll) {
        SetPageChecks(false);
        m_mapCheckedRecords.clear();
        m_vecCheckedRecords.clear();
        return;
    }
    // Both flags are set before the worker starts, so its first read of m_bGoOn sees 1 unless the
    // dialog has cleared it.
    m_dlgWaitImport->m_bGoOn = 1;
    m_dlgWaitImport->m_bBusy = 1;
    // The filter is copied into the worker, so edits made to the view's filter later do not change
    // the running query.
    m_state->selectAllWorker.Start([link = CaptureViewLink(this), filter = m_filter] {
        bool unread = false;
        // The guard runs on every return from the worker, including the early one when the wait
        // was cancelled, so m_bBusy is always cleared.
        const ScopeExit closeWait{[&link, &unread] {
            link.Call([](CViewGetImageScanPro& view) { view.m_dlgWaitImport->m_bBusy = 0; });
            if (unread) // once the wait has closed: the rows ticked stay so, and only those
                link.Post([](CViewGetImageScanPro& view) {
                    view.UpdateSelectAllBox();
                    view.ReportFailedRead();
                });
        }};
        const bool goOn =
            link.Ask([](CViewGetImageScanPro& view) { return view.m_dlgWaitImport->m_bGoOn != 0; }, false);
        if (!goOn)
            return;
        // The whole query in one read: every matching row.
        ListConnection::RunLoadHook();
        DatabaseManage_sqlite store;
        QList<InvoiceRecord> all;
        int total = 0, pages = 0;
        // A failed connection (non-zero) or a query result other than 1 marks the read as failed.
        // ApplySelectAll is then skipped, and the earlier ticks stay.
        unread = store.ConnDataBase() != 0 ||
                 QueryCapturePage(store, kQueryAllFilters, filter, all, total, pages, kAllPages) != 1;
        store.DisConnDataBase();
        if (!unread)
            link.Call(
                [&all, total, pages](CViewGetImageScanPro& view) { view.ApplySelectAll(all, total, pages); });
    });
    m_dlgWaitImport->DoModal();
}

void CViewGetImageScanPro::ApplySelectAll(const QList<InvoiceRecord>& all, int totalRows, int pageCount)
{
    // Once the view's stop flag is set, the loaded rows are dropped. Otherwise every loaded record
    // becomes checked and the totals are replaced, so the select-all box ticks.
    if (m_state->stop)
        return;
    m_nTotalRows = totalRows;
    m_nPageCount = pageCount;
    m_mapCheckedRecords.clear();
    for (const InvoiceRecord& record : all)
        m_mapCheckedRecords[record.id] = record;
    RebuildCheckedVector();
    SetPageChecks(true);
    UpdateSelectAllBox();
}

void CViewGetImageScanPro::RefreshCheckStates()
{
    // Each row is ticked exactly when its record's id is in the map, and a row whose record cannot
    // be read is unticked. The header box ticks only if every row is ticked, which includes an
    // empty page.
    bool every = true;
    for (int row = 0; row < m_listInvoice->GetItemCount(); ++row) {
        InvoiceRecord record;
        const bool checked = LockedGetRecord(row, record) && m_mapCheckedRecords.count(record.id) > 0;
        m_listInvoice->SetCheck(row, checked);
        every = every && checked;
    }
    m_listInvoice->SetHeaderCheckState(every);
    m_listInvoice->viewport()->update();
    UpdateSelectAllBox();
}

namespace {

// The edited field with the row's other custom fields as the store holds them now, read and written
// in one transaction: 0 when stored, else the store's result; gone tells that the read found the row
// deleted meanwhile.
int StoreEditedField(DatabaseManage_sqlite& store, int id, const QString& caption, const QString& text,
                     bool& gone)
{
    gone = false;
    StoreTransaction transaction(store);
    if (const int rc = transaction.BeginResult())
        return rc;
    InvoiceRecord stored;
    // The row is read inside the transaction, so custom fields changed since the editor opened
    // keep their stored values instead of the view's older copy.
    if (const int rc = store.GetInvoiceById(id, stored)) {
        gone = rc == DatabaseManage_sqlite::kNoSuchRow;
        return rc;
    }
    QStringList keys, values;
    for (const TitleFieldInfo& custom : g_SystemSetting.vecCustomTitleField) {
        keys.append(custom.FieldNameEN);
        // The custom-field object is rebuilt from the configured fields only. The edited field
        // takes the new text, each other field takes its stored value, and stored keys that are no
        // longer configured are dropped.
        values.append(custom.FieldNameCN == caption ? text : stored.momeInfo.value(custom.FieldNameEN));
    }
    if (const int rc = store.UpdateMomeInfo(BuildJsonObject(values, keys), id))
        return rc;
    return transaction.Commit();
}

} // namespace

void CViewGetImageScanPro::OnEnKillfocusCellEdit()
{
    const int id = m_nEditId;
    const QString caption = ColumnCaption(m_nEditCol);
    const QString text = m_editCell->text();
    // The edit state is cleared and the editor hidden before anything is written, so a second loss
    // of focus finds nothing pending.
    const bool pending = m_nEditRow >= 0 && id >= 0;
    m_nEditRow = -1;
    m_nEditId = -1;
    m_editCell->hide();
    if (!pending || !m_doc)
        return;
    const QList<TitleFieldInfo>& customs = g_SystemSetting.vecCustomTitleField;
    for (const TitleFieldInfo& custom : customs) {
        if (custom.FieldNameCN != caption)
            continue;
        const auto shown = m_editMomeInfo.constFind(custom.FieldNameEN);
        // Nothing is written when the text equals the value shown, or when the field was absent
        // and the text is empty.
        if ((shown != m_editMomeInfo.constEnd() && shown.value() == text) ||
            (shown == m_editMomeInfo.constEnd() && text.isEmpty()))
            return;
    }
    bool gone = false;
    const int rc = StoreEditedField(m_doc->m_dbManage, id, caption, text, gone);
    // If the row was deleted meanwhile, the edit is dropped without a message.
    if (gone)
        return;
    if (rc != 0) {
        // The row keeps what it held, and so does its cell.
        Log(QStringLiteral("自定义字段未能写入数据库(%1): ID=%2\n").arg(rc).arg(id));
        ShowStoreFailure(this);
        return;
    }
    CaptureFilter filter = m_filter;
    // The reload drops the date bounds. It also overwrites the view's total rows, page count and
    // current page with what the query returns.
    filter.dateFrom.clear();
    filter.dateTo.clear();
    QList<InvoiceRecord> reloaded;
    if (GetPutInInvoices(kQueryAllFilters, filter, reloaded, m_nTotalRows, m_nPageCount, m_nCurPage) != 0)
        return;
    for (const InvoiceRecord& fresh : reloaded) {
        if (fresh.id != id)
            continue;
        // The checked copy is refreshed only if the record is ticked.
        if (m_mapCheckedRecords.count(fresh.id)) {
            m_mapCheckedRecords[fresh.id] = fresh;
            RebuildCheckedVector();
        }
        // The row the record stands on now, wherever a refresh moved it.
        for (int row = 0; row < LockedGetRecordCount(); ++row) {
            InvoiceRecord listed;
            if (!LockedGetRecord(row, listed) || listed.id != id)
                continue;
            LockedSetRecord(row, fresh);
            // The tick is read before the refill and set again after it, so rewriting the row
            // keeps its check state.
            const bool checked = m_listInvoice->GetCheck(row) == 1;
            FillInvoiceListRow(row, false, fresh);
            m_listInvoice->SetCheck(row, checked);
            break;
        }
        break;
    }
}
