// The capture roads' entry and the scan worker.
#include "capture/CViewGetImageScanPro.h"

#include "capture/BusyStoreWrite.h"
#include "capture/ImageLibrary.h"
#include "capture/ListConnection.h"
#include "capture/PushAnswerWrite.h"
#include "capture/ScanRoad.h"
#include "capture/WorkerWaitSign.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/image/RewriteTiffFile.h"
#include "core/widgets/MessageBox.h"
#include "platform/scanner/IScannerKit.h"
#include "platform/scanner/SaneSession.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CDlgScannerOptions.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CListCtrlCl.h"
#include "store/DatabaseManage_sqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <optional>

void CViewGetImageScanPro::AddInvoiceInfo()
{
    Log(QStringLiteral("Enter AddInvoiceInfo"));
    if (!m_doc)
        return;
    m_doc->m_ctxCapture.m_pView = this;
    if (m_state->importWorker.Running() || m_state->scanWorker.Running()) {
        ShowMessageBox(this, QStringLiteral("正在进行扫描或导入操作，请稍后！"));
        return;
    }
    if (m_nCurPage != 0) {
        const CaptureFilter kept = m_filter;
        m_filter = CaptureFilter{};
        m_filter.year = kept.year;
        m_filter.month = kept.month;
        m_filter.day = kept.day;
        m_filter.inputter = kept.inputter;
        m_filter.types = QString::fromLatin1(kCaptureTypeCodes);
        m_filter.states = QString::fromLatin1(kAllExamineStates);
        if (LoadListPage(1) == kPageLoadGone)
            return;
    }
    if (m_nInputMode == kInputFileImport) {
        StartImport();
    } else if (m_nInputMode == kInputScanner) {
        m_state->scanning = 1;
        m_dlgWaitScan->m_bGoOn = 1;
        m_dlgWaitScan->m_bBusy = 1;
        const CaptureThreadContext context = m_doc->m_ctxCapture;
        m_state->scanWorker.Start([link = CaptureViewLink(this), context] { ThreadScan(link, context); });
        // The wait closes the moment the worker ends its scan; the worker then only returns, and
        // is joined so that the next scan does not find it still running.
        if (m_dlgWaitScan->DoModal() == QDialog::Accepted)
            m_state->scanWorker.Join();
    }
    Log(QStringLiteral("Leave AddInvoiceInfo"));
}

void CViewGetImageScanPro::ArmCheckTimer()
{
    ArmCheckTimerAt(kCheckTimerMs);
}

void CViewGetImageScanPro::ArmTickAfterCaptureRun(const CaptureViewLink& link)
{
    link.ArmCheckTimer(kCheckTimerMs);
}

void CViewGetImageScanPro::ArmCheckTimerAt(int periodMs)
{
    int expected = 0;
    if (m_state->timerArmed.compare_exchange_strong(expected, 1))
        QCoreApplication::postEvent(this, new AppMessageEvent(WM_START_CHECK_TIMER, periodMs));
}

// The list reloaded for a capture run, on the worker's own connection: false when it failed.
bool CViewGetImageScanPro::ReloadForCapture(const CaptureViewLink& link, DatabaseManage_sqlite& store)
{
    return ReloadPageOnWorker(link, store, true);
}

bool CViewGetImageScanPro::ReloadPageOnWorker(const CaptureViewLink& link, DatabaseManage_sqlite& store,
                                              bool forCapture)
{
    CaptureFilter filter;
    int page = 1;
    int ticket = 0;
    link.Call([&filter, &page, &ticket, forCapture](CViewGetImageScanPro& view) {
        if (forCapture)
            view.ResetFilters();
        filter = view.m_filter;
        if (forCapture) {
            filter.dateFrom.clear();
            filter.dateTo.clear();
        } else {
            page = std::max(1, view.m_nCurPage);
        }
        ticket = view.TakePageLoadTicket();
    });
    ListConnection::RunLoadHook();
    QList<InvoiceRecord> records;
    int total = 0, pages = 0;
    const bool ok = QueryCapturePage(store, kQueryAllFilters, filter, records, total, pages, page) == 1;
    // A page that could not be read is no shorter list: the list and its ticks stay as they were.
    link.Call([&](CViewGetImageScanPro& view) {
        view.m_state->workerBusy = 0;
        if (ticket != view.m_nPageLoadTicket || !ok)
            return; // a newer load shows the list
        view.LockedAssignRecords(records);
        view.m_mapCheckedRecords.clear();
        view.m_vecCheckedRecords.clear();
        view.m_nTotalRows = total;
        view.m_nPageCount = pages;
        view.m_nCurPage = page;
        view.UpdatePageLabel();
    });
    if (!ok) // before what the run shows at its end, one box after the other
        link.Call([](CViewGetImageScanPro& view) { view.ReportFailedRead(); });
    return ok;
}

