// Built into a test of its own name (read by scripts/check-test-skips, never compiled).
#include "SkipShared.h"

#include <QtTest>

void printingSkips()
{
    QSKIP("the office suite is not installed");
    QSKIP("printers are installed here");
    // No row names this reason at all.
    QSKIP("a printer is installed here");
}
