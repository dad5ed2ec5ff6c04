#pragma once

#include "core/records/InvoiceRecord.h"
#include "manage/viewer/ItemChoice.h"
#include "shell/print/PrintSheetJob.h"

#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

// Prints cloud invoices, each chosen item on a sheet of its own: the invoice at its form's paper
// size (its picture, or its virtual invoice when it has none), the voucher over the whole sheet,
// the attachments at their own size. One printer job for as many records as the caller prints.
// Pictures and the attachment list arrive off the UI thread while the window keeps painting.
class CloudInvoicePrinter : public PrintSheetJob {
public:
    CloudInvoicePrinter(QPrinter& printer, QWidget* messageParent);
    CloudInvoicePrinter(const CloudInvoicePrinter&) = delete;
    CloudInvoicePrinter& operator=(const CloudInvoicePrinter&) = delete;

    // annexSource picks the attachment query: 3 by the record's input type, 2 reimbursement.
    // invoiceInches null takes the form's own paper size; attachmentBox, when set, is the box
    // (in inches) every attachment is fitted into. False when the job failed and was aborted, or
    // when a wait did not end (the message parent went or a close is pending).
    bool PrintRecord(const InvoiceRecord& record, const ItemChoice& choice, int annexSource,
                     const QSizeF& invoiceInches = {}, const QSizeF& attachmentBox = {});

    // The attachments' cloud names and original names of a record, as the cloud lists them.
    struct AnnexList {
        bool asked = false; // the record's source has an attachment query
        int code = 0;
        QString msg;
        QStringList paths;
        QStringList names;
    };
    // Asks the cloud; runs on any thread.
    static AnnexList FetchAnnexList(const InvoiceRecord& record, int annexSource);
    // A failed query in a message box: the server's message, or a default.
    static void ReportAnnexFailure(const AnnexList& list, QWidget* messageParent);

private:
    bool PrintInvoice(const InvoiceRecord& record, const QSizeF& inches);
    bool PrintVoucher(const InvoiceRecord& record);
    bool PrintPicture(const QString& cloudName, const QSizeF& box);
    // A cloud picture fetched and decoded off the UI thread (null when none arrived); nothing when
    // the wait did not end.
    std::optional<QImage> FetchPicture(const QString& cloudName);
};
