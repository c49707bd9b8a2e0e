// What the window system's source files share beyond the window records: the classes, timers,
// per-thread focus and capture, and the helpers that move messages between them.
#pragma once

#include "WindowSystem_p.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
namespace windows {

struct WindowClass
{
    std::wstring name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    bool builtIn = false;
};

struct Timer
{
    HWND window;
    UINT_PTR id;
    UINT interval;
    DWORD due;
    TIMERPROC procedure;
    std::uint32_t thread;
};

struct Hover
{
    HWND window = nullptr;
    bool hover = false;
    bool leave = false;
    DWORD hoverTime = 400;
    DWORD due = 0;
};

// What one thread's windows share: focus, activation, capture and mouse tracking.
struct ThreadState
{
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    Hover tracking;
    DWORD messageTime = 0;
};

// A move or resize that a caption or border press started; follows the mouse until release.
struct Drag
{
    HWND window = nullptr;
    LRESULT hit = HTNOWHERE;
    POINT start {0, 0};
    RECT startRect {0, 0, 0, 0};
};

// One monitor of the desktop, in virtual-screen coordinates.
struct Monitor
{
    RECT screen;
    RECT work;
};

struct System
{
    std::recursive_mutex lock;
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
    // Top-level windows, topmost first.
    std::vector<HWND> zOrder;
    std::map<std::wstring, std::shared_ptr<WindowClass>> classes;
    std::map<std::uint32_t, ThreadState> threads;
    std::vector<Timer> timers;
    std::uintptr_t nextHandle = 0x10010;
    // The primary monitor first; never empty.
    std::vector<Monitor> monitors {Monitor {RECT {0, 0, 1024, 768}, RECT {0, 0, 1024, 768}}};
    bool testClock = false;
    DWORD testTime = 1000;
    POINT cursor {0, 0};
    HWND lastMouseWindow = nullptr;
    HWND foreground = nullptr;
    Drag drag;
    BYTE keys[256] = {};
    HCURSOR currentCursor = nullptr;
    // The last button press, for double clicks on classes with CS_DBLCLKS.
    struct
    {
        HWND window = nullptr;
        int button = 0;
        DWORD time = 0;
        POINT at {0, 0};
    } lastPress;
};

System &sys();

DWORD now();

bool isTopLevel(const Window &w);

RECT clientRectOf(const Window &w);

bool inside(const RECT &r, POINT p);

// The monitor a rectangle lies on most, else the one nearest to it. Hold the system lock.
const Monitor &monitorNear(const RECT &r);

WPARAM mouseKeys();

std::uint32_t threadOf(HWND handle);

// Calls the window's procedure on this thread.
LRESULT deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

void raise(HWND handle);

std::vector<HWND> childrenOf(HWND parent);

void sendSize(HWND handle, WPARAM kind);

void sendMove(HWND handle);

ThreadState &stateOf(std::uint32_t thread);

// Sets the thread's active window, with WM_NCACTIVATE and WM_ACTIVATE to both.
void activate(HWND handle);

void installHook();

// The procedures of the built-in classes (EditClass.cpp, DateTimePickerClass.cpp,
// ToolTipClass.cpp).
LRESULT editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT toolTipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT dateTimePickerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace windows
} // namespace platform
