#include "FailureTold.h"

#include "CodePage.h"
#include "UnpackCommit.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace hopvane {
namespace {
std::string recordPath(const char *name)
{
    const std::string folder = updaterUserFolder();
    return folder.empty() ? folder : folder + '/' + name;
}

bool holdsVersion(const std::string &path, const std::wstring &version)
{
    if (path.empty())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A version is a short line: anything longer is no record of ours.
    std::string text;
    char buffer[256];
    while (text.size() < 1024) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return text == platform::wideToUtf8(version) + '\n';
}

void keepVersion(const std::string &path, const std::wstring &version)
{
    if (path.empty())
        return;
    // Whole or not at all: a torn line only means the user is told once more.
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string line = platform::wideToUtf8(version) + '\n';
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    if (::close(fd) == 0 && written && ::rename(temporary.c_str(), path.c_str()) == 0)
        return;
    ::unlink(temporary.c_str());
}
} // namespace

bool failureToldOf(const std::wstring &version)
{
    return holdsVersion(recordPath("failure-told"), version);
}

void rememberFailureTold(const std::wstring &version)
{
    keepVersion(recordPath("failure-told"), version);
}

bool downloadCutBefore(const std::wstring &version)
{
    return holdsVersion(recordPath("download-cut"), version);
}

void rememberDownloadCut(const std::wstring &version)
{
    keepVersion(recordPath("download-cut"), version);
}

void forgetDownloadCut()
{
    const std::string path = recordPath("download-cut");
    if (!path.empty())
        ::unlink(path.c_str());
}

} // namespace hopvane
