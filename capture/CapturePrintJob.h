#pragma once

#include "core/records/InvoiceRecord.h"
#include "shell/print/PrintSheetJob.h"

#include <QImage>

class DatabaseManage_sqlite;
class PdfEngine;

// What a print of checked invoices puts on paper for each record.
struct PrintChoices {
    bool invoice = false;
    bool annex = false;
    bool voucher = false;
};

// Prints captured invoices from the local image library, each item on a sheet of its own: the
// invoice at its form's paper size, its bound attachments at the VAT form's size, the pages of its
// verification voucher over the whole printable area. Attachments and vouchers are read through
// private copies in the scratch folder, removed after use, so a record's own files are never
// written.
class CapturePrintJob : public PrintSheetJob {
public:
    CapturePrintJob(QPrinter& printer, PdfEngine& engine, DatabaseManage_sqlite& store,
                    QWidget* messageParent);

    // False when the job failed and was aborted.
    bool PrintRecord(const InvoiceRecord& record, const PrintChoices& choices);

private:
    bool PrintInvoiceSheet(const InvoiceRecord& record);
    bool PrintAttachmentSheets(const InvoiceRecord& record);
    bool PrintVoucherSheets(const InvoiceRecord& record);
    // Draws the picture centred in a box of the given paper size.
    void DrawInPaper(const QImage& picture, const QSizeF& inches);

    PdfEngine& m_engine;
    DatabaseManage_sqlite& m_store;
};
