#include "OwnFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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
    const bool usersAlone = owner == LockFileOwner::User;
    int fd = openRegularFile(folder, name, O_RDWR | O_CREAT | O_NONBLOCK, 0644, usersAlone, info);
    // A lock needs no write access: a lock file that lost its write bit, or another account's
    // in the program folder, is locked all the same.
    if (fd < 0 && errno == EACCES)
        fd = openRegularFile(folder, name, O_RDONLY | O_NONBLOCK, 0, usersAlone, info);
    // A lock file has one name: a file with another (a link someone made to a file of theirs or
    // of the user's) is not one, and is neither locked nor changed.
    if (fd >= 0 && info.st_nlink != 1) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// A lock is readable to all, whatever the umask was when it was made: another account's start
// (one sharing the program folder, or one run with the user's home, as sudo may) must open it to
// see that it is held, or it would run beside this one. Only read bits are added: a held lock's
// other bits stay as they are.
void openToEveryone(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0044) != 0044)
        ::fchmod(fd, (info.st_mode & 07777) | 0044);
}

// Whether what info describes may stand at a lock's name as its lock file.
bool isLockFile(const struct stat &info, LockFileOwner owner)
{
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && (owner == LockFileOwner::Everyone || isUsersAlone(info));
}

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::atomic<LockStepHook> lockStepHook {nullptr};

void runLockStepHook(LockStep step, int folder, const char *name)
{
    if (const LockStepHook hook = lockStepHook)
        hook(step, folder, name);
}

void closeKeepingError(int fd)
{
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
}

// Done: fd is the lock made anew, or -1 with errno (EWOULDBLOCK: a start holds what stands at
// the name, or repairs it now); Again: what stands at the name changed since it was met, to be
// looked at anew; Refused: left where it is.
enum class Repair { Done, Again, Refused };

// Whether a start holds what stands at a lock's name (judged): a lock file it holds may have
// been given a second name, lost its write bit or changed owner since, and a folder of the
// user's things may be locked in a lock's place. Only a file or a folder can be held; a link is
// never followed and a FIFO never opened. Free: probe is it, locked here, so no start takes it
// while it is looked at; Unknown: it cannot be opened to tell, and may be held.
enum class Holding { Held, Free, Changed, Unknown };

