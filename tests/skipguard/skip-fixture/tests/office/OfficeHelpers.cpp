// Built into tst_office, whose row does not name this reason: a row of tst_disk does.
#include <QtTest>

void holdFile()
{
    QSKIP("a held file needs mount rights");
}
