// The task manager, the URL mutex table and the library's exported functions.
#include "TaskMgr.h"

#include "DownloadTask.h"
#include "SegmentDownloader.h"
#include "ThreadMessages.h"
#include "TraceLog.h"
#include "Util.h"

#include <algorithm>

namespace {
constexpr const char *kTaskMgrSource = "TaskMgr";
}

CTaskMgr &CTaskMgr::GetInstance()
{
    // The trace log and the address table are made first so that they outlive the manager's
    // shutdown at process exit: a notification pass still running then releases addresses.
    CTraceLog::GetInstance();
    CUrlMutexTable::GetInstance();
    static CTaskMgr instance;
    return instance;
}

// The notification thread starts here and uses this object until CloseThread ends it.
CTaskMgr::CTaskMgr()
{
    m_notifyThread = std::make_shared<platform::WorkerThread>();
    m_notifyThread->start([this] {
        HOPVANE_TRACE(kTaskMgrSource, 158, "thread_name = %s, thread_id = %d\r\n", "CTaskMgr::NotifyThread",
            int(platform::currentThreadId()));
        // Sleeps without the lock, so other threads can create or pause tasks between passes. An
        // interrupt from CloseThread ends the wait early.
        while (platform::interruptibleSleep(1000)) {
            // Notify takes this recursive lock again. Holding it here already keeps CloseThread
            // from setting m_closing between the test and the pass.
            std::lock_guard<std::recursive_mutex> manager(m_managerLock);
            if (m_closing)
                break;
            Notify(1000);
        }
        return 0;
    });
}

CTaskMgr::~CTaskMgr()
{
    DeleteAllTask();
    CloseThread();
}

// Takes the list lock alone, so it can answer while another thread holds the manager lock for a
// long step.
int CTaskMgr::GetTaskCount()
{
    std::lock_guard<std::recursive_mutex> list(m_listLock);
    return int(m_list.size());
}

// Holds the manager lock from set-up until the task is listed and its URL marked, so no
// notification pass sees a half-added task. A failed task is not listed and comes back with id 0.
DOWNLOAD_SOFTWARE_INFO CTaskMgr::CreateTask(const DOWNLOAD_PARAM &param)
{
    std::lock_guard<std::recursive_mutex> manager(m_managerLock);
    auto task = std::make_shared<CDownloadTask>();
    DOWNLOAD_SOFTWARE_INFO info = task->CreateTask(param);
    if (info.state == DOWNLOAD_CREATED) {
        info.taskId = ++m_lastId;
        std::lock_guard<std::recursive_mutex> list(m_listLock);
        m_list.push_back({info.taskId, task, param.callback});
        CUrlMutexTable &mutexes = CUrlMutexTable::GetInstance();
        // A name that already exists is left alone; Create would replace this table's entry for
        // it.
        if (!mutexes.Exists(param.url))
            mutexes.Create(param.url);
        return info;
    }
    HOPVANE_TRACE(kTaskMgrSource, 94, "CreateTask() failed, url = %s, directory = %s\r\n",
        CUtil::TToANSI(param.url).c_str(), CUtil::TToANSI(param.filePath).c_str());
    info.taskId = 0;
    return info;
}

// Takes the task out of the list for good, so its id finds nothing afterwards and going on needs a
// new CreateTask. The task's callback is not called from here.
bool CTaskMgr::PauseTask(std::int32_t taskId)
{
    std::lock_guard<std::recursive_mutex> manager(m_managerLock);
    std::shared_ptr<CDownloadTask> task;
    {
        std::lock_guard<std::recursive_mutex> list(m_listLock);
        // Entries without a task are passed over: Notify empties them first and erases them only
        // at the end of its pass.
        auto found = std::find_if(m_list.begin(), m_list.end(),
            [taskId](const Entry &entry) { return entry.taskId == taskId && entry.task; });
        if (found == m_list.end()) {
            HOPVANE_TRACE(kTaskMgrSource, 120, "PauseTask() TaskId = %d error, TaskIndex = %d\r\n", taskId, m_lastId);
            return false;
        }
        // This copy keeps the task alive after its entry is erased, for the calls below.
        task = found->task;
        m_list.erase(found);
    }
    // Stopped after the list lock is released: the task's set-up may be counting the list.
    CUrlMutexTable::GetInstance().Release(task->Url());
    task->Stop();
    return true;
}

