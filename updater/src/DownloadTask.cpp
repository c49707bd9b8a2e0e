// The download task: creation, set-up of the segments, the download and update threads,
// progress, stop and completion.
#include "DownloadTask.h"

#include "MD5Checksum.h"
#include "TaskMgr.h"
#include "ThreadMessages.h"
#include "TraceLog.h"
#include "Util.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char *kDownloadTaskSource = "DownloadTask";

// Waits before a segment's attempts: the first after the base, each attempt that received
// nothing doubles it up to the cap; after kMaxIdleAttempts such attempts in a row the segment
// (and so the task) gives up.
constexpr int kMaxIdleAttempts = 8;
// Atomic because segment threads read both values while SetRetryDelays may store new ones. The two
// are stored one after the other, so a reader can meet a new base with an old cap.
std::atomic<unsigned> retryBaseMs {1000};
std::atomic<unsigned> retryCapMs {30000};

// Doubles the base once per idle attempt. With 1000 and 30000 ms, attempts 0, 1 and 4 give 1000,
// 2000 and 16000, and attempt 5 reaches 32000 and is cut to 30000. The loop ends once the cap is
// reached, so the 64-bit delay cannot overflow however large idleAttempts is.
unsigned retryDelay(int idleAttempts)
{
    // The cap is never below the base, so a cap set smaller than the base still yields the base as
    // the wait.
    const std::uint64_t base = retryBaseMs, cap = std::max<std::uint64_t>(base, retryCapMs);
    std::uint64_t delay = base;
    for (int i = 0; i < idleAttempts && delay < cap; ++i)
        delay *= 2;
    return unsigned(std::min(delay, cap));
}

std::string narrowPath(const std::wstring &path)
{
    return CUtil::UnicodeToUTF8(path);
}

// A scheme of at least two characters before ":"; plain and drive-letter paths are no URLs.
bool looksLikeUrl(const std::wstring &text)
{
    const std::size_t colon = text.find(L':');
    if (colon == std::wstring::npos || colon < 2 || !(text[0] < 128 && std::isalpha(int(text[0]))))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const wchar_t c = text[i];
        if (!(c < 128 && (std::isalnum(int(c)) || c == L'+' || c == L'-' || c == L'.')))
            return false;
    }
    // Something must follow the colon: "http:" alone is refused. What follows is not examined
    // here.
    return colon + 1 < text.size();
}

// Changes only A to Z, whatever the locale. MD5Check applies it to both digests, since the caller
// may write the sum in either case.
std::string lowerAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Tries each address the host resolves to until one accepts. The connection is closed at once, for
// only its success matters. timeoutMs limits the wait for one address, not for the whole call.
bool connectWithin(const std::string &host, const std::string &port, int timeoutMs)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return false;
    bool connected = false;
    for (addrinfo *at = found; at && !connected; at = at->ai_next) {
        // Non-blocking, so that connect returns at once with EINPROGRESS and poll can bound the
        // wait; a blocking connect would wait for the system's own, much longer limit.
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting {fd, POLLOUT, 0};
            // POLLOUT is also reported when a connect has failed. SO_ERROR tells the two apart: 0
            // means connected, anything else is the reason for the failure.
            int error = 0;
            socklen_t size = sizeof error;
            connected = ::poll(&waiting, 1, timeoutMs) == 1
                && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}
} // namespace

CDownloadTask::CDownloadTask() = default;

void CDownloadTask::SetRetryDelays(unsigned baseMs, unsigned capMs)
{
    retryBaseMs = baseMs;
    retryCapMs = capMs;
}

bool CDownloadTask::RecordsFit(const std::vector<SegmentRecord> &records, std::int64_t fileSize)
{
    if (records.empty() || fileSize <= 0)
        return false;
    for (const SegmentRecord &record : records) {
        // Compares length with what is left after start instead of adding the two, which could
        // overflow on values read from a damaged file. In a file of 100 bytes a record at 90 may
        // have length 10 but not 11. Length 0 is accepted, as a segment finished in an earlier run
        // is stored that way.
        if (record.start < 0 || record.length < 0 || record.done < 0 || record.start >= fileSize
            || record.length > fileSize - record.start)
            return false;
    }
    return true;
}

