/*
 * Sets up three timers, a process and a thread on construction.
 */
#include "Widget.h"

namespace {
constexpr int kBlinkMs = 250;
}

Widget::Widget()
{
    // Sets 700 ms without starting the timer.
    m_saveTimer->setInterval(SaveDelayMs);
    m_blinkTimer->start(kBlinkMs);
    QTimer::singleShot(900, this, &Widget::settle);
    m_process->start(QStringLiteral("helper"), {});
    m_thread->start(QThread::LowPriority);
}
