// Scan pages (A4 at 150 dpi, JPEG, each its own invoice) recognised through the in-process
// stand-in, signed in as the finance user. Every run has a fresh stand-in and store.
//
// The road: 20 pages from the recognition queue to stored, recognised rows, as a capture view's
// worker takes them (upload, the answer read, the invoice's voucher fetched and made durable, the
// duplicate check, the page stored in its own transaction), on the worker's one reused
// connection. Its peer does the same work with curl and the sqlite3 command line: one curl
// process posts the 20 pages on one connection, the answers are decoded (tr and base64), sqlite3
// lists the vouchers they name, a second curl process fetches them on one connection, `sync
// --data` makes them and their folder durable, and one sqlite3 process stores each page in its own
// transaction (the duplicate check's lookup, the detail row, the recognised columns of the placeholder row).
// The peer leaves out only the client's unscrambling of the vouchers, a byte-wise XOR. The goal
// is the ratio of wall times; the CPU time holds the stand-in's work on both sides and the
// children's own.
//
// The multipart helper alone: the recognition call's upload request for each of 500 pages (the
// file sent as it is, the fields, token header and agent of the call) on the thread's reused
// connection, each answer written to a file, next to one curl process posting the same files
// the same way on one connection.
#include "BenchClock.h"
#include "CaptureBenchSupport.h"
#include "CaptureCloudFixture.h"
#include "RatioReporter.h"
#include "core/ScopeExit.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include "cloud/CHttpsCommonBase.h"
#include "cloud/CloudUrl.h"
#include "cloud/FileUpload.h"
#include "core/Conversions.h"
#include "core/ServerClock.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kItems = 500;    // the multipart helper and its curl
constexpr int kRoadPages = 20; // the road and its peer
QStringList g_pages;           // the generated scans, in queue order

// Distinct pages: a common body with the page's own number and marks, so that every upload is
// recognised as an invoice of its own.
void WritePages(const QString& folder)
{
    QImage body(1240, 1754, QImage::Format_RGB888);
    body.fill(QColor(248, 246, 240));
    QPainter painter(&body);
    painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 14));
    for (int line = 0; line < 40; ++line)
        painter.drawText(90, 220 + line * 36,
                         QStringLiteral("货物或应税劳务名称 规格型号 单位 数量 单价 金额 %1").arg(line));
    painter.setPen(QPen(QColor(150, 90, 40), 4));
    painter.drawRect(60, 160, 1120, 1500);
    painter.end();
    for (int i = 0; i < kItems; ++i) {
        QImage page = body;
        QPainter marks(&page);
        marks.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 28));
        marks.drawText(700, 120, QStringLiteral("No %1").arg(44000000 + i));
        marks.fillRect(100 + i % 900, 1680, 40, 20, QColor(200, 30, 30));
        marks.end();
        const QString path = QStringLiteral("%1/page-%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        page.save(path, "JPEG", 75);
        g_pages << path;
    }
}

// A capture view on a fresh store, talking to a fresh stand-in, as the recognition tests make it.
class RecognitionRun : public CaptureCloudTest {
public:
    void TestBody() override {}

