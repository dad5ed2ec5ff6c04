/*
 * Turns an accepted export dialog into a file job and runs it. Prepare copies the dialog's path,
 * extension and content choices into the job and picks one of the caller's workers. Run then calls
 * that worker under a progress dialog, reports missed or unsaved files in a message box, and gives
 * back the result. FailureLine and FailureText build that box's text.
 */
#include "manage/export/run/ExportDialogJob.h"

#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "manage/export/CCDlgBillManageExportDoc.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/ProgressRun.h"

namespace ExportDialogJob {

Worker Prepare(const CCDlgBillManageExportDoc& dialog, const Workers& workers,
               const QList<InvoiceRecord>& records, FileExportJob& job)
{
    Worker worker = nullptr;
    job.chosenPath = dialog.GetPathName();
    job.extension = dialog.m_strFileExt;
    // A JPG file type always takes the image worker. Otherwise page mode 2 takes the single-list
    // PDF worker and mode 1 the per-file PDF worker; any other mode leaves the worker null.
    if (dialog.GetFilterIndex() == CCDlgBillManageExportDoc::kTypeJpg) {
        worker = workers.images;
    } else if (dialog.m_nPageMode == 2) {
        worker = workers.pdfList;
        // Only the list worker gets the extension on its path here: it writes one named file,
        // while the other workers get the extension separately in the job.
        job.chosenPath += job.extension;
    } else if (dialog.m_nPageMode == 1) {
        worker = workers.pdfFiles;
    }
    job.records = records;
    job.withInvoices = dialog.m_bExportInvoice;
    job.withAttachments = dialog.m_bExportAnnex;
    job.withVouchers = dialog.m_bExportVoucher;
    job.openAfterExport = dialog.m_bOpenFile != 0;
    job.proposedName = dialog.IsProposedNameUntouched();
    // Only the first template by type is used for naming; with none, the job keeps its default
    // naming.
    const QList<ExportTemplateInfo>& naming = SystemSettingSnapshot()->vecExportTemplateByType;
    if (!naming.isEmpty())
        job.naming = naming.first();
    return worker;
}

FileExportResult Run(Worker worker, FileExportJob& job, QWidget* parent)
{
    CDlgProgress progress(parent);
    job.progress = &progress;
    FileExportResult result;
    // The worker runs inside RunWithProgress while job.progress points at the local dialog; the
    // pointer is cleared afterwards because that dialog ends with this call.
    const int answer = RunWithProgress(progress, [&] { result = worker(job); });
    job.progress = nullptr;
    if (result.unwritten > 0)
        ShowMessageBox(parent, FailureText(result), QMessageBox::Ok, QMessageBox::Warning);
    else if (result.outcome == FileExportOutcome::Failed)
        ShowMessageBox(parent, QStringLiteral("导出文件保存失败,请确认文件未被占用且目录可以写入!"),
                       QMessageBox::Ok, QMessageBox::Critical);
    // A worker that finished while the progress dialog was not accepted counts as Stopped; a
    // Failed result keeps its outcome.
    if (answer != QDialog::Accepted && result.outcome == FileExportOutcome::Finished)
        result.outcome = FileExportOutcome::Stopped;
    return result;
}

QString FailureLine(const FileExportResult& result)
{
    if (result.unwritten > 0)
        return (result.noRoom ? QStringLiteral("磁盘空间不足，") : QString()) +
               QStringLiteral("有 %1 个文件未能导出").arg(result.unwritten);
    return result.outcome == FileExportOutcome::Failed ? QStringLiteral("导出文件保存失败") : QString();
}

QString FailureText(const FileExportResult& result)
{
    return (QStringList{FailureLine(result)} + FileNameLines(result.unwrittenFiles)).join(u'\n');
}

} // namespace ExportDialogJob
