#pragma once

#include "core/config/InvoiceTypeFields.h"
#include "core/records/InvoiceFieldItem.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>
#include <span>

// The texts that export columns, file names and PDF pages show for an invoice's fields.

// The export text of the first field whose JSON key is key: an invoice type code becomes the
// type's name from types, "state" 1/2 becomes 未作废/作废 and, with mapSignature, "signatureFlag"
// 1/0 becomes 是/否; other values pass unchanged. Without such a field "isCheck" gives 是 and
// "uses" 抵扣. result is left alone where nothing applies.
void GetExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields,
                        const QList<InvoiceTypeFields>& types, bool mapSignature = true);
// The same over the loaded type table.
void GetExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields);
// The management view's flavour, which leaves "signatureFlag" as it stands.
void GetManageExportFieldText(const QString& key, QString& result, const QList<InvoiceFieldItem>& fields);

// Rows of a flattened detail text ("&&" between rows). Each search resumes one character after
// the previous hit, so "a&&&b" counts 3 rows; the empty text is one row.
int CountFlatRows(const QString& text);
// The text before the first "&&" of text + "&&"; rest gets what follows that "&&".
QString TakeFirstFlatRow(const QString& text, QString& rest);
inline int CountDetailRows(const QString& text)
{
    return CountFlatRows(text);
}
inline QString TakeFirstDetailRow(const QString& text, QString& rest)
{
    return TakeFirstFlatRow(text, rest);
}
// The rows of a flattened detail text as the two above walk it.
QStringList FlatRows(const QString& text);
// The same rows as views into text.
QList<QStringView> FlatRowViews(const QString& text);

// Appends the values of one detail-line key over all goods lines or flights, joined by ","; tax
// rates become whole percents except on type 35. Ticket types read one field instead.
void GetDetailColumnText(const QString& key, QString& result, const InvoiceRecord& record);
// The same, with the rows of the record's "invoiceLists" text already split by FlatRowViews, so
// that an export reading several columns of one record splits them once.
void GetDetailColumnText(const QString& key, QString& result, const InvoiceRecord& record,
                         const QList<QStringView>& goodsRows);

// Whether GetDetailColumnText joins the key's cells of the record's goods rows for that type,
// rather than reading flights or a single field.
bool DetailColumnJoinsGoodsRows(const QString& key, int type);
// Appends one detail key's values, one per goods row or flight, as GetDetailColumnText joins
// them.
void JoinDetailValues(const QString& key, QString& result, int type, std::span<const QStringView> values);

// The record's own texts of "collectionType", "createTime", "checkCode" and "inputer"; false and
// result untouched for any other key.
bool GetRecordColumnText(QString& result, const InvoiceRecord& record, const InvoiceFieldItem& column);
bool GetRecordColumnText(QString& result, const InvoiceRecord& record, const QString& key);
// What reads the record's own text of such a key; null for any other key.
using RecordTextReader = QString (*)(const InvoiceRecord&);
RecordTextReader RecordColumnReader(const QString& key);