    // The first count generated pages queued as scanned pages, each with its placeholder row; their
    // library paths.
    QStringList QueuePages(int count)
    {
        QStringList queued;
        for (const QString& page : g_pages.mid(0, count)) {
            const QString path = Queue(RecognitionQueue::kScannedPage);
            QFile::remove(path);
            QFile::copy(page, path);
            queued << path;
        }
        return queued;
    }
    // One timer tick starts the worker; the program's event loop serves its calls until it ends.
    void RunWorker()
    {
        View().OnTimer();
        WorkerSlot& worker = View().WorkerState()->checkWorker;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!worker.Running())
                loop.quit();
        });
        poll.start(1);
        loop.exec();
        worker.Join();
    }
    int Pending() const
    {
        return storetest::RawDb()
            .Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE examine_state = 4")
            .toInt();
    }
    QString BaseUrl() const { return QString::fromStdString(server->HttpBaseUrl()); }
    // Rows stored with their recognised number and their voucher.
    int Recognised() const
    {
        return storetest::RawDb()
            .Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE examine_state <> 4 AND invoice_number <> '' "
                   "AND voucher_path <> ''")
            .toInt();
    }

    // A curl configuration posting each of pages as the client posts it, on one connection; the
    // answer of page i goes to out/i.json.
    QString CurlConfig(const QStringList& pages, const QString& out) const
    {
        const QString url = BaseUrl() + QStringLiteral("major/invoicePur");
        const QString token = QString::fromStdString(CHttpsCommonBase::UploadTokenHeader());
        QString config = QStringLiteral("silent\n");
        for (int i = 0; i < pages.size(); ++i) {
            const QString& page = pages[i];
            const QString name = QFileInfo(page).fileName();
            config += QStringLiteral("url = \"%1\"\nnoproxy = \"*\"\nuser-agent = \"HttpFilePOSTer\"\n"
                                     "header = \"%2\"\nheader = \"Expect:\"\nform = \"file=@%3\"\n")
                          .arg(url, token, page);
            const std::pair<const char*, QString> fields[] = {
                {"collectionType", EncodeWireValue(RecognitionQueue::kScannedPage)},
                {"file", EncodeWireValue(page)},
                {"uid", EncodeWireValue(g_CurUser.uid)},
                {"origFileName", EncodeWireValue(name)},
                {"createVoucher", EncodeWireValue(QStringLiteral("1"))}};
            for (const auto& [field, value] : fields)
                config += QStringLiteral("form-string = \"%1=%2\"\n").arg(QLatin1String(field), value);
            config +=
                QStringLiteral("output = \"%1/%2.json\"\nwrite-out = \"%{http_code}\\n\"\n").arg(out).arg(i);
            if (i + 1 < pages.size())
                config += QStringLiteral("next\n");
        }
        return config;
    }
};

// Runs program with arguments to its end: false when it could not run or failed.
bool Run(const QString& program, const QStringList& arguments, const QString& input = QString())
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A text as an SQL string literal.
QString SqlText(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// What the peer's sqlite3 runs on the store for each page, its decoded answer in a file: the
// duplicate check's lookup, the detail row and the placeholder row's recognised columns, with the
// voucher fetched for it, in one transaction a page.
QString PeerStoreScript(const QStringList& pages, const QString& out)
{
    QString script = QStringLiteral(".timeout 5000\n");
    for (int i = 0; i < pages.size(); ++i) {
        const QString answer = QStringLiteral("json_extract(readfile(%1), '$.data[0]')")
                                   .arg(SqlText(QStringLiteral("%1/%2.json.answer").arg(out).arg(i)));
        script +=
            QStringLiteral(
                "BEGIN;\n"
                "SELECT count(*) FROM T_InvoiceBaseInfo WHERE invoice_number = json_extract(%1, "
                "'$.invoiceNumber') AND invoice_code = json_extract(%1, '$.invoiceCode');\n"
                "INSERT INTO T_InvoiceInfo (val) VALUES (json_extract(%1, '$.invoiceInfo'));\n"
                "UPDATE T_InvoiceBaseInfo SET (amount_tax, angle, annexid, annex_type, billing_date, "
                "check_code, commodity_name, input_type, invoice_code, invoice_number, invoice_type, "
                "org_id, dep_id, sales_name, total_amount, uid, examine_state, purchaser_name, "
                "link_info, inputer) = (SELECT json_extract(a, '$.amountTax'), json_extract(a, '$.angle'), "
                "json_extract(a, '$.annexid'), json_extract(a, '$.annexType.value'), "
                "json_extract(a, '$.billingDate'), json_extract(a, '$.checkCode'), "
                "json_extract(a, '$.commodityName'), json_extract(a, '$.inputType.value'), "
                "json_extract(a, '$.invoiceCode'), json_extract(a, '$.invoiceNumber'), "
                "json_extract(a, '$.invoiceType.value'), json_extract(a, '$.orgId'), "
                "json_extract(a, '$.depId'), json_extract(a, '$.salesName'), "
                "json_extract(a, '$.totalAmount'), json_extract(a, '$.uid'), "
                "json_extract(a, '$.examineState.val'), json_extract(a, '$.purchaserName'), "
                "json_extract(a, '$.linkInfo'), json_extract(a, '$.inputer') FROM (SELECT %1 AS a)), "
                "vid = last_insert_rowid(), voucher_path = %2, uploadstate = '2&&&未上传' "
                "WHERE img_path = %3;\n"
                "COMMIT;\n")
                .arg(answer, SqlText(QStringLiteral("%1/%2.pdf").arg(out).arg(i)), SqlText(pages[i]));
    }
    return script;
}

// The SQL that writes the curl configuration fetching the voucher each decoded answer names.
QString VoucherListScript(int count, const QString& out, const QString& url)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("(%1, json_extract(readfile(%2), '$.data[0].voucherPath'))")
                    .arg(i)
                    .arg(SqlText(QStringLiteral("%1/%2.json.answer").arg(out).arg(i)));
    return QStringLiteral(
               ".output %1\n"
               "WITH v(page, name) AS (VALUES %5) "
               "SELECT 'silent' || char(10) || 'fail' UNION ALL SELECT 'url = \"%2\"' || char(10) || "
               "'noproxy = \"*\"' || "
               "char(10) || 'user-agent = \"HttpFilePOSTer\"' || char(10) || 'data = \"voucherName=' || "
               "name || '\"' || char(10) || 'output = \"%3/' || page || '.pdf\"' || "
               "CASE WHEN page < %4 THEN char(10) || 'next' ELSE '' END "
               "FROM v;\n")
        .arg(out + QStringLiteral("/vouchers.conf"), url, out)
        .arg(count - 1)
        .arg(rows.join(QStringLiteral(", ")));
}

