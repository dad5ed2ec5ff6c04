/*
 * Runs the per-invoice loop and collects the files it failed to write. Run installs a FileBatch
 * for the duration of WriteAll, so Wrote records failures only while a run is active. Run then
 * turns the loop's ending and the batch's failures into one result. WriteAll settles each target's
 * conflict before the subclass writes and checks for a cancel after every record.
 */
#include "manage/export/files/PerInvoiceFileRun.h"

#include "core/FileBatch.h"
#include "manage/export/files/ExportResults.h"
#include "shell/controls/CDlgProgress.h"

PerInvoiceFileRun::PerInvoiceFileRun(const FileExportJob& job) : m_job(job), m_resolver(job.askConflict) {}

bool PerInvoiceFileRun::WantsInvoiceFile(const InvoiceRecord& record) const
{
    // An attachment-only export still writes the invoice file of a type 101 record.
    return m_job.withInvoices || (record.invoiceType == 101 && m_job.withAttachments);
}

bool PerInvoiceFileRun::Wrote(bool written, const QString& target)
{
    // Outside Run, m_batch is null, so a failure is not recorded there but the flag is still
    // returned.
    if (!written && m_batch)
        m_batch->Fail(target, QStringLiteral("未能读取或转换源文件"));
    return written;
}

FileExportResult PerInvoiceFileRun::Run(const QString& title)
{
    // The files reach the disk a slice at a time, the last at the end, also those of a stopped run.
    FileBatch batch;
    // Points at the local batch; it is cleared before returning so the pointer never dangles.
    m_batch = &batch;
    const FileExportOutcome end = WriteAll(title);
    const QList<FileBatch::Failure> failed = batch.FinishWithReasons();
    m_batch = nullptr;
    return ExportResultOf(end, failed);
}

FileExportOutcome PerInvoiceFileRun::WriteAll(const QString& title)
{
    const int n = int(m_job.records.size());
    StartExportProgress(m_job.progress, n, title);
    for (int i = 0; i < n; ++i) {
        const InvoiceRecord& record = m_job.records[i];
        if (HasPicture(record)) {
            QString target = TargetFor(record, i);
            const ExportConflictResolver::Outcome outcome = m_resolver.Resolve(target);
            if (outcome == ExportConflictResolver::Outcome::Abort) {
                // Abort closes the dialog here, while a cancel seen by ExportStillRunning returns
                // without closing it.
                if (m_job.progress)
                    m_job.progress->CloseDialog();
                return FileExportOutcome::Stopped;
            }
            // Set per record, so ReplacingInvoice reflects only the current invoice.
            m_bReplacing = outcome == ExportConflictResolver::Outcome::Replace;
            // Any other outcome skips writing this record but still counts it in the progress.
            if (outcome == ExportConflictResolver::Outcome::Write || m_bReplacing)
                WriteInvoice(record, i, target);
        }
        if (!ExportStillRunning(m_job.progress))
            return FileExportOutcome::Stopped;
        ShowExportProgress(m_job.progress, i + 1, n);
    }
    return FileExportOutcome::Finished;
}
