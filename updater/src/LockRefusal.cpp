#include "LockRefusal.h"

#include "CodePage.h"

#include <cstring>

namespace hopvane {
namespace {
using Attempt = platform::LockFolderAttempt;

std::wstring quoted(const std::string &path)
{
    return L"“" + platform::utf8ToWide(path) + L"”";
}

std::wstring placeName(Attempt::Place place)
{
    switch (place) {
    case Attempt::Place::Runtime: return L"运行时文件夹";
    case Attempt::Place::Data: return L"数据文件夹";
    case Attempt::Place::Temporary: return L"临时文件夹";
    }
    return {};
}

// The variable that names the folder, for the user who must change it.
std::wstring variableOf(Attempt::Place place)
{
    switch (place) {
    case Attempt::Place::Runtime: return L"XDG_RUNTIME_DIR";
    case Attempt::Place::Data: return L"XDG_DATA_HOME 或 HOME";
    case Attempt::Place::Temporary: return L"TMPDIR";
    }
    return {};
}

// What was met, then what to do about it.
std::wstring told(const Attempt &attempt)
{
    const std::wstring at = quoted(attempt.at);
    switch (attempt.cause) {
    case Attempt::Cause::NotSet:
        if (attempt.place == Attempt::Place::Runtime)
            return L"环境变量 XDG_RUNTIME_DIR 没有设置（没有登录会话），跳过";
        return L"环境变量 XDG_DATA_HOME 和 HOME 都没有设置——请为程序设置环境变量 HOME（当前用户的主文件夹）";
    case Attempt::Cause::Missing:
        if (attempt.place == Attempt::Place::Temporary)
            return L"文件夹不存在——请确认临时文件夹存在并且可以写入，或者把环境变量 TMPDIR 改为存在的文件夹";
        return L"文件夹不存在——请建立它，或者改正环境变量 " + variableOf(attempt.place);
    case Attempt::Cause::NotUsersOwn:
        return L"不是当前用户独占的文件夹（可能属于其他用户，或者其他用户也能进入）——请以当前用户重新登录，"
               L"或者把它改为只属于当前用户（不能更改时请联系管理员）";
    case Attempt::Cause::Full:
        return L"所在的磁盘已满，无法在其中建立文件——请在这个磁盘上腾出空间（磁盘被其他用户占满时请联系管理员）";
    case Attempt::Cause::Unwritable:
        return L"当前用户无法写入（或者磁盘是只读的）——请让当前用户可以写入它（不能更改时请联系管理员）";
    case Attempt::Cause::SomethingAtName:
        return L"锁文件的位置" + at + L"上有别的东西（文件夹、链接、其他用户的文件等），而且无法移走——请删除或移走"
            + at;
    case Attempt::Cause::Other: break;
    }
    return L"无法在其中建立锁文件（" + platform::utf8ToWide(std::strerror(attempt.error))
        + L"）——请检查这个文件夹，不能解决时请联系管理员";
}
} // namespace

std::wstring noLockText(const std::vector<Attempt> &attempts)
{
    std::wstring text = L"更新程序无法建立它的运行锁，没有检查更新。它依次试过：\n";
    for (const Attempt &attempt : attempts) {
        text += placeName(attempt.place);
        if (!attempt.folder.empty())
            text += quoted(attempt.folder);
        text += L"：" + told(attempt) + L"；\n";
    }
    return text + L"程序下次启动时会再试。";
}

} // namespace hopvane
