// The updater's options, read once from the command line on the GUI thread before the worker
// starts; afterwards only `hide` changes (the window clears it when it shows itself).
#pragma once

#include "CommandLine.h"

#include <atomic>
#include <string>

namespace hopvane {

struct UpdateParams
{
    UpdateParams() = default;
    UpdateParams(const UpdateParams &other) { *this = other; }
    UpdateParams &operator=(const UpdateParams &other);

    // Cleared on the GUI thread while the worker reads it.
    std::atomic<bool> hide {false};
    int appId = 0; // 5: the service form of the description's address
    int areaId = 0;
    std::wstring version;
    std::wstring serverUrl;
    std::wstring savePath;
    std::wstring userInfo; // compact JSON object of the seven user values
};

// The process-wide options.
UpdateParams &updateParams();

// Fills `params` from the command line ("-appid", "-areaid", "-version", "-serverurl", "-hide",
// "-save", then the user information).
void parseCommandLine(const CommandLine &commandLine, UpdateParams &params);
// Decimal reading as the wide C runtime does it: leading blanks and a sign, up to the first
// non-digit; no digits give 0.
int readInteger(const std::wstring &text);
// {"global_id":…,"ip":…,"lock_key":…,"login_name":…,"mac_addr":…,"product_key":…,"user_name":…}
// from "-global_id", "-ip", "-lockid", "-login_name", "-macid", "-productid", "-user_name".
std::wstring buildUserInfo(const CommandLine &commandLine);

// The usage text, UTF-8, one line per option.
std::string usageText();

} // namespace hopvane
