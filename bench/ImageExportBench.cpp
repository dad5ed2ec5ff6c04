// Exports 300 scans (2480 x 1754 JPEGs at 300 dpi) through the capture list's image export: into
// an empty folder, and over the files of the run before (each replaced). The run's files reach
// the disk before it ends, so the wall time is the figure to watch (the temporary folder should
// lie on a disk, not in memory). The peer does the same with one cp of the 300 files and one
// "sync -f" of the target. Every side starts from the same state outside the timing: its folder
// (empty, or with the files of the run before) and its file system synced, so that no side flushes
// another's leftovers. The ratios are of wall times; the CPU figures beside them are the whole
// process's, the peer's children included. Five repetitions of one run each; the first warms up.
//
// With QV_BENCH_STICK naming a folder on a file system that does not journal (a USB stick's vfat
// or exfat), 200 of the scans are also exported into an empty folder there: as the program does on
// such a file system, each file synced by itself; beside it the same export with one sync of the
// file system a slice, as on a journalled disk; and the peer's cp with one "sync -f".
#include "BenchClock.h"
#include "RatioReporter.h"
#include "core/FileBatch.h"
#include "core/records/InvoiceRecord.h"
#include "manage/export/files/CaptureFileExports.h"
#include "shell/controls/CDlgCopyFile.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kScans = 300;
constexpr int kStickScans = 200;
QTemporaryDir* g_dir = nullptr;
QString g_stick; // QV_BENCH_STICK
QList<InvoiceRecord> g_records;
QStringList g_scanPaths;

QByteArray ScanBytes(int seed)
{
    QImage scan(2480, 1754, QImage::Format_RGB32);
    scan.fill(QColor(246, 244, 238));
    QPainter painter(&scan);
    QRandomGenerator random(seed);
    for (int i = 0; i < 3000; ++i)
        painter.fillRect(random.bounded(2480), random.bounded(1754), 3, 3, QColor(200, 200, 190));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "JPEG", 85);
    return bytes;
}

void WriteScans()
{
    const QString library = g_dir->filePath(QStringLiteral("library"));
    QDir().mkpath(library);
    const QByteArray bytes = ScanBytes(11);
    for (int i = 0; i < kScans; ++i) {
        InvoiceRecord record;
        record.invoiceType = 1;
        record.collectionType = 1;
        record.imgPath = library + QStringLiteral("/scan%1.jpg").arg(i);
        QFile file(record.imgPath);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        g_records.append(record);
        g_scanPaths.append(record.imgPath);
    }
}

bool Execute(const QString& program, const QStringList& args)
{
    return QProcess::execute(program, args) == 0;
}

// Brings everything written on folder's file system to the disk.
bool SyncFileSystem(const QString& folder)
{
    return Execute(QStringLiteral("sync"), {QStringLiteral("-f"), folder});
}

// The peer: one cp of the first scans into folder, then one sync of its file system.
bool CopyAndSync(const QString& folder, int scans = kScans)
{
    return Execute(QStringLiteral("cp"), g_scanPaths.mid(0, scans) << folder) && SyncFileSystem(folder);
}

// A fresh empty folder, synced, in the temporary folder or the one given.
QString EmptyFolder(const QString& stem, int run, const QString& in = QString())
{
    const QString folder = (in.isEmpty() ? g_dir->path() : in) + u'/' + stem + QString::number(run);
    QDir().mkpath(folder);
    SyncFileSystem(folder);
    return folder;
}

FileExportJob JobInto(const QString& folder, int scans = kScans)
{
    FileExportJob job;
    job.records = g_records.mid(0, scans);
    job.chosenPath = folder + QStringLiteral("/发票");
    job.extension = QStringLiteral(".jpg");
    job.askConflict = [](const QString&, const QString&, bool& applyToAll) {
        applyToAll = true;
        return int(CDlgCopyFile::kReplace);
    };
    return job;
}

void Export(benchmark::State& state, const FileExportJob& job)
{
    if (CaptureFileExports::ExportImages(job) != FileExportOutcome::Finished)
        state.SkipWithError("export failed");
}

// The peer's work is its children's: their CPU time counts beside the waiting parent's.
void Copy(benchmark::State& state, const QString& folder, double& childCpuMs, int scans = kScans)
{
    const double before = benchclock::ChildrenCpuMs();
    if (!CopyAndSync(folder, scans))
        state.SkipWithError("cp or sync failed");
    childCpuMs += benchclock::ChildrenCpuMs() - before;
}

