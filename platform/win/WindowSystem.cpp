#include "ThreadMessages.h"
#include "WindowSetup.h"
#include "WindowSystem_p.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <functional>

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

namespace {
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
    RECT screen {0, 0, 1024, 768};
    RECT work {0, 0, 1024, 768};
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

System &sys()
{
    static auto *system = new System;
    return *system;
}

thread_local DWORD lastError = 0;

std::wstring foldedName(LPCWSTR name)
{
    std::wstring folded(name ? name : L"");
    for (wchar_t &c : folded)
        c = wchar_t(std::towlower(wint_t(c)));
    return folded;
}

bool isAtom(LPCWSTR name)
{
    return std::uintptr_t(name) <= 0xFFFF;
}

DWORD now()
{
    System &s = sys();
    if (s.testClock)
        return s.testTime;
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool isTopLevel(const Window &w)
{
    return !(w.style & WS_CHILD);
}

RECT clientRectOf(const Window &w)
{
    return RECT {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

bool inside(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

WPARAM mouseKeys()
{
    const System &s = sys();
    WPARAM keys = 0;
    if (s.keys[VK_LBUTTON] & 0x80)
        keys |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON] & 0x80)
        keys |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON] & 0x80)
        keys |= MK_MBUTTON;
    if (s.keys[VK_SHIFT] & 0x80)
        keys |= MK_SHIFT;
    if (s.keys[VK_CONTROL] & 0x80)
        keys |= MK_CONTROL;
    return keys;
}

std::uint32_t threadOf(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(handle);
    return w ? w->thread : 0;
}

WNDPROC procedureOf(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(handle);
    return w ? w->procedure : nullptr;
}

// Calls the window's procedure on this thread.
LRESULT deliver(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC procedure = procedureOf(handle);
    return procedure ? procedure(handle, message, wParam, lParam) : 0;
}

void raise(HWND handle)
{
    System &s = sys();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    Window *w = findWindow(handle);
    if (!w || !isTopLevel(*w))
        return;
    s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), handle), s.zOrder.end());
    auto at = s.zOrder.begin();
    if (!(w->exStyle & WS_EX_TOPMOST)) {
        while (at != s.zOrder.end()) {
            const Window *other = findWindow(*at);
            if (!other || !(other->exStyle & WS_EX_TOPMOST))
                break;
            ++at;
        }
    }
    s.zOrder.insert(at, handle);
}

std::vector<HWND> childrenOf(HWND parent)
{
    std::vector<HWND> result;
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    for (const auto &entry : sys().windows)
        if (entry.second->parent == parent && (entry.second->style & WS_CHILD))
            result.push_back(entry.second->handle);
    return result;
}

std::vector<HWND> ownedBy(HWND owner)
{
    std::vector<HWND> result;
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    for (const auto &entry : sys().windows)
        if (entry.second->owner == owner && !(entry.second->style & WS_CHILD))
            result.push_back(entry.second->handle);
    return result;
}

LRESULT toolTipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER && message < WM_USER + 0x100) {
        std::lock_guard<std::recursive_mutex> lock(sys().lock);
        if (Window *w = findWindow(window))
            w->toolTipLog.emplace_back(message, wParam);
        if (message == TTM_GETDELAYTIME)
            return wParam == TTDT_AUTOPOP ? 5000 : wParam == TTDT_RESHOW ? 100 : 500;
        return message == TTM_ADDTOOLW ? TRUE : 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerBuiltIns()
{
    System &s = sys();
    if (s.classes.count(foldedName(TOOLTIPS_CLASSW)))
        return;
    auto toolTip = std::make_shared<WindowClass>();
    toolTip->name = TOOLTIPS_CLASSW;
    toolTip->procedure = toolTipProcedure;
    toolTip->builtIn = true;
    s.classes[foldedName(TOOLTIPS_CLASSW)] = toolTip;
}

void sendSize(HWND handle, WPARAM kind)
{
    RECT r {0, 0, 0, 0};
    GetClientRect(handle, &r);
    SendMessageW(handle, WM_SIZE, kind, MAKELPARAM(r.right, r.bottom));
}

void sendMove(HWND handle)
{
    POINT origin {0, 0};
    {
        std::lock_guard<std::recursive_mutex> lock(sys().lock);
        const Window *w = findWindow(handle);
        if (!w)
            return;
        origin = POINT {w->rect.left, w->rect.top};
    }
    SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

ThreadState &stateOf(std::uint32_t thread)
{
    return sys().threads[thread];
}

// Sets the thread's active window, with WM_NCACTIVATE and WM_ACTIVATE to both.
void activate(HWND handle)
{
    const std::uint32_t thread = platform::currentThreadId();
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(sys().lock);
        previous = stateOf(thread).active;
        if (previous == handle)
            return;
        stateOf(thread).active = handle;
        sys().foreground = handle;
    }
    if (previous && IsWindow(previous)) {
        SendMessageW(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, LPARAM(handle));
    }
    if (handle) {
        raise(handle);
        SendMessageW(handle, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, LPARAM(previous));
        if (GetFocus() == nullptr || !IsChild(handle, GetFocus()))
            SetFocus(handle);
    }
}

// Forgets a window in every piece of thread and system state as it goes.
void forget(HWND handle)
{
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
        s.timers.erase(
            std::remove_if(s.timers.begin(), s.timers.end(), [thread](const Timer &t) { return t.thread == thread; }),
            s.timers.end());
        s.threads.erase(thread);
    }
    for (HWND handle : gone)
        windowChanged(handle);
}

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

