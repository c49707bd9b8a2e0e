// Best and median wall time of repeated runs, for the table-area benchmarks, and the median of
// the thread's processor time, which other work on a shared machine disturbs far less.
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <vector>

struct Timing
{
    double best;
    double median;
    double cpuMedian;
};

inline double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// after runs untimed after each round (closing what a round opened).
template<typename F, typename G> Timing measure(F f, int rounds, G after)
{
    std::vector<double> ms, cpu;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        const double c = threadCpuMs();
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - c);
        after();
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms.front(), ms[ms.size() / 2], cpu[cpu.size() / 2]};
}

template<typename F> Timing measure(F f, int rounds)
{
    return measure(f, rounds, [] {});
}