CDownloadTask::~CDownloadTask() = default;

bool CDownloadTask::CheckConnection()
{
    std::string address = "127.0.0.1:18623";
    if (const char *probe = std::getenv("YDK_CONNECTIVITY_PROBE"); probe && *probe)
        address = probe;
    // The last colon separates the port, so an IPv6 address in brackets such as "[::1]:80" splits
    // into "[::1]" and "80".
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = address.substr(0, colon);
    // The brackets only delimit the address in host:port text; getaddrinfo expects it without
    // them.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return connectWithin(host, address.substr(colon + 1), 5000);
}

int CDownloadTask::SegmentCount(std::int64_t fileSize, int taskCount, std::int32_t *segmentCount)
{
    // Returns without touching the preset, so a later call with fewer tasks can still choose a
    // count.
    if (fileSize < kSegmentThreshold || taskCount > 4)
        return 1;
    // The preset comes from the caller or from an earlier call that stored its choice. With 8
    // processors and no preset, a 50 MiB file gets 9 segments and a 100 MiB file gets 10.
    if (*segmentCount != 0)
        return *segmentCount;
    *segmentCount = std::int32_t(platform::processorCount()) + (fileSize <= kLargeFile ? 1 : 2);
    return *segmentCount;
}

// Both ends of a range are inclusive. 100 bytes in 3 parts give (0, 32), (33, 65) and (66, 99).
// count divides the size, so it must be at least 1.
std::vector<std::pair<std::int64_t, std::int64_t>> CDownloadTask::SplitRanges(std::int64_t fileSize, int count)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    const std::int64_t part = fileSize / count;
    for (int i = 0; i < count; ++i) {
        const std::int64_t start = i * part;
        ranges.emplace_back(start, i == count - 1 ? fileSize - 1 : start + part - 1);
    }
    return ranges;
}

