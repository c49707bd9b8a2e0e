// A header of the tests built into no test of its own: any row may name its reason.
#pragma once

#include <QtTest>

inline void sharedHelper()
{
    QSKIP("the shared helper cannot run here");
}
