/*
 * Holds the updater's texts and registers them with the window system's string functions, so that
 * loadString can fetch them by number. Registration happens on the first use from either function.
 */
#include "UpdaterStrings.h"

#include "WinResource.h"

#include <mutex>

namespace hopvane {

void registerUpdaterStrings()
{
    static std::once_flag registered;
    // A second thread arriving meanwhile waits here until the table is complete, so it can't look
    // up a string that isn't registered yet.
    std::call_once(registered, [] {
        static const struct
        {
            // The ids must match the UpdaterString values. Text 118 is a printf format: it needs
            // an integer, and 45 shows as "45%".
            unsigned id;
            const wchar_t *text;
        } table[] = {
            {102, L"岚迪科自动更新器"},
            {103, L"开始下载更新"},
            {104, L"下载完成"},
            {105, L"启动更新"},
            {106, L"解压缩"},
            {107, L"没有检测到更新"},
            {108, L"更新文件已经准备好，是否开始安装？"},
            {109, L"你取消了更新"},
            {110, L"Hopvane 无法访问更新服务器"},
            {111, L"开始运行更新"},
            {112, L"更新完成"},
            {113, L"无法找到更新文件，请与管理员联系！"},
            {114, L"解析配置文件失败！"},
            {115, L"无法获取配置文件！"},
            {116, L"未知的下载错误"},
            {117, L"更新失败"},
            {118, L"当前下载进度 %d%%"},
            {119, L"保存配置文件失败！"},
            {120, L"是"},
            {121, L"否"},
            {122, L"确定"},
            {123, L"取消"},
            {124, L"重试"},
            {125, L"放弃"},
            {126, L"忽略"},
        };
        for (const auto &entry : table)
            platform::windows::registerString(entry.id, entry.text);
    });
}

std::wstring loadString(unsigned id)
{
    registerUpdaterStrings();
    wchar_t buffer[1024] = {};
    // Texts are cut to 1023 characters plus the terminator; a length of 0 gives the empty string.
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 1024);
    return std::wstring(buffer, std::size_t(length > 0 ? length : 0));
}

} // namespace hopvane
