#include "OwnFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Nobody but the user could have made or changed it, nor put anything in it if it is a folder. A
// file others may write (left so by an earlier run or another program) could be changed under
// whatever reads, resumes or runs it.
bool isUsersAlone(const struct stat &info)
{
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A descriptor of the regular file at name in folder, the user's alone when usersAlone, or -1;
// info: what it is.
int openRegularFile(int folder, const char *name, int flags, mode_t mode, bool usersAlone, struct stat &info)
{
    // Not blocking on a FIFO put in a file's place; cleared once it is known to be a file. Emptied
    // only then too: opening with O_TRUNC would empty another account's file before it is judged.
    const int fd = ::openat(folder, name, (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (usersAlone && !isUsersAlone(info))
        || ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    if ((flags & O_TRUNC) != 0 && (flags & O_ACCMODE) != O_RDONLY && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int openLockIn(int folder, const char *name, LockFileOwner owner)
{
    struct stat info;
    if (owner == LockFileOwner::User)
        return openRegularFile(folder, name, O_RDWR | O_CREAT | O_NONBLOCK, 0600, true, info);
    // A lock needs no write access: a user who may not write another's lock file still locks it.
    const int fd = openRegularFile(folder, name, O_RDWR | O_CREAT | O_NONBLOCK, 0644, false, info);
    if (fd < 0 && errno == EACCES)
        return openRegularFile(folder, name, O_RDONLY | O_NONBLOCK, 0, false, info);
    if (fd >= 0 && info.st_uid == ::geteuid())
        ::fchmod(fd, 0644); // against a narrow umask
    return fd;
}

} // namespace

int openOwnFile(int folder, const std::string &name, int flags, mode_t mode)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    struct stat info;
    return openRegularFile(folder, name.c_str(), flags, mode, true, info);
}

int openOwnFile(const std::string &path, int flags, mode_t mode)
{
    struct stat info;
    return openRegularFile(AT_FDCWD, path.c_str(), flags, mode, true, info);
}

int openLockFile(const char *path, LockFileOwner owner)
{
    int fd = openLockIn(AT_FDCWD, path, owner);
    if (fd >= 0 || (errno != EPERM && errno != ELOOP))
        return fd;
    const int strange = errno;
    const std::string whole = path;
    const std::size_t slash = whole.rfind('/');
    const std::string folderPath = slash == std::string::npos ? std::string(".")
        : slash == 0                                          ? std::string("/")
                                                              : whole.substr(0, slash);
    const std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    // Removed and made anew through one descriptor of the folder, so both happen in the folder
    // that was judged.
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    if (folder >= 0 && ::fstat(folder, &info) == 0 && isUsersAlone(info) && ::unlinkat(folder, name.c_str(), 0) == 0)
        fd = openLockIn(folder, name.c_str(), owner);
    else
        errno = strange;
    const int error = errno;
    if (folder >= 0)
        ::close(folder);
    errno = error;
    return fd;
}

} // namespace platform
