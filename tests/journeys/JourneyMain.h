// The entry of a journey binary: the application object made by the program's own start-up, so
// an exception that escapes a slot shows its prompt box as it shows a person. The journeys' world
// runs the rest of the start-up (JourneyWorld::logIn).
#pragma once

#include "YDKStartup.h"

#include <QtTest>

#define YDK_JOURNEY_MAIN(TestObject)                                                                                   \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        YDKStartup::Application app(argc, argv);                                                                       \
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);                                                         \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
