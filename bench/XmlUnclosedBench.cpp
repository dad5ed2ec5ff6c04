// Parsing text that ends with many unclosed start tags: every one becomes a sibling at the end of
// the text. The time should grow in step with the count (10^4 to 10^5: about ten times).
#include "core/xml/CXmlDocument.h"

#include <benchmark/benchmark.h>

namespace {

void BM_UnclosedStartTags(benchmark::State& state)
{
    QString text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += QStringLiteral("<e>");
    for (auto _ : state) {
        CXmlDocument doc;
        benchmark::DoNotOptimize(doc.SetDoc(text));
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_UnclosedStartTags)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
