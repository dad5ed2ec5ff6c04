/*
 * Brings invoices onto the shown form from a scanner, a barcode gun, the manual-entry dialog or
 * image files. Each path builds a job carrying the form's bid and the user's uid and runs it off
 * the UI thread. m_busy counts running jobs, and the refresh timer is armed when that count falls
 * back to zero. Scanning also keeps m_scanRunning for the duration of a scan and m_scannerSession
 * across scans.
 */
#include "cloud/ScratchFile.h"
#include "cloud/UserInfo.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/mine/CViewExpenseList.h"
#include "expense/mine/ListWorkers.h"
#include "expense/mine/ReimbListHooks.h"
#include "expense/mine/ReimbListRules.h"
#include "shell/ConnectedScanner.h"
#include "shell/ScanSettings.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/InFlightFlag.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/CloudPicture.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace {

const QString kFileFilter = QStringLiteral("所有支持格式(*.jpg *.jpeg *.tif *.bmp *.png "
                                           "*.pdf);;JPG格式(*.jpg *.jpeg);;TIF格式(*.tif);;BMP格式(*.bmp);;"
                                           "PNG格式(*.png);;PDF格式(*.pdf)");

} // namespace

// Each job raises m_busy, and its completion lowers it. The refresh timer is armed only when the
// count reaches zero. For example, two batches start at 2; the first to finish leaves 1 and arms
// nothing, and the second arms the timer.
void CViewExpenseList::StartJob(const ReimbInputJob& job)
{
    ++m_busy;
    RunForView(
        this, [job] { RunReimbInputJob(job); },
        [this] {
            if (--m_busy <= 0)
                SetRefreshTimer(kRefreshMs);
        });
}

void CViewExpenseList::StartInputJob(CaptureThreadContext context)
{
    // The manual-entry dialog raised the busy count already.
    --m_busy;
    // Copies the capture context into a job bound to the currently shown form.
    ReimbInputJob job;
    job.kind = context.m_nInputWay;
    job.invoiceType = context.m_nReserved1;
    job.bid = m_form.bid;
    job.uid = g_CurUser.uid;
    job.paths = context.m_vecFilePaths;
    job.names = context.m_vecFileNames;
    job.elements = context.m_vecElements;
    // An input way of 0 falls back to the first entry of m_vecKinds when there is one.
    if (!context.m_vecKinds.isEmpty() && job.kind == 0)
        job.kind = context.m_vecKinds.first();
    StartJob(job);
}

void CViewExpenseList::OnBnClickedScanner()
{
    // While a scan runs its worker owns the scanner: a second press asks the library nothing.
    if (m_scanRunning)
        return;
    // Set before the lookup's wait, so that nothing posted meanwhile starts a second scan.
    InFlightFlag scanning(this, m_scanRunning);
    // An empty optional ends the press, leaving the flag to the guard.
    const std::optional<QString> name = WaitForConnectedScanner(this);
    if (!name)
        return;
    // An empty name means no scanner is connected: the session is dropped so the next scan opens a
    // new one, and the flag is released.
    if (name->isEmpty()) {
        scanning.Clear();
        m_scannerSession = false;
        ShowScannerOffline(this);
        return;
    }
    scanning.Keep(); // the scan clears it when it ends
    ReimbScanJob job;
    job.scannerName = *name;
    // Only the first scan after start, or after the scanner was found offline, opens a session.
    job.openSession = !m_scannerSession;
    job.orgId = g_CurUser.orgId;
    job.uid = g_CurUser.uid;
    job.bid = m_form.bid;
    job.folder = GetTempWorkDir();
    job.extension = ScanFileExtension(SystemSettingSnapshot()->scanSetting.ImageFormat);
    job.keepPages = SystemSettingSnapshot()->IsSaveImage == 1;
    m_scannerSession = true;
    ++m_busy;
    // The per-page callback posts to the application object and may run after this view is
    // destroyed, so it checks the QPointer before arming the refresh timer.
    QPointer<CViewExpenseList> guard(this);
    RunForView(
        this,
        [job, guard] {
            RunReimbScanJob(job, [guard] {
                QMetaObject::invokeMethod(
                    qApp,
                    [guard] {
                        if (guard)
                            guard->SetRefreshTimer(kRefreshMs);
                    },
                    Qt::QueuedConnection);
            });
        },
        [this] { ScanFinished(); });
}

// Ends a scan: arms a refresh, undoes the scan's m_busy increment, and lets the scanner button
// start another scan.
void CViewExpenseList::ScanFinished()
{
    SetRefreshTimer(kRefreshMs);
    --m_busy;
    m_scanRunning = false;
}

