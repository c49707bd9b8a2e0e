// The record engine's test class and the stub upload routine, store readers and store hold its
// sources share.
#pragma once

#include "AdapterAddresses.h"
#include "RecordImp.h"

#include <sqlite3.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace recordimptest {

// One upload as the stub saw it: the record's text, the thread the upload ran on, and the answer
// given back.
struct Call
{
    std::string text;
    std::thread::id thread;
    int result;
};

// An upload routine whose answer the test chooses; it remembers every call.
class StubUpload
{
public:
    std::function<int(const std::string &, int callIndex)> answer = [](const std::string &, int) { return 0; };

    // Static, because the engine takes a plain function and a user pointer; startUploading()
    // passes the stub as that pointer.
    static int upload(void *user, const char *record)
    {
        auto *self = static_cast<StubUpload *>(user);
        // Held while the answer runs, so an answer must not call calls() or setAnswer(): the mutex
        // is not recursive. A slow answer also keeps calls() waiting.
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // The index is the number of calls recorded before this one, so the first upload gets 0.
        const int result = self->answer(record, int(self->m_calls.size()));
        self->m_calls.push_back({record, std::this_thread::get_id(), result});
        return result;
    }
    // Gives a copy, so a test can look through it while the engine goes on uploading.
    std::vector<Call> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void setAnswer(std::function<int(const std::string &, int)> a)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        answer = std::move(a);
    }

private:
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

const char oneAdapter[] = "00-1A-2B-3C-4D-5E\r\n";

// Must build from the same arguments as writeRecord(): tests compare this text with what the
// engine stored or uploaded. For n = 7 the login is "r7" in both.
inline std::string recordOf(int n)
{
    const std::string login = "r" + std::to_string(n);
    return RecordImp::RecordText(login.c_str(), "关于", nullptr, nullptr, nullptr, "YDK", nullptr, oneAdapter);
}

inline int writeRecord(RecordImp &engine, int n)
{
    const std::string login = "r" + std::to_string(n);
    return engine.WriteRecord(login.c_str(), "关于", nullptr, nullptr, nullptr, "YDK", nullptr);
}

// Engine running with uploads on through the stub, as the recording object starts it.
inline bool startUploading(RecordImp &engine, StubUpload &stub)
{
    // The callback is in place before the engine starts, and uploads are switched on only after
    // Init() answered 0.
    engine.SetCallback(&stub, &StubUpload::upload);
    if (engine.Init(3000, "YDK") != 0)
        return false;
    engine.StartUpload();
    return true;
}

struct Row
{
    qint64 id;
    std::string text;
};

// A store that cannot be opened or queried gives no rows, just like an empty table.
inline std::vector<Row> tableRows(const QString &path)
{
    std::vector<Row> rows;
    sqlite3 *db = nullptr;
    // Read-only, so looking at a missing store does not create it.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, Record FROM RecordTable ORDER BY ID", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(st, 0), reinterpret_cast<const char *>(sqlite3_column_text(st, 1))});
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// Creates a missing file but not its folder. No busy time-out is set, so a store locked by another
// connection gives false at once.
inline bool execSql(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A table of n rows with IDs 1..n, made the way the engine makes it.
inline bool fillTable(const QString &path, int n)
{
    QDir().mkpath(QFileInfo(path).path());
    std::string sql = "Create Table If Not Exists  RecordTable( ID integer primary key "
                      "autoincrement, Record text); BEGIN;";
    for (int i = 1; i <= n; ++i) {
        // The text goes into the SQL literal as it is, so it must hold no single quote.
        sql += "Insert Into RecordTable(Record) VALUES('";
        sql += recordOf(i);
        sql += "');";
    }
    sql += "COMMIT;";
    return execSql(path, sql.c_str());
}

// Another program's long write: an exclusive hold on the store, let go by release() or, should
// the test be stuck behind it, by itself after limitMs, which stuck() then tells.
class StoreHold
{
public:
    StoreHold(const QString &path, int limitMs)
    {
        // Without a busy time-out this fails at once if another connection is in the way, so tests
        // check held() before relying on the lock.
        m_held = sqlite3_open(path.toUtf8().constData(), &m_db) == SQLITE_OK
            && sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        // Started last: the thread reads m_held, which does not change after this.
        m_watchdog = std::thread([this, limitMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The predicate also covers a release() made before the wait began. With a limit of
            // 120000, a release after 3000 ms ends the wait with true and stuck() stays false.
            if (!m_changed.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_released; })) {
                // Set before the commit, so stuck() can be true a moment before the store is free.
                m_stuck = true;
                // Calling release() here would deadlock, as this thread already owns the mutex.
                releaseLocked();
            }
        });
    }
    // Releasing first wakes the watchdog, so the join need not last out the limit. The connection
    // closes only after the join, since the watchdog may still be committing on it.
    ~StoreHold()
    {
        release();
        m_watchdog.join();
        sqlite3_close(m_db);
    }
    bool held() const { return m_held; }
    bool stuck() const { return m_stuck; }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        releaseLocked();
    }

