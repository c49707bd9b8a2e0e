/*
 * Counts one-minute timer ticks and passes an early one, then roughly one an hour, on to the
 * receiver.
 */
#include "YDKTestAccountTime.h"

#include "YDKTestAccountEvent.h"

#include <QTimerEvent>

namespace {
constexpr int kTickMs = 60000;
constexpr int kTicksPerCall = 60;
} // namespace

YDKTestAccountTime::YDKTestAccountTime(YDKTestAccountEvent *receiver, QObject *parent)
    : QObject(parent)
    , m_receiver(receiver)
{
}

YDKTestAccountTime::~YDKTestAccountTime()
{
    stop();
}

void YDKTestAccountTime::start()
{
    // Stopping first keeps a second start from leaving the old timer running.
    stop();
    m_timerId = startTimer(kTickMs, Qt::CoarseTimer);
}

void YDKTestAccountTime::stop()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void YDKTestAccountTime::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId == 0 || !m_receiver)
        return;
    ++m_ticks;
    // The early call does not reset the counter, so calls fall on ticks 1, 60, 120 and so on.
    if (m_firstTick) {
        m_firstTick = false;
        m_receiver->onTimeTick();
    } else if (m_ticks >= kTicksPerCall) {
        m_ticks = 0;
        m_receiver->onTimeTick();
    }
}
