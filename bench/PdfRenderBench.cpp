// Renders every page of a 10-page PDF to 300-dpi JPEGs of quality 60 through the PDF engine, next
// to Poppler's pdftoppm rendering the same pages in one process with the same resolution, format
// and quality. Each repetition opens the document once for its ten pages, on both sides (a fresh
// engine, which then keeps the document open from page to page; one pdftoppm process), and the
// two sides take turns. Medians of the repetitions after one to warm up, wall and CPU time (the
// whole process's, with pdftoppm's as its child); the closing line is the ratio of the CPU times.
// The engine's page is also timed in its steps (opening the document, rendering, JPEG encoding
// of the rendered page) to show where its time goes.
#include "BenchClock.h"
#include "platform/pdf/PageJpegEncoder.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/pdf/PdfPageRasterizer.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poppler-qt6.h>

namespace {

constexpr int kPages = 10;
constexpr int kRepetitions = 9;
QString g_pdfPath;
QString g_outDir;
std::map<std::string, std::pair<double, double>> g_medians; // name -> (wall ms, CPU ms)

void WritePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    for (int page = 1; page <= kPages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
        for (int line = 0; line < 60; ++line)
            painter.drawText(
                150, 200 + line * 55,
                QStringLiteral("第 %1 页 行 %2  商品名称 规格型号 单位 数量 单价 金额 税率 税额 1234.56")
                    .arg(page)
                    .arg(line));
        painter.drawRect(120, 120, 2240, 3300);
        painter.fillRect(1800, 3000, 400, 300, QColor(200, 30, 30));
    }
}

void Record(benchmark::State& state, const std::string& name, const benchclock::Laps& laps)
{
    g_medians[name] = {laps.WallMedian(), laps.CpuMedian()};
    state.counters["wall_ms"] = laps.WallMedian();
    state.counters["cpu_ms"] = laps.CpuMedian();
}

bool EngineRendersAllPages()
{
    PdfEngine engine;
    for (int page = 1; page <= kPages; ++page) {
        int count = 0;
        const QString jpg = QStringLiteral("%1/engine-%2.jpg").arg(g_outDir).arg(page);
        if (engine.RenderPdfPageToJpeg(g_pdfPath, jpg, page, &count) != 1)
            return false;
    }
    return true;
}

QStringList PdftoppmArgs()
{
    return {QStringLiteral("-r"),
            QStringLiteral("300"),
            QStringLiteral("-jpeg"),
            QStringLiteral("-jpegopt"),
            QStringLiteral("quality=60"),
            QStringLiteral("-f"),
            QStringLiteral("1"),
            QStringLiteral("-l"),
            QString::number(kPages),
            g_pdfPath,
            g_outDir + QStringLiteral("/ppm")};
}

// The two sides take turns, one run each per repetition: a change in the machine's load then
// falls on both alike instead of on whichever side ran while it lasted.
void EngineAndPdftoppmAllPages(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) {
        state.SkipWithError("pdftoppm not installed (poppler-utils)");
        return;
    }
    const QStringList args = PdftoppmArgs();
    benchclock::Laps engine, pdftoppm;
    EngineRendersAllPages(); // to warm up
    QProcess::execute(program, args);
    for (auto _ : state) {
        benchclock::Stopwatch ours;
        if (!EngineRendersAllPages())
            state.SkipWithError("render failed");
        engine.Add(ours.Lap());
        benchclock::Stopwatch peer(true);
        if (QProcess::execute(program, args) != 0)
            state.SkipWithError("pdftoppm failed");
        pdftoppm.Add(peer.Lap());
    }
    Record(state, "engine", engine);
    g_medians["pdftoppm"] = {pdftoppm.WallMedian(), pdftoppm.CpuMedian()};
}

// The engine's steps on page 1, each timed on its own: opening the document for drawing, drawing
// the page, encoding it.
void EngineSteps(benchmark::State& state)
{
    benchclock::Laps open, render, encode;
    const std::unique_ptr<Poppler::Document> setUp =
        Poppler::Document::load(g_pdfPath); // holds Poppler's set-up
    for (auto _ : state) {
        benchclock::Stopwatch watch;
        std::unique_ptr<PdfPageRasterizer> rasterizer = PdfPageRasterizer::Open(g_pdfPath);
        const QSizeF points = rasterizer->PageSize(0);
        open.Add(watch.Lap());
        const QImage image =
            rasterizer->Render(0, 300, int(points.width() * 300 / 72), int(points.height() * 300 / 72));
        render.Add(watch.Lap());
        const QByteArray bytes = PageJpegEncoder::Encode(image, 60, 300);
        encode.Add(watch.Lap());
        if (bytes.isEmpty())
            state.SkipWithError("encoding failed");
    }
    g_medians["step: open"] = {open.WallMedian(), open.CpuMedian()};
    g_medians["step: render"] = {render.WallMedian(), render.CpuMedian()};
    g_medians["step: JPEG"] = {encode.WallMedian(), encode.CpuMedian()};
}

BENCHMARK(EngineAndPdftoppmAllPages)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions)->UseRealTime();
BENCHMARK(EngineSteps)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions)->UseRealTime();

void PrintSummary()
{
    std::printf("\n%d pages at 300 dpi to JPEG quality 60, medians of %d runs (wall ms / CPU ms)\n", kPages,
                kRepetitions);
    for (const auto& [name, m] : g_medians)
        std::printf("  %-16s %9.1f / %9.1f\n", name.c_str(), m.first, m.second);
    const auto engine = g_medians.find("engine");
    const auto poppler = g_medians.find("pdftoppm");
    if (engine != g_medians.end() && poppler != g_medians.end() && poppler->second.first > 0)
        std::printf("wall ratio %.3f\nratio: pdf page vs pdftoppm = %.3f\n",
                    engine->second.first / poppler->second.first,
                    engine->second.second / poppler->second.second);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_outDir = dir.path();
    g_pdfPath = dir.filePath(QStringLiteral("ten-pages.pdf"));
    WritePdf(g_pdfPath);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
