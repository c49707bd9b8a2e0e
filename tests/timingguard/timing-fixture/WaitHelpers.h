// Helpers of the tests that only wait, one here and one in the source named after this header
// (read by scripts/check-test-timing, never compiled).
#pragma once

#include <QtTest>

inline void settleTurn()
{
    QTest::qWait(20);
}

void breatheOut();
