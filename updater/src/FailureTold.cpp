#include "FailureTold.h"

#include "CodePage.h"
#include "OwnFile.h"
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

// The record's text; empty when there is none of ours.
std::string readRecord(const std::string &path)
{
    if (path.empty())
        return {};
    const int fd = platform::openOwnFile(path, O_RDONLY);
    if (fd < 0)
        return {};
    // A version and its causes are short lines: anything longer is no record of ours.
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
    return text.size() < 1024 ? text : std::string();
}

bool holdsVersion(const std::string &path, const std::wstring &version)
{
    return readRecord(path) == platform::wideToUtf8(version) + '\n';
}

void keepRecord(const std::string &path, const std::string &text)
{
    if (path.empty())
        return;
    // Whole or not at all: a torn line only means the user is told once more.
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (::close(fd) == 0 && written && ::rename(temporary.c_str(), path.c_str()) == 0)
        return;
    ::unlink(temporary.c_str());
}

// The record's words for each cause: they stay as they are, since records outlive updaters.
const char *causeWord(FailureCause cause)
{
    switch (cause) {
    case FailureCause::NoFolder: return "no-folder";
    case FailureCause::PackageMissing: return "package-missing";
    case FailureCause::DownloadCut: return "download-cut";
    case FailureCause::DownloadMismatch: return "download-mismatch";
    case FailureCause::DownloadUnwritten: return "download-unwritten";
    case FailureCause::NotAZip: return "not-a-zip";
    case FailureCause::Damaged: return "damaged";
    case FailureCause::FolderRefused: return "folder-refused";
    case FailureCause::NotUnpacked: return "not-unpacked";
    case FailureCause::NoInstallerNamed: return "no-installer-named";
    case FailureCause::InstallerMissing: return "installer-missing";
    case FailureCause::InstallerNotOwn: return "installer-not-own";
    case FailureCause::InstallerMismatch: return "installer-mismatch";
    case FailureCause::InstallerNotStarted: return "installer-not-started";
    }
    return "";
}

// What the failure record says of version: whether it names it, and then the causes told ("" for
// a record of the version alone, which an earlier updater kept for whichever cause it told).
bool toldCauses(const std::wstring &version, std::string *causes)
{
    const std::string text = readRecord(recordPath("failure-told"));
    const std::string first = platform::wideToUtf8(version) + '\n';
    if (text.compare(0, first.size(), first) != 0 || text.back() != '\n')
        return false;
    *causes = text.substr(first.size());
    return true;
}

bool holdsCause(const std::string &causes, FailureCause cause)
{
    return causes.empty() || ('\n' + causes).find('\n' + std::string(causeWord(cause)) + '\n') != std::string::npos;
}
} // namespace

bool failureToldOf(const std::wstring &version, FailureCause cause)
{
    std::string causes;
    return toldCauses(version, &causes) && holdsCause(causes, cause);
}

void rememberFailureTold(const std::wstring &version, FailureCause cause)
{
    std::string causes;
    if (!toldCauses(version, &causes))
        causes.clear();
    else if (holdsCause(causes, cause))
        return;
    keepRecord(recordPath("failure-told"), platform::wideToUtf8(version) + '\n' + causes + causeWord(cause) + '\n');
}

bool downloadCutBefore(const std::wstring &version)
{
    return holdsVersion(recordPath("download-cut"), version);
}

void rememberDownloadCut(const std::wstring &version)
{
    keepRecord(recordPath("download-cut"), platform::wideToUtf8(version) + '\n');
}

void forgetDownloadCut()
{
    const std::string path = recordPath("download-cut");
    if (!path.empty())
        ::unlink(path.c_str());
}

} // namespace hopvane
