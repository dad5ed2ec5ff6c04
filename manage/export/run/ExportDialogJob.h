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

// How a run that could not write everything ended, in one line: "有 N 个文件未能导出", or
// "导出文件保存失败" when its file could not be saved; empty for a run that missed nothing.
QString FailureLine(const FileExportResult& result);

} // namespace ExportDialogJob
