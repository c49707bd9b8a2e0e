// Fixed waits past the 100 ms tick of the program the test includes, and waits a count repeats:
// scripts/check-test-timing refuses them whatever a row of README.md says (check-fixture.pl);
// read, never compiled.
#include "Ticker.h"

#include <QtTest>

namespace {
constexpr int kTries = 3;
constexpr int kSteps[] = {30, 60};
} // namespace

void pastTheTick()
{
    Ticker ticker;
    // Shorter than the tick: rows name them.
    QTest::qWait(60); // accepted
    QCoreApplication::processEvents(QEventLoop::AllEvents, 99); // accepted
    // As long as the tick or longer, whatever the rows say.
    QTest::qWait(150); // listed
    QTest::qWait(100 + 50); // listed
    QCoreApplication::processEvents(QEventLoop::AllEvents, 150); // listed
    QThread::msleep(100); // listed
    QTimer::singleShot(120, &box, &QDialog::reject); // listed
    // An event loop a single-shot timer ends is a fixed wait too.
    QEventLoop loop;
    QTimer::singleShot(120, &loop, &QEventLoop::quit); // listed
    loop.exec();
    QTimer quit;
    quit.setSingleShot(true);
    connect(&quit, &QTimer::timeout, &loop, &QEventLoop::quit);
    quit.start(120); // listed
    loop.exec();
    QCOMPARE(ticks, 1);
    // A poll of the state: its step may be longer than the tick.
    QTimer look;
    look.setSingleShot(true);
    connect(&look, &QTimer::timeout, [&] {
        if (!ticker.ticked())
            look.start(150); // accepted
    });
    look.start(150); // accepted
    QTimer poll;
    poll.setInterval(200); // accepted
    poll.start();
}

void countedWaits()
{
    // A loop of fixed waits that only its count ends, then one look.
    for (int i = 0; i < 3; ++i)
        QTest::qWait(50); // listed
    QCOMPARE(ticks, 3);
    for (int i = 0; i < kTries; ++i) {
        QTest::qWait(30); // listed
        QCoreApplication::processEvents();
    }
    int tries = 0;
    while (tries++ < kTries)
        QThread::msleep(20); // listed
    int turns = 0;
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20); // listed
    } while (++turns < 3);
    QCOMPARE(ticks, 3);
    // Tallies between the waits neither look at a state nor act: still one fixed wait.
    int waited = 0;
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(50); // listed
        ++n;
    }
    for (int i = 0; i < kTries; ++i) {
        waited += 20;
        timeval tv {0, 20000};
        tv.tv_usec = waited * 1000;
        QThread::msleep(20); // listed
    }
    // A range is taken once: only its length ends the loop.
    for (int ms : {50, 100})
        QTest::qWait(ms); // listed
    for (const int ms : kSteps) {
        QThread::msleep(ms); // listed
        waited += ms;
    }
    QCOMPARE(ticks, 3);

    // Loops a state ends, whatever else bounds them.
    for (int i = 0; i < 1000 && !ticker.ticked(); ++i)
        QTest::qWait(20); // accepted
    while (spy.count() < 3)
        QTest::qWait(20); // accepted
    for (int i = 0; i < 1000; ++i) {
        if (ticker.ticked())
            break;
        QTest::qWait(20); // accepted
    }
    int round = 0;
    do {
        QThread::msleep(5); // accepted
    } while (!ticker.ticked() && ++round < 2000);
    // Actions spaced by waits: a schedule, not a wait.
    for (int i = 0; i < kTries; ++i) {
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::qWait(30); // accepted
    }
    // A look at a state, or an action, between the waits: a poll or a schedule.
    int seen = 0;
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(20); // accepted
        seen = ticks;
    }
    for (int i = 0; i < 3; ++i) {
        QTest::qWait(20); // accepted
        samples += ticker.count();
    }
    for (int ms : {20, 40}) {
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::qWait(ms); // accepted
    }
    for (int ms : {20, 40}) {
        if (ticker.ticked())
            break;
        QTest::qWait(ms); // accepted
    }
    // A count loop inside a poll loop is part of its poll.
    while (!ticker.ticked()) {
        for (int i = 0; i < 3; ++i)
            QTest::qWait(10); // accepted
    }
}

void selectAsASleep()
{
    Ticker ticker;
    // A select that names no descriptor only sleeps for its time value.
    timeval tv {0, 150000};
    ::select(0, nullptr, nullptr, nullptr, &tv); // listed
    QCOMPARE(ticks, 1);
    struct timespec ts
    {
        0, 150000000
    };
    pselect(0, NULL, NULL, NULL, &ts, nullptr); // listed
    QCOMPARE(ticks, 2);
    for (int i = 0; i < kTries; ++i) {
        timeval step {0, 50000};
        select(0, nullptr, nullptr, nullptr, &step); // listed
    }
    QCOMPARE(ticks, 3);
    // In a loop a state ends: a poll step.
    while (!ticker.ticked()) {
        timeval step {0, 20000};
        select(0, nullptr, nullptr, nullptr, &step); // accepted
    }
}
