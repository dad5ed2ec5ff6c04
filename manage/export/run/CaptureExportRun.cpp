#include "manage/export/run/CaptureExportRun.h"

#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "manage/export/CCDlgBillManageExportDoc.h"
#include "manage/export/excel/ExcelExport.h"
#include "manage/export/run/CaptureExportFilter.h"
#include "shell/ICaptureExportHost.h"
#include "shell/controls/CDlgProgress.h"

namespace {

enum class Outcome { Cancelled, Finished, Stopped };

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

Outcome RunDialog(ICaptureExportHost& host, const QList<InvoiceRecord>& records,
                  const QStringList& goodsTypes)
{
    CCDlgBillManageExportDoc dialog(host.HostWindow());
    dialog.m_vecRecords = records;
    if (dialog.DoModal() != QDialog::Accepted)
        return Outcome::Cancelled;
    if (dialog.GetFilterIndex() != CCDlgBillManageExportDoc::kTypeExcel)
        return Outcome::Stopped; // image and PDF output are not part of this build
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
    if (outcome == Outcome::Cancelled)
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
    if (outcome == Outcome::Cancelled)
        host.OnBnClickedReset();
    else
        ShowOutcome(host, outcome);
}

} // namespace CaptureExportRun
