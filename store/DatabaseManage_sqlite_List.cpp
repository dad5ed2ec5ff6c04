// The capture view's list: filtered and paged invoices, their count and the month tree.
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/ListCountCache.h"
#include "store/ListSupportSql.h"
#include "store/ReadSnapshot.h"
#include "store/SqlCondition.h"
#include "store/StoreTransaction.h"
#include "store/StoredRowReader.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr int kPageSize = 50;

// Attachment rows already linked to an invoice are shown with their invoice, not in the list.
const QString kHideLinkedAttachments =
    QStringLiteral(" AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '')");

// The amount range of a list query whose user gave none.
constexpr double kDefaultMinAmount = -1000000000.0;
constexpr double kDefaultMaxAmount = 100000000000.0;
// T_ListBlock counts listed rows per block of IDs: block = ID >> kBlockShift (ListSupport.sql).
constexpr int kBlockShift = 10;

struct ListFilters {
    QString invoiceCode, invoiceNumber, salesName, purchaserName, invoiceTypes, examineStates;
    QString billingDateFrom, billingDateTo, commodityName, inputer, uploadState;

    bool IsEmpty() const
    {
        const bool uploadAll = uploadState.isEmpty() || uploadState == QStringLiteral("全部");
        return invoiceCode.isEmpty() && invoiceNumber.isEmpty() && salesName.isEmpty() &&
               purchaserName.isEmpty() && invoiceTypes.isEmpty() && examineStates.isEmpty() &&
               billingDateFrom.isEmpty() && billingDateTo.isEmpty() && commodityName.isEmpty() &&
               inputer.isEmpty() && uploadAll;
    }
};

// How one page is read. The unfiltered list finds its first row through the block counts and
// reads on by key; a filtered page in the second half of a known count is found backwards from
// the end, so the last page costs no more than the first. A filtered page picks its IDs first
// and reads the whole rows of those alone.
struct ListPagePlan {
    bool all = false;     // every matching row (page -1)
    bool empty = false;   // the page lies beyond the count: nothing to read
    bool byKey = false;   // rows from the ID of row number offset on
    bool fromEnd = false; // the IDs by "ORDER BY ID DESC LIMIT count OFFSET skip"
    qint64 offset = 0;
    qint64 count = kPageSize;
    qint64 skip = 0;
};

ListPagePlan PlanPage(int page, qint64 knownTotal, bool unfiltered)
{
    ListPagePlan plan;
    if (page == -1) {
        plan.all = true;
        return plan;
    }
    plan.offset = std::max<qint64>(0, qint64(page - 1) * kPageSize);
    if (knownTotal < 0)
        return plan;
    if (plan.offset >= knownTotal) {
        plan.empty = true;
        return plan;
    }
    if (unfiltered) {
        plan.byKey = true;
        return plan;
    }
    plan.count = std::min<qint64>(kPageSize, knownTotal - plan.offset);
    if (plan.offset + plan.count > knownTotal - plan.offset) {
        plan.fromEnd = true;
        plan.skip = knownTotal - plan.offset - plan.count;
    }
    return plan;
}

QString PageSql(const SqlCondition& condition, const ListPagePlan& plan)
{
    const QString select = QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE ");
    if (plan.all)
        return select + condition.text + QStringLiteral(" ORDER BY ID");
    if (plan.byKey)
        return select + condition.text + QStringLiteral(" AND ID >= ? ORDER BY ID LIMIT %1").arg(plan.count);
    const QString ids =
        plan.fromEnd ? QStringLiteral("ORDER BY ID DESC LIMIT %1 OFFSET %2").arg(plan.count).arg(plan.skip)
                     : QStringLiteral("ORDER BY ID LIMIT %1 OFFSET %2").arg(plan.count).arg(plan.offset);
    return select + QStringLiteral("ID IN (SELECT ID FROM T_InvoiceBaseInfo WHERE %1 %2) ORDER BY ID")
                        .arg(condition.text, ids);
}

