// Helpers of the tests that only wait, one here, one in the source named after this header and
// one in a source of another name (read by scripts/check-test-timing, never compiled).
#pragma once

#include <QtTest>

inline void settleTurn()
{
    QTest::qWait(20);
}

void breatheOut();
// Defined in Pauses.cpp.
void restBetweenRows();
// Defined in Pauses.cpp, where it clicks as well as waits.
void clickBetweenRows(QPushButton &button);
