/*
 * Builds one PDF at the chosen path from all records: for each record its invoice picture page,
 * its voucher page and its attachment pages, in that order. ManagePdfRun owns the writer and the
 * engine and places records while updating the progress dialog. It saves whatever was placed even
 * when the run stops early. Close shuts the progress dialog and passes the outcome through.
 */
#include "manage/export/files/ExportFileOps.h"
#include "manage/export/files/ExportResults.h"
#include "manage/export/files/ManageFileExports.h"
#include "manage/export/pdf/ConvertImageToPdf.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/pdf/PdfWriter.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/print/CloudPicture.h"

namespace {

// The font size of the text page that replaces an attachment which cannot become an image page.
constexpr double kPlaceholderFontSize = 128;

class ManagePdfRun {
public:
    explicit ManagePdfRun(const FileExportJob& job) : m_job(job) {}

    FileExportResult Run();

private:
    // False when the record's picture could not be placed; the export then ends.
    bool PlaceRecord(const InvoiceRecord& record);
    void PlaceVoucher(const InvoiceRecord& record);
    void PlaceAttachments(const InvoiceRecord& record);
    FileExportOutcome Close(FileExportOutcome outcome);

    // Held by reference, so the job must outlive the run.
    const FileExportJob& m_job;
    PdfWriter m_document;
    PdfEngine m_engine;
};

FileExportOutcome ManagePdfRun::Close(FileExportOutcome outcome)
{
    if (m_job.progress)
        m_job.progress->CloseDialog();
    return outcome;
}

FileExportResult ManagePdfRun::Run()
{
    // An invalid writer fails before progress starts, and no file is saved.
    if (!m_document.IsValid())
        return Close(FileExportOutcome::Failed);
    const int n = int(m_job.records.size());
    StartExportProgress(m_job.progress, n, QStringLiteral("PDF导出:"));
    FileExportOutcome outcome = FileExportOutcome::Finished;
    for (int i = 0; i < n; ++i) {
        // A picture that cannot be placed stops the run but keeps the pages placed so far.
        if (!PlaceRecord(m_job.records[i])) {
            outcome = FileExportOutcome::Stopped;
            break;
        }
        if (!ExportStillRunning(m_job.progress)) {
            outcome = FileExportOutcome::Stopped;
            break;
        }
        ShowExportProgress(m_job.progress, i + 1, n);
    }
    // What was placed is written also after a cancel or a failed picture.
    const FileExportResult saved =
        WriteRunsOneFile([this] { return m_document.SaveToFile(m_job.chosenPath); });
    // A failed save outranks the loop's outcome, Stopped included.
    if (saved.outcome == FileExportOutcome::Failed) {
        Close(saved.outcome); // the caller reports it
        return saved;
    }
    if (m_job.openAfterExport)
        OpenAfterExport(m_job.chosenPath);
    // A finished run returns without closing the dialog here; only a stopped run goes through
    // Close.
    return outcome == FileExportOutcome::Finished ? outcome : Close(outcome);
}

bool ManagePdfRun::PlaceRecord(const InvoiceRecord& record)
{
    // The picture is fetched (or drawn) for every record, as the page of the invoice needs it.
    ScratchFileGuard picture(ManageFileExports::CloudInvoicePicture(m_engine, record));
    // The guard's path is passed even when it is empty. Without withInvoices, only the voucher and
    // attachments are placed.
    if (m_job.withInvoices && !AddInvoicePicturePage(m_document, record.invoiceType, picture.Path()))
        return false;
    if (m_job.withVouchers && !record.voucherPath.isEmpty())
        PlaceVoucher(record);
    if (m_job.withAttachments && !record.annexid.isEmpty())
        PlaceAttachments(record);
    return true;
}

void ManagePdfRun::PlaceVoucher(const InvoiceRecord& record)
{
    // A voucher that cannot be fetched is left out without a report, and TryAddImagePage's result
    // is ignored as well.
    ScratchFileGuard voucher(FetchCloudPicture(m_engine, record.voucherPath));
    if (!voucher.Path().isEmpty())
        m_document.TryAddImagePage(voucher.Path(), PdfWriter::kVoucherWidth, PdfWriter::kVoucherHeight);
}

void ManagePdfRun::PlaceAttachments(const InvoiceRecord& record)
{
    for (const QString& name : ManageFileExports::CloudAttachments(record)) {
        ScratchFileGuard attachment(FetchCloudPicture(m_engine, name));
        // An attachment that cannot be fetched is skipped and gets no page.
        if (attachment.Path().isEmpty())
            continue;
        // Attachments keep their own size; one that is no JPEG picture gets a page naming its kind.
        if (!m_document.TryAddImagePage(attachment.Path(), 0, 0, true))
            m_document.AddTextPage(LastThreeLower(name) + QStringLiteral("不能转换为PDF"),
                                   kPlaceholderFontSize);
    }
}

} // namespace

namespace ManageFileExports {

FileExportResult ExportPdf(const FileExportJob& job)
{
    return ManagePdfRun(job).Run();
}

} // namespace ManageFileExports