void ReportChildCpu(benchmark::State& state, double childCpuMs)
{
    state.counters[kChildCpuSeconds] =
        benchmark::Counter(childCpuMs / 1e3, benchmark::Counter::kAvgIterations);
}

void BM_ImageExportIntoEmptyFolder(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = EmptyFolder(QStringLiteral("export"), ++run);
        const FileExportJob job = JobInto(folder);
        state.ResumeTiming();
        Export(state, job);
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_CpIntoEmptyFolder(benchmark::State& state)
{
    int run = 0;
    double childCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = EmptyFolder(QStringLiteral("cp"), ++run);
        state.ResumeTiming();
        Copy(state, folder, childCpuMs);
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    ReportChildCpu(state, childCpuMs);
}

void BM_ImageExportReplacingEach(benchmark::State& state)
{
    const QString folder = EmptyFolder(QStringLiteral("replaced"), 0);
    const FileExportJob job = JobInto(folder);
    Export(state, job);
    for (auto _ : state) {
        state.PauseTiming();
        SyncFileSystem(folder);
        state.ResumeTiming();
        Export(state, job);
    }
}

void BM_CpReplacingEach(benchmark::State& state)
{
    const QString folder = EmptyFolder(QStringLiteral("cpreplaced"), 0);
    double childCpuMs = 0;
    if (!CopyAndSync(folder))
        state.SkipWithError("cp or sync failed");
    for (auto _ : state) {
        state.PauseTiming();
        SyncFileSystem(folder);
        state.ResumeTiming();
        Copy(state, folder, childCpuMs);
    }
    ReportChildCpu(state, childCpuMs);
}

// 200 scans exported into a fresh folder on the stick, type played as the file system's type
// name where given.
void ExportOntoStick(benchmark::State& state, const char* stem, const QByteArray& type)
{
    static QByteArray played;
    played = type;
    const FileBatch::FileSystemType before =
        type.isEmpty() ? nullptr : FileBatch::SetFileSystemType([](int) { return played; });
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = EmptyFolder(QLatin1String(stem), ++run, g_stick);
        const FileExportJob job = JobInto(folder, kStickScans);
        state.ResumeTiming();
        Export(state, job);
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    if (before)
        FileBatch::SetFileSystemType(before);
}

void BM_StickExportEachFileSynced(benchmark::State& state)
{
    ExportOntoStick(state, "each", QByteArray());
}

void BM_StickExportOneFileSystemSync(benchmark::State& state)
{
    ExportOntoStick(state, "whole", "ext4");
}

void BM_StickCp(benchmark::State& state)
{
    int run = 0;
    double childCpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = EmptyFolder(QStringLiteral("cp"), ++run, g_stick);
        state.ResumeTiming();
        Copy(state, folder, childCpuMs, kStickScans);
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    ReportChildCpu(state, childCpuMs);
}

void RegisterBenchmarks()
{
    std::vector<std::pair<const char*, void (*)(benchmark::State&)>> benches{
        {"BM_ImageExportIntoEmptyFolder", &BM_ImageExportIntoEmptyFolder},
        {"BM_CpIntoEmptyFolder", &BM_CpIntoEmptyFolder},
        {"BM_ImageExportReplacingEach", &BM_ImageExportReplacingEach},
        {"BM_CpReplacingEach", &BM_CpReplacingEach},
    };
    if (!g_stick.isEmpty())
        benches.insert(benches.end(), {{"BM_StickExportEachFileSynced", &BM_StickExportEachFileSynced},
                                       {"BM_StickExportOneFileSystemSync", &BM_StickExportOneFileSystemSync},
                                       {"BM_StickCp", &BM_StickCp}});
    for (const auto& [name, bench] : benches)
        benchmark::RegisterBenchmark(name, bench)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(1)
            ->Repetitions(5);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    g_stick = qEnvironmentVariable("QV_BENCH_STICK");
    WriteScans();
    RegisterBenchmarks();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"image export into an empty folder vs cp and one sync",
                             "BM_ImageExportIntoEmptyFolder", "BM_CpIntoEmptyFolder", true},
                            {"image export replacing each vs cp and one sync", "BM_ImageExportReplacingEach",
                             "BM_CpReplacingEach", true},
                            {"200 on the stick, each file synced, vs cp and one sync",
                             "BM_StickExportEachFileSynced", "BM_StickCp", true},
                            {"200 on the stick, each file synced, vs one sync of the file system",
                             "BM_StickExportEachFileSynced", "BM_StickExportOneFileSystemSync", true}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