// Runs the checks that need no network first, then the connectivity probe, then the size query.
// Each failure returns with only the state set; the url, path and size of the snapshot are filled
// in after the dispatch thread was started. The transfer itself happens on other threads.
DOWNLOAD_SOFTWARE_INFO CDownloadTask::CreateTask(const DOWNLOAD_PARAM &param)
{
    m_param = param;
    HOPVANE_TRACE(kDownloadTaskSource, 177, "CreateTask() URL = %s\r\n", CUtil::TToANSI(param.url).c_str());
    if (!looksLikeUrl(param.url)) {
        m_info.state = DOWNLOAD_BAD_URL;
        return m_info;
    }
    std::string folder;
    std::string name;
    std::string refusal;
    if (CDownloadFolder::SplitPath(narrowPath(param.filePath), &folder, &name))
        m_folder = CDownloadFolder::Open(folder, false, &refusal);
    // Null both when the path could not be split and when the folder was refused. In the first
    // case refusal stays empty.
    if (!m_folder) {
        HOPVANE_TRACE(kDownloadTaskSource, 186, "CreateTask() folder refused: %s\r\n", refusal.c_str());
        m_info.state = DOWNLOAD_NO_DIRECTORY;
        return m_info;
    }
    runDownloadStepHook(DownloadStep::FolderOpened);
    if (!CheckConnection()) {
        m_info.state = DOWNLOAD_OFFLINE;
        return m_info;
    }
    m_base.url = CUtil::URLEncode(param.url);
    m_tempPath = CUtil::GetTempPathW(param.filePath);
    m_base.fileSize = CSegmentDownloader::QueryFileSizeOnce(m_base.url);
    // Only 0 ends the task here. A negative size means the length is unknown; such a download goes
    // on, but as a single segment.
    if (m_base.fileSize == 0) {
        HOPVANE_TRACE(kDownloadTaskSource, 204, "无法下载URL = (%s)无效\r\n", CUtil::TToANSI(param.url).c_str());
        m_info.state = DOWNLOAD_NOT_FOUND;
        return m_info;
    }
    // One handle for every segment: the file is found by its name once, here.
    m_tempFile = std::make_shared<CFileHandle>();
    if (!m_tempFile->OpenWorkFile(m_folder, TempName(), &m_tempResumed)) {
        HOPVANE_TRACE(kDownloadTaskSource, 211, "CreateTask() cannot make %s: %s\r\n",
            CUtil::TToANSI(m_tempPath).c_str(), std::strerror(errno));
        m_info.state = DOWNLOAD_NO_DIRECTORY;
        return m_info;
    }
    // An unknown length of -1 becomes size 0 here, so no negative size is requested.
    m_tempFile->SetSize(std::max<std::int64_t>(m_base.fileSize, 0));
    // Must be set before the dispatch thread starts: NewSegment copies m_base, so a segment made
    // earlier would have no file to write to.
    m_base.file = m_tempFile;
    runDownloadStepHook(DownloadStep::TempOpened);
    // Read now, outside every lock: a pause holding the list lock never waits on this set-up.
    const int taskCount = CTaskMgr::GetInstance().GetTaskCount() + 1;
    // The thread's lambda holds this reference, so the task lives at least as long as its set-up.
    // shared_from_this needs a task that a shared_ptr already owns.
    std::shared_ptr<CDownloadTask> self = shared_from_this();
    m_dispatchThread = std::make_shared<platform::WorkerThread>();
    m_dispatchThread->start([self, taskCount] {
        self->DispatchThread(taskCount);
        return 0;
    });
    // The dispatch thread is already running at this point. That is harmless to these fields
    // because neither the set-up nor the threads it starts touch m_info.
    m_info.url = param.url;
    m_info.filePath = m_tempPath;
    m_info.fileSize = m_base.fileSize;
    m_info.userData = param.userData;
    m_info.state = DOWNLOAD_CREATED;
    return m_info;
}

void CDownloadTask::DispatchThread(int taskCount)
{
    // The range probe goes over the network, so it comes last and is skipped when segments are not
    // allowed, the length is unknown or a stop has begun.
    if (m_param.allowSegments && m_base.fileSize > 0 && !m_stopping && m_probe.ProbeRange(m_base.url))
        MultiDownload(taskCount);
    else
        SingleDownload();
    CreateDownloadThread();
}

// Each segment gets its own copy of m_base with the shared url, file and size, so its range and
// its taken mark are its own.
std::shared_ptr<DOWNLOAD_SEGMENT> CDownloadTask::NewSegment(std::int64_t start, std::int64_t end) const
{
    auto segment = std::make_shared<DOWNLOAD_SEGMENT>(m_base);
    segment->start = start;
    segment->end = end;
    return segment;
}

// Sets up one segment with the range (0, 0), which RunSegment reads as the whole file. LoadCfg is
// not called, so SaveCfg has no open file and this kind of download leaves no resume file.
void CDownloadTask::SingleDownload()
{
    HOPVANE_TRACE(kDownloadTaskSource, 146, "*** *** single download\r\n");
    // The table lock comes before the task lock wherever both are held. Taking them the other way
    // round in one place could deadlock against the rest.
    std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
    std::lock_guard<std::recursive_mutex> taskLock(m_taskLock);
    m_table.push_back({std::make_shared<CSegmentDownloader>(), NewSegment(0, 0), nullptr});
    m_cfgHeader = CfgHeader();
    m_cfgHeader.count = 1;
    m_records.assign(1, SegmentRecord {0, m_base.fileSize, 0});
    m_setUp = true;
}

