#include "NamedMutex.h"

#include "SystemFolders.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr std::size_t kMaxName = 260;

std::string lockFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? std::string(runtime) + "/ydk-mutexes"
                                             : temporaryFolder() + "/ydk-mutexes-" + std::to_string(getuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

// Every code unit as four hex digits keeps names that differ only in letter case or escapes
// apart; long names exceed a file name's 255 bytes, so they are split into folders of 240.
std::string encodedName(const std::wstring &name)
{
    static const char digits[] = "0123456789abcdef";
    std::string encoded;
    for (wchar_t c : name) {
        const std::uint32_t unit = std::uint32_t(c);
        for (int shift = 20; shift >= 0; shift -= 4)
            encoded += digits[(unit >> shift) & 0xf];
    }
    return encoded;
}
} // namespace

std::string NamedMutex::lockFilePath(const std::wstring &name)
{
    if (name.empty() || name.size() > kMaxName || name.find(L'\\') != std::wstring::npos)
        return {};
    std::string path = lockFolder();
    const std::string encoded = encodedName(name);
    for (std::size_t at = 0; at < encoded.size(); at += 240) {
        path += '/';
        path += encoded.substr(at, 240);
        if (at + 240 < encoded.size()) {
            path += ".d";
            ::mkdir(path.c_str(), 0700);
        }
    }
    return path + ".lock";
}

bool NamedMutex::create(const std::wstring &name)
{
    release();
    const std::string path = lockFilePath(name);
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Shared: a second holder of the same name is allowed, and exists() tests for any holder.
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void NamedMutex::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool NamedMutex::exists(const std::wstring &name)
{
    const std::string path = lockFilePath(name);
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace platform
