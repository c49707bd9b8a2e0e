#include "RecordImp.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>
#include <unistd.h>

RecordImp::RecordImp() = default;

RecordImp::~RecordImp()
{
    Clear();
}

void RecordImp::SetCallback(void *user, RecordUploadCallback callback)
{
    m_callbackUser = user;
    m_callback = callback;
}

void RecordImp::StartUpload()
{
    m_uploadEnabled = 1;
}

void RecordImp::StopUpload()
{
    m_uploadEnabled = 0;
}

int RecordImp::Init(int maxRecords, const char *exeName)
{
    if (maxRecords <= 0 || !exeName) {
        Clear();
        return 1;
    }
    m_exeName = exeName;
    m_maxRecords = maxRecords;
    m_stop = 0;
    {
        std::random_device entropy;
        m_owner = (static_cast<long long>(entropy()) << 31 ^ entropy() ^ static_cast<long long>(::getpid()) << 16)
            & 0x7fffffffffffffffLL;
    }
    try {
        char addresses[sizeof m_macAddresses];
        if (ReadMacAddresses(addresses, sizeof addresses) == 0)
            throw std::runtime_error("GetMacAddress Failed");
        {
            // WriteRecord reads the list under the queue lock, from any thread.
            std::lock_guard<std::mutex> lock(m_queueLock);
            std::memcpy(m_macAddresses, addresses, sizeof m_macAddresses);
        }
        const int rc = OpenStore();
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            throw std::runtime_error("Create Database Table Failed");
        m_state = rc == SQLITE_OK ? Storing : Preparing;
        m_writerThreads.create_thread([this] { WriterThread(); });
        m_writerThreads.create_thread([this] { LiveUploadThread(); });
    } catch (const std::exception &) {
        Clear();
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}

int RecordImp::StopThreads()
{
    m_stop = 1;
    {
        std::lock_guard<std::mutex> wake(m_wakeMutex);
        m_wakeCondition.notify_all();
    }
    {
        std::lock_guard<std::mutex> live(m_liveMutex);
        m_liveCondition.notify_all();
    }
    // The live-upload thread may still start a batch run while it finishes its record, so it
    // ends first and the batch thread is joined after it, never replaced under our feet.
    m_writerThreads.join_all();
    {
        std::lock_guard<std::mutex> batch(m_batchLock);
        m_batchRequested = false;
    }
    if (m_batchThread) {
        m_batchThread->join();
        m_batchThread.reset();
    }
    // Rows still waiting for a live upload stay stored, unclaimed: a later batch run of this
    // or another program sends them.
    {
        std::lock_guard<std::mutex> live(m_liveMutex);
        m_liveQueue.clear();
    }
    std::lock_guard<std::mutex> store(m_storeLock);
    if (m_batchDb) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_batchDb, "Delete From RecordClaim Where Owner = ?", -1, &statement, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_int64(statement, 1, m_owner);
            sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
    }
    return 1;
}

void RecordImp::Clear()
{
    // Nothing takes records from here on, until the next Init.
    m_state = Closed;
    StopThreads();
    std::deque<QueuedRecord> waiting;
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        waiting.swap(m_queue);
        texts = RecordTexts(waiting, m_macAddresses);
        std::memset(m_macAddresses, 0, sizeof m_macAddresses);
        m_unstored = 0;
        m_writerStalled = false;
        // Callers waiting for room are refused now.
        m_roomCondition.notify_all();
    }
    // Queued records go to the store rather than being lost at every shutdown.
    if (m_writerDb) {
        std::lock_guard<std::mutex> lock(m_storeLock);
        InsertRecords(texts);
    }
    CloseDatabase();
}

bool RecordImp::QueueEmpty()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_queue.empty();
}

bool RecordImp::TakeLiveTurn()
{
    if (m_uploadEnabled != 1 || !m_callback)
        return false;
    if (m_afterLiveAttempt == 1 && m_storedSinceLive < 10) {
        ++m_storedSinceLive;
        return false;
    }
    m_storedSinceLive = 0;
    m_afterLiveAttempt = 1;
    return true;
}

void RecordImp::Pause(int milliseconds)
{
    std::unique_lock<std::mutex> wake(m_wakeMutex);
    m_wakeCondition.wait_for(wake, std::chrono::milliseconds(milliseconds), [this] { return m_stop != 0; });
}

