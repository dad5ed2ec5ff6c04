// Scans the ten feeder pages of the SANE test device through the scan road of the toolbar's scan
// button (a capture view on a real store: library files, placeholder rows, list rows and queue
// entries, closed by its waiting dialog) next to `scanimage --batch` on the same device with the
// same settings: 150 dpi, the device's default mode (Gray), the feeder, JPEG. Every run starts
// the scanner library afresh, as scanimage does. For equal work scanimage's pages then get what
// the road gives its own: each file and then the folder made durable (`sync --data`, as the road
// syncs every page it writes and its folder before its row names it) and the road's store insert,
// a placeholder row each; the road's
// list refresh stays on its side. The goals are ratios of wall times (the road's waits are what
// they measure), for a scan later in the day and for the day's first, whose month tree gains a
// node; the CPU time counts the children's own.
#include "BenchClock.h"
#include "CaptureBenchSupport.h"
#include "CaptureViewFixture.h"
#include "RatioReporter.h"
#include "support/Sandbox.h"
#include "support/SaneTestConfig.h"

#include "core/Folders.h"
#include "core/ServerClock.h"
#include "platform/scanner/IScannerKit.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kFeederPages = 10;
const QString kDevice = QStringLiteral("test:0");
const QString kModel = QStringLiteral("frontend-tester");

// One capture view on the store, as the scan road's tests make it, set to scan from the test device.
class ScanRun : public CaptureViewTest {
public:
    // With todayListed a page captured today is stored before the view starts, as later in the day.
    explicit ScanRun(bool todayListed = false)
    {
        if (todayListed)
            AddRows(1);
        doc.m_ctxCapture.m_strScannerName = kModel;
        View().WorkerState()->reloadWorker.Join(); // the start-up reload
        View().SetInputMode(ICaptureSection::kInputScanner);
    }
    void TestBody() override {}
    void Scan() { View().AddInvoiceInfo(); }
    size_t Queued() const { return doc.m_queRecognition.ImageCount(); }
};

// A scan from a fresh view (the kit started afresh, as scanimage starts the scanner library). On
// the day's first scan the month tree gains today's node, whose selection reloads the list under
// the view's other waiting dialog; later scans find it selected.
void ScanRoad(benchmark::State& state, bool firstOfDay)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<ScanRun>(!firstOfDay);
        state.ResumeTiming();
        run->Scan();
        state.PauseTiming();
        const size_t queued = run->Queued();
        run.reset();
        ScannerKit().End();
        if (firstOfDay)
            RemoveStoreAndLibrary();
        else // recognised meanwhile: the next view's start-up reload queues nothing
            storetest::RawDb().Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET examine_state = 2"));
        if (queued != kFeederPages) {
            state.SkipWithError(QStringLiteral("the road queued %1 pages").arg(queued).toStdString().c_str());
            break;
        }
        state.ResumeTiming();
    }
}

void BM_ScanRoadFirstOfDay(benchmark::State& state)
{
    ScanRoad(state, true);
}

void BM_ScanRoadLaterInDay(benchmark::State& state)
{
    ScanRoad(state, false);
}

void BM_Scanimage(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
    if (program.isEmpty()) {
        state.SkipWithError("scanimage not installed (sane-utils)");
        return;
    }
    const QString out = qvtest::MakeTempFolder(QStringLiteral("scanimage"));
    const QStringList args{QStringLiteral("--device-name=") + kDevice,
                           QStringLiteral("--source=Automatic Document Feeder"),
                           QStringLiteral("--mode=Gray"),
                           QStringLiteral("--resolution=150"),
                           QStringLiteral("--format=jpeg"),
                           QStringLiteral("--batch=") + out + QStringLiteral("/page%d.jpg")};
    double childCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<ScanRun>(); // the store the road writes to
        state.ResumeTiming();
        const double before = benchclock::ChildrenCpuMs();
        QProcess scan;
        scan.setStandardOutputFile(QProcess::nullDevice());
        scan.setStandardErrorFile(QProcess::nullDevice());
        scan.start(program, args);
        // scanimage ends a batch on an empty feeder with status 0 or 7 depending on the version.
        const bool ended = scan.waitForFinished(-1) && scan.exitStatus() == QProcess::NormalExit;
        QDir folder(out);
        const QStringList pages = folder.entryList(QDir::Files);
        QStringList durable{QStringLiteral("--data")};
        for (const QString& file : pages)
            durable << folder.filePath(file);
        durable << out; // the road syncs the folder after each page it puts in place
        QProcess::execute(QStringLiteral("sync"), durable);
        childCpuMs += benchclock::ChildrenCpuMs() - before;
        DatabaseManage_sqlite store;
        for (const QString& file : pages) {
            InvoiceRecord record;
            record.imgPath = folder.filePath(file);
            record.origFileName = file;
            int newId = 0;
            store.InsertPendingInvoice(newId, record);
        }
        state.PauseTiming();
        store.DisConnDataBase();
        run.reset();
        RemoveStoreAndLibrary();
        for (const QString& file : pages)
            folder.remove(file);
        if (!ended || pages.size() != kFeederPages) {
            state.SkipWithError(
                QStringLiteral("scanimage wrote %1 pages").arg(pages.size()).toStdString().c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters[kChildCpuSeconds] =
        benchmark::Counter(childCpuMs / 1e3, benchmark::Counter::kAvgIterations);
}

// Real time: the road's work runs on its worker and in the scanner library, scanimage's in a child.
BENCHMARK(BM_ScanRoadFirstOfDay)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Repetitions(6);
BENCHMARK(BM_ScanRoadLaterInDay)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Repetitions(6);
BENCHMARK(BM_Scanimage)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Repetitions(6);

} // namespace

int main(int argc, char** argv)
{
    // The road's runs and scanimage's take turns, so that a stretch of slow disk on this shared
    // machine falls on both sides alike.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    return RunCaptureBenches(
        count, arguments.data(),
        {{"scan 10 pages wall vs scanimage", "BM_ScanRoadLaterInDay", "BM_Scanimage", true},
         {"scan first of the day vs scanimage", "BM_ScanRoadFirstOfDay", "BM_Scanimage", true}},
        [] { qvtest::UseSaneTestBackend(1); });
}
