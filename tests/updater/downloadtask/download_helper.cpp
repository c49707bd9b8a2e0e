// A second process for the download tests.
//   download_helper is-downloading URL          exit code 0 when the URL is being downloaded, else 1
//   download_helper run URL FILE MILLISECONDS   starts a segmented task, then returns from main
//   download_helper fetch URL FILE MD5          downloads (resuming) until the task ends: exit code
//                                               0 for a checked file, 1 for any other end
#include "DownloadLibrary.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {
std::wstring wide(const char *text)
{
    std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end()); // the tests pass ASCII only
}

std::atomic<int> finalState {DOWNLOAD_NONE};
std::atomic<bool> checked {false};

void onEvent(DOWNLOAD_SOFTWARE_INFO *info)
{
    if (info->state == DOWNLOAD_MD5_OK)
        checked = true;
    if (info->state == DOWNLOAD_FINISHED || info->state == DOWNLOAD_INTERRUPTED || info->state == DOWNLOAD_MD5_FAILED)
        finalState = info->state;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "is-downloading") == 0)
        return GD_IsDownloading(wide(argv[2])) ? 0 : 1;
    if (argc == 5 && std::strcmp(argv[1], "run") == 0) {
        DOWNLOAD_PARAM param;
        param.url = wide(argv[2]);
        param.filePath = wide(argv[3]);
        param.allowSegments = true;
        if (GD_CreateTask(param).state != DOWNLOAD_CREATED)
            return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[4])));
        return 0; // the library's shutdown stops the task and saves its resume file
    }
    if (argc == 5 && std::strcmp(argv[1], "fetch") == 0) {
        DOWNLOAD_PARAM param;
        param.url = wide(argv[2]);
        param.filePath = wide(argv[3]);
        param.md5 = wide(argv[4]);
        param.allowSegments = true;
        param.callback = onEvent;
        if (GD_CreateTask(param).state != DOWNLOAD_CREATED)
            return 2;
        while (finalState == DOWNLOAD_NONE)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return finalState == DOWNLOAD_FINISHED && checked ? 0 : 1;
    }
    return 3;
}
