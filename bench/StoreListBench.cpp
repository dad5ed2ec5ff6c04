// The capture view's page load at 10^4, 10^5 and 10^6 invoices (QV_BENCH_MAX_ROWS lowers the
// top): the first, a middle and the last page, without a filter, with the capture month of the
// month tree and with a seller, each with the examine-state and type lists every load of the view
// carries. It runs as the view runs it, the capture list's query on a connection of its own, next
// to the best hand-written SQL for the same result (the count, the page's rows and their details,
// every column read) through the sqlite3 C API on the same file and connection, written here on
// its own: the month as a range of capture times, the page's IDs picked first from the nearer
// end. The file has no planner statistics, as the program's stores have none. Before each timed
// run of either side another connection writes, as the capture workers do: our side counts
// afresh, and both start from a dropped page cache. Our side is timed once more right after such
// a run, its matches kept as when paging, against the hand-written SQL run again without a write.
// For the month's last page, the floor: a count over the capture-day index alone and one page
// read by key. Each figure is the median CPU time of five runs after one to warm up. The
// statements the list ran long ago (a full count and OFFSET) are timed too, for reference.
#include "BenchClock.h"
#include "capture/CaptureFilter.h"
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

constexpr int kRuns = 5; // timed, after one to warm up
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
    g_rowsInStore = rows;
}

// The view's filter: the tree's month or a seller typed, with the lists every load carries.
CaptureFilter ViewFilter(Filter filter)
{
    CaptureFilter f;
    if (filter == kMonth) {
        f.year = QStringLiteral("2024");
        f.month = QStringLiteral("05");
    } else if (filter == kSeller) {
        f.seller = QStringLiteral("seller 42");
    }
    f.states = QString::fromLatin1(kAllExamineStates);
    f.types = QString::fromLatin1(kCaptureTypeCodes);
    f.upload = QStringLiteral("全部");
    return f;
}

int ListPage(DatabaseManage_sqlite& store, Filter filter, int page, int& total, int& pages)
{
    QList<InvoiceRecord> records;
    QueryCapturePage(store, kQueryAllFilters, ViewFilter(filter), records, total, pages, page);
    return int(records.size());
}

