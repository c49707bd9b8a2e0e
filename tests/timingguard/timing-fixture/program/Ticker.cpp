/*
 * Construction starts the tick, so callers need no separate start call.
 */
#include "Ticker.h"

Ticker::Ticker()
{
    m_tick->start(100);
}