// Fills the table and the records, either by splitting the file afresh or from the resume file.
// LoadCfg is evaluated before m_tempResumed because it also opens the resume file that SaveCfg
// writes, which is needed even when the records are not used.
void CDownloadTask::MultiDownload(int taskCount)
{
    HOPVANE_TRACE(kDownloadTaskSource, 64, "*** *** multi download\r\n");
    // Records of a ".tmp" file that is not the one they describe would claim bytes it lacks.
    bool resumed = LoadCfg() && m_tempResumed;
    std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
    std::lock_guard<std::recursive_mutex> taskLock(m_taskLock);
    // Segments of another size (the package was published again under its name) would ask for
    // ranges the service no longer has, for good: the download starts over.
    if (resumed && !RecordsFit(m_records, m_base.fileSize)) {
        HOPVANE_TRACE(kDownloadTaskSource, 66, "resume file does not fit the size %lld, starting over\r\n",
            static_cast<long long>(m_base.fileSize));
        m_cfgHeader = CfgHeader();
        resumed = false;
    }
    if (!resumed) {
        // Passes the address of the preset, so a count chosen here stays in m_param.
        const int count = SegmentCount(m_base.fileSize, taskCount, &m_param.segmentCount);
        m_records.clear();
        for (const auto &range : SplitRanges(m_base.fileSize, count)) {
            m_table.push_back({std::make_shared<CSegmentDownloader>(), NewSegment(range.first, range.second), nullptr});
            m_records.push_back({range.first, range.second - range.first + 1, 0});
        }
        m_cfgHeader.count = count;
    } else {
        // Moves each record past what it already has. Start 1000, length 500 and done 200 become
        // start 1200, length 300 and done 0, with a segment for bytes 1200 to 1499.
        for (SegmentRecord &record : m_records) {
            // A finished segment keeps its record with length 0 but gets no table entry. The
            // number of records thus still matches the header, and the bytes count as present in
            // the percentage.
            if (record.done >= record.length) {
                record.length = 0;
                record.done = 0;
                continue;
            }
            record.start += record.done;
            record.length -= record.done;
            record.done = 0;
            m_table.push_back({std::make_shared<CSegmentDownloader>(),
                NewSegment(record.start, record.start + record.length - 1), nullptr});
        }
    }
    m_setUp = true;
}

// Starts the update thread first and then one thread per table entry. The table lock is held to
// the end, so a new thread waits in TakeSegment and cannot alter the table while the loop walks
// it.
void CDownloadTask::CreateDownloadThread()
{
    std::shared_ptr<CDownloadTask> self = shared_from_this();
    std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
    // Tested under the table lock, which StopDownloadThreads also takes: a stop that has set the
    // flag by now finds no new threads started after it.
    if (m_stopping)
        return;
    // Hands the update thread's id back, so segments know where progress goes before any of them
    // runs. The id is waited for only when the thread started, as otherwise nobody would set it.
    // The update thread must not take the table lock before setting it, because that lock is held
    // here.
    auto started = std::make_shared<std::promise<std::uint32_t>>();
    std::future<std::uint32_t> id = started->get_future();
    m_updateThread = std::make_shared<platform::WorkerThread>();
    if (m_updateThread->start([self, started] {
            self->UpdateTaskDataThread(started.get());
            return 0;
        }))
        m_updateThreadId = id.get();
    for (SegmentEntry &entry : m_table) {
        auto thread = std::make_shared<platform::WorkerThread>();
        // Stored before the start, so GetTaskState counts the entry as running from the beginning.
        entry.thread = thread;
        errno = 0;
        thread->start([self, thread] {
            HOPVANE_TRACE(kDownloadTaskSource, 746, "entry thread_name = %s, thread_id = %d\r\n",
                "CDownloadTask::DownloadThread", int(platform::currentThreadId()));
            const bool ok = self->RunSegment(thread);
            HOPVANE_TRACE(kDownloadTaskSource, 755, "leave thread_name = %s, thread_id = %d\r\n",
                "CDownloadTask::DownloadThread", int(platform::currentThreadId()));
            // GetTaskState takes exit code 1 as a failed segment.
            return ok ? 0 : 1;
        });
        HOPVANE_TRACE(kDownloadTaskSource, 951, "%s _beginthreadex(), error_message = %d\r\n",
            "CDownloadTask::CreateDownloadThread", errno);
    }
}

