#pragma once

#include "core/records/InvoiceRecord.h"
#include "store/PreparedStatement.h"

#include <QString>
#include <initializer_list>
#include <span>
#include <vector>

// The T_InvoiceBaseInfo column that each record member is written to. Statements name their
// columns from fixed lists in the code and take the values from here.
namespace RecordColumns {

// The columns of a complete invoice row, as the full insert and an attachment insert write them.
inline constexpr std::initializer_list<const char*> kFullRow = {
    "amount_tax",   "angle",           "annexid",        "annex_type",     "billing_date",
    "check_code",   "collection_type", "commodity_name", "create_time",    "img_path",
    "input_type",   "invoice_code",    "invoice_number", "invoice_type",   "org_id",
    "dep_id",       "threeinterface",  "sales_name",     "total_amount",   "uid",
    "vid",          "examine_state",   "veragain_state", "orig_file_name", "purchaser_name",
    "voucher_path", "link_info",       "inputer",        "uploadstate"};

// The value the record writes to column (one of T_InvoiceBaseInfo's own columns but ID).
SqlValue Value(const InvoiceRecord& record, const char* column);
using Columns = std::span<const char* const>;
std::vector<SqlValue> Values(const InvoiceRecord& record, Columns columns);
// "INSERT INTO T_InvoiceBaseInfo(a, b) VALUES (?, ?)"
QString InsertSql(Columns columns);
// "UPDATE T_InvoiceBaseInfo SET a=?, b=? WHERE " followed by where.
QString UpdateSql(Columns columns, const char* where);
// The custom fields as one JSON object of texts; empty when there are none.
QString MomeInfoText(const QMap<QString, QString>& momeInfo);

} // namespace RecordColumns
