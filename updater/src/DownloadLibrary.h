// The download library's interface for the updater: a task downloads one resource into one file,
// in parallel ranged segments when allowed, reports snapshots to its callback once a second on the
// library's notify thread and can be paused and resumed later from its ".tmp" and ".cfg" files.
// The single-shot functions fetch a text, a small file or a Last-Modified date. Failures are
// results (false, 0, a state), never exceptions.
#pragma once

#include "Http.h"

#include <cstdint>
#include <string>

enum DOWNLOAD_STATE : std::int32_t {
    DOWNLOAD_NONE = 0,
    DOWNLOAD_CREATED = 1,
    DOWNLOAD_BAD_URL = 2,
    DOWNLOAD_NO_DIRECTORY = 3,
    DOWNLOAD_OFFLINE = 4,
    DOWNLOAD_NOT_FOUND = 5,
    DOWNLOAD_INTERRUPTED = 6,
    DOWNLOAD_RUNNING = 7,
    DOWNLOAD_FINISHED = 8,
    DOWNLOAD_MD5_CHECKING = 9,
    DOWNLOAD_MD5_FAILED = 10,
    DOWNLOAD_MD5_OK = 11,
};

// A snapshot of one task; the callback's pointer is valid only during the call.
struct DOWNLOAD_SOFTWARE_INFO
{
    std::int32_t taskId = 0; // 0 when creation failed
    std::wstring url; // as the caller wrote it
    std::wstring filePath; // the ".tmp" path while running, the final path at completion
    std::int64_t fileSize = 0; // -1 when the server sent no length
    std::int32_t speed = 0; // KiB/s over the last second
    std::int32_t percent = 0;
    std::uintptr_t userData = 0;
    std::int32_t state = DOWNLOAD_NONE;
    std::int32_t writeError = 0; // with DOWNLOAD_INTERRUPTED: errno of the failed file write, else 0
};

// Runs on the notify thread with the library's lock held: it must not create, pause or delete
// tasks.
using DownloadCallback = void (*)(DOWNLOAD_SOFTWARE_INFO *info);

struct DOWNLOAD_PARAM
{
    std::wstring url;
    std::wstring filePath; // its folder must exist
    bool allowSegments = false;
    std::int32_t segmentCount = 0; // 0: the library chooses
    std::uintptr_t userData = 0;
    std::wstring md5; // 32 hex digits, either case; empty: no check
    DownloadCallback callback = nullptr;
};

DOWNLOAD_SOFTWARE_INFO GD_CreateTask(const DOWNLOAD_PARAM &param);
// Stops the task and keeps its ".tmp" and ".cfg" files; false for an unknown id.
bool GD_PauseTask(std::int32_t taskId);
bool GD_DeleteTask(std::int32_t taskId);
bool GD_DeleteAllTask();
bool GD_DownloadTextFile(const std::wstring &url, std::string &text);
bool GD_DownloadTinyFile(const std::wstring &url, const std::wstring &target);
SYSTEMTIME GD_GetFileLastModifyTime(const std::wstring &url);
// True while a process of this user has an unfinished task for exactly this URL text.
bool GD_IsDownloading(std::wstring url);
