// The Excel list import: reading the workbook, the report of failed rows and the reload after it.
#include "capture/CViewGetImageScanPro.h"

#include "capture/ExcelImportRows.h"
#include "capture/FailedRowsTarget.h"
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

namespace {

// Set for the run of the program until the first report ran: that one leaves the list as it is.
std::atomic<bool> g_bFirstImportReport{true};

// Page 1 of the tree date key on the worker's own connection; the date's rows still waiting for
// recognition are queued again. False when the store could not be read.
bool LoadTreePage(const CaptureFilter& filter, RecognitionQueue& queue, QList<InvoiceRecord>& records,
                  int& total, int& pages)
{
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0 ||
        QueryCapturePage(store, kQueryAllFilters, filter, records, total, pages, 1) != 1)
        return false;
    QList<InvoiceRecord> waiting;
    store.GetInvoicesByDateAndState(filter.year + u'-' + filter.month + u'-' + filter.day, waiting);
    QList<RecognitionQueue::StoredImage> images;
    for (const InvoiceRecord& record : waiting)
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
    m_state->reportWorker.Start([this] { ThreadImportReport(); });
}

int CViewGetImageScanPro::ThreadImportReport()
{
    if (m_state->stop || !m_doc)
        return 0;
    OnUi([this] {
        if (!m_doc->m_vecFailedRows.isEmpty())
            OfferFailedRowsWorkbook(0, m_doc->m_vecFailedRows);
        m_doc->m_vecFailedRows.clear();
    });
    if (g_bFirstImportReport.exchange(false) || m_state->stop)
        return 0;
    OnUi([this] { RequestReload(); });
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
    m_state->reloadWorker.Start([this] { ThreadReloadAfterImport(); });
}

int CViewGetImageScanPro::ThreadReloadAfterImport()
{
    // Whatever happens, the waiting dialog of a tree selection closes.
    struct CloseWait {
        CDlgWaitingImg* dialog;
        ~CloseWait() { dialog->m_bBusy = 0; }
    } closeWait{m_dlgWaitImport};
    if (!m_doc)
        OnUi([this] { m_bReloadRunning = false; });
    if (m_state->stop || !m_doc)
        return 0;
    int result = 0;
    bool again = true;
    while (again && !m_state->stop) {
        again = false;
        int request = 0;
        bool chosen = false;
        CaptureFilter filter;
        OnUi([&] {
            request = m_nReloadRequest;
            chosen = m_hSelectedNode != nullptr;
            if (!chosen) {
                m_bReloadRunning = false;
                return;
            }
            m_nCurPage = 1;
            LockedClearRecords();
            filter = m_filter;
        });
        if (!chosen)
            return 0;
        QList<InvoiceRecord> records;
        int total = 0, pages = 0;
        const bool loaded = LoadTreePage(filter, m_doc->m_queRecognition, records, total, pages);
        result = loaded ? 0 : -1;
        OnUi([&] {
            // A newer request came meanwhile: load for it instead of showing these rows.
            again = request != m_nReloadRequest;
            m_bReloadRunning = again;
            if (again)
                return;
            if (!loaded)
                return UpdatePageLabel();
            LockedAssignRecords(records);
            m_nTotalRows = total;
            m_nPageCount = pages;
            m_listInvoice->SetHeaderCheckState(false);
            UpdatePageLabel();
            if (m_doc->m_queRecognition.ImageCount() > 0)
                OnStartCheckTimer(kCheckTimerMs);
        });
    }
    return result;
}
