#include "FileSync.h"

#include <QFile>

#include <cerrno>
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

bool removeFromFolder(int folder, const QString &name, const FileIdentity &identity)
{
    const QByteArray entry = QFile::encodeName(name);
    if (folder < 0 || entry.isEmpty()) {
        errno = EBADF;
        return false;
    }
    struct stat st;
    if (::fstatat(folder, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (quint64(st.st_dev) != identity.device || quint64(st.st_ino) != identity.inode) {
        errno = ESTALE;
        return false;
    }
    return ::unlinkat(folder, entry.constData(), 0) == 0;
}

} // namespace platform