// Claims the first free entry under the table lock, so no two threads get the same segment. A
// thread is not tied to the entry it was created for.
bool CDownloadTask::TakeSegment(const std::shared_ptr<platform::WorkerThread> &self, SegmentEntry *taken)
{
    std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
    for (SegmentEntry &entry : m_table) {
        if (entry.segment->taken)
            continue;
        entry.segment->updateThreadId = m_updateThreadId;
        entry.segment->taken = 1;
        // Replaces the thread noted at creation, which may be another one, so the entry's state is
        // that of the thread really working on it. The caller's copy shares ownership and stays
        // valid when the entry is erased.
        entry.thread = self;
        *taken = entry;
        return true;
    }
    return false;
}

// Loops over wait, claim and receive until a segment is complete, the task stops or the attempts
// run out. True means complete or stopped on purpose, false a failure that makes the task
// interrupted.
bool CDownloadTask::RunSegment(const std::shared_ptr<platform::WorkerThread> &self)
{
    int retry = 0;
    for (;;) {
        // The wait also comes before the very first attempt. StopDownloadThreads interrupts it, so
        // a stop need not sit out a delay of up to 30 seconds.
        if (!platform::interruptibleSleep(retryDelay(retry)) || m_stopping)
            return false;
        SegmentEntry entry;
        if (!TakeSegment(self, &entry))
            return false;
        bool complete = false;
        const std::int64_t received = entry.downloader->ReceiveRange(*entry.segment, &complete);
        // A requested stop is no failure: it returns true, so the exit code is 0.
        if (entry.downloader->IsStopped() || m_stopping)
            return true;
        // A file that cannot be written (a full disk) does not get better by fetching again.
        if (const int error = entry.downloader->WriteError()) {
            HOPVANE_TRACE(kDownloadTaskSource, 890, "****** cannot write %s: %s%s\r\n",
                CUtil::TToANSI(m_tempPath).c_str(), std::strerror(error), error == ENOSPC ? " (磁盘已满)" : "");
            m_writeError = error;
            return false;
        }
        const std::int64_t start = entry.segment->start;
        const std::int64_t end = entry.segment->end;
        if (start == 0 && end == 0)
            return complete; // a whole-file segment is never retried
        // The range is inclusive, hence the 1: bytes 1000 to 1499 are complete at 500 received.
        if (received >= end - start + 1)
            return true;

        // Short read: the rest goes back into the table as a new segment.
        const std::int64_t newStart = start + std::max<std::int64_t>(received, 0);
        {
            std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
            std::lock_guard<std::recursive_mutex> taskLock(m_taskLock);
            // Finds the record by its old start and moves it. If 200 of bytes 1000 to 1499
            // arrived, it becomes start 1200, length 300, done 0. Progress messages still queued
            // for start 1000 then match no record and are ignored. Both locks are held so that
            // table and records change together.
            for (SegmentRecord &record : m_records) {
                if (record.start == start) {
                    record.start = newStart;
                    record.length = end - newStart + 1;
                    record.done = 0;
                    break;
                }
            }
            auto old = std::find_if(m_table.begin(), m_table.end(),
                [&entry](const SegmentEntry &e) { return e.downloader == entry.downloader; });
            // The entry is gone when StopDownloadThreads has cleared the table meanwhile; nothing
            // may be queued again then.
            if (old == m_table.end())
                return false;
            old->downloader->Close();
            m_table.erase(old);
            // The new entry carries this thread, which is still running, so GetTaskState does not
            // take the pause before the next attempt for an end.
            m_table.push_back({std::make_shared<CSegmentDownloader>(), NewSegment(newStart, end), self});
        }
        // The counter counts attempts in a row that received nothing; one that received bytes
        // starts it again.
        retry = received > 0 ? 0 : retry + 1;
        HOPVANE_TRACE(kDownloadTaskSource, 907, "****** downloading, retry num = %d\r\n", retry);
        // With the default delays, eight attempts that receive nothing wait 1, 2, 4, 8, 16, 30, 30
        // and 30 seconds, 121 in all, before the segment gives up.
        if (retry >= kMaxIdleAttempts) {
            HOPVANE_TRACE(kDownloadTaskSource, 910,
                "****** 已到最大尝试次数，返回“暂停中” downloading, retry num = %d\r\n", retry);
            return false;
        }
    }
}

