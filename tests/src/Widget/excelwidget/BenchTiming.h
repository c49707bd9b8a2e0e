// Best and median wall time of repeated runs, for the table-area benchmarks, and the median of
// the thread's processor time, which other work on a shared machine disturbs far less.
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <ctime>
#include <utility>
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

// Wall and processor times of single runs.
struct Samples
{
    std::vector<double> ms, cpu;

    template<typename F> void take(F f)
    {
        QElapsedTimer t;
        const double c = threadCpuMs();
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(threadCpuMs() - c);
    }

    Timing timing()
    {
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        return {ms.front(), ms[ms.size() / 2], cpu[cpu.size() / 2]};
    }
};

// after runs untimed after each round (closing what a round opened).
template<typename F, typename G> Timing measure(F f, int rounds, G after)
{
    Samples samples;
    for (int i = 0; i < rounds; ++i) {
        samples.take(f);
        after();
    }
    return samples.timing();
}

template<typename F> Timing measure(F f, int rounds)
{
    return measure(f, rounds, [] {});
}

// Two measurements in alternate rounds, for their ratio: a change in the machine's load over the
// run weighs on both alike. after runs untimed after each round of the second.
template<typename F, typename G, typename H>
std::pair<Timing, Timing> measureAlternately(F first, G second, int rounds, H after)
{
    Samples a, b;
    for (int i = 0; i < rounds; ++i) {
        a.take(first);
        b.take(second);
        after();
    }
    return {a.timing(), b.timing()};
}
