#include "FileHandle.h"

#include "CodePage.h"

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
    m_path = path;
    const bool reads = access & GENERIC_READ;
    const bool writes = access & GENERIC_WRITE;
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    }
    m_fd = ::open(platform::wideToUtf8(path).c_str(), flags, 0666);
    return m_fd >= 0;
}

bool CFileHandle::Write(const void *data, std::int64_t count)
{
    if (!data || count <= 0 || !IsOpen())
        return false;
    const char *bytes = static_cast<const char *>(data);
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

std::int64_t CFileHandle::Seek(MoveMethod method, std::int64_t offset)
{
    if (!IsOpen())
        return 0;
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(m_fd, off_t(offset), whence);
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
    return ::ftruncate(m_fd, off_t(size)) == 0;
}

bool CFileHandle::Close()
{
    if (!IsOpen())
        return false;
    ::close(m_fd);
    m_fd = -1;
    return true;
}

bool CFileHandle::CloseAndDelete()
{
    Close();
    return !m_path.empty() && ::unlink(platform::wideToUtf8(m_path).c_str()) == 0;
}
