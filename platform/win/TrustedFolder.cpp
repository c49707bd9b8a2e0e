#include "TrustedFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <grp.h>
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

// The system's cause of a failed step, in the user's words: its own text is English.
std::string trustedSystemCause(int error)
{
    switch (error) {
    case ENOENT: return "不存在";
    case EACCES: return "没有访问权限";
    case EPERM: return "系统不允许这样做（文件夹可能被设为不可更改）";
    case EROFS: return "所在的磁盘是只读的";
    case ENOSPC:
    case EDQUOT: return "所在的磁盘已满";
    case ENOTDIR: return "路径中有一部分不是文件夹";
    case ELOOP: return "经过的链接过多";
    case ENAMETOOLONG: return "路径过长";
    case EEXIST: return "已有同名的文件";
    case EIO: return "磁盘读写出错";
    case EMFILE:
    case ENFILE: return "系统暂时不能再打开文件";
    case ENOMEM: return "内存不足";
    case EMLINK: return "文件夹中不能再建立新的文件夹";
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN: return "所在的网络磁盘无法访问";
    default: return "系统错误 " + std::to_string(error);
    }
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
    return "无法打开" + quoted(shown) + "：" + trustedSystemCause(error);
}

// Whether anyone but the part's owner (and root) may write into it: every account, or a group
// that is not the user's own private one.
bool othersMayWrite(const struct stat &info)
{
    if ((info.st_mode & S_IWOTH) != 0)
        return true;
    return (info.st_mode & S_IWGRP) != 0 && !isOwnPrivateGroup(info.st_gid);
}

// What the user can do about a part others may write: close it, or, where it is not the user's,
// have it closed.
std::string closeStep(const struct stat &info, const std::string &shown)
{
    if (info.st_uid == ::geteuid() && info.st_uid != 0)
        return "请运行 chmod go-w " + quoted(shown) + " 让其他用户不能写入它，或换一个只有您能写入的文件夹";
    return "请联系管理员让其他用户不能写入" + quoted(shown) + "，或换一个只有您能写入的文件夹";
}

// Empty when the folder may lead on; belowShared: its parent is a sticky folder every account
// can write to. Below it a part is judged as anywhere else: one of root's or the user's that no
// one else can write passes, since only its owner can rename it there and no other account can
// have made one of root's; another account's is told as one it could have put there first. A
// refusal for the part's owner sets cause to Owner; step receives what the user can do.
std::string checkPart(
    const struct stat &info, const std::string &shown, bool belowShared, RefusalCause &cause, std::string &step)
{
    const uid_t self = ::geteuid();
    if (!S_ISDIR(info.st_mode)) {
        step = "请确认" + quoted(shown) + "是一个文件夹";
        return quoted(shown) + "不是文件夹";
    }
    if (info.st_uid != 0 && info.st_uid != self) {
        cause = RefusalCause::Owner;
        if (belowShared) {
            step = "请换一个不在共享临时文件夹中的文件夹，或请管理员删除" + quoted(shown);
            return quoted(shown) + "位于所有用户都能写入的文件夹中，却不属于当前用户";
        }
        step = "请联系管理员把" + quoted(shown) + "改为您所有，或换一个只有您能写入的文件夹";
        return quoted(shown) + otherAccount(info.st_uid);
    }
    if (!othersMayWrite(info) || (info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0))
        return {};
    step = closeStep(info, shown);
    if (belowShared)
        return quoted(shown) + "位于所有用户都能写入的文件夹中，其他用户也能写入它";
    return (info.st_mode & S_IWOTH) != 0 ? quoted(shown) + "可被所有用户写入"
                                         : quoted(shown) + "可被其所属组的用户写入";
}

// The folder written into must be the user's own: root's passes only on the way to it, since a
// folder a run as root left would refuse this user's files.
std::string checkLast(const struct stat &info, const std::string &shown, RefusalCause &cause, std::string &step)
{
    if (info.st_uid != ::geteuid()) {
        cause = RefusalCause::Owner;
        step = "请联系管理员把" + quoted(shown) + "改为您所有，或换一个属于您的文件夹";
        return quoted(shown)
            + (info.st_uid == 0 ? "属于系统管理员（root），不属于当前用户" : otherAccount(info.st_uid));
    }
    if (!othersMayWrite(info))
        return {};
    step = closeStep(info, shown);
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
    return (folder.st_uid == 0 || folder.st_uid == ::geteuid()) && !othersMayWrite(folder);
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
    return info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0 && othersMayWrite(info);
}

