// The processor time the interface thread spends in each timeout of a timer, and the bytes it
// writes to files meanwhile: the timer's events are run from an event filter between two
// readings of the thread's own processor clock and write count, so other threads and other
// processes on a busy machine do not count.
#pragma once

#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <ctime>
#include <functional>

class TimeoutCost : public QObject
{
public:
    // Fewer bytes than the smallest table file: what a timeout writes when it writes no file.
    static constexpr qint64 NoFileBytes = 512;

    // reported, when given, hears each timeout's cost as it is measured.
    explicit TimeoutCost(QTimer *timer, std::function<void(double ms, qint64 written)> reported = {})
        : m_reported(std::move(reported))
    {
        timer->installEventFilter(this);
    }

    int timeouts() const { return m_timeouts; }
    double longestMs() const { return m_longestMs; }
    // The most bytes one timeout handed to write calls of this thread: files, and the few bytes
    // each wake-up of another thread's event loop takes.
    qint64 mostWritten() const { return m_mostWritten; }

    // Bytes this thread has handed to write calls so far (its "wchar"); -1 when not known.
    static qint64 threadWrittenBytes()
    {
        QFile io(QStringLiteral("/proc/thread-self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : io.readAll().split('\n')) {
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toLongLong();
        }
        return -1;
    }

    static double threadCpuMs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Timer || m_inside)
            return false;
        m_inside = true;
        const qint64 before = threadWrittenBytes();
        const double start = threadCpuMs();
        watched->event(event);
        const double spent = threadCpuMs() - start;
        const qint64 written = threadWrittenBytes() - before;
        m_inside = false;
        ++m_timeouts;
        m_longestMs = qMax(m_longestMs, spent);
        m_mostWritten = qMax(m_mostWritten, written);
        if (m_reported)
            m_reported(spent, written);
        return true;
    }

private:
    std::function<void(double, qint64)> m_reported;
    int m_timeouts = 0;
    double m_longestMs = 0;
    qint64 m_mostWritten = 0;
    bool m_inside = false;
};
