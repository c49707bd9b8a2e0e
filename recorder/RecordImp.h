// The record engine behind the operation recorder. WriteRecord() turns one user operation into
// a record text and queues it; the writer thread stores every record in the local table
// "RecordTable" before anything is sent, hands every eleventh one (while uploads are on) to the
// live-upload thread, and a batch thread uploads stored records, ten at a time, after every
// successful live upload. A record leaves the table only after its upload succeeded, so a
// killed host loses at most the MaxUnstoredRecords records accepted and not yet stored, and
// may send a record twice.
// Every program of one executable name shares the store file; a record is claimed in the store
// (table "RecordClaim") before it is sent, so two programs on one store never both send it.
// No wait for another program's lock on the store is without a limit: a write that meets it
// past the limit is tried again, its records kept queued meanwhile.
// No Qt: hosts load it as it is.
#pragma once

#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

// The upload routine: user data and one zero-terminated UTF-8 record text; 0 when the record
// was uploaded, anything else when it was not. The engine never looks at the user data. It is
// called from the live-upload thread and from the batch thread, never from both for the same
// record, but a live and a batch upload may overlap unless the routine serialises them.
using RecordUploadCallback = int (*)(void *user, const char *record);

class RecordImp
{
public:
    // Records accepted and not yet stored, at most: a caller waits while this many are.
    static constexpr int MaxUnstoredRecords = 64;
    // How long a caller waits for room before its record is dropped (a store held by a hung
    // program); later callers do not wait again until the writer stores something.
    static constexpr int FullQueueWaitMs = 10000;
    // The longest one store step waits for another program's lock on the store.
    static constexpr int LockWaitMs = 5000;

    RecordImp();
    ~RecordImp(); // Clear(), then the members go
    RecordImp(const RecordImp &) = delete;
    RecordImp &operator=(const RecordImp &) = delete;

    // Call before Init().
    void SetCallback(void *user, RecordUploadCallback callback);

    // Reads the adapter list, opens "<data folder>/Pondrel/<exeName>.db" (creating the folder),
    // trims the table to its newest maxRecords / 2 rows when it holds more than maxRecords, and
    // starts the writer and live-upload threads. A store that is not a database (damaged) is
    // renamed to "<name>.db.damaged…" and made anew, once; a store another process keeps locked
    // is prepared by the writer as soon as the lock goes, records queueing meanwhile.
    // Returns 0 when running; 1 when maxRecords <= 0 or exeName is null; 2 when a step failed
    // (no adapter list, a path longer than 259 bytes, a database that cannot be opened or
    // made). Any result but 0 leaves the engine cleared; Init may run again.
    int Init(int maxRecords, const char *exeName);
    // Stops the threads, stores the records still queued (oldest first) when the store is open,
    // closes the store and zero-fills the adapter list.
    void Clear();
    // Stops and joins the writer, live-upload and batch threads; returns 1.
    int StopThreads();

    // Queues the record of the given fields (each UTF-8 or null); the writer builds its text.
    // While MaxUnstoredRecords are accepted and not yet stored, the caller waits for the writer
    // (another program on the store holding it, a slow disk, a busy machine).
    // Returns 0 when queued to be stored; 1 when dropped because the queue stayed full (before
    // the first Init at once, else after FullQueueWaitMs); 2 when refused because nothing can
    // store it now (Init failed, the engine was cleared, or the store refuses writes, e.g. on a
    // full disk, until a write works again). Any thread may call it, before the first Init()
    // too: the writer takes the records once it runs. A queued record the store refuses stays
    // queued and is tried again.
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
    // Whether records are taken: before the first Init (the writer takes them later), while a
    // locked store is prepared or the store works; not while it refuses writes or after Clear.
    enum StoreState { BeforeInit, Preparing, Storing, Refusing, Closed };

