// A folder of the tests that shares the check's fixture's name is the tests' all the same.
#include <QtTest>

void namedLikeTheFixture()
{
    QSKIP("a skip in a folder named like the fixture");
}
