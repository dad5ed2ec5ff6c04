// The capture view's list: filtered and paged invoices, their count and the month tree.
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/IdList.h"
#include "store/ListIdCollector.h"
#include "store/ListMatchCache.h"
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
const QString kDefaultAmountRange =
    QStringLiteral(" AND CAST(amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000");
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

// How a page of the unfiltered list is read: its first row is found through the block counts and
// the rows read on by key, so the last page costs no more than the first.
struct ListPagePlan {
    bool all = false;   // every matching row (page -1)
    bool empty = false; // the page lies beyond the count: nothing to read
    qint64 offset = 0;
};

// Pages of 50, at least one.
int PageCountOf(qint64 total)
{
    return std::max<int>(1, int(total / kPageSize + (total % kPageSize ? 1 : 0)));
}

ListPagePlan PlanUnfilteredPage(int page, qint64 total)
{
    ListPagePlan plan;
    plan.all = page == -1;
    plan.offset = std::max<qint64>(0, qint64(page - 1) * kPageSize);
    plan.empty = !plan.all && plan.offset >= total;
    return plan;
}

QString UnfilteredPageSql(const SqlCondition& condition, const ListPagePlan& plan)
{
    const QString select = QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE ") + condition.text;
    if (plan.all)
        return select + QStringLiteral(" ORDER BY ID");
    return select + QStringLiteral(" AND ID >= ? ORDER BY ID LIMIT %1").arg(kPageSize);
}

// The IDs of the page from row number offset (from 0) among ids, in ID order; ids is reordered.
std::vector<std::int64_t> PageOfIds(std::vector<std::int64_t>& ids, qint64 offset)
{
    const auto first = ids.begin() + offset;
    const auto last = ids.begin() + std::min<qint64>(qint64(ids.size()), offset + kPageSize);
    std::nth_element(ids.begin(), first, ids.end());
    std::partial_sort(first, last, ids.end());
    return {first, last};
}

// The capture-date condition: the date text (year, month and day joined by "-") anywhere in
// create_time. A date of the usual form can only stand at the start of a well-formed time, so it
// is read as the range of times that start with it (which the listed-rows index seeks). Without
// the state and type lists that index does not serve; the capture day's index narrows the range
// first, the day a well-formed time holds.
SqlCondition CaptureDateCondition(const QString& date, bool withDayIndex)
{
    SqlCondition condition;
    static const QRegularExpression dayPrefix(QStringLiteral("^[0-9]{4}-[0-9]{2}-([0-9]{2})?$"));
    if (!dayPrefix.match(date).hasMatch()) {
        condition.text = QStringLiteral("create_time LIKE ? ESCAPE '\\'");
        condition.values = {LikeContainsPattern(date)};
        return condition;
    }
    QString past = date;
    past.back() = QChar(past.back().unicode() + 1);
    condition.text = QStringLiteral("create_time >= ? AND create_time < ?");
    condition.values = {date, past};
    if (withDayIndex)
        condition.Append(QStringLiteral(" AND strftime('%Y-%m-%d', create_time) >= ? AND "
                                        "strftime('%Y-%m-%d', create_time) < ?"),
                         {date, past});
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
    // The default range is written as the listed-rows index states it, so that the index serves.
    if (minAmount == kDefaultMinAmount && maxAmount == kDefaultMaxAmount)
        condition.Append(kDefaultAmountRange);
    else
        condition.Append(QStringLiteral(" AND CAST(amount_tax AS REAL) BETWEEN ? AND ?"),
                         {minAmount, maxAmount});
}

// The store's state as far as counts go: the data version moves with other connections' commits,
// the connection's own count of changed rows with its own writes.
std::optional<ListMatchCache::Version> StoreVersion(sqlite3* db)
{
    PreparedStatement dataVersion(db, QStringLiteral("PRAGMA data_version"));
    if (!dataVersion.IsValid() || dataVersion.Step() != SQLITE_ROW)
        return std::nullopt;
    return ListMatchCache::Version{dataVersion.Int64(0), sqlite3_total_changes64(db)};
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
        const bool listed = mode != 1 && !examineStates.isEmpty() && !invoiceTypes.isEmpty();
        SqlCondition condition =
            dated ? CaptureDateCondition(year + QLatin1Char('-') + month + QLatin1Char('-') + day, !listed)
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
        const int rc = unfiltered && CountListedRows(total) == 0
                           ? ListUnfilteredPage(condition, page, total, pages, records)
                           : ListFilteredPage(condition, page, ownSnapshot, total, pages, records);
        Log(rc == -1 ? QStringLiteral(" sqlite3_prepare_v2 Error")
                     : QStringLiteral(" Leave GetQueryInvoiceInfo"));
        return rc;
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
    int step = SQLITE_ROW;
    while ((step = rows.Step()) == SQLITE_ROW) {
        InvoiceRecord record;
        reader.Fill(record, StoredRecordReader::Amounts::TwoDecimals);
        detail.BindInt(1, record.vid);
        const int found = detail.Step();
        if (IsFailedStep(found))
            return false; // a detail the store could not read is no row without fields
        if (found == SQLITE_ROW) {
            record.invoiceInfo = detail.Text(valColumn);
            record.fields = StoredRecordReader::FieldsFromDetail(record.invoiceInfo, record.invoiceType,
                                                                 settings->vecInvoiceType);
        }
        detail.Reset();
        records.push_back(std::move(record));
    }
    return step == SQLITE_DONE; // a failed step is no end of the rows
}

