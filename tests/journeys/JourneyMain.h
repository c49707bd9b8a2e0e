// The entry of a journey binary: the application object and the crypto library as main makes
// them, so an exception that escapes a slot shows its prompt box as it shows a person.
#pragma once

#include "RVNApplication.h"

#include <QtCrypto>
#include <QtTest>

#define YDK_JOURNEY_MAIN(TestObject)                                                                                   \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QCA::Initializer cryptoInit;                                                                                   \
        RVNApplication app(argc, argv);                                                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