void CDownloadTask::UpdateTaskDataThread(std::promise<std::uint32_t> *started)
{
    platform::ThreadMessage message;
    // In the Windows message model a peek creates the thread's queue. It therefore comes before
    // the id is published, so that no message is posted to a thread without a queue.
    platform::peekMessage(&message, platform::PM_NOREMOVE);
    started->set_value(platform::currentThreadId());
    while (platform::getMessage(&message)) {
        if (message.message == WM_SEGMENT_PROGRESS) {
            std::lock_guard<std::recursive_mutex> taskLock(m_taskLock);
            for (SegmentRecord &record : m_records) {
                // wParam holds the start of the segment and identifies its record; lParam holds
                // its total so far and not an increment, so a later message simply replaces an
                // earlier one.
                if (std::uint64_t(record.start) == message.wParam) {
                    record.done = message.lParam;
                    break;
                }
            }
        } else if (message.message == WM_UPDATE_THREAD_EXIT) {
            HOPVANE_TRACE(kDownloadTaskSource, 543, "UpdateTaskDataThread() recv exit message\r\n");
            return;
        } else {
            HOPVANE_TRACE(kDownloadTaskSource, 548, "****** UpdateTaskDataThread() exception msg.message = %u\r\n",
                message.message);
        }
    }
}

// Saves the resume file, computes percentage and speed from the records, then asks the threads for
// the state. periodMs must not be 0, as the speed is divided by it.
DOWNLOAD_SOFTWARE_INFO CDownloadTask::GetProgress(unsigned periodMs)
{
    SaveCfg();
    {
        std::lock_guard<std::recursive_mutex> taskLock(m_taskLock);
        // The set-up has not filled the records yet.
        if (m_records.empty()) {
            m_info.state = DOWNLOAD_NONE;
            return m_info;
        }
        std::int64_t done = 0;
        std::int64_t left = 0;
        for (const SegmentRecord &record : m_records) {
            done += record.done;
            left += record.length;
        }
        const std::int64_t fileSize = m_base.fileSize;
        if (fileSize > 0) {
            // left is the length of all unfinished records and done the part of it that has
            // arrived. With 1000 bytes in the file, 300 left and 100 done, this is (1000 - 300 +
            // 100) * 100 / 1000 = 80.
            m_info.percent = std::int32_t(double(fileSize - left + done) * 100.0 / double(fileSize));
        } else {
            // No length: an estimate that creeps towards 98 and never falls.
            std::srand(unsigned(std::time(nullptr)));
            const double r = double(std::rand() % 32768);
            const double p = m_info.percent;
            m_info.percent = std::int32_t(p + r / 32767.0 * (98.0 - p));
        }
        // Bytes per period turned into KiB/s: 524288 bytes in 500 ms give 1024.
        const double speed = double(done - m_previousDone) * 1000.0 / (double(periodMs) * 1024.0);
        // Negative when a short segment was queued again, because its done count went back to 0.
        m_info.speed = speed < 0 ? 0 : std::int32_t(speed);
        m_previousDone = done;
    }
    // Called after the task lock is released, since it takes the table lock first.
    int state = GetTaskState();
    // The estimate for an unknown length stays at 98 or below, so without this the next test would
    // report such a download as running for good.
    if (state == DOWNLOAD_FINISHED && m_base.fileSize < 0)
        m_info.percent = 100;
    // The last progress messages may still be on their way: not final before the bytes are counted.
    if (state == DOWNLOAD_FINISHED && m_info.percent < 100)
        state = DOWNLOAD_RUNNING;
    m_info.state = state;
    return m_info;
}