bool CTaskMgr::DeleteAllTask()
{
    std::lock_guard<std::recursive_mutex> manager(m_managerLock);
    std::vector<Entry> entries;
    {
        std::lock_guard<std::recursive_mutex> list(m_listLock);
        // Swapping empties the list at once, so GetTaskCount gives 0 while the tasks are still
        // being stopped outside the list lock.
        entries.swap(m_list);
    }
    for (Entry &entry : entries) {
        if (!entry.task)
            continue;
        CUrlMutexTable::GetInstance().Release(entry.task->Url());
        entry.task->Stop();
    }
    return true;
}

// One pass over the tasks: takes each one's progress, finishes or drops those that ended, then
// reports to the callback. True when no task is left. Ended entries only lose their task during
// the walk, so the indexes stay put, and are erased together afterwards.
bool CTaskMgr::Notify(unsigned periodMs)
{
    std::lock_guard<std::recursive_mutex> manager(m_managerLock);
    bool removed = false;
    // Only this lock's holders change the list, so the pass walks it by index.
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        Entry &entry = m_list[i];
        if (!entry.task)
            continue;
        DOWNLOAD_SOFTWARE_INFO info = entry.task->GetProgress(periodMs);
        info.taskId = entry.taskId;
        bool final = false;
        if (info.percent == 100 && info.state == DOWNLOAD_FINISHED) {
            entry.task->Stop();
            // Checked under its ".tmp" name: only a verified file ever takes the package's
            // name, and a corrupt one is deleted instead of being found there by the next run.
            if (entry.task->MD5Check(info, entry.callback)) {
                // A verified file that cannot take its final name is reported as interrupted, with
                // the write error, instead of finished.
                if (entry.task->FinishFile(info.filePath)) {
                    info.state = DOWNLOAD_FINISHED;
                } else {
                    info.state = DOWNLOAD_INTERRUPTED;
                    info.writeError = entry.task->WriteError();
                }
            } else {
                entry.task->DiscardFile();
            }
            // Must come after the last use of the task, here WriteError; the null pointer marks
            // the entry for the clean-up below.
            entry.task.reset();
            removed = final = true;
            HOPVANE_TRACE(kTaskMgrSource, 211, "%s,url = %s, path = %s 下载完成\r\n", "CTaskMgr::Notify",
                CUtil::TToANSI(info.url).c_str(), CUtil::TToANSI(info.filePath).c_str());
        } else if (info.state == DOWNLOAD_INTERRUPTED) {
            // Read before the task is dropped, since the callback gets the error only through
            // info.
            info.writeError = entry.task->WriteError();
            HOPVANE_TRACE(kTaskMgrSource, 216, "%s,url = %s, path = %s 下载中断\r\n", "CTaskMgr::Notify",
                CUtil::TToANSI(info.url).c_str(), CUtil::TToANSI(info.filePath).c_str());
            entry.task->Stop();
            entry.task.reset();
            removed = final = true;
        }
        // Released before the callback, so that a callback asking GD_IsDownloading no longer meets
        // the mutex this table held for the task.
        if (final)
            CUrlMutexTable::GetInstance().Release(info.url);
        // Runs on the thread making the pass with the manager lock held. Creating or pausing tasks
        // from other threads waits until it returns, so a callback must not wait for such a
        // thread.
        if (entry.callback)
            entry.callback(&info);
    }
    if (removed) {
        // Writers hold both locks: the manager lock lets Notify read the list without this one,
        // and this one shuts out GetTaskCount during the change.
        std::lock_guard<std::recursive_mutex> list(m_listLock);
        m_list.erase(
            std::remove_if(m_list.begin(), m_list.end(), [](const Entry &entry) { return !entry.task; }), m_list.end());
    }
    return m_list.empty();
}

bool CTaskMgr::CloseThread()
{
    std::shared_ptr<platform::WorkerThread> thread;
    {
        std::lock_guard<std::recursive_mutex> manager(m_managerLock);
        m_closing = true;
        // Swapped out under the lock, so a second call finds no thread and returns false.
        thread.swap(m_notifyThread);
    }
    if (!thread)
        return false;
    // The manager lock is free again by now; the thread may need it to finish its pass and see
    // m_closing.
    thread->interrupt();
    if (!thread->waitFor(5000))
        HOPVANE_TRACE(kTaskMgrSource, 45, "***TerminateThread-->CTaskMgr::CloseThread.\n");
    // Tells that there was a thread to close, not that it ended within the 5 seconds.
    return true;
}

