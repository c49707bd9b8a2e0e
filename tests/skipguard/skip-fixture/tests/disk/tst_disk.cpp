// Read by scripts/check-test-skips, never compiled.
#include <QtTest>

void diskSkips()
{
    QSKIP(qPrintable(QStringLiteral("needs %1 MiB of free disk, %2 MiB free").arg(needed).arg(free)));
    QSKIP("a read-only folder needs mount rights");
    // Said by a row that names tst_printing only.
    QSKIP("printers are installed here");
}

void otherAccount()
{
    // A must-run-as-root row names it and the test: accepted.
    QSKIP("another account's file needs root");
}
