// The input ways of the purchase view and their background jobs.
#include "entry/purchase/CViewBillInputPurchase.h"

#include "capture/ExcelImportRows.h"
#include "capture/FailedRowsTarget.h"
#include "capture/ImageLibrary.h"
#include "capture/ScanRoad.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CInputRequests.h"
#include "cloud/requests/CScanReportRequests.h"
#include "core/CodeTables.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "entry/manual/CDlgBillInputManualInput.h"
#include "entry/purchase/CDlgBillInput_ExcelInput.h"
#include "entry/purchase/PurchaseScratch.h"
#include "platform/scanner/IScannerKit.h"
#include "platform/workbook/WorkbookWriter.h"
#include "shell/ConnectedScanner.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/InFlightFlag.h"
#include "shell/controls/ProgressRun.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// The way codes travel in CaptureThreadContext::m_nInputWay and pick the branch InputJobThread
// takes. The scanner and image ways are also passed unchanged to InputInvoicePur, and the barcode
// and manual ways to VerInvoicePur.
constexpr int kWayScanner = 1, kWayBarcode = 2, kWayExcel = 3, kWayManual = 4, kWayImages = 5;
// Barcode jobs carry this in m_nReserved1, and InputJobThread forwards it to VerInvoicePur. Excel
// rows are sent with kExcelInvoiceType instead.
constexpr int kBarcodeInvoiceType = 10;
constexpr int kExcelInvoiceType = 1;

// The note of the rejected-rows workbook: two blanks follow each run of tabs.
QString RejectedRowsNote()
{
    // The gap goes only between the three numbered sentences, so the note holds two gaps and none
    // after the last sentence.
    const QString gap = QString(7, u'\t') + QStringLiteral("  ");
    return QStringLiteral("说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。") +
           gap + QStringLiteral("2.增值税普通发票必填项为发票代码、发票号码、开票日期、校验码后六位。") +
           gap + QStringLiteral("3.此模板只适用于增值税专用发票与增值税普通发票。");
}

// Lowers counter by one, never below 0; true when it stands at 0 afterwards.
bool LowerToZero(std::atomic<int>& counter)
{
    // compare_exchange_weak reloads value when it fails, so the loop retries against the current
    // count. It ends once the count is 0 or below, or once one decrement lands. Example: a count
    // of 2 becomes 1 and returns false; 1 becomes 0 and returns true; 0 is left alone and also
    // returns true.
    int value = counter.load();
    while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {
    }
    return value <= 1;
}

} // namespace

void CViewBillInputPurchase::RaiseInputJobCount()
{
    // The count is raised on the calling thread before any worker starts, so a job that ends
    // quickly cannot lower it past the jobs that are still running.
    ++m_nRunningJobs;
}

void CViewBillInputPurchase::StartInputJob(CaptureThreadContext context)
{
    // The user id is read on the calling thread and captured by value, so the worker never reads
    // g_CurUser itself.
    const int uid = g_CurUser.uid;
    m_workers.Start([this, context, uid] { InputJobThread(context, uid); });
}

void CViewBillInputPurchase::StartJob(CaptureThreadContext context)
{
    // Raising the count before the start is the order FinishJob relies on; reversed, a fast job
    // could bring the count to zero while the job that started it is not yet counted.
    RaiseInputJobCount();
    StartInputJob(std::move(context));
}

void CViewBillInputPurchase::ClearRecordList()
{
    m_vecPageRecords.clear();
}

void CViewBillInputPurchase::ClearFiltersAndReload()
{
    ResetFiltersAndReload();
}

bool CViewBillInputPurchase::ResetFiltersAndReload()
{
    // The combos change with the filters, so that one chosen during the wait shows its own page.
    m_strExamineState.clear();
    m_strInputType.clear();
    ResetFilterCombos();
    // False comes back when ReloadFirstPage's load got no answer. Callers then skip their refresh
    // and job steps.
    return ReloadFirstPage();
}

void CViewBillInputPurchase::SetRefreshTimer(int milliseconds)
{
    StartRefresh(milliseconds);
}

QList<InvoiceElementInfo> CViewBillInputPurchase::ExcelRows() const
{
    // Both Excel lists are handed out as copies under m_csExcel, because workers append rejected
    // rows under the same lock.
    std::lock_guard lock(m_csExcel);
    return m_vecExcelRows;
}

ExcelRowList CViewBillInputPurchase::RejectedExcelRows() const
{
    std::lock_guard lock(m_csExcel);
    return m_vecRejectedExcelRows;
}

void CViewBillInputPurchase::FinishJob(bool refreshAtNone)
{
    // Only the job that brings the count to zero schedules a refresh, and only when refreshAtNone
    // is set. The refresh is posted to the user-interface thread because this runs on a worker.
    if (LowerToZero(m_nRunningJobs) && refreshAtNone)
        PostToUi([this] { StartRefresh(kJobRefreshMs); });
}

