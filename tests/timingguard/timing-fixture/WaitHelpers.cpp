/*
 * Blocks the calling thread for 20 ms without running its event loop.
 */
#include "WaitHelpers.h"

void breatheOut()
{
    QThread::msleep(20);
}
