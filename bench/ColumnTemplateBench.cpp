// Splitting a column template of 10^4 and 10^5 columns: the time grows in step with the length
// (about tenfold between the two), reported with Google Benchmark's complexity fit.
#include "cloud/ExportTemplateForms.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

QString ColumnTemplate(int columns)
{
    QStringList pieces;
    pieces.reserve(columns);
    for (int i = 0; i < columns; ++i)
        pieces.append(QStringLiteral("field%1#列%1").arg(i));
    return pieces.join(u',');
}

void BM_ParseColumnTemplate(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0));
    const QString text = ColumnTemplate(columns);
    for (auto _ : state) {
        const QList<InvoiceFieldItem> parsed = ParseColumnTemplate(text);
        if (parsed.size() != columns)
            state.SkipWithError("wrong column count");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetComplexityN(columns);
}

BENCHMARK(BM_ParseColumnTemplate)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