// The capture-date condition: the date text (year, month and day joined by "-") anywhere in
// create_time. A text that can only match at the start of a well-formed time is read as a range
// on the indexed capture day; the pattern stays beside it, so no other row is ever listed.
SqlCondition CaptureDateCondition(const QString& date)
{
    SqlCondition condition;
    condition.text = QStringLiteral("create_time LIKE ? ESCAPE '\\'");
    condition.values = {LikeContainsPattern(date)};
    static const QRegularExpression dayPrefix(QStringLiteral("^[0-9]{4}-[0-9]{2}-([0-9]{2})?$"));
    if (!dayPrefix.match(date).hasMatch())
        return condition;
    QString past = date;
    past.back() = QChar(past.back().unicode() + 1);
    condition.text = QStringLiteral("strftime('%Y-%m-%d', create_time) >= ? AND "
                                    "strftime('%Y-%m-%d', create_time) < ? AND ") +
                     condition.text;
    condition.values.insert(condition.values.begin(), {date, past});
    return condition;
}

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

// The store's state as far as counts go: the data version moves with other connections' commits,
// the connection's own count of changed rows with its own writes.
std::optional<ListCountCache::Version> StoreVersion(sqlite3* db)
{
    PreparedStatement dataVersion(db, QStringLiteral("PRAGMA data_version"));
    if (!dataVersion.IsValid() || dataVersion.Step() != SQLITE_ROW)
        return std::nullopt;
    return ListCountCache::Version{dataVersion.Int64(0), sqlite3_total_changes64(db)};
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

        const bool dated = !year.isEmpty() || !month.isEmpty() || !day.isEmpty();
        SqlCondition condition =
            dated ? CaptureDateCondition(year + QLatin1Char('-') + month + QLatin1Char('-') + day)
                  : SqlCondition();
        bool unfiltered = false;
        if (mode != 1) {
            const ListFilters filters{invoiceCode,   invoiceNumber, salesName,       purchaserName,
                                      invoiceTypes,  examineStates, billingDateFrom, billingDateTo,
                                      commodityName, inputer,       uploadState};
            AppendFilters(condition, filters, minValue, maxValue);
            unfiltered =
                !dated && filters.IsEmpty() && minValue == kDefaultMinAmount && maxValue == kDefaultMaxAmount;
        }
        condition.Append(kHideLinkedAttachments);

        // The count and the page come from one state of the file.
        const bool ownSnapshot = sqlite3_get_autocommit(db) != 0;
        ReadSnapshot snapshot(db);
        // A store that never ran the start-up upgrade has no block counts: it is counted by a scan.
        unfiltered = unfiltered && CountListedRows(total) == 0;
        int counted = 0;
        if (!unfiltered) {
            // Kept counts hold only for a snapshot of our own: one inside a caller's transaction may
            // yet be rolled back.
            const std::optional<ListCountCache::Version> version =
                ownSnapshot ? StoreVersion(db) : std::nullopt;
            ListCountCache& counts = ListCountsOf(db);
            if (const std::optional<int> kept = version ? counts.Find(condition, *version) : std::nullopt) {
                total = *kept;
            } else {
                counted = GetTotalData(total, condition);
                if (counted == 0 && version)
                    counts.Keep(condition, *version, total);
            }
        }
        Log(QStringLiteral(" GetTotalData after"));
        pages = std::max(1, total / kPageSize + (total % kPageSize ? 1 : 0));

        const ListPagePlan plan = PlanPage(page, counted == 0 ? total : -1, unfiltered);
        if (plan.empty) {
            Log(QStringLiteral(" Leave GetQueryInvoiceInfo"));
            return 1;
        }
        // The first page starts at the first listed row: no block needs finding.
        qint64 firstId = std::numeric_limits<qint64>::min();
        if (plan.byKey && plan.offset > 0) {
            const int found = FindListedRow(condition, plan.offset, firstId);
            if (found != 0) {
                Log(found == 1 ? QStringLiteral(" Leave GetQueryInvoiceInfo")
                               : QStringLiteral(" sqlite3_prepare_v2 Error"));
                return found == 1 ? 1 : -1;
            }
        }
        PreparedStatement rows = Reused(PageSql(condition, plan));
        if (!rows.IsValid()) {
            Log(QStringLiteral(" sqlite3_prepare_v2 Error"));
            return -1;
        }
        condition.Bind(rows);
        if (plan.byKey)
            rows.BindInt(int(condition.values.size()) + 1, firstId);
        if (!ReadListRows(rows, records)) {
            Log(QStringLiteral(" sqlite3_prepare_v2 Error"));
            return -1;
        }
        Log(QStringLiteral(" Leave GetQueryInvoiceInfo"));
        return 1;
    } catch (...) {
        Log(QStringLiteral("GetQueryInvoiceInfo catch  Error"));
        return -1;
    }
}

