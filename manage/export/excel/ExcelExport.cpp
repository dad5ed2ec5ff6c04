/*
 * Runs an Excel export. RunExcelExport builds a shared ExcelRun holding a copy of the job, a
 * workbook and one sheet, whose writer is chosen by the template's by-goods flag. It then writes
 * and saves on a worker under the progress dialog. The two entry points differ only in the writer
 * pair and in whether the workbook is written row by row. A test hook, the save gate, is read
 * under a mutex just before saving.
 */
#include "manage/export/excel/ExcelExport.h"

#include "core/FileBatch.h"
#include "core/widgets/MessageBox.h"
#include "manage/export/excel/CaptureGoodsSheetWriter.h"
#include "manage/export/excel/CaptureInvoiceSheetWriter.h"
#include "manage/export/excel/ManageGoodsSheetWriter.h"
#include "manage/export/excel/ManageInvoiceSheetWriter.h"
#include "platform/workbook/WorkbookWriter.h"
#include "shell/FileOpener.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/ProgressRun.h"

#include <functional>
#include <memory>
#include <mutex>

namespace {

std::mutex s_saveGateMutex;
std::function<void()> s_saveGate;

void PassSaveGate()
{
    std::function<void()> gate;
    {
        const std::lock_guard lock(s_saveGateMutex);
        // The gate is copied under the lock and called outside it, so a gate that blocks does not
        // hold the mutex and SetExcelSaveGate can still replace it.
        gate = s_saveGate;
    }
    if (gate)
        gate();
}

// What the worker writes and saves; shared with it, so nothing it touches lives in a caller's frame.
struct ExcelRun {
    ExcelRun(const ExcelExportJob& source, bool rowByRow) : job(source), book(rowByRow) {}

    ExcelExportJob job;
    WorkbookWriter book;
    std::unique_ptr<ExcelSheetWriter> writer;
    bool started = false; // not when the shut-down had begun
    bool saved = false;
};

template <typename InvoiceWriter, typename GoodsWriter>
bool RunExcelExport(const ExcelExportJob& job, const QString& path, QWidget* parent, bool rowByRow)
{
    const QString file = XlsxNameFor(path);
    CDlgProgress ownProgress(parent);
    // ownProgress is used only when the job brings no dialog of its own.
    CDlgProgress& progress = job.progress ? *job.progress : ownProgress;
    auto run = std::make_shared<ExcelRun>(job, rowByRow);
    // The copied job points at whichever dialog is in use, so the writer reports its progress
    // there.
    run->job.progress = &progress;
    // The sheet writer's constructor reads the settings' tables, so a job without settings gets a
    // fresh snapshot before any writer is made.
    if (!run->job.settings)
        run->job.settings = SystemSettingSnapshot();
    const bool byGoods = job.exportTemplate.isByGoodsExport;
    const int sheet = run->book.AddSheet(byGoods ? QStringLiteral("货物明细") : QStringLiteral("发票明细"));
    if (byGoods)
        run->writer = std::make_unique<GoodsWriter>(run->job, run->book, sheet);
    else
        run->writer = std::make_unique<InvoiceWriter>(run->job, run->book, sheet);
    // Saving compresses the whole workbook: the worker does it too, so the window keeps painting.
    RunWithProgress(progress, [run, file] {
        // Set only once the worker body runs; if it never runs, the export returns false without
        // showing a message.
        run->started = true;
        run->writer->Run();
        PassSaveGate();
        // The save's result decides between the error box and opening the file.
        run->saved = FileBatch::Written([&run, &file] { return run->book.Save(file); });
    });
    if (!run->started)
        return false;
    if (!run->saved) {
        ShowMessageBox(parent, QStringLiteral("导出文件保存失败,请确认文件未被占用且目录可以写入!"),
                       QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    // The file is opened only after a successful save.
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

void SetExcelSaveGate(std::function<void()> gate)
{
    const std::lock_guard lock(s_saveGateMutex);
    // Replaced under the same mutex that PassSaveGate copies it under, so a save never sees a
    // half-assigned function.
    s_saveGate = std::move(gate);
}
