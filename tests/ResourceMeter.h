// Time and peak memory of one piece of work, for tests that feed hostile input. The time is the
// processor time the process spent (user and system): the wall clock also counts waiting for a
// core. Even that rises three to five times when other programs keep the machine busy (shared
// caches, memory, clock, page faults), and two kinds of work do not slow alike, so no ratio of
// times holds either: the amount of work is judged by a count (bytes, characters, cells, calls),
// and a time only against a ceiling far above the work's quiet cost. The peak is the resident
// high-water mark above what the process held when the work began: the kernel's mark is reset
// first (clear_refs), so earlier work in the same test does not count.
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

} // namespace resourcemeter

// Checks a measure against a ceiling in milliseconds of processor time (scaled under sanitizers)
// and a bound in MiB. The ceiling only catches work that never ends or grows past all reason: it
// stays at least twenty times the work's quiet cost, and tests/README.md names each use with that
// cost (scripts/test fails on one it does not name). A bound on the amount of work is a count.
#define RESOURCE_BOUNDS(measure, maxMs, maxMiB)                                                                        \
    do {                                                                                                               \
        const resourcemeter::Measure m_ = (measure);                                                                   \
        qInfo("took %.1f ms of processor time (%lld ms wall), peak %lld MiB above the start", m_.elapsedMs, m_.wallMs, \
            m_.peakMiB);                                                                                               \
        QVERIFY2(m_.elapsedMs < resourcemeter::timeBoundMs(maxMs), qPrintable(QString::number(m_.elapsedMs)));         \
        QVERIFY2(m_.peakMiB < (maxMiB), qPrintable(QString::number(m_.peakMiB)));                                      \
    } while (false)

// Checks a measure's peak against a bound in MiB; its times are only reported.
#define PEAK_BOUND(measure, maxMiB)                                                                                    \
    do {                                                                                                               \
        const resourcemeter::Measure m_ = (measure);                                                                   \
        qInfo("took %.1f ms of processor time (%lld ms wall), peak %lld MiB above the start", m_.elapsedMs, m_.wallMs, \
            m_.peakMiB);                                                                                               \
        QVERIFY2(m_.peakMiB < (maxMiB), qPrintable(QString::number(m_.peakMiB)));                                      \
    } while (false)
