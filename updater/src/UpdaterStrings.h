// The updater's string table (ids 102 to 126), loaded by number through LoadStringW.
#pragma once

#include <string>

namespace hopvane {

enum UpdaterString : unsigned {
    IDS_TITLE = 102,
    IDS_DOWNLOAD_START = 103,
    IDS_DOWNLOAD_DONE = 104,
    IDS_UNZIP = 106,
    IDS_INSTALL_QUESTION = 108,
    IDS_SERVER_UNREACHABLE = 110,
    IDS_RUN_INSTALLER = 111,
    IDS_FILE_NOT_FOUND = 113,
    IDS_PARSE_FAILED = 114,
    IDS_CONFIG_UNAVAILABLE = 115,
    IDS_UNKNOWN_ERROR = 116,
    IDS_PROGRESS = 118,
    IDS_SAVE_FAILED = 119,
    IDS_YES = 120,
    IDS_NO = 121,
    IDS_OK = 122,
    IDS_CANCEL = 123,
    IDS_RETRY = 124,
    IDS_ABORT = 125,
    IDS_IGNORE = 126,
};

// Registers the table with the window system once; later calls do nothing.
void registerUpdaterStrings();
// The string, registering the table first; empty for an unknown id.
std::wstring loadString(unsigned id);

} // namespace hopvane
