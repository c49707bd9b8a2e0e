/*
 * Reads, writes, resizes and removes one file through a descriptor opened relative to a folder.
 * Open splits a path and hands over to OpenIn; OpenIn and OpenWorkFile both end in adopt, which
 * stores descriptor, folder and name together. Read, Write and Seek share the descriptor's
 * position, while ReadAt and WriteAt carry their own offset. Folder and name outlast Close, since
 * CloseAndDelete needs them afterwards.
 */
#include "FileHandle.h"

#include "CodePage.h"
#include "OwnFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFileHandle::~CFileHandle()
{
    Close();
}

bool CFileHandle::Open(const std::wstring &path, unsigned access, unsigned, Disposition disposition)
{
    if (path.empty() || IsOpen())
        return false;
    std::string folder;
    std::string name;
    if (!CDownloadFolder::SplitPath(platform::wideToUtf8(path), &folder, &name))
        return false;
    const std::shared_ptr<CDownloadFolder> opened = CDownloadFolder::Open(folder, false, nullptr);
    return opened && OpenIn(opened, name, access, disposition);
}

bool CFileHandle::OpenIn(
    const std::shared_ptr<CDownloadFolder> &folder, const std::string &name, unsigned access, Disposition disposition)
{
    if (!folder || name.empty() || IsOpen())
        return false;
    const bool reads = access & GENERIC_READ;
    const bool writes = access & GENERIC_WRITE;
    // With neither access bit set the file is opened for reading.
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    bool truncate = false;
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS:
        flags |= O_CREAT;
        truncate = true;
        break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: truncate = true; break;
    }
    // Truncated only once it is known to be the user's own file.
    const int fd = platform::openOwnFile(folder->Fd(), name, flags, 0600);
    if (fd < 0)
        return false;
    // Emptying needs write access, so TRUNCATE_EXISTING with GENERIC_READ alone is refused. The
    // descriptor is closed here because adopt has not taken it yet.
    if (truncate && (!writes || ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return false;
    }
    return adopt(fd, folder, name);
}

bool CFileHandle::OpenWorkFile(const std::shared_ptr<CDownloadFolder> &folder, const std::string &name, bool *resumed)
{
    if (!folder || IsOpen())
        return false;
    const int fd = folder->OpenWorkFile(name, resumed);
    return fd >= 0 && adopt(fd, folder, name);
}

// Takes ownership of fd. The handle must be closed by then, or the earlier descriptor would be
// overwritten and leak; both callers check IsOpen first.
bool CFileHandle::adopt(int fd, const std::shared_ptr<CDownloadFolder> &folder, const std::string &name)
{
    m_fd = fd;
    m_folder = folder;
    m_name = name;
    // The root already ends in a slash: "/" and "a" give "/a", while "/tmp" and "a" give "/tmp/a".
    m_path = platform::utf8ToWide(folder->Path() + (folder->Path() == "/" ? "" : "/") + name);
    return true;
}

bool CFileHandle::Write(const void *data, std::int64_t count)
{
    if (!data || count <= 0 || !IsOpen())
        return false;
    const char *bytes = static_cast<const char *>(data);
    // The system may take fewer bytes than offered: if 4 of 10 go out, the next round offers the
    // other 6. After a failure the bytes already written stay in the file.
    while (count > 0) {
        const ssize_t n = ::write(m_fd, bytes, std::size_t(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= n;
    }
    return true;
}

bool CFileHandle::WriteAt(std::int64_t offset, const void *data, std::int64_t count)
{
    if (!data || count <= 0 || offset < 0 || !IsOpen())
        return false;
    const char *bytes = static_cast<const char *>(data);
    while (count > 0) {
        const ssize_t n = ::pwrite(m_fd, bytes, std::size_t(count), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= n;
        // pwrite leaves the file position alone, so the offset has to advance by hand after a
        // partial write.
        offset += n;
    }
    return true;
}

// Makes one successful read at most, which may bring fewer bytes than asked. End of file, failure
// and a closed handle all give 0, so a caller needing a full block loops until it has it or gets
// 0.
std::int64_t CFileHandle::Read(void *buffer, std::int64_t count)
{
    if (!buffer || count <= 0 || !IsOpen())
        return 0;
    ssize_t n;
    do {
        n = ::read(m_fd, buffer, std::size_t(count));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : n;
}

std::int64_t CFileHandle::ReadAt(std::int64_t offset, void *buffer, std::int64_t count)
{
    if (!buffer || count <= 0 || offset < 0 || !IsOpen())
        return 0;
    ssize_t n;
    do {
        n = ::pread(m_fd, buffer, std::size_t(count), off_t(offset));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : n;
}

std::int64_t CFileHandle::Seek(MoveMethod method, std::int64_t offset)
{
    if (!IsOpen())
        return 0;
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(m_fd, off_t(offset), whence);
    // A failed move looks the same as a move to the start of the file.
    return position < 0 ? 0 : position;
}

void CFileHandle::Rewind()
{
    Seek(FILE_BEGIN, 0);
}

bool CFileHandle::SetSize(std::int64_t size)
{
    if (!IsOpen() || size < 0 || ::lseek(m_fd, off_t(size), SEEK_SET) < 0)
        return false;
    // Moving past the end does not change the size; this call does, and a grown part reads as
    // zeros.
    return ::ftruncate(m_fd, off_t(size)) == 0;
}

bool CFileHandle::Close()
{
    if (!IsOpen())
        return false;
    ::close(m_fd);
    // Makes a second Close, such as the destructor's, a no-op instead of closing a number the
    // system may have given to another file.
    m_fd = -1;
    return true;
}

bool CFileHandle::CloseAndDelete()
{
    Close();
    // Works on a handle closed earlier as well; one that never opened a file has no folder and
    // gives false.
    return m_folder && !m_name.empty() && m_folder->Remove(m_name);
}
