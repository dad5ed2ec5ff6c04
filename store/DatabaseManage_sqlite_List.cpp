// The capture view's list: filtered and paged invoices, their count and the month tree.
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/SqlCondition.h"
#include "store/StoredRecordReader.h"

#include <algorithm>

namespace {

constexpr int kPageSize = 50;

// Attachment rows already linked to an invoice are shown with their invoice, not in the list.
const QString kHideLinkedAttachments =
    QStringLiteral(" AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '')");

struct ListFilters {
    QString invoiceCode, invoiceNumber, salesName, purchaserName, invoiceTypes, examineStates;
    QString billingDateFrom, billingDateTo, commodityName, inputer, uploadState;
};

void AppendFilters(SqlCondition& condition, const ListFilters& f, double minAmount, double maxAmount)
{
    const std::pair<const char*, const QString*> parts[] = {
        {"invoice_code", &f.invoiceCode},     {"invoice_number", &f.invoiceNumber},
        {"sales_name", &f.salesName},         {"purchaser_name", &f.purchaserName},
        {"commodity_name", &f.commodityName}, {"inputer", &f.inputer}};
    for (const auto& [column, value] : parts) {
        if (!value->isEmpty())
            condition.AppendContains(column, *value);
    }
    if (!f.examineStates.isEmpty())
        condition.AppendIntList("examine_state", f.examineStates);
    if (!f.invoiceTypes.isEmpty())
        condition.AppendIntList("invoice_type", f.invoiceTypes);
    if (!f.uploadState.isEmpty() && f.uploadState != QStringLiteral("全部"))
        condition.AppendContains("uploadstate", f.uploadState);
    if (!f.billingDateFrom.isEmpty() || !f.billingDateTo.isEmpty()) {
        const QString from = f.billingDateFrom.isEmpty() ? QStringLiteral("1949-10-01") : f.billingDateFrom;
        const QString to = f.billingDateTo.isEmpty() ? FormatServerTime(5) : f.billingDateTo;
        condition.Append(QStringLiteral(" AND billing_date BETWEEN ? AND ?"), {from, to});
    }
    condition.Append(QStringLiteral(" AND CAST(amount_tax AS REAL) BETWEEN ? AND ?"), {minAmount, maxAmount});
}

} // namespace

int DatabaseManage_sqlite::GetColumnIndexByName(sqlite3_stmt* stmt, const char* name)
{
    return ColumnIndexByName(stmt, name);
}

int DatabaseManage_sqlite::GetQueryInvoiceInfo(
    int mode, const QString& year, const QString& month, const QString& day, const QString& invoiceCode,
    const QString& invoiceNumber, const QString& salesName, const QString& purchaserName,
    const QString& invoiceTypes, const QString& examineStates, const QString& minAmount,
    const QString& maxAmount, const QString& billingDateFrom, const QString& billingDateTo,
    const QString& commodityName, const QString& inputer, const QString& uploadState,
    QList<InvoiceRecord>& records, int& total, int& pages, int page)
{
    Log(QStringLiteral(" Enter GetQueryInvoiceInfo"));
    try {
        if (const int rc = EnsureConnected()) {
            Log(QStringLiteral(" ConnDataBase error"));
            return rc;
        }
        const double minValue = (minAmount.isEmpty() ? QStringLiteral("-1000000000") : minAmount).toDouble();
        const double maxValue = (maxAmount.isEmpty() ? QStringLiteral("100000000000") : maxAmount).toDouble();
        if (maxValue < minValue) {
            Log(QStringLiteral(" dMin > dMax"));
            return 1;
        }

        SqlCondition condition;
        if (!year.isEmpty() || !month.isEmpty() || !day.isEmpty()) {
            const QString date = year + QLatin1Char('-') + month + QLatin1Char('-') + day;
            condition.text = QStringLiteral("create_time LIKE ? ESCAPE '\\'");
            condition.values = {LikeContainsPattern(date)};
        }
        if (mode != 1) {
            const ListFilters filters{invoiceCode,   invoiceNumber, salesName,       purchaserName,
                                      invoiceTypes,  examineStates, billingDateFrom, billingDateTo,
                                      commodityName, inputer,       uploadState};
            AppendFilters(condition, filters, minValue, maxValue);
        }
        condition.Append(kHideLinkedAttachments);

        GetTotalData(total, condition);
        Log(QStringLiteral(" GetTotalData after"));
        pages = std::max(1, total / kPageSize + (total % kPageSize ? 1 : 0));

        QString sql =
            QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE %1 ORDER BY ID").arg(condition.text);
        if (page != -1)
            sql +=
                QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPageSize).arg(std::max(0, (page - 1) * kPageSize));
        PreparedStatement rows(db, sql);
        PreparedStatement detail(db, QStringLiteral("SELECT * FROM T_InvoiceInfo WHERE ID = ?"));
        if (!rows.IsValid() || !detail.IsValid()) {
            Log(QStringLiteral(" sqlite3_prepare_v2 Error"));
            return -1;
        }
        condition.Bind(rows);
        const auto settings = SystemSettingSnapshot();
        const int valColumn = detail.ColumnIndex("val");
        while (rows.Step() == SQLITE_ROW) {
            InvoiceRecord record;
            StoredRecordReader::FillFromRow(rows, record, StoredRecordReader::Amounts::TwoDecimals);
            detail.BindInt(1, record.vid);
            if (detail.Step() == SQLITE_ROW) {
                record.invoiceInfo = detail.Text(valColumn);
                record.fields = StoredRecordReader::FieldsFromDetail(record.invoiceInfo, record.invoiceType,
                                                                     settings->vecInvoiceType);
            }
            detail.Reset();
            records.push_back(record);
        }
        Log(QStringLiteral(" Leave GetQueryInvoiceInfo"));
        return 1;
    } catch (...) {
        Log(QStringLiteral("GetQueryInvoiceInfo catch  Error"));
        return -1;
    }
}

int DatabaseManage_sqlite::GetTotalData(int& total, const SqlCondition& condition)
{
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement count(
        db,
        QStringLiteral("SELECT count(*) AS TotalData FROM T_InvoiceBaseInfo WHERE %1").arg(condition.text));
    if (!count.IsValid())
        return -1;
    condition.Bind(count);
    if (count.Step() == SQLITE_ROW)
        total = count.Int(0);
    return 0;
}

int DatabaseManage_sqlite::GetCreateDates(QList<TimeNodeInfo>& nodes)
{
    if (const int rc = EnsureConnected())
        return rc;
    nodes.clear();
    PreparedStatement stmt(
        db, QStringLiteral("SELECT DISTINCT strftime('%Y-%m-%d', create_time) AS FormattedDate "
                           "FROM T_InvoiceBaseInfo ORDER BY FormattedDate;"));
    if (!stmt.IsValid())
        return stmt.PrepareResult();
    while (stmt.Step() == SQLITE_ROW) {
        if (stmt.IsNull(0))
            continue;
        const QString date = stmt.Text(0);
        const int year = date.left(4).toInt();
        const int month = date.mid(5, 2).toInt();
        const QString day = date.mid(8, 2);
        bool matched = false;
        for (TimeNodeInfo& node : nodes) {
            if (node.yeared == year && node.monthed == month) {
                node.days << day;
                matched = true;
            }
        }
        if (!matched) {
            TimeNodeInfo node;
            node.yeared = year;
            node.monthed = month;
            node.days << day;
            nodes.push_back(node);
        }
    }
    return 0;
}
