// Best and median wall time of repeated runs, for the table-area benchmarks, and the median of
// the thread's processor time, which other work on a shared machine disturbs far less.
#pragma once

#include "CellControl.h"
#include "ProgramFolder.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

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

// Under valgrind, where instructions are counted instead of times, one round of each
// measurement is enough.
inline bool underValgrind()
{
#ifdef RUNNING_ON_VALGRIND
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

// Under callgrind, the instructions of one run of f as a dump of its own named after the case,
// a figure a busy machine does not move; elsewhere f does not run.
template<typename F> void countInstructions(const QString &name, F f)
{
#ifdef CALLGRIND_DUMP_STATS_AT
    if (!underValgrind())
        return;
    const QByteArray label = name.toUtf8();
    // What ran before goes to a dump of no name: the dumps still add up to the whole run.
    CALLGRIND_DUMP_STATS;
    f();
    CALLGRIND_DUMP_STATS_AT(label.constData());
#else
    (void)name;
    (void)f;
#endif
}

// One line per figure in the form a comparison of two builds pairs: "case: <name> <value> <unit>".
inline void printCase(QTextStream &out, const QString &name, const Timing &t)
{
    out << "case: " << name << ".median " << QString::number(t.median, 'f', 3) << " ms\n";
    out << "case: " << name << ".best " << QString::number(t.best, 'f', 3) << " ms\n";
    out << "case: " << name << ".cpu " << QString::number(t.cpuMedian, 'f', 3) << " ms\n";
    out.flush();
}

// What a benchmark of opened tables does first: the demo templates' log lines (tolerances, missing
// mark pictures at every open) off, a program folder of its own, our control registered.
inline void prepareTableBenchmark(const QTemporaryDir &programFolder)
{
    QLoggingCategory::setFilterRules(QStringLiteral("ydk.*=false"));
    platform::setProgramFolderOverride(programFolder.path());
    CellControl::registerControl();
}
