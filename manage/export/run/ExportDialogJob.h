#pragma once

#include "manage/export/files/FileExportJob.h"

class CCDlgBillManageExportDoc;
class QWidget;

// The image and PDF side of an accepted export dialog, shared by the capture list and the
// management view: which worker writes the files, with what job, and how the run ended.
namespace ExportDialogJob {

using Worker = FileExportResult (*)(const FileExportJob&);

// One writer per output kind of the dialog.
struct Workers {
    Worker images;
    Worker pdfList;
    Worker pdfFiles;
};

// The job for the dialog's choices, with the content choice of the dialog. Returns the worker
// for its file type and page mode, or null when nothing is to be written.
Worker Prepare(const CCDlgBillManageExportDoc& dialog, const Workers& workers,
               const QList<InvoiceRecord>& records, FileExportJob& job);

// Runs worker while a progress dialog is up. A run whose output could not be written is reported
// to the user at its end; anything but a finished run comes back as Stopped or Failed.
FileExportResult Run(Worker worker, FileExportJob& job, QWidget* parent);

// How a run that could not write everything ended, in one line: "有 N 个文件未能导出" (led by
// "磁盘空间不足，" when a file failed for want of room), or "导出文件保存失败" when its file could
// not be saved; empty for a run that missed nothing.
QString FailureLine(const FileExportResult& result);
// The end box's text: the failure line, then the first five files missed, one a line, and
// "等N个文件" when there were more.
QString FailureText(const FileExportResult& result);

} // namespace ExportDialogJob