// ---- Scanner ----

void CViewBillInputPurchase::OnBnClickedScannerInput()
{
    // A running scan owns the scanner: a second press neither lists the devices nor ends the
    // session under it.
    if (m_bScanRunning)
        return;
    // Set before the waits below, so that nothing posted meanwhile starts a second scan.
    InFlightFlag scanning(this, m_bScanRunning);
    // An empty optional returns at once. An empty model string means no scanner is connected.
    const std::optional<QString> model = WaitForConnectedScanner(this);
    if (!model)
        return;
    if (model->isEmpty()) {
        scanning.Clear();
        // Clearing the session makes the next ThreadScan start the kit again and report the
        // scanner once more.
        m_bScannerSession = 0;
        ShowScannerOffline(this);
        return;
    }
    // If the first page cannot be reloaded, no scan starts.
    if (!ResetFiltersAndReload())
        return;
    CaptureThreadContext context;
    context.m_pView = this;
    context.m_nInputWay = kWayScanner;
    context.m_strScannerName = *model;
    // ThreadScan lowers this count with FinishJob(false), so a scan on its own never schedules the
    // job-end refresh.
    ++m_nRunningJobs;
    const int uid = g_CurUser.uid, orgId = g_CurUser.orgId;
    scanning.Keep(); // the scan clears it when it ends
    m_workers.Start([this, context, uid, orgId] { ThreadScan(context, uid, orgId); });
}

void CViewBillInputPurchase::ThreadScan(CaptureThreadContext context, int uid, int orgId)
{
    // The settings are read once for the whole run, so the image format and IsSaveImage stay fixed
    // for every page of it.
    const auto settings = SystemSettingSnapshot();
    const QString extension = ScanFileExtension(settings->scanSetting.ImageFormat);
    IScannerKit& kit = ScannerKit();
    // Only the first scan of a session starts the kit and reports organisation, model and serial
    // through SaveScanInfo. Later scans only select the source again.
    if (!m_bScannerSession) {
        kit.Start();
        kit.SelectSource(context.m_strScannerName);
        QString serial;
        GetScannerSerialNumber(serial);
        CScanReportRequests::SaveScanInfo(QString::number(orgId), context.m_strScannerName, serial);
        m_bScannerSession = 1;
    } else {
        kit.SelectSource(context.m_strScannerName);
    }
    ApplyScanSettings();
    // Only the first page the service accepts starts the list refresh early. Later pages wait for
    // the refresh at the end.
    bool firstUpload = true;
    for (;;) {
        const QString path = NewScratchFile(extension);
        // An empty scratch path counts as a failed scan, so the loop removes nothing useful and
        // ends below.
        const int scanned = path.isEmpty() ? IScannerKit::kScanFailed : kit.ScanImage(path);
        // Only a page the scanner wrote goes up; without the image kept, the page goes from
        // scratch whether or not the service took it.
        if (scanned == IScannerKit::kScanDone && QFileInfo(path).size() > 0) {
            QString message;
            const bool uploaded = CInputRequests::InputInvoicePur(uid, kWayScanner, path,
                                                                  QFileInfo(path).fileName(), message) == 0;
            if (uploaded && firstUpload) {
                firstUpload = false;
                PostToUi([this] { StartRefresh(m_nRefreshPeriod); });
            }
            if (settings->IsSaveImage == 0)
                QFile::remove(path);
        } else {
            QFile::remove(path);
        }
        // Any result other than kScanDone ends the run at once without the closing refresh.
        // m_bScanRunning is cleared here before FinishJob.
        if (scanned != IScannerKit::kScanDone) {
            m_bScanRunning = 0;
            FinishJob(false);
            return;
        }
        // m_bStop is looked at only after a whole page. Scanning goes on while the feeder reports
        // paper.
        if (m_bStop || !kit.IsHavePaper())
            break;
    }
    PostToUi([this] { StartRefresh(m_nRefreshPeriod); });
    FinishJob(false);
    m_bScanRunning = 0;
}

// ---- Barcode gun ----

void CViewBillInputPurchase::OnBnClickedBarcodeInput()
{
    // The edit takes the button's place and the keyboard focus. Losing focus puts the button back
    // and drops any half-typed text.
    m_btnBarcode->hide();
    m_editBarcode->setGeometry(m_btnBarcode->geometry());
    m_editBarcode->show();
    m_editBarcode->setFocus();
}

void CViewBillInputPurchase::OnEnKillfocusBarcode()
{
    m_btnBarcode->show();
    m_editBarcode->hide();
    m_editBarcode->clear();
}