// The queue side: paint and timer messages when a thread's queue is empty.
class QueueHook : public platform::MessageQueueHook
{
public:
    bool synthesize(platform::ThreadMessage *message, bool remove) override
    {
        System &s = sys();
        const std::uint32_t thread = platform::currentThreadId();
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        ThreadState &state = stateOf(thread);
        const DWORD time = now();
        if (state.tracking.window && state.tracking.hover && DWORD(time - state.tracking.due) < 0x80000000u) {
            const Window *w = findWindow(state.tracking.window);
            POINT p = s.cursor;
            if (w) {
                const POINT origin = clientOrigin(*w);
                p.x -= origin.x, p.y -= origin.y;
            }
            *message = platform::ThreadMessage {
                WM_MOUSEHOVER, mouseKeys(), MAKELPARAM(p.x, p.y), std::uint64_t(std::uintptr_t(state.tracking.window))};
            if (remove)
                state.tracking.hover = false;
            return true;
        }
        for (const auto &entry : s.windows) {
            const Window &w = *entry.second;
            if (w.thread == thread && !w.invalid.isEmpty() && (w.style & WS_VISIBLE)) {
                *message = platform::ThreadMessage {WM_PAINT, 0, 0, std::uint64_t(std::uintptr_t(w.handle))};
                return true;
            }
        }
        for (Timer &t : s.timers) {
            if (t.thread == thread && DWORD(time - t.due) < 0x80000000u) {
                *message = platform::ThreadMessage {
                    WM_TIMER, t.id, std::int64_t(std::intptr_t(t.procedure)), std::uint64_t(std::uintptr_t(t.window))};
                if (remove)
                    t.due = time + t.interval;
                return true;
            }
        }
        return false;
    }

    int nextDue() override
    {
        System &s = sys();
        if (s.testClock)
            return -1;
        const std::uint32_t thread = platform::currentThreadId();
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        const DWORD time = now();
        long best = -1;
        auto consider = [&](DWORD due) {
            long wait = long(std::int32_t(due - time));
            if (wait < 0)
                wait = 0;
            if (best < 0 || wait < best)
                best = wait;
        };
        for (const Timer &t : s.timers)
            if (t.thread == thread)
                consider(t.due);
        const ThreadState &state = stateOf(thread);
        if (state.tracking.window && state.tracking.hover)
            consider(state.tracking.due);
        return int(best);
    }

    bool wait(int milliseconds) override
    {
        const auto waiter = s_waiter.load();
        return waiter && waiter(milliseconds);
    }

    void arrived(std::uint32_t threadId) override
    {
        const auto waker = s_waker.load();
        if (waker)
            waker(threadId);
    }

    static std::atomic<bool (*)(int)> s_waiter;
    static std::atomic<void (*)(std::uint32_t)> s_waker;
};

std::atomic<bool (*)(int)> QueueHook::s_waiter {nullptr};
std::atomic<void (*)(std::uint32_t)> QueueHook::s_waker {nullptr};

void installHook()
{
    static QueueHook *hook = [] {
        auto *h = new QueueHook;
        platform::setMessageQueueHook(h);
        return h;
    }();
    (void)hook;
}

platform::ThreadMessage toThreadMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::ThreadMessage {
        message, std::uint64_t(wParam), std::int64_t(lParam), std::uint64_t(std::uintptr_t(window))};
}

void fromThreadMessage(const platform::ThreadMessage &in, MSG *out)
{
    out->hwnd = reinterpret_cast<HWND>(std::uintptr_t(in.target));
    out->message = in.message;
    out->wParam = WPARAM(in.wParam);
    out->lParam = LPARAM(in.lParam);
    out->time = now();
    GetCursorPos(&out->pt);
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    stateOf(platform::currentThreadId()).messageTime = out->time;
}

// Posts a mouse message for the window, in client coordinates.
void postMouse(HWND handle, UINT message, WPARAM wParam, POINT screen)
{
    POINT p = screen;
    ScreenToClient(handle, &p);
    PostMessageW(handle, message, wParam, MAKELPARAM(p.x, p.y));
}

void hitTestAndPost(HWND handle, UINT clientMessage, UINT nonClientMessage, WPARAM keys, POINT screen)
{
    const LRESULT hit = SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTCLIENT || nonClientMessage == 0) {
        postMouse(handle, clientMessage, keys, screen);
    } else if (hit != HTNOWHERE && hit != HTTRANSPARENT && hit != HTERROR) {
        PostMessageW(handle, nonClientMessage, WPARAM(hit), MAKELPARAM(screen.x, screen.y));
    }
}

// Leave and hover tracking as the mouse moves from window to window.
void trackMouse(HWND under)
{
    System &s = sys();
    std::vector<HWND> leaving;
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        for (auto &entry : s.threads) {
            Hover &h = entry.second.tracking;
            if (h.window && h.window != under) {
                if (h.leave)
                    leaving.push_back(h.window);
                h = Hover {};
            } else if (h.window == under && h.hover) {
                h.due = now() + h.hoverTime;
            }
        }
    }
    for (HWND window : leaving)
        PostMessageW(window, WM_MOUSELEAVE, 0, 0);
}

HWND mouseTarget(POINT screen)
{
    System &s = sys();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    for (const auto &entry : s.threads)
        if (entry.second.capture)
            return entry.second.capture;
    return WindowFromPoint(screen);
}

void followDrag(POINT screen)
{
    System &s = sys();
    Drag drag;
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        drag = s.drag;
    }
    const LONG dx = screen.x - drag.start.x, dy = screen.y - drag.start.y;
    RECT r = drag.startRect;
    switch (drag.hit) {
    case HTCAPTION: r.left += dx, r.right += dx, r.top += dy, r.bottom += dy; break;
    default:
        if (drag.hit == HTLEFT || drag.hit == HTTOPLEFT || drag.hit == HTBOTTOMLEFT)
            r.left = std::min(r.left + dx, r.right - 1);
        if (drag.hit == HTRIGHT || drag.hit == HTTOPRIGHT || drag.hit == HTBOTTOMRIGHT)
            r.right = std::max(r.right + dx, r.left + 1);
        if (drag.hit == HTTOP || drag.hit == HTTOPLEFT || drag.hit == HTTOPRIGHT)
            r.top = std::min(r.top + dy, r.bottom - 1);
        if (drag.hit == HTBOTTOM || drag.hit == HTBOTTOMLEFT || drag.hit == HTBOTTOMRIGHT)
            r.bottom = std::max(r.bottom + dy, r.top + 1);
    }
    // The window's own thread moves it, as a drag there would.
    const HWND window = drag.window;
    platform::postSentTask(threadOf(window), [window, r] {
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    });
}
} // namespace

std::recursive_mutex &windowLock()
{
    return sys().lock;
}

