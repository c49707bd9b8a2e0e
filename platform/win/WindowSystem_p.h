// What the window and drawing parts of the window system share: the window records, their
// pixels and the lock over them.
#pragma once

#include "WinGdi.h"
#include "WinUser.h"

#include <QImage>
#include <QRegion>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace windows {

struct WindowClass;

struct Window
{
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    std::uint32_t thread = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    // Window rectangle: screen coordinates for top-level windows, the parent's client
    // coordinates for children.
    RECT rect {0, 0, 0, 0};
    RECT restoreRect {0, 0, 0, 0};
    bool minimized = false;
    bool maximized = false;
    std::wstring text;
    std::map<std::wstring, HANDLE> properties;
    QRegion invalid;
    bool erase = false;
    QImage surface;
    QRegion region;
    bool hasRegion = false;
    int alpha = 255;
    bool destroying = false;
    std::vector<std::pair<UINT, WPARAM>> toolTipLog;
};

// Guards every window record; never held while a window procedure runs.
std::recursive_mutex &windowLock();
// The record of a live window, null otherwise. Hold windowLock while using it.
Window *findWindow(HWND handle);
// The window's pixels, sized to its client area on demand. Hold windowLock.
QImage &windowSurface(Window &window);
// The screen position of the window's client origin. Hold windowLock.
POINT clientOrigin(const Window &window);
// A region handle's region (GDI), empty for an unknown handle.
QRegion regionOf(HRGN region);
void deleteRegionHandle(HRGN region);
// A library loaded by name ("msimg32" and "msftedit"), null otherwise.
HMODULE loadedModule(LPCWSTR name);
// Whether "msftedit" is there, and its CreateTextServices (TextServices.cpp).
bool textServicesPresent();
FARPROC textServicesEntry();
// Tells the presenter that a window's pixels, place or state changed.
void windowChanged(HWND window);
// The presenter's part: a wait that runs the desktop's events on the thread that shows the
// windows, its wake-up, and a listener for window changes.
void setPresenterWait(bool (*waiter)(int), void (*waker)(std::uint32_t));
void setWindowChangeListener(void (*listener)(HWND));

} // namespace windows
} // namespace platform
