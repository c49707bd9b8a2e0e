// The skips of a test that README.md's table names, and those it does not (read by
// scripts/check-test-skips, never compiled; tests/skipguard/expected-faults lists the faults).
#include <QtTest>

void officeSkips()
{
    // A must-run row names it and the test: accepted.
    QSKIP("the office suite is not installed");
    // A must-run row names it, but the run's pattern does not fail on it: the row is refused.
    QSKIP("python3-xlrd is not installed");
    // Not word for word: a reason with a stop after it is another reason.
    QSKIP("the office suite is not installed.");
    // Named only in a table of another section.
    QSKIP("a reason only another section names");
    // A reason made at run time without a literal of its own.
    QSKIP(qPrintable(reason));
    // The function QSKIP calls, called directly: a row names it, accepted; another no row names.
    QTest::qSkip("a direct skip with a row", __FILE__, __LINE__);
    QTest::qSkip("a direct skip no row names", __FILE__, __LINE__);
}