Window *findWindow(HWND handle)
{
    const auto found = sys().windows.find(std::uintptr_t(handle));
    return found == sys().windows.end() ? nullptr : found->second.get();
}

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
    if (window.surface.width() != width || window.surface.height() != height) {
        QImage resized(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
        resized.fill(0);
        if (!window.surface.isNull()) {
            for (int y = 0; y < std::min(height, window.surface.height()); ++y)
                std::memcpy(resized.scanLine(y), window.surface.constScanLine(y),
                    size_t(std::min(width, window.surface.width())) * 4);
        }
        window.surface = resized;
    }
    return window.surface;
}

void setVirtualScreen(const RECT &screen, const RECT &workArea)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    sys().screen = screen;
    sys().work = workArea;
}

void useTestClock(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    sys().testClock = on;
}

void advanceTestClock(DWORD milliseconds)
{
    std::vector<std::uint32_t> threads;
    {
        std::lock_guard<std::recursive_mutex> lock(sys().lock);
        sys().testTime += milliseconds;
        for (const auto &entry : sys().threads)
            threads.push_back(entry.first);
    }
    for (std::uint32_t thread : threads)
        platform::wakeThread(thread);
}

void injectMouseMove(POINT screen)
{
    System &s = sys();
    bool dragging;
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        s.cursor = screen;
        dragging = s.drag.window != nullptr;
    }
    if (dragging) {
        followDrag(screen);
        return;
    }
    const HWND target = mouseTarget(screen);
    trackMouse(target);
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        s.lastMouseWindow = target;
    }
    if (target && IsWindowEnabled(target))
        hitTestAndPost(target, WM_MOUSEMOVE, GetCapture() == target ? 0 : WM_NCMOUSEMOVE, mouseKeys(), screen);
}

void injectMouseButton(int button, bool down, POINT screen)
{
    System &s = sys();
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        s.cursor = screen;
        s.keys[button & 0xFF] = down ? BYTE(0x80 | ((s.keys[button & 0xFF] & 1) ^ 1)) : BYTE(s.keys[button & 0xFF] & 1);
        if (!down && button == VK_LBUTTON && s.drag.window) {
            s.drag = Drag {};
            return;
        }
    }
    const HWND target = mouseTarget(screen);
    if (!target || !IsWindowEnabled(target))
        return;
    UINT message = 0;
    if (button == VK_LBUTTON)
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    else if (button == VK_RBUTTON)
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    else if (button == VK_MBUTTON)
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    if (!message)
        return;
    if (down) {
        const HWND root = GetAncestor(target, GA_ROOT);
        const std::uint32_t thread = threadOf(root);
        platform::postSentTask(thread, [root] {
            if (IsWindow(root) && !(GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
                SetActiveWindow(root);
        });
    }
    UINT nonClient = button == VK_LBUTTON ? (down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP) : 0;
    if (down) {
        // A second press soon after and near the first on the same window is a double click.
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        const Window *w = findWindow(target);
        const DWORD time = now();
        auto &last = s.lastPress;
        const bool twice = w && (w->windowClass->style & CS_DBLCLKS) && last.window == target && last.button == button
            && DWORD(time - last.time) <= 500 && std::abs(screen.x - last.at.x) <= 2
            && std::abs(screen.y - last.at.y) <= 2;
        if (twice) {
            message = button == VK_LBUTTON ? WM_LBUTTONDBLCLK : button == VK_RBUTTON ? WM_RBUTTONDBLCLK : message;
            nonClient = button == VK_LBUTTON ? WM_NCLBUTTONDBLCLK : 0;
            last.window = nullptr;
        } else {
            last.window = target;
            last.button = button;
            last.time = time;
            last.at = screen;
        }
    }
    hitTestAndPost(target, message, GetCapture() == target ? 0 : nonClient, mouseKeys(), screen);
}

void injectMouseWheel(int delta, POINT screen)
{
    const HWND target = mouseTarget(screen);
    if (target && IsWindowEnabled(target))
        PostMessageW(target, WM_MOUSEWHEEL, WPARAM(mouseKeys() | (WPARAM(WORD(short(delta))) << 16)),
            MAKELPARAM(screen.x, screen.y));
}

void injectKey(int key, bool down)
{
    HWND focus = nullptr;
    {
        System &s = sys();
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        BYTE &state = s.keys[key & 0xFF];
        state = down ? BYTE(0x80 | ((state & 1) ^ 1)) : BYTE(state & 1);
        if (s.foreground) {
            if (const Window *w = findWindow(s.foreground))
                focus = stateOf(w->thread).focus;
        }
        if (!focus) {
            for (const auto &entry : s.threads)
                if (entry.second.focus)
                    focus = entry.second.focus;
        }
    }
    if (focus)
        PostMessageW(focus, down ? WM_KEYDOWN : WM_KEYUP, WPARAM(key), down ? 1 : LPARAM(0xC0000001));
}

void injectChar(wchar_t character)
{
    HWND focus = nullptr;
    {
        System &s = sys();
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        if (s.foreground)
            if (const Window *w = findWindow(s.foreground))
                focus = stateOf(w->thread).focus;
    }
    if (focus)
        PostMessageW(focus, WM_CHAR, WPARAM(character), 1);
}

std::vector<HWND> visibleTopLevelWindows()
{
    std::vector<HWND> result;
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    for (HWND handle : sys().zOrder) {
        const Window *w = findWindow(handle);
        if (w && (w->style & WS_VISIBLE) && !w->minimized)
            result.push_back(handle);
    }
    return result;
}

std::vector<std::pair<UINT, WPARAM>> toolTipLog(HWND toolTip)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(toolTip);
    return w ? w->toolTipLog : std::vector<std::pair<UINT, WPARAM>> {};
}

QRegion windowRegion(HWND window)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(window);
    return w && w->hasRegion ? w->region : QRegion();
}

int windowAlpha(HWND window)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(window);
    return w && (w->exStyle & WS_EX_LAYERED) ? w->alpha : 255;
}

void setPresenterWait(bool (*waiter)(int), void (*waker)(std::uint32_t))
{
    QueueHook::s_waiter.store(waiter);
    QueueHook::s_waker.store(waker);
}