// The road: the queued pages recognised and stored by the capture view's worker.
void BM_RecognitionRoad(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RecognitionRun>();
        run->QueuePages(kRoadPages);
        state.ResumeTiming();
        run->RunWorker();
        state.PauseTiming();
        const bool done = run->Pending() == 0 && run->Recognised() == kRoadPages;
        run.reset();
        RemoveStoreAndLibrary();
        if (!done) {
            state.SkipWithError("the worker left pages unrecognised");
            break;
        }
        state.ResumeTiming();
    }
}

// The same pages, from the same placeholder rows, through curl and the sqlite3 command line.
void BM_PeerRoad(benchmark::State& state)
{
    QString tools[4];
    const char* names[] = {"curl", "sqlite3", "base64", "sync"};
    for (int i = 0; i < 4; ++i) {
        tools[i] = QStandardPaths::findExecutable(QString::fromLatin1(names[i]));
        if (tools[i].isEmpty()) {
            state.SkipWithError((std::string(names[i]) + " not installed").c_str());
            return;
        }
    }
    const QString& curl = tools[0];
    const QString& sqlite = tools[1];
    const QString& sync = tools[3];
    double childCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RecognitionRun>();
        const QStringList pages = run->QueuePages(kRoadPages);
        const QString out = qvtest::MakeTempFolder(QStringLiteral("peer"));
        qvtest::WriteFile(out + QStringLiteral("/uploads.conf"), run->CurlConfig(pages, out).toUtf8());
        const QString url = run->BaseUrl() + QStringLiteral("major/downloadVoucher");
        qvtest::WriteFile(out + QStringLiteral("/vouchers.sql"),
                          VoucherListScript(kRoadPages, out, url).toUtf8());
        qvtest::WriteFile(out + QStringLiteral("/store.sql"), PeerStoreScript(pages, out).toUtf8());
        QStringList answers, vouchers{QStringLiteral("--data")};
        for (int i = 0; i < kRoadPages; ++i) {
            answers << QStringLiteral("%1/%2.json").arg(out).arg(i);
            vouchers << QStringLiteral("%1/%2.pdf").arg(out).arg(i);
        }
        vouchers << out; // the road syncs each voucher's folder after putting it in place
        state.ResumeTiming();
        const double before = benchclock::ChildrenCpuMs();
        const bool ran =
            Run(curl, {QStringLiteral("--config"), out + QStringLiteral("/uploads.conf")}) &&
            Run(QStringLiteral("/bin/sh"),
                QStringList{
                    QStringLiteral("-c"),
                    QStringLiteral("for f; do tr '*-' '+/' < \"$f\" | base64 -d > \"$f.answer\"; done"),
                    QStringLiteral("sh")} +
                    answers) &&
            Run(sqlite, {QStringLiteral(":memory:")}, out + QStringLiteral("/vouchers.sql")) &&
            Run(curl, {QStringLiteral("--config"), out + QStringLiteral("/vouchers.conf")}) &&
            Run(sync, vouchers) && Run(sqlite, {storetest::StorePath()}, out + QStringLiteral("/store.sql"));
        childCpuMs += benchclock::ChildrenCpuMs() - before;
        state.PauseTiming();
        const bool done = ran && run->Recognised() == kRoadPages;
        run.reset();
        RemoveStoreAndLibrary();
        QDir(out).removeRecursively();
        if (!done) {
            state.SkipWithError("the peer left pages unrecognised");
            break;
        }
        state.ResumeTiming();
    }
    state.counters[kChildCpuSeconds] =
        benchmark::Counter(childCpuMs / 1e3, benchmark::Counter::kAvgIterations);
}

