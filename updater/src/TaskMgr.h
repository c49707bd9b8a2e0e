// The owner of every download task of the process: hands out task ids, keeps the tasks in
// creation order, runs the notify thread that measures them once a second, completes or drops
// finished and failed ones and calls their callbacks, and stops tasks on request. Beside it the
// URL mutex table tells every process of the user which URLs are being downloaded.
#pragma once

#include "DownloadLibrary.h"
#include "NamedMutex.h"
#include "WorkerThread.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CDownloadTask;

class CTaskMgr
{
public:
    static CTaskMgr &GetInstance();
    // Stops and removes every task (their resume files saved), then ends the notify thread.
    ~CTaskMgr();

    DOWNLOAD_SOFTWARE_INFO CreateTask(const DOWNLOAD_PARAM &param);
    bool PauseTask(std::int32_t taskId);
    bool DeleteTask(std::int32_t taskId) { return PauseTask(taskId); }
    bool DeleteAllTask();
    int GetTaskCount();
    // One pass over the tasks; true when the list is empty afterwards.
    bool Notify(unsigned periodMs);
    // Ends the notify thread; no pass runs after it returns. False when there was none.
    bool CloseThread();

    bool DownloadTextFile(const std::wstring &url, std::string &text);
    bool DownloadTinyFile(const std::wstring &url, const std::wstring &target);
    SYSTEMTIME GetFileLastModifyTime(const std::wstring &url);

private:
    CTaskMgr();

    struct Entry
    {
        std::int32_t taskId;
        std::shared_ptr<CDownloadTask> task; // null: removed, compacted after the pass
        DownloadCallback callback;
    };

    std::recursive_mutex m_managerLock;
    std::recursive_mutex m_listLock;
    std::vector<Entry> m_list;
    std::int32_t m_lastId = 0;
    std::shared_ptr<platform::WorkerThread> m_notifyThread;
    bool m_closing = false; // guarded by the manager lock
};

class CUrlMutexTable
{
public:
    static CUrlMutexTable &GetInstance();

    bool Exists(const std::wstring &url);
    // A refused name keeps an entry without a held mutex.
    void Create(const std::wstring &url);
    // Lets go of this process's mutex for `url`, if it has one.
    void Release(const std::wstring &url);

private:
    std::mutex m_lock;
    std::map<std::wstring, std::unique_ptr<platform::NamedMutex>> m_mutexes;
};