namespace {
std::atomic<void (*)(HWND)> changeListener {nullptr};
}

void setWindowChangeListener(void (*listener)(HWND))
{
    changeListener.store(listener);
}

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

namespace {
pw::System &ws()
{
    return pw::sys();
}
} // namespace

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

DWORD GetTickCount()
{
    return pw::now();
}

HMODULE GetModuleHandleW(LPCWSTR name)
{
    if (name)
        return pw::loadedModule(name);
    return reinterpret_cast<HMODULE>(std::uintptr_t(0x400000));
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name)
{
    // Cursors are their resource numbers; the presenter maps them onto Qt's shapes.
    return reinterpret_cast<HCURSOR>(std::uintptr_t(name));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const HCURSOR previous = ws().currentCursor;
    ws().currentCursor = cursor;
    return previous;
}

ATOM RegisterClassExW(const WNDCLASSEXW *windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || pw::isAtom(windowClass->lpszClassName)
        || !windowClass->lpfnWndProc) {
        SetLastError(87);
        return 0;
    }
    pw::System &s = ws();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    pw::registerBuiltIns();
    const std::wstring key = pw::foldedName(windowClass->lpszClassName);
    if (s.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = windowClass->lpszClassName;
    c->style = windowClass->style;
    c->procedure = windowClass->lpfnWndProc;
    c->instance = windowClass->hInstance;
    c->cursor = windowClass->hCursor;
    c->background = windowClass->hbrBackground;
    s.classes[key] = c;
    return ATOM(0xC000 + s.classes.size());
}

