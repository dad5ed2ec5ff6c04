// Writes 500 scans (2480 x 1754 JPEGs at 300 dpi) into one PDF through the capture list's PDF
// export, beside a direct libharu loop over the same files (per file: add a page, load the JPEG,
// size the page, draw; then save and sync, as the export syncs its file). Six repetitions a side,
// the first to warm up; ends with the
// ratio of the medians and prints the peak memory of the process after each (run one benchmark
// alone with --benchmark_filter for its own peak).
#include "DiskSync.h"
#include "RatioReporter.h"
#include "core/records/InvoiceRecord.h"
#include "manage/export/files/CaptureFileExports.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <hpdf.h>
#include <sys/resource.h>

namespace {

constexpr int kScans = 500;
QTemporaryDir* g_dir = nullptr;
QStringList g_scans;

QByteArray ScanBytes()
{
    QImage scan(2480, 1754, QImage::Format_RGB32);
    scan.fill(QColor(246, 244, 238));
    QPainter painter(&scan);
    QRandomGenerator random(11);
    for (int i = 0; i < 3000; ++i)
        painter.fillRect(random.bounded(2480), random.bounded(1754), 3, 3, QColor(200, 200, 190));
    painter.setPen(QPen(QColor(150, 60, 40), 6));
    painter.drawRect(100, 100, 2280, 1554);
    painter.end();
    scan.setDotsPerMeterX(11811);
    scan.setDotsPerMeterY(11811);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "JPEG", 85);
    return bytes;
}

void WriteScans()
{
    const QByteArray bytes = ScanBytes();
    for (int i = 0; i < kScans; ++i) {
        const QString path = g_dir->filePath(QStringLiteral("scan%1.jpg").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        g_scans.append(path);
    }
}

void ReportPeak(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_DirectLibharu(benchmark::State& state)
{
    const QByteArray target = QFile::encodeName(g_dir->filePath(QStringLiteral("direct.pdf")));
    for (auto _ : state) {
        HPDF_Doc doc = HPDF_New(nullptr, nullptr);
        for (const QString& scan : g_scans) {
            HPDF_Page page = HPDF_AddPage(doc);
            HPDF_Image image = HPDF_LoadJpegImageFromFile(doc, QFile::encodeName(scan).constData());
            const HPDF_REAL width = 2480 * 72.0f / 300, height = 1754 * 72.0f / 300;
            HPDF_Page_SetWidth(page, width);
            HPDF_Page_SetHeight(page, height);
            HPDF_Page_DrawImage(page, image, 0, 0, width, height);
        }
        HPDF_SaveToFile(doc, target.constData());
        HPDF_Free(doc);
        disksync::SyncFileAndFolder(target.toStdString()); // as the export's save does
    }
    ReportPeak(state);
}
BENCHMARK(BM_DirectLibharu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(6);

void BM_PdfListExport(benchmark::State& state)
{
    FileExportJob job;
    for (const QString& scan : g_scans) {
        InvoiceRecord record;
        record.invoiceType = 1;
        record.collectionType = 1;
        record.imgPath = scan;
        job.records.append(record);
    }
    job.chosenPath = g_dir->filePath(QStringLiteral("export.pdf"));
    for (auto _ : state) {
        if (CaptureFileExports::ExportPdfList(job) != FileExportOutcome::Finished)
            state.SkipWithError("export failed");
    }
    ReportPeak(state);
}
BENCHMARK(BM_PdfListExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(6);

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
    RatioReporter reporter({{"pdf list export vs libharu", "BM_PdfListExport", "BM_DirectLibharu"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
