// The capture view's list query on a store of 1,000,000 invoices (QV_BENCH_ROWS overrides it):
// the first and the last page, without a filter and with a seller filter, next to the same SQL
// run through the sqlite3 shell on the same file. Counters: shell_ms and ratio (ours / shell).
#include "core/Folders.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreStartup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

int g_rows = 1000000;
QString g_storePath;

const char* kDefaultRange = " AND CAST(amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000";
const char* kHideLinked = " AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '')";

bool BuildStore()
{
    DatabaseManage_sqlite store;
    if (store.ConnDataBase() != 0 || RunStoreStartupUpgrade(store, QStringLiteral("2.0.5.7")) != 0)
        return false;
    const QString sql =
        QStringLiteral(
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO T_InvoiceInfo (create_time, val) SELECT '2024-05-01', "
            "'{\"invoiceCode\":\"044' || i || '\",\"invoiceNumber\":\"' || (10000000 + i) || '\"}' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO T_InvoiceBaseInfo (amount_tax, total_amount, annexid, billing_date, create_time, "
            "img_path, "
            "invoice_code, invoice_number, invoice_type, examine_state, sales_name, purchaser_name, vid, "
            "uploadstate, "
            "inputer, fullpdf) SELECT printf('%.2f', (i % 10000) / 3.0), '1.00', '', '2024-05-01', "
            "printf('2024-%02d-%02d 10:00:00', 1 + i % 12, 1 + i % 28), '/lib/' || i || '.jpg', '044' || (i "
            "% 1000), "
            "(10000000 + i), 4, 2, 'seller ' || (i % 1000), 'buyer', 1 + i % 1000, '2&&&未上传', 'clerk', 0 "
            "FROM n;"
            "COMMIT;")
            .arg(g_rows);
    return sqlite3_exec(store.Handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The same count and page statements, with the values written in, through the sqlite3 shell.
double ShellMilliseconds(const QString& condition, int offset)
{
    const QString sql =
        QStringLiteral("SELECT count(*) FROM T_InvoiceBaseInfo WHERE %1;"
                       "SELECT * FROM T_InvoiceBaseInfo WHERE %1 ORDER BY ID LIMIT 50 OFFSET %2;")
            .arg(condition)
            .arg(offset);
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QProcess shell;
        QElapsedTimer timer;
        timer.start();
        shell.start(QStringLiteral("sqlite3"), {g_storePath, sql});
        shell.waitForFinished(-1);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void ListPage(benchmark::State& state)
{
    const bool lastPage = state.range(0) == 1;
    const bool sellerFilter = state.range(1) == 1;
    const QString seller = sellerFilter ? QStringLiteral("seller 42") : QString();
    DatabaseManage_sqlite store;
    int total = 0, pages = 1;
    QList<InvoiceRecord> records;
    const auto query = [&](int page) {
        records.clear();
        return store.GetQueryInvoiceInfo(2, "", "", "", "", "", seller, "", "", "", "", "", "", "", "", "",
                                         "", records, total, pages, page);
    };
    query(1);
    const int page = lastPage ? pages : 1;
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(query(page));
        totalMs += timer.nsecsElapsed() / 1e6;
    }
    QString condition = QStringLiteral("1=1");
    if (sellerFilter)
        condition += QStringLiteral(" AND sales_name LIKE '%seller 42%' ESCAPE '\\'");
    condition += QLatin1String(kDefaultRange) + QLatin1String(kHideLinked);
    const double shellMs = ShellMilliseconds(condition, (page - 1) * 50);
    const double oursMs = totalMs / double(state.iterations());
    state.counters["rows_listed"] = double(records.size());
    state.counters["ours_ms"] = oursMs;
    state.counters["shell_ms"] = shellMs;
    state.counters["ratio"] = oursMs / shellMs;
    state.SetLabel(QStringLiteral("%1 page, %2")
                       .arg(lastPage ? "last" : "first", sellerFilter ? "seller filter" : "no filter")
                       .toStdString());
}

} // namespace

BENCHMARK(ListPage)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // A private per-user folder, so the benchmark never touches a real store.
    QTemporaryDir folder;
    qputenv("XDG_DATA_HOME", folder.path().toUtf8());
    QCoreApplication app(argc, argv);
    if (const QByteArray rows = qgetenv("QV_BENCH_ROWS"); !rows.isEmpty())
        g_rows = rows.toInt();
    g_storePath = GetAppDataDir() + QStringLiteral("/LumdrakePro.db");
    if (!BuildStore())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