// One running or unstarted segment makes the task running, even if others have failed. A failure
// shows as interrupted only once no thread works any more.
int CDownloadTask::GetTaskState()
{
    std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
    int failures = 0;
    for (const SegmentEntry &entry : m_table) {
        if (!entry.thread)
            return DOWNLOAD_RUNNING; // not started yet
        switch (entry.thread->state()) {
        case platform::WorkerThread::State::NotStarted:
        case platform::WorkerThread::State::Running: return DOWNLOAD_RUNNING;
        case platform::WorkerThread::State::FailedToStart: ++failures; break;
        case platform::WorkerThread::State::Finished:
            if (entry.thread->exitCode() == 1)
                ++failures;
            break;
        }
    }
    if (failures) {
        HOPVANE_TRACE(kDownloadTaskSource, 1005, "下载%s中断\r\n", CUtil::TToANSI(m_param.url).c_str());
        return DOWNLOAD_INTERRUPTED;
    }
    if (!m_table.empty())
        return DOWNLOAD_FINISHED;
    // A resumed download whose every segment was already complete has nothing left to run.
    std::lock_guard<std::recursive_mutex> taskLock(m_taskLock);
    // m_setUp separates a table that is empty because nothing was left to fetch from one that has
    // not been filled yet.
    return m_setUp && !m_records.empty() ? DOWNLOAD_FINISHED : DOWNLOAD_NONE;
}

// The order matters. The flag and the probe's stop let the set-up end, so that no new threads
// appear; then the segment threads are ended, then the update thread that counts their bytes, and
// the resume file is saved last.
void CDownloadTask::Stop()
{
    m_stopping = true;
    m_probe.Stop();
    if (m_dispatchThread) {
        if (!m_dispatchThread->waitFor(5000))
            HOPVANE_TRACE(kDownloadTaskSource, 408, "***TerminateThread-->CDownloadTask::WaitDispatch.\n");
        m_dispatchThread.reset();
    }
    StopDownloadThreads();
    std::shared_ptr<platform::WorkerThread> update;
    {
        std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
        update.swap(m_updateThread);
    }
    if (update) {
        // Posted after the segment threads were waited for, so their progress messages stand
        // before it in the queue and are counted before the final save.
        platform::postThreadMessage(m_updateThreadId, WM_UPDATE_THREAD_EXIT, 0, 0);
        if (!update->waitFor(5000))
            HOPVANE_TRACE(kDownloadTaskSource, 479, "***TerminateThread-->CDownloadTask::StopUpdateThread.\n");
        m_updateThreadId = 0;
    }
    SaveCfg();
}

// Signals every downloader and thread before waiting for any, so they wind down side by side.
void CDownloadTask::StopDownloadThreads()
{
    std::vector<std::shared_ptr<platform::WorkerThread>> threads;
    {
        std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
        for (SegmentEntry &entry : m_table) {
            entry.downloader->Stop();
            if (entry.thread) {
                entry.thread->interrupt();
                threads.push_back(entry.thread);
            }
        }
    }
    // Waited for without the table lock, which a thread re-queueing its segment needs; a thread
    // still running afterwards keeps its own references to downloader, segment and task.
    const std::uint32_t begin = platform::tickCount();
    for (const auto &thread : threads) {
        // All threads share one budget of 10 seconds: if the first takes 9, the next gets 1, and
        // once it is spent the rest are only polled. The unsigned subtraction stays right when the
        // tick counter wraps.
        const std::uint32_t spent = platform::tickCount() - begin;
        thread->waitFor(spent < 10000 ? 10000 - spent : 0);
    }
    std::lock_guard<std::recursive_mutex> tableLock(m_tableLock);
    for (SegmentEntry &entry : m_table)
        entry.downloader->Close();
    m_table.clear();
}

