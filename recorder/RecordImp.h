// The record engine behind the operation recorder. WriteRecord() turns one user operation into
// a record text and queues it; the writer thread uploads it at once through the upload routine
// or keeps it in the local table "RecordTable", from which a batch thread uploads stored
// records, ten at a time, after every successful live upload. No Qt: hosts load it as it is.
#pragma once

#include <boost/thread/thread.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

// The upload routine: user data and one zero-terminated UTF-8 record text; 0 when the record
// was uploaded, anything else when it was not. The engine never looks at the user data. It is
// called from the writer thread and from the batch thread, never from both at once for the
// same record, but a live and a batch upload may overlap unless the routine serialises them.
using RecordUploadCallback = int (*)(void *user, const char *record);

class RecordImp
{
public:
    RecordImp();
    ~RecordImp(); // Clear(), then the members go
    RecordImp(const RecordImp &) = delete;
    RecordImp &operator=(const RecordImp &) = delete;

    // Call before Init().
    void SetCallback(void *user, RecordUploadCallback callback);

    // Reads the adapter list, opens "<data folder>/Pondrel/<exeName>.db" (creating the folder),
    // trims the table to its newest maxRecords / 2 rows when it holds more than maxRecords, and
    // starts the writer thread. Returns 0 when running; 1 when maxRecords <= 0 or exeName is
    // null; 2 when a step failed (no adapter list, a path longer than 259 bytes, a database
    // that cannot be opened). Any result but 0 leaves the engine cleared; Init may run again.
    int Init(int maxRecords, const char *exeName);
    // Stops both threads, stores the records still queued (oldest first) when the store is open,
    // closes the store and zero-fills the adapter list.
    void Clear();
    // Stops and joins both threads; returns 1.
    int StopThreads();

    // Builds the record text of the given fields (each UTF-8 or null) and queues it.
    // Returns 0 when queued, 1 when dropped because more than 500 records were waiting.
    // Any thread may call it, before Init() too: the writer takes the records once it runs.
    int WriteRecord(const char *loginName, const char *functionName, const char *functionData, const char *remarks,
        const char *pcFurtherInfo, const char *targetProduct, const char *tags);

    // Uploads on or off (off at construction); while off every record is stored.
    void StartUpload();
    void StopUpload();

    // Fills buffer (size characters, zero-terminated) with one line per network adapter,
    // "%.2X-%.2X-%.2X-%.2X-%.2X-%.2X\r\n"; a line that would not fit is left out with all
    // after it. Returns 1, or 0 for a null buffer or when the adapters cannot be enumerated.
    static int ReadMacAddresses(char *buffer, std::size_t size);

    // The record text: styled JSON of {"data_security_level": 0, "do_data": <styled JSON of the
    // given fields and "mac_address">}. A null field leaves its key out.
    static std::string RecordText(const char *loginName, const char *functionName, const char *functionData,
        const char *remarks, const char *pcFurtherInfo, const char *targetProduct, const char *tags,
        const char *macAddresses);

    // Rows in the store; 0 when it is not open or cannot be counted.
    int CountRecords();

private:
    void OpenDatabase();
    int CreateTable();
    int InsertRecord(const std::string &record); // caller holds m_storeLock
    void CloseDatabase();
    // Up to 10 rows (ID, record), lowest ID first; false when the read failed.
    bool ReadBatch(std::vector<std::pair<long long, std::string>> &rows);
    void DeleteBatch(long long first, long long last);
    void StartBatchUpload();
    void WriterThread();
    void UploadBatchThread();
    bool QueueEmpty();

    std::deque<std::string> m_queue;
    RecordUploadCallback m_callback = nullptr;
    std::mutex m_storeLock;
    std::mutex m_queueLock;
    std::mutex m_callbackLock;
    boost::thread_group m_writerThreads;
    std::unique_ptr<boost::thread> m_batchThread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCondition;
    void *m_callbackUser = nullptr;
    std::atomic<int> m_uploadEnabled {0};
    std::atomic<int> m_batchFinished {1};
    std::atomic<int> m_stop {0};
    int m_maxRecords = 0;
    int m_afterLiveAttempt = 0; // writer thread only
    int m_storedSinceLive = 0; // writer thread only
    sqlite3 *m_batchDb = nullptr;
    sqlite3 *m_writerDb = nullptr;
    char m_macAddresses[1024] = {};
    std::string m_exeName;
};