sqlite3_int64 Scalar(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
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
QString ShownRows()
{
    return QStringLiteral("examine_state IN (%1) AND invoice_type IN (%2)"
                          " AND CAST(amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000"
                          " AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '')")
        .arg(QLatin1String(kAllExamineStates), QLatin1String(kCaptureTypeCodes));
}

QString HandCondition(Filter filter)
{
    if (filter == kMonth)
        return QStringLiteral("create_time >= '2024-05-' AND create_time < '2024-05.' AND ") + ShownRows();
    if (filter == kSeller)
        return QStringLiteral("sales_name LIKE '%seller 42%' AND ") + ShownRows();
    return ShownRows();
}

// The best hand-written SQL for the list's result on this file: the count, then the page's IDs
// picked first from whichever end is nearer, then their rows with details.
int HandWritten(sqlite3* db, Filter filter, qint64 offset)
{
    const QString where = HandCondition(filter);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const sqlite3_int64 total = Scalar(db, "SELECT count(*) FROM T_InvoiceBaseInfo WHERE " + where);
    const qint64 count = std::min<qint64>(kPageSize, total - offset);
    const bool fromEnd = offset + count > total - offset;
    const QString ids =
        fromEnd ? QStringLiteral("ORDER BY ID DESC LIMIT %1 OFFSET %2").arg(count).arg(total - offset - count)
                : QStringLiteral("ORDER BY ID LIMIT 50 OFFSET %1").arg(offset);
    const int rows = ReadRows(
        db, QStringLiteral("%1 WHERE b.ID IN (SELECT ID FROM T_InvoiceBaseInfo WHERE %2 %3) ORDER BY b.ID")
                .arg(kPageColumns, where, ids));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

// The floor of a month's page: its rows counted over the capture-day index alone, whatever else
// they hold, and one page read by key.
int IndexOnlyCountAndPage(sqlite3* db, sqlite3_int64 key)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(Scalar(db, "SELECT count(*) FROM T_InvoiceBaseInfo WHERE strftime('%Y-%m-%d', "
                                        "create_time) BETWEEN '2024-05-01' AND '2024-05-31'"));
    const int rows =
        ReadRows(db, QStringLiteral("%1 WHERE b.ID >= ? ORDER BY b.ID LIMIT 50").arg(kPageColumns), key);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

// What the list ran before: a full count and the page by OFFSET, a detail lookup per row.
int Former(sqlite3* db, Filter filter, qint64 offset)
{
    const QString where = HandCondition(filter);
    benchmark::DoNotOptimize(Scalar(db, "SELECT count(*) FROM T_InvoiceBaseInfo NOT INDEXED WHERE " + where));
    return ReadRows(
        db, QStringLiteral("SELECT * FROM T_InvoiceBaseInfo NOT INDEXED WHERE %1 ORDER BY ID LIMIT 50 "
                           "OFFSET %2")
                .arg(where)
                .arg(offset));
}

// A write of another connection, as the capture workers make: the list's kept matches no longer
// hold and the page cache of its connection is dropped.
class OtherWriter {
public:
    OtherWriter()
    {
        sqlite3_open_v2(g_storePath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherWriter() { sqlite3_close_v2(m_db); }
    void Write()
    {
        // A changed value: a write of the same bytes leaves the file as it was.
        const QByteArray sql = QStringLiteral("UPDATE T_InvoiceInfo SET create_time = '%1' WHERE ID = 1")
                                   .arg(++m_writes)
                                   .toUtf8();
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("the other connection cannot write: %s", sqlite3_errmsg(m_db));
    }

private:
    sqlite3* m_db = nullptr;
    int m_writes = 0;
};

struct Result {
    double fresh = 0, kept = 0, hand = 0, handWarm = 0, limit = 0, freshWall = 0, handWall = 0, former = 0;
};
std::map<std::pair<int, int>, std::map<int, Result>> g_results; // (filter, page) -> rows -> medians

// Each side's laps, the write before those that start cold done outside the timing.
struct Sides {
    benchclock::Laps fresh, kept, hand, handWarm, limit, former;
};

void ListBench(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const Filter filter = Filter(state.range(1));
    const Page pageKind = Page(state.range(2));
    if (g_rowsInStore < rows)
        GrowStore(rows);
    DatabaseManage_sqlite store; // the view's list connection
    OtherWriter writer;
    int total = 0, pages = 1;
    ListPage(store, filter, 1, total, pages);
    const int page = pageKind == kFirst ? 1 : pageKind == kMiddle ? (pages + 1) / 2 : pages;
    const qint64 offset = qint64(page - 1) * kPageSize;
    const sqlite3_int64 key =
        Scalar(store.Handle(), QStringLiteral("SELECT max(ID) - 60 FROM T_InvoiceBaseInfo"));
    Sides laps;
    int listed = 0, handRows = 0;
    for (int run = 0; run <= kRuns; ++run) { // run 0 warms up
        const bool timed = run > 0;
        const auto lap = [&](benchclock::Laps& into, bool cold, auto&& work) {
            if (cold)
                writer.Write();
            benchclock::Stopwatch watch;
            work();
            if (timed)
                into.Add(watch.Lap());
        };
        lap(laps.fresh, true, [&] { listed = ListPage(store, filter, page, total, pages); });
        lap(laps.kept, false, [&] { ListPage(store, filter, page, total, pages); });
        lap(laps.hand, true, [&] { handRows = HandWritten(store.Handle(), filter, offset); });
        lap(laps.handWarm, false, [&] { HandWritten(store.Handle(), filter, offset); });
        if (filter == kMonth && pageKind == kLast)
            lap(laps.limit, true, [&] { IndexOnlyCountAndPage(store.Handle(), key); });
        if (timed && run <= 3) // the former statements are slow; three runs are enough
            lap(laps.former, true, [&] { Former(store.Handle(), filter, offset); });
    }
    for (auto _ : state) // the laps above are the measurement; the framework's own timing is not used
        benchmark::DoNotOptimize(listed);
    if (listed != handRows)
        state.SkipWithError("the hand-written SQL read a different number of rows");
    Result& r = g_results[{filter, pageKind}][rows];
    r = {laps.fresh.CpuMedian(), laps.kept.CpuMedian(),   laps.hand.CpuMedian(),  laps.handWarm.CpuMedian(),
         laps.limit.CpuMedian(), laps.fresh.WallMedian(), laps.hand.WallMedian(), laps.former.WallMedian()};
    state.counters["fresh_cpu_ms"] = r.fresh;
    state.counters["kept_cpu_ms"] = r.kept;
    state.counters["sql_cpu_ms"] = r.hand;
    state.counters["sql_warm_cpu_ms"] = r.handWarm;
    state.counters["cpu_ratio"] = r.fresh / r.hand;
    state.counters["former_ms"] = r.former;
    state.counters["listed"] = listed;
    if (r.limit > 0)
        state.counters["limit_cpu_ms"] = r.limit;
    state.SetLabel(QStringLiteral("%1 page of %2, %3")
                       .arg(kPageNames[pageKind])
                       .arg(pages)
                       .arg(kFilterNames[filter])
                       .toStdString());
}

void PrintGrowth()
{
    std::printf("\nmedian CPU ms, ours / hand-written SQL = ratio [ours with the matches kept / SQL without a"
                " write before; wall ms ours / SQL; former statements wall ms], and how our CPU time grows"
                " per tenfold rows\n");
    for (const auto& [key, byRows] : g_results) {
        std::printf("%-14s %-6s", kFilterNames[key.first], kPageNames[key.second]);
        for (const auto& [rows, r] : byRows)
            std::printf(" | %7d: %7.2f / %7.2f = %4.2f [%7.2f / %7.2f; %7.2f / %7.2f; %8.1f]", rows, r.fresh,
                        r.hand, r.fresh / r.hand, r.kept, r.handWarm, r.freshWall, r.handWall, r.former);
        if (byRows.size() > 1) {
            const auto& low = *byRows.begin();
            const auto& high = *byRows.rbegin();
            const double decades = std::log10(double(high.first) / low.first);
            std::printf(" | growth x%.2f per decade",
                        std::pow(high.second.fresh / low.second.fresh, 1.0 / decades));
        }
        std::printf("\n");
    }
}

void PrintRatio(const char* what, double ours, double peer, const QString& note = QString())
{
    std::printf("%s: CPU ms %.3f / %.3f%s\nratio: %s = %.3f\n", what, ours, peer, qPrintable(note), what,
                ours / peer);
}

// The goals, at the largest store measured (10^6 rows unless QV_BENCH_MAX_ROWS lowers it). No
// label is the start of another.
void PrintRatios()
{
    const auto largest = [](Filter filter) -> const Result* {
        const std::map<int, Result>& byRows = g_results[{filter, kLast}];
        return byRows.empty() ? nullptr : &byRows.rbegin()->second;
    };
    if (const Result* month = largest(kMonth)) {
        PrintRatio("list month filter last page", month->fresh, month->hand);
        // Paging without a write between: our count is kept, the SQL counts again, so the ratio
        // shows what keeping the count saves, not equal work.
        PrintRatio("month filter last page with count kept vs SQL recounting (saves the recount)",
                   month->kept, month->handWarm,
                   QStringLiteral(" (ours counted afresh after a write: %1)").arg(month->fresh, 0, 'f', 3));
        PrintRatio("month filter last page floor: ours vs index-only count", month->fresh, month->limit);
    }
    if (const Result* seller = largest(kSeller))
        PrintRatio("list seller filter last page", seller->fresh, seller->hand);
    const std::map<int, Result>& month = g_results[{kMonth, kLast}];
    const auto high = month.find(1000000), low = month.find(100000);
    if (high != month.end() && low != month.end())
        std::printf("ratio: list month filter growth = %.3f\n",
                    (high->second.fresh / low->second.fresh) / (high->second.hand / low->second.hand));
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
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGrowth();
    PrintRatios();
    return 0;
}
