// Fixed waits that a count repeats through a member function, a function template, a recursion
// or a repeat helper given a lambda: scripts/check-test-timing refuses them whatever a row of
// README.md says, and accepts the same forms where a state ends them or they look between their
// waits (check-fixture.pl); read, never compiled.
#include "Ticker.h"
#include "WaitHelpers.h"

#include <QtTest>

namespace {

constexpr int kTries = 3;

template<typename Body> void repeat(int times, Body body)
{
    for (int i = 0; i < times; ++i)
        body();
}

// Calls body until done says so: a poll, whatever body does.
template<typename Done, typename Body> void untilDone(Done done, Body body)
{
    while (!done())
        body();
}

template<int Ms> void settleFor()
{
    QTest::qWait(Ms); // accepted
}

template<typename Widget> void settleOn(Widget &)
{
    QTest::qWait(40); // accepted
}

// A recursion its parameter ends: a loop of fixed waits.
void settleRounds(int rounds)
{
    if (rounds == 0)
        return;
    QTest::qWait(40); // listed
    settleRounds(rounds - 1); // listed
}

// A recursion a state ends: a poll.
void untilTickedAgain(Ticker &ticker)
{
    if (ticker.ticked())
        return;
    QTest::qWait(10); // accepted
    untilTickedAgain(ticker); // accepted
}

class Fixture
{
public:
    void settle() { QTest::qWait(40); } // accepted
    void rest();
    static void breathe() { QTest::qWait(40); } // accepted
    void settleAll()
    {
        for (int i = 0; i < kTries; ++i)
            this->settle(); // listed
    }
    bool look() const { return ticks > 2; }
};

void Fixture::rest()
{
    QThread::msleep(40); // accepted
}

} // namespace

void repeatedThroughFunctions()
{
    Fixture fixture;
    Fixture *other = &fixture;
    for (int i = 0; i < kTries; ++i)
        fixture.settle(); // listed
    for (int i = 0; i < kTries; ++i)
        other->rest(); // listed
    for (int i = 0; i < kTries; ++i)
        Fixture::breathe(); // listed
    for (int i = 0; i < kTries; ++i)
        settleFor<40>(); // listed
    for (int i = 0; i < kTries; ++i)
        settleOn(fixture); // listed
    settleRounds(3); // accepted
    repeat(kTries, [] {
        QTest::qWait(40); // listed
    });
    repeat(kTries, [](int) {
        QThread::msleep(40); // listed
    });
    repeat(kTries, Fixture::breathe); // listed
    repeatRows(kTries, [] {
        QTest::qWait(40); // listed
    });
    QCOMPARE(ticks, 3);

    // A state ends them, or they look or act between their waits: a poll or a schedule.
    Ticker ticker;
    for (int i = 0; i < kTries; ++i) {
        fixture.settle(); // accepted
        if (ticker.ticked())
            break;
    }
    for (int i = 0; i < 1000 && !fixture.look(); ++i)
        other->rest(); // accepted
    untilTickedAgain(ticker); // accepted
    repeat(kTries, [&] {
        QTest::qWait(40); // accepted
        QCOMPARE(ticker.count(), 1);
    });
    untilDone([&] { return ticker.ticked(); },
        [] {
            QTest::qWait(40); // accepted
        });
    untilDone([&] { return ticker.ticked(); }, Fixture::breathe); // accepted
    repeatRows(kTries, [&] {
        QTest::qWait(40); // accepted
        QTest::mouseClick(&button, Qt::LeftButton);
    });
}
