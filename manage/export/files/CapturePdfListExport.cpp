/*
 * Writes the multi-page PDF export: each record's invoice pages, then its attachments' pages, then
 * its voucher's pages, appended in list order to one PdfWriter document saved at chosenPath.
 * Sources are copied into the run's scratch folder and PDFs rendered there to JPEG pages, each
 * page file removed once placed. Records whose image file is missing are counted apart from pages
 * that could not be placed, and both feed the progress text. The document is saved even after a
 * cancel, and the result says whether the run finished, stopped or failed.
 */
#include "cloud/VoucherFiles.h"
#include "manage/export/files/CaptureFileExports.h"
#include "manage/export/files/ExportFileOps.h"
#include "manage/export/files/ExportResults.h"
#include "manage/export/pdf/ConvertImageToPdf.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/pdf/PdfWriter.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/print/CloudPicture.h"

#include <QFile>

namespace {

// Font size of the text page that stands in for an attachment that cannot be shown.
constexpr double kPlaceholderFontSize = 36;

class PdfListRun {
public:
    explicit PdfListRun(const FileExportJob& job) : m_job(job) {}

    FileExportResult Run();

private:
    // The file's pages as pictures in the scratch folder: a PDF's pages rendered, else one copy.
    QStringList PagesOf(const QString& file, bool isPdf);
    void PlaceInvoice(const InvoiceRecord& record);
    void PlaceAttachments(const InvoiceRecord& record);
    void PlaceVoucher(const InvoiceRecord& record);
    void ShowProgress(int i);

