// Opens a 2480 x 3508 JPEG scan in the input image page (load, fit, first paint at 1600 x 1000,
// where the scan is drawn 1000 pixels high) next to pdftoppm rendering a one-page PDF that holds
// the same JPEG to that size, written as a JPEG, and times one repaint after a drag step; prints
// the ratios. Each side counts its whole process's CPU time: the page's decode runs on the wait
// pool, and pdftoppm's work is its child's. Wall times count the same work on both sides.
#include "BenchClock.h"
#include "RatioReporter.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/controls/OffUiCall.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <hpdf.h>

namespace {
constexpr int kRepetitions = 6; // the first warms up and is left out
QString g_jpegPath;
QString g_pdfPath;
QString g_outDir;

void WriteScan(const QString& path)
{
    QImage scan(2480, 3508, QImage::Format_RGB32);
    scan.fill(QColor(246, 244, 238));
    QPainter painter(&scan);
    QRandomGenerator random(7);
    for (int i = 0; i < 4000; ++i)
        painter.fillRect(random.bounded(2480), random.bounded(3508), 3, 3, QColor(200, 200, 190));
    painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 28));
    for (int line = 0; line < 70; ++line)
        painter.drawText(160, 260 + line * 46,
                         QStringLiteral("货物或应税劳务名称 规格型号 单位 数量 单价 金额 %1").arg(line));
    painter.setPen(QPen(QColor(205, 102, 0), 6));
    painter.drawRect(120, 200, 2240, 3200);
    painter.end();
    scan.save(path, "JPEG", 85);
}

bool WritePdfHolding(const QString& jpeg, const QString& pdf)
{
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    if (!doc)
        return false;
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, 595.28f);
    HPDF_Page_SetHeight(page, 841.89f);
    HPDF_Image image = HPDF_LoadJpegImageFromFile(doc, jpeg.toLocal8Bit().constData());
    const bool ok = image && HPDF_Page_DrawImage(page, image, 0, 0, 595.28f, 841.89f) == HPDF_OK &&
                    HPDF_SaveToFile(doc, pdf.toLocal8Bit().constData()) == HPDF_OK;
    HPDF_Free(doc);
    return ok;
}

QImage Paint(CPageBillInputShowImage& page)
{
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&image);
    return image;
}

void BM_InputPageOpen(benchmark::State& state)
{
    for (auto _ : state) {
        CPageBillInputShowImage page;
        page.resize(1600, 1000);
        page.LoadImage(g_jpegPath);
        WaitForOffUiCalls(); // the scan decodes off the UI thread
        benchmark::DoNotOptimize(Paint(page));
    }
}
BENCHMARK(BM_InputPageOpen)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(kRepetitions);

void BM_PdftoppmOpen(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) {
        state.SkipWithError("pdftoppm not installed (poppler-utils)");
        return;
    }
    const QStringList args{QStringLiteral("-scale-to"),
                           QStringLiteral("1000"),
                           QStringLiteral("-jpeg"),
                           QStringLiteral("-singlefile"),
                           g_pdfPath,
                           g_outDir + QStringLiteral("/ppm")};
    // The peer's work is its child's: its CPU time counts beside the waiting parent's.
    double childCpuMs = 0;
    for (auto _ : state) {
        const double before = benchclock::ChildrenCpuMs();
        if (QProcess::execute(program, args) != 0)
            state.SkipWithError("pdftoppm failed");
        childCpuMs += benchclock::ChildrenCpuMs() - before;
    }
    state.counters[kChildCpuSeconds] =
        benchmark::Counter(childCpuMs / 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PdftoppmOpen)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(kRepetitions);

void BM_RepaintAfterDrag(benchmark::State& state)
{
    CPageBillInputShowImage page;
    page.resize(1600, 1000);
    page.LoadImage(g_jpegPath, 0, 2.0);
    WaitForOffUiCalls();
    Paint(page);
    WaitForOffUiCalls(); // zoom 2 needs the whole scan: wherever it decodes, it has landed now
    Paint(page);
    int step = 0;
    for (auto _ : state) {
        page.View().m_ptOffset -= QPoint(++step % 2 ? 7 : -7, 5);
        benchmark::DoNotOptimize(Paint(page));
    }
}
BENCHMARK(BM_RepaintAfterDrag)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(kRepetitions);
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_outDir = dir.path();
    g_jpegPath = dir.filePath(QStringLiteral("scan.jpg"));
    g_pdfPath = dir.filePath(QStringLiteral("scan.pdf"));
    WriteScan(g_jpegPath);
    if (!WritePdfHolding(g_jpegPath, g_pdfPath))
        return 1;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"page open vs pdftoppm", "BM_InputPageOpen", "BM_PdftoppmOpen"},
                            {"page open wall vs pdftoppm", "BM_InputPageOpen", "BM_PdftoppmOpen", true},
                            {"repaint after drag vs page open", "BM_RepaintAfterDrag", "BM_InputPageOpen"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
