#pragma once

#include "core/records/InvoiceFieldDetail.h"
#include "core/records/InvoiceFieldItem.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>

class DatabaseManage_sqlite;
class PdfEngine;

// The data push of recognised invoices to the organisation's own system: the push body, the
// record JSON it embeds, the image text, and the push of one record. The recognition worker and
// the capture view's upload button push through PushInvoiceRecord, the review through
// SendInvoicePush.

// The upload state of a record that was not pushed.
QString NotPushedState();
// The upload state of a record the receiving system holds, changed since and not pushed again: its
// next push goes as one the receiving system has (pushState 1).
QString ChangedSincePushState();

// Before a push: a record of a type other than the VAT ones without an amount goes as not pushed,
// and as new.
void MarkUnpushedWithoutAmount(InvoiceRecord& record);

// True when the organisation switched data push on.
bool IsDataPushOn();

// The goods lines of a flattened list field: one list of cells per line, each line a copy of the
// field's detail definitions whose i-th cell gave the i-th key and value. Cells beyond the
// definitions are dropped; an empty value has no line. Returns the number of lines.
int ParseFlatFields(InvoiceFieldItem field, QList<QList<InvoiceFieldDetail>>& lines);

// The record's recognised fields as one JSON object, "invoiceLists" as an array of goods lines.
// Values are escaped; CR LF pairs and lone CRs are dropped from them.
QString BuildRecordJson(InvoiceRecord record);

// The push body of one record: {"code":0,"msg":"成功","data":{"invoices":[{"img":..,"info":{..}}]}}
// with the info keys in the receiving system's order, every string escaped, and CR, LF pairs,
// CRs and blanks removed from the whole text (valid JSON whatever the values hold).
QString BuildPushJson(QString recordJson, QString imageText, QString checkText, InvoiceRecord record);

// The record's image as Base64 of JPEG bytes; a PDF sends its page JPEG beside it (rendered by
// pdf when missing, then fitted to the library's page box). Empty when no image could be read.
std::string GetImageFileBase64(QString path, PdfEngine* pdf);

// Pushes one record to the configured address (call only while push is on) with recordJson as
// its "val", and sets its upload state to "<code>&&&成功" or "<code>&&&失败". Returns the code,
// 0 when the organisation's system accepted it. A row whose earlier answer is still kept unwritten
// (PushAnswerWrite) is sent only once that answer is stored; until then that answer is returned.
int PushInvoiceRecord(InvoiceRecord& record, const QString& recordJson, PdfEngine* pdf);
// The same with the record JSON built from the record's fields.
int PushInvoiceRecord(InvoiceRecord& record, PdfEngine* pdf);
// Pushes row id of store as it stands once an answer of its earlier push still kept went into it:
// the row is read only then, so that its body tells by the newest answer whether the receiving
// system has the invoice. record is the row, with its push's answer as upload state. The code, or
// none when nothing was sent because the row is gone or could not be read.
std::optional<int> PushStoredRow(DatabaseManage_sqlite& store, int id, InvoiceRecord& record, PdfEngine* pdf);
// The push alone: the record goes as it stands, its upload state telling whether the receiving
// system has it already, and a kept answer of its row is left as it is.
int SendInvoicePush(InvoiceRecord& record, const QString& recordJson, PdfEngine* pdf);
