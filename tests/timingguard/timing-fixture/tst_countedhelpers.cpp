// Loops of fixed waits that a count ends through a break, or whose waits sit in a function they
// call: scripts/check-test-timing refuses them whatever a row of README.md says, and accepts the
// loops a state ends (check-fixture.pl); read, never compiled.
#include "Ticker.h"
#include "WaitHelpers.h"

#include <QtTest>

// Waits behind a macro: one that only waits, and one that clicks as well.
#define SETTLE_A_TURN() QTest::qWait(40) // accepted
#define CLICK_AND_SETTLE(button)                                                                                       \
    do {                                                                                                               \
        QTest::mouseClick(&button, Qt::LeftButton);                                                                    \
        QTest::qWait(30);                                                                                              \
    } while (0)

namespace {

constexpr int kTries = 3;
int waited = 0;

// Functions that only wait: a row names each wait, judged where it stands.
void settle()
{
    QTest::qWait(40); // accepted
}

void pause(int ms)
{
    QThread::msleep(ms); // accepted
}

bool runEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 40); // accepted
    return true;
}

void settleAndCount()
{
    QTest::qWait(40); // accepted
    waited += 40;
}

// Waits only through the functions it calls.
void settleTwice()
{
    settle();
    settle();
}

// Runs what is pending, for no time.
void flush()
{
    QCoreApplication::processEvents();
}

// Of two functions of a name, one acts: a call may be that one.
void nudge()
{
    QTest::qWait(30); // accepted
}

void nudge(QPushButton &button)
{
    QTest::mouseClick(&button, Qt::LeftButton);
}

// Functions that act or look between their waits, or poll: a loop that calls one is a schedule or
// a poll.
void clickAndSettle(QPushButton &button)
{
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::qWait(30); // accepted
}

void untilTicked(Ticker &ticker)
{
    while (!ticker.ticked())
        QTest::qWait(10); // accepted
}

void settleThenLook(Ticker &ticker)
{
    QTest::qWait(30); // accepted
    seen = ticker.count();
}

} // namespace

void breaksOnTheCount()
{
    Ticker ticker;
    // A break that looks at the loop's own count: still a count, one fixed wait.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(40); // listed
        if (i == 2)
            break;
    }
    int rounds = 0;
    while (true) {
        QThread::msleep(40); // listed
        if (++rounds >= kTries)
            break;
    }
    for (;;) {
        QTest::qWait(40); // listed
        break;
    }
    for (int i = 0; i < kTries; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 40); // listed
        if (i + 1 == kTries) {
            break;
        } else {
            ++rounds;
        }
    }
    QCOMPARE(ticks, 3);

    // A break on a state, or an action on the count: a poll or a schedule.
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(40); // accepted
        if (ticker.ticked())
            break;
    }
    while (true) {
        QTest::qWait(40); // accepted
        if (ticks >= 3)
            break;
    }
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(40); // accepted
        if (i == 2)
            QTest::mouseClick(&button, Qt::LeftButton);
        if (i == 5)
            break;
    }
    // A loop a return ends is left to the polls.
    while (true) {
        QTest::qWait(40); // accepted
        if (ticks > 2)
            return;
    }
}

void callsFunctionsThatWait()
{
    Ticker ticker;
    for (int i = 0; i < 3; ++i)
        settle(); // listed
    for (int ms : {20, 40})
        pause(ms); // listed
    int n = 0;
    while (n++ < 3) {
        runEvents(); // listed
    }
    for (int i = 0; i < kTries; ++i)
        settleTwice(); // listed
    // Functions of the tests' header, defined in it or in its source.
    for (int i = 0; i < kTries; ++i)
        settleTurn(); // listed
    for (int i = 0; i < kTries; ++i)
        breatheOut(); // listed
    do {
        settleAndCount(); // listed
    } while (++n < 6);
    auto breathe = [] {
        QTest::qWait(40); // accepted
    };
    for (int i = 0; i < kTries; ++i) {
        breathe(); // listed
        if (i == 1)
            break;
    }
    for (int i = 0; i < kTries; ++i)
        SETTLE_A_TURN(); // listed
    for (int i = 0; i < kTries; ++i)
        restBetweenRows(); // listed
    const std::function<void()> rest = [] {
        QTest::qWait(40); // accepted
    };
    for (int i = 0; i < kTries; ++i)
        rest(); // listed
    const QList<int> rows {1, 2, 3};
    std::for_each(rows.begin(), rows.end(), [](int row) {
        QTest::qWait(40); // listed
    });
    QCOMPARE(ticks, 3);

    // What looks or acts between its waits: a poll or a schedule.
    for (int i = 0; i < kTries; ++i)
        CLICK_AND_SETTLE(button); // accepted
    for (int i = 0; i < kTries; ++i)
        clickBetweenRows(button); // accepted
    std::function<void()> look = [&] {
        QTest::qWait(30); // accepted
        seen = ticker.count();
    };
    for (int i = 0; i < kTries; ++i)
        look(); // accepted
    std::for_each(rows.begin(), rows.end(), [&](int row) {
        QTest::qWait(40); // accepted
        QCOMPARE(ticker.count(), row);
    });

    // Called once, a function's wait is judged where it stands.
    settle(); // accepted
    // A state ends the loop, or the loop or the function acts or looks between the waits.
    for (int i = 0; i < 1000 && !ticker.ticked(); ++i)
        settle(); // accepted
    for (int i = 0; i < kTries; ++i) {
        settle(); // accepted
        if (ticker.ticked())
            break;
    }
    for (int i = 0; i < kTries; ++i) {
        settle(); // accepted
        QTest::mouseClick(&button, Qt::LeftButton);
    }
    for (int i = 0; i < kTries; ++i)
        clickAndSettle(button); // accepted
    for (int i = 0; i < kTries; ++i)
        untilTicked(ticker); // accepted
    for (int i = 0; i < kTries; ++i)
        settleThenLook(ticker); // accepted
    for (int i = 0; i < kTries; ++i)
        flush(); // accepted
    for (int i = 0; i < kTries; ++i)
        nudge(button); // accepted
}
