#pragma once

#include "manage/export/files/FileExportJob.h"

// The names of the files that an image or one-PDF-per-invoice export of the capture list writes:
// the organisation's naming fields where its template names that type, else the typed name with a
// running number. The PDF flavour keeps dots in the typed name, cuts values at 30 characters and
// falls back to a running number when no field has a value.
class CaptureFileNamer {
public:
    enum class Flavour { Images, PdfFiles };

    CaptureFileNamer(const FileExportJob& job, Flavour flavour);

    // The target of the record at index (from 0) of the export list.
    QString TargetFor(const InvoiceRecord& record, int index);

private:
    QString CustomName(const InvoiceRecord& record) const;
    QString DefaultName();

    const FileExportJob& m_job;
    Flavour m_flavour;
    QString m_strFolder;
    QString m_strStem;
    int m_nRunning = 0;
};

// The value of one naming field of a record ("invoiceType" as the type's name, "invoiceLists" as
// the first goods line's name).
QString NamingFieldValue(const InvoiceRecord& record, const InvoiceFieldItem& field);
