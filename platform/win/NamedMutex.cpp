#include "NamedMutex.h"

#include "OwnFile.h"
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
    struct stat info;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    errno = ENOTDIR;
    return S_ISDIR(info.st_mode);
}

// The variables the lock folder follows, in the order they decide it.
constexpr const char *kFolderVariables[] = {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "HOME", "TMPDIR"};

using Attempt = LockFolderAttempt;

// What errno, met making a folder or a file in it, tells the user.
Attempt::Cause causeOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return Attempt::Cause::Missing;
    case ENOSPC:
    case EDQUOT: return Attempt::Cause::Full;
    case EACCES:
    case EPERM:
    case EROFS: return Attempt::Cause::Unwritable;
    default: return Attempt::Cause::Other;
    }
}

// The same for the lock file at `at`: anything standing there but a lock file of the user's own
// (another account's file, readable or not, a folder, a link, a FIFO) is what stops the lock,
// whatever its opening met (EACCES for a file the user may not read, EROFS on a read-only disk).
Attempt::Cause causeAtName(const std::string &at, int error)
{
    struct stat info;
    if (::lstat(at.c_str(), &info) == 0 && !(S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid()))
        return Attempt::Cause::SomethingAtName;
    switch (error) {
    case EPERM:
    case ELOOP:
    case EISDIR:
    case ENXIO: return Attempt::Cause::SomethingAtName;
    default: return causeOf(error);
    }
}

// After su or sudo $XDG_RUNTIME_DIR may still name another account's folder, and without a
// session there is none: the temporary folder is shared, so the data folder comes next; a folder
// that cannot take the lock folder passes it on to the next. used tells how many of the variables
// above decided it; all four: the temporary folder. tried: the folders passed over and why.
std::string findLockFolder(int *used, std::vector<Attempt> &tried)
{
    tried.clear();
    const std::string runtime = environmentText(kFolderVariables[0]);
    *used = 1;
    if (runtime.empty() || runtime.front() != '/') {
        tried.push_back({Attempt::Place::Runtime, {}, {}, Attempt::Cause::NotSet, 0});
    } else if (!isPrivateFolder(runtime)) {
        struct stat info;
        const bool missing = ::lstat(runtime.c_str(), &info) != 0 && errno == ENOENT;
        tried.push_back({Attempt::Place::Runtime, runtime, runtime,
            missing ? Attempt::Cause::Missing : Attempt::Cause::NotUsersOwn, missing ? ENOENT : EPERM});
    } else {
        const std::string folder = privateFolder(runtime, "ydk-mutexes");
        if (!folder.empty())
            return folder;
        tried.push_back({Attempt::Place::Runtime, runtime, runtime, causeOf(errno), errno});
    }
    const std::string data = userDataFolder();
    *used = 3;
    if (data.empty()) {
        tried.push_back({Attempt::Place::Data, {}, {}, Attempt::Cause::NotSet, 0});
    } else if (!makeFolderChain(data)) {
        tried.push_back({Attempt::Place::Data, data, data, causeOf(errno), errno});
    } else {
        const std::string folder = privateFolder(data, "ydk-mutexes");
        if (!folder.empty())
            return folder;
        tried.push_back({Attempt::Place::Data, data, data, causeOf(errno), errno});
    }
    *used = 4;
    std::string temporary = temporaryFolder();
    temporary.pop_back();
    const std::string folder = privateTempFolder("ydk-mutexes");
    if (folder.empty())
        tried.push_back({Attempt::Place::Temporary, temporary, temporary, causeOf(errno), errno});
    return folder;
}

// Kept for the process while the variables that decided it stay the same, so taking a lock
// costs no look at the folder. Only the fallback in the temporary folder, which a clean-up may
// remove and another account then make anew, is looked at on every use; the others lie in
// folders no one else can write, and are looked at again when a lock file cannot be made in
// them (removed meanwhile). tried: the folders passed over on the way to it, and why; place:
// where it lies.
std::string currentLockFolder(bool lookAgain, std::vector<Attempt> *tried = nullptr, Attempt::Place *place = nullptr)
{
    static std::mutex lock;
    static std::string seen[4], folder;
    static std::vector<Attempt> passed;
    static int used = 0;
    std::lock_guard<std::mutex> guard(lock);
    bool same = used > 0;
    for (int i = 0; same && i < used; ++i) {
        const char *value = std::getenv(kFolderVariables[i]);
        same = seen[i] == (value ? value : "");
    }
    if (!same || ((lookAgain || used > 3) && !isPrivateFolder(folder))) {
        folder = findLockFolder(&used, passed);
        for (int i = 0; i < 4; ++i)
            seen[i] = environmentText(kFolderVariables[i]);
        if (folder.empty())
            used = 0;
    }
    if (tried)
        *tried = passed;
    if (place)
        *place = used == 1 ? Attempt::Place::Runtime : used == 3 ? Attempt::Place::Data : Attempt::Place::Temporary;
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

std::string lockFileIn(std::string path, const std::wstring &name)
{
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

bool isRefusedName(const std::wstring &name)
{
    return name.empty() || name.size() > kMaxName || name.find(L'\\') != std::wstring::npos;
}

std::string lockFileOf(const std::wstring &name)
{
    return isRefusedName(name) ? std::string() : lockFileIn(currentLockFolder(false), name);
}
} // namespace

std::string NamedMutex::lockFolder()
{
    return currentLockFolder(false);
}

std::string NamedMutex::lockFilePath(const std::wstring &name)
{
    return lockFileOf(name);
}

bool NamedMutex::create(const std::wstring &name)
{
    release();
    m_attempts.clear();
    if (isRefusedName(name))
        return false;
    Attempt::Place place;
    std::string folder = currentLockFolder(false, &m_attempts, &place);
    // Shared: a second holder of the same name is allowed, and exists() tests for any holder.
    int fd = folder.empty() ? -1 : takeLockFile(lockFileIn(folder, name).c_str(), LockFileOwner::User, LOCK_SH);
    if (fd < 0 && (folder.empty() || errno == ENOENT)) {
        folder = currentLockFolder(true, &m_attempts, &place);
        fd = folder.empty() ? -1 : takeLockFile(lockFileIn(folder, name).c_str(), LockFileOwner::User, LOCK_SH);
    }
    if (fd < 0) {
        const int error = errno;
        if (!folder.empty()) {
            const std::string at = lockFileIn(folder, name);
            m_attempts.push_back({place, folder, at, causeAtName(at, error), error});
        }
        return false;
    }
    m_attempts.clear();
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
    const std::string path = lockFileOf(name);
    return !path.empty() && isLockHeld(path.c_str());
}

} // namespace platform
