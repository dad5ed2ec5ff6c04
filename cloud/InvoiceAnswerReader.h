#pragma once

#include "core/records/InvoiceRecord.h"

#include <QDir>
#include <QString>
#include <json/json.h>

// Readers shared by the requests whose answers describe recognised or verified invoices.

// Which checks of a "linkInfo" object are read: all ten, or the eight of the list answers
// (without "checkCrossYear" and "falsePrint").
enum class CheckSet { All, ListEight };

// Appends the check results of the JSON object text linkInfoText to results, in the fixed order
// of the checks. Checks read always get code 0 and an empty message when missing; the optional
// ones only when present. Returns false (and appends nothing) when the text is not JSON.
bool AppendCheckResults(const QString& linkInfoText, CheckSet set, QList<InvoiceCheckResult>& results);

// Reads the members common to the recognition and verification answers (ids, codes with their
// names, amounts, names, paths) from one invoice element into record.
void ReadInvoiceAnswerMembers(const Json::Value& element, InvoiceRecord& record);

// The field list of record built from its detail JSON text: one copy of every field definition of
// the record's type (unless that type is excludedType), integer values in decimal, "<br/>" as
// ";", list fields flattened with empty missing cells. A text that is not JSON leaves the fields
// unchanged.
void FillFieldsFromInvoiceInfo(const QString& invoiceInfoText, int excludedType, InvoiceRecord& record);

// The field items whose key the detail text does not hold at all take the answer's own value of
// that key (codes, date, amounts, names), so that a detail that leaves a member out does not blank it.
void KeepAnswerMembersInFields(const QString& invoiceInfoText, InvoiceRecord& record);

// A verification answer for a record already stored keeps the record's amount with tax: as the
// amount when the answer has none, and always as the value of its "amountTax" field. An answer
// without an amount before tax keeps the record's too, in its empty "totalAmount" field as well.
void KeepRecordAmounts(InvoiceRecord& answer, const InvoiceRecord& record);

// The image library's folder of the server's day (created when missing).
QDir TodaysImageFolder();
