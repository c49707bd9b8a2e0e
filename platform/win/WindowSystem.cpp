/*
 * Keeps the records of the process's windows and classes, and makes, looks up and destroys windows
 * behind the Win32 calls. The records hang off one System object under one recursive lock, which
 * is let go before a window's procedure runs, because procedures call back in here.
 * CreateWindowExW turns a registered class into a Window record and then sends the creation
 * messages, during which the procedure can refuse the window. DestroyWindow sends the closing
 * messages while the record still exists and removes it last. Windows left over when their thread
 * ends go without messages. A single listener hears of changes through windowChanged.
 */
#include "ThreadMessages.h"
#include "WinControls.h"
#include "WindowSetup.h"
#include "WindowState_p.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace platform {
namespace windows {

// Made on first use and not deleted, so it is still there for the thread_local clean-up that runs
// as threads, the main one included, come to an end.
System &sys()
{
    static auto *system = new System;
    return *system;
}

namespace {
// One value per thread, so a failure on one thread doesn't overwrite another's. The calls below
// set it on some failures and don't clear it on success.
thread_local DWORD lastError = 0;

// Class names are keyed in lower case, so "Edit" and "EDIT" find the same class. A null name folds
// to an empty string.
std::wstring foldedName(LPCWSTR name)
{
    std::wstring folded(name ? name : L"");
    for (wchar_t &c : folded)
        c = wchar_t(std::towlower(wint_t(c)));
    return folded;
}

// Win32 lets a small number stand in for a class name pointer. Such a value must not be read as a
// string, so callers test here before folding the name. Null counts as an atom too.
bool isAtom(LPCWSTR name)
{
    return std::uintptr_t(name) <= 0xFFFF;
}

} // namespace

// Milliseconds cut to 32 bits, so the count wraps to 0 after about 49.7 days. Compare times by
// unsigned subtraction, which stays right across the wrap.
DWORD now()
{
    System &s = sys();
    if (s.testClock)
        return s.testTime;
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The style alone decides: an owned window or popup is still top-level, whatever its owner.
bool isTopLevel(const Window &w)
{
    return !(w.style & WS_CHILD);
}

// No frame is taken off: the client area is the whole window moved to 0,0. A window at 100,50 to
// 300,200 gives 0,0 to 200,150.
RECT clientRectOf(const Window &w)
{
    return RECT {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

// The right and bottom edges lie outside, so of two rectangles side by side just one claims a
// point on the shared edge. In 0,0 to 10,10 the point 9,9 is inside and 10,9 is not.
bool inside(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Gives 0 for a handle with no window. The lock is recursive, so this may be called with it
// already held.
std::uint32_t threadOf(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(handle);
    return w ? w->thread : 0;
}

namespace {
WNDPROC procedureOf(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(handle);
    return w ? w->procedure : nullptr;
}

} // namespace

// Calls the window's procedure on this thread.
LRESULT deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The lock covers the lookup and not the call, so the procedure can use the window functions
    // while other threads go on. A window that is gone answers 0.
    const WNDPROC procedure = procedureOf(handle);
    return procedure ? procedure(handle, message, wParam, lParam) : 0;
}

// Direct children, in handle order, which is the order of creation as handles only go up. The
// result is a snapshot, so a caller may destroy windows while walking it, as DestroyWindow does.
std::vector<HWND> childrenOf(HWND parent)
{
    std::vector<HWND> result;
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    for (const auto &entry : sys().windows)
        if (entry.second->parent == parent && (entry.second->style & WS_CHILD))
            result.push_back(entry.second->handle);
    return result;
}

namespace {
std::vector<HWND> ownedBy(HWND owner)
{
    std::vector<HWND> result;
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    for (const auto &entry : sys().windows)
        if (entry.second->owner == owner && !(entry.second->style & WS_CHILD))
            result.push_back(entry.second->handle);
    return result;
}

// Call with the system lock held: it writes to the class table without taking the lock.
void addBuiltIn(LPCWSTR name, WNDPROC procedure, LPCWSTR cursor = nullptr, UINT style = 0)
{
    auto c = std::make_shared<WindowClass>();
    c->name = name;
    c->procedure = procedure;
    c->cursor = cursor ? LoadCursorW(nullptr, cursor) : nullptr;
    c->style = style;
    c->builtIn = true;
    sys().classes[foldedName(name)] = c;
}

// The tool-tip class stands for all three: once it is in the table, the others are too. Callers
// hold the lock, so no other thread sees the table half filled.
void registerBuiltIns()
{
    System &s = sys();
    if (s.classes.count(foldedName(TOOLTIPS_CLASSW)))
        return;
    addBuiltIn(TOOLTIPS_CLASSW, toolTipProcedure);
    addBuiltIn(WC_EDITW, editProcedure, IDC_IBEAM, CS_DBLCLKS);
    addBuiltIn(DATETIMEPICK_CLASSW, dateTimePickerProcedure, nullptr, CS_DBLCLKS);
}

} // namespace

// Makes an empty state the first time a thread is asked for. Hold the lock; the reference lasts
// until dropThreadWindows erases the thread's entry.
ThreadState &stateOf(std::uint32_t thread)
{
    return sys().threads[thread];
}

namespace {
// Forgets a window in every piece of thread and system state as it goes.
void forget(HWND handle)
{
    // The record in s.windows stays: both callers remove it themselves, and DestroyWindow still
    // needs it to deliver WM_NCDESTROY.
    System &s = sys();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    for (auto &entry : s.threads) {
        ThreadState &t = entry.second;
        if (t.focus == handle)
            t.focus = nullptr;
        if (t.active == handle)
            t.active = nullptr;
        if (t.capture == handle)
            t.capture = nullptr;
        if (t.tracking.window == handle)
            t.tracking = Hover {};
    }
    s.timers.erase(
        std::remove_if(s.timers.begin(), s.timers.end(), [handle](const Timer &t) { return t.window == handle; }),
        s.timers.end());
    s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), handle), s.zOrder.end());
    if (s.lastMouseWindow == handle)
        s.lastMouseWindow = nullptr;
    if (s.foreground == handle)
        s.foreground = nullptr;
    if (s.drag.window == handle)
        s.drag = Drag {};
}

// A thread's windows go with the thread, without messages (there is no one left to get them).
void dropThreadWindows(std::uint32_t thread)
{
    // Handles are gathered first because erasing from the map inside the loop over it would
    // invalidate the iterator.
    std::vector<HWND> gone;
    {
        System &s = sys();
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        for (const auto &entry : s.windows)
            if (entry.second->thread == thread)
                gone.push_back(entry.second->handle);
        for (HWND handle : gone) {
            forget(handle);
            s.windows.erase(std::uintptr_t(handle));
        }
        // forget() matched timers by window; this also takes the thread's timers whose window is
        // not among those just dropped, such as ones with no window.
        s.timers.erase(
            std::remove_if(s.timers.begin(), s.timers.end(), [thread](const Timer &t) { return t.thread == thread; }),
            s.timers.end());
        s.threads.erase(thread);
    }
    // Told after the lock is released, when the handles no longer find a window.
    for (HWND handle : gone)
        windowChanged(handle);
}

// Its destructor runs as the thread ends. CreateWindowExW sets the flag, so a thread that made no
// windows has nothing to clean up.
struct ThreadWindows
{
    bool used = false;
    ~ThreadWindows()
    {
        if (used)
            dropThreadWindows(platform::currentThreadId());
    }
};

thread_local ThreadWindows threadWindows;

} // namespace

std::recursive_mutex &windowLock()
{
    return sys().lock;
}

// Hold the window lock for the call and for as long as the pointer is used, since the owning
// thread may destroy the window once it is free. Null and stale handles give null; a stale one
// can't find a newer window because handles are not reused.
Window *findWindow(HWND handle)
{
    const auto found = sys().windows.find(std::uintptr_t(handle));
    return found == sys().windows.end() ? nullptr : found->second.get();
}

// A child's rectangle is relative to its parent, so the offsets are added up to the top-level
// window, giving screen coordinates. A child at 10,20 in a window at 100,50 starts at 110,70. Hold
// the window lock, as the parents are looked up by handle.
POINT clientOrigin(const Window &window)
{
    POINT origin {window.rect.left, window.rect.top};
    HWND parent = (window.style & WS_CHILD) ? window.parent : nullptr;
    while (parent) {
        const Window *p = findWindow(parent);
        if (!p)
            break;
        origin.x += p->rect.left, origin.y += p->rect.top;
        parent = (p->style & WS_CHILD) ? p->parent : nullptr;
    }
    return origin;
}

QImage &windowSurface(Window &window)
{
    const int width = std::max(0, int(window.rect.right - window.rect.left));
    const int height = std::max(0, int(window.rect.bottom - window.rect.top));
    // The surface follows the window's size on demand. Going from 100×50 to 150×40 copies 40 rows
    // of 100 pixels and leaves the 50 new columns transparent.
    if (window.surface.width() != width || window.surface.height() != height) {
        // At least one pixel each way, because a QImage with a zero side is null and can't be
        // painted on.
        QImage resized(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
        resized.fill(0);
        if (!window.surface.isNull()) {
            // Row by row, since the two images can differ in bytes per line. The format has 4
            // bytes to a pixel.
            for (int y = 0; y < std::min(height, window.surface.height()); ++y)
                std::memcpy(resized.scanLine(y), window.surface.constScanLine(y),
                    size_t(std::min(width, window.surface.width())) * 4);
        }
        window.surface = resized;
    }
    return window.surface;
}

std::vector<std::pair<UINT, WPARAM>> toolTipLog(HWND toolTip)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(toolTip);
    return w ? w->toolTipLog : std::vector<std::pair<UINT, WPARAM>> {};
}

namespace {
// Atomic because windowChanged runs on whichever thread changed a window, while the listener may
// be set from another.
std::atomic<void (*)(HWND)> changeListener {nullptr};

} // namespace

// One listener at a time: a new one replaces the last, and null turns the reports off.
void setWindowChangeListener(void (*listener)(HWND))
{
    changeListener.store(listener);
}

// The listener runs on the calling thread, and SetWindowLongPtrW calls this with the window lock
// held. A listener must therefore not wait for another thread that may need that lock. After a
// destruction the handle it gets no longer finds a window.
void windowChanged(HWND window)
{
    if (const auto listener = changeListener.load())
        listener(window);
}

} // namespace windows
} // namespace platform