// The recognition call's upload request for each page, each answer written to a file.
void BM_UploadRequests(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RecognitionRun>();
        // The helper's requests are the bench's own, made on its thread: no view's transfer to flag.
        qvtest::PauseUiThreadCheck();
        const ScopeExit resume{&qvtest::ResumeUiThreadCheck};
        const QString out = qvtest::MakeTempFolder(QStringLiteral("answers"));
        const std::string url = CloudUrl(QStringLiteral("/major/invoicePur")).toStdString();
        state.ResumeTiming();
        int answered = 0;
        for (int i = 0; i < g_pages.size(); ++i) {
            const QString& page = g_pages[i];
            const UploadFields fields = {
                {"collectionType", EncodeWireValue(RecognitionQueue::kScannedPage).toStdString()},
                {"file", EncodeWireValue(page).toStdString()},
                {"uid", EncodeWireValue(g_CurUser.uid).toStdString()},
                {"origFileName", EncodeWireValue(QFileInfo(page).fileName()).toStdString()},
                {"createVoucher", EncodeWireValue(QStringLiteral("1")).toStdString()}};
            const QString partName = FormatServerTime(12) + QStringLiteral(".jpg");
            std::string answer;
            const auto receive = [&answer](const char* data, size_t size) {
                answer.append(data, size);
                return true;
            };
            if (PostFileParts(url, page, partName, CHttpsCommonBase::UploadTokenHeader(), fields, receive) >
                    0 &&
                qvtest::WriteFile(QStringLiteral("%1/%2.json").arg(out).arg(i),
                                  QByteArray::fromStdString(answer)))
                ++answered;
        }
        state.PauseTiming();
        run.reset();
        RemoveStoreAndLibrary();
        QDir(out).removeRecursively();
        if (answered != kItems) {
            state.SkipWithError("the stand-in did not answer every upload");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_CurlPost(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (program.isEmpty()) {
        state.SkipWithError("curl not installed");
        return;
    }
    double childCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RecognitionRun>();
        const QString out = qvtest::MakeTempFolder(QStringLiteral("curl"));
        const QString config = out + QStringLiteral("/posts.conf");
        qvtest::WriteFile(config, run->CurlConfig(g_pages, out).toUtf8());
        state.ResumeTiming();
        const double before = benchclock::ChildrenCpuMs();
        QProcess curl;
        curl.start(program, {QStringLiteral("--config"), config});
        const bool ended = curl.waitForFinished(-1) && curl.exitCode() == 0;
        childCpuMs += benchclock::ChildrenCpuMs() - before;
        state.PauseTiming();
        const QString answer =
            DecodeWireValue(qvtest::ReadFile(out + QStringLiteral("/0.json")).toStdString());
        const bool accepted = curl.readAllStandardOutput().count("200\n") == kItems &&
                              answer.contains(QStringLiteral("\"code\":0"));
        run.reset();
        RemoveStoreAndLibrary();
        QDir(out).removeRecursively();
        if (!ended || !accepted) {
            state.SkipWithError("the stand-in did not answer every post of curl");
            break;
        }
        state.ResumeTiming();
    }
    state.counters[kChildCpuSeconds] =
        benchmark::Counter(childCpuMs / 1e3, benchmark::Counter::kAvgIterations);
    state.counters["items_per_s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

// Real time: the worker runs on its own thread and the peer's tools in children; the stand-in
// shares this process in both, so the process's CPU time holds its work too.
BENCHMARK(BM_RecognitionRoad)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Repetitions(6);
BENCHMARK(BM_PeerRoad)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Repetitions(6);
BENCHMARK(BM_UploadRequests)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(6);
BENCHMARK(BM_CurlPost)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(6);

} // namespace

int main(int argc, char** argv)
{
    return RunCaptureBenches(
        argc, argv,
        {{"recognition road vs peer", "BM_RecognitionRoad", "BM_PeerRoad", true},
         {"recognition multipart helper alone vs curl", "BM_UploadRequests", "BM_CurlPost"}},
        [] { WritePages(qvtest::MakeTempFolder(QStringLiteral("pages"))); });
}
