#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>

// The records the recognition worker builds besides the cloud's answers, and the texts it derives
// from a record; the push and the re-check use the same ones.

// The detail JSON stored for an image that could not be recognised.
inline constexpr const char* kFailureDetailJson =
    R"({"invoiceType":"99","amountTax":"","billingDate":"","salesName":""})";

// The row of an image whose upload or recognition failed: state 1, the OCR check failed with
// "检测失败", the other nine "不检测", not pushed. vid stays for the caller.
InvoiceRecord RecognitionFailureRecord(const QString& path, const QString& origName);

// The value of the record's last field named key among its first count fields (all when count
// is negative); empty when none.
QString LastFieldValue(const InvoiceRecord& record, const QString& key, int count = -1);

// The keys a duplicate search compares: the ticket number of types 20/39 ("number") and 27
// ("printNumber"), else code and number; taken from the type's first fields only.
struct DuplicateKeys {
    QString ticket;
    QString code;
    QString number;
};
DuplicateKeys DuplicateKeysOf(const InvoiceRecord& record, const QList<InvoiceTypeFields>& types);

// The check results as one JSON object text escaped to stand inside a JSON string: the ten
// checks by name in their fixed order, a missing one as code 0 "不检测"; "falsePrint" only when
// the record holds that check. Empty when the record has no check results.
QString BuildCheckResultJson(InvoiceRecord record);

// The record's check named name gets code 2 and msg.
void MarkCheckFailed(InvoiceRecord& record, const QString& name, const QString& msg);
