// Best and median wall time of repeated runs, for the table-area benchmarks.
#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

struct Timing
{
    double best;
    double median;
};

template<typename F> Timing measure(F f, int rounds)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}