using platform::windows::Window;
using platform::windows::WindowClass;
namespace pw = platform::windows;

DWORD GetLastError()
{
    return pw::lastError;
}

void SetLastError(DWORD error)
{
    pw::lastError = error;
}

DWORD GetCurrentThreadId()
{
    return platform::currentThreadId();
}

// Follows the test clock when that is on, so program code that measures time agrees with now().
DWORD GetTickCount()
{
    return pw::now();
}

HMODULE GetModuleHandleW(LPCWSTR name)
{
    // A null name asks for the program itself, which gets a fixed non-null handle.
    if (name)
        return pw::loadedModule(name);
    return reinterpret_cast<HMODULE>(std::uintptr_t(0x400000));
}

ATOM RegisterClassExW(const WNDCLASSEXW *windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || pw::isAtom(windowClass->lpszClassName)
        || !windowClass->lpfnWndProc) {
        SetLastError(87);
        return 0;
    }
    pw::System &s = pw::sys();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    // The built-in classes go in first, so a program's class with one of their names is refused as
    // a duplicate.
    pw::registerBuiltIns();
    const std::wstring key = pw::foldedName(windowClass->lpszClassName);
    if (s.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    // Kept as the caller spelt it, for GetClassNameW; just the key is folded.
    c->name = windowClass->lpszClassName;
    c->style = windowClass->style;
    c->procedure = windowClass->lpfnWndProc;
    c->instance = windowClass->hInstance;
    c->cursor = windowClass->hCursor;
    c->background = windowClass->hbrBackground;
    s.classes[key] = c;
    // Non-zero, so it reads as success: with three built-in classes, the program's first gives
    // 0xC004. CreateWindowExW and GetClassInfoExW take names and turn atoms away.
    return ATOM(0xC000 + s.classes.size());
}

