// Built into tst_disk (tests/CMakeLists.txt), whose row names this reason.
#include <QtTest>

void mountReadOnly()
{
    QSKIP("a read-only disk needs "
          "mount rights");
}
