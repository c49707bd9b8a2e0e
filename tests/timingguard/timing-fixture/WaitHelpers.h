// Helpers of the tests that only wait, one here, one in the source named after this header and
// one in a source of another name, and one that repeats what it is given (read by
// scripts/check-test-timing, never compiled).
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

// Runs body once for each row.
inline void repeatRows(int rows, const std::function<void()> &body)
{
    for (int row = 0; row < rows; ++row)
        body();
}
