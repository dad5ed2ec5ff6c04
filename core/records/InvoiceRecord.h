#pragma once

#include "core/records/AllopatryLeg.h"
#include "core/records/InvoiceCheckResult.h"
#include "core/records/InvoiceFieldItem.h"

#include <QList>
#include <QMap>
#include <QString>

// One invoice in memory, passed by value between every part of the program. The store fills it
// from a row and its JSON detail, the cloud client from the service's answers.
struct InvoiceRecord {
    QList<InvoiceFieldItem> fields; // values in the order of the type's field definitions
    int id = 0;                     // local row ID, or the cloud's id of the row
    // Kept beside the id: grouping a long form walks these three alone, one memory line a row.
    int invoiceType = 0; // InvoiceTypeCode
    QString annexid;     // comma-separated IDs linking an invoice and its attachment rows
    int vid = 0;         // ID of the JSON detail row
    int orgId = 0;
    int depId = 0;
    int uid = 0;
    QString imgPath;
    QString voucherPath;
    QString invoiceTypeDesc;
    QString collectionTypeDesc;
    int collectionType = 0; // InputTypeCode
    int examineState = 0;   // ExamineState
    int veragainState = 0;
    QString veragainStateDesc;
    QString examineStateDesc;
    QList<InvoiceCheckResult> linkInfo;
    QString checkCode;
    QString invoiceNumber;
    QString invoiceCode;
    QString totalAmount;
    QString amountTax;
    QString billingDate;
    QString createTime;
    QString inputer;
    QString inputTypeDesc;
    int inputType = 0; // InputTypeCode
    QString costType;
    QString trueAmount;
    QString cause;
    QString reimbursementStateDesc;
    int reimbursementState = 0;
    QString rejectInfo;
    QString rejectInfoOld;
    QString operator_; // "operator" on the wire
    QString userName;
    int angle = 0; // 0, 90, 180 or 270
    int annexType = 0;
    QString annexTypeDesc;
    QString origFileName;
    QString salesName;
    QString salesTaxNo;
    QString purchaserName;
    QString commodityName;
    QList<AllopatryLeg> allopatry;
    QString uploadState;             // push result code, "&&&", push message
    bool pushedBefore = false;       // the receiving system took a push of the row once
    QMap<QString, QString> momeInfo; // custom fields, name to value
    int rowIndex = 0;
    bool pdfHasText = false;
    bool pageMerged = false;
    QString mergePage;
    QString pageText;
    int pageNumber = 0;
    QString invoiceInfo; // the detail JSON object text

    bool operator==(const InvoiceRecord&) const = default;
};
