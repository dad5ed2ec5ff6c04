#include "manage/export/run/CaptureExportRun.h"

#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "manage/export/CCDlgBillManageExportDoc.h"
#include "manage/export/excel/ExcelExport.h"
#include "manage/export/files/CaptureFileExports.h"
#include "manage/export/run/CaptureExportFilter.h"
#include "manage/export/run/ExportDialogJob.h"
#include "shell/ICaptureExportHost.h"
#include "shell/controls/CDlgProgress.h"

#include <QHash>
#include <memory>

namespace {

// NotDone: a wait before the dialog did not end (the window went or a close is pending).
enum class Outcome { Cancelled, Finished, Stopped, NotDone };

bool Refuse(ICaptureExportHost& host, const QString& text)
{
    ShowMessageBox(host.HostWindow(), text, QMessageBox::Ok, QMessageBox::Critical);
    return true;
}

bool RefusedWhileBusy(ICaptureExportHost& host)
{
    return host.IsWorkerBusy() && Refuse(host, QStringLiteral("当前正在进行重审操作,请稍等!"));
}

void ExportWorkbook(ICaptureExportHost& host, const CCDlgBillManageExportDoc& dialog,
                    const QList<InvoiceRecord>& records, const QStringList& goodsTypes)
{
    const auto settings = SystemSettingSnapshot();
    const CaptureExportFilter filter(dialog.m_ExportTemplate, goodsTypes, settings->vecDeduct);
    CDlgProgress progress(host.HostWindow());
    ExcelExportJob job =
        ExcelExportJob::FromSettings(filter.Apply(records), dialog.m_ExportTemplate, &progress);
    job.openAfterExport = dialog.m_bOpenFile != 0;
    ExportToExcel(job, dialog.GetPathName() + dialog.m_strFileExt, host.HostWindow());
}

// Image and PDF outputs run on a worker while the progress dialog is up; the worker reads the
// attachment paths from the store as it reaches each invoice, once per list of attachments, so
// the window never waits for them before the progress shows.
Outcome ExportFiles(ICaptureExportHost& host, const CCDlgBillManageExportDoc& dialog,
                    const QList<InvoiceRecord>& records)
{
    static const ExportDialogJob::Workers workers{&CaptureFileExports::ExportImages,
                                                  &CaptureFileExports::ExportPdfList,
                                                  &CaptureFileExports::ExportPdfFiles};
    FileExportJob job;
    const ExportDialogJob::Worker worker = ExportDialogJob::Prepare(dialog, workers, records, job);
    if (!worker)
        return Outcome::Finished;
    // The run waits for its worker, so the host outlives every call.
    auto read = std::make_shared<QHash<QString, QStringList>>();
    job.attachmentPaths = [&host, read](const QString& ids) {
        auto it = read->constFind(ids);
        if (it == read->constEnd())
            it = read->insert(ids, host.AttachmentPaths(ids));
        return *it;
    };
    // A run that reached its end shows the totals even when it missed files: their box named them.
    return ExportDialogJob::Run(worker, job, host.HostWindow()).outcome == FileExportOutcome::Stopped
               ? Outcome::Stopped
               : Outcome::Finished;
}

Outcome RunDialog(ICaptureExportHost& host, const QList<InvoiceRecord>& records,
                  const QStringList& goodsTypes)
{
    if (!CCDlgBillManageExportDoc::PrepareServerDate(host.HostWindow()))
        return Outcome::NotDone;
    CCDlgBillManageExportDoc dialog(host.HostWindow());
    dialog.m_vecRecords = records;
    if (dialog.DoModal() != QDialog::Accepted)
        return Outcome::Cancelled;
    if (dialog.GetFilterIndex() != CCDlgBillManageExportDoc::kTypeExcel)
        return ExportFiles(host, dialog, records);
    ExportWorkbook(host, dialog, records, goodsTypes);
    return Outcome::Finished;
}

void ShowOutcome(ICaptureExportHost& host, Outcome outcome)
{
    if (outcome == Outcome::Stopped)
        host.SetPageLabelText(QStringLiteral("已终止导出"));
    else
        host.ShowPageTotals();
}

} // namespace

namespace CaptureExportRun {

void ExportSelected(ICaptureExportHost& host)
{
    if (!host.HostWindow() || RefusedWhileBusy(host))
        return;
    const QList<InvoiceRecord> records = host.CheckedRecords();
    if (records.isEmpty()) {
        Refuse(host, QStringLiteral("请选择导出数据!"));
        return;
    }
    const Outcome outcome = RunDialog(host, records, CaptureExportFilter::SelectionGoodsTypes());
    if (outcome == Outcome::Cancelled || outcome == Outcome::NotDone)
        return;
    ShowOutcome(host, outcome);
    host.SetCheckedRecords({});
}

void ExportTimeNode(ICaptureExportHost& host, QList<InvoiceRecord> records)
{
    if (!host.HostWindow() || RefusedWhileBusy(host))
        return;
    host.SetCheckedRecords(records);
    if (records.isEmpty()) {
        Refuse(host, QStringLiteral("请选择导出数据!"));
        return;
    }
    const Outcome outcome = RunDialog(host, records, CaptureExportFilter::TimeNodeGoodsTypes());
    if (outcome == Outcome::NotDone)
        return;
    if (outcome == Outcome::Cancelled)
        host.OnBnClickedReset();
    else
        ShowOutcome(host, outcome);
}

} // namespace CaptureExportRun