bool CDownloadTask::FinishFile(std::wstring &finalPath)
{
    DeleteCfg();
    runDownloadStepHook(DownloadStep::Checked);
    finalPath = CUtil::GetRealPathFromTempPath(m_tempPath);
    std::string folder;
    std::string finalName;
    // The error reported when the folder cannot be opened or the path cannot be split, where no
    // rename sets errno.
    int error = EIO;
    bool named = false;
    if (Folder() && CDownloadFolder::SplitPath(narrowPath(finalPath), &folder, &finalName)) {
        // errno is read directly after the rename, before closing or removing the file can change
        // it.
        named = m_folder->Rename(TempName(), finalName);
        error = errno;
    }
    if (m_tempFile)
        m_tempFile->Close();
    if (!named) {
        // A package that did not take its name is no finished download.
        HOPVANE_TRACE(kDownloadTaskSource, 540, "%s,path = %s 无法改名\r\n", "CDownloadTask::FinishFile",
            CUtil::TToANSI(finalPath).c_str());
        // Never 0 after a failure, because WriteError() uses 0 for no error.
        m_writeError = error != 0 ? error : EIO;
        if (m_folder)
            m_folder->Remove(TempName());
        return false;
    }
    runDownloadStepHook(DownloadStep::Renamed);
    return true;
}

void CDownloadTask::DiscardFile()
{
    DeleteCfg();
    if (Folder())
        m_folder->Remove(TempName());
    if (m_tempFile)
        m_tempFile->Close();
}

// Gives null when the path cannot be split or the folder is refused, so callers test the result. A
// failure is not remembered: the next call tries again.
const std::shared_ptr<CDownloadFolder> &CDownloadTask::Folder()
{
    std::string folder;
    std::string name;
    if (!m_folder && CDownloadFolder::SplitPath(narrowPath(m_tempPath), &folder, &name))
        m_folder = CDownloadFolder::Open(folder, false, nullptr);
    return m_folder;
}

// The part after the last slash or backslash, as the folder object takes names relative to itself:
// "a/b.tmp" gives "b.tmp".
std::string CDownloadTask::TempName() const
{
    const std::string path = narrowPath(m_tempPath);
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads through the open handle, so it has to run before FinishFile or DiscardFile, which close
// it. It only reports the result; renaming or discarding the file is left to the caller.
bool CDownloadTask::MD5Check(DOWNLOAD_SOFTWARE_INFO &info, DownloadCallback callback)
{
    // Without an expected sum the check passes at once, and neither info nor the callback is
    // touched.
    if (m_param.md5.empty())
        return true;
    info.state = DOWNLOAD_MD5_CHECKING;
    if (callback)
        callback(&info);
    info.filePath = m_tempPath;
    // The file the segments wrote, through their handle: never another one found by its name.
    const std::string digest = m_tempFile ? lowerAscii(CMD5Checksum().DigestHandle(*m_tempFile)) : std::string();
    const bool match = digest == lowerAscii(CUtil::TToANSI(m_param.md5));
    info.state = match ? DOWNLOAD_MD5_OK : DOWNLOAD_MD5_FAILED;
    if (match)
        HOPVANE_TRACE(kDownloadTaskSource, 368, "%s,文件MD5 = %s, path = %s MD5校验成功\r\n", "CDownloadTask::MD5Check",
            digest.c_str(), CUtil::TToANSI(m_tempPath).c_str());
    else
        HOPVANE_TRACE(kDownloadTaskSource, 357, "%s,文件MD5 = %s, path = %s MD5校验失败\r\n", "CDownloadTask::MD5Check",
            digest.c_str(), CUtil::TToANSI(m_tempPath).c_str());
    if (callback)
        callback(&info);
    return match;
}
