#include "NamedMutex.h"

#include "PrivateFolderSys.h"
#include "SystemFolders.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr std::size_t kMaxName = 260;

std::string environmentText(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The whole chain, as a fresh account may lack "~/.local" too; new parts are the user's alone.
bool makeFolderChain(const std::string &folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// After su or sudo $XDG_RUNTIME_DIR may still name another account's folder, and without a
// session there is none: the temporary folder is shared, so the data folder comes next.
std::string findLockFolder(const std::string &runtime, const std::string &data)
{
    if (!runtime.empty() && runtime.front() == '/' && isPrivateFolder(runtime))
        return privateFolder(runtime, "ydk-mutexes");
    if (!data.empty() && makeFolderChain(data))
        return privateFolder(data, "ydk-mutexes");
    std::string temporary = temporaryFolder();
    temporary.pop_back();
    return privateFolder(temporary, "ydk-mutexes-" + std::to_string(::getuid()));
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

// A descriptor of the user's own regular file at path, or -1; never follows a link and never
// waits (a FIFO would block the open until someone writes to it).
int openLockFile(const std::string &path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}
} // namespace

std::string NamedMutex::lockFolder()
{
    // Kept for the process while the environment is the same and the folder is still the
    // user's, so taking a lock costs one look at the folder.
    static std::mutex lock;
    static std::string key, folder;
    const std::string runtime = environmentText("XDG_RUNTIME_DIR");
    const std::string data = userDataFolder();
    std::string now = runtime + '\n' + data + '\n' + temporaryFolder();
    std::lock_guard<std::mutex> guard(lock);
    if (folder.empty() || now != key || !isPrivateFolder(folder)) {
        folder = findLockFolder(runtime, data);
        key = std::move(now);
    }
    return folder;
}

std::string NamedMutex::lockFilePath(const std::wstring &name)
{
    if (name.empty() || name.size() > kMaxName || name.find(L'\\') != std::wstring::npos)
        return {};
    std::string path = lockFolder();
    if (path.empty())
        return {};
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
    int fd = openLockFile(path, O_RDWR | O_CREAT);
    // Nothing of that kind is a lock of the user's: it goes, and so a run is never stopped by it.
    if (fd < 0 && (errno == EPERM || errno == ELOOP) && ::unlink(path.c_str()) == 0)
        fd = openLockFile(path, O_RDWR | O_CREAT);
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
    const int fd = openLockFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace platform
