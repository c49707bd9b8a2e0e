// What the window manager's source files share: the process-wide state behind ProcessLock(), the
// message that runs deferred deletions, and the record of a shortcut search.
#pragma once

#include "UIManager.h"

namespace DuiLib {
namespace managerdetail {

constexpr UINT WM_DELAYED_CLEANUP = WM_APP + 1;

// Process-wide state, always read and written under ProcessLock().
struct ProcessState
{
    CUIPtrArray liveManagers;
    CUIString resourceFolder;
    CUIString zipName;
    bool zipOpen = false;
    UISkinArchive *zip = nullptr;
    bool zipCached = false;
    HPEN dirtyPen = nullptr;
};

ProcessState &state();

struct ShortcutSearch
{
    wchar_t ch;
    bool found;
};

} // namespace managerdetail
} // namespace DuiLib
