// The window messages the worker and the download callback send to the progress window.
#pragma once

namespace hopvane {

enum UpdaterMessage : unsigned {
    // wParam: percent; lParam: how many messages the worker had sent when it posted this one. A
    // sent message is served before the posted ones waiting, so a report posted before the last
    // status text the window shows can arrive after it: the window leaves that text in place.
    UM_PROGRESS = 1025,
    UM_STATUS = 1026, // wParam 1: quit, lParam the reason's string id; else a status text pointer
    UM_QUIT = 1027,
    UM_RUN_INSTALLER = 1028,
    UM_NO_UPDATE = 1029,
    UM_SHOW = 1034,
    UM_DOWNLOAD_ERROR = 2025, // wParam: the library's state, or 100 for an unsaved description
    UM_DOWNLOAD_DONE = 2026, // wParam: pointer to the package path
    UM_TASK_ID = 2030,
    UM_FILE_NOT_FOUND = 2032,
};

} // namespace hopvane
