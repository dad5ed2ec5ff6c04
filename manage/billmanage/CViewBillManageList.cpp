// Paging, filters, ticks across pages, the month tree, the details viewer and the keys of the
// management view.
#include "cloud/UserInfo.h"
#include "core/widgets/MessageBox.h"
#include "manage/billmanage/CViewBillManage.h"
#include "manage/viewer/CCDlgBillManageModify.h"
#include "shell/controls/CCheckCombox.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CHeaderCtrlCl.h"
#include "shell/controls/CListCtrlCl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>
#include <atomic>
#include <future>

namespace {

// Selecting all pages above this total asks for confirmation before gathering.
constexpr int kSelectAllWarnAbove = 2000;
// Select-all gathering asks the server for 200 records per page.
const QString kSelectAllPageSize = QStringLiteral("200");

CViewBillManage::ViewerRunner& Runner()
{
    // There is one runner for the whole program, shared by every view. When it is empty, the
    // details viewer opens modally.
    static CViewBillManage::ViewerRunner runner;
    return runner;
}

} // namespace

void CViewBillManage::SetViewerRunner(ViewerRunner runner)
{
    Runner() = std::move(runner);
}

bool CViewBillManage::IsChecked(int id) const
{
    // This is a linear search by id. Callers test it before appending, so no id appears twice in
    // m_vecChecked.
    return std::any_of(m_vecChecked.begin(), m_vecChecked.end(),
                       [id](const InvoiceRecord& r) { return r.id == id; });
}

void CViewBillManage::RemoveChecked(int id)
{
    m_vecChecked.removeIf([id](const InvoiceRecord& r) { return r.id == id; });
}

void CViewBillManage::UpdateSelectAllBox()
{
    // The box is ticked only when the selection covers the server's total. With a total of 450 it
    // needs 450 ticks, and a total of 0 never ticks it.
    m_chkSelectAll->setChecked(m_nTotal != 0 && !m_vecChecked.isEmpty() && m_vecChecked.size() >= m_nTotal);
}

void CViewBillManage::SyncSelectionFromList()
{
    // An empty list starts false, so the header is never ticked with no rows.
    bool allTicked = m_list->GetItemCount() > 0;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const bool ticked = m_list->GetCheck(row) != 0;
        allTicked = allTicked && ticked;
        if (row >= m_vecPageRecords.size())
            continue; // a row left from a failed query has no record
        const InvoiceRecord& record = m_vecPageRecords[row];
        // Ticks on the page are merged into the cross-page selection. Rows on other pages stay as
        // they are.
        if (ticked && !IsChecked(record.id))
            m_vecChecked << record;
        else if (!ticked)
            RemoveChecked(record.id);
    }
    m_list->SetHeaderCheckState(allTicked);
    m_list->GetHeaderCtrl()->update();
    UpdateSelectAllBox();
}

// The page counter is the answer's: a failed query leaves it on the page still shown.
void CViewBillManage::GoToPage(int page)
{
    const std::optional<int> code = QueryPage(QString::number(page), m_strRecheckState);
    if (code && *code == 0)
        ShowPage();
}

void CViewBillManage::OnBnClickedFirstPage()
{
    if (m_nPage != 1)
        GoToPage(1);
}

void CViewBillManage::OnBnClickedPrevPage()
{
    if (m_nPage > 1)
        GoToPage(m_nPage - 1);
}

void CViewBillManage::OnBnClickedNextPage()
{
    if (m_nPage < m_nTotalPage)
        GoToPage(m_nPage + 1);
}

void CViewBillManage::OnBnClickedLastPage()
{
    if (m_nPage != m_nTotalPage)
        GoToPage(m_nTotalPage);
}