void CViewExpenseList::OnBnClickedBarcode()
{
    // The barcode edit takes the button's place and geometry.
    m_btnBarcode->hide();
    m_editBarcode->setGeometry(m_btnBarcode->geometry());
    // Plain characters from the gun, whatever input method is active.
    m_editBarcode->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_editBarcode->show();
    m_editBarcode->setFocus();
}

void CViewExpenseList::CommitBarcode()
{
    const QString text = m_editBarcode->text();
    // The text is cleared before parsing, so unparseable input is dropped without a message.
    m_editBarcode->clear();
    InvoiceElementInfo element;
    if (!ParseInvoiceQr(text, element))
        return;
    ReimbInputJob job;
    job.kind = 2;
    job.invoiceType = 10;
    job.bid = m_form.bid;
    job.uid = g_CurUser.uid;
    job.elements = {element};
    StartJob(job);
    // A refresh is armed at once as well as after the job completes.
    SetRefreshTimer(kRefreshMs);
}

void CViewExpenseList::OnBnClickedManual()
{
    // Nothing happens when no manual hook is installed.
    if (GetReimbListHooks().manual)
        GetReimbListHooks().manual(this, *this);
}

void CViewExpenseList::OnBnClickedImages()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, QString(), QString(), kFileFilter);
    if (!files.isEmpty())
        ImportFiles(files);
}

// The chosen files become uploadable copies off the UI thread (pictures go into the image
// library, a PDF is copied as it is); the progress dialog follows each file.
QStringList CViewExpenseList::ConvertForUpload(const QStringList& files, QStringList& names,
                                               const std::function<void(int done)>& progress)
{
    // When no importFile hook is installed, only PDFs are converted.
    const auto importFile = GetReimbListHooks().importFile;
    QStringList paths;
    int done = 0;
    for (const QString& file : files) {
        QString stored;
        if (IsPdfName(file))
            stored = CopyToScratch(file, QFileInfo(file).completeBaseName(), QStringLiteral(".pdf"));
        else if (importFile)
            stored = importFile(file);
        // A file that gives no stored path is left out of both lists, so paths and names stay
        // index-aligned.
        if (!stored.isEmpty()) {
            paths << stored;
            names << QFileInfo(file).fileName();
        }
        // Progress counts every file, including skipped ones, so it reaches the dialog's upper
        // bound.
        progress(++done);
    }
    return paths;
}

void CViewExpenseList::ImportFiles(const QStringList& files)
{
    // The dialog is created once and reused for later imports.
    if (!m_progress)
        m_progress = new CDlgProgress(this);
    const int total = static_cast<int>(files.size());
    m_progress->m_nLower = 0;
    m_progress->m_nUpper = total;
    m_progress->m_nPos = 0;
    m_progress->m_bRunning = true;
    m_progress->setWindowTitle(QStringLiteral("发票图片导入:"));
    m_progress->ApplyRange();
    m_progress->open();

    // Every batch goes to the form shown now.
    ReimbInputJob base;
    base.kind = 5;
    base.bid = m_form.bid;
    base.uid = g_CurUser.uid;
    const QPointer<CDlgProgress> dialog(m_progress);
    // Runs on the worker thread and posts each update to the UI thread. The QPointer check drops
    // updates that arrive after the dialog is gone.
    const auto progress = [dialog, total](int done) {
        QMetaObject::invokeMethod(
            qApp,
            [dialog, done, total] {
                if (!dialog)
                    return;
                dialog->m_nPos = done;
                dialog->SetText(QStringLiteral("已处理 %1 张,共有 %2 张").arg(done).arg(total));
            },
            Qt::QueuedConnection);
    };
    struct Converted {
        QStringList paths, names;
    };
    RunOffUi(
        this,
        [files, progress] {
            Converted converted;
            converted.paths = ConvertForUpload(files, converted.names, progress);
            return converted;
        },
        [this, base](const Converted& converted) {
            QStringList names = converted.names;
            // Each half becomes its own job. Names are taken from the front in step with the
            // paths, so if the halves are 3 and 2, the first job gets names 0 to 2 and the second
            // gets names 3 and 4.
            for (const QStringList& batch : SplitIntoHalves(converted.paths)) {
                ReimbInputJob job = base;
                job.paths = batch;
                job.names = names.mid(0, batch.size());
                names = names.mid(batch.size());
                StartJob(job);
            }
            SetRefreshTimer(kRefreshMs);
        });
}