void RecordImp::WriterThread()
{
    // Live attempts waiting beyond this many are not queued: their records stay stored for
    // the batch run, and a silent endpoint cannot pile up work for minutes.
    constexpr std::size_t maxWaitingLive = 16;
    // A store that refuses writes (a full disk) is tried again this often, with the records it
    // refused kept in front of the queue.
    constexpr int retryMs = 1000;
    // A store another program held past the wait's limit is tried again after this pause.
    constexpr int lockRetryMs = 50;
    if (m_state == Preparing) {
        if (!FinishPreparing()) {
            if (m_stop == 0) {
                std::lock_guard<std::mutex> lock(m_queueLock);
                m_state = Refusing;
                m_roomCondition.notify_all();
            }
            return;
        }
        int expected = Preparing;
        m_state.compare_exchange_strong(expected, Storing);
    }
    while (m_stop == 0) {
        {
            // WriteRecord notifies under m_wakeMutex after queueing when it sees the flag, so a
            // record queued between the test and the wait still wakes us.
            std::unique_lock<std::mutex> wake(m_wakeMutex);
            m_writerWaiting = true;
            m_wakeCondition.wait(wake, [this] { return m_stop != 0 || !QueueEmpty(); });
            m_writerWaiting = false;
        }
        if (m_stop != 0)
            return;
        // Everything waiting is stored in one transaction: one commit per burst, not per
        // record, keeps the writer ahead of any caller on a slow disk.
        std::deque<QueuedRecord> taken;
        char macAddresses[sizeof m_macAddresses];
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            taken.swap(m_queue);
            std::memcpy(macAddresses, m_macAddresses, sizeof macAddresses);
        }
        const std::vector<std::string> records = RecordTexts(taken, macAddresses);
        std::vector<bool> live(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (taken[i].live < 0)
                taken[i].live = TakeLiveTurn() ? 1 : 0;
            live[i] = taken[i].live == 1;
        }
        std::vector<long long> liveIds;
        std::deque<QueuedRecord> refused;
        bool locked = false;
        const auto claimed = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(m_storeLock);
            const std::vector<long long> ids = InsertRecords(records, &live, &locked);
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (ids[i] == 0)
                    refused.push_back(std::move(taken[i]));
                else if (live[i])
                    liveIds.push_back(ids[i]);
            }
        }
        // A record the store turned away was promised to be stored: it goes back in front. While
        // another program holds the store, new records still queue (up to the bound); a store
        // that refuses writes refuses new records until a write works again.
        if (!refused.empty() && !locked) {
            int expected = Storing;
            m_state.compare_exchange_strong(expected, Refusing);
        } else if (refused.empty()) {
            int expected = Refusing;
            m_state.compare_exchange_strong(expected, Storing);
        }
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            m_unstored -= int(records.size() - refused.size());
            m_queue.insert(
                m_queue.begin(), std::make_move_iterator(refused.begin()), std::make_move_iterator(refused.end()));
            if (refused.size() < records.size())
                m_writerStalled = false;
            // Room for waiting callers, or their refusal.
            m_roomCondition.notify_all();
        }
        if (locked)
            Pause(lockRetryMs);
        else if (!refused.empty())
            Pause(retryMs);
        if (liveIds.empty())
            continue;
        std::vector<long long> skipped;
        {
            std::lock_guard<std::mutex> lock(m_liveMutex);
            for (long long id : liveIds) {
                if (m_liveQueue.size() < maxWaitingLive)
                    m_liveQueue.emplace_back(id, claimed);
                else
                    skipped.push_back(id);
            }
            m_liveCondition.notify_all();
        }
        ReleaseClaims(skipped);
    }
}

void RecordImp::LiveUploadThread()
{
    while (true) {
        long long id = 0;
        std::chrono::steady_clock::time_point claimed;
        {
            std::unique_lock<std::mutex> lock(m_liveMutex);
            m_liveCondition.wait(lock, [this] { return m_stop != 0 || !m_liveQueue.empty(); });
            if (m_stop != 0)
                return;
            id = m_liveQueue.front().first;
            claimed = m_liveQueue.front().second;
            m_liveQueue.pop_front();
        }
        // A claim near its end may lapse during the upload and another program take the row:
        // it is renewed first (and the row dropped here when that is too late already).
        if (std::chrono::steady_clock::now() - claimed > std::chrono::seconds(30) && !RenewClaim(id))
            continue;
        std::string record;
        bool stored;
        {
            std::lock_guard<std::mutex> lock(m_storeLock);
            stored = ReadRecord(id, record);
        }
        if (!stored)
            continue;
        int result;
        {
            std::lock_guard<std::mutex> lock(m_callbackLock);
            result = m_callback(m_callbackUser, record.c_str());
        }
        if (result == 0) {
            DeleteRow(id);
            StartBatchUpload();
        } else {
            ReleaseClaims({id});
        }
    }
}

void RecordImp::StartBatchUpload()
{
    std::lock_guard<std::mutex> lock(m_batchLock);
    if (m_stop != 0)
        return;
    if (m_batchThread) {
        if (m_batchFinished != 1) {
            // The run in progress may be past its last read: it runs once more for us.
            m_batchRequested = true;
            return;
        }
        if (CountRecords() <= 0)
            return;
        m_batchThread->join();
        m_batchThread.reset();
    }
    m_batchFinished = 0;
    m_batchRequested = false;
    try {
        m_batchThread = std::make_unique<boost::thread>([this] { UploadBatchThread(); });
    } catch (const std::exception &) {
        // No thread now: the stored rows wait for the next live success.
        m_batchFinished = 1;
    }
}

void RecordImp::UploadBatchThread()
{
    enum { Running, Done, UploadFailed };
    while (true) {
        int state = Running;
        while (m_stop == 0 && state == Running) {
            state = Done;
            std::vector<std::pair<long long, std::string>> rows;
            if (m_callback && ReadBatch(rows) && !rows.empty()) {
                state = Running;
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    if (m_stop != 0 || m_callback(m_callbackUser, rows[i].second.c_str()) != 0) {
                        state = UploadFailed;
                        // The rest stay stored for a later run, of this program or another.
                        std::vector<long long> unsent;
                        for (std::size_t j = i; j < rows.size(); ++j)
                            unsent.push_back(rows[j].first);
                        ReleaseClaims(unsent);
                        break;
                    }
                    // Each row goes as soon as it is sent: a kill repeats at most one record.
                    DeleteRow(rows[i].first);
                }
            }
        }
        std::lock_guard<std::mutex> lock(m_batchLock);
        if (m_stop != 0 || !m_batchRequested) {
            m_batchFinished = 1;
            return;
        }
        m_batchRequested = false;
    }
}
