#include "SystemFolders.h"

#include <cstdlib>

namespace platform {
namespace {
std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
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

} // namespace platform
