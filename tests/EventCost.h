// The processor time the interface thread spends handling one kind of event of one object (a
// button's release, a view's double click), and the bytes it writes to files meanwhile: measured
// as TimeoutCost measures a timer's timeouts, so other threads and processes do not count.
#pragma once

#include "TimeoutCost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

class EventCost : public QObject
{
public:
    EventCost(QObject *watched, QEvent::Type type)
        : m_type(type)
    {
        watched->installEventFilter(this);
    }

    int events() const { return m_events; }
    double longestMs() const { return m_longestMs; }
    qint64 mostWritten() const { return m_mostWritten; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != m_type || m_inside)
            return false;
        m_inside = true;
        const qint64 before = TimeoutCost::threadWrittenBytes();
        const double start = TimeoutCost::threadCpuMs();
        // Sent again rather than handed to event(): a view's viewport answers through its view's
        // own filter.
        QCoreApplication::sendEvent(watched, event);
        const double spent = TimeoutCost::threadCpuMs() - start;
        const qint64 written = TimeoutCost::threadWrittenBytes() - before;
        m_inside = false;
        ++m_events;
        m_longestMs = qMax(m_longestMs, spent);
        m_mostWritten = qMax(m_mostWritten, written);
        return true;
    }

private:
    QEvent::Type m_type;
    int m_events = 0;
    double m_longestMs = 0;
    qint64 m_mostWritten = 0;
    bool m_inside = false;
};
