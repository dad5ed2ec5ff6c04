// Exports 300 scans (2480 x 1754 JPEGs at 300 dpi) through the capture list's image export: into
// an empty folder, and over the files of the run before (each replaced). Every file is written
// through a replacement that reaches the disk before it takes the older file's place, so the wall
// time is the figure to watch (the temporary folder should lie on a disk, not in memory); five
// repetitions of one run each.
#include "core/records/InvoiceRecord.h"
#include "manage/export/files/CaptureFileExports.h"
#include "shell/controls/CDlgCopyFile.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kScans = 300;
QTemporaryDir* g_dir = nullptr;
QList<InvoiceRecord> g_records;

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
    }
}

FileExportJob JobInto(const QString& folder)
{
    FileExportJob job;
    job.records = g_records;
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

void BM_ImageExportIntoEmptyFolder(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = g_dir->filePath(QStringLiteral("empty%1").arg(++run));
        QDir().mkpath(folder);
        const FileExportJob job = JobInto(folder);
        state.ResumeTiming();
        Export(state, job);
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImageExportIntoEmptyFolder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

void BM_ImageExportReplacingEach(benchmark::State& state)
{
    const QString folder = g_dir->filePath(QStringLiteral("replaced"));
    QDir().mkpath(folder);
    const FileExportJob job = JobInto(folder);
    Export(state, job);
    for (auto _ : state)
        Export(state, job);
}
BENCHMARK(BM_ImageExportReplacingEach)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    WriteScans();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
