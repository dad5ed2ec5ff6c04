// 500 scan pages (A4 at 150 dpi, JPEG, each its own invoice) uploaded for recognition to the
// in-process stand-in, signed in as the finance user. The goal compares equal work: the client's
// upload request for each page (the file sent as it is, the multipart fields, token header and
// agent of the recognition call, on the thread's one reused connection), each answer written to
// a file, next to one curl process posting the same 500 files with the same fields and writing
// its answers to files. The process CPU time holds the stand-in's work on both sides, curl's own
// is added. For reference, the whole recognition worker of a capture view (which also fetches
// each invoice's voucher, checks for a duplicate and stores the record) and the worker's cloud
// call alone are timed too. Every run has a fresh stand-in and store.
#include "BenchClock.h"
#include "CaptureBenchSupport.h"
#include "CaptureCloudFixture.h"
#include "RatioReporter.h"
#include "support/Sandbox.h"

#include "cloud/CHttpsCommonBase.h"
#include "cloud/CloudUrl.h"
#include "cloud/FileUpload.h"
#include "cloud/requests/CRecognitionRequests.h"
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

constexpr int kItems = 500;
QStringList g_pages; // the generated scans, in queue order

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

    // The generated pages queued as scanned pages, each with its placeholder row; their library paths.
    QStringList QueuePages()
    {
        QStringList queued;
        for (const QString& page : g_pages) {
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
    int Stored() const { return storetest::RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo").toInt(); }

    // A curl configuration posting every page as the client posts it; answers go to out.
    QString CurlConfig(const QString& out) const
    {
        const QString url =
            QString::fromStdString(server->HttpBaseUrl()) + QStringLiteral("major/invoicePur");
        const QString token = QString::fromStdString(CHttpsCommonBase::UploadTokenHeader());
        QString config = QStringLiteral("silent\n");
        for (int i = 0; i < g_pages.size(); ++i) {
            const QString& page = g_pages[i];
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
            if (i + 1 < g_pages.size())
                config += QStringLiteral("next\n");
        }
        return config;
    }
};

void BM_RecognitionWorker(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RecognitionRun>();
        run->QueuePages();
        state.ResumeTiming();
        run->RunWorker();
        state.PauseTiming();
        const bool done = run->Pending() == 0 && run->Stored() == kItems;
        run.reset();
        RemoveStoreAndLibrary();
        if (!done) {
            state.SkipWithError("the worker left pages unrecognised");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["items_per_s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

// The worker's cloud call alone (private copy, upload, answer read, voucher fetched), on the
// bench's thread without store, list or queue: what the worker spends beyond it is its own.
void BM_UploadCallOnly(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RecognitionRun>();
        const QStringList pages = run->QueuePages(); // the vouchers land beside them
        state.ResumeTiming();
        int answered = 0;
        for (const QString& page : pages) {
            QString message;
            QList<InvoiceRecord> answers;
            answered += CRecognitionRequests::AddInvoiceImagePur_Pro(
                            message, g_CurUser.uid, page, QFileInfo(page).fileName(),
                            RecognitionQueue::kScannedPage, answers) == 0;
        }
        state.PauseTiming();
        run.reset();
        RemoveStoreAndLibrary();
        if (answered != kItems) {
            state.SkipWithError("the stand-in did not recognise every page");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["items_per_s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}

// The recognition call's upload request for each page, each answer written to a file.
void BM_UploadRequests(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RecognitionRun>();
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
        qvtest::WriteFile(config, run->CurlConfig(out).toUtf8());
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

// Real time: the worker runs on its own thread and curl in a child; the stand-in shares this
// process in both, so the process's CPU time holds its work too.
BENCHMARK(BM_RecognitionWorker)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
BENCHMARK(BM_UploadCallOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);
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
    return RunCaptureBenches(argc, argv, {{"recognition upload vs curl", "BM_UploadRequests", "BM_CurlPost"}},
                             [] { WritePages(qvtest::MakeTempFolder(QStringLiteral("pages"))); });
}
