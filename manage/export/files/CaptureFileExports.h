#pragma once

#include "manage/export/files/FileExportJob.h"

// The image and PDF exports of the capture list, run on a worker thread while the job's progress
// dialog is shown. Each reads the job only and writes files only.
namespace CaptureFileExports {

// One image per invoice named by the naming rule, with its attachments and its voucher as JPEG.
FileExportResult ExportImages(const FileExportJob& job);
// One PDF document at job.chosenPath holding every invoice's pages, attachments and voucher.
FileExportResult ExportPdfList(const FileExportJob& job);
// One PDF per invoice named by the naming rule, with its attachments and its voucher beside it.
FileExportResult ExportPdfFiles(const FileExportJob& job);

} // namespace CaptureFileExports
