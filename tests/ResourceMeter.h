// Time and peak memory of one piece of work, for tests that feed hostile input. The time is the
// processor time the process spent (user and system): the wall clock also counts waiting for a
// core. Even that rises by half or more when other programs keep the machine's other cores busy
// (shared caches, memory, clock), so a time is judged only against reference work timed in the
// same process right beside it (relativeTo, RELATIVE_BOUNDS), or against a bound far above the
// work's quiet cost. The peak is the resident high-water mark above what the process held when
// the work began: the kernel's mark is reset first (clear_refs), so earlier work in the same test
// does not count.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

#include <ctime>

namespace resourcemeter {

// Built with the address or thread sanitizer: time bounds are scaled, memory is not judged (the
// sanitizer keeps shadow memory and freed blocks of its own).
constexpr bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// A time bound for this build: sanitizers run the same work several times slower.
constexpr qint64 timeBoundMs(qint64 ms)
{
    return sanitized() ? ms * 10 : ms;
}

// A bound on the ratio of the work's time to its reference's: under a sanitizer the work is
// instrumented where the reference (often a system library) may not be.
constexpr double ratioBound(double ratio)
{
    return sanitized() ? ratio * 10 : ratio;
}

// The value of a "Vm…:" line of /proc/self/status, in KiB; -1 when there is none.
inline qint64 statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Processor time of the whole process so far, in milliseconds.
inline double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Measure
{
    double elapsedMs = 0; // processor time
    qint64 wallMs = 0;
    qint64 peakMiB = -1; // -1: not measurable here (no reset of the mark, or a sanitizer)
};

template<typename Work> Measure measure(Work work)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 before = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = processCpuMs();
    work();
    Measure result;
    result.elapsedMs = processCpuMs() - cpuBefore;
    result.wallMs = timer.elapsed();
    const qint64 peak = statusKiB("VmHWM:");
    if (reset && !sanitized() && before >= 0 && peak >= 0)
        result.peakMiB = qMax<qint64>(0, peak - before) / 1024;
    return result;
}

// Work measured between two runs of reference work in this process.
struct Relative
{
    Measure work;
    double referenceMs = 0; // processor time of the slower of the two reference runs
    double ratio() const { return work.elapsedMs / qMax(referenceMs, 1e-3); }
};

// The work's processor time as a multiple of reference work's, run just before and just after
// it: a neighbour slows both alike, so the multiple holds on a busy machine. The slower reference
// run counts, so load that rises while the work runs does not fail it. The reference is work of
// a known, fixed cost that the fault a test guards against would exceed many times over (what
// the largest accepted input costs to handle), written without the code under test.
template<typename Reference, typename Work> Relative relativeTo(Reference reference, Work work)
{
    Relative result;
    double start = processCpuMs();
    reference();
    const double before = processCpuMs() - start;
    result.work = measure(work);
    start = processCpuMs();
    reference();
    result.referenceMs = qMax(before, processCpuMs() - start);
    return result;
}

} // namespace resourcemeter

// Checks a measure against bounds in milliseconds (scaled under sanitizers) and MiB. Only for
// bounds at least five times the work's cost on a quiet machine; closer ones use RELATIVE_BOUNDS.
#define RESOURCE_BOUNDS(measure, maxMs, maxMiB)                                                                        \
    do {                                                                                                               \
        const resourcemeter::Measure m_ = (measure);                                                                   \
        qInfo("took %.1f ms of processor time (%lld ms wall), peak %lld MiB above the start", m_.elapsedMs, m_.wallMs, \
            m_.peakMiB);                                                                                               \
        QVERIFY2(m_.elapsedMs < resourcemeter::timeBoundMs(maxMs), qPrintable(QString::number(m_.elapsedMs)));         \
        QVERIFY2(m_.peakMiB < (maxMiB), qPrintable(QString::number(m_.peakMiB)));                                      \
    } while (false)

// Checks work measured by relativeTo: its processor time at most maxRatio times the reference's
// (scaled under sanitizers), its peak under maxMiB.
#define RELATIVE_BOUNDS(relative, maxRatio, maxMiB)                                                                    \
    do {                                                                                                               \
        const resourcemeter::Relative r_ = (relative);                                                                 \
        qInfo("took %.1f ms of processor time, %.2f times the reference's %.1f ms (%lld ms wall), peak %lld MiB "      \
              "above the start",                                                                                       \
            r_.work.elapsedMs, r_.ratio(), r_.referenceMs, r_.work.wallMs, r_.work.peakMiB);                           \
        QVERIFY2(r_.ratio() < resourcemeter::ratioBound(maxRatio),                                                     \
            qPrintable(QStringLiteral("%1 ms, %2 times the reference's %3 ms")                                         \
                           .arg(r_.work.elapsedMs)                                                                     \
                           .arg(r_.ratio())                                                                            \
                           .arg(r_.referenceMs)));                                                                     \
        QVERIFY2(r_.work.peakMiB < (maxMiB), qPrintable(QString::number(r_.work.peakMiB)));                            \
    } while (false)
