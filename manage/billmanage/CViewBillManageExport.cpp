// Export of the ticked invoices, or of a month-tree node's invoices, of the management view.
#include "cloud/UserInfo.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "manage/billmanage/CViewBillManage.h"
#include "manage/export/CCDlgBillManageExportDoc.h"
#include "manage/export/excel/ExcelExport.h"
#include "manage/export/files/ManageFileExports.h"
#include "manage/export/run/CaptureExportFilter.h"
#include "manage/export/run/ExportDialogJob.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/ProgressRun.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

const QString kNodePageSize = QStringLiteral("300");
const QString kPreparing = QStringLiteral("导出数据准备中···");

void ShowError(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text, QMessageBox::Ok, QMessageBox::Critical);
}

QString ExportedLine(qsizetype count)
{
    return QStringLiteral("共导出 %1 条数据！").arg(count);
}

// A page count of 0 reads as done.
void ShowNodeProgress(CDlgProgress& progress, int page, int pages)
{
    const bool none = pages <= 0;
    progress.m_nLower = none ? 0 : page;
    progress.m_nUpper = none ? 1 : pages;
    progress.ApplyRange();
    progress.m_bCanCancel = true;
    progress.UpdateCancelButton();
    progress.SetText(kPreparing);
    const double percent = none ? 100.0 : page * 100.0 / pages;
    progress.m_strText2 = QStringLiteral("数据准备已完成 %1%").arg(percent, 0, 'f', 2);
    progress.m_nPos = none ? 1 : page;
}

} // namespace

int CViewBillManage::RunExportDialog(CCDlgBillManageExportDoc& dialog)
{
    return dialog.DoModal();
}

bool CViewBillManage::ChooseExportContent(const QString& title, ItemChoice& choice)
{
    return RunContentDialog(title, QStringLiteral("导  出"), choice);
}

void CViewBillManage::OnBnClickedExport()
{
    // The rechecking guard comes first, so no export starts while a recheck is still running, even
    // when there are ticks.
    if (IsRechecking()) {
        ShowError(this, QStringLiteral("当前正在进行重审操作,请稍等!"));
        return;
    }
    // m_vecChecked holds the ticked records of every page, not just the page shown, so this tests
    // the whole selection. OnMenuExportNode swaps its node records in here, so an empty node also
    // ends at this message.
    if (m_vecChecked.isEmpty()) {
        ShowError(this, QStringLiteral("请选择导出数据!"));
        return;
    }
    // The server date is prepared before the dialog opens; a failure ends the export without a
    // message here.
    if (!CCDlgBillManageExportDoc::PrepareServerDate(this))
        return;
    CCDlgBillManageExportDoc dialog(this);
    // Closing the dialog any other way than accepting it leaves the result label as it was.
    if (RunExportDialog(dialog) != QDialog::Accepted)
        return;
    QString resultLine;
    // The Excel type always writes a result line. The file types can give up when the content
    // dialog is cancelled, and then the label keeps its previous text.
    if (dialog.GetFilterIndex() == CCDlgBillManageExportDoc::kTypeExcel)
        resultLine = ExportWorkbook(dialog);
    else if (!ExportFiles(dialog, resultLine))
        return;
    m_lblExportResult->setText(resultLine);
}

QString CViewBillManage::ExportWorkbook(const CCDlgBillManageExportDoc& dialog)
{
    // The capture filter narrows the ticked records to the template's manage goods types before
    // the workbook is built.
    const CaptureExportFilter filter(dialog.m_ExportTemplate, CaptureExportFilter::ManageGoodsTypes(), {},
                                     false);
    // kept can be shorter than m_vecChecked, and the count reported below is kept's size. For
    // example, 50 ticked and 42 kept reports 42.
    const QList<InvoiceRecord> kept = filter.Apply(m_vecChecked);
    CDlgProgress progress(this);
    ExcelExportJob job = ExcelExportJob::FromSettings(kept, dialog.m_ExportTemplate, &progress);
    job.openAfterExport = dialog.m_bOpenFile != 0;
    // The file name is the dialog's path name joined to its file extension; a failed write reports
    // the generic failure line, not a count.
    if (!ExportExcel(job, dialog.GetPathName() + dialog.m_strFileExt, this))
        return ExportDialogJob::FailureLine(FileExportOutcome::Failed);
    return ExportedLine(kept.size());
}

