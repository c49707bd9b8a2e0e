#include "TrustedFolder.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {
TrustedFolderStepHook trustStepHook = nullptr;

std::vector<std::string> pathParts(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// A path as the user reads it in a refusal.
std::string quoted(const std::string &path)
{
    return "“" + path + "”";
}

// The account that owns a part, as the user knows it: its name, or its number when it has none.
std::string otherAccount(uid_t uid)
{
    passwd entry;
    passwd *found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name
        && found->pw_name[0] != '\0')
        return "属于另一个用户“" + std::string(found->pw_name) + "”";
    return "属于另一个用户（用户号 " + std::to_string(uid) + "）";
}

// Why the part cannot open, in the user's words; a link comes out as ELOOP whichever way the
// kernel said it.
std::string openFailure(int parent, const std::string &part, const std::string &shown, int &error)
{
    struct stat info;
    if ((error == ELOOP || error == ENOTDIR) && ::fstatat(parent, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        error = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
        return S_ISLNK(info.st_mode) ? quoted(shown) + "是一个链接，程序不跟随链接" : quoted(shown) + "不是文件夹";
    }
    if (error == ENOENT)
        return quoted(shown) + "不存在";
    return "无法打开" + quoted(shown) + "：" + std::strerror(error);
}

// Empty when the folder may lead on; belowShared: its parent is a sticky folder every account
// can write to. A refusal for the part's owner sets cause to Owner.
std::string checkPart(const struct stat &info, const std::string &shown, bool belowShared, RefusalCause &cause)
{
    const uid_t self = ::geteuid();
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!S_ISDIR(info.st_mode))
        return quoted(shown) + "不是文件夹";
    if (belowShared) {
        if (info.st_uid != self) {
            cause = RefusalCause::Owner;
            return quoted(shown) + "位于所有用户都能写入的文件夹中，却不属于当前用户";
        }
        if (othersWrite)
            return quoted(shown) + "位于所有用户都能写入的文件夹中，其他用户也能写入它";
        return {};
    }
    if (info.st_uid != 0 && info.st_uid != self) {
        cause = RefusalCause::Owner;
        return quoted(shown) + otherAccount(info.st_uid);
    }
    if (!othersWrite || (info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0))
        return {};
    return (info.st_mode & S_IWOTH) != 0 ? quoted(shown) + "可被所有用户写入"
                                         : quoted(shown) + "可被其所属组的用户写入";
}

