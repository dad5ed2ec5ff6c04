// The capture view's list query at 10^4, 10^5 and 10^6 invoices (QV_BENCH_MAX_ROWS lowers the
// top): the first, a middle and the last page, without a filter, with the capture month of the
// month tree and with a seller, next to the best hand-written SQL for the same result (the count,
// the page's rows and their details, every column read) through the sqlite3 C API on the same
// file and connection kind, warm. The hand-written SQL is written here on its own, not taken from
// the list's: the month as a range on the indexed capture day, the page's IDs picked first from
// the nearer end. Each figure is the median CPU time of the repetitions after one to warm up.
// The list keeps a filter's count while the store is unchanged, as paging does; its time with a
// fresh count (after a write) is printed beside it. The statements the list ran before (a full
// count and OFFSET) are timed too, for reference.
#include "BenchClock.h"
#include "core/Folders.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreStartup.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

constexpr int kRepetitions = 15;
constexpr int kPageSize = 50;
QString g_storePath;
int g_rowsInStore = 0;

enum Filter { kNone, kMonth, kSeller };
enum Page { kFirst, kMiddle, kLast };
const char* kFilterNames[] = {"no filter", "capture month", "seller"};
const char* kPageNames[] = {"first", "middle", "last"};

// Grows the store to rows invoices: one detail row each, a check-result text as the capture
// workers write it (every seventh names the invoice it repeats, so a page holds several distinct
// texts), one linked attachment per 20 invoices, capture times over 24 months.
void GrowStore(int rows)
{
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0 ||
        (g_rowsInStore == 0 && RunStoreStartupUpgrade(store, QStringLiteral("2.0.5.7")) != 0))
        qFatal("cannot create the store");
    const QString sql =
        QStringLiteral(
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT @FIRST@ UNION ALL SELECT i + 1 FROM n WHERE i < @LAST@) "
            "INSERT INTO T_InvoiceInfo (ID, create_time, val) SELECT i, '2024-05-01', "
            "'{\"invoiceCode\":\"0440' || (i % 1000) || '\",\"invoiceNumber\":\"' || (10000000 + i) || "
            "'\",\"totalAmount\":\"' || (i % 977) || '.00\",\"salesName\":\"seller ' || (i % 1000) || '\"}' "
            "FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT @FIRST@ UNION ALL SELECT i + 1 FROM n WHERE i < @LAST@) "
            "INSERT INTO T_InvoiceBaseInfo (ID, amount_tax, total_amount, annexid, billing_date, "
            "create_time, "
            "img_path, invoice_code, invoice_number, invoice_type, examine_state, sales_name, "
            "purchaser_name, "
            "vid, uploadstate, inputer, fullpdf, link_info) SELECT i, printf('%.2f', (i % 10000) / 3.0), "
            "'1.00', CASE WHEN i % 20 = 0 THEN (i - 1) || '' ELSE '' END, '2024-05-01', "
            "printf('%d-%02d-%02d 10:00:00', 2023 + (i % 24) / 12, 1 + (i % 24) % 12, 1 + i % 28), "
            "'/home/clerk/images/2024/' || i || '.jpg', '044' || (i % 1000), (10000000 + i), "
            "CASE WHEN i % 20 = 0 THEN 101 ELSE 4 END, 2, 'seller ' || (i % 1000), 'buyer', i, '2&&&未上传', "
            "'clerk', 0, '{\"ocrRecog\":{\"code\":1,\"msg\":\"\"},\"redChapter\":{\"code\":1,\"msg\":\"\"},"
            "\"breakLaw\":{\"code\":1,\"msg\":\"\"},\"autoVer\":{\"code\":1,\"msg\":\"查验成功\"},"
            "\"disHead\":{\"code\":1,\"msg\":\"\"},\"orgBlacklist\":{\"code\":1,\"msg\":\"\"},"
            "\"goodsBlacklist\":{\"code\":1,\"msg\":\"\"},\"repeatEntry\":{\"code\":' || "
            "CASE WHEN i % 7 = 0 THEN '0,\"msg\":\"与' || (10000000 + i - 3) || '重复\"}}' "
            "ELSE '1,\"msg\":\"\"}}' END "
            "FROM n;"
            "COMMIT;")
            .replace(QStringLiteral("@FIRST@"), QString::number(g_rowsInStore + 1))
            .replace(QStringLiteral("@LAST@"), QString::number(rows));
    if (sqlite3_exec(store.Handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("cannot fill the store: %s", sqlite3_errmsg(store.Handle()));
    sqlite3_exec(store.Handle(), "ANALYZE;", nullptr, nullptr, nullptr);
    g_rowsInStore = rows;
}

struct Case {
    Filter filter;
    Page page;
};

// The condition the list ran before, with the values written in.
QString ConditionOf(Filter filter)
{
    QString where = QStringLiteral("1=1");
    if (filter == kMonth)
        where = QStringLiteral("create_time LIKE '%2024-05-%' ESCAPE '\\'");
    else if (filter == kSeller)
        where += QStringLiteral(" AND sales_name LIKE '%seller 42%' ESCAPE '\\'");
    return where + QStringLiteral(" AND CAST(amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000"
                                  " AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '')");
}

int ListPage(DatabaseManage_sqlite& store, Filter filter, int page, int& total, int& pages)
{
    QList<InvoiceRecord> records;
    const QString year = filter == kMonth ? QStringLiteral("2024") : QString();
    const QString month = filter == kMonth ? QStringLiteral("05") : QString();
    const QString seller = filter == kSeller ? QStringLiteral("seller 42") : QString();
    store.GetQueryInvoiceInfo(2, year, month, "", "", "", seller, "", "", "", "", "", "", "", "", "", "",
                              records, total, pages, page);
    return int(records.size());
}

sqlite3_int64 Scalar(sqlite3* db, const QString& sql, sqlite3_int64 a = 0, sqlite3_int64 b = 0,
                     sqlite3_int64 c = 0)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
        sqlite3_bind_int64(stmt, i, i == 1 ? a : i == 2 ? b : c);
    const sqlite3_int64 value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
}

