/*
 * Checks on which ticks a timer object calls its receiver: the first one, then each multiple of
 * 60. No real time passes, since deliver() sends the timer events itself and Receiver logs the
 * tick number that was current at each call. Events with a foreign id, a stopped timer or a null
 * receiver must cause no call, and a restart must carry the count on.
 */
#include "YDKTestAccountEvent.h"
#include "YDKTestAccountTime.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <QtTest>

namespace {

// Records on which delivered tick each call came.
class Receiver : public YDKTestAccountEvent
{
public:
    void onTimeTick() override { calls << tick; }
    int tick = 0;
    QList<int> calls;
};

// Delivers timer events at once instead of waiting a minute for each.
void deliver(YDKTestAccountTime &timer, Receiver &receiver, int count, int timerId = -1)
{
    for (int i = 0; i < count; ++i) {
        // Raised before sending, because sendEvent() runs the handler before it returns: the first
        // event is logged as 1, not 0.
        ++receiver.tick;
        // A negative timerId stands for the timer's current id; 0 is sent as given.
        QTimerEvent event(timerId < 0 ? timer.timerId() : timerId);
        QCoreApplication::sendEvent(&timer, &event);
    }
}

} // namespace

class tst_TestAccountTime : public QObject
{
    Q_OBJECT
private slots:
    void cadence();
    void otherTimersAndStoppedTimer();
    void restartContinuesTheCount();
};

void tst_TestAccountTime::cadence()
{
    Receiver receiver;
    YDKTestAccountTime timer(&receiver);
    timer.start();
    QVERIFY(timer.timerId() != 0);
    deliver(timer, receiver, 240);
    QCOMPARE(receiver.calls, QList<int>({1, 60, 120, 180, 240}));
}

void tst_TestAccountTime::otherTimersAndStoppedTimer()
{
    Receiver receiver;
    YDKTestAccountTime timer(&receiver);
    timer.start();
    deliver(timer, receiver, 5, timer.timerId() + 1000);
    QVERIFY(receiver.calls.isEmpty());
    QCOMPARE(timer.tickCount(), 0);

    timer.stop();
    QCOMPARE(timer.timerId(), 0);
    // After stop() the timer's own id is 0 as well, so this event matches it and must still cause
    // no call.
    deliver(timer, receiver, 5, 0);
    QVERIFY(receiver.calls.isEmpty());

    YDKTestAccountTime withoutReceiver(nullptr);
    withoutReceiver.start();
    QTimerEvent event(withoutReceiver.timerId());
    QCoreApplication::sendEvent(&withoutReceiver, &event);
    QCOMPARE(withoutReceiver.tickCount(), 0);
}

void tst_TestAccountTime::restartContinuesTheCount()
{
    Receiver receiver;
    YDKTestAccountTime timer(&receiver);
    timer.start();
    deliver(timer, receiver, 30);
    timer.stop();
    timer.start();
    // The first call is spent and the counter stands at 30: 30 more ticks to the next call.
    deliver(timer, receiver, 30);
    QCOMPARE(receiver.calls, QList<int>({1, 60}));
}

QTEST_GUILESS_MAIN(tst_TestAccountTime)
#include "tst_testaccounttime.moc"
