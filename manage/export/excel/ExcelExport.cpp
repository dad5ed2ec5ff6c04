#include "manage/export/excel/ExcelExport.h"

#include "core/widgets/MessageBox.h"
#include "manage/export/excel/CaptureGoodsSheetWriter.h"
#include "manage/export/excel/CaptureInvoiceSheetWriter.h"
#include "manage/export/excel/ManageGoodsSheetWriter.h"
#include "manage/export/excel/ManageInvoiceSheetWriter.h"
#include "platform/workbook/WorkbookWriter.h"
#include "shell/FileOpener.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/ProgressRun.h"

#include <memory>

namespace {

template <typename InvoiceWriter, typename GoodsWriter>
bool RunExcelExport(const ExcelExportJob& job, const QString& path, QWidget* parent, bool rowByRow)
{
    const QString file = XlsxNameFor(path);
    CDlgProgress ownProgress(parent);
    CDlgProgress& progress = job.progress ? *job.progress : ownProgress;
    ExcelExportJob running = job;
    running.progress = &progress;
    if (!running.settings)
        running.settings = SystemSettingSnapshot();
    const bool byGoods = job.exportTemplate.isByGoodsExport;
    WorkbookWriter book(rowByRow);
    const int sheet = book.AddSheet(byGoods ? QStringLiteral("货物明细") : QStringLiteral("发票明细"));
    std::unique_ptr<ExcelSheetWriter> writer;
    if (byGoods)
        writer = std::make_unique<GoodsWriter>(running, book, sheet);
    else
        writer = std::make_unique<InvoiceWriter>(running, book, sheet);
    RunWithProgress(progress, [&writer] { writer->Run(); });
    if (!book.Save(file)) {
        ShowMessageBox(parent, QStringLiteral("导出文件保存失败,请确认文件未被占用且目录可以写入!"),
                       QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    if (job.openAfterExport)
        OpenExportedFile(file);
    return true;
}

} // namespace

bool ExportToExcel(const ExcelExportJob& job, const QString& path, QWidget* parent)
{
    // The capture sheets write their header first and then row after row.
    return RunExcelExport<CaptureInvoiceSheetWriter, CaptureGoodsSheetWriter>(job, path, parent, true);
}

bool ExportExcel(const ExcelExportJob& job, const QString& path, QWidget* parent)
{
    return RunExcelExport<ManageInvoiceSheetWriter, ManageGoodsSheetWriter>(job, path, parent, false);
}
