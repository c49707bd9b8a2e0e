// The test process's own memory as the system counts it (/proc/self/status), for tests that
// bound what a run keeps or needs at its peak.
#pragma once

#include <QByteArray>
#include <QFile>

// The figure of a status line ("VmRSS" now resident, "VmHWM" the peak since the last reset) in
// KiB; -1 when the system does not report it.
inline qint64 processMemoryKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts a new peak ("VmHWM"); false where the system does not let the process reset it.
inline bool resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
