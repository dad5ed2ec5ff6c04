// The Excel list import: reading the workbook, the report of failed rows and the reload after it.
#include "capture/CViewGetImageScanPro.h"

#include "capture/ExcelImportRows.h"
#include "capture/FailedRowsTarget.h"
#include "capture/ListConnection.h"
#include "core/ServerClock.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "platform/workbook/WorkbookWriter.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CListCtrlCl.h"
#include "store/DatabaseManage_sqlite.h"

#include <QFile>
#include <atomic>
#include <utility>

namespace {

// Set for the run of the program until the first report ran: that one leaves the list as it is.
std::atomic<bool> g_bFirstImportReport{true};

// Page 1 of the tree date key on the worker's own connection; the date's rows still waiting for
// recognition are queued again, but for the pages whose answer the store refused for good in this
// run. False when the store could not be read.
bool LoadTreePage(const CaptureFilter& filter, const CaptureWorkerState& state, RecognitionQueue& queue,
                  QList<InvoiceRecord>& records, int& total, int& pages)
{
    ListConnection::RunLoadHook();
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0 ||
        QueryCapturePage(store, kQueryAllFilters, filter, records, total, pages, 1) != 1)
        return false;
    QList<InvoiceRecord> waiting;
    store.GetInvoicesByDateAndState(filter.year + u'-' + filter.month + u'-' + filter.day, waiting);
    const QSet<QString> dropped = state.keptAnswer.Dropped();
    QList<RecognitionQueue::StoredImage> images;
    for (const InvoiceRecord& record : waiting)
        if (!dropped.contains(record.imgPath))
            images.append({record.imgPath, record.origFileName, record.collectionType});
    queue.AppendMissingImages(images);
    return true;
}

} // namespace

void CViewGetImageScanPro::SetFirstImportReport(bool first)
{
    g_bFirstImportReport = first;
}

int CViewGetImageScanPro::ReadExcelImport(const QString& path, QList<InvoiceElementInfo>& rows)
{
    return ReadExcelImportRows(path, rows);
}

int CViewGetImageScanPro::WriteFailedRowsWorkbook(ExcelRowList rows, QString path)
{
    const QString target = XlsxNameFor(path);
    if (!WriteFailedRowsFile(rows, target))
        Log(QStringLiteral("失败数据保存失败: ") + target);
    return 0;
}

void CViewGetImageScanPro::OfferFailedRowsWorkbook(int successes, const ExcelRowList& rows)
{
    const QString question =
        QStringLiteral("本次导入:成功%1条,失败%2条,失败数据是否导出Excel?").arg(successes).arg(rows.size());
    if (ShowMessageBox(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) !=
        QMessageBox::Yes)
        return;
    const QString target = PickFailedRowsTarget(this, QStringLiteral("Excel(*.xls);;Excel(*.xlsx)"));
    if (!target.isEmpty())
        WriteFailedRowsWorkbook(rows, target);
}

void CViewGetImageScanPro::StartImportReport()
{
    m_state->reportWorker.Start([link = CaptureViewLink(this)] { ImportReportJob(link); });
}

int CViewGetImageScanPro::ImportReportJob(CaptureViewLink link)
{
    CQuorvaneDoc* doc = link.Doc();
    if (link.Stopped() || !doc)
        return 0;
    link.Call([doc](CViewGetImageScanPro& view) {
        if (!doc->m_vecFailedRows.isEmpty())
            view.OfferFailedRowsWorkbook(0, doc->m_vecFailedRows);
        doc->m_vecFailedRows.clear();
    });
    if (g_bFirstImportReport.exchange(false) || link.Stopped())
        return 0;
    link.Call([](CViewGetImageScanPro& view) { view.RequestReload(); });
    return 0;
}

void CViewGetImageScanPro::RequestReload()
{
    ++m_nReloadRequest;
    if (m_bReloadRunning)
        return; // the reload under way goes again for this request
    m_bReloadRunning = true;
    // A worker past its last answer has nothing left to do but end.
    m_state->reloadWorker.Join();
    m_state->reloadWorker.Start([link = CaptureViewLink(this)] { ReloadJob(link); });
}

int CViewGetImageScanPro::ReloadJob(CaptureViewLink link)
{
    // The run ends in the call that also closes the tree selection's wait: a new request finds it
    // ended only once nothing of it is left to reach the view (the request joins the thread).
    const auto ended = [](CViewGetImageScanPro& view) {
        view.m_bReloadRunning = false;
        view.m_dlgWaitImport->m_bBusy = 0;
    };
    CQuorvaneDoc* doc = link.Doc();
    if (!doc) {
        link.Call(ended);
        return 0;
    }
    int result = 0;
    bool again = true;
    while (again && !link.Stopped()) {
        again = false;
        int request = 0;
        int ticket = 0;
        bool chosen = false;
        CaptureFilter filter;
        link.Call([&](CViewGetImageScanPro& view) {
            request = view.m_nReloadRequest;
            chosen = view.m_hSelectedNode != nullptr;
            if (!chosen)
                return ended(view);
            filter = view.m_filter;
            ticket = view.TakePageLoadTicket();
        });
        if (!chosen)
            return 0;
        QList<InvoiceRecord> records;
        int total = 0, pages = 0;
        const bool loaded = LoadTreePage(filter, *link.State(), doc->m_queRecognition, records, total, pages);
        result = loaded ? 0 : -1;
        link.Call([&](CViewGetImageScanPro& view) {
            // A newer request came meanwhile: load for it instead of showing these rows.
            again = request != view.m_nReloadRequest;
            if (again)
                return;
            ended(view);
            // Nor are they shown over a newer load of the list.
            if (ticket != view.m_nPageLoadTicket)
                return;
            if (!loaded) // the list and its ticks stay; the box shows once the worker's call has returned
                return link.Post([](CViewGetImageScanPro& shown) { shown.ReportFailedRead(); });
            view.LockedAssignRecords(records);
            view.m_nTotalRows = total;
            view.m_nPageCount = pages;
            view.m_nCurPage = 1;
            view.UpdatePageLabel();
            // A new date's list starts unticked; else the checked records stay, and the rows shown
            // ticked are exactly those.
            if (std::exchange(view.m_bReloadClearsTicks, false)) {
                view.m_mapCheckedRecords.clear();
                view.m_vecCheckedRecords.clear();
            }
            if (!view.m_mapCheckedRecords.empty())
                view.RefreshCheckStates();
            if (doc->m_queRecognition.ImageCount() > 0)
                view.OnStartCheckTimer(kCheckTimerMs);
        });
    }
    return result;
}