private:
    // The caller holds m_mutex. m_released lets the commit run once, whether the test or the
    // watchdog comes first.
    void releaseLocked()
    {
        if (!m_released && m_held)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        m_released = true;
        m_changed.notify_all();
    }

    sqlite3 *m_db = nullptr;
    bool m_held = false;
    std::atomic<bool> m_stuck {false};
    bool m_released = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_watchdog;
};

// Far past every limited wait of the engine, also on a loaded machine.
constexpr int stuckMs = 120000;

inline QList<qint64> ids(const std::vector<Row> &rows)
{
    QList<qint64> result;
    for (const Row &row : rows)
        result << row.id;
    return result;
}

// Both ends are included: range(1, 3) gives 1, 2, 3, and a first above last gives an empty list.
inline QList<qint64> range(qint64 first, qint64 last)
{
    QList<qint64> result;
    for (qint64 i = first; i <= last; ++i)
        result << i;
    return result;
}

// The record texts in the store file, oldest first, and those recordOf() gives for numbers: the
// two compare equal when exactly those records were stored, in that order.
inline QByteArrayList storedRecords(const QString &path)
{
    QByteArrayList texts;
    for (const Row &row : tableRows(path))
        texts << QByteArray::fromStdString(row.text);
    return texts;
}

inline QByteArrayList recordsOf(const QList<qint64> &numbers)
{
    QByteArrayList texts;
    for (qint64 n : numbers)
        texts << QByteArray::fromStdString(recordOf(int(n)));
    return texts;
}

} // namespace recordimptest

class tst_RecordImp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void recordText_data();
    void recordText();
    void liveUploadCarriesRecordText();
    void macAddresses_data();
    void macAddresses();
    void queueBound();
    void fullQueueWaits();
    void fullQueueWaitEnds();
    void storeFolder_data();
    void storeFolder();
    void trimAtInit_data();
    void trimAtInit();
    void initResults_data();
    void initResults();
    void clearThenInitProcessesAgain();
    void clearStoresQueuedRecords();
    void alwaysSucceeding();
    void alwaysFailing();
    void stopUploadKeepsCounter();
    void batchFailure_data();
    void batchFailure();
    // Another connection keeps the write lock for at least a second: if the writes took 300 ms,
    // the test sleeps 700 more. Clear() must then leave every record stored in order.
    void lockedDatabase();
    void heldStoreKeepsRecordsQueued();
    void heldStoreKeepsLiveTurn();
    void sentRowDeletedAfterHeldStore();
    void damagedStoreSetAside();
    void lockedAtInit();
    void fullDisk();
    void everyRecordDeliveredOnce();
    void storedBeforeLiveUpload();
    void batchStartDuringRunIsKept();
    void anotherProgramsClaimedRowStays();

private:
    QString databasePath(const char *exeName = "YDK") const
    {
        return m_data->path() + "/Pondrel/" + QLatin1String(exeName) + ".db";
    }

    std::unique_ptr<QTemporaryDir> m_data;
    QByteArray m_oldXdg, m_oldHome, m_oldTmp;
};
