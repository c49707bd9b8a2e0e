/*
 * Turns injected mouse and keyboard input into Win32 messages and keeps the focus, activation,
 * capture, cursor and caret state behind them. An injected event first updates the shared cursor
 * or key table, then finds its target and posts a message for the window to handle later. Focus,
 * active window, capture and mouse tracking are held per thread in stateOf(), while keys, cursor,
 * drag and foreground window are shared through sys(); all of it is guarded by the same lock.
 * State is stored before the messages about it are sent, so handlers that ask or call back see the
 * new values. The caret is thread-local and needs no lock.
 */
#include "ThreadMessages.h"
#include "WindowSetup.h"
#include "WindowState_p.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace windows {

WPARAM mouseKeys()
{
    const System &s = sys();
    WPARAM keys = 0;
    // 0x80 is the bit for a key that is down; the low bit is the toggle state and is not looked at
    // here.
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

// Sets the thread's active window, with WM_NCACTIVATE and WM_ACTIVATE to both.
void activate(HWND handle)
{
    // Works on the calling thread's state, so a window of another thread has to be activated by a
    // task on that thread.
    const std::uint32_t thread = platform::currentThreadId();
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(sys().lock);
        previous = stateOf(thread).active;
        if (previous == handle)
            return;
        // Stored before any message goes out, so a handler that activates the same window again
        // returns at the check above instead of recursing.
        stateOf(thread).active = handle;
        sys().foreground = handle;
    }
    // The previous window may have been destroyed since it was recorded.
    if (previous && IsWindow(previous)) {
        SendMessageW(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(previous, WM_ACTIVATE, WA_INACTIVE, LPARAM(handle));
    }
    if (handle) {
        raise(handle);
        SendMessageW(handle, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, LPARAM(previous));
        // Focus already on a child of the window stays there. If the window itself has it,
        // SetFocus returns without sending anything.
        if (GetFocus() == nullptr || !IsChild(handle, GetFocus()))
            SetFocus(handle);
    }
}

namespace {
// Posts a mouse message for the window, in client coordinates.
void postMouse(HWND handle, UINT message, WPARAM wParam, POINT screen)
{
    POINT p = screen;
    ScreenToClient(handle, &p);
    // Client coordinates are cut to 16 bits and can be negative while the mouse is captured: x =
    // -3 is sent as 0xFFFD.
    PostMessageW(handle, message, wParam, MAKELPARAM(p.x, p.y));
}

// The mouse left a window's client area for its caption or border: leave tracking ends there,
// as it does when the mouse leaves the window.
void leaveClientArea(HWND handle)
{
    bool leave = false;
    {
        std::lock_guard<std::recursive_mutex> lock(sys().lock);
        for (auto &entry : sys().threads) {
            Hover &h = entry.second.tracking;
            if (h.window == handle) {
                // The flag is read before the reset. A tracking request is used up by one leave,
                // and a pending hover goes with it.
                leave = h.leave;
                h = Hover {};
            }
        }
    }
    if (leave)
        PostMessageW(handle, WM_MOUSELEAVE, 0, 0);
}

// Lets the window decide by WM_NCHITTEST whether the point is in its client area. Passing 0 as
// nonClientMessage forces the client message whatever the answer, which is how captured input gets
// through.
void hitTestAndPost(HWND handle, UINT clientMessage, UINT nonClientMessage, WPARAM keys, POINT screen)
{
    const LRESULT hit = SendMessageW(handle, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit != HTCLIENT && nonClientMessage != 0)
        leaveClientArea(handle);
    if (hit == HTCLIENT || nonClientMessage == 0) {
        postMouse(handle, clientMessage, keys, screen);
    } else if (hit != HTNOWHERE && hit != HTTRANSPARENT && hit != HTERROR) {
        // Non-client messages carry the hit code and screen coordinates, where client messages
        // carry key flags and client coordinates.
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
            // Tracking for a window the mouse is no longer over ends here; its leave message waits
            // until the lock is released.
            if (h.window && h.window != under) {
                if (h.leave)
                    leaving.push_back(h.window);
                h = Hover {};
            } else if (h.window == under && h.hover) {
                // Each move over the window restarts the hover wait: with a hoverTime of 400, a
                // move at 1000 sets due to 1400.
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
    // A capture held by any thread takes the mouse, wherever the pointer is.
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
    // Measured from where the drag began and applied to the starting rectangle, so missed or
    // repeated moves add up to no error.
    const LONG dx = screen.x - drag.start.x, dy = screen.y - drag.start.y;
    RECT r = drag.startRect;
    switch (drag.hit) {
    case HTCAPTION: r.left += dx, r.right += dx, r.top += dy, r.bottom += dy; break;
    default:
        // The dragged edge stops one pixel short of the opposite one: for 100..300, pulling the
        // left edge by 250 gives min(350, 299) = 299, a width of 1.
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
    // The task captures window and r by value, since it may run after this function has returned.
    platform::postSentTask(threadOf(window), [window, r] {
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

} // namespace

void injectMouseMove(POINT screen)
{
    System &s = sys();
    bool dragging;
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        s.cursor = screen;
        dragging = s.drag.window != nullptr;
    }
    // During a drag the move goes into the window's rectangle, and no mouse message or tracking
    // update follows.
    if (dragging) {
        followDrag(screen);
        return;
    }
    const HWND target = mouseTarget(screen);
    // Runs before the enabled check, so the window just left gets its WM_MOUSELEAVE even when the
    // new target is disabled.
    trackMouse(target);
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        // TrackMouseEvent compares against this to see whether the mouse has already gone.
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
        // A press sets 0x80 and flips the low toggle bit, a release keeps just the toggle.
        // Starting from 0x00, two clicks give 0x81, 0x01, 0x80, 0x00.
        s.keys[button & 0xFF] = down ? BYTE(0x80 | ((s.keys[button & 0xFF] & 1) ^ 1)) : BYTE(s.keys[button & 0xFF] & 1);
        // Releasing the left button ends a drag and is consumed, so no button-up message is posted
        // for it.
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
    // Other buttons change the key table above but produce no message.
    if (!message)
        return;
    if (down) {
        const HWND root = GetAncestor(target, GA_ROOT);
        const std::uint32_t thread = threadOf(root);
        // The checks run inside the task because root may be destroyed before it runs.
        // SetActiveWindow also refuses a window of another thread, hence the task on root's own
        // thread.
        platform::postSentTask(thread, [root] {
            if (IsWindow(root) && !(GetWindowLongW(root, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
                SetActiveWindow(root);
        });
    }
    // Just the left button has a non-client form here; 0 makes hitTestAndPost treat the others as
    // client input.
    UINT nonClient = button == VK_LBUTTON ? (down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP) : 0;
    if (down) {
        // A second press soon after and near the first on the same window is a double click.
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        const Window *w = findWindow(target);
        const DWORD time = now();
        auto &last = s.lastPress;
        // The unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x10 is 272,
        // still within 500. A class without CS_DBLCLKS gets two plain presses.
        const bool twice = w && (w->windowClass->style & CS_DBLCLKS) && last.window == target && last.button == button
            && DWORD(time - last.time) <= 500 && std::abs(screen.x - last.at.x) <= 2
            && std::abs(screen.y - last.at.y) <= 2;
        if (twice) {
            message = button == VK_LBUTTON ? WM_LBUTTONDBLCLK : button == VK_RBUTTON ? WM_RBUTTONDBLCLK : message;
            nonClient = button == VK_LBUTTON ? WM_NCLBUTTONDBLCLK : 0;
            // Forgetting the press stops a third one from pairing with the second: four quick
            // clicks give down, double, down, double.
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
    // The delta is narrowed to 16 bits before the shift, so its sign cannot spill past the high
    // word: -120 becomes 0xFF88 above the key flags. The position stays in screen coordinates.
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
        // Keys go to the focus of the thread that owns the foreground window.
        if (s.foreground) {
            if (const Window *w = findWindow(s.foreground))
                focus = stateOf(w->thread).focus;
        }
        // Without such a focus, the search takes the last thread in iteration order that has one.
        if (!focus) {
            for (const auto &entry : s.threads)
                if (entry.second.focus)
                    focus = entry.second.focus;
        }
    }
    // The 1 is the repeat count; on release, bits 30 and 31 are added to say that the key was down
    // and is now going up.
    if (focus)
        PostMessageW(focus, down ? WM_KEYDOWN : WM_KEYUP, WPARAM(key), down ? 1 : LPARAM(0xC0000001));
}

// Goes to the foreground thread's focus alone; without one, the character is dropped.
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

} // namespace windows
} // namespace platform

using platform::windows::Window;
using platform::windows::WindowClass;
namespace pw = platform::windows;

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name)
{
    // Cursors are their resource numbers; the presenter maps them onto Qt's shapes.
    return reinterpret_cast<HCURSOR>(std::uintptr_t(name));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const HCURSOR previous = pw::sys().currentCursor;
    pw::sys().currentCursor = cursor;
    return previous;
}

// Returns whether the window was disabled before, so FALSE can mean that it was enabled or that it
// does not exist.
BOOL EnableWindow(HWND handle, BOOL enable)
{
    bool wasDisabled;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        wasDisabled = w->style & WS_DISABLED;
        // Nothing to change: disabling a disabled window compares true with true and returns
        // without WM_ENABLE.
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
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    // Tests the window's own bit; a disabled parent is not considered.
    return w && !(w->style & WS_DISABLED);
}

HWND SetFocus(HWND handle)
{
    const std::uint32_t thread = platform::currentThreadId();
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        const Window *w = pw::findWindow(handle);
        // Refuses an unknown or disabled window and one of another thread. A null handle passes
        // and clears the focus.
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
        // The focus is already stored, so activate() finds it inside root and does not move it.
        // WM_SETFOCUS thus follows the activation messages.
        if (root != GetActiveWindow() && IsWindowVisible(root))
            pw::activate(root);
        SendMessageW(handle, WM_SETFOCUS, WPARAM(previous), 0);
    }
    return previous;
}

HWND GetFocus()
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    return pw::stateOf(platform::currentThreadId()).focus;
}

HWND GetActiveWindow()
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    return pw::stateOf(platform::currentThreadId()).active;
}

// A null result can mean a refused window of another thread or that none was active before.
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
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    return pw::sys().foreground;
}

BOOL SetForegroundWindow(HWND handle)
{
    if (!IsWindow(handle))
        return FALSE;
    if (pw::threadOf(handle) == platform::currentThreadId()) {
        pw::activate(handle);
    } else {
        // activate() would change the caller's state, so for another thread's window just the
        // shared foreground and the z-order are updated.
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        pw::sys().foreground = handle;
        pw::raise(handle);
    }
    return TRUE;
}

HWND SetCapture(HWND handle)
{
    const std::uint32_t thread = platform::currentThreadId();
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        previous = pw::stateOf(thread).capture;
        // A null or dead handle leaves the thread without a capture.
        pw::stateOf(thread).capture = IsWindow(handle) ? handle : nullptr;
    }
    // The window that loses the capture is told who has it now; capturing the same window again
    // sends nothing.
    if (previous && previous != handle)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, LPARAM(handle));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        pw::ThreadState &t = pw::stateOf(platform::currentThreadId());
        previous = t.capture;
        // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing
        // to release.
        t.capture = nullptr;
    }
    if (previous)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    return pw::stateOf(platform::currentThreadId()).capture;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT *track)
{
    if (!track || !IsWindow(track->hwndTrack))
        return FALSE;
    // The request is filed under the thread that owns the window, which need not be the caller's.
    const std::uint32_t thread = pw::threadOf(track->hwndTrack);
    bool leaveNow = false;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        pw::Hover &h = pw::stateOf(thread).tracking;
        // Cancels just the kinds named, and just if this window is the one being tracked;
        // otherwise nothing changes and the call still succeeds.
        if (track->dwFlags & TME_CANCEL) {
            if (h.window == track->hwndTrack) {
                if (track->dwFlags & TME_HOVER)
                    h.hover = false;
                if (track->dwFlags & TME_LEAVE)
                    h.leave = false;
            }
            return TRUE;
        }
        // Each thread tracks one window, so a new one replaces the old request. For the same
        // window, asking for hover after leave keeps both.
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
            leaveNow = pw::sys().lastMouseWindow != track->hwndTrack;
            // The leave is about to be posted, so the request is spent, including any hover set
            // just above.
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
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    *point = pw::sys().cursor;
    return TRUE;
}

