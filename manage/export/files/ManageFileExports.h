#pragma once

#include "manage/export/files/FileExportJob.h"

class PdfEngine;

// The image and PDF exports of the cloud invoice management view. Pictures, vouchers and
// attachments are fetched from the cloud service; a record without a picture shows its virtual
// invoice. Each runs on a worker thread while the job's progress dialog is shown.
namespace ManageFileExports {

// One PDF document at job.chosenPath: per record its picture, voucher and attachments.
FileExportResult ExportPdf(const FileExportJob& job);
// Per record "<typed name><nnnn>.jpg" with its voucher and attachments beside it.
FileExportResult ExportImages(const FileExportJob& job);
// Per record "<typed name><nnnn>.pdf" with its voucher and attachments beside it.
FileExportResult ExportPdfFiles(const FileExportJob& job);

// The server file names of a record's attachments (purchase or reimbursement list by its business
// type); a refusal shows the server's message and keeps what came back.
QStringList CloudAttachments(const InvoiceRecord& record);
// The record's picture as a scratch file: fetched (a PDF's first page), or its virtual invoice
// when nothing decodable arrived. Empty when neither could be written.
QString CloudInvoicePicture(PdfEngine& engine, const InvoiceRecord& record);

} // namespace ManageFileExports
