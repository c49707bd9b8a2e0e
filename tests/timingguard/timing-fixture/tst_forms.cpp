// Every way of judging a time that scripts/check-test-timing lists, and the waits it accepts. A
// line marked "listed" must be listed, one marked "accepted" must not (check-fixture.pl); the
// file is read, never compiled.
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

    // A judgement the table names.
    QTest::qWait(100); // accepted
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
}
