// Renders page 1 of a 10-page PDF to a 300-dpi JPEG through the PDF engine, next to Poppler's own
// command-line renderer on the same file, and prints the ratio of the two times.
#include "RatioReporter.h"
#include "platform/pdf/PdfEngine.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {
QString g_pdfPath;
QString g_outDir;

void WriteTenPagePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    for (int page = 1; page <= 10; ++page) {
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

void BM_EngineRenderFirstPage(benchmark::State& state)
{
    PdfEngine engine;
    const QString jpg = g_outDir + QStringLiteral("/engine.jpg");
    for (auto _ : state) {
        int count = 0;
        if (engine.RenderPdfPageToJpeg(g_pdfPath, jpg, 1, &count) != 1)
            state.SkipWithError("render failed");
    }
}
BENCHMARK(BM_EngineRenderFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdftoppmFirstPage(benchmark::State& state)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) {
        state.SkipWithError("pdftoppm not installed (poppler-utils)");
        return;
    }
    const QStringList args{QStringLiteral("-r"),
                           QStringLiteral("300"),
                           QStringLiteral("-jpeg"),
                           QStringLiteral("-f"),
                           QStringLiteral("1"),
                           QStringLiteral("-l"),
                           QStringLiteral("1"),
                           g_pdfPath,
                           g_outDir + QStringLiteral("/ppm")};
    for (auto _ : state) {
        if (QProcess::execute(program, args) != 0)
            state.SkipWithError("pdftoppm failed");
    }
}
BENCHMARK(BM_PdftoppmFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    g_outDir = dir.path();
    g_pdfPath = dir.filePath(QStringLiteral("ten-pages.pdf"));
    WriteTenPagePdf(g_pdfPath);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"ratio engine/pdftoppm", "BM_EngineRenderFirstPage", "BM_PdftoppmFirstPage"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