void CViewBillManage::OnBnClickedReset()
{
    // Nothing is reset while a request is in flight.
    if (m_bWaiting)
        return;
    for (QLineEdit* edit : {m_editInputer, m_editInvoiceCode, m_editInvoiceNumber, m_editAmountFrom,
                            m_editAmountTo, m_editSalesName, m_editPurchaserName, m_editCommodityName})
        edit->clear();
    for (QComboBox* combo : {m_comboInputWay, m_comboPurpose, m_comboRecheckState})
        combo->setCurrentIndex(0);
    // SelectAll ticks every invoice type, so the reset shows all types again.
    m_comboInvoiceType->SelectAll();
    for (QString* value : {&m_strInvoiceType, &m_strInputer, &m_strPurpose, &m_strInputWay, &m_strAmountFrom,
                           &m_strAmountTo, &m_strInvoiceCode, &m_strInvoiceNumber, &m_strSalesName,
                           &m_strPurchaserName, &m_strCommodityName, &m_strBillingDate})
        value->clear();
    m_dateFrom->SetNoDate();
    m_dateTo->SetNoDate();
    m_strRecheckState.clear();
    // The year, month and day of the tree node are not cleared, so the reset query stays on the
    // chosen node. The selection is dropped only if the query succeeds.
    const std::optional<int> code = QueryPage(QString(), m_strRecheckState);
    if (code && *code == 0) {
        m_vecChecked.clear();
        ShowPage();
    }
}

void CViewBillManage::OnCbnSelchangeInputWay()
{
    m_vecChecked.clear();
    OnBnClickedQuery();
}

void CViewBillManage::OnCbnSelchangePurpose()
{
    m_vecChecked.clear();
    OnBnClickedQuery();
}

void CViewBillManage::OnCbnSelchangeRecheckState()
{
    m_vecChecked.clear();
    OnBnClickedQuery();
}

void CViewBillManage::OnCbnSelchangeInvoiceType()
{
    m_vecChecked.clear();
    const int count = m_comboInvoiceType->GetCount();
    // Item 0 is the combo's all-types entry. A click on it copies its state to every other item.
    // Otherwise item 0 becomes the AND of the others: with four items and items 1 to 3 ticked, it
    // is ticked.
    if (g_nCheckComboLastClick == 0) {
        const bool all = m_comboInvoiceType->GetCheck(0) != 0;
        for (int i = 1; i < count; ++i)
            m_comboInvoiceType->SetCheck(i, all);
    } else {
        bool all = true;
        for (int i = 1; i < count; ++i)
            all = all && m_comboInvoiceType->GetCheck(i) != 0;
        m_comboInvoiceType->SetCheck(0, all);
    }
    OnBnClickedQuery();
}

void CViewBillManage::OnListCheckChanged(int row, bool checked)
{
    // A row past the records has no record to add or remove, but the header and select-all box are
    // still synced.
    if (row < m_vecPageRecords.size()) {
        if (checked && !IsChecked(m_vecPageRecords[row].id))
            m_vecChecked << m_vecPageRecords[row];
        else if (!checked)
            RemoveChecked(m_vecPageRecords[row].id);
    }
    SyncSelectionFromList();
}

void CViewBillManage::OnHeaderCheckAll()
{
    // Without the checkbox style there are no ticks to toggle.
    if (!(m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES))
        return;
    // Repainting is held off while every row's tick changes, and comes back after the sync.
    m_list->setUpdatesEnabled(false);
    // The header's current state is flipped, so a ticked header unticks every row.
    const bool checked = !m_list->GetHeaderCtrl()->m_bChecked;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetCheck(row, checked);
    SyncSelectionFromList();
    m_list->setUpdatesEnabled(true);
}

