#pragma once
// Wall and CPU time of this process. The machine the bench runs on is shared,
// so the targets are judged on CPU time (what the code costs, not how long it
// waited for a core); wall time is recorded beside it.

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kavro::bench {

struct Stamp {
    std::int64_t wallNs = 0;
    std::int64_t cpuNs = 0;
};

inline Stamp now()
{
    timespec wall{}, cpu{};
    clock_gettime(CLOCK_MONOTONIC, &wall);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return {std::int64_t(wall.tv_sec) * 1000000000 + wall.tv_nsec, std::int64_t(cpu.tv_sec) * 1000000000 + cpu.tv_nsec};
}

struct Span {
    double cpuMs = 0;
    double wallMs = 0;

    Span& operator+=(const Span& o)
    {
        cpuMs += o.cpuMs;
        wallMs += o.wallMs;
        return *this;
    }
    Span operator-(const Span& o) const { return {cpuMs - o.cpuMs, wallMs - o.wallMs}; }
    // The best of several runs, each clock on its own.
    void keepBest(const Span& o)
    {
        cpuMs = std::min(cpuMs, o.cpuMs);
        wallMs = std::min(wallMs, o.wallMs);
    }
    static Span worst()
    {
        const double inf = std::numeric_limits<double>::infinity();
        return {inf, inf};
    }
};

inline Span between(const Stamp& a, const Stamp& b)
{
    return {double(b.cpuNs - a.cpuNs) / 1e6, double(b.wallNs - a.wallNs) / 1e6};
}

} // namespace kavro::bench
