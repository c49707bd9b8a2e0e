// A second process for the download tests.
//   download_helper is-downloading URL          exit code 0 when the URL is being downloaded, else 1
//   download_helper run URL FILE MILLISECONDS   starts a segmented task, then returns from main
#include "DownloadLibrary.h"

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
    return 3;
}