ATOM RegisterClassW(const WNDCLASSW *windowClass)
{
    if (!windowClass)
        return 0;
    WNDCLASSEXW ex {sizeof(WNDCLASSEXW), windowClass->style, windowClass->lpfnWndProc, windowClass->cbClsExtra,
        windowClass->cbWndExtra, windowClass->hInstance, windowClass->hIcon, windowClass->hCursor,
        windowClass->hbrBackground, windowClass->lpszMenuName, windowClass->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW *windowClass)
{
    if (!className || pw::isAtom(className) || !windowClass)
        return FALSE;
    pw::System &s = ws();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    pw::registerBuiltIns();
    const auto found = s.classes.find(pw::foldedName(className));
    // A null instance asks for the system's classes, any other for the program's own.
    if (found == s.classes.end() || found->second->builtIn != (instance == nullptr)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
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
    pw::threadWindows.used = true;
    pw::System &s = ws();
    HWND handle;
    const std::uint32_t thread = platform::currentThreadId();
    {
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
        handle = reinterpret_cast<HWND>(s.nextHandle);
        s.nextHandle += 2;
        w->handle = handle;
        w->windowClass = found->second;
        w->procedure = found->second->procedure;
        w->thread = thread;
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->instance = instance;
        w->text = windowName ? windowName : L"";
        if (style & WS_CHILD) {
            w->parent = parent;
            w->id = LONG_PTR(menu);
        } else if (parent) {
            // A top-level window's owner is the root of the window it names.
            HWND root = parent;
            while (const Window *p = pw::findWindow(root)) {
                if (!(p->style & WS_CHILD))
                    break;
                root = p->parent;
            }
            w->owner = root;
        }
        if (w->windowClass->name == TOOLTIPS_CLASSW)
            w->exStyle |= WS_EX_TOPMOST;
        w->rect = RECT {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        s.windows[std::uintptr_t(handle)] = std::move(w);
        if (!(style & WS_CHILD))
            s.zOrder.push_back(handle);
    }
    if (!(style & WS_CHILD)) {
        MINMAXINFO info {};
        info.ptMaxSize = POINT {s.work.right - s.work.left, s.work.bottom - s.work.top};
        info.ptMaxPosition = POINT {s.work.left, s.work.top};
        info.ptMaxTrackSize = POINT {s.screen.right - s.screen.left, s.screen.bottom - s.screen.top};
        SendMessageW(handle, WM_GETMINMAXINFO, 0, LPARAM(&info));
    }
    CREATESTRUCTW create {
        param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
    if (!SendMessageW(handle, WM_NCCREATE, 0, LPARAM(&create))) {
        DestroyWindow(handle);
        return nullptr;
    }
    RECT calc {x, y, x + width, y + height};
    SendMessageW(handle, WM_NCCALCSIZE, FALSE, LPARAM(&calc));
    if (SendMessageW(handle, WM_CREATE, 0, LPARAM(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!IsWindow(handle))
        return nullptr;
    pw::sendSize(handle, SIZE_RESTORED);
    pw::sendMove(handle);
    if (style & WS_VISIBLE)
        ShowWindow(handle, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND handle)
{
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        Window *w = pw::findWindow(handle);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->thread != platform::currentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED_CODE);
            return FALSE;
        }
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    for (HWND owned : pw::ownedBy(handle))
        DestroyWindow(owned);
    if (IsWindowVisible(handle))
        ShowWindow(handle, SW_HIDE);
    if (GetCapture() == handle)
        ReleaseCapture();
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        pw::ThreadState &t = pw::stateOf(platform::currentThreadId());
        if (t.active == handle)
            t.active = nullptr;
    }
    pw::deliver(handle, WM_DESTROY, 0, 0);
    for (HWND child : pw::childrenOf(handle))
        DestroyWindow(child);
    pw::forget(handle);
    pw::deliver(handle, WM_NCDESTROY, 0, 0);
    std::unique_ptr<Window> gone;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        const auto found = ws().windows.find(std::uintptr_t(handle));
        if (found != ws().windows.end()) {
            gone = std::move(found->second);
            ws().windows.erase(found);
        }
        if (gone && gone->hasRegion)
            gone->region = QRegion();
    }
    pw::windowChanged(handle);
    return TRUE;
}

BOOL IsWindow(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    return pw::findWindow(handle) != nullptr;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_NCHITTEST: {
        RECT r;
        GetWindowRect(window, &r);
        const POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        return pw::inside(r, p) ? HTCLIENT : HTNOWHERE;
    }
    case WM_NCLBUTTONDOWN: {
        const LRESULT hit = LRESULT(wParam);
        if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) {
            if (hit == HTCAPTION || !IsZoomed(window)) {
                std::lock_guard<std::recursive_mutex> lock(ws().lock);
                Window *w = pw::findWindow(window);
                if (w && (ws().keys[VK_LBUTTON] & 0x80))
                    ws().drag = pw::Drag {window, hit, POINT {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, w->rect};
            }
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == WPARAM(HTCAPTION))
            ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_MAXIMIZE);
        return 0;
    case WM_PAINT: ValidateRect(window, nullptr); return 0;
    case WM_SETTEXT: {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        if (Window *w = pw::findWindow(window))
            w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        return TRUE;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        const Window *w = pw::findWindow(window);
        return w ? LRESULT(w->text.size()) : 0;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        const Window *w = pw::findWindow(window);
        auto *buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!w || !buffer || wParam == 0)
            return 0;
        const size_t count = std::min(size_t(wParam) - 1, w->text.size());
        std::wmemcpy(buffer, w->text.data(), count);
        buffer[count] = L'\0';
        return LRESULT(count);
    }
    case WM_SETCURSOR:
        if (LOWORD(std::uintptr_t(lParam)) == HTCLIENT) {
            std::lock_guard<std::recursive_mutex> lock(ws().lock);
            const Window *w = pw::findWindow(window);
            if (w && w->windowClass->cursor)
                ws().currentCursor = w->windowClass->cursor;
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEACTIVATE: return 1; // MA_ACTIVATE
    default: return 0;
    }
}

LONG_PTR GetWindowLongPtrW(HWND handle, int index)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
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
    case GWL_STYLE: return LONG_PTR(std::int32_t(w->style));
    case GWL_EXSTYLE: return LONG_PTR(std::int32_t(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    Window *w = pw::findWindow(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        previous = LONG_PTR(w->procedure);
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

LONG GetWindowLongW(HWND window, int index)
{
    return LONG(GetWindowLongPtrW(window, index));
}

LONG SetWindowLongW(HWND window, int index, LONG value)
{
    return LONG(SetWindowLongPtrW(window, index, value));
}

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    Window *w = pw::findWindow(window);
    if (!w || !name)
        return FALSE;
    w->properties[name] = data;
    return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(window);
    if (!w || !name)
        return nullptr;
    const auto found = w->properties.find(name);
    return found == w->properties.end() ? nullptr : found->second;
}

HANDLE RemovePropW(HWND window, LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    Window *w = pw::findWindow(window);
    if (!w || !name)
        return nullptr;
    const auto found = w->properties.find(name);
    if (found == w->properties.end())
        return nullptr;
    HANDLE data = found->second;
    w->properties.erase(found);
    return data;
}

int GetClassNameW(HWND window, LPWSTR buffer, int size)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(window);
    if (!w || !buffer || size <= 0)
        return 0;
    const int count = std::min(size - 1, int(w->windowClass->name.size()));
    std::wmemcpy(buffer, w->windowClass->name.data(), size_t(count));
    buffer[count] = L'\0';
    return count;
}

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
    if (processId)
        *processId = 1;
    return pw::threadOf(window);
}

BOOL ShowWindow(HWND handle, int command)
{
    bool wasVisible, wasMinimized;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        const Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        wasVisible = w->style & WS_VISIBLE;
        wasMinimized = w->minimized;
    }
    if (command == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        SendMessageW(handle, WM_SHOWWINDOW, FALSE, 0);
        {
            std::lock_guard<std::recursive_mutex> lock(ws().lock);
            if (Window *w = pw::findWindow(handle))
                w->style &= ~WS_VISIBLE;
        }
        // A hidden window gives up activation and focus; the owner takes them back.
        const std::uint32_t thread = platform::currentThreadId();
        HWND owner = GetWindow(handle, GW_OWNER);
        bool wasActive = false;
        {
            std::lock_guard<std::recursive_mutex> lock(ws().lock);
            pw::ThreadState &t = pw::stateOf(thread);
            wasActive = t.active == handle;
            if (t.focus == handle || IsChild(handle, t.focus))
                t.focus = nullptr;
        }
        if (wasActive) {
            {
                std::lock_guard<std::recursive_mutex> lock(ws().lock);
                pw::stateOf(thread).active = nullptr;
            }
            if (owner && IsWindowVisible(owner) && pw::threadOf(owner) == thread)
                pw::activate(owner);
        }
        pw::windowChanged(handle);
        return TRUE;
    }
    const bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && command != SW_SHOWMINNOACTIVE
        && command != SW_MINIMIZE && !(GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    if (!wasVisible)
        SendMessageW(handle, WM_SHOWWINDOW, TRUE, 0);
    RECT newRect {0, 0, 0, 0};
    bool resize = false;
    WPARAM sizeKind = SIZE_RESTORED;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        w->style |= WS_VISIBLE;
        switch (command) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            w->minimized = true;
            w->style |= WS_MINIMIZE;
            sizeKind = SIZE_MINIMIZED;
            resize = !wasMinimized;
            newRect = w->rect;
            break;
        case SW_SHOWMAXIMIZED:
            if (!w->maximized)
                w->restoreRect = w->rect;
            w->maximized = true;
            w->minimized = false;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            newRect = ws().work;
            sizeKind = SIZE_MAXIMIZED;
            resize = true;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            if (w->minimized) {
                w->minimized = false;
                w->style &= ~WS_MINIMIZE;
                newRect = w->maximized ? ws().work : w->rect;
                sizeKind = w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
                resize = true;
            } else if (w->maximized) {
                w->maximized = false;
                w->style &= ~WS_MAXIMIZE;
                newRect = w->restoreRect;
                resize = true;
            }
            break;
        default: break;
        }
        if (resize && sizeKind != SIZE_MINIMIZED)
            w->rect = newRect;
        w->invalid = QRegion(0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
        w->erase = true;
    }
    if (resize) {
        pw::sendSize(handle, sizeKind);
        pw::sendMove(handle);
    }
    if (activate && !(GetWindowLongW(handle, GWL_STYLE) & WS_CHILD))
        pw::activate(handle);
    else
        pw::raise(handle);
    platform::wakeThread(pw::threadOf(handle));
    pw::windowChanged(handle);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    for (const Window *w = pw::findWindow(handle); w; w = pw::findWindow(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!(w->style & WS_CHILD))
            return TRUE;
    }
    return FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
    bool wasDisabled;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        wasDisabled = w->style & WS_DISABLED;
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!enable) {
        // A disabled window loses focus and capture.
        if (GetCapture() == handle)
            ReleaseCapture();
    }
    SendMessageW(handle, WM_ENABLE, WPARAM(enable ? TRUE : FALSE), 0);
    pw::windowChanged(handle);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    return w && w->minimized;
}

