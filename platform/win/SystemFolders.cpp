/*
 * Works out folder paths from environment variables, read afresh on each call, with fixed
 * fallbacks where there are any. Nothing is created or checked on disk, so a returned folder may
 * not exist. The only shared state is the override of the program folder: a mutex guards it, and
 * while set it wins over the environment and the executable's own location.
 */
#include "SystemFolders.h"

#include "ExecutableFile.h"

#include <cstdlib>
#include <mutex>

#include <limits.h>
#include <unistd.h>

namespace platform {
namespace {
std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Stops at one character so that the root survives: "/a//" becomes "/a", and "///" becomes "/".
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Joins without resolving "." or "..". If the working directory can't be read, the path comes back
// still relative.
std::string absolute(const std::string &path)
{
    if (path.empty() || path.front() == '/')
        return path;
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return path;
    return std::string(buffer) + '/' + path;
}

// Made on first use: global objects of the programs ask for the folder before this file's own
// globals would be constructed.
std::mutex &overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::string &overrideFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

std::string userDataFolder()
{
    // Relative values are invalid for XDG variables and must be ignored.
    const std::string xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/')
        return withoutTrailingSlashes(xdg);
    const std::string home = environment("HOME");
    if (!home.empty() && home.front() == '/')
        return withoutTrailingSlashes(home) + "/.local/share";
    return std::string();
}

std::string temporaryFolder()
{
    std::string folder = environment("TMPDIR");
    if (folder.empty())
        folder = "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string commonDocumentsFolder()
{
    const std::string folder = environment("YDK_COMMON_DOCUMENTS_DIR");
    return withoutTrailingSlashes(folder.empty() ? std::string("/var/tmp") : folder);
}

std::string programDirectory()
{
    {
        // The inner block releases the lock before the slower environment and executable lookups.
        std::lock_guard<std::mutex> lock(overrideMutex());
        if (!overrideFolder().empty())
            return overrideFolder();
    }
    const std::string env = environment("YDK_PROGRAM_DIR");
    if (!env.empty())
        return withoutTrailingSlashes(absolute(env));
    const std::string exe = executableFilePath();
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // For "/prog" the slash is at 0 and substr would give an empty text, which means "unknown" to
    // callers.
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

void setProgramDirectoryOverride(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(overrideMutex());
    // Made absolute now, so a later change of working directory does not move the override.
    overrideFolder() = folder.empty() ? std::string() : withoutTrailingSlashes(absolute(folder));
}

} // namespace platform
