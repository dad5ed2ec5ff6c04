// The capture roads' entry and the scan worker.
#include "capture/CViewGetImageScanPro.h"

#include "capture/CaptureUiCall.h"
#include "capture/ImageLibrary.h"
#include "capture/ScanRoad.h"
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
        LockedClearRecords();
        const CaptureFilter kept = m_filter;
        m_filter = CaptureFilter{};
        m_filter.year = kept.year;
        m_filter.month = kept.month;
        m_filter.day = kept.day;
        m_filter.inputter = kept.inputter;
        m_filter.types = QString::fromLatin1(kCaptureTypeCodes);
        m_filter.states = QString::fromLatin1(kAllExamineStates);
        m_nCurPage = 1;
        LoadCurrentPage();
    }
    if (m_nInputMode == kInputFileImport) {
        StartImport();
    } else if (m_nInputMode == kInputScanner) {
        m_state->scanning = 1;
        m_dlgWaitScan->m_bGoOn = 1;
        m_dlgWaitScan->m_bBusy = 1;
        const CaptureThreadContext context = m_doc->m_ctxCapture;
        m_state->scanWorker.Start([this, context] { ThreadScan(context); });
        // The wait closes the moment the worker ends its scan; the worker then only returns, and
        // is joined so that the next scan does not find it still running.
        if (m_dlgWaitScan->DoModal() == QDialog::Accepted)
            m_state->scanWorker.Join();
    }
    Log(QStringLiteral("Leave AddInvoiceInfo"));
}

void CViewGetImageScanPro::WorkerMessage(const QString& text)
{
    OnUi([this, text] { ShowMessageBox(this, text, QMessageBox::Ok, QMessageBox::Critical); });
}

void CViewGetImageScanPro::ArmCheckTimer()
{
    ArmCheckTimerAt(kCheckTimerMs);
}

void CViewGetImageScanPro::ArmCheckTimerAt(int periodMs)
{
    int expected = 0;
    if (m_state->timerArmed.compare_exchange_strong(expected, 1))
        QCoreApplication::postEvent(this, new AppMessageEvent(WM_START_CHECK_TIMER, periodMs));
}

// The list reloaded for a capture run, on the worker's own connection: false when it failed.
bool CViewGetImageScanPro::ReloadForCapture(DatabaseManage_sqlite& store)
{
    return ReloadPageOnWorker(store, true);
}

bool CViewGetImageScanPro::ReloadPageOnWorker(DatabaseManage_sqlite& store, bool forCapture)
{
    CaptureFilter filter;
    int page = 1;
    OnUi([this, &filter, &page, forCapture] {
        if (forCapture)
            ResetFilters();
        LockedClearRecords();
        m_mapCheckedRecords.clear();
        m_vecCheckedRecords.clear();
        filter = m_filter;
        if (forCapture) {
            filter.dateFrom.clear();
            filter.dateTo.clear();
        } else {
            page = std::max(1, m_nCurPage);
        }
    });
    QList<InvoiceRecord> records;
    int total = 0, pages = 0;
    const bool ok = QueryCapturePage(store, kQueryAllFilters, filter, records, total, pages, page) == 1;
    OnUi([&] {
        if (ok) {
            LockedAssignRecords(records);
            m_nTotalRows = total;
            m_nPageCount = pages;
            m_nCurPage = page;
        } else {
            m_listInvoice->DeleteAllItems();
            LockedClearRecords();
        }
        m_state->workerBusy = 0;
        UpdatePageLabel();
    });
    return ok;
}

// One captured page: its placeholder row, its list row and its queue entry.
void CViewGetImageScanPro::AddCapturedPage(DatabaseManage_sqlite& store, InvoiceRecord record,
                                           const QString& queuedPath, int kind)
{
    int newId = 0;
    store.InsertPendingInvoice(newId, record);
    record.id = kind == RecognitionQueue::kScannedPage ? 0 : newId;
    PostOnUi([this, record] { RefreshListRow(record); });
    LockedAddRecord(record);
    if (QFile::exists(queuedPath))
        m_doc->m_queRecognition.AppendImage(queuedPath, record.origFileName, kind);
}

// The open device's own settings before the run; a kit without a SANE device has none to show.
void CViewGetImageScanPro::ShowScannerOptions()
{
    if (ScannerSource* source = SaneSession::Instance().Source()) {
        CDlgScannerOptions options(*source, this);
        options.exec();
    }
}

void CViewGetImageScanPro::EndScan()
{
    m_state->scanning = 0;
    m_dlgWaitScan->m_bBusy = 0;
}

// The scanner library may block for as long as it likes: after each of its calls the worker
// looks at the stop flag of the state it holds before it touches the view, which may be gone.
void CViewGetImageScanPro::ThreadScan(CaptureThreadContext context)
{
    const std::shared_ptr<CaptureWorkerState> state = m_state;
    const auto closed = [&state] {
        if (!state->stop)
            return false;
        state->scanning = 0;
        return true;
    };
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0)
        return EndScan();
    ReloadForCapture(store);
    IScannerKit& kit = ScannerKit();
    if (!m_bTwainOpen) {
        kit.Start();
        if (closed())
            return;
        m_bTwainOpen = true;
    }
    kit.SelectSource(context.m_strScannerName);
    if (closed())
        return;
    ApplyScanSettings();
    if (ScanParametersFromSettings().showUi)
        OnUi([this] { ShowScannerOptions(); });
    const QString extension = ScanFileExtension(SystemSettingSnapshot()->scanSetting.ImageFormat);
    const QString folder = EnsureImageLibraryDayFolder();
    if (folder.isEmpty()) {
        // The wait ends last: it closes as soon as it is told, and the message and the
        // scanner's end belong to this scan.
        WorkerMessage(QStringLiteral("图片库目录创建失败，请重新在设置中设置图片库目录！"));
        m_bTwainOpen = false;
        kit.End();
        EndScan();
        return;
    }
    OnUi([this] { BuildMonthTree(); });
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
            // The wait ends last: it closes as soon as it is told, and the message and the
            // scanner's end belong to this scan.
            WorkerMessage(QStringLiteral("扫描驱动未在指定位置生成图片！"));
            m_bTwainOpen = false;
            kit.End();
            EndScan();
            return;
        }
        RewriteTiffFile(path);
        if (result != IScannerKit::kScanDone)
            break;
        AddCapturedPage(store, PlaceholderRecord(path, QFileInfo(path).fileName(), kInputScanner), path,
                        RecognitionQueue::kScannedPage);
        ArmCheckTimer();
    } while (kit.IsHavePaper());
    if (!closed())
        EndScan();
}