BOOL IsZoomed(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    return w && w->maximized;
}

HWND GetWindow(HWND handle, UINT command)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    if (!w)
        return nullptr;
    switch (command) {
    case GW_OWNER: return (w->style & WS_CHILD) ? nullptr : w->owner;
    case GW_CHILD: {
        const auto children = pw::childrenOf(handle);
        return children.empty() ? nullptr : children.front();
    }
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        std::vector<HWND> siblings;
        if (w->style & WS_CHILD)
            siblings = pw::childrenOf(w->parent);
        else
            siblings = ws().zOrder;
        const auto at = std::find(siblings.begin(), siblings.end(), handle);
        if (at == siblings.end())
            return nullptr;
        if (command == GW_HWNDNEXT)
            return at + 1 == siblings.end() ? nullptr : *(at + 1);
        return at == siblings.begin() ? nullptr : *(at - 1);
    }
    default: return nullptr;
    }
}

HWND GetParent(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    if (!w)
        return nullptr;
    return (w->style & WS_CHILD) ? w->parent : ((w->style & WS_POPUP) ? w->owner : nullptr);
}

HWND SetParent(HWND handle, HWND parent)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    Window *w = pw::findWindow(handle);
    if (!w)
        return nullptr;
    const HWND previous = w->parent;
    w->parent = parent;
    return previous;
}

HWND GetAncestor(HWND handle, UINT flags)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    if (!w)
        return nullptr;
    if (flags == GA_PARENT)
        return (w->style & WS_CHILD) ? w->parent : nullptr;
    while ((w->style & WS_CHILD) && pw::findWindow(w->parent))
        w = pw::findWindow(w->parent);
    if (flags == GA_ROOTOWNER) {
        while (w->owner && pw::findWindow(w->owner))
            w = pw::findWindow(w->owner);
    }
    return w->handle;
}

BOOL IsChild(HWND parent, HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = pw::findWindow(w->parent);
    }
    return FALSE;
}

HWND SetFocus(HWND handle)
{
    const std::uint32_t thread = platform::currentThreadId();
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        const Window *w = pw::findWindow(handle);
        if (handle && (!w || w->thread != thread || (w->style & WS_DISABLED)))
            return nullptr;
        previous = pw::stateOf(thread).focus;
        if (previous == handle)
            return previous;
        pw::stateOf(thread).focus = handle;
    }
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_KILLFOCUS, WPARAM(handle), 0);
    if (handle) {
        const HWND root = GetAncestor(handle, GA_ROOT);
        if (root != GetActiveWindow() && IsWindowVisible(root))
            pw::activate(root);
        SendMessageW(handle, WM_SETFOCUS, WPARAM(previous), 0);
    }
    return previous;
}

HWND GetFocus()
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    return pw::stateOf(platform::currentThreadId()).focus;
}

HWND GetActiveWindow()
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    return pw::stateOf(platform::currentThreadId()).active;
}

HWND SetActiveWindow(HWND handle)
{
    const HWND previous = GetActiveWindow();
    if (handle && pw::threadOf(handle) != platform::currentThreadId())
        return nullptr;
    pw::activate(handle);
    return previous;
}

HWND GetForegroundWindow()
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    return ws().foreground;
}

BOOL SetForegroundWindow(HWND handle)
{
    if (!IsWindow(handle))
        return FALSE;
    if (pw::threadOf(handle) == platform::currentThreadId()) {
        pw::activate(handle);
    } else {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        ws().foreground = handle;
        pw::raise(handle);
    }
    return TRUE;
}

HWND SetCapture(HWND handle)
{
    const std::uint32_t thread = platform::currentThreadId();
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        previous = pw::stateOf(thread).capture;
        pw::stateOf(thread).capture = IsWindow(handle) ? handle : nullptr;
    }
    if (previous && previous != handle)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, LPARAM(handle));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        pw::ThreadState &t = pw::stateOf(platform::currentThreadId());
        previous = t.capture;
        t.capture = nullptr;
    }
    if (previous)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    return pw::stateOf(platform::currentThreadId()).capture;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT *track)
{
    if (!track || !IsWindow(track->hwndTrack))
        return FALSE;
    const std::uint32_t thread = pw::threadOf(track->hwndTrack);
    bool leaveNow = false;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        pw::Hover &h = pw::stateOf(thread).tracking;
        if (track->dwFlags & TME_CANCEL) {
            if (h.window == track->hwndTrack) {
                if (track->dwFlags & TME_HOVER)
                    h.hover = false;
                if (track->dwFlags & TME_LEAVE)
                    h.leave = false;
            }
            return TRUE;
        }
        if (h.window != track->hwndTrack)
            h = pw::Hover {};
        h.window = track->hwndTrack;
        if (track->dwFlags & TME_HOVER) {
            h.hover = true;
            h.hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
            h.due = pw::now() + h.hoverTime;
        }
        if (track->dwFlags & TME_LEAVE) {
            h.leave = true;
            // Asked while the mouse is already elsewhere: the leave comes at once.
            leaveNow = ws().lastMouseWindow != track->hwndTrack;
            if (leaveNow)
                h = pw::Hover {};
        }
    }
    if (leaveNow)
        PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    platform::wakeThread(thread);
    return TRUE;
}

BOOL GetCursorPos(POINT *point)
{
    if (!point)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    *point = ws().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    ws().cursor = POINT {x, y};
    return TRUE;
}

