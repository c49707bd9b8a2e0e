// Every way of judging a time that scripts/check-test-timing lists, and the waits it accepts. A
// line marked "listed" must be listed, one marked "accepted" must not (check-fixture.pl); the
// file is read, never compiled.
#include "Widget.h"

#include <QtTest>

#include <chrono>

namespace {

constexpr int kShortWait = 2000;
#define SLOW_MS 3000
enum { TickMs = 400 };
constexpr std::chrono::milliseconds kPatience {1500};
constexpr int kLongWait = 20000;

bool waitForAnswers(int count, int timeoutMs = 5000); // listed
bool waitForMore(int count, int timeoutMs = 10000); // accepted

} // namespace

void forms()
{
    // 1. QTRY_* without a time-out: Qt's default 5 s.
    QTRY_VERIFY(done); // listed
    QTRY_COMPARE(count, 3); // listed
    QTRY_VERIFY2(done, "why"); // listed
    // 2. QSignalSpy::wait() and a window's wait without a time-out: 5 s.
    QSignalSpy spy(&object, &Object::changed);
    QVERIFY(spy.wait()); // listed
    QVERIFY(QTest::qWaitForWindowExposed(&window)); // listed
    // 3. A time stored, then compared.
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 500, "slow"); // listed
    // 4. Time-outs named by constants below 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(done, kShortWait); // listed
    QVERIFY(QTest::qWaitFor([&] { return done; }, SLOW_MS)); // listed
    QVERIFY(process.waitForFinished(TickMs)); // listed
    QVERIFY(future.wait_for(kPatience) == std::future_status::ready); // listed
    // 5. std::chrono comparisons.
    QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(2)); // listed
    QVERIFY(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count() < 800); // listed
    // 6. Deadlines however made.
    QDeadlineTimer braced {3000}; // listed
    QDeadlineTimer assigned = QDeadlineTimer(3000); // listed
    deadline.setRemainingTime(2500); // listed
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700); // listed
    // 7. A wait whose outcome is looked at on the next line.
    const bool finished = process.waitForFinished(3000); // listed
    QVERIFY(finished);
    process.waitForReadyRead(1000); // listed
    QCOMPARE(process.readAll(), QByteArray("x"));
    // 8. A fixed wait, then one look.
    QTest::qWait(30); // listed
    QCOMPARE(count, 3);
    // 9. A short timer the test depends on.
    QTimer::singleShot(50, &box, [&] { box.close(); }); // listed
    // 10. A sleep, then one look.
    QThread::msleep(200); // listed
    QCOMPARE(count, 3);
    QThread::sleep(1); // listed
    QThread::usleep(500); // listed
    QTest::qSleep(100); // listed
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // listed
    std::this_thread::sleep_until(until); // listed
    ::usleep(1000); // listed
    usleep(1000); // listed
    nanosleep(&pause, nullptr); // listed
    sleep(1); // listed
    // 11. A timer of the test's own armed with a time: single-shot, or a step of seconds.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, [&] { box.close(); });
    giveUp.start(3000); // listed
    auto *late = new QTimer(&box);
    late->setSingleShot(true);
    late->setInterval(500); // listed
    late->start();
    QTimer slowStep;
    slowStep.start(2000); // listed
    startTimer(1500); // listed
    // 12. A lock, a semaphore, a wait condition or poll() with a time-out.
    QVERIFY(semaphore.tryAcquire(1, 500)); // listed
    QVERIFY(mutex.tryLock(200)); // listed
    QVERIFY(rwLock.tryLockForRead(300)); // listed
    QVERIFY(timedMutex.try_lock_for(std::chrono::milliseconds(400))); // listed
    QVERIFY(condition.wait(&mutex, 1000)); // listed
    QCOMPARE(::poll(&descriptor, 1, 500), 1); // listed
    // 13. A time compared by hasExpired.
    QVERIFY(!clock.hasExpired(3000)); // listed
    // 14. Wall clocks subtracted: QDateTime's milliseconds or seconds since the epoch, time().
    QVERIFY(QDateTime::currentMSecsSinceEpoch() - started < 2000); // listed
    const qint64 spent = QDateTime::currentMSecsSinceEpoch() - started;
    QVERIFY(spent <= 900); // listed
    const qint64 finishedAt = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(3000 > finishedAt - started, "slow"); // listed
    QVERIFY(std::time(nullptr) - begun < 3); // listed
    const time_t tookSeconds = time(nullptr) - begun;
    QVERIFY(tookSeconds <= 5); // listed
    QVERIFY(QDateTime::currentSecsSinceEpoch() - begun < 2); // listed
    const qint64 giveUpAt = QDateTime::currentMSecsSinceEpoch() + 4000; // listed
    // 15. A wait until a time point.
    QVERIFY(condition.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(800))); // listed
    QCOMPARE(future.wait_until(wakeAt), std::future_status::ready); // listed

    // A judgement the table names.
    QTest::qWait(100); // accepted
    // Rows name them, and each is shorter than every interval of the program the test includes
    // (Widget's shortest: 250 ms): a wait right after a clock or a process starts, as long as a
    // timer of a part of the program the test does not include.
    QTest::qWait(150); // accepted
    QElapsedTimer sinceTimer;
    sinceTimer.start();
    QTest::qWait(220); // accepted
    process.start(QStringLiteral("helper"), {});
    QTest::qWait(230); // accepted
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5); // accepted
    // Events run until none is left, or in a poll loop.
    QCoreApplication::processEvents(); // accepted
    QCoreApplication::processEvents(QEventLoop::AllEvents); // accepted
    while (!done && !ceiling.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20); // accepted
    // A time the program took, compared as a lower bound.
    const qint64 quitAfter = sinceLogout.elapsed();
    QVERIFY(quitAfter >= 450); // accepted
    // The state the program's timer changes, polled.
    QTRY_VERIFY_WITH_TIMEOUT(!widget.isClickPending(), 10000); // accepted
    // Waits of 10 s or more, poll steps, the next turn of the loop.
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000); // accepted
    QTRY_COMPARE_WITH_TIMEOUT(count, 3, kLongWait); // accepted
    QTRY_VERIFY2_WITH_TIMEOUT(done, "why", 10000); // accepted
    QVERIFY(spy.wait(10000)); // accepted
    QVERIFY(QTest::qWaitFor([&] { return done; }, 15000)); // accepted
    QVERIFY(QTest::qWaitForWindowExposed(&window, 10000)); // accepted
    QVERIFY(process.waitForFinished(kLongWait)); // accepted
    QDeadlineTimer ceiling(20000); // accepted
    while (!done && !ceiling.hasExpired())
        QTest::qWait(20); // accepted
    while (process.state() != QProcess::NotRunning && !ceiling.hasExpired()) {
        process.waitForFinished(50); // accepted
    }
    QTimer::singleShot(0, &loop, &QEventLoop::quit); // accepted
    thread.wait(); // accepted
    // Sleeps and waits in a poll loop, timers that poll, time-outs of 10 s or more.
    while (!done && !ceiling.hasExpired())
        QThread::msleep(5); // accepted
    while (!done && !ceiling.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // accepted
    }
    QThread::msleep(0); // accepted
    QTimer step;
    step.setInterval(20); // accepted
    step.start();
    QTimer look;
    look.setSingleShot(true);
    look.setInterval(10); // accepted
    connect(&look, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget())
            look.start();
    });
    look.start();
    QTimer hangCeiling;
    hangCeiling.setSingleShot(true);
    hangCeiling.start(30000); // accepted
    QTimer nextTurn;
    nextTurn.setSingleShot(true);
    nextTurn.start(0); // accepted
    QVERIFY(semaphore.tryAcquire(1, 10000)); // accepted
    QVERIFY(semaphore.tryAcquire()); // accepted
    QVERIFY(mutex.tryLock()); // accepted
    QVERIFY(condition.wait(&mutex, ceiling)); // accepted
    QVERIFY(condition.wait(&mutex, 20000)); // accepted
    QCOMPARE(::poll(&descriptor, 1, -1), 1); // accepted
    QVERIFY(!clock.hasExpired(20000)); // accepted
    QVERIFY(QDateTime::currentMSecsSinceEpoch() - started < 20000); // accepted
    QVERIFY(std::time(nullptr) - begun < 60); // accepted
    QVERIFY(condition.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(20))); // accepted
    QVERIFY(condition.wait_until(lock, until)); // accepted
    while (!done)
        condition.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)); // accepted
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch(); // accepted
    QVERIFY(madeAt >= startedAt); // accepted
}

// A single-shot timer of one name in two functions, or started twice in a row, acts after a
// fixed time each time: only one its own slot starts again polls.
void closesBox()
{
    QTimer closer;
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, [&] { box.close(); });
    closer.start(500); // listed
    box.exec();
    closer.start(500); // listed
    box.exec();
}

void closesBoxAgain()
{
    QTimer closer;
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, [&] { box.close(); });
    closer.start(300); // listed
    box.exec();
    QTimer looker;
    looker.setSingleShot(true);
    connect(&looker, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget())
            looker.start(20); // accepted
    });
    looker.start(20); // accepted
}
