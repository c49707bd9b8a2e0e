// Intervals the test sets on the program's timers or reads from them: a fixed wait as long or
// longer is refused whatever a row of README.md says (check-fixture.pl); read, never compiled.
#include "Widget.h"

#include <QtTest>

void setsTheProgramsTimers()
{
    widget.saveTimer()->setInterval(20);
    QTest::qWait(200); // listed
    // The interval the test reads from the program's timer, or sets on it, written out.
    QCOMPARE(widget.blinkTimer()->interval(), 1200);
    QTest::qWait(1200); // listed
    widget.blinkTimer()->setInterval(35);
    QCOMPARE(count, 3);
    QTest::qWait(35); // listed
    // Shorter than every interval set or read here: a row names it.
    QTest::qWait(10); // accepted
}
