#include "InstallerStart.h"

#include "CodePage.h"
#include "GLog.h"
#include "GUtil.h"
#include "ProcessStart.h"
#include "ShellOpen.h"

#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace hopvane {
namespace {
std::function<bool(InstallerKind, const std::wstring &)> &startHook()
{
    static std::function<bool(InstallerKind, const std::wstring &)> hook;
    return hook;
}

QString qPath(const std::wstring &path)
{
    return QString::fromStdWString(path);
}

bool startProgram(const QString &program, const QStringList &arguments, int *error = nullptr)
{
    errno = 0;
    return platform::startDetached(program, arguments, error);
}

// The first bytes of the file: enough for a "#!" line or a program's header.
std::string headOf(const std::string &path)
{
    std::string head(256, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    const ssize_t got = ::read(fd, &head[0], head.size());
    ::close(fd);
    head.resize(got > 0 ? std::size_t(got) : 0);
    return head;
}

// The program a "#!" line names.
std::string interpreterOf(const std::string &head)
{
    std::size_t start = 2;
    while (start < head.size() && (head[start] == ' ' || head[start] == '\t'))
        ++start;
    const std::size_t end = head.find_first_of(" \t\r\n", start);
    return head.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// What the log says the start met, beside the system's reason.
std::string causeText(const StartFailure &failure)
{
    switch (failure.cause) {
    case StartRefusal::NoExecFileSystem: return "its file system forbids running programs (noexec)";
    case StartRefusal::MissingInterpreter:
        return "its interpreter " + platform::wideToUtf8(failure.detail) + " is not on this system";
    case StartRefusal::NotExecutable: return "it has no execute right, and none could be given";
    case StartRefusal::OtherSystem: return "it is no program of this system";
    default: return "no known cause";
    }
}

// Logs the failed start's reason and hands it to the caller.
void judged(const std::wstring &path, int error, StartFailure *failure)
{
    const StartFailure found = judgeStartFailure(platform::wideToUtf8(path), error);
    GLOG(systemReason(error) << ": " << causeText(found));
    if (failure)
        *failure = found;
}

bool makeExecutable(const std::wstring &path, int file)
{
    if (file < 0)
        return makeOwnerExecutable(path);
    struct stat info;
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const mode_t mode = (info.st_mode & 0755) | S_IRWXU;
    return (info.st_mode & 07777) == mode || ::fchmod(file, mode) == 0;
}
} // namespace

bool makeOwnerExecutable(const std::wstring &path)
{
    const std::string file = platform::wideToUtf8(path);
    struct stat info;
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // What the package carried decides nothing here: a download is saved 0644 and a zip made
    // elsewhere has no Unix bits, yet the installer must start.
    const mode_t mode = (info.st_mode & 0755) | S_IRWXU;
    return (info.st_mode & 07777) == mode || ::chmod(file.c_str(), mode) == 0;
}

StartFailure judgeStartFailure(const std::string &path, int error)
{
    StartFailure failure;
    failure.error = error;
    failure.cause = StartRefusal::Other;
    const std::string head = headOf(path);
    const bool script = head.compare(0, 2, "#!") == 0;
    const bool elf = head.compare(0, 4,
                         "\x7f"
                         "ELF")
        == 0;
    if (error == EACCES || error == EPERM) {
        struct statvfs fileSystem;
        if (::statvfs(path.c_str(), &fileSystem) == 0 && (fileSystem.f_flag & ST_NOEXEC) != 0)
            failure.cause = StartRefusal::NoExecFileSystem;
        else if (::access(path.c_str(), X_OK) != 0)
            failure.cause = StartRefusal::NotExecutable;
    } else if (error == ENOENT && script) {
        failure.cause = StartRefusal::MissingInterpreter;
        failure.detail = platform::utf8ToWide(interpreterOf(head));
    } else if ((error == ENOENT && elf) || (error == ENOEXEC && !script)) {
        // A program of another processor, or one whose loader this system lacks.
        failure.cause = StartRefusal::OtherSystem;
        failure.detail = elf                ? L"是为其他处理器或系统编译的程序"
            : head.compare(0, 2, "MZ") == 0 ? L"是 Windows 程序"
                                            : L"不是这个系统能运行的程序格式";
    }
    return failure;
}

std::string systemReason(int error)
{
    const char *name = ::strerrorname_np(error);
    return std::string(name ? name : std::to_string(error).c_str()) + ' ' + std::strerror(error);
}

void setInstallerStartHook(std::function<bool(InstallerKind, const std::wstring &)> hook)
{
    startHook() = std::move(hook);
}

bool runExe(const std::wstring &path, int file, StartFailure *failure)
{
    makeExecutable(path, file);
    if (startHook())
        return startHook()(InstallerKind::Exe, path);
    const QString started = qPath(path);
    int error = 0;
    if (startProgram(started, {}, &error)) {
        GLOG(toNarrow(L"CreateProcess成功"));
        return true;
    }
    GLOG(error);
    GLOG(toNarrow(L"CreateProcess 失败"));
    judged(path, error, failure);
    GLOG(toNarrow(L"尝试使用ShellExecuteEx"));
    if (platform::shellOpen(started)) {
        GLOG(toNarrow(L"ShellExecuteEx成功"));
        return true;
    }
    GLOG(errno);
    GLOG_WARNING(toNarrow(L"运行安装程序失败"));
    GLOG(toNarrow(path));
    return false;
}

bool runMsi(const std::wstring &path, int)
{
    if (startHook())
        return startHook()(InstallerKind::Msi, path);
    // The path is quoted: a folder with a blank must not split it.
    GLOG("msiexec.exe /i \"" << toNarrow(path) << '"');
    if (startProgram(QStringLiteral("msiexec.exe"), {QStringLiteral("/i"), qPath(path)}))
        return true;
    GLOG_WARNING(toNarrow(L"运行安装程序失败"));
    GLOG(errno);
    return false;
}

bool runFile(const std::wstring &path, int file, StartFailure *failure)
{
    makeExecutable(path, file);
    if (startHook())
        return startHook()(InstallerKind::File, path);
    // An installer of another form (a script, a self-extracting archive) is a program here.
    const QString started = qPath(path);
    int error = 0;
    if (startProgram(started, {}, &error))
        return true;
    if (platform::shellOpen(started))
        return true;
    GLOG_WARNING(toNarrow(L"运行安装程序失败"));
    GLOG(error);
    judged(path, error, failure);
    return false;
}

} // namespace hopvane
