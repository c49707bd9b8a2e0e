/*
 * Wraps the POSIX calls for flushing files and folders, marking a file as being written and
 * working inside a folder held by a descriptor. The mark is an flock lock: the writer takes it
 * exclusively, and the checks try a shared one that must fail while it is held. Removal compares
 * device and inode with the identity taken earlier from the writer's handle or by the check.
 * Failures come back as return values, not exceptions.
 */
#include "FileSync.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool syncFileHandle(int handle)
{
    return handle >= 0 && ::fsync(handle) == 0;
}

qint64 fileSizeOf(int handle)
{
    struct stat st;
    return handle >= 0 && ::fstat(handle, &st) == 0 ? qint64(st.st_size) : -1;
}

bool closeReported(int handle)
{
    // The duplicate shares the open file and its flock lock, so closing it leaves the lock with
    // the first handle.
    const int second = handle >= 0 ? ::fcntl(handle, F_DUPFD_CLOEXEC, 0) : -1;
    return second >= 0 && ::close(second) == 0;
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool markBeingWritten(int handle)
{
    return handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) == 0;
}

bool isBeingWritten(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK means that somebody holds the mark; other errors count as not held. If the
    // shared lock is granted, the close below gives it up again.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

int openFolderHandle(const QString &folder)
{
    // Only a place to name files from: no right to read the folder is needed.
    return ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void closeFolderHandle(int folder)
{
    if (folder >= 0)
        ::close(folder);
}

FileIdentity identityOf(int handle)
{
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

Removal removeFromFolder(int folder, const QString &name, const FileIdentity &identity)
{
    const QByteArray entry = QFile::encodeName(name);
    if (folder < 0 || entry.isEmpty()) {
        errno = EBADF;
        return Removal::Failed;
    }
    struct stat st;
    // The entry itself is examined, not the target of a link, so a link to the file counts as
    // another file.
    if (::fstatat(folder, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Removal::Missing : Removal::Failed;
    if (quint64(st.st_dev) != identity.device || quint64(st.st_ino) != identity.inode)
        return Removal::OtherFile;
    if (::unlinkat(folder, entry.constData(), 0) == 0)
        return Removal::Removed;
    return errno == ENOENT ? Removal::Missing : Removal::Failed;
}

bool syncFolderHandle(int folder)
{
    // fsync refuses an O_PATH descriptor, so the same folder is opened again through it for
    // reading.
    const int fd = folder >= 0 ? ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool isBeingWrittenIn(int folder, const QString &name, FileIdentity *identity)
{
    // Non-blocking: a FIFO put at the name must not hold the caller.
    const int fd
        = ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool held = false;
    // For anything but a regular file the answer is false and `identity` keeps its old value.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (identity)
            *identity = {quint64(st.st_dev), quint64(st.st_ino)};
    }
    ::close(fd);
    return held;
}

QStringList namesIn(int folder)
{
    QStringList names;
    const int fd = folder >= 0 ? ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd < 0)
        return names;
    // On success the stream owns fd and closedir closes it; only after a failure must it be closed
    // by hand.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

} // namespace platform
