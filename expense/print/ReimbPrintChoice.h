#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>

// What the print selection dialog hands back: the server-made tables and the rows whose images
// are printed, in list order.
struct ReimbPrintChoice {
    bool formTable = false;   // "报销单表": page 1 of the form PDF
    bool detailTable = false; // "报销单明细表": the PDF's further pages
    bool attachments = false; // the rows came from the full list (invoices with their attachments)
    bool voucher = false;     // "查验凭证": each invoice's voucher after it
    QList<InvoiceRecord> items;
};
