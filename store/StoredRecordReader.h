#pragma once

#include "core/records/InvoiceRecord.h"
#include "store/PreparedStatement.h"

#include <QList>

struct InvoiceTypeFields;

// Turns stored rows back into records: the columns of a T_InvoiceBaseInfo row, the check
// results of its link_info, and the field list of its JSON detail.
namespace StoredRecordReader {

enum class Amounts { TwoDecimals, AsStored };

// The amount as the list shows it: two decimals, halves away from zero.
QString TwoDecimals(const QString& amount);

// The check results of a stored link_info text, in the fixed order of the checks; none when the
// text is empty or not JSON.
QList<InvoiceCheckResult> ReadLinkInfo(const QString& linkInfo);

// The record's field list from its detail JSON: the field definitions of its invoice type (type
// 1001 has none), each with its value from the detail. Empty when the detail is not JSON.
QList<InvoiceFieldItem> FieldsFromDetail(const QString& detail, int invoiceType,
                                         const QList<InvoiceTypeFields>& invoiceTypes);

} // namespace StoredRecordReader