int DatabaseManage_sqlite::GetInvoiceById(int id, InvoiceRecord& record)
{
    // 1 means "no such row": a failure that SQLite reports as 1 must not read as that.
    const auto failure = [](int rc) { return rc == kNoSuchRow ? -1 : rc; };
    if (const int rc = EnsureConnected())
        return failure(rc);
    PreparedStatement row(db, QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE ID = ?"));
    if (!row.IsValid())
        return failure(row.PrepareResult());
    row.BindInt(1, id);
    QList<InvoiceRecord> read;
    if (!ReadListRows(row, read))
        return -1;
    if (read.isEmpty())
        return kNoSuchRow;
    if (const int rc = ReadPushedBefore(id, read.first().pushedBefore))
        return failure(rc);
    record = read.first();
    return 0;
}

int DatabaseManage_sqlite::ListUnfilteredPage(const SqlCondition& condition, int page, int total, int& pages,
                                              QList<InvoiceRecord>& records)
{
    Log(QStringLiteral(" GetTotalData after"));
    pages = PageCountOf(total);
    const ListPagePlan plan = PlanUnfilteredPage(page, total);
    if (plan.empty)
        return 1;
    // The first page starts at the first listed row: no block needs finding.
    qint64 firstId = std::numeric_limits<qint64>::min();
    if (!plan.all && plan.offset > 0) {
        const int found = FindListedRow(condition, plan.offset, firstId);
        if (found != 0)
            return found == 1 ? 1 : -1;
    }
    PreparedStatement rows = Reused(UnfilteredPageSql(condition, plan));
    if (!rows.IsValid())
        return -1;
    condition.Bind(rows);
    if (!plan.all)
        rows.BindInt(int(condition.values.size()) + 1, firstId);
    return ReadListRows(rows, records) ? 1 : -1;
}

int DatabaseManage_sqlite::ListFilteredPage(const SqlCondition& condition, int page, bool ownSnapshot,
                                            int& total, int& pages, QList<InvoiceRecord>& records)
{
    // Kept matches hold only for a snapshot of our own: one inside a caller's transaction may yet
    // be rolled back.
    const std::optional<ListMatchCache::Version> version = ownSnapshot ? StoreVersion(db) : std::nullopt;
    ListMatchCache& kept = ListMatchesOf(db);
    std::vector<std::int64_t> read;
    std::vector<std::int64_t>* ids = version ? kept.Find(condition, *version) : nullptr;
    if (!ids) {
        if (ReadMatchingIds(condition, read) != 0) {
            pages = PageCountOf(total);
            return -1;
        }
        ids = version ? &kept.Keep(condition, *version, std::move(read)) : &read;
    }
    total = int(ids->size());
    Log(QStringLiteral(" GetTotalData after"));
    pages = PageCountOf(total);
    if (page == -1) {
        PreparedStatement rows = Reused(
            QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE %1 ORDER BY ID").arg(condition.text));
        if (!rows.IsValid())
            return -1;
        condition.Bind(rows);
        return ReadListRows(rows, records) ? 1 : -1;
    }
    const qint64 offset = std::max<qint64>(0, qint64(page - 1) * kPageSize);
    if (offset >= total)
        return 1;
    return ReadRowsByIds(PageOfIds(*ids, offset), records) ? 1 : -1;
}

int DatabaseManage_sqlite::ReadMatchingIds(const SqlCondition& condition, std::vector<std::int64_t>& ids)
{
    PreparedStatement match =
        Reused(QStringLiteral("SELECT list_ids(ID) FROM T_InvoiceBaseInfo WHERE %1").arg(condition.text));
    if (!match.IsValid())
        return -1;
    condition.Bind(match);
    return ListIdCollector::Collect(match, ids) ? 0 : -1;
}

bool DatabaseManage_sqlite::ReadRowsByIds(const std::vector<std::int64_t>& ids, QList<InvoiceRecord>& records)
{
    // One statement for every page: the marks an ID does not fill stay NULL, which matches nothing.
    static const QString sql = QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE ID IN (%1) ORDER BY ID")
                                   .arg(IdList::Placeholders(kPageSize));
    PreparedStatement rows = Reused(sql);
    if (!rows.IsValid())
        return false;
    for (size_t i = 0; i < ids.size() && i < size_t(kPageSize); ++i)
        rows.BindInt(int(i) + 1, ids[i]);
    return ReadListRows(rows, records);
}

int DatabaseManage_sqlite::CountListedRows(int& total)
{
    PreparedStatement count = Reused(QStringLiteral("SELECT IFNULL(sum(listed), 0) FROM T_ListBlock"));
    if (!count.IsValid() || count.Step() != SQLITE_ROW)
        return -1; // a sum always has its row: without one the count was not read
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
    int step = SQLITE_DONE;
    while ((step = blocks.Step()) == SQLITE_ROW) {
        const qint64 listed = blocks.Int64(1);
        if (before + listed > offset) {
            block = blocks.Int64(0);
            break;
        }
        before += listed;
    }
    if (IsFailedStep(step))
        return -1;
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
    const int found = first.Step();
    if (found != SQLITE_ROW)
        return found == SQLITE_DONE ? 1 : -1;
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
