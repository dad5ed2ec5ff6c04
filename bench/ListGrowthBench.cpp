// How two list readers grow with their lists: grouping a form's rows with the attachment rows
// their invoices name, and reading the field definitions of a type, each at 2*10^4 and 10^5
// items. Each closing line is the median CPU time of one pass at 10^5 over five passes at 2*10^4,
// so that linear growth reads 1. Grouping runs eleven repetitions a size, the first to warm up.
// Reading the definitions runs both sizes in turns, one round each per repetition and each size
// first in every other round, two rounds to warm up and eleven timed: a change in the machine's
// load then falls on both sizes alike, where a growth ratio otherwise divides two figures taken
// apart. The inputs of both sizes are built once, before any timing, and the heap settled after:
// a timed pass never pays for sweeping up the blocks that building an input freed. Each pass
// starts with its input out of the caches, at both sizes alike.
#include "BenchClock.h"
#include "RatioReporter.h"
#include "cloud/FieldDefinitionReader.h"
#include "cloud/FormInvoiceReader.h"

#include <benchmark/benchmark.h>
#include <iostream>
#include <malloc.h>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSmall = 20000;
constexpr int kLarge = 100000;
// Ids and numbered names start here, so that each text is as long at both sizes: more digits at
// the larger one would be more work per item.
constexpr int kFirstNumber = 1000000;

// Groups of four: an invoice naming the three attachment rows after it, each naming it back.
QList<InvoiceRecord> FormRows(int count)
{
    QList<InvoiceRecord> rows;
    for (int id = kFirstNumber + 1; id <= kFirstNumber + count; ++id) {
        InvoiceRecord row;
        row.id = id;
        const bool invoice = id % 4 == 1;
        row.invoiceType = invoice ? 1 : kAnnexInvoiceType;
        row.annexid = invoice ? QStringLiteral("%1,%2,%3").arg(id + 1).arg(id + 2).arg(id + 3)
                              : QString::number(id - (id - 1) % 4);
        rows.append(row);
    }
    return rows;
}

// The input of each size, built by Prepare.
template <typename Input> std::map<int, Input>& Inputs()
{
    static std::map<int, Input> inputs;
    return inputs;
}

// Writes over a buffer twice the size of the last cache level, so that a pass finds its input
// where the first pass of either size would. The program groups a list right after reading it
// from an answer many times its size, which has pushed the rows out of the caches; and a small
// input read pass after pass stays in the caches where a large one cannot. Without this the
// ratios would measure the cache's size, not the growth of the code.
void LeaveCaches()
{
    static std::vector<char> junk(size_t(std::max(sysconf(_SC_LEVEL3_CACHE_SIZE), 32L << 20)) * 2);
    for (size_t k = 0; k < junk.size(); k += 64)
        ++junk[k];
}

void GroupFormRows(benchmark::State& state, int count)
{
    const QList<InvoiceRecord>& rows = Inputs<QList<InvoiceRecord>>().at(count);
    for (auto _ : state) {
        state.PauseTiming();
        QList<InvoiceRecord> read = rows; // as the readers hand their fresh list over
        read.detach();
        LeaveCaches();
        state.ResumeTiming();
        QList<InvoiceRecord> grouped = GroupAnnexRecords(std::move(read));
        // The check and freeing the list are the bench's, not the grouping's.
        state.PauseTiming();
        if (grouped.size() != count || WithoutBoundAnnexRows(grouped).size() != count / 4)
            state.SkipWithError("rows lost");
        grouped = {};
        state.ResumeTiming();
    }
}

// One type whose fields are half fields and half sub-rows, each sub-row naming one field.
Json::Value TypeList(int count)
{
    Json::Value type;
    type["invoiceType"] = 1;
    type["invoiceTypeCn"] = "增值税专用发票";
    Json::Value& fields = type["invoiceFields"];
    for (int i = 0; i < count; ++i) {
        Json::Value field;
        field["field"] = "field" + std::to_string(kFirstNumber + i / 2);
        field["fieldCn"] = "字段" + std::to_string(kFirstNumber + i);
        field["isShow"] = true;
        if (i % 2)
            field["parentField"] = "field" + std::to_string(kFirstNumber + i / 2);
        fields.append(field);
    }
    Json::Value list(Json::arrayValue);
    list.append(type);
    return list;
}

// One pass of reading the definitions of count items, its input out of the caches first: the CPU
// milliseconds of the read and of freeing what it read.
double ReadFieldDefinitionsPass(int count, bool& lost)
{
    const Json::Value& list = Inputs<Json::Value>().at(count);
    LeaveCaches();
    benchclock::Stopwatch watch;
    {
        const QList<InvoiceTypeFields> types = ReadTypeFieldsList(list, "invoiceFields");
        lost = lost || types.size() != 1 || types[0].vecFields.size() != count / 2 ||
               types[0].vecFields.last().details.size() != 1;
    }
    return watch.Lap().second;
}

constexpr int kRounds = 11;
std::vector<std::string> g_ratioLines;

void ReadFieldDefinitionsInTurns(benchmark::State& state)
{
    benchclock::Laps small, large;
    bool lost = false;
    int round = 0;
    for (auto _ : state) {
        const bool smallFirst = round++ % 2 == 0;
        double smallMs = 0;
        double largeMs = 0;
        for (int turn = 0; turn < 2; ++turn)
            if ((turn == 0) == smallFirst)
                for (int pass = 0; pass < kLarge / kSmall; ++pass)
                    smallMs += ReadFieldDefinitionsPass(kSmall, lost);
            else
                largeMs = ReadFieldDefinitionsPass(kLarge, lost);
        if (round > 2) { // the first two rounds, one in each order, warm up
            small.Add({0, smallMs});
            large.Add({0, largeMs});
        }
    }
    if (lost)
        state.SkipWithError("fields lost");
    state.counters["small_cpu_ms"] = small.CpuMedian();
    state.counters["large_cpu_ms"] = large.CpuMedian();
    std::ostringstream line;
    PrintRatioLine(line, "field definitions read growth", large.CpuMedian() / small.CpuMedian());
    g_ratioLines.push_back(line.str());
}

// Each size as often per repetition as makes the two take about as long, and more repetitions
// than usual: the machine is shared and a growth ratio divides two noisy figures.
void Register(const char* name, void (*run)(benchmark::State&, int))
{
    for (const int count : {kSmall, kLarge})
        benchmark::RegisterBenchmark((std::string(name) + "/" + std::to_string(count)).c_str(), run, count)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kLarge / count)
            ->Repetitions(11);
}

void Prepare()
{
    for (const int count : {kSmall, kLarge}) {
        Inputs<QList<InvoiceRecord>>()[count] = FormRows(count);
        Inputs<Json::Value>()[count] = TypeList(count);
    }
    malloc_trim(0);
}

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays in the heap for both sizes, so neither pays for fresh pages from the kernel.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    Prepare();
    Register("GroupFormRows", GroupFormRows);
    benchmark::RegisterBenchmark("ReadFieldDefinitionsInTurns", ReadFieldDefinitionsInTurns)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kRounds + 2);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"form rows grouping growth", "GroupFormRows/100000", "GroupFormRows/20000",
                             false, double(kLarge) / kSmall}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& line : g_ratioLines)
        std::cout << line;
}
