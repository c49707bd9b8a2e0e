#include "RecordImp.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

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
    try {
        char addresses[sizeof m_macAddresses];
        if (ReadMacAddresses(addresses, sizeof addresses) == 0)
            throw std::runtime_error("GetMacAddress Failed");
        {
            // WriteRecord reads the list under the queue lock, from any thread.
            std::lock_guard<std::mutex> lock(m_queueLock);
            std::memcpy(m_macAddresses, addresses, sizeof m_macAddresses);
        }
        OpenDatabase();
        CreateTable();
        m_writerThreads.create_thread([this] { WriterThread(); });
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
    // The writer may still start a batch run while it finishes its record, so it ends first
    // and the batch thread is joined after it, never replaced under our feet.
    m_writerThreads.join_all();
    if (m_batchThread) {
        m_batchThread->join();
        m_batchThread.reset();
    }
    return 1;
}

void RecordImp::Clear()
{
    StopThreads();
    std::deque<std::string> waiting;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        waiting.swap(m_queue);
        std::memset(m_macAddresses, 0, sizeof m_macAddresses);
    }
    // Queued records go to the store rather than being lost at every shutdown.
    if (m_writerDb) {
        std::lock_guard<std::mutex> lock(m_storeLock);
        for (const std::string &record : waiting)
            InsertRecord(record);
    }
    CloseDatabase();
}

bool RecordImp::QueueEmpty()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_queue.empty();
}

void RecordImp::WriterThread()
{
    while (m_stop == 0) {
        {
            // WriteRecord notifies under m_wakeMutex after queueing, so a record queued between
            // the test and the wait still wakes us.
            std::unique_lock<std::mutex> wake(m_wakeMutex);
            m_wakeCondition.wait(wake, [this] { return m_stop != 0 || !QueueEmpty(); });
        }
        if (m_stop != 0)
            return;
        std::string record;
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            record = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (m_uploadEnabled == 1) {
            if (m_afterLiveAttempt == 1 && m_storedSinceLive < 10) {
                ++m_storedSinceLive;
            } else if (m_callback) {
                m_storedSinceLive = 0;
                int result;
                {
                    std::lock_guard<std::mutex> lock(m_callbackLock);
                    result = m_callback(m_callbackUser, record.c_str());
                }
                if (result == 0)
                    StartBatchUpload();
                m_afterLiveAttempt = 1;
                if (result == 0)
                    continue;
            }
        }
        std::lock_guard<std::mutex> lock(m_storeLock);
        InsertRecord(record);
    }
}

void RecordImp::StartBatchUpload()
{
    if (m_batchThread) {
        if (m_batchFinished != 1 || CountRecords() <= 0)
            return;
        m_batchThread->join();
        m_batchThread.reset();
    }
    m_batchFinished = 0;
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
    int state = Running;
    while (m_stop == 0 && state == Running) {
        state = Done;
        long long first = -1;
        long long last = -1;
        std::vector<std::pair<long long, std::string>> rows;
        if (m_callback && ReadBatch(rows) && !rows.empty()) {
            first = rows.front().first;
            state = Running;
            for (const auto &row : rows) {
                if (m_callback(m_callbackUser, row.second.c_str()) != 0) {
                    state = UploadFailed;
                    break;
                }
                last = row.first;
            }
        }
        if (last != -1 && last >= first)
            DeleteBatch(first, last);
    }
    m_batchFinished = 1;
}
