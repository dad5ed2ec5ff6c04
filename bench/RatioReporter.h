#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A benchmark whose work runs in child processes reports their CPU seconds in this counter, per
// iteration (benchmark::Counter::kAvgIterations); the ratios add it to the benchmark's CPU time.
inline constexpr const char* kChildCpuSeconds = "child_cpu_s";

// The closing line of a goal: our CPU time over the peer's for equal work.
inline void PrintRatioLine(std::ostream& out, const std::string& what, double ratio)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", ratio);
    out << "ratio: " << what << " = " << number << "\n";
}

// Benchmarks run as repetitions (Repetitions(n), one or more iterations each); the first
// repetition of each warms up and is left out. After the console output comes one line per ratio
// of two benchmarks: "ratio: <what> = <number>", the median CPU time of the one over the median
// of the other (the steadier figure on a loaded machine), or of wall times where the ratio says
// so, with the other ratio and the spread of the repetitions on the line before it. A benchmark
// whose work runs on other threads too (a pool, a worker) measures the process's CPU time
// (MeasureProcessCPUTime), or the ratio compares wall times. No label is the start of another.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string numerator;
        std::string denominator;
        bool wall = false;  // a ratio of wall times, where the waiting is what is measured
        double divisor = 1; // a growth ratio is divided by the growth of the work (linear is 1)
    };
    explicit RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                Laps& laps = m_laps[KeyOf(run)];
                if (run.repetitions > 1 && run.repetition_index == 0)
                    continue;
                laps.wall.push_back(run.GetAdjustedRealTime());
                laps.cpu.push_back(CpuTime(run));
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        for (const Ratio& ratio : m_ratios) {
            const auto top = m_laps.find(ratio.numerator);
            const auto bottom = m_laps.find(ratio.denominator);
            if (top == m_laps.end() || bottom == m_laps.end() || Median(bottom->second.cpu) <= 0 ||
                Median(bottom->second.wall) <= 0)
                continue;
            char note[200];
            std::snprintf(note, sizeof note,
                          "%s: CPU %.2f / %.2f (%zu / %zu warm repetitions, ranges %.2f-%.2f / %.2f-%.2f), "
                          "wall ratio %.3f, CPU ratio %.3f\n",
                          ratio.label.c_str(), Median(top->second.cpu), Median(bottom->second.cpu),
                          top->second.cpu.size(), bottom->second.cpu.size(), Min(top->second.cpu),
                          Max(top->second.cpu), Min(bottom->second.cpu), Max(bottom->second.cpu),
                          Median(top->second.wall) / Median(bottom->second.wall),
                          Median(top->second.cpu) / Median(bottom->second.cpu));
            out << note;
            PrintRatioLine(out, ratio.label,
                           (ratio.wall ? Median(top->second.wall) / Median(bottom->second.wall)
                                       : Median(top->second.cpu) / Median(bottom->second.cpu)) /
                               ratio.divisor);
        }
    }

private:
    struct Laps {
        std::vector<double> wall, cpu;
    };
    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        if (values.empty())
            return 0;
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    // A benchmark's name with its arguments ("Read/100000"), as a ratio names it.
    static std::string KeyOf(const Run& run)
    {
        const std::string& args = run.run_name.args;
        return args.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + args;
    }
    static double Min(const std::vector<double>& v)
    {
        return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
    }
    static double Max(const std::vector<double>& v)
    {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    }
    static double CpuTime(const Run& run)
    {
        const auto child = run.counters.find(kChildCpuSeconds);
        const double childTime = child == run.counters.end()
                                     ? 0
                                     : child->second.value * benchmark::GetTimeUnitMultiplier(run.time_unit);
        return run.GetAdjustedCPUTime() + childTime;
    }

    std::vector<Ratio> m_ratios;
    std::map<std::string, Laps> m_laps;
};