bool DatabaseManage_sqlite::ReadListRows(PreparedStatement& rows, QList<InvoiceRecord>& records)
{
    PreparedStatement detail = Reused(QStringLiteral("SELECT * FROM T_InvoiceInfo WHERE ID = ?"));
    if (!detail.IsValid())
        return false;
    const auto settings = SystemSettingSnapshot();
    const int valColumn = detail.ColumnIndex("val");
    StoredRowReader reader(rows);
    while (rows.Step() == SQLITE_ROW) {
        InvoiceRecord record;
        reader.Fill(record, StoredRecordReader::Amounts::TwoDecimals);
        detail.BindInt(1, record.vid);
        if (detail.Step() == SQLITE_ROW) {
            record.invoiceInfo = detail.Text(valColumn);
            record.fields = StoredRecordReader::FieldsFromDetail(record.invoiceInfo, record.invoiceType,
                                                                 settings->vecInvoiceType);
        }
        detail.Reset();
        records.push_back(std::move(record));
    }
    return true;
}

int DatabaseManage_sqlite::GetInvoiceById(int id, InvoiceRecord& record)
{
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement row(db, QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE ID = ?"));
    if (!row.IsValid())
        return row.PrepareResult();
    row.BindInt(1, id);
    QList<InvoiceRecord> read;
    if (!ReadListRows(row, read))
        return -1;
    if (read.isEmpty())
        return 1;
    record = read.first();
    return 0;
}

int DatabaseManage_sqlite::CountListedRows(int& total)
{
    PreparedStatement count = Reused(QStringLiteral("SELECT IFNULL(sum(listed), 0) FROM T_ListBlock"));
    if (!count.IsValid())
        return -1;
    if (count.Step() == SQLITE_ROW)
        total = int(count.Int64(0));
    return 0;
}

int DatabaseManage_sqlite::FindListedRow(const SqlCondition& unfiltered, qint64 offset, qint64& id)
{
    PreparedStatement blocks =
        Reused(QStringLiteral("SELECT block, listed FROM T_ListBlock WHERE listed > 0 ORDER BY block"));
    if (!blocks.IsValid())
        return -1;
    qint64 before = 0;
    qint64 block = -1;
    while (blocks.Step() == SQLITE_ROW) {
        const qint64 listed = blocks.Int64(1);
        if (before + listed > offset) {
            block = blocks.Int64(0);
            break;
        }
        before += listed;
    }
    if (block < 0)
        return 1;
    PreparedStatement first =
        Reused(QStringLiteral("SELECT ID FROM T_InvoiceBaseInfo WHERE %1 AND ID >= ? AND "
                              "ID < ? ORDER BY ID LIMIT 1 OFFSET ?")
                   .arg(unfiltered.text));
    if (!first.IsValid())
        return -1;
    unfiltered.Bind(first);
    const int next = int(unfiltered.values.size()) + 1;
    first.BindInt(next, block << kBlockShift);
    first.BindInt(next + 1, (block + 1) << kBlockShift);
    first.BindInt(next + 2, offset - before);
    if (first.Step() != SQLITE_ROW)
        return 1;
    id = first.Int64(0);
    return 0;
}

int DatabaseManage_sqlite::GetTotalData(int& total, const SqlCondition& condition)
{
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement count = Reused(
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
    // The distinct capture days in date order, each found by one seek in the day index.
    PreparedStatement stmt(
        db, QStringLiteral(
                "WITH RECURSIVE days(day) AS ("
                " SELECT min(strftime('%Y-%m-%d', create_time)) FROM T_InvoiceBaseInfo"
                " UNION ALL"
                " SELECT (SELECT min(strftime('%Y-%m-%d', create_time)) FROM T_InvoiceBaseInfo"
                "   WHERE strftime('%Y-%m-%d', create_time) > day) FROM days WHERE day IS NOT NULL)"
                " SELECT day AS FormattedDate FROM days WHERE day IS NOT NULL ORDER BY FormattedDate;"));
    if (!stmt.IsValid())
        return stmt.PrepareResult();
    while (stmt.Step() == SQLITE_ROW) {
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

int DatabaseManage_sqlite::EnsureListSupport()
{
    StoreTransaction transaction(*this);
    if (const int rc = transaction.BeginResult())
        return rc;
    if (const int rc = Exec(kListSupportSql))
        return rc;
    return transaction.Commit();
}