void CViewBillManage::OnBnClickedSelectAllPages()
{
    // Unticking the box clears the selection on every page, not only the rows shown.
    if (!m_chkSelectAll->isChecked()) {
        for (int row = 0; row < m_list->GetItemCount(); ++row)
            m_list->SetCheck(row, false);
        m_list->SetHeaderCheckState(false);
        m_list->GetHeaderCtrl()->update();
        m_vecChecked.clear();
        return;
    }
    // Cancelling the warning also unticks the box, because the click had already ticked it.
    if (m_nTotal > kSelectAllWarnAbove &&
        ShowMessageBox(this, QStringLiteral("数据量偏大,全选操作耗时增加！"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information) != QMessageBox::Ok) {
        m_chkSelectAll->setChecked(false);
        return;
    }
    // An empty optional from the gather changes nothing, and the box stays as the click left it.
    const std::optional<QList<InvoiceRecord>> gathered = GatherAllPages();
    if (!gathered)
        return;
    // Gathered records already ticked are skipped, so an id is never added twice.
    for (const InvoiceRecord& record : *gathered)
        if (!IsChecked(record.id))
            m_vecChecked << record;
    // Rows past the records are left alone.
    for (int row = 0; row < m_list->GetItemCount() && row < m_vecPageRecords.size(); ++row)
        m_list->SetCheck(row, IsChecked(m_vecPageRecords[row].id));
    SyncSelectionFromList();
}

std::optional<QList<InvoiceRecord>> CViewBillManage::GatherAllPages()
{
    // The gatherer owns what it shares with the window, so it may outlive the dialog after Esc.
    struct Gathering {
        std::atomic<bool> stop{false};
        std::promise<QList<InvoiceRecord>> records;
    };
    auto gathering = std::make_shared<Gathering>();
    std::shared_future<QList<InvoiceRecord>> gathered = gathering->records.get_future().share();
    // The query uses the current filters and recheck state, starting from no page.
    InvoiceArchiveQuery query = BuildQuery(QString(), m_strRecheckState);
    query.length = kSelectAllPageSize;
    CDlgWaitingImg waiting(this);
    // m_bBusy stays 1 until the worker ends; the completion callback clears it only if the dialog
    // still exists, which the QPointer checks.
    waiting.m_bGoOn = 1;
    waiting.m_bBusy = 1;
    const QPointer<CDlgWaitingImg> shown(&waiting);
    // The Esc connection captures the shared state, not the dialog, so setting stop stays valid
    // however long the worker runs.
    connect(&waiting, &QDialog::rejected, this, [gathering] { gathering->stop = true; }); // Esc
    RunOffUi(
        this,
        [gathering, query, orgId = g_CurUser.orgId]() mutable {
            QList<InvoiceRecord> records;
            // stop is checked before each page, so Esc ends the loop after the request in progress
            // returns.
            for (int page = 1; !gathering->stop; ++page) {
                query.page = QString::number(page);
                QList<InvoiceRecord> answered;
                int total = 0, pages = 0, number = 0;
                if (CInvoiceManageRequests::GetInvoices(orgId, query, answered, total, pages, number) != 0)
                    break; // keep what was gathered
                records << answered;
                if (page >= pages)
                    break;
            }
            // The promise is set exactly once, after the loop, with whatever pages were gathered,
            // even when a request failed.
            gathering->records.set_value(records);
        },
        [shown] {
            if (shown)
                shown->m_bBusy = 0;
        });
    waiting.DoModal(); // after Esc the gatherer ends with the page it is on
    // Await yields an empty optional when the wait gives no value, which the select-all handler
    // takes as a reason to change nothing.
    return Await([gathered] { return gathered.get(); });
}

void CViewBillManage::OnNMDblclkList(int row)
{
    if (row < 0 || row >= m_vecPageRecords.size())
        return;
    CCDlgBillManageModify viewer(this);
    viewer.m_record = m_vecPageRecords[row];
    // The viewer gets the double-clicked record plus the whole page, once as records and once as
    // annex records.
    viewer.m_vecRecords = m_vecPageRecords;
    viewer.m_vecAnnexRecords = m_vecPageRecords;
    viewer.m_nSource = 3;
    // A set runner takes over showing the viewer; otherwise it runs modally here.
    if (Runner())
        Runner()(viewer);
    else
        viewer.DoModal();
    // The same page is queried again after the viewer closes. A failure empties both the list and
    // the page records.
    const std::optional<int> code = QueryPage(QString::number(m_nPage), m_strRecheckState);
    if (code && *code != 0) {
        m_list->DeleteAllItems();
        m_vecPageRecords.clear();
    }
}

void CViewBillManage::OnTvnSelchangedTree()
{
    if (m_bWaiting)
        return;
    // The selection is cleared before the rebuild check, so even a rebuild's choice drops the
    // ticks.
    m_vecChecked.clear();
    QTreeWidgetItem* item = m_tree->currentItem();
    if (m_bTreeBuilding || !item)
        return; // the tree's own rebuild chooses without asking
    // A click makes the item current before it selects it: select it now, so that the choice shows
    // while its page comes.
    m_tree->setCurrentItem(item);
    for (QString* value :
         {&m_strInvoiceType, &m_strInputer, &m_strPurpose, &m_strInputWay, &m_strAmountFrom,
          &m_strInvoiceCode, &m_strInvoiceNumber, &m_strSalesName, &m_strPurchaserName, &m_strCommodityName})
        value->clear();
    const QString text = item->text(0);
    if (!item->parent()) {
        m_strYear.clear();
        m_strMonth.clear();
        m_strDay.clear();
    } else if (!item->parent()->parent()) {
        m_strYear = text.left(4);
        // The month is taken between index 5 and the month marker. In an 8-character text with the
        // marker at 7, this gives 2 characters.
        m_strMonth = text.mid(5, text.indexOf(u'月') - 5);
        m_strDay.clear();
    } else {
        // A day item's year comes from its parent month item. Its text is split at the first dot
        // into month and day.
        m_strYear = item->parent()->text(0).left(4);
        m_strMonth = text.section(u'.', 0, 0);
        m_strDay = text.section(u'.', 1);
    }
    const std::optional<int> code = QueryPage(QString(), m_strRecheckState);
    if (!code)
        return;
    // Unlike the page buttons, a failed query still ends in ShowPage, which then shows the empty
    // list and the answer's counts.
    if (*code != 0) {
        m_list->DeleteAllItems();
        m_vecPageRecords.clear();
    }
    ShowPage();
}

bool CViewBillManage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    const bool press = event->type() == QEvent::KeyPress;
    // Ctrl+N is swallowed everywhere this filter watches.
    if (control && key->key() == Qt::Key_N)
        return true;
    if (control && (key->key() == Qt::Key_C || key->key() == Qt::Key_V || key->key() == Qt::Key_X))
        return false; // copying, pasting and cutting reach the edits
    // All PageUp and PageDown events are consumed. Ctrl acts on the press and jumps to the last or
    // first page. Plain keys act on the release, and never on auto-repeat, so holding the key
    // moves one page.
    if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) {
        if (control && press)
            key->key() == Qt::Key_PageDown ? OnBnClickedLastPage() : OnBnClickedFirstPage();
        else if (!control && !press && !key->isAutoRepeat())
            key->key() == Qt::Key_PageDown ? OnBnClickedNextPage() : OnBnClickedPrevPage();
        return true;
    }
    if (control && press && (key->key() == Qt::Key_E || key->key() == Qt::Key_P)) {
        key->key() == Qt::Key_E ? OnBnClickedExport() : OnBnClickedPrint();
        return true;
    }
    // Only Shift+Delete without Ctrl deletes.
    if (!control && press && key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ShiftModifier)) {
        OnBnClickedDelete();
        return true;
    }
    if (control && press && key->key() == Qt::Key_A) {
        // The box is flipped first because the select-all handler reads its new state.
        m_chkSelectAll->setChecked(!m_chkSelectAll->isChecked());
        OnBnClickedSelectAllPages();
        return true;
    }
    if (press && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !control) {
        if (watched == m_editPage) {
            // The typed text goes out as it stands; the answer says which page it was.
            const std::optional<int> code = QueryPage(m_editPage->text(), m_strRecheckState);
            if (code && *code == 0)
                ShowPage();
            return true;
        }
        // Enter in any filter edit drops the selection and re-runs the query with the fields read
        // afresh.
        for (QLineEdit* edit : {m_editInvoiceCode, m_editInvoiceNumber, m_editInputer, m_editSalesName,
                                m_editPurchaserName, m_editCommodityName, m_editAmountFrom, m_editAmountTo})
            if (watched == edit) {
                m_vecChecked.clear();
                OnBnClickedQuery();
                return true;
            }
    }
    if (watched == m_list && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left ||
                              key->key() == Qt::Key_Right || key->key() == Qt::Key_Space))
        return true; // the list's own keys would tick or move behind the selection's back
    return QWidget::eventFilter(watched, event);
}
