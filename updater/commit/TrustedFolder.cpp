/*
 * Opens a folder by walking its path from the root one part at a time, so that each step is
 * checked on the folder actually opened and not on a name that may change meanwhile. Every part is
 * opened relative to its parent's descriptor, without following links, and its owner and write
 * permissions decide whether the walk goes on. The result carries either a readable descriptor or
 * a refusal text with an error number. Files are then opened by plain name relative to such a
 * descriptor, with checks of their own.
 */
#include "TrustedFolder.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hopvane {
namespace {
// Called before each part is opened, with the path reached so far and the part's name; null means
// no call.
TrustedFolderStepHook trustStepHook = nullptr;

// Empty parts and "." are dropped, so "//a/./b/" gives "a" and "b". A ".." is kept for
// openTrustedFolder to refuse.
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

// Why the part cannot open, in the user's words; a link comes out as ELOOP whichever way the
// kernel said it.
std::string openFailure(int parent, const std::string &part, const std::string &shown, int &error)
{
    struct stat info;
    // Opening a link with O_DIRECTORY and O_NOFOLLOW may report ENOTDIR instead of ELOOP, so the
    // part itself is examined to tell a link from a plain file. The corrected number goes back to
    // the caller through error.
    if ((error == ELOOP || error == ENOTDIR) && ::fstatat(parent, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        error = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
        return S_ISLNK(info.st_mode) ? quoted(shown) + "是一个链接，更新程序不跟随链接" : quoted(shown) + "不是文件夹";
    }
    if (error == ENOENT)
        return quoted(shown) + "不存在";
    return "无法打开" + quoted(shown) + "：" + std::strerror(error);
}

// Empty when the folder may lead on; belowShared: its parent is a sticky folder every account
// can write to.
std::string checkPart(const struct stat &info, const std::string &shown, bool belowShared, bool last)
{
    const uid_t self = ::geteuid();
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!S_ISDIR(info.st_mode))
        return quoted(shown) + "不是文件夹";
    // Any account can create a name in a shared folder, so what lies directly below must belong to
    // the current user. For an ordinary user even a folder owned by root is refused here, unlike
    // elsewhere on the path.
    if (belowShared) {
        if (info.st_uid != self)
            return quoted(shown) + "位于所有用户都能写入的文件夹中，却不属于当前用户";
        if (othersWrite)
            return quoted(shown) + "位于所有用户都能写入的文件夹中，其他用户也能写入它";
        return {};
    }
    // Outside shared folders, root and the current user are the only owners accepted.
    if (info.st_uid != 0 && info.st_uid != self)
        return quoted(shown) + "属于另一个用户（用户号 " + std::to_string(info.st_uid) + "）";
    if (!othersWrite)
        return {};
    // The sticky bit stops other users from renaming or deleting entries they do not own, so a
    // folder like /tmp with mode 1777 may be passed through. It may not be the destination, where
    // others could add files.
    if (info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0 && !last)
        return {};
    if ((info.st_mode & S_ISVTX) != 0)
        return quoted(shown) + "是所有用户都能放入文件的文件夹";
    // Mode 0777 gets the message about all users, 0775 the one about the group.
    return (info.st_mode & S_IWOTH) != 0 ? quoted(shown) + "可被所有用户写入"
                                         : quoted(shown) + "可被其所属组的用户写入";
}

bool isSharedFolder(const struct stat &info)
{
    // Must cover every folder that checkPart lets through despite foreign write access; otherwise
    // its children would be checked by the looser ownership rule.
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
    , error(other.error)
{
}

TrustedFolder &TrustedFolder::operator=(TrustedFolder &&other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = other.release();
        refusal = std::move(other.refusal);
        error = other.error;
    }
    return *this;
}

int TrustedFolder::release()
{
    // The caller now owns the descriptor and has to close it; the destructor sees -1 and does
    // nothing.
    const int released = fd;
    fd = -1;
    return released;
}

TrustedFolder openTrustedFolder(const std::string &path, bool create)
{
    TrustedFolder result;
    if (path.empty() || path[0] != '/') {
        result.refusal = quoted(path) + "不是绝对路径";
        result.error = EINVAL;
        return result;
    }
    const std::vector<std::string> parts = pathParts(path);
    // Checked before the walk starts, so a refused path leaves no newly created folders behind.
    for (const std::string &part : parts) {
        if (part == "..") {
            result.refusal = quoted(path) + "含有“..”";
            result.error = EINVAL;
            return result;
        }
    }
    // Parts on the way down are opened as places only (O_PATH): a folder on the way needs to be
    // searchable, not readable.
    int current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) {
        result.error = errno;
        result.refusal = "无法打开" + quoted("/") + "：" + std::strerror(errno);
        return result;
    }
    std::string reached = "/";
    struct stat info;
    bool belowShared = false;
    std::string failure;
    // Stays EPERM when checkPart refuses a folder, since no system call has failed then.
    int error = EPERM;
    if (::fstat(current, &info) != 0)
        failure = "无法检查" + quoted("/") + "：" + std::strerror(errno);
    else
        failure = checkPart(info, "/", false, parts.empty());
    // At the start of each round, current is the open folder named by reached, info describes it,
    // and it has passed its check.
    for (std::size_t i = 0; i < parts.size() && failure.empty(); ++i) {
        // Has to be read before info is overwritten with the child's data.
        belowShared = isSharedFolder(info);
        const std::string &part = parts[i];
        // The root already ends in a slash: "/" and "tmp" give "/tmp", then "a" gives "/tmp/a".
        const std::string shown = reached + (reached.size() > 1 ? "/" : "") + part;
        if (trustStepHook)
            trustStepHook(reached, part);
        int next = ::openat(current, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST is accepted because another process may have made the folder in the meantime.
            // Whatever is there is opened without following links and checked like any other part.
            if (::mkdirat(current, part.c_str(), 0700) != 0 && errno != EEXIST) {
                error = errno;
                failure = "无法创建文件夹" + quoted(shown) + "：" + std::strerror(errno);
                break;
            }
            next = ::openat(current, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            error = errno;
            failure = openFailure(current, part, shown, error);
            break;
        }
        ::close(current);
        // The parent is closed only after the child is open. On every break current is still open,
        // and the single close after the loop releases it.
        current = next;
        reached = shown;
        if (::fstat(current, &info) != 0)
            failure = "无法检查" + quoted(shown) + "：" + std::strerror(errno);
        else
            failure = checkPart(info, shown, belowShared, i + 1 == parts.size());
    }
    if (failure.empty()) {
        // "." is no link: the same folder, now readable, so it can be listed, locked and flushed.
        result.fd = ::openat(current, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (result.fd < 0) {
            error = errno;
            failure = "无法打开" + quoted(reached) + "：" + std::strerror(error);
        }
    }
    ::close(current);
    result.refusal = failure;
    result.error = failure.empty() ? 0 : error;
    return result;
}

int openFileIn(int folder, const std::string &name, int flags, mode_t mode)
{
    // O_NOFOLLOW guards only the last part of a path, so a name with a slash could lead through a
    // link in the middle.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    // Not blocking on a pipe put in a file's place; cleared once it is known to be a file.
    const int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat info;
    // The opened descriptor is examined, not the name, so replacing the name afterwards changes
    // nothing. Only a regular file owned by the current user passes, and O_NONBLOCK stays set if
    // the caller asked for it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Replaces the previous hook; passing null switches the calls off.
void setTrustedFolderStepHook(TrustedFolderStepHook hook)
{
    trustStepHook = hook;
}

} // namespace hopvane
