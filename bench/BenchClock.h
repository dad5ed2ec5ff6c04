#pragma once

// Wall and CPU time for the benchmarks, in milliseconds, and the median of repeated runs. On a
// shared machine the CPU time is the steadier figure; both are reported. The CPU time is the whole
// process's, every thread's (work handed to a pool counts as the caller's), and a peer's that runs
// as a child process adds the child's.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace benchclock {

inline double CpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU time of the children this process has waited for.
inline double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU time of this process, all its threads.
inline double ProcessCpuMs()
{
    return CpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

// Laps of wall time and of CPU time: the process's, and its waited-for children's when children
// is set (a peer run as a child process).
class Stopwatch {
public:
    explicit Stopwatch(bool children = false) : m_children(children) { Lap(); }
    std::pair<double, double> Lap()
    {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = ProcessCpuMs() + (m_children ? ChildrenCpuMs() : 0);
        const std::pair<double, double> lap{std::chrono::duration<double, std::milli>(now - m_wall).count(),
                                            cpu - m_cpu};
        m_wall = now;
        m_cpu = cpu;
        return lap;
    }

private:
    bool m_children;
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0;
};

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Wall and CPU laps of repeated runs.
struct Laps {
    std::vector<double> wall, cpu;
    void Add(std::pair<double, double> lap)
    {
        wall.push_back(lap.first);
        cpu.push_back(lap.second);
    }
    double WallMedian() const { return Median(wall); }
    double CpuMedian() const { return Median(cpu); }
};

} // namespace benchclock