// One captured page: its placeholder row first, then its list row and its queue entry. The row
// records what the user captured, so a busy store is waited for; false when the store still would
// not take it: nothing of the page is listed or queued.
bool CViewGetImageScanPro::AddCapturedPage(const CaptureViewLink& link, DatabaseManage_sqlite& store,
                                           InvoiceRecord record, const QString& queuedPath, int kind)
{
    int newId = 0;
    std::optional<WorkerWaitSign> sign; // the scan shows its own wait
    const int rc = BusyStoreWrite::Run(
        store, [&store, &newId, &record] { return store.InsertPendingInvoice(newId, record); },
        [&sign, &link, kind] {
            if (kind == RecognitionQueue::kImportedFile)
                sign.emplace(link);
        });
    if (rc != 0) {
        link.Log(QStringLiteral("待识别记录未能写入数据库(%1): %2").arg(rc).arg(record.imgPath));
        return false;
    }
    record.id = kind == RecognitionQueue::kScannedPage ? 0 : newId;
    link.Post([record](CViewGetImageScanPro& view) { view.RefreshListRow(record); });
    link.State()->pageRecords.Add(record);
    if (QFile::exists(queuedPath))
        link.Doc()->m_queRecognition.AppendImage(queuedPath, record.origFileName, kind);
    return true;
}

// The open device's own settings before the run; a kit without a SANE device has none to show.
void CViewGetImageScanPro::ShowScannerOptions()
{
    // Held: a scan that ends elsewhere meanwhile closes the device under the dialog, never frees it.
    if (std::shared_ptr<ScannerSource> source = SaneSession::Instance().Source()) {
        CDlgScannerOptions options(std::move(source), this);
        options.exec();
    }
}

void CViewGetImageScanPro::EndScan(const CaptureViewLink& link)
{
    ArmTickAfterCaptureRun(link);
    link.State()->scanning = 0;
    link.Call([](CViewGetImageScanPro& view) { view.m_dlgWaitScan->m_bBusy = 0; });
}

// The scanner library may block for as long as it likes: after each of its calls the worker
// looks at the stop flag of the state it holds before it reaches the view, which may be gone.
void CViewGetImageScanPro::ThreadScan(CaptureViewLink link, CaptureThreadContext context)
{
    const std::shared_ptr<CaptureWorkerState> state = link.State();
    const auto closed = [&state] {
        if (!state->stop)
            return false;
        state->scanning = 0;
        return true;
    };
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0)
        return EndScan(link);
    ReloadForCapture(link, store);
    IScannerKit& kit = ScannerKit();
    if (!state->twainOpen) {
        kit.Start();
        if (closed())
            return;
        state->twainOpen = true;
    }
    kit.SelectSource(context.m_strScannerName);
    if (closed())
        return;
    ApplyScanSettings();
    if (ScanParametersFromSettings().showUi)
        link.Call([](CViewGetImageScanPro& view) { view.ShowScannerOptions(); });
    // The wait ends last: it closes as soon as it is told, and the message and the scanner's end
    // belong to this scan.
    const auto stopWith = [&link, &state, &kit](const std::function<void()>& tell) {
        tell();
        state->twainOpen = false;
        kit.End();
        EndScan(link);
    };
    const QString extension = ScanFileExtension(SystemSettingSnapshot()->scanSetting.ImageFormat);
    const QString folder = EnsureImageLibraryDayFolder();
    if (folder.isEmpty())
        return stopWith(
            [&link] { link.Message(QStringLiteral("图片库目录创建失败，请重新在设置中设置图片库目录！")); });
    link.Call([](CViewGetImageScanPro& view) { view.BuildMonthTree(); });
    do {
        if (closed())
            return;
        const QString path = CreateLibraryFile(folder, extension);
        const int result = path.isEmpty() ? IScannerKit::kScanFailed : kit.ScanImage(path);
        if (closed()) {
            QFile::remove(path); // no row names it
            return;
        }
        if (result == IScannerKit::kScanNoPage || (!path.isEmpty() && QFileInfo(path).size() == 0)) {
            QFile::remove(path);
            return stopWith([&link] { link.Message(QStringLiteral("扫描驱动未在指定位置生成图片！")); });
        }
        RewriteTiffFile(path);
        if (result != IScannerKit::kScanDone)
            break;
        if (!AddCapturedPage(link, store, PlaceholderRecord(path, QFileInfo(path).fileName(), kInputScanner),
                             path, RecognitionQueue::kScannedPage)) {
            QFile::remove(path); // no row names it
            return stopWith([&link] {
                link.Call([](CViewGetImageScanPro& view) { PushAnswerWrite::ReportRunStopped(&view); });
            });
        }
        link.ArmCheckTimer(kCheckTimerMs);
    } while (kit.IsHavePaper());
    if (!closed())
        EndScan(link);
}