void CViewBillInputPurchase::SubmitBarcode(const QString& text)
{
    m_editBarcode->clear();
    // The scanned text is split on commas and needs at least seven pieces; pieces 0 and 1 are not
    // read. Shorter text is dropped silently, after the edit has already been cleared.
    const QStringList pieces = text.split(u',');
    if (pieces.size() <= 6)
        return;
    InvoiceElementInfo element;
    element.invoiceCode = pieces[2];
    element.invoiceNumber = pieces[3];
    element.amount = pieces[4];
    element.billingDate = pieces[5];
    // Only a date of exactly eight digits is reformatted, for example "12345678" becomes
    // "1234-56-78". Any other form is sent unchanged.
    if (element.billingDate.size() == 8 && std::all_of(element.billingDate.begin(), element.billingDate.end(),
                                                       [](QChar c) { return c.isDigit(); }))
        element.billingDate = element.billingDate.left(4) + u'-' + element.billingDate.mid(4, 2) + u'-' +
                              element.billingDate.mid(6, 2);
    // QString::right keeps the whole piece when it is shorter than six characters.
    element.checkCode = pieces[6].right(6);
    CaptureThreadContext context;
    context.m_pView = this;
    context.m_nInputWay = kWayBarcode;
    context.m_nReserved1 = kBarcodeInvoiceType;
    context.m_vecElements = {element};
    StartJob(context);
    // The list reloads the current page, not the first. The refresh timer starts only if that load
    // went through.
    if (!LoadPage(m_nCurPage))
        return;
    StartRefresh(m_nRefreshPeriod);
}

// ---- Excel list ----

void CViewBillInputPurchase::OnBnClickedExcelInput()
{
    CDlgBillInput_ExcelInput dialog(this);
    dialog.m_bCollectRows = true;
    // An ExcelRunner, when set, runs the dialog in place of DoModal.
    const int result = ExcelRunner() ? ExcelRunner()(dialog) : dialog.DoModal();
    if (result != QDialog::Accepted)
        return;
    CaptureThreadContext context;
    {
        std::lock_guard lock(m_csExcel);
        // Accepted rows replace the earlier ones. Rejected rows are appended, so they gather
        // across Excel jobs until OfferRejectedRows clears them.
        m_vecExcelRows = dialog.m_vecAcceptedRows;
        m_vecRejectedExcelRows << dialog.m_vecRejectedRows;
        context.m_vecElements = m_vecExcelRows;
    }
    context.m_pView = this;
    context.m_nInputWay = kWayExcel;
    // Raised before the job starts, so the last Excel job to end can tell that it is the last.
    ++m_nRunningExcelJobs;
    StartJob(context);
    if (!ResetFiltersAndReload())
        return;
    StartRefresh(kJobRefreshMs);
}

void CViewBillInputPurchase::OfferRejectedRows()
{
    // A copy taken under the lock, so the message box and the file write run without holding
    // m_csExcel.
    ExcelRowList rejected = RejectedExcelRows();
    if (!rejected.isEmpty()) {
        const QString question = QStringLiteral("本次导入:成功%1条,失败%2条,失败数据是否导出Excel?")
                                     .arg(m_nAcceptedExcelRows.load())
                                     .arg(rejected.size());
        if (ShowMessageBox(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) ==
            QMessageBox::Yes) {
            const QString target = PickFailedRowsTarget(this, QStringLiteral("Excel(*.xlsx)"));
            // An empty target, meaning the picker was cancelled, counts as done and the rows are
            // cleared below. Only a failed write keeps them.
            if (!target.isEmpty() && !WriteErrorWorkbook(rejected, target)) {
                ShowMessageBox(this, QStringLiteral("保存失败，请检查保存路径后重试！"), QMessageBox::Ok,
                               QMessageBox::Critical);
                return; // the rows stay for another try
            }
        }
    }
    // The accepted count is reset together with the lists, so the next report counts from zero.
    // With no rejected rows nothing is asked; the lists are simply cleared.
    std::lock_guard lock(m_csExcel);
    m_vecExcelRows.clear();
    m_vecRejectedExcelRows.clear();
    m_nAcceptedExcelRows = 0;
}

bool CViewBillInputPurchase::WriteErrorWorkbook(ExcelRowList rows, QString path)
{
    return WriteFailedRowsFile(rows, XlsxNameFor(path), RejectedRowsNote());
}

// ---- Manual entry ----

void CViewBillInputPurchase::OnBnClickedManualInput()
{
    CDlgBillInputManualInput dialog(this);
    dialog.SetOwner(this);
    dialog.SetOpenMode(1);
    // A ManualRunner, when set, runs the dialog in place of exec.
    const int result = ManualRunner() ? ManualRunner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // The dialog's own work is done by the time it is accepted; the view only clears the filters
    // and reloads the first page.
    ResetFiltersAndReload();
}

// ---- Image files ----

