/*
 * Keeps one descriptor of a folder that passed the trust check and does its file work relative to
 * it, so a later change of the path does not lead elsewhere. Open() hands out the object shared,
 * and the descriptor closes with its last holder. New files are made exclusively after whatever
 * held the name is removed, and WriteWhole() builds on Remove() and Rename() to replace a file in
 * one step. The step hook is separate, one for the whole process.
 */
#include "DownloadFolder.h"

#include "OwnFile.h"
#include "TrustedFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<DownloadStepHook> downloadStepHook {nullptr};

std::string withForwardSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
} // namespace

void setDownloadStepHook(DownloadStepHook hook)
{
    downloadStepHook = hook;
}

void runDownloadStepHook(DownloadStep step)
{
    // Read once into a local, so a hook reset by another thread between the test and the call
    // cannot lead to a null call.
    if (const DownloadStepHook hook = downloadStepHook)
        hook(step);
}

CDownloadFolder::CDownloadFolder(int fd, std::string path)
    : m_fd(fd)
    , m_path(std::move(path))
{
}

CDownloadFolder::~CDownloadFolder()
{
    ::close(m_fd);
}

std::shared_ptr<CDownloadFolder> CDownloadFolder::Open(
    const std::string &path, bool create, std::string *refusal, hopvane::RefusalCause *cause)
{
    std::string folder = withForwardSlashes(path);
    // Trailing separators go, but the root stays: "/a//" becomes "/a" and "//" becomes "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    platform::TrustedFolder trusted = platform::openTrustedFolder(folder, create);
    if (!trusted.trusted()) {
        if (refusal)
            *refusal = trusted.refusal;
        if (cause)
            *cause = trusted.cause;
        return nullptr;
    }
    if (refusal)
        refusal->clear();
    if (cause)
        *cause = hopvane::RefusalCause::None;
    return std::shared_ptr<CDownloadFolder>(new CDownloadFolder(trusted.release(), folder));
}

bool CDownloadFolder::SplitPath(const std::string &path, std::string *folder, std::string *name)
{
    const std::string normal = withForwardSlashes(path);
    const std::size_t slash = normal.rfind('/');
    // "/x" splits into "/" and "x"; "x" alone and "a/" are refused.
    if (slash == std::string::npos || slash + 1 == normal.size())
        return false;
    *folder = slash == 0 ? std::string("/") : normal.substr(0, slash);
    *name = normal.substr(slash + 1);
    return true;
}

int CDownloadFolder::OpenWorkFile(const std::string &name, bool *resumed) const
{
    *resumed = false;
    // A file others may write is refused by openOwnFile: it could be changed under the resume.
    const int fd = platform::openOwnFile(m_fd, name, O_RDWR);
    if (fd >= 0) {
        // A second name would let the download write into a file kept elsewhere.
        struct stat info;
        if (::fstat(fd, &info) == 0 && info.st_nlink == 1) {
            *resumed = true;
            return fd;
        }
        ::close(fd);
        // The open succeeded, so errno says nothing about this file; a value other than ENOENT is
        // needed for the removal below to run.
        errno = EPERM;
    }
    // ENOENT means the name is free. An entry that vanishes before the removal counts as removed;
    // a folder at the name is not removed and ends in -1.
    if (errno != ENOENT && ::unlinkat(m_fd, name.c_str(), 0) != 0 && errno != ENOENT)
        return -1;
    // O_EXCL makes this fail if anything, a link included, has taken the name since.
    return platform::openOwnFile(m_fd, name, O_RDWR | O_CREAT | O_EXCL, 0600);
}

int CDownloadFolder::OpenForReading(const std::string &name) const
{
    return platform::openOwnFile(m_fd, name, O_RDONLY);
}

bool CDownloadFolder::Exists(const std::string &name) const
{
    struct stat info;
    // Not following links lets a link whose target is gone still count as present.
    return ::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool CDownloadFolder::Rename(const std::string &from, const std::string &to) const
{
    return ::renameat(m_fd, from.c_str(), m_fd, to.c_str()) == 0;
}

bool CDownloadFolder::Remove(const std::string &name) const
{
    return ::unlinkat(m_fd, name.c_str(), 0) == 0;
}

bool CDownloadFolder::WriteWhole(const std::string &name, const std::string &bytes) const
{
    const std::string part = name + ".part";
    Remove(part); // a leftover of a killed run
    const int fd = platform::openOwnFile(m_fd, part, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write goes round again from where it stopped; an error leaves written below the
        // size, which the test after the loop catches.
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    // Flushed before it takes the name: after a crash the name holds the old file or the whole new one.
    const bool flushed = written == bytes.size() && ::fsync(fd) == 0;
    // Kept apart from the flush test so that the descriptor is closed even when the flush failed.
    const bool closed = ::close(fd) == 0;
    // Up to the rename the old file is untouched, so a failure costs only the part file.
    if (!flushed || !closed || !Rename(part, name)) {
        Remove(part);
        return false;
    }
    return true;
}
