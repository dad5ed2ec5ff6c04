#pragma once

#include "core/records/InvoiceRecord.h"
#include "shell/print/PrintSheetJob.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

class DatabaseManage_sqlite;
class PdfEngine;

// What a print of checked invoices puts on paper for each record.
struct PrintChoices {
    bool invoice = false;
    bool annex = false;
    bool voucher = false;
};

// One printed sheet: its picture file (none for a blank sheet) in a box of paper size, or over
// the whole printable area.
struct CapturePrintSheet {
    QString picture;
    QSizeF paperInches;
    bool wholeArea = false;
    bool scratch = false; // a private copy, removed after the print
};

// Prints captured invoices from the local image library, each item on a sheet of its own: the
// invoice at its form's paper size, its bound attachments at the VAT form's size, the pages of its
// verification voucher over the whole printable area. Attachments and vouchers are read through
// private copies in the scratch folder, removed after use, so a record's own files are never
// written. Planning the sheets and loading their pictures are slow (PDF pages are rendered, JPEGs
// decoded) and run off the UI thread; the job only draws.
class CapturePrintJob : public PrintSheetJob {
public:
    CapturePrintJob(QPrinter& printer, QWidget* messageParent);

    // Any thread: the sheets of the records in order, their pictures made ready.
    static QList<CapturePrintSheet> PlanSheets(const QList<InvoiceRecord>& records,
                                               const PrintChoices& choices, PdfEngine& engine,
                                               DatabaseManage_sqlite& store);
    // Any thread: the picture of a sheet (a null image for a blank sheet).
    static QImage LoadPicture(const CapturePrintSheet& sheet);
    static void RemoveScratch(const QList<CapturePrintSheet>& sheets);

    // Starts the sheet and draws its picture; false when the job failed and was aborted.
    bool PrintSheet(const CapturePrintSheet& sheet, const QImage& picture);
};
