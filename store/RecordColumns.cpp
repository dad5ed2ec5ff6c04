/*
 * Maps T_InvoiceBaseInfo column names to InvoiceRecord members through two tables of member
 * pointers, one for text and one for integers. Value can therefore fetch any column by name.
 * Values collects them in the order of a column list, the same order in which InsertSql and
 * UpdateSql place their "?" marks for that list, so a statement built from one list is bound from
 * the same list. fullpdf, link_info and MomeInfo are computed rather than read from a single
 * member.
 */
#include "store/RecordColumns.h"

#include "core/FlatJson.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/IdList.h"

#include <QStringList>
#include <cstring>

namespace RecordColumns {

namespace {

struct TextColumn {
    const char* column;
    // A pointer to member, read as record.*member for whichever record is given.
    QString InvoiceRecord::*member;
};

struct IntColumn {
    const char* column;
    int InvoiceRecord::*member;
};

constexpr TextColumn kTextColumns[] = {
    {"amount_tax", &InvoiceRecord::amountTax},
    {"annexid", &InvoiceRecord::annexid},
    {"billing_date", &InvoiceRecord::billingDate},
    {"check_code", &InvoiceRecord::checkCode},
    {"commodity_name", &InvoiceRecord::commodityName},
    {"create_time", &InvoiceRecord::createTime},
    {"img_path", &InvoiceRecord::imgPath},
    {"invoice_code", &InvoiceRecord::invoiceCode},
    {"invoice_number", &InvoiceRecord::invoiceNumber},
    {"sales_name", &InvoiceRecord::salesName},
    {"total_amount", &InvoiceRecord::totalAmount},
    {"orig_file_name", &InvoiceRecord::origFileName},
    {"purchaser_name", &InvoiceRecord::purchaserName},
    {"voucher_path", &InvoiceRecord::voucherPath},
    {"inputer", &InvoiceRecord::inputer},
    {"uploadstate", &InvoiceRecord::uploadState},
    {"mergepage", &InvoiceRecord::mergePage},
};

constexpr IntColumn kIntColumns[] = {
    {"angle", &InvoiceRecord::angle},
    {"annex_type", &InvoiceRecord::annexType},
    {"collection_type", &InvoiceRecord::collectionType},
    {"input_type", &InvoiceRecord::inputType},
    {"invoice_type", &InvoiceRecord::invoiceType},
    {"org_id", &InvoiceRecord::orgId},
    {"dep_id", &InvoiceRecord::depId},
    {"uid", &InvoiceRecord::uid},
    {"vid", &InvoiceRecord::vid},
    {"examine_state", &InvoiceRecord::examineState},
    {"veragain_state", &InvoiceRecord::veragainState},
};

} // namespace

SqlValue Value(const InvoiceRecord& record, const char* column)
{
    // Both tables are searched linearly with strcmp, and the first entry with an equal name wins.
    for (const TextColumn& c : kTextColumns) {
        if (std::strcmp(c.column, column) == 0)
            return record.*c.member;
    }
    for (const IntColumn& c : kIntColumns) {
        if (std::strcmp(c.column, column) == 0)
            return std::int64_t(record.*c.member);
    }
    if (std::strcmp(column, "fullpdf") == 0)
        return std::int64_t(record.pdfHasText ? 1 : 0);
    if (std::strcmp(column, "link_info") == 0)
        return DatabaseManage_sqlite::BuildLinkInfoJson(record);
    if (std::strcmp(column, "MomeInfo") == 0)
        return MomeInfoText(record.momeInfo);
    // threeinterface is always written 0.
    return std::int64_t(0);
}

std::vector<SqlValue> Values(const InvoiceRecord& record, Columns columns)
{
    std::vector<SqlValue> values;
    values.reserve(columns.size());
    for (const char* column : columns)
        values.push_back(Value(record, column));
    return values;
}

QString InsertSql(Columns columns)
{
    QStringList names;
    for (const char* column : columns)
        names << QLatin1String(column);
    // Column names go into the SQL text as they stand, so only the code's fixed lists should reach
    // here. Placeholders supplies one "?" per column.
    return QStringLiteral("INSERT INTO T_InvoiceBaseInfo(%1) VALUES (%2)")
        .arg(names.join(QStringLiteral(", ")), IdList::Placeholders(columns.size()));
}

QString UpdateSql(Columns columns, const char* where)
{
    QStringList sets;
    for (const char* column : columns)
        sets << QLatin1String(column) + QStringLiteral("=?");
    // where is pasted unchanged. Its own "?" marks are numbered after the columns.size() SET
    // values.
    return QStringLiteral("UPDATE T_InvoiceBaseInfo SET %1 WHERE %2")
        .arg(sets.join(QStringLiteral(", ")), QLatin1String(where));
}

QString MomeInfoText(const QMap<QString, QString>& momeInfo)
{
    // QMap's values() and keys() both follow key order, so value i pairs with key i. An empty map
    // writes an empty QString.
    return momeInfo.isEmpty() ? QString() : BuildJsonObject(momeInfo.values(), momeInfo.keys());
}

} // namespace RecordColumns