// Blocks the caller for up to the default text deadline, without taking the manager's locks.
bool CTaskMgr::DownloadTextFile(const std::wstring &url, std::string &text)
{
    CSegmentDownloader downloader;
    return downloader.DownloadText(url, &text);
}

bool CTaskMgr::DownloadTinyFile(const std::wstring &url, const std::wstring &target)
{
    HOPVANE_TRACE(
        "DownloadTask", 697, "%s,url = %s\r\n", "CDownloadTask::DownloadTinyFile", CUtil::TToANSI(url).c_str());
    // Received beside the target under a name of its own, which then replaces the target: a
    // link at either name is replaced, never written through.
    std::string folderPath;
    std::string name;
    if (!CDownloadFolder::SplitPath(CUtil::UnicodeToUTF8(target), &folderPath, &name))
        return false;
    const std::shared_ptr<CDownloadFolder> folder = CDownloadFolder::Open(folderPath, false, nullptr);
    if (!folder)
        return false;
    const std::wstring encoded = CUtil::URLEncode(url);
    // In the target's own folder, so the rename stays within one directory: "a.ini" is received as
    // ".a.ini.part".
    const std::string partName = "." + name + ".part";
    DOWNLOAD_SEGMENT segment;
    segment.url = encoded;
    segment.file = std::make_shared<CFileHandle>();
    bool resumed = false;
    // Whatever an earlier run left is cut to nothing. Otherwise 300 new bytes over 500 old ones
    // would keep a stale tail of 200.
    if (!segment.file->OpenWorkFile(folder, partName, &resumed) || !segment.file->SetSize(0))
        return false;
    // A failed size query gives 0, which makes ReceiveRange write nothing and this call fail. The
    // segment's start and end stay 0, so the whole resource is asked for.
    segment.fileSize = CSegmentDownloader::QueryFileSizeOnce(encoded);
    bool complete = false;
    CSegmentDownloader downloader;
    const bool received = downloader.ReceiveRange(segment, &complete) > 0;
    segment.file->Close();
    // Whether receiving or renaming failed, the part file is removed.
    if (!received || !folder->Rename(partName, name)) {
        folder->Remove(partName);
        return false;
    }
    return true;
}

SYSTEMTIME CTaskMgr::GetFileLastModifyTime(const std::wstring &url)
{
    return CSegmentDownloader::QueryLastModifiedOnce(url);
}

CUrlMutexTable &CUrlMutexTable::GetInstance()
{
    static CUrlMutexTable instance;
    return instance;
}

// Asks by name and not through m_mutexes, so a mutex that this table does not hold counts too.
bool CUrlMutexTable::Exists(const std::wstring &url)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return platform::NamedMutex::exists(url);
}

void CUrlMutexTable::Create(const std::wstring &url)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto mutex = std::make_unique<platform::NamedMutex>();
    mutex->create(url);
    // The table owns the mutex; an earlier one under the same URL is destroyed by this assignment.
    m_mutexes[url] = std::move(mutex);
}

// Erasing destroys the table's mutex; an unknown URL changes nothing. The key is the exact text,
// so it must be spelled as it was for Create.
void CUrlMutexTable::Release(const std::wstring &url)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_mutexes.erase(url);
}

// The first call that reaches the manager also creates it and starts its notification thread.
DOWNLOAD_SOFTWARE_INFO GD_CreateTask(const DOWNLOAD_PARAM &param)
{
    return CTaskMgr::GetInstance().CreateTask(param);
}

bool GD_PauseTask(std::int32_t taskId)
{
    return CTaskMgr::GetInstance().PauseTask(taskId);
}

bool GD_DeleteTask(std::int32_t taskId)
{
    return CTaskMgr::GetInstance().DeleteTask(taskId);
}

bool GD_DeleteAllTask()
{
    return CTaskMgr::GetInstance().DeleteAllTask();
}

bool GD_DownloadTextFile(const std::wstring &url, std::string &text)
{
    return CTaskMgr::GetInstance().DownloadTextFile(url, text);
}

bool GD_DownloadTinyFile(const std::wstring &url, const std::wstring &target)
{
    return CTaskMgr::GetInstance().DownloadTinyFile(url, target);
}

SYSTEMTIME GD_GetFileLastModifyTime(const std::wstring &url)
{
    return CTaskMgr::GetInstance().GetFileLastModifyTime(url);
}

// Goes straight to the mutex table, so asking does not create the manager or start its thread.
bool GD_IsDownloading(std::wstring url)
{
    return CUrlMutexTable::GetInstance().Exists(url);
}
