// One download of one resource into one local file: checks the request, sizes the ".tmp" file,
// runs one thread per segment and an update thread that counts their progress, re-queues short
// segments, reports snapshots to the task manager's notify pass and finally renames the file and
// checks its MD5. The folder is opened once by the trusted-path rule (DownloadFolder.h) and every
// file of the task is opened, renamed and removed relative to it. The resume file beside the
// ".tmp" file has a 68-byte header (record count and
// 64 reserved bytes, written back as read) and one 24-byte record per segment, all little-endian,
// so an interrupted segmented download continues from its offsets.
// Every thread of a task holds the task, so a thread that outlives Stop's waits finds it alive.
#pragma once

#include "DownloadLibrary.h"
#include "FileHandle.h"
#include "SegmentDownloader.h"
#include "WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr std::uint32_t WM_UPDATE_THREAD_EXIT = 1536;

struct CfgHeader
{
    std::int32_t count = 0; // 0 or less: no records
    unsigned char reserved[64] = {};
};

struct SegmentRecord
{
    std::int64_t start = 0; // first byte this run fetches
    std::int64_t length = 0; // bytes from start to the segment's end; 0 when finished earlier
    std::int64_t done = 0; // bytes of that part received in this run
};

class CDownloadTask : public std::enable_shared_from_this<CDownloadTask>
{
public:
    static constexpr int kHeaderSize = 68;
    static constexpr int kRecordSize = 24;
    static constexpr std::int64_t kSegmentThreshold = 10485760;
    static constexpr std::int64_t kLargeFile = 83886080;

    CDownloadTask();
    // `tempPath` is the task's ".tmp" file; the resume file is that path plus ".cfg".
    explicit CDownloadTask(const std::wstring &tempPath);
    ~CDownloadTask();
    CDownloadTask(const CDownloadTask &) = delete;
    CDownloadTask &operator=(const CDownloadTask &) = delete;

    // Opens (or creates) the resume file, keeping it open, and reads header and records; true
    // when at least one record was loaded. A short record drops every record. A resume file
    // that is not a regular file of this user's own is replaced, never read or written through.
    bool LoadCfg();
    // Rewrites header and records from offset 0 without truncating; nothing when not open.
    bool SaveCfg();
    // The first step of finishing: closes the resume file and deletes it.
    void DeleteCfg();

    // Guarded by Lock().
    CfgHeader &Header() { return m_cfgHeader; }
    std::vector<SegmentRecord> &Records() { return m_records; }
    std::recursive_mutex &Lock() { return m_taskLock; }
    std::wstring CfgPath() const;

    // The task must be owned by a shared_ptr. States 2 to 5 end the task; 1 has started it.
    // State 3 also when the folder fails the trusted-path rule (a link, another account's or
    // writable by others; traced) or its ".tmp" file cannot be made.
    DOWNLOAD_SOFTWARE_INFO CreateTask(const DOWNLOAD_PARAM &param);
    // The task's snapshot after measuring `periodMs` of progress; saves the resume file at every
    // pass, so a killed run keeps what arrived up to a second before.
    DOWNLOAD_SOFTWARE_INFO GetProgress(unsigned periodMs);
    // Ends (or gives up waiting for) every thread of the task and saves the resume file.
    void Stop();
    // Deletes the resume file and gives the ".tmp" file its final name (replacing whatever had
    // that name, never writing through it); finalPath gets the final path. False, the ".tmp"
    // file removed and WriteError() set, when it cannot take the name: the package is not there.
    bool FinishFile(std::wstring &finalPath);
    // Deletes the resume file and the ".tmp" file: what failed its check is not kept.
    void DiscardFile();
    // Checks the ".tmp" file against the task's md5. False on a mismatch; calls `callback` with
    // states 9 and then 10 or 11 when md5 is set.
    bool MD5Check(DOWNLOAD_SOFTWARE_INFO &info, DownloadCallback callback);
    const std::wstring &Url() const { return m_param.url; }

    // The segment rule: below 10 MiB or with more than 4 tasks one, else the preset count, else
    // processors + 1 up to 80 MiB and + 2 above (remembered as the preset).
    static int SegmentCount(std::int64_t fileSize, int taskCount, std::int32_t *segmentCount);
    // The connectivity probe: a TCP connect within 5 s to YDK_CONNECTIVITY_PROBE (host:port),
    // else to 127.0.0.1:18623.
    static bool CheckConnection();
    // Whether resumed segment records lie within a file of `fileSize` bytes.
    static bool RecordsFit(const std::vector<SegmentRecord> &records, std::int64_t fileSize);
    // The wait before a segment's first attempt and the cap its doubling reaches after attempts
    // that received nothing (1 s and 30 s unless a test sets them).
    static void SetRetryDelays(unsigned baseMs, unsigned capMs);
    // The errno of the write failure that ended a segment; 0 when none did.
    int WriteError() const { return m_writeError; }
    // Splits `fileSize` into `count` ranges, the last taking the remainder: (start, end) pairs.
    static std::vector<std::pair<std::int64_t, std::int64_t>> SplitRanges(std::int64_t fileSize, int count);

private:
    struct SegmentEntry
    {
        std::shared_ptr<CSegmentDownloader> downloader;
        std::shared_ptr<DOWNLOAD_SEGMENT> segment;
        std::shared_ptr<platform::WorkerThread> thread; // null until a thread works on it
    };

    void DispatchThread(int taskCount);
    void SingleDownload();
    void MultiDownload(int taskCount);
    void CreateDownloadThread();
    bool RunSegment(const std::shared_ptr<platform::WorkerThread> &self);
    bool TakeSegment(const std::shared_ptr<platform::WorkerThread> &self, SegmentEntry *taken);
    void UpdateTaskDataThread(std::promise<std::uint32_t> *started);
    int GetTaskState();
    void StopDownloadThreads();
    std::shared_ptr<DOWNLOAD_SEGMENT> NewSegment(std::int64_t start, std::int64_t end) const;
    // The folder of m_tempPath, opened on first use (a task made for its resume file alone).
    const std::shared_ptr<CDownloadFolder> &Folder();
    std::string TempName() const;

    DOWNLOAD_SEGMENT m_base; // url (encoded), the ".tmp" file, fileSize
    std::shared_ptr<platform::WorkerThread> m_dispatchThread;
    std::shared_ptr<platform::WorkerThread> m_updateThread;
    std::uint32_t m_updateThreadId = 0;
    std::int64_t m_previousDone = 0;
    std::vector<SegmentEntry> m_table;
    std::recursive_mutex m_tableLock;
    DOWNLOAD_PARAM m_param;
    DOWNLOAD_SOFTWARE_INFO m_info;
    bool m_setUp = false; // the set-up has filled table and records
    // Set by Stop: no thread claims or starts work any more.
    std::atomic<bool> m_stopping {false};
    std::atomic<int> m_writeError {0};
    // The range probe of the set-up, stoppable like a segment.
    CSegmentDownloader m_probe;
    std::wstring m_tempPath;
    std::shared_ptr<CDownloadFolder> m_folder;
    std::shared_ptr<CFileHandle> m_tempFile;
    bool m_tempResumed = false; // the ".tmp" file of an earlier run was kept
    CfgHeader m_cfgHeader;
    CFileHandle m_cfgFile;
    std::vector<SegmentRecord> m_records;
    std::recursive_mutex m_taskLock;
};
