#pragma once

#include <QString>

// The examine state of an invoice, as the store keeps it and the cloud service reports it.
enum ExamineState : int {
    kExamineUnknown = 0,      // 未知
    kExamineFailed = 1,       // 审核失败: one of the organisation's checks failed
    kExamineSucceeded = 2,    // 审核成功
    kExamineManual = 3,       // 人工审核
    kExaminePending = 4,      // 审核中...: waiting for recognition; new placeholder rows start here
    kExamineSuspect = 5,      // 疑似错票
    kExamineVerifyFailed = 6, // 查验失败
    kExamineDuplicate = 7,    // 重复录入: found by the local duplicate check
};

// How an invoice entered the system ("collectionType", labelled 录入方式).
enum InputTypeCode : int {
    kInputUnknown = 0,     // 未知
    kInputScanner = 1,     // 扫描仪录入
    kInputBarcode = 2,     // 扫码枪录入
    kInputExcel = 3,       // Excel录入
    kInputManual = 4,      // 手动录入
    kInputImage = 5,       // 图片录入
    kInputMobile = 6,      // 移动端录入
    kInputMiniProgram = 7, // 小程序录入 (known to GetInputTypeCode only)
};

// Invoice types the program itself treats specially; the names of all types come from the
// server's type table (1, 2, 4, 10 and 14 are the VAT invoices).
enum InvoiceTypeCode : int {
    kInvoiceMotorVehicle = 3,
    kInvoiceVatRoll = 11,
    kInvoiceUsedCar = 15,
    kInvoiceTrainTicket = 20,
    kInvoiceQuota = 23,
    kInvoiceTaxiReceipt = 25,
    kInvoiceAirItinerary = 27,
    kInvoicePendingImage = 99, // an image waiting for recognition
    kInvoiceAttachment = 101,  // an attachment row
};

// The message of a cloud result code; "未知错误" for codes without one.
QString GetServerErrorText(int code);

// The display text of an ExamineState; "未知" for values outside the table.
QString GetExamineStateName(int state);

// The examine-state text of the invoice lists and the push body; empty outside the table.
QString GetExamineStateText(int state);

// The Chinese label of an invoice JSON key (exact, case-sensitive); empty for other keys.
QString GetInvoiceFieldLabel(const QString& key);

// The name of an invoice type from the loaded type table; 31 and 33 have built-in names when the
// table lacks them; "未知发票" otherwise.
QString GetInvoiceTypeName(int typeCode);

// The code of an invoice type name (blanks removed first) from the loaded type table; 0 when none.
int GetInvoiceTypeCode(const QString& typeName);

// "全部" 0, "采购" 1, "报销" 2; any other text 0.
int GetPurposeCode(const QString& text);

// The InputTypeCode text of 0 to 6; empty for any other code, 7 included.
QString GetInputTypeName(int code);

// The code of an InputTypeCode text 1 to 7; "全部" and any other text give 0.
int GetInputTypeCode(const QString& text);

// The tax-state text of the detail field "state" for an invoice of the given type.
QString GetInvoiceStateName(const QString& stateText, int invoiceType);

// The invoice type an invoice code stands for, or -1. The code must be 10 or 12 digits whose year
// digits (5-6, or 6-7 for 12 digits) lie between 01 and the server's current two-digit year.
// 10 digits, by the 8th: 1/5 → 1, 3/6 → 4, 2/7 → 2. 12 digits starting with 0, by the last two:
// 11 → 10, 04/05 → 4, 06/07 → 11, 12 → 14, 17 → 15. Other 12 digits: 8th digit 2 → 3.
int InvoiceTypeFromCode(QString code);
// The same with the current two-digit year given (tests, and callers that already hold it).
int InvoiceTypeFromCode(const QString& code, int currentTwoDigitYear);
// The last two digits of the server clock's year, as InvoiceTypeFromCode compares them.
int CurrentTwoDigitYear();
