/*
 * Turns the command line into the updater's options and holds the one process-wide copy of them.
 * parseCommandLine reads the single values and has buildUserInfo pack the user's data into a JSON
 * text, which buildConfigUrl later encodes into the address. The process-wide object is created on
 * the first call of updateParams, and each caller gets a reference to that same object.
 */
#include "UpdateParams.h"

#include "GUtil.h"
#include "JsonWriter.h"

#include <cwchar>

namespace hopvane {

UpdateParams &updateParams()
{
    static UpdateParams params;
    return params;
}

// Written out because std::atomic can't be copied, which rules out a default assignment. The copy
// constructor uses it too, so a new field must be added here or copies will lose it.
UpdateParams &UpdateParams::operator=(const UpdateParams &other)
{
    hide = other.hide.load();
    appId = other.appId;
    areaId = other.areaId;
    version = other.version;
    serverUrl = other.serverUrl;
    savePath = other.savePath;
    userInfo = other.userInfo;
    return *this;
}

int readInteger(const std::wstring &text)
{
    return int(std::wcstol(text.c_str(), nullptr, 10));
}

std::wstring buildUserInfo(const CommandLine &commandLine)
{
    // Values travel as GBK bytes, which the writer copies unchanged, and come back the same way.
    const auto value = [&commandLine](const wchar_t *key) { return json::Value(toNarrow(commandLine.get(key))); };
    json::Value info = json::Value::object();
    info["global_id"] = value(L"-global_id");
    info["ip"] = value(L"-ip");
    info["lock_key"] = value(L"-lockid");
    info["login_name"] = value(L"-login_name");
    info["mac_addr"] = value(L"-macid");
    info["product_key"] = value(L"-productid");
    info["user_name"] = value(L"-user_name");
    return toWide(json::writeCompact(info));
}

void parseCommandLine(const CommandLine &commandLine, UpdateParams &params)
{
    params.appId = readInteger(commandLine.get(L"-appid"));
    params.areaId = readInteger(commandLine.get(L"-areaid"));
    params.version = commandLine.get(L"-version");
    params.serverUrl = commandLine.get(L"-serverurl");
    params.hide = commandLine.has(L"-hide");
    // Without the option savePath keeps its former value; an empty one makes parseConfigXml take
    // the folder from the XML.
    if (commandLine.has(L"-save"))
        params.savePath = commandLine.get(L"-save");
    params.userInfo = buildUserInfo(commandLine);
}

std::string usageText()
{
    return "Hopvane Usage:\n"
           "Hopvane.exe -help \n"
           "\t-appid\t应用程序ID\n"
           "\t-version\t软件版本号\n"
           "\t-mac_addr\t用户电脑的mac地扯\n"
           "\t[-hide|-show]\t是否隐藏升级窗口\n"
           "\t-productid\t产品的唯一标识名\n"
           "\t-areaid\t地区编号\n"
           "\t-lockid\t加密锁号\n"
           "\t-serverurl\t服务器下载基地址\n"
           "\t-global_id\t用户标志的唯一id\t(岚迪科云账号与岚迪科通行证均发放此id)\n"
           "\t-login_name\t用户登录名\t(岚迪科云账号或岚迪科通行证)\n"
           "\t-user_name\t用户真实姓名\t(岚迪科云账号或岚迪科通行证)\n"
           "\t-save=tempPath\t用户下载保存地址\n"
           "\t-ip\t用户的ip\n";
}

} // namespace hopvane
