#pragma once

#include "core/records/ExportTemplateInfo.h"
#include "core/records/InvoiceRecord.h"
#include "manage/export/files/ExportConflictResolver.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CDlgProgress;

// One image or PDF export of invoices: what to write, where, and how the run talks to the user.
// The capture view's and the management view's exports both take it; the worker only reads it.
struct FileExportJob {
    QList<InvoiceRecord> records;
    // The folder and the typed name (no extension appended), or the whole target of a multi-page
    // PDF.
    QString chosenPath;
    QString extension; // ".jpg" or ".pdf"
    bool withInvoices = true;
    bool withAttachments = false;
    bool withVouchers = false;
    bool openAfterExport = false;
    // The name box still held the dialog's proposal: default names then take the stem
    // "发票影像_<date>", so the files come out as proposed.
    bool proposedName = false;
    // The organisation's first file-naming template, when it has one.
    std::optional<ExportTemplateInfo> naming;
    // Progress, cancel button and running flag; required.
    CDlgProgress* progress = nullptr;
    // The stored image paths of an invoice's attachments (capture side).
    std::function<QStringList(const QString& annexIds)> attachmentPaths;
    ExportConflictResolver::Asker askConflict = ExportConflictResolver::DialogAsker();
};

// How a run ended: Stopped when the user cancelled or abandoned it at a file conflict, Failed
// when the output could not be written.
enum class FileExportOutcome { Finished, Stopped, Failed };

// A run's end with the number of files it meant to write but could not, and those files in the
// order they failed. A run that missed a file never ends as Finished.
struct FileExportResult {
    FileExportResult(FileExportOutcome end = FileExportOutcome::Finished, int notWritten = 0)
        : outcome(end), unwritten(notWritten)
    {
    }
    bool operator==(const FileExportResult&) const = default;

    FileExportOutcome outcome;
    int unwritten;
    QStringList unwrittenFiles;
    bool noRoom = false; // a file failed for want of room on the disk
};