// Moves the recorded position without posting a mouse message or updating the tracking.
BOOL SetCursorPos(int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    pw::sys().cursor = POINT {x, y};
    return TRUE;
}

short GetKeyState(int key)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const BYTE state = pw::sys().keys[key & 0xFF];
    // The down bit moves to the sign bit of the short, so a held key gives a negative result:
    // state 0x81 becomes 0x8001.
    return short(((state & 0x80) ? 0x8000 : 0) | (state & 1));
}

short GetAsyncKeyState(int key)
{
    // Reads the same table as GetKeyState and drops the toggle bit.
    return short(GetKeyState(key) & 0x8000);
}

namespace {
struct Caret
{
    HWND window = nullptr;
    POINT position {0, 0};
    SIZE size {0, 0};
    // Counts how often the caret is hidden; it starts at 1, so a new caret needs one ShowCaret to
    // reach 0.
    int hidden = 1;
};
// One caret per thread, so the calls below act on the calling thread's caret.
thread_local Caret caret;
} // namespace

BOOL CreateCaret(HWND window, HBITMAP, int width, int height)
{
    if (!IsWindow(window))
        return FALSE;
    // Replaces any caret the thread already had, with its position and hide count.
    caret = Caret {window, POINT {0, 0}, SIZE {width, height}, 1};
    return TRUE;
}

BOOL DestroyCaret()
{
    const bool had = caret.window != nullptr;
    caret = Caret {};
    return had;
}

BOOL ShowCaret(HWND window)
{
    // A null window means whichever one holds the caret; a different window is refused.
    if (!caret.window || (window && window != caret.window))
        return FALSE;
    // Stops at 0, so extra shows are not saved up. After creation, hide, show, show runs 2, 1, 0.
    caret.hidden = std::max(0, caret.hidden - 1);
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    if (!caret.window || (window && window != caret.window))
        return FALSE;
    ++caret.hidden;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    if (!caret.window)
        return FALSE;
    caret.position = POINT {x, y};
    return TRUE;
}

// Succeeds without a caret too, giving 0, 0, since DestroyCaret resets the position.
BOOL GetCaretPos(POINT *point)
{
    if (!point)
        return FALSE;
    *point = caret.position;
    return TRUE;
}