    const FileExportJob& m_job;
    PdfWriter m_document;
    ExportScratch m_scratch;
    PdfEngine m_engine;
    int m_nMissing = 0;
    int m_nFailures = 0;
};

FileExportResult PdfListRun::Run()
{
    // Without a usable document or scratch folder nothing is attempted, and the dialog is closed
    // here because no later step will reach it.
    if (!m_document.IsValid() || !m_scratch.IsValid()) {
        if (m_job.progress)
            m_job.progress->CloseDialog();
        return FileExportOutcome::Failed;
    }
    const int n = int(m_job.records.size());
    StartExportProgress(m_job.progress, n, QStringLiteral("PDF导出:"));
    bool stopped = false;
    for (int i = 0; i < n && !stopped; ++i) {
        const InvoiceRecord& record = m_job.records[i];
        // A record without its picture is skipped entirely, attachments and voucher included.
        if (!QFile::exists(record.imgPath)) {
            ++m_nMissing;
        } else {
            if (m_job.withInvoices)
                PlaceInvoice(record);
            if (m_job.withAttachments && !record.annexid.isEmpty())
                PlaceAttachments(record);
            if (m_job.withVouchers && KindOfVoucher(record) != VoucherKind::None)
                PlaceVoucher(record);
        }
        // Cancel is checked only between records, so the record in hand is always finished; the
        // cancelled one does not advance the progress.
        stopped = !ExportStillRunning(m_job.progress);
        if (!stopped)
            ShowProgress(i);
    }
    // The pages placed so far are written also after a cancel.
    const FileExportResult saved =
        WriteRunsOneFile([this] { return m_document.SaveToFile(m_job.chosenPath); });
    // A failed save returns its own result, which names the file when the disk was full, instead
    // of the loop's outcome.
    if (saved.outcome == FileExportOutcome::Failed) {
        if (m_job.progress)
            m_job.progress->CloseDialog();
        return saved;
    }
    // The file is opened after a cancel too, since the pages placed so far were saved.
    if (m_job.openAfterExport)
        OpenAfterExport(m_job.chosenPath);
    // Failed pages and missing pictures do not change the outcome; they appear only in the
    // progress text.
    return stopped ? FileExportOutcome::Stopped : FileExportOutcome::Finished;
}

void PdfListRun::ShowProgress(int i)
{
    if (!m_job.progress)
        return;
    m_job.progress->m_nPos = i + 1;
    // E.g. i = 9 with 2 failures, 1 missing and 40 records gives "已处理 8 张,共有 40 张,共有 3
    // 张失败(图片不存在或损坏)".
    m_job.progress->m_strText2 = QStringLiteral("已处理 %1 张,共有 %2 张,共有 %3 张失败(图片不存在或损坏)")
                                     .arg(i + 1 - m_nFailures)
                                     .arg(m_job.records.size())
                                     .arg(m_nFailures + m_nMissing);
}

QStringList PdfListRun::PagesOf(const QString& file, bool isPdf)
{
    const QString copy = m_scratch.Next(isPdf ? QStringLiteral(".pdf") : QStringLiteral(".jpg"));
    if (!CopyReplacing(file, copy))
        return {QString()}; // a page that cannot be loaded
    if (!isPdf)
        return {copy};
    // The scratch copy is removed once rendered; the page files stay until the caller has placed
    // them.
    QStringList pages = RenderPdfPages(m_engine, copy, m_scratch);
    QFile::remove(copy);
    // A PDF that renders no page also yields one empty entry, so it is counted rather than
    // silently dropped.
    return pages.isEmpty() ? QStringList{QString()} : pages;
}

void PdfListRun::PlaceInvoice(const InvoiceRecord& record)
{
    const bool isPdf = IsPdfName(record.imgPath);
    // A JPEG picture that needs no turning goes in from the file itself: no scratch copy.
    if (!isPdf) {
        // An empty optional means the picture was not taken this way and falls through to the
        // scratch path; true or false tells whether its page was placed.
        if (const std::optional<bool> placed =
                TryAddJpegInvoicePage(m_document, record.invoiceType, record.imgPath)) {
            m_nFailures += *placed ? 0 : 1;
            return;
        }
    }
    // Each page file is removed right after placing, so scratch does not grow over the whole list.
    for (const QString& page : PagesOf(record.imgPath, isPdf)) {
        const bool placed = AddInvoicePicturePage(m_document, record.invoiceType, page);
        QFile::remove(page);
        if (!placed)
            ++m_nFailures;
    }
}

void PdfListRun::PlaceAttachments(const InvoiceRecord& record)
{
    // Without an attachment lookup the record contributes no attachment pages.
    const QStringList paths = m_job.attachmentPaths ? m_job.attachmentPaths(record.annexid) : QStringList();
    for (const QString& path : paths) {
        for (const QString& page : PagesOf(path, IsPdfName(path))) {
            // An attachment that is no JPEG picture gets a page naming its kind instead.
            if (!m_document.TryAddImagePage(page, 0, 0, true) &&
                !m_document.AddTextPage(LastThreeLower(path) + QStringLiteral("不能转换为PDF"),
                                        kPlaceholderFontSize))
                ++m_nFailures;
            QFile::remove(page);
        }
    }
}

void PdfListRun::PlaceVoucher(const InvoiceRecord& record)
{
    const QString copy = m_scratch.Next(QStringLiteral(".pdf"));
    // A voucher that cannot be fetched counts as one failure, whatever its page count.
    const bool fetched = FetchVoucher(record, copy);
    if (!fetched) {
        ++m_nFailures;
        return;
    }
    // Rendering is tried first; an empty result means the fetched file was no renderable PDF.
    QStringList pages = RenderPdfPages(m_engine, copy, m_scratch);
    if (pages.isEmpty())
        pages = {copy}; // a voucher kept as a picture
    for (const QString& page : pages) {
        // A voucher page that cannot be shown is counted and left out, not kept as a blank page.
        if (!m_document.TryAddImagePage(page, PdfWriter::kVoucherWidth, PdfWriter::kVoucherHeight))
            ++m_nFailures;
        QFile::remove(page);
    }
    QFile::remove(copy);
}

} // namespace

namespace CaptureFileExports {

FileExportResult ExportPdfList(const FileExportJob& job)
{
    return PdfListRun(job).Run();
}

} // namespace CaptureFileExports
