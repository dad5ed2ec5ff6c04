#pragma once

#include "core/records/InvoiceRecord.h"
#include "store/PreparedStatement.h"

#include <QString>
#include <initializer_list>
#include <vector>

// The T_InvoiceBaseInfo column that each record member is written to. Statements name their
// columns from fixed lists in the code and take the values from here.
namespace RecordColumns {

// The value the record writes to column (one of T_InvoiceBaseInfo's own columns but ID).
SqlValue Value(const InvoiceRecord& record, const char* column);
std::vector<SqlValue> Values(const InvoiceRecord& record, std::initializer_list<const char*> columns);
// "INSERT INTO T_InvoiceBaseInfo(a, b) VALUES (?, ?)"
QString InsertSql(std::initializer_list<const char*> columns);
// "UPDATE T_InvoiceBaseInfo SET a=?, b=? WHERE " followed by where.
QString UpdateSql(std::initializer_list<const char*> columns, const char* where);
// The custom fields as one JSON object of texts; empty when there are none.
QString MomeInfoText(const QMap<QString, QString>& momeInfo);

} // namespace RecordColumns
