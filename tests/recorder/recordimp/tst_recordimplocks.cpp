// The record engine while another program holds or locks its store: callers wait for room a
// limited time, records stay queued through the engine's waits for the lock, and a store locked
// from before the start loses no record.
#include "tst_recordimp.h"

using namespace recordimptest;

// While the bound of accepted, unstored records is reached (another program holds the store),
// a caller waits for room instead of being refused; every record is stored, in order.
void tst_RecordImp::fullQueueWaits()
{
    RecordImp engine;
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(databasePath().toUtf8().constData(), &other), SQLITE_OK);
    // Its commit waits for the engine's readers as any program's would; a ceiling for a hang.
    sqlite3_busy_timeout(other, 60000);
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const int bound = RecordImp::MaxUnstoredRecords;
    for (int i = 1; i <= bound; ++i)
        QCOMPARE(writeRecord(engine, i), 0);
    std::atomic<int> result {-1};
    std::thread caller([&] { result = writeRecord(engine, bound + 1); });
    // A failed check lets the store go and waits for the caller: never a thread left running.
    auto letGo = qScopeGuard([&] {
        if (other)
            sqlite3_close(other);
        caller.join();
    });
    // The caller is still waiting well past any busy time-out of the store's own.
    QTest::qSleep(6000);
    const int whileHeld = result;
    QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    other = nullptr;
    letGo.dismiss();
    caller.join();
    QCOMPARE(whileHeld, -1);
    QCOMPARE(int(result), 0);
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), bound + 1, 10000);
    engine.Clear();
    QCOMPARE(storedRecords(databasePath()), recordsOf(range(1, bound + 1)));
}

// A store held for good (a hung program) holds a caller a limited time only: its record is then
// dropped, and so are later ones at once until the writer stores again.
void tst_RecordImp::fullQueueWaitEnds()
{
    RecordImp engine;
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    StoreHold hold(databasePath(), stuckMs);
    QVERIFY(hold.held());
    const int bound = RecordImp::MaxUnstoredRecords;
    for (int i = 1; i <= bound; ++i)
        QCOMPARE(writeRecord(engine, i), 0);
    const int result = writeRecord(engine, bound + 1);
    QVERIFY2(!hold.stuck(), "the caller waited until the store was let go");
    QCOMPARE(result, 1);
    QCOMPARE(writeRecord(engine, bound + 2), 1);
    hold.release();
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), bound, 30000);
    // Taken again once the writer has stored them (it says so just after the commit).
    QElapsedTimer stored;
    stored.start();
    int again = 1;
    while ((again = writeRecord(engine, bound + 3)) != 0 && stored.elapsed() < 10000)
        QTest::qWait(20);
    QCOMPARE(again, 0);
    engine.Clear();
    QCOMPARE(storedRecords(databasePath()), recordsOf(range(1, bound) << bound + 3));
}

void tst_RecordImp::lockedDatabase()
{
    RecordImp engine;
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(databasePath().toUtf8().constData(), &other), SQLITE_OK);
    auto closeOther = qScopeGuard([&] { sqlite3_close(other); });
    // Its commit waits for the engine's readers as any program's would; a ceiling for a hang.
    sqlite3_busy_timeout(other, 60000);
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer held;
    held.start();
    const int written = RecordImp::MaxUnstoredRecords; // as many as are taken without waiting
    for (int i = 1; i <= written; ++i)
        QCOMPARE(writeRecord(engine, i), 0);
    QTest::qSleep(int(qMax<qint64>(0, 1000 - held.elapsed())));
    QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    closeOther.dismiss();
    sqlite3_close(other);
    engine.Clear();
    QCOMPARE(storedRecords(databasePath()), recordsOf(range(1, written)));
}

// Another program holds the store through several of the engine's waits for its lock: each wait
// ends (the engine answers meanwhile), every record written is taken, and all are stored, in
// order, once the lock goes.
void tst_RecordImp::heldStoreKeepsRecordsQueued()
{
    RecordImp engine;
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    StoreHold hold(databasePath(), stuckMs);
    QVERIFY(hold.held());
    QElapsedTimer held;
    held.start();
    int written = 0;
    while (held.elapsed() < 3 * RecordImp::LockWaitMs && !hold.stuck()) {
        QCOMPARE(writeRecord(engine, ++written), 0);
        QTest::qSleep(400);
        // Needs the engine's store lock, which its writer holds while it waits for the store.
        QCOMPARE(engine.CountRecords(), 0); // 0: cannot be counted now
    }
    QVERIFY2(!hold.stuck(), "the engine waited for the lock until it was let go");
    QVERIFY(written <= RecordImp::MaxUnstoredRecords);
    hold.release();
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), written, 30000);
    engine.Clear();
    QCOMPARE(storedRecords(databasePath()), recordsOf(range(1, written)));
}