// Steps a page statement, reading every column of every row as the list does.
int ReadRows(sqlite3* db, const QString& sql, sqlite3_int64 key = 0)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    if (sqlite3_bind_parameter_count(stmt) == 1)
        sqlite3_bind_int64(stmt, 1, key);
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            bytes += sqlite3_column_bytes(stmt, c) + (sqlite3_column_text(stmt, c) ? 1 : 0);
        ++rows;
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(stmt);
    return rows;
}

const char* kPageColumns =
    "SELECT b.*, i.val FROM T_InvoiceBaseInfo b LEFT JOIN T_InvoiceInfo i ON i.ID = b.vid";

// The rest of the list's condition, as a person writes it for this file.
const char* kShownRows = "CAST(amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000"
                         " AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '')";

QString HandCondition(Filter filter)
{
    if (filter == kMonth)
        return QStringLiteral(
                   "strftime('%Y-%m-%d', create_time) BETWEEN '2024-05-01' AND '2024-05-31' AND ") +
               kShownRows;
    if (filter == kSeller)
        return QStringLiteral("sales_name LIKE '%seller 42%' AND ") + kShownRows;
    return kShownRows;
}

// The best hand-written SQL for the list's result on this file: the unfiltered count from the
// per-block counts and the page by key from there; a filtered count, and the page's IDs picked
// first from whichever end is nearer, then their rows with details.
int HandWritten(sqlite3* db, Filter filter, qint64 offset)
{
    const QString where = HandCondition(filter);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int rows = 0;
    if (filter == kNone) {
        const sqlite3_int64 total = Scalar(db, "SELECT sum(listed) FROM T_ListBlock");
        benchmark::DoNotOptimize(total);
        sqlite3_stmt* blocks = nullptr;
        sqlite3_prepare_v2(db, "SELECT block, listed FROM T_ListBlock WHERE listed > 0 ORDER BY block", -1,
                           &blocks, nullptr);
        qint64 before = 0, block = 0;
        while (sqlite3_step(blocks) == SQLITE_ROW) {
            if (before + sqlite3_column_int64(blocks, 1) > offset) {
                block = sqlite3_column_int64(blocks, 0);
                break;
            }
            before += sqlite3_column_int64(blocks, 1);
        }
        sqlite3_finalize(blocks);
        const sqlite3_int64 first = Scalar(db,
                                           "SELECT ID FROM T_InvoiceBaseInfo WHERE " + where +
                                               " AND ID >= ? AND ID < ? ORDER BY ID LIMIT 1 OFFSET ?",
                                           block << 10, (block + 1) << 10, offset - before);
        // The detail table has none of the condition's columns: they name the base table's.
        rows = ReadRows(
            db,
            QStringLiteral("%1 WHERE b.ID >= ? AND %2 ORDER BY b.ID LIMIT 50").arg(kPageColumns, kShownRows),
            first);
    } else {
        const sqlite3_int64 total = Scalar(db, "SELECT count(*) FROM T_InvoiceBaseInfo WHERE " + where);
        const qint64 count = std::min<qint64>(kPageSize, total - offset);
        const bool fromEnd = offset + count > total - offset;
        const QString ids =
            fromEnd
                ? QStringLiteral("ORDER BY ID DESC LIMIT %1 OFFSET %2").arg(count).arg(total - offset - count)
                : QStringLiteral("ORDER BY ID LIMIT 50 OFFSET %1").arg(offset);
        rows = ReadRows(db, QStringLiteral("%1 WHERE b.ID IN (SELECT ID FROM T_InvoiceBaseInfo WHERE %2 %3) "
                                           "ORDER BY b.ID")
                                .arg(kPageColumns, where, ids));
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

// What the list ran before: a full count and the page by OFFSET, a detail lookup per row.
int Former(sqlite3* db, Filter filter, qint64 offset)
{
    const QString where = ConditionOf(filter);
    benchmark::DoNotOptimize(Scalar(db, "SELECT count(*) FROM T_InvoiceBaseInfo NOT INDEXED WHERE " + where));
    return ReadRows(
        db, QStringLiteral("SELECT * FROM T_InvoiceBaseInfo NOT INDEXED WHERE %1 ORDER BY ID LIMIT 50 "
                           "OFFSET %2")
                .arg(where)
                .arg(offset));
}

struct Result {
    double ours = 0, hand = 0, oursCpu = 0, handCpu = 0, former = 0, freshCpu = 0;
};
std::map<std::pair<int, int>, std::map<int, Result>> g_results; // (filter, page) -> rows -> medians

void ListBench(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const Filter filter = Filter(state.range(1));
    const Page pageKind = Page(state.range(2));
    if (g_rowsInStore < rows)
        GrowStore(rows);
    DatabaseManage_sqlite store;
    int total = 0, pages = 1;
    ListPage(store, filter, 1, total, pages);
    const int page = pageKind == kFirst ? 1 : pageKind == kMiddle ? (pages + 1) / 2 : pages;
    const qint64 offset = qint64(page - 1) * kPageSize;
    benchclock::Laps ours, hand, former, fresh;
    // One round to warm up both sides.
    int listed = ListPage(store, filter, page, total, pages);
    int handRows = HandWritten(store.Handle(), filter, offset);
    for (auto _ : state) {
        benchclock::Stopwatch watch;
        listed = ListPage(store, filter, page, total, pages);
        ours.Add(watch.Lap());
        handRows = HandWritten(store.Handle(), filter, offset);
        hand.Add(watch.Lap());
        if (fresh.wall.size() < 5) { // a write in between: the list counts afresh
            sqlite3_exec(store.Handle(), "UPDATE T_InvoiceInfo SET val = val WHERE ID = 1", nullptr, nullptr,
                         nullptr);
            watch.Lap();
            ListPage(store, filter, page, total, pages);
            fresh.Add(watch.Lap());
        }
        if (former.wall.size() < 3) { // the former statements are slow; three runs are enough
            Former(store.Handle(), filter, offset);
            former.Add(watch.Lap());
        }
    }
    if (listed != handRows)
        state.SkipWithError("the hand-written SQL read a different number of rows");
    Result& r = g_results[{filter, pageKind}][rows];
    r = {ours.WallMedian(), hand.WallMedian(),   ours.CpuMedian(),
         hand.CpuMedian(),  former.WallMedian(), fresh.CpuMedian()};
    state.counters["ours_ms"] = r.ours;
    state.counters["sql_ms"] = r.hand;
    state.counters["ratio"] = r.ours / r.hand;
    state.counters["ours_cpu_ms"] = r.oursCpu;
    state.counters["sql_cpu_ms"] = r.handCpu;
    state.counters["cpu_ratio"] = r.oursCpu / r.handCpu;
    state.counters["former_ms"] = r.former;
    state.counters["fresh_cpu_ms"] = r.freshCpu;
    state.counters["listed"] = listed;
    state.SetLabel(QStringLiteral("%1 page of %2, %3")
                       .arg(kPageNames[pageKind])
                       .arg(pages)
                       .arg(kFilterNames[filter])
                       .toStdString());
}

void PrintGrowth()
{
    std::printf(
        "\nmedian CPU ms, ours / hand-written SQL = ratio [ours with a fresh count; wall ms ours / SQL;"
        " former statements wall ms], and how our CPU time grows per tenfold rows\n");
    for (const auto& [key, byRows] : g_results) {
        std::printf("%-14s %-6s", kFilterNames[key.first], kPageNames[key.second]);
        for (const auto& [rows, r] : byRows)
            std::printf(" | %7d: %7.2f / %7.2f = %4.2f [%7.2f; %7.2f / %7.2f; %8.1f]", rows, r.oursCpu,
                        r.handCpu, r.oursCpu / r.handCpu, r.freshCpu, r.ours, r.hand, r.former);
        if (byRows.size() > 1) {
            const auto& low = *byRows.begin();
            const auto& high = *byRows.rbegin();
            const double decades = std::log10(double(high.first) / low.first);
            std::printf(" | growth x%.2f per decade",
                        std::pow(high.second.oursCpu / low.second.oursCpu, 1.0 / decades));
        }
        std::printf("\n");
    }
}

// The goals, at the largest store measured (10^6 rows unless QV_BENCH_MAX_ROWS lowers it).
void PrintRatios()
{
    const auto last = [](Filter filter) -> const std::map<int, Result>& {
        return g_results[{filter, kLast}];
    };
    for (const auto& [filter, what] : {std::pair{kMonth, "list month filter last page"},
                                       std::pair{kSeller, "list seller filter last page"}}) {
        const std::map<int, Result>& byRows = last(filter);
        if (!byRows.empty())
            std::printf("ratio: %s = %.3f\n", what,
                        byRows.rbegin()->second.oursCpu / byRows.rbegin()->second.handCpu);
    }
    const std::map<int, Result>& month = last(kMonth);
    const auto high = month.find(1000000), low = month.find(100000);
    if (high != month.end() && low != month.end())
        std::printf("ratio: list month filter growth = %.3f\n",
                    (high->second.oursCpu / low->second.oursCpu) /
                        (high->second.handCpu / low->second.handCpu));
}

} // namespace

int main(int argc, char** argv)
{
    // A private per-user folder, so the benchmark never touches a real store.
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    QCoreApplication app(argc, argv);
    int maxRows = 1000000;
    if (const QByteArray limit = qgetenv("QV_BENCH_MAX_ROWS"); !limit.isEmpty())
        maxRows = limit.toInt();
    g_storePath = GetAppDataDir() + QStringLiteral("/LumdrakePro.db");
    for (int rows = 10000; rows <= maxRows; rows *= 10)
        for (int filter : {kNone, kMonth, kSeller})
            for (int page : {kFirst, kMiddle, kLast})
                benchmark::RegisterBenchmark("ListPage", ListBench)
                    ->Args({rows, filter, page})
                    ->Iterations(kRepetitions)
                    ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGrowth();
    PrintRatios();
    return 0;
}
