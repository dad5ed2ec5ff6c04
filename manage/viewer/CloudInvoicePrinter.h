#pragma once

#include "core/records/InvoiceRecord.h"
#include "manage/viewer/ItemChoice.h"
#include "shell/print/PrintSheetJob.h"

#include <QSizeF>
#include <QStringList>

class PdfEngine;
class QPrinter;
class QWidget;

// Prints cloud invoices, each chosen item on a sheet of its own: the invoice at its form's paper
// size (its picture, or its virtual invoice when it has none), the voucher over the whole sheet,
// the attachments at their own size. One printer job for as many records as the caller prints.
class CloudInvoicePrinter : public PrintSheetJob {
public:
    CloudInvoicePrinter(QPrinter& printer, PdfEngine& engine, QWidget* messageParent);
    CloudInvoicePrinter(const CloudInvoicePrinter&) = delete;
    CloudInvoicePrinter& operator=(const CloudInvoicePrinter&) = delete;

    // annexSource picks the attachment query: 3 by the record's input type, 2 reimbursement.
    // invoiceInches null takes the form's own paper size; attachmentBox, when set, is the box
    // (in inches) every attachment is fitted into. False when the job failed and was aborted.
    bool PrintRecord(const InvoiceRecord& record, const ItemChoice& choice, int annexSource,
                     const QSizeF& invoiceInches = {}, const QSizeF& attachmentBox = {});

    // The attachments' cloud names and original names of a record; a failed query shows the
    // server's message (or a default) and keeps what came back.
    static bool QueryAnnexes(const InvoiceRecord& record, int annexSource, QStringList& paths,
                             QStringList& names, QWidget* messageParent);

private:
    void PrintInvoice(const InvoiceRecord& record, const QSizeF& inches);
    void PrintVoucher(const InvoiceRecord& record);
    void PrintPicture(const QString& cloudName, const QSizeF& box);

    PdfEngine& m_engine;
};
