#pragma once

#include <QString>

// The elements of an invoice typed in or imported for verification by the cloud service.
struct InvoiceElementInfo {
    QString invoiceCode;
    QString invoiceNumber;
    QString billingDate; // yyyy-MM-dd
    QString amount;      // before or after tax, as the caller decides
    QString checkCode;
    QString salesTaxNo;
    QString errorText; // validation message of an Excel row; not sent
    int invoiceType = 0;
    QString imgPath; // the invoice's image, when it has one; names the local voucher file
    QString fileName;
    QString orderNo;
    QString val; // the invoice's field values as a JSON object text

    bool operator==(const InvoiceElementInfo&) const = default;
};
