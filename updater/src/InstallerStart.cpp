#include "InstallerStart.h"

#include "CodePage.h"
#include "GLog.h"
#include "GUtil.h"
#include "ProcessStart.h"
#include "ShellOpen.h"

#include <QString>

#include <cerrno>

#include <sys/stat.h>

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

bool startProgram(const QString &program, const QStringList &arguments)
{
    errno = 0;
    return platform::startDetached(program, arguments);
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

void setInstallerStartHook(std::function<bool(InstallerKind, const std::wstring &)> hook)
{
    startHook() = std::move(hook);
}

bool runExe(const std::wstring &path, int file)
{
    makeExecutable(path, file);
    if (startHook())
        return startHook()(InstallerKind::Exe, path);
    const QString started = qPath(path);
    if (startProgram(started, {})) {
        GLOG(toNarrow(L"CreateProcess成功"));
        return true;
    }
    GLOG(errno);
    GLOG(toNarrow(L"CreateProcess 失败"));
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

bool runFile(const std::wstring &path, int file)
{
    makeExecutable(path, file);
    if (startHook())
        return startHook()(InstallerKind::File, path);
    // An installer of another form (a script, a self-extracting archive) is a program here.
    const QString started = qPath(path);
    if (startProgram(started, {}) || platform::shellOpen(started))
        return true;
    GLOG_WARNING(toNarrow(L"运行安装程序失败"));
    GLOG(errno);
    return false;
}

} // namespace hopvane