ATOM RegisterClassW(const WNDCLASSW *windowClass)
{
    if (!windowClass)
        return 0;
    // The values go by position and must keep the order of WNDCLASSEXW's fields. The closing null
    // is the small icon, which WNDCLASSW lacks. Checking is left to RegisterClassExW.
    WNDCLASSEXW ex {sizeof(WNDCLASSEXW), windowClass->style, windowClass->lpfnWndProc, windowClass->cbClsExtra,
        windowClass->cbWndExtra, windowClass->hInstance, windowClass->hIcon, windowClass->hCursor,
        windowClass->hbrBackground, windowClass->lpszMenuName, windowClass->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW *windowClass)
{
    if (!className || pw::isAtom(className) || !windowClass)
        return FALSE;
    pw::System &s = pw::sys();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    pw::registerBuiltIns();
    const auto found = s.classes.find(pw::foldedName(className));
    // A null instance asks for the system's classes, any other for the program's own.
    if (found == s.classes.end() || found->second->builtIn != (instance == nullptr)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The extra bytes, icons and menu name come back empty because WindowClass doesn't keep them.
    // The name returned is the caller's own pointer, good for as long as the caller's string.
    const WindowClass &c = *found->second;
    *windowClass = WNDCLASSEXW {sizeof(WNDCLASSEXW), c.style, c.procedure, 0, 0, c.instance, nullptr, c.cursor,
        c.background, nullptr, className, nullptr};
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    pw::installHook();
    platform::ensureMessageQueue();
    // Marks the thread so that its remaining windows are dropped when it ends.
    pw::threadWindows.used = true;
    pw::System &s = pw::sys();
    HWND handle;
    const std::uint32_t thread = platform::currentThreadId();
    {
        // Held just while the record is built; the messages further down run program code and must
        // go out without it.
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        pw::registerBuiltIns();
        if (!className || pw::isAtom(className)) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        const auto found = s.classes.find(pw::foldedName(className));
        if (found == s.classes.end()) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        if ((style & WS_CHILD) && !pw::findWindow(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto w = std::make_unique<Window>();
        // Handles rise by 2 and are not given out again: 0x10010, then 0x10012.
        handle = reinterpret_cast<HWND>(s.nextHandle);
        s.nextHandle += 2;
        w->handle = handle;
        w->windowClass = found->second;
        // A copy for this window, so changing it through SetWindowLongPtrW leaves other windows of
        // the class alone.
        w->procedure = found->second->procedure;
        w->thread = thread;
        // The window starts hidden whatever was asked, and ShowWindow makes it visible at the end,
        // once creation has succeeded.
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->instance = instance;
        w->text = windowName ? windowName : L"";
        if (style & WS_CHILD) {
            w->parent = parent;
            // For a child window Win32 passes the control's id in the menu argument.
            w->id = LONG_PTR(menu);
        } else if (parent) {
            // A top-level window's owner is the root of the window it names.
            HWND root = parent;
            // With the owner raised to a top-level window, destroying that window finds this one
            // through ownedBy, even if the caller named a control inside it.
            while (const Window *p = pw::findWindow(root)) {
                if (!(p->style & WS_CHILD))
                    break;
                root = p->parent;
            }
            w->owner = root;
        }
        // A tip floats over everything and lets the mouse through to the window beneath.
        if (w->windowClass->name == TOOLTIPS_CLASSW)
            w->exStyle |= WS_EX_TOPMOST | WS_EX_TRANSPARENT;
        w->rect = RECT {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        s.windows[std::uintptr_t(handle)] = std::move(w);
        if (!(style & WS_CHILD))
            s.zOrder.push_back(handle);
    }
    if (!(style & WS_CHILD)) {
        // Top-level windows get WM_GETMINMAXINFO before WM_NCCREATE, so a procedure must cope with
        // it before its own per-window data is set up.
        MINMAXINFO info {};
        pw::Monitor primary;
        {
            std::lock_guard<std::recursive_mutex> lock(s.lock);
            primary = s.monitors.front();
        }
        // The maximised size comes from the work area and the largest tracking size from the whole
        // screen. A 1024×768 screen with 40 pixels kept at the bottom gives 1024×728 and 1024×768.
        const RECT &work = primary.work, &screen = primary.screen;
        info.ptMaxSize = POINT {work.right - work.left, work.bottom - work.top};
        info.ptMaxPosition = POINT {work.left, work.top};
        info.ptMaxTrackSize = POINT {screen.right - screen.left, screen.bottom - screen.top};
        SendMessageW(handle, WM_GETMINMAXINFO, 0, LPARAM(&info));
    }
    // By position again: CREATESTRUCTW has height before width and y before x. The style is the
    // one requested, so the procedure can see WS_VISIBLE although the record doesn't have it yet.
    CREATESTRUCTW create {
        param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
    // An answer of 0 refuses the window. It still goes through DestroyWindow, so a procedure gets
    // WM_DESTROY and WM_NCDESTROY even for a creation it refused.
    if (!SendMessageW(handle, WM_NCCREATE, 0, LPARAM(&create))) {
        DestroyWindow(handle);
        return nullptr;
    }
    RECT calc {x, y, x + width, y + height};
    SendMessageW(handle, WM_NCCALCSIZE, FALSE, LPARAM(&calc));
    // Here -1 refuses the window; 0 is the usual answer and lets it go on.
    if (SendMessageW(handle, WM_CREATE, 0, LPARAM(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // The procedure may have destroyed its own window during WM_CREATE without answering -1.
    if (!IsWindow(handle))
        return nullptr;
    pw::sendSize(handle, SIZE_RESTORED);
    pw::sendMove(handle);
    // Tests the requested style, since the stored one had WS_VISIBLE taken out.
    if (style & WS_VISIBLE)
        ShowWindow(handle, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    // Showing runs the procedure again, which may destroy the window, so the handle is checked
    // once more.
    return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND handle)
{
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        Window *w = pw::findWindow(handle);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A window can be destroyed just by the thread that made it, which is also why its
        // messages can be delivered directly below.
        if (w->thread != platform::currentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED_CODE);
            return FALSE;
        }
        // A procedure may call DestroyWindow again while handling the messages below. The second
        // call reports success and leaves the work to the first.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    // Owned windows go first, while their owner is still whole.
    for (HWND owned : pw::ownedBy(handle))
        DestroyWindow(owned);
    if (IsWindowVisible(handle))
        ShowWindow(handle, SW_HIDE);
    if (GetCapture() == handle)
        ReleaseCapture();
    {
        // Cleared before WM_DESTROY, so the procedure no longer finds its window as the thread's
        // active one.
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        pw::ThreadState &t = pw::stateOf(platform::currentThreadId());
        if (t.active == handle)
            t.active = nullptr;
    }
    // The children still exist at this point, so the procedure can read their state in WM_DESTROY;
    // they are destroyed next.
    pw::deliver(handle, WM_DESTROY, 0, 0);
    for (HWND child : pw::childrenOf(handle))
        DestroyWindow(child);
    // Comes after WM_DESTROY so that focus, capture or timers set while handling it are cleared as
    // well. The record stays for one more message.
    pw::forget(handle);
    pw::deliver(handle, WM_NCDESTROY, 0, 0);
    // The record is moved out under the lock but freed when the function returns, so its
    // destructor runs with the lock released.
    std::unique_ptr<Window> gone;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        const auto found = pw::sys().windows.find(std::uintptr_t(handle));
        if (found != pw::sys().windows.end()) {
            gone = std::move(found->second);
            pw::sys().windows.erase(found);
        }
        if (gone && gone->hasRegion)
            gone->region = QRegion();
    }
    pw::windowChanged(handle);
    return TRUE;
}

// Stays true during WM_DESTROY and WM_NCDESTROY, as the record goes after both. For another
// thread's window the answer may be out of date as soon as it is returned.
BOOL IsWindow(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    return pw::findWindow(handle) != nullptr;
}

// A result of 0 may be a real value, such as no owner or no user data, as well as a failure.
LONG_PTR GetWindowLongPtrW(HWND handle, int index)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: return LONG_PTR(w->procedure);
    case GWLP_HINSTANCE: return LONG_PTR(w->instance);
    case GWLP_HWNDPARENT: return LONG_PTR((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    // Sign-extended through 32 bits, so a style with the top bit set, such as WS_POPUP, comes back
    // negative. Cast to DWORD before comparing it.
    case GWL_STYLE: return LONG_PTR(std::int32_t(w->style));
    case GWL_EXSTYLE: return LONG_PTR(std::int32_t(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    Window *w = pw::findWindow(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        previous = LONG_PTR(w->procedure);
        // The next message goes to the new procedure. The old one is returned so that the new one
        // can pass on what it doesn't handle.
        w->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        previous = w->id;
        w->id = value;
        break;
    case GWL_STYLE:
        previous = LONG_PTR(std::int32_t(w->style));
        // Visibility changes only through ShowWindow.
        w->style = (DWORD(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        break;
    case GWL_EXSTYLE:
        previous = LONG_PTR(std::int32_t(w->exStyle));
        w->exStyle = DWORD(value);
        break;
    case GWLP_USERDATA:
        previous = w->userData;
        w->userData = value;
        break;
    case GWLP_HWNDPARENT:
        previous = LONG_PTR(w->owner);
        w->owner = reinterpret_cast<HWND>(value);
        break;
    default: break;
    }
    pw::windowChanged(handle);
    return previous;
}

// Cuts the value to a LONG, which suits styles and ids; pointers need GetWindowLongPtrW where they
// are wider than that.
LONG GetWindowLongW(HWND window, int index)
{
    return LONG(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    return LONG(SetWindowLongPtrW(window, index, value));
}

// Setting a name again replaces its data.
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    Window *w = pw::findWindow(window);
    if (!w || !name)
        return FALSE;
    w->properties[name] = data;
    return TRUE;
}

// Null can mean no such window, no such property, or a property whose data is null.
HANDLE GetPropW(HWND window, LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(window);
    if (!w || !name)
        return nullptr;
    const auto found = w->properties.find(name);
    return found == w->properties.end() ? nullptr : found->second;
}

HANDLE RemovePropW(HWND window, LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    Window *w = pw::findWindow(window);
    if (!w || !name)
        return nullptr;
    const auto found = w->properties.find(name);
    if (found == w->properties.end())
        return nullptr;
    // Read before the entry is erased, then handed back so the caller can release whatever it
    // refers to.
    HANDLE data = found->second;
    w->properties.erase(found);
    return data;
}

int GetClassNameW(HWND window, LPWSTR buffer, int size)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(window);
    if (!w || !buffer || size <= 0)
        return 0;
    // The size includes the closing null: with room for 3, "Edit" comes back as "Ed" and the
    // result is 2.
    const int count = std::min(size - 1, int(w->windowClass->name.size()));
    std::wmemcpy(buffer, w->windowClass->name.data(), size_t(count));
    buffer[count] = L'\0';
    return count;
}

// Text goes by message, here and in the two calls below, so the window's own procedure decides
// what its text is and can keep it in its own way.
BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    return BOOL(SendMessageW(window, WM_SETTEXT, 0, LPARAM(text)));
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size)
{
    return int(SendMessageW(window, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLengthW(HWND window)
{
    return int(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

DWORD GetWindowThreadProcessId(HWND window, DWORD *processId)
{
    // There is a single process, so its id is a constant, written even when the window doesn't
    // exist; the thread id returned is then 0.
    if (processId)
        *processId = 1;
    return pw::threadOf(window);
}