// The folder written into must be the user's own: root's passes only on the way to it, since a
// folder a run as root left would refuse this user's files.
std::string checkLast(const struct stat &info, const std::string &shown, RefusalCause &cause)
{
    if (info.st_uid != ::geteuid()) {
        cause = RefusalCause::Owner;
        return quoted(shown)
            + (info.st_uid == 0 ? "属于系统管理员（root），不属于当前用户" : otherAccount(info.st_uid));
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return {};
    if ((info.st_mode & S_ISVTX) != 0) {
        return quoted(shown)
            + ((info.st_mode & S_IWOTH) != 0 ? "是所有用户都能放入文件的文件夹"
                                             : "是其所属组的用户都能放入文件的文件夹");
    }
    return (info.st_mode & S_IWOTH) != 0 ? quoted(shown) + "可被所有用户写入"
                                         : quoted(shown) + "可被其所属组的用户写入";
}

// A link is followed only where nobody but root or this user could have put it or can change it.
bool holdsTrustedLinks(const struct stat &folder)
{
    return (folder.st_uid == 0 || folder.st_uid == ::geteuid()) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string joined(const std::string &folder, const std::string &part)
{
    return folder + (folder.size() > 1 ? "/" : "") + part;
}

// What a link says, or empty when it cannot be read.
std::string linkTarget(int folder, const std::string &name)
{
    std::string target(256, '\0');
    while (true) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), &target[0], target.size());
        if (n < 0)
            return {};
        if (std::size_t(n) < target.size()) {
            target.resize(std::size_t(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// One folder reached on the walk: its place (O_PATH), what it was found to be, its path as walked.
struct Reached
{
    int fd;
    struct stat info;
    std::string shown;
};

bool isSharedFolder(const struct stat &info)
{
    return info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}
} // namespace

TrustedFolder::~TrustedFolder()
{
    if (fd >= 0)
        ::close(fd);
}

TrustedFolder::TrustedFolder(TrustedFolder &&other) noexcept
    : fd(other.release())
    , refusal(std::move(other.refusal))
    , cause(other.cause)
    , error(other.error)
{
}

TrustedFolder &TrustedFolder::operator=(TrustedFolder &&other) noexcept
{
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = other.release();
        refusal = std::move(other.refusal);
        cause = other.cause;
        error = other.error;
    }
    return *this;
}

int TrustedFolder::release()
{
    const int released = fd;
    fd = -1;
    return released;
}

TrustedFolder openTrustedFolder(const std::string &path, bool create, bool ownLast)
{
    TrustedFolder result;
    if (path.empty() || path[0] != '/') {
        result.refusal = quoted(path) + "不是绝对路径";
        result.cause = RefusalCause::Other;
        result.error = EINVAL;
        return result;
    }
    // The folders from the root to where the walk stands: ".." steps back to the one before, so a
    // folder is never reached by a name that was not judged, and after a link ".." leaves the
    // folder the link led to, as the system resolves it.
    std::vector<Reached> chain;
    auto closeAll = [&chain] {
        for (const Reached &level : chain)
            ::close(level.fd);
        chain.clear();
    };
    std::string failure;
    int error = EPERM;
    RefusalCause cause = RefusalCause::Other;
    {
        // Parts on the way down are opened as places only (O_PATH): a folder on the way needs to
        // be searchable, not readable.
        Reached root {::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), {}, "/"};
        if (root.fd < 0 || ::fstat(root.fd, &root.info) != 0) {
            result.error = errno;
            result.refusal = "无法打开" + quoted("/") + "：" + std::strerror(errno);
            result.cause = RefusalCause::Other;
            if (root.fd >= 0)
                ::close(root.fd);
            return result;
        }
        chain.push_back(root);
        failure = checkPart(root.info, "/", false, cause);
    }
    // A path given as text is never taken apart by its text: whether "a/b/.." is "a" depends on
    // what "b" is, and a name from a description must not climb out of the folder it extends.
    const std::vector<std::string> given = pathParts(path);
    for (const std::string &part : given) {
        if (part == "..") {
            closeAll();
            result.refusal = quoted(path) + "含有“..”";
            result.cause = RefusalCause::Other;
            result.error = EINVAL;
            return result;
        }
    }
    std::deque<std::string> pending(given.begin(), given.end());
    int links = 0;
    while (!pending.empty() && failure.empty()) {
        const std::string part = pending.front();
        pending.pop_front();
        if (part == "..") {
            if (chain.size() > 1) {
                ::close(chain.back().fd);
                chain.pop_back();
            }
            continue;
        }
        const Reached &here = chain.back();
        const std::string shown = joined(here.shown, part);
        if (trustStepHook)
            trustStepHook(here.shown, part);
        int next = ::openat(here.fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(here.fd, part.c_str(), 0700) != 0 && errno != EEXIST) {
                error = errno;
                failure = "无法创建文件夹" + quoted(shown) + "：" + std::strerror(errno);
                break;
            }
            next = ::openat(here.fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            error = errno;
            failure = openFailure(here.fd, part, shown, error);
            if (error != ELOOP)
                break;
            // A link, read from the folder judged above and walked by the same rule from where it
            // leads: no name is resolved by the system between the judging and the walking.
            if (!holdsTrustedLinks(here.info)) {
                failure = quoted(shown) + "是一个链接，位于其他用户能写入的文件夹中，程序不跟随";
                break;
            }
            if (++links > kMaxTrustedLinks) {
                failure = quoted(shown) + "所经过的链接超过 " + std::to_string(kMaxTrustedLinks) + " 个";
                break;
            }
            const std::string target = linkTarget(here.fd, part);
            if (target.empty()) {
                error = ENOENT;
                failure = "无法读取链接" + quoted(shown);
                break;
            }
            failure.clear();
            error = EPERM;
            if (target[0] == '/') {
                for (std::size_t i = 1; i < chain.size(); ++i)
                    ::close(chain[i].fd);
                chain.resize(1);
            }
            const std::vector<std::string> led = pathParts(target);
            pending.insert(pending.begin(), led.begin(), led.end());
            continue;
        }
        Reached level {next, {}, shown};
        const bool belowShared = isSharedFolder(here.info);
        chain.push_back(level);
        if (::fstat(next, &chain.back().info) != 0)
            failure = "无法检查" + quoted(shown) + "：" + std::strerror(errno);
        else
            failure = checkPart(chain.back().info, shown, belowShared, cause);
    }
    if (failure.empty() && ownLast)
        failure = checkLast(chain.back().info, chain.back().shown, cause);
    if (failure.empty()) {
        // "." is no link: the same folder, now readable, so it can be listed, locked and flushed.
        result.fd = ::openat(chain.back().fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (result.fd < 0) {
            error = errno;
            failure = "无法打开" + quoted(chain.back().shown) + "：" + std::strerror(error);
        }
    }
    closeAll();
    result.refusal = failure;
    result.cause = failure.empty() ? RefusalCause::None : cause;
    result.error = failure.empty() ? 0 : error;
    return result;
}

void setTrustedFolderStepHook(TrustedFolderStepHook hook)
{
    trustStepHook = hook;
}

} // namespace platform
