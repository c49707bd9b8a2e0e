#include "LockRefusal.h"

#include "CodePage.h"
#include "PrivateFolderSys.h"
#include "SystemFolders.h"

#include <cstdlib>

#include <sys/statvfs.h>
#include <unistd.h>

namespace hopvane {
namespace {
std::wstring quoted(const std::string &path)
{
    return L"“" + platform::utf8ToWide(path) + L"”";
}

bool isFull(const std::string &folder)
{
    struct statvfs space;
    return ::statvfs(folder.c_str(), &space) == 0 && (space.f_bavail == 0 || space.f_favail == 0);
}
} // namespace

std::wstring noLockText()
{
    std::wstring text = L"更新程序无法建立它的运行锁，没有检查更新。它依次试过：\n";
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        text += L"运行时文件夹：环境变量 XDG_RUNTIME_DIR 没有设置；\n";
    else if (!platform::isPrivateFolder(runtime))
        text += L"运行时文件夹" + quoted(runtime) + L"：不是当前用户独占的文件夹；\n";
    else
        text += L"运行时文件夹" + quoted(runtime) + L"：无法在其中建立锁文件；\n";
    const std::string data = platform::userDataFolder();
    if (data.empty())
        text += L"数据文件夹：环境变量 XDG_DATA_HOME 和 HOME 都没有设置；\n";
    else
        text += L"数据文件夹" + quoted(data) + L"：无法在其中建立锁文件；\n";
    std::string temporary = platform::temporaryFolder();
    temporary.pop_back();
    const bool full = isFull(temporary);
    text += L"临时文件夹" + quoted(temporary) + L"："
        + (full ? L"所在的磁盘已满，无法在其中建立文件夹" : L"无法在其中建立文件夹")
        + quoted(temporary + '/' + platform::userFolderName("ydk-mutexes")) + L"。\n";
    if (full)
        text += L"请在临时文件夹所在的磁盘上腾出空间（磁盘被其他用户占满时请联系管理员）";
    else
        text += L"请确认临时文件夹存在并且可以写入（不能更改时请联系管理员）";
    if (data.empty())
        text += L"，或者为程序设置环境变量 HOME（当前用户的主文件夹）";
    return text + L"；程序下次启动时会再试。";
}

} // namespace hopvane