    void OpenDatabase();
    // Makes the tables and trims them; SQLITE_OK or the failing statement's code.
    int CreateTable();
    // Opens and prepares the store at Init; a damaged store is set aside and made anew once.
    // Returns the preparation's code (SQLITE_BUSY: locked, the writer finishes it).
    int OpenStore();
    // The writer's part of a store that was locked at Init: true once it is prepared.
    bool FinishPreparing();
    // Waits up to the time or until StopThreads().
    void Pause(int milliseconds);
    // The new row's ID, or 0 when both tries failed (*rc: the last step's code; a locked store
    // is not tried twice). The caller holds m_storeLock.
    long long InsertRecord(const std::string &record, int *rc);
    // Runs a store step (which takes m_storeLock itself) again while another program keeps the
    // store locked past the wait's limit, until it is done or the threads stop.
    void RetryWhileLocked(const std::function<int()> &step);
    // Stores records in one transaction, oldest first; returns each one's ID (0: not stored).
    // A record whose live flag is set is claimed for this engine in the same transaction, so
    // no other program sharing the store sees it unclaimed; the flag is cleared when the
    // claim could not be made (the record then waits for a batch run). When another program
    // kept the store locked past the wait's limit, *locked is set and the records from the
    // first one not stored on are left for the caller to try again. The caller holds
    // m_storeLock.
    std::vector<long long> InsertRecords(
        const std::vector<std::string> &records, std::vector<bool> *live = nullptr, bool *locked = nullptr);
    // Claims the row for this engine from now for the claim's lease; false when it could not be
    // written. The caller holds m_storeLock and runs it inside a transaction of the connection.
    bool ClaimRow(sqlite3 *db, long long id);
    // Renews this engine's claim of the row; false when the row is gone or another program
    // holds it now (ours lapsed). Takes m_storeLock.
    bool RenewClaim(long long id);
    // Gives claimed rows back, unsent: another program's batch run may take them now. Takes
    // m_storeLock.
    void ReleaseClaims(const std::vector<long long> &ids);
    // The stored text of one row; false when the row is gone. The caller holds m_storeLock.
    bool ReadRecord(long long id, std::string &record);
    void CloseDatabase();
    // Claims and reads up to 10 rows (ID, record) that nobody holds a claim on, lowest ID first;
    // false when the read failed (nothing is claimed then).
    bool ReadBatch(std::vector<std::pair<long long, std::string>> &rows);
    // Deletes the sent row and its claim, by its ID; takes m_storeLock. A locked store is
    // waited out: a sent row left in place would go out again.
    void DeleteRow(long long id);
    // SQLite's wait for the other connection's or program's lock, up to LockWaitMs; the
    // statement then fails as locked.
    static int WaitForLock(void *engine, int attempt);
    void StartBatchUpload();
    void WriterThread();
    void LiveUploadThread();
    void UploadBatchThread();
    bool QueueEmpty();
    // Whether the next record taken is attempted live; advances the rhythm.
    bool TakeLiveTurn();

    // The fields of a record not yet written as text: the writer builds the text, so a caller
    // pays only for the copy.
    struct QueuedRecord
    {
        std::string fields[7];
        unsigned given = 0; // bit i: field i was not null
        // Whether it is attempted live, decided when the writer first takes it (-1: not yet),
        // so a record the store turned away keeps its turn in the rhythm.
        signed char live = -1;
    };
    // Record texts of queued records with the adapter list `macAddresses`.
    static std::vector<std::string> RecordTexts(const std::deque<QueuedRecord> &records, const char *macAddresses);

    std::deque<QueuedRecord> m_queue;
    // Records accepted and not yet stored: those queued and those the writer is storing.
    // Guarded by m_queueLock; callers wait on m_roomCondition while it is at the bound.
    int m_unstored = 0;
    std::condition_variable m_roomCondition;
    // A caller's wait for room ran out: later ones drop at once until the writer stores again.
    bool m_writerStalled = false;
    RecordUploadCallback m_callback = nullptr;
    std::mutex m_storeLock;
    std::mutex m_queueLock;
    std::mutex m_callbackLock;
    boost::thread_group m_writerThreads;
    std::unique_ptr<boost::thread> m_batchThread;
    // Rows waiting for or in a live upload, oldest first, each claimed in the store, with the
    // time its claim was made.
    std::deque<std::pair<long long, std::chrono::steady_clock::time_point>> m_liveQueue;
    std::mutex m_liveMutex;
    std::condition_variable m_liveCondition;
    // Guards starting and ending batch runs; a start asked for while a run is finishing is kept
    // in m_batchRequested and served by that run, never dropped.
    std::mutex m_batchLock;
    bool m_batchRequested = false;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCondition;
    // Set by the writer while it sleeps on m_wakeCondition: callers wake it only then, so a
    // burst of records costs its callers one wake-up, not one each.
    std::atomic<bool> m_writerWaiting {false};
    void *m_callbackUser = nullptr;
    std::atomic<int> m_uploadEnabled {0};
    std::atomic<int> m_batchFinished {1};
    std::atomic<int> m_stop {0};
    std::atomic<int> m_state {BeforeInit};
    int m_maxRecords = 0;
    int m_afterLiveAttempt = 0; // writer thread only
    int m_storedSinceLive = 0; // writer thread only
    // This engine's name on its claims: new at every Init, so claims of an earlier run (or of a
    // killed program) are never taken for ours.
    long long m_owner = 0;
    sqlite3 *m_batchDb = nullptr;
    sqlite3 *m_writerDb = nullptr;
    char m_macAddresses[1024] = {};
    std::string m_exeName;
    std::string m_storePath;
};