// An account's entry as the system has it, with the buffer its texts live in.
struct AccountEntry
{
    passwd entry {};
    passwd *found = nullptr;
    std::vector<char> buffer = std::vector<char>(16384);
};
} // namespace

bool isOwnPrivateGroup(gid_t gid)
{
    const uid_t self = ::geteuid();
    AccountEntry user;
    if (::getpwuid_r(self, &user.entry, user.buffer.data(), user.buffer.size(), &user.found) != 0 || !user.found
        || user.found->pw_gid != gid || !user.found->pw_name)
        return false;
    const std::string name = user.found->pw_name;
    group entry {};
    group *found = nullptr;
    std::vector<char> buffer(65536);
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->gr_name
        || name != found->gr_name)
        return false;
    for (char **member = found->gr_mem; member && *member; ++member) {
        if (name != *member)
            return false;
    }
    // Another account whose primary group it is writes there as the user does. The account
    // file is read itself: enumerating every account through the name service is not safe
    // beside other threads, and may not be offered at all.
    FILE *accounts = std::fopen("/etc/passwd", "re");
    if (!accounts)
        return false;
    bool alone = true;
    AccountEntry other;
    while (alone) {
        const int read = ::fgetpwent_r(accounts, &other.entry, other.buffer.data(), other.buffer.size(), &other.found);
        if (read == ENOENT)
            break;
        if (read != 0 || !other.found)
            alone = false; // a line that cannot be read may be that account
        else if (other.found->pw_gid == gid && other.found->pw_uid != self)
            alone = false;
    }
    std::fclose(accounts);
    return alone;
}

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
    , ruled(other.ruled)
    , step(std::move(other.step))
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
        ruled = other.ruled;
        step = std::move(other.step);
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
        result.ruled = true;
        result.step = "请给出从“/”开始的完整路径";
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
    // The rule's refusals are told with what the user can do; the system's by their cause.
    bool ruled = false;
    std::string step;
    RefusalCause cause = RefusalCause::Other;
    {
        // Parts on the way down are opened as places only (O_PATH): a folder on the way needs to
        // be searchable, not readable.
        Reached root {::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), {}, "/"};
        if (root.fd < 0 || ::fstat(root.fd, &root.info) != 0) {
            result.error = errno;
            result.refusal = "无法打开" + quoted("/") + "：" + trustedSystemCause(result.error);
            result.cause = RefusalCause::Other;
            if (root.fd >= 0)
                ::close(root.fd);
            return result;
        }
        chain.push_back(root);
        failure = checkPart(root.info, "/", false, cause, step);
        ruled = !failure.empty();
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
            result.ruled = true;
            result.step = "请给出不含“..”的路径";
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
        // A missing part is made in the folder held, never by its path: that may lead elsewhere
        // by now.
        int next = ::openat(here.fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(here.fd, part.c_str(), 0700) != 0 && errno != EEXIST) {
                error = errno;
                failure = "无法创建文件夹" + quoted(shown) + "：" + trustedSystemCause(error);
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
                ruled = true;
                step = "请直接使用链接所指向的文件夹，不经过" + quoted(shown);
                break;
            }
            if (++links > kMaxTrustedLinks) {
                failure = quoted(shown) + "所经过的链接超过 " + std::to_string(kMaxTrustedLinks) + " 个";
                ruled = true;
                step = "请直接使用链接最终指向的文件夹";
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
        if (::fstat(next, &chain.back().info) != 0) {
            error = errno;
            failure = "无法检查" + quoted(shown) + "：" + trustedSystemCause(error);
        } else {
            failure = checkPart(chain.back().info, shown, belowShared, cause, step);
            ruled = !failure.empty();
        }
    }
    if (failure.empty() && ownLast) {
        failure = checkLast(chain.back().info, chain.back().shown, cause, step);
        ruled = !failure.empty();
    }
    if (failure.empty()) {
        // "." is no link: the same folder, now readable, so it can be listed, locked and flushed.
        result.fd = ::openat(chain.back().fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (result.fd < 0) {
            error = errno;
            failure = "无法打开" + quoted(chain.back().shown) + "：" + trustedSystemCause(error);
        }
    }
    closeAll();
    result.refusal = failure;
    result.cause = failure.empty() ? RefusalCause::None : cause;
    result.error = failure.empty() ? 0 : error;
    result.ruled = !failure.empty() && ruled;
    result.step = result.ruled ? step : std::string();
    return result;
}

void setTrustedFolderStepHook(TrustedFolderStepHook hook)
{
    trustStepHook = hook;
}

} // namespace platform