// The first record after the start is attempted live. Another program holds the store past the
// engine's wait, so the writer stores it only at its second try: it keeps its live turn and goes
// out live once the store is free (were its turn taken again, it would wait in the table for a
// batch run that only a live success starts).
void tst_RecordImp::heldStoreKeepsLiveTurn()
{
    StubUpload stub;
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    {
        StoreHold hold(databasePath(), RecordImp::LockWaitMs + 2000);
        QVERIFY(hold.held());
        QCOMPARE(writeRecord(engine, 1), 0);
        // Let go by its limit, after the writer's first wait for it ended.
        QTRY_VERIFY_WITH_TIMEOUT(hold.stuck(), 30000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(stub.calls().size(), std::size_t(1), 30000);
    QCOMPARE(stub.calls().front().text, recordOf(1));
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), 0, 30000);
}

// Another program takes the store while a record is sent live and holds it past the engine's
// wait: the delete of the sent row is tried again once the store is free, so the row goes and
// the record is not sent a second time.
void tst_RecordImp::sentRowDeletedAfterHeldStore()
{
    StubUpload stub;
    std::mutex holdMutex;
    std::unique_ptr<StoreHold> hold;
    const QString path = databasePath();
    stub.setAnswer([&](const std::string &, int call) {
        if (call == 0) {
            std::lock_guard<std::mutex> lock(holdMutex);
            hold = std::make_unique<StoreHold>(path, RecordImp::LockWaitMs + 2000);
        }
        return 0;
    });
    const auto holdState = [&](bool *held, bool *stuck) {
        std::lock_guard<std::mutex> lock(holdMutex);
        *held = hold && hold->held();
        *stuck = hold && hold->stuck();
        return bool(hold);
    };
    RecordImp engine;
    QVERIFY(startUploading(engine, stub));
    QCOMPARE(writeRecord(engine, 1), 0);
    bool held = false;
    bool stuck = false;
    QTRY_VERIFY_WITH_TIMEOUT(holdState(&held, &stuck), 30000);
    QVERIFY(held);
    QTRY_VERIFY_WITH_TIMEOUT((holdState(&held, &stuck), stuck), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(tableRows(path).size(), std::size_t(0), 30000);
    engine.Clear();
    QCOMPARE(stub.calls().size(), std::size_t(1));
    std::lock_guard<std::mutex> lock(holdMutex);
    hold.reset();
}

// Another process keeps the store locked from before the start until the test lets it go, through
// several of the engine's waits for the lock: every record answered 0 meanwhile waits for the
// lock and is stored, in order, once it goes; none is lost.
void tst_RecordImp::lockedAtInit()
{
    const int rounds = qEnvironmentVariableIsSet("YDK_TEST_STORE_LOCK_ROUNDS")
        ? qMax(1, qEnvironmentVariableIntValue("YDK_TEST_STORE_LOCK_ROUNDS"))
        : 2;
    QVERIFY(QDir().mkpath(QFileInfo(databasePath()).path()));
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-store-lock"), databasePath()});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine(), QByteArray("locked\n"));
    RecordImp engine;
    QCOMPARE(engine.Init(3000, "YDK"), 0);
    // Records keep coming through the hold, not only at the start: between rounds the engine
    // is asked to count its rows, which waits for the lock until the engine gives up (nothing
    // can be counted while it is held), so each round comes after one more of its waits ran out.
    int written = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 3; ++i)
            QCOMPARE(writeRecord(engine, ++written), 0);
        QCOMPARE(engine.CountRecords(), 0);
    }
    QVERIFY(written <= RecordImp::MaxUnstoredRecords);
    // The holder lets go only when told: every record above was written while it held the lock.
    QCOMPARE(holder.state(), QProcess::Running);
    QCOMPARE(holder.write("release\n"), qint64(8));
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(20000));
    QCOMPARE(holder.exitStatus(), QProcess::NormalExit);
    QCOMPARE(holder.exitCode(), 0);
    QCOMPARE(holder.readAll(), QByteArray("released\n"));
    QTRY_COMPARE_WITH_TIMEOUT(engine.CountRecords(), written, 20000);
    engine.Clear();
    QCOMPARE(storedRecords(databasePath()), recordsOf(range(1, written)));
}