Holding probeHolder(int folder, const char *name, const struct stat &judged, int &probe)
{
    probe = -1;
    if (!S_ISREG(judged.st_mode) && !S_ISDIR(judged.st_mode))
        return Holding::Free;
    probe = ::openat(
        folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (S_ISDIR(judged.st_mode) ? O_DIRECTORY : 0));
    if (probe < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? Holding::Changed : Holding::Unknown;
    struct stat opened;
    if (::fstat(probe, &opened) != 0 || !isSameFile(opened, judged)) {
        ::close(probe);
        probe = -1;
        return Holding::Changed;
    }
    int locked;
    do
        locked = ::flock(probe, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return Holding::Free;
    const bool held = errno == EWOULDBLOCK;
    ::close(probe);
    probe = -1;
    return held ? Holding::Held : Holding::Unknown;
}

// Removes the strange entry at name in folder and makes the lock file anew, where only the user
// could have put it and no start holds it. The user's own starts repair one at a time (a lock on
// the folder), and each removes only what it judged and finds there still: otherwise a second
// start that met the same entry would remove the lock the first made meanwhile, and both would
// hold one (the number alone does not tell: a new file may get the number of the one just
// removed). A folder that is not empty holds the user's things: it is locked in the lock's place.
// wait: whether to wait for another start's repair; without waiting, a start that meets one
// counts the lock as held.
Repair repairLock(int folder, const char *name, LockFileOwner owner, bool wait, int &fd)
{
    fd = -1;
    const int strange = errno;
    struct stat judged;
    if (::fstatat(folder, name, &judged, AT_SYMLINK_NOFOLLOW) != 0 || isLockFile(judged, owner))
        return Repair::Again;
    int probe = -1;
    switch (probeHolder(folder, name, judged, probe)) {
    case Holding::Held: errno = EWOULDBLOCK; return Repair::Done;
    case Holding::Changed: return Repair::Again;
    case Holding::Unknown: errno = strange; return Repair::Refused;
    case Holding::Free: break;
    }
    struct stat place;
    const int guard = ::fstat(folder, &place) == 0 && isUsersAlone(place)
        ? ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
        : -1;
    if (guard < 0) {
        closeKeepingError(probe);
        errno = strange;
        return Repair::Refused;
    }
    int locked;
    do
        locked = ::flock(guard, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (locked != 0 && errno == EINTR);
    Repair outcome = locked == 0 ? Repair::Again : Repair::Done;
    struct stat now;
    if (locked == 0) {
        runLockStepHook(LockStep::Judged, folder, name);
        if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && isSameFile(now, judged)
            && !isLockFile(now, owner)) {
            if (::unlinkat(folder, name, S_ISDIR(judged.st_mode) ? AT_REMOVEDIR : 0) == 0) {
                outcome = Repair::Done;
                fd = openLockIn(folder, name, owner);
            } else if (S_ISDIR(judged.st_mode) && (errno == ENOTEMPTY || errno == EEXIST)) {
                outcome = Repair::Done;
                fd = probe;
                probe = -1;
            } else {
                outcome = Repair::Refused;
                errno = strange;
            }
        }
    }
    closeKeepingError(probe);
    closeKeepingError(guard); // lets go of the folder's lock
    return outcome;
}

// The bounded number of times a lock is opened again when its name changed meanwhile.
constexpr int kLockAttempts = 8;

// The lock file name in folder, made when missing, anything else at its name repaired where only
// the user could have put it; wait: whether a repair waits for another start's.
int openLockAt(int folder, const char *name, LockFileOwner owner, bool wait)
{
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        int fd = openLockIn(folder, name, owner);
        // Anything but a lock file: a link, a FIFO, a socket, a folder, a file with a second name
        // or not one the user's lock may be.
        if (fd >= 0 || (errno != EPERM && errno != ELOOP && errno != EISDIR && errno != ENXIO))
            return fd;
        const int strange = errno;
        switch (repairLock(folder, name, owner, wait, fd)) {
        case Repair::Done: return fd;
        case Repair::Refused: errno = strange; return -1;
        case Repair::Again: break;
        }
    }
    errno = EBUSY;
    return -1;
}

// The folder of path, judged once: everything at the lock's name is done through it, so a
// rename on the way there cannot make a later step act in another folder. name: the last part.
int openLockFolder(const char *path, std::string &name)
{
    const std::string whole = path;
    const std::size_t slash = whole.rfind('/');
    const std::string folderPath = slash == std::string::npos ? std::string(".")
        : slash == 0                                          ? std::string("/")
                                                              : whole.substr(0, slash);
    name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return -1;
    }
    // O_PATH: a folder others may only pass through holds locks too.
    return ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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

void setLockStepHook(LockStepHook hook)
{
    lockStepHook = hook;
}

int openLockFile(const char *path, LockFileOwner owner)
{
    std::string name;
    const int folder = openLockFolder(path, name);
    if (folder < 0)
        return -1;
    const int fd = openLockAt(folder, name.c_str(), owner, false);
    if (fd >= 0)
        openToEveryone(fd);
    closeKeepingError(folder);
    return fd;
}

int takeLockFile(const char *path, LockFileOwner owner, int operation)
{
    std::string name;
    const int folder = openLockFolder(path, name);
    if (folder < 0)
        return -1;
    int fd = -1;
    for (int attempt = 0; attempt < kLockAttempts && fd < 0; ++attempt) {
        fd = openLockAt(folder, name.c_str(), owner, (operation & LOCK_NB) == 0);
        if (fd < 0)
            break;
        int locked;
        do
            locked = ::flock(fd, operation);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            closeKeepingError(fd);
            fd = -1;
            break;
        }
        runLockStepHook(LockStep::Locked, folder, name.c_str());
        // Held only while the name still leads to this file: one that lost its name meanwhile
        // is no lock a later start can see.
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && isSameFile(held, named)) {
            openToEveryone(fd);
            break;
        }
        ::close(fd);
        fd = -1;
        errno = EBUSY;
    }
    closeKeepingError(folder);
    return fd;
}

bool isLockHeld(const char *path)
{
    std::string name;
    const int folder = openLockFolder(path, name);
    if (folder < 0)
        return false;
    struct stat judged;
    int probe = -1;
    const bool held = ::fstatat(folder, name.c_str(), &judged, AT_SYMLINK_NOFOLLOW) == 0
        && probeHolder(folder, name.c_str(), judged, probe) == Holding::Held;
    closeKeepingError(probe);
    closeKeepingError(folder);
    return held;
}

} // namespace platform
