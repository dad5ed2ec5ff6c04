#pragma once

#include "manage/export/files/FileExportJob.h"

class CCDlgBillManageExportDoc;
class QWidget;

// The image and PDF side of an accepted export dialog, shared by the capture list and the
// management view: which worker writes the files, with what job, and how the run ended.
namespace ExportDialogJob {

using Worker = FileExportOutcome (*)(const FileExportJob&);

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
// to the user; anything but a finished run comes back as Stopped or Failed.
FileExportOutcome Run(Worker worker, FileExportJob& job, QWidget* parent);

} // namespace ExportDialogJob
