#pragma once

#include "cloud/InvoiceElementInfo.h"

#include <QString>

// Invoices put into the purchase-invoice input and into reimbursement forms outside the capture
// road: image uploads (a scrambled private copy is sent), hand-typed invoices and verification by
// elements. Each returns -1 when there is no JSON answer, otherwise "code".
class CInputRequests {
public:
    // message = "msg" only when the code is not 0.
    static int InputInvoicePur(int uid, int collectionType, const QString& imagePath,
                               const QString& origFileName, QString& message);
    // The rest hand "msg" back unless the code is 0 and "msg" is "成功".
    static int InputInvoiceReimb(int uid, int collectionType, const QString& imagePath,
                                 const QString& origFileName, int bid, QString& message);
    static int OtherInvoicePur(int uid, int invoiceType, const QString& billingDate, const QString& amountTax,
                               const QString& val, QString& message);
    static int OtherInvoiceReimb(int bid, int uid, int invoiceType, const QString& billingDate,
                                 const QString& amountTax, const QString& val, const QString& trueAmount,
                                 const QString& cause, QString& message);
    static int VerInvoicePur(int collectionType, int uid, int invId, int invoiceType,
                             InvoiceElementInfo elements, QString& message);
    static int VerInvoiceReimb(int collectionType, int invoiceType, int uid, int invId,
                               const QString& invoiceCode, const QString& invoiceNumber,
                               const QString& billingDate, const QString& totalAmount,
                               const QString& checkCode, const QString& trueAmount, const QString& cause,
                               int bid, QString& message);
};