bool CViewBillManage::ExportFiles(const CCDlgBillManageExportDoc& dialog, QString& resultLine)
{
    // Any type other than the image type gets the PDF title for the content dialog.
    const bool images = dialog.GetFilterIndex() == CCDlgBillManageExportDoc::kTypeJpg;
    ItemChoice choice;
    // Returning false here tells OnBnClickedExport to keep the label unchanged.
    if (!ChooseExportContent(images ? QStringLiteral("图片选择项界面") : QStringLiteral("PDF选择项界面"),
                             choice))
        return false;
    // The three workers are built once; Prepare picks one of them from the dialog's choices and
    // fills job with the ticked records.
    static const ExportDialogJob::Workers workers{
        &ManageFileExports::ExportImages, &ManageFileExports::ExportPdf, &ManageFileExports::ExportPdfFiles};
    FileExportJob job;
    const ExportDialogJob::Worker worker = ExportDialogJob::Prepare(dialog, workers, m_vecChecked, job);
    // The content flags are set after Prepare fills the job, so the job carries the user's choice
    // for these three.
    job.withInvoices = choice.invoice;
    job.withAttachments = choice.annexes;
    job.withVouchers = choice.voucher;
    // When Prepare yields no worker, nothing runs and a default result is judged below.
    const FileExportResult result = worker ? ExportDialogJob::Run(worker, job, this) : FileExportResult();
    if (result.outcome == FileExportOutcome::Failed)
        resultLine = ExportDialogJob::FailureLine(result);
    else if (result.outcome == FileExportOutcome::Stopped)
        resultLine = QStringLiteral("已终止导出");
    else
        resultLine = ExportedLine(m_vecChecked.size());
    return true;
}

bool CViewBillManage::GatherNodeRecords()
{
    // Old node records are cleared first, so a failed gather leaves nothing behind for
    // OnMenuExportNode.
    m_vecNodeRecords.clear();
    QTreeWidgetItem* item = m_tree->currentItem();
    InvoiceArchiveQuery query;
    // A month item sits directly under the root. Its text is a 4-character year, a marker, the
    // month, then a closing marker. For an 8-character text, mid(5, 2) takes the two month digits.
    // With the root chosen or no item, the query carries no year or month.
    if (item && item->parent() && !item->parent()->parent()) {
        const QString text = item->text(0);
        query.year = text.left(4);
        query.month = text.mid(5, text.size() - 6);
    } else if (item && item->parent()) {
        const QString text = item->text(0);
        query.year = item->parent()->text(0).left(4);
        query.month = text.section(u'.', 0, 0);
        query.day = text.section(u'.', 1);
    }
    // Node exports page through the server 300 records at a time.
    query.length = kNodePageSize;
    const int orgId = g_CurUser.orgId;
    CDlgProgress progress(this);
    progress.SetText(kPreparing);
    progress.m_strText2 = QStringLiteral("数据准备已完成0%");
    QList<InvoiceRecord> gathered;
    QString failure;
    // The worker gets its inputs as a copy and hands back what it gathered once joined.
    const int result = RunWithProgress(progress, [&progress, &gathered, &failure, query, orgId]() mutable {
        for (int page = 1;; ++page) {
            query.page = QString::number(page);
            QList<InvoiceRecord> records;
            int total = 0, pages = 0, answered = 0;
            const int code =
                CInvoiceManageRequests::GetInvoices(orgId, query, records, total, pages, answered, &failure);
            // The no-invoices code is not an error: its records are appended and the page check
            // below ends the loop.
            if (code != 0 && code != CInvoiceManageRequests::kNoInvoices) {
                if (failure.isEmpty())
                    failure = QStringLiteral("网络异常,请检查当前网络！");
                progress.CloseDialog();
                return;
            }
            gathered << records;
            // The page passed is the one the answer reports, not the loop counter. An answer of
            // page 3 of 8 shows 37.50%.
            ShowNodeProgress(progress, answered, pages);
            // The loop stops after the last page or once the dialog stops running, which keeps
            // what was gathered so far.
            if (page >= pages || !progress.m_bRunning)
                return;
        }
    });
    // A failure text means the loop broke off. Any result other than Accepted means the dialog was
    // left, and then nothing is kept even without a message.
    if (!failure.isEmpty() || result != QDialog::Accepted) {
        if (!failure.isEmpty())
            ShowError(this, failure);
        return false;
    }
    m_vecNodeRecords = gathered;
    return true;
}

void CViewBillManage::OnMenuExportNode()
{
    if (!GatherNodeRecords())
        return;
    // The user's own ticks are saved, and the node's records stand in as the selection for one
    // pass through the normal export. The ticks are restored afterwards, whatever that pass did.
    const QList<InvoiceRecord> selection = m_vecChecked;
    m_vecChecked = m_vecNodeRecords;
    OnBnClickedExport();
    m_vecChecked = selection;
    m_vecNodeRecords.clear();
}
