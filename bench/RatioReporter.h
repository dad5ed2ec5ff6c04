#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A benchmark whose work runs in child processes reports their CPU seconds in this counter, per
// iteration (benchmark::Counter::kAvgIterations); the ratios add it to the benchmark's CPU time.
inline constexpr const char* kChildCpuSeconds = "child_cpu_s";

// The console output plus one closing line per ratio of two benchmarks: of their real times and of
// their CPU times (the steadier figure on a loaded machine).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string numerator;
        std::string denominator;
    };
    explicit RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name] = {run.GetAdjustedRealTime(), CpuTime(run)};
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : m_ratios) {
            const auto top = m_times.find(ratio.numerator);
            const auto bottom = m_times.find(ratio.denominator);
            if (top != m_times.end() && bottom != m_times.end() && bottom->second.first > 0 &&
                bottom->second.second > 0)
                GetOutputStream() << ratio.label << ": " << top->second.first / bottom->second.first
                                  << " (CPU time " << top->second.second / bottom->second.second << ")\n";
        }
    }

private:
    static double CpuTime(const Run& run)
    {
        const auto child = run.counters.find(kChildCpuSeconds);
        const double childTime = child == run.counters.end()
                                     ? 0
                                     : child->second.value * benchmark::GetTimeUnitMultiplier(run.time_unit);
        return run.GetAdjustedCPUTime() + childTime;
    }

    std::vector<Ratio> m_ratios;
    std::map<std::string, std::pair<double, double>> m_times; // real, CPU
};
