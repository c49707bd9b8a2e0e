// The window manager's process-wide part that the window wrapper relies on: the module
// instance that owns the framework's window classes and the message pre-translation that modal
// loops ask first.
#pragma once

#include "WinUser.h"

namespace DuiLib {

class CWindowManagerUI
{
public:
    static HINSTANCE GetModuleInstance();
    static void SetInstance(HINSTANCE instance);
    // True when a window manager consumed the message (no manager does yet).
    static bool PreTranslate(MSG *message);
};

} // namespace DuiLib
