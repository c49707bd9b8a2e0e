/*
 * Answers where the running program lies. An override shared by all threads under a mutex wins;
 * otherwise the system is asked on the first call that needs it, and that answer, even an empty
 * one, is kept for the process.
 */
#include "ExecutableFile.h"

#include <mutex>

#include <limits.h>
#include <unistd.h>

namespace platform {
namespace {
std::mutex pathOverrideMutex;
std::string pathOverride;
} // namespace

std::string executableFilePath()
{
    {
        std::lock_guard<std::mutex> lock(pathOverrideMutex);
        if (!pathOverride.empty())
            return pathOverride;
    }
    // The running file stays where it was started from; read its link once.
    static const std::string self = [] {
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
        // readlink cuts a long path without an error, so a full buffer counts as unreadable.
        if (length <= 0 || length >= ssize_t(sizeof buffer))
            return std::string();
        return std::string(buffer, std::size_t(length));
    }();
    return self;
}

void setExecutableFilePathOverride(const std::string &path)
{
    std::lock_guard<std::mutex> lock(pathOverrideMutex);
    pathOverride = path;
}

} // namespace platform
