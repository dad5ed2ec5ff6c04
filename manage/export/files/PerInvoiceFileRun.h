#pragma once

#include "manage/export/files/ExportConflictResolver.h"
#include "manage/export/files/ExportFileOps.h"
#include "manage/export/files/FileExportJob.h"

class FileBatch;

// The loop of the exports that write files per invoice: skip invoices without a picture, name
// the target, settle a conflict with an existing file, let the subclass write, and report
// progress; a cancel or an abandoned conflict ends the run. A run that missed a file it meant to
// write ends Failed with their count and names (each named in the log with its reason).
class PerInvoiceFileRun {
public:
    explicit PerInvoiceFileRun(const FileExportJob& job);
    virtual ~PerInvoiceFileRun() = default;

    FileExportResult Run(const QString& title);

protected:
    // False for an invoice that is skipped without a file.
    virtual bool HasPicture(const InvoiceRecord& record) const = 0;
    virtual QString TargetFor(const InvoiceRecord& record, int index) = 0;
    // Writes the files of the record at index under target.
    virtual void WriteInvoice(const InvoiceRecord& record, int index, const QString& target) = 0;
    // True when the invoice's own file is written: with "发票", or an attachment row with "附件".
    bool WantsInvoiceFile(const InvoiceRecord& record) const;
    // Names target as a file the run meant to write but could not when written is false (unless
    // its writing named it already, with a closer reason); returns written.
    bool Wrote(bool written, const QString& target);
    // True while writing an invoice whose existing file the user chose to replace.
    bool ReplacingInvoice() const { return m_bReplacing; }

    const FileExportJob& m_job;
    ExportScratch m_scratch;

private:
    FileExportOutcome WriteAll(const QString& title);

    ExportConflictResolver m_resolver;
    FileBatch* m_batch = nullptr; // while Run runs
    bool m_bReplacing = false;
};