short GetKeyState(int key)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const BYTE state = ws().keys[key & 0xFF];
    return short(((state & 0x80) ? 0x8000 : 0) | (state & 1));
}

short GetAsyncKeyState(int key)
{
    return short(GetKeyState(key) & 0x8000);
}

BOOL GetWindowRect(HWND handle, RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    if (!w || !rect)
        return FALSE;
    const POINT origin = pw::clientOrigin(*w);
    *rect = RECT {
        origin.x, origin.y, origin.x + (w->rect.right - w->rect.left), origin.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    if (!w || !rect)
        return FALSE;
    *rect = pw::clientRectOf(*w);
    return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT *point)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    if (!w || !point)
        return FALSE;
    const POINT origin = pw::clientOrigin(*w);
    point->x += origin.x, point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT *point)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(handle);
    if (!w || !point)
        return FALSE;
    const POINT origin = pw::clientOrigin(*w);
    point->x -= origin.x, point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT *points, UINT count)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    POINT a {0, 0}, b {0, 0};
    if (from) {
        const Window *w = pw::findWindow(from);
        if (!w)
            return 0;
        a = pw::clientOrigin(*w);
    }
    if (to) {
        const Window *w = pw::findWindow(to);
        if (!w)
            return 0;
        b = pw::clientOrigin(*w);
    }
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i)
        points[i].x += dx, points[i].y += dy;
    return int(MAKELPARAM(dx, dy));
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WINDOWPOS pos {handle, insertAfter, x, y, width, height, flags};
    RECT old;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        const Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        old = w->rect;
    }
    if (flags & SWP_NOMOVE)
        pos.x = old.left, pos.y = old.top;
    if (flags & SWP_NOSIZE)
        pos.cx = old.right - old.left, pos.cy = old.bottom - old.top;
    SendMessageW(handle, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
    bool moved, sized;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        w->rect = RECT {pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
        moved = w->rect.left != old.left || w->rect.top != old.top;
        sized = (w->rect.right - w->rect.left) != (old.right - old.left)
            || (w->rect.bottom - w->rect.top) != (old.bottom - old.top);
        if (sized && !(flags & SWP_NOREDRAW)) {
            w->invalid = QRegion(0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
            w->erase = true;
        }
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            std::lock_guard<std::recursive_mutex> lock(ws().lock);
            if (Window *w = pw::findWindow(handle)) {
                if (insertAfter == HWND_TOPMOST)
                    w->exStyle |= WS_EX_TOPMOST;
                else
                    w->exStyle &= ~WS_EX_TOPMOST;
            }
        }
        if (insertAfter != HWND_BOTTOM)
            pw::raise(handle);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(handle, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(handle, SW_HIDE);
    SendMessageW(handle, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
    if (sized)
        pw::sendSize(handle, IsZoomed(handle) ? SIZE_MAXIMIZED : SIZE_RESTORED);
    if (moved)
        pw::sendMove(handle);
    platform::wakeThread(pw::threadOf(handle));
    pw::windowChanged(handle);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(
        window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

HWND WindowFromPoint(POINT point)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    for (HWND top : ws().zOrder) {
        const Window *w = pw::findWindow(top);
        if (!w || !(w->style & WS_VISIBLE) || w->minimized || (w->exStyle & WS_EX_TRANSPARENT))
            continue;
        RECT r;
        GetWindowRect(top, &r);
        if (!pw::inside(r, point))
            continue;
        if (w->hasRegion && !w->region.contains(QPoint(point.x - r.left, point.y - r.top)))
            continue;
        // The deepest visible child under the point.
        HWND found = top;
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (HWND child : pw::childrenOf(found)) {
                const Window *c = pw::findWindow(child);
                RECT cr;
                GetWindowRect(child, &cr);
                if (c && (c->style & WS_VISIBLE) && pw::inside(cr, point)) {
                    found = child;
                    deeper = true;
                    break;
                }
            }
        }
        return found;
    }
    return nullptr;
}

int GetSystemMetrics(int index)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const RECT &s = ws().screen;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return s.right - s.left;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return s.bottom - s.top;
    case SM_XVIRTUALSCREEN: return s.left;
    case SM_YVIRTUALSCREEN: return s.top;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID value, UINT)
{
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    *static_cast<RECT *>(value) = ws().work;
    return TRUE;
}

// One monitor, so every lookup that may answer answers with it.
HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    if (!IsWindow(window) && flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    return reinterpret_cast<HMONITOR>(std::uintptr_t(1));
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    if (flags == MONITOR_DEFAULTTONULL && !pw::inside(ws().screen, point))
        return nullptr;
    return reinterpret_cast<HMONITOR>(std::uintptr_t(1));
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO *info)
{
    if (monitor != reinterpret_cast<HMONITOR>(std::uintptr_t(1)) || !info)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    info->rcMonitor = ws().screen;
    info->rcWork = ws().work;
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}

int SetWindowRgn(HWND window, HRGN region, BOOL redraw)
{
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        Window *w = pw::findWindow(window);
        if (!w)
            return 0;
        w->hasRegion = region != nullptr;
        w->region = region ? pw::regionOf(region) : QRegion();
        if (redraw) {
            w->invalid = QRegion(0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
        }
    }
    if (region)
        pw::deleteRegionHandle(region);
    pw::windowChanged(window);
    return 1;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF, BYTE alpha, DWORD flags)
{
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        Window *w = pw::findWindow(window);
        if (!w || !(w->exStyle & WS_EX_LAYERED))
            return FALSE;
        if (flags & LWA_ALPHA)
            w->alpha = alpha;
    }
    pw::windowChanged(window);
    return TRUE;
}

namespace {
bool matches(const MSG &m, HWND window, UINT first, UINT last)
{
    if (window && m.hwnd != window && !IsChild(window, m.hwnd))
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}
} // namespace

BOOL GetMessageW(MSG *message, HWND window, UINT first, UINT last)
{
    pw::installHook();
    platform::ThreadMessage raw;
    // Filters other than "everything" are served by peeking; the loops here use none.
    if (window || first || last) {
        for (;;) {
            if (PeekMessageW(message, window, first, last, PM_REMOVE))
                return message->message != WM_QUIT;
            platform::getMessage(&raw);
            // Unmatched: back to the end of the queue for later.
            platform::postMessage(platform::currentThreadId(), raw);
            if (raw.message == WM_QUIT) {
                pw::fromThreadMessage(raw, message);
                return FALSE;
            }
        }
    }
    platform::getMessage(&raw);
    pw::fromThreadMessage(raw, message);
    return message->message != WM_QUIT;
}

BOOL PeekMessageW(MSG *message, HWND window, UINT first, UINT last, UINT remove)
{
    pw::installHook();
    platform::ThreadMessage raw;
    if (!platform::peekMessage(&raw, (remove & PM_REMOVE) ? platform::PM_REMOVE : platform::PM_NOREMOVE))
        return FALSE;
    pw::fromThreadMessage(raw, message);
    if (!matches(*message, window, first, last)) {
        if (remove & PM_REMOVE)
            platform::postMessage(platform::currentThreadId(), raw);
        return FALSE;
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG *message)
{
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    const int key = int(message->wParam);
    wchar_t character = 0;
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    if (key >= 'A' && key <= 'Z')
        character = wchar_t(shift ? key : key - 'A' + 'a');
    else if ((key >= '0' && key <= '9') || key == VK_SPACE)
        character = wchar_t(key);
    else if (key == VK_RETURN || key == VK_BACK || key == VK_TAB || key == VK_ESCAPE)
        character = wchar_t(key);
    if (!character)
        return FALSE;
    PostMessageW(
        message->hwnd, message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, WPARAM(character), message->lParam);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG *message)
{
    if (!message)
        return 0;
    if (message->message == WM_TIMER && message->lParam) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    if (!message->hwnd || !IsWindow(message->hwnd))
        return 0;
    const LRESULT result = pw::deliver(message->hwnd, message->message, message->wParam, message->lParam);
    // A paint message that was not answered by painting must not come back for ever.
    if (message->message == WM_PAINT) {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        if (Window *w = pw::findWindow(message->hwnd))
            w->invalid = QRegion();
    }
    return result;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return platform::postMessage(
            platform::currentThreadId(), pw::toThreadMessage(nullptr, message, wParam, lParam));
    const std::uint32_t thread = pw::threadOf(window);
    if (!thread) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return platform::postMessage(thread, pw::toThreadMessage(window, message, wParam, lParam));
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::postMessage(threadId, pw::toThreadMessage(nullptr, message, wParam, lParam));
}

namespace {
// One message sent across threads: the answer, and whether it came.
struct SendRecord
{
    std::atomic<bool> done {false};
    LRESULT result = 0;
    std::uint32_t sender = 0;
};

// Marks the record answered when the task ends, run or not (its thread may end first).
struct SendGuard
{
    std::shared_ptr<SendRecord> record;
    ~SendGuard()
    {
        if (!record)
            return;
        record->done.store(true);
        platform::wakeThread(record->sender);
    }
};
} // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::uint32_t thread = pw::threadOf(window);
    if (!thread) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (thread == platform::currentThreadId())
        return pw::deliver(window, message, wParam, lParam);
    auto record = std::make_shared<SendRecord>();
    record->sender = platform::currentThreadId();
    auto guard = std::make_shared<SendGuard>();
    guard->record = record;
    const bool queued = platform::postSentTask(thread, [guard, window, message, wParam, lParam]() {
        guard->record->result = pw::deliver(window, message, wParam, lParam);
    });
    guard.reset();
    if (!queued)
        return 0;
    platform::serveSentUntil([&record] { return record->done.load(); });
    return record->result;
}

void PostQuitMessage(int exitCode)
{
    platform::postQuitMessage(exitCode);
}

DWORD GetMessageTime()
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    return pw::stateOf(platform::currentThreadId()).messageTime;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    pw::installHook();
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    std::uint32_t thread = platform::currentThreadId();
    if (window) {
        const Window *w = pw::findWindow(window);
        if (!w)
            return 0;
        thread = w->thread;
    } else {
        static UINT_PTR nextId = 0x7000;
        id = ++nextId;
    }
    elapse = std::max<UINT>(elapse, 10);
    auto &timers = ws().timers;
    for (pw::Timer &t : timers) {
        if (t.window == window && window && t.id == id) {
            t.interval = elapse;
            t.due = pw::now() + elapse;
            t.procedure = procedure;
            return id ? id : 1;
        }
    }
    timers.push_back(pw::Timer {window, id, elapse, pw::now() + elapse, procedure, thread});
    platform::wakeThread(thread);
    return window ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    auto &timers = ws().timers;
    const auto before = timers.size();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                     [window, id](const pw::Timer &t) { return t.window == window && t.id == id; }),
        timers.end());
    return timers.size() != before;
}

BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase)
{
    std::uint32_t thread;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        Window *w = pw::findWindow(window);
        if (!w)
            return FALSE;
        const RECT client = pw::clientRectOf(*w);
        const RECT r = rect ? *rect : client;
        w->invalid |= QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top)
                          .intersected(QRegion(0, 0, client.right, client.bottom));
        w->erase = w->erase || erase;
        thread = w->thread;
    }
    platform::wakeThread(thread);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    Window *w = pw::findWindow(window);
    if (!w)
        return FALSE;
    if (rect)
        w->invalid -= QRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    else
        w->invalid = QRegion();
    return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT *rect, BOOL)
{
    std::lock_guard<std::recursive_mutex> lock(ws().lock);
    const Window *w = pw::findWindow(window);
    if (!w)
        return FALSE;
    const QRect bounds = w->invalid.boundingRect();
    if (rect)
        *rect = bounds.isEmpty() ? RECT {0, 0, 0, 0}
                                 : RECT {bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    return !bounds.isEmpty();
}

BOOL UpdateWindow(HWND window)
{
    bool invalid;
    {
        std::lock_guard<std::recursive_mutex> lock(ws().lock);
        const Window *w = pw::findWindow(window);
        if (!w)
            return FALSE;
        invalid = !w->invalid.isEmpty() && (w->style & WS_VISIBLE);
    }
    if (invalid) {
        MSG m {window, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
        DispatchMessageW(&m);
    }
    return TRUE;
}