void CViewBillInputPurchase::OnBnClickedImageInput()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({QStringLiteral("所有支持格式(*.jpg *.jpeg *.tif *.bmp *.png *.pdf)"),
                           QStringLiteral("JPG格式(*.jpg *.jpeg)"), QStringLiteral("TIF格式(*.tif)"),
                           QStringLiteral("BMP格式(*.bmp)"), QStringLiteral("PNG格式(*.png)"),
                           QStringLiteral("PDF格式(*.pdf)")});
    // An empty list means the dialog was cancelled.
    const QStringList files = ExecFileDialog(dialog);
    if (files.isEmpty())
        return;
    // The filters are cleared without loading a page here. The refresh that ImportImageFiles
    // starts fetches the current page under the cleared filters.
    m_strExamineState.clear();
    m_strInputType.clear();
    ResetFilterCombos();
    ImportImageFiles(files);
}

void CViewBillInputPurchase::ImportImageFiles(const QStringList& files)
{
    const int n = static_cast<int>(files.size());
    CaptureThreadContext context;
    context.m_pView = this;
    context.m_nInputWay = kWayImages;
    m_dlgProgress->m_nLower = 0;
    m_dlgProgress->m_nUpper = n;
    m_dlgProgress->m_nPos = 0;
    m_dlgProgress->SetText(QStringLiteral("发票图片导入:"));
    // The lambda fills context through a reference, so it must have finished by the time
    // RunWithProgress returns.
    RunWithProgress(*m_dlgProgress, [this, files, n, &context] {
        for (int i = 0; i < n; ++i) {
            const QString& source = files[i];
            QString copy;
            // A file whose last three characters are "pdf", in any case, is copied into a new
            // scratch file. That file is removed first, and a failed remove or copy drops the
            // source. Other images go through ImportFileToImageLibrary, which hands back the path
            // in copy; its status is not read.
            if (source.right(3).compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
                copy = NewScratchFile(u'.' + QFileInfo(source).suffix());
                if (!copy.isEmpty() && (!QFile::remove(copy) || !QFile::copy(source, copy)))
                    copy.clear();
            } else {
                int status = 0;
                ImportFileToImageLibrary(source, copy, status);
            }
            if (!copy.isEmpty()) {
                // Paths and names are appended in pairs, so index i stays matched when
                // InputJobThread uploads them.
                context.m_vecFilePaths << copy;
                context.m_vecFileNames << QFileInfo(source).fileName();
            }
            m_dlgProgress->m_nPos = i + 1;
            m_dlgProgress->m_strText2 = QStringLiteral("已处理 %1 张,共有 %2 张").arg(i + 1).arg(n);
        }
    });
    // A job starts only when at least one file was copied. The refresh is started either way.
    if (!context.m_vecFilePaths.isEmpty())
        StartJob(context);
    StartRefresh(kJobRefreshMs);
}

// ---- The job worker ----

void CViewBillInputPurchase::InputJobThread(CaptureThreadContext context, int uid)
{
    const int way = context.m_nInputWay;
    // Files are removed only once the service accepts them, so an upload that failed leaves its
    // file on disk.
    if (way == kWayScanner || way == kWayImages) {
        for (int i = 0; i < context.m_vecFilePaths.size() && !m_bStop; ++i) {
            const QString& path = context.m_vecFilePaths[i];
            QString message;
            if (CInputRequests::InputInvoicePur(uid, way, path, context.m_vecFileNames.value(i), message) ==
                0)
                QFile::remove(path);
        }
    } else if (way == kWayBarcode || way == kWayManual) {
        for (const InvoiceElementInfo& row : context.m_vecElements) {
            if (m_bStop)
                break;
            QString message;
            // The answer and message are not read for these ways.
            CInputRequests::VerInvoicePur(way, uid, 0, context.m_nReserved1, row, message);
        }
    } else if (way == kWayExcel) {
        // The row is copied so that its errorText can be set on the copy that joins the rejected
        // list.
        for (InvoiceElementInfo row : context.m_vecElements) {
            if (m_bStop)
                break;
            QString message;
            const int code =
                CInputRequests::VerInvoicePur(kWayExcel, uid, 0, kExcelInvoiceType, row, message);
            row.errorText = message;
            if (code == 0) {
                // Atomic counter, so several Excel jobs can count accepted rows without taking the
                // lock.
                ++m_nAcceptedExcelRows;
            } else {
                std::lock_guard lock(m_csExcel);
                m_vecRejectedExcelRows << row;
            }
        }
        // The last Excel job to end reports the rows of all of them.
        if (LowerToZero(m_nRunningExcelJobs))
            OnUi([this] { OfferRejectedRows(); });
    }
    // Every way ends here, lowering the running-job count. The last job to end posts the refresh.
    FinishJob(true);
}
