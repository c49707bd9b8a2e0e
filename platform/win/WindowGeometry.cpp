/*
 * Answers Win32 window geometry, visibility, hierarchy and monitor calls from in-memory records
 * instead of a real desktop. Window records, the z-order and the monitor list hang off sys() and
 * are read and changed under one recursive lock, so a function holding it can call another that
 * takes it again. Code that notifies a window copies what it needs under the lock, releases it,
 * sends the message, then looks the window up again, because the handler may have destroyed it.
 * ShowWindow and SetWindowPos do most of the changing: they store the new state first and then
 * send size and move messages.
 */
#include "ThreadMessages.h"
#include "WindowSetup.h"
#include "WindowState_p.h"

#include <algorithm>

namespace platform {
namespace windows {

// Moves a top-level window to the front of its band. zOrder runs front to back with topmost
// windows first: with T1 and T2 topmost, raising B in {T1, T2, A, B} gives {T1, T2, B, A}, and
// raising T2 gives {T2, T1, A, B}.
void raise(HWND handle)
{
    System &s = sys();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    Window *w = findWindow(handle);
    if (!w || !isTopLevel(*w))
        return;
    // Taking the handle out first keeps it from being listed twice and from being counted in the
    // scan below.
    s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), handle), s.zOrder.end());
    auto at = s.zOrder.begin();
    if (!(w->exStyle & WS_EX_TOPMOST)) {
        while (at != s.zOrder.end()) {
            const Window *other = findWindow(*at);
            // A handle without a record ends the topmost band just as a normal window does.
            if (!other || !(other->exStyle & WS_EX_TOPMOST))
                break;
            ++at;
        }
    }
    s.zOrder.insert(at, handle);
}

// Reads the client size at the time of the call, so the new rectangle must be stored before this
// runs.
void sendSize(HWND handle, WPARAM kind)
{
    // Zeroed so that a window that is already gone yields a 0 by 0 size rather than stray values.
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
    // Each coordinate is cut to 16 bits: x = -10 travels as 0xFFF6, and the receiver has to
    // sign-extend it.
    SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

void setVirtualScreen(const RECT &screen, const RECT &workArea)
{
    setMonitors({{screen, workArea}});
}

// Replaces the whole list. The order matters: index 0 is the primary monitor for the rest of the
// code. Handles are built from indexes, so one obtained earlier afterwards names whatever monitor
// now has that index.
void setMonitors(const std::vector<std::pair<RECT, RECT>> &monitors)
{
    // An empty list is ignored because GetSystemMetrics and others call front() without a check.
    if (monitors.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    sys().monitors.clear();
    for (const auto &m : monitors)
        sys().monitors.push_back(Monitor {m.first, m.second});
}

namespace {
// Shared area of two rectangles. For 0..100 by 0..100 against 90..200 by 50..150, w is 10 and h is
// 50, giving 500.
long overlap(const RECT &a, const RECT &b)
{
    const long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive: rectangles apart on both axes give two negative numbers, whose
    // product would look like an area.
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance between two rectangles, 0 when they touch or overlap.
long long distance(const RECT &a, const RECT &b)
{
    // On one axis at most one of the two gaps is positive, and the 0 covers overlap. Gaps of 30
    // and 40 give 2500; long long keeps the squares of large gaps from overflowing.
    const long long dx = std::max({0L, long(b.left - a.right), long(a.left - b.right)});
    const long long dy = std::max({0L, long(b.top - a.bottom), long(a.top - b.bottom)});
    return dx * dx + dy * dy;
}

// The index of the monitor a rectangle lies on most; -1 when it lies on none.
int monitorUnder(const RECT &r)
{
    // Takes no lock itself, so callers hold it while the list is read.
    const std::vector<Monitor> &all = sys().monitors;
    int best = -1;
    long most = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const long area = overlap(r, all[i].screen);
        // The strict comparison lets the lower index win a tie, and leaves best at -1 when no
        // monitor shares any area.
        if (area > most)
            most = area, best = int(i);
    }
    // An empty rectangle (a point) has no area: the monitor holding its corner.
    if (best < 0 && (r.left >= r.right || r.top >= r.bottom))
        for (size_t i = 0; i < all.size() && best < 0; ++i)
            if (inside(all[i].screen, POINT {r.left, r.top}))
                best = int(i);
    return best;
}

// Starts from monitor 0 and needs a list that is not empty; equal distances keep the earlier
// monitor.
int monitorNearest(const RECT &r)
{
    const std::vector<Monitor> &all = sys().monitors;
    int best = 0;
    for (size_t i = 1; i < all.size(); ++i)
        if (distance(r, all[i].screen) < distance(r, all[size_t(best)].screen))
            best = int(i);
    return best;
}

HMONITOR monitorHandle(int index)
{
    // Shifted by one so that monitor 0 does not become a null handle; GetMonitorInfoW takes the
    // one off again.
    return reinterpret_cast<HMONITOR>(std::uintptr_t(index + 1));
}

// A monitor the rectangle overlaps wins whatever the flags say; they matter just for a rectangle
// that lies on none.
HMONITOR monitorFor(const RECT &r, DWORD flags)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const int under = monitorUnder(r);
    if (under >= 0)
        return monitorHandle(under);
    switch (flags) {
    case MONITOR_DEFAULTTONULL: return nullptr;
    case MONITOR_DEFAULTTONEAREST: return monitorHandle(monitorNearest(r));
    // Covers MONITOR_DEFAULTTOPRIMARY and any flag not listed above.
    default: return monitorHandle(0);
    }
}
} // namespace

// Returns a reference into the shared list, which setMonitors invalidates. It takes no lock, so
// the caller must hold it for as long as the reference is used, as ShowWindow does.
const Monitor &monitorNear(const RECT &r)
{
    const int under = monitorUnder(r);
    return sys().monitors[size_t(under >= 0 ? under : monitorNearest(r))];
}

// Returns a copy in front-to-back order, so the caller can walk it without the lock, though
// windows may change or vanish meanwhile.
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

QRegion windowRegion(HWND window)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(window);
    // An unknown window and one without a region both give an empty QRegion, so the caller cannot
    // tell them apart here.
    return w && w->hasRegion ? w->region : QRegion();
}

// Gives 255, fully opaque, for windows that are not layered and for unknown handles; a stored
// alpha counts just while WS_EX_LAYERED is set.
int windowAlpha(HWND window)
{
    std::lock_guard<std::recursive_mutex> lock(sys().lock);
    const Window *w = findWindow(window);
    return w && (w->exStyle & WS_EX_LAYERED) ? w->alpha : 255;
}

} // namespace windows
} // namespace platform

using platform::windows::Window;
using platform::windows::WindowClass;
namespace pw = platform::windows;

// Returns whether the window was visible before the call, not whether the call worked. The old
// state is copied first, since the messages sent later may run handlers that change it.
BOOL ShowWindow(HWND handle, int command)
{
    bool wasVisible, wasMinimized;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        const Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        wasVisible = w->style & WS_VISIBLE;
        wasMinimized = w->minimized;
    }
    if (command == SW_HIDE) {
        // Hiding a hidden window sends no messages.
        if (!wasVisible)
            return FALSE;
        // Sent before the style bit is cleared, so the handler still finds the window visible.
        SendMessageW(handle, WM_SHOWWINDOW, FALSE, 0);
        {
            std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
            if (Window *w = pw::findWindow(handle))
                w->style &= ~WS_VISIBLE;
        }
        // A hidden window gives up activation and focus; the owner takes them back.
        const std::uint32_t thread = platform::currentThreadId();
        HWND owner = GetWindow(handle, GW_OWNER);
        bool wasActive = false;
        {
            std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
            pw::ThreadState &t = pw::stateOf(thread);
            wasActive = t.active == handle;
            // Focus on a descendant is dropped too, since it is hidden along with this window.
            if (t.focus == handle || IsChild(handle, t.focus))
                t.focus = nullptr;
        }
        if (wasActive) {
            {
                std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
                // Cleared before the owner is activated, so activate() finds no previous window
                // and sends no deactivation messages to the hidden one.
                pw::stateOf(thread).active = nullptr;
            }
            // activate() works on the calling thread's state, so an owner on another thread is
            // left alone.
            if (owner && IsWindowVisible(owner) && pw::threadOf(owner) == thread)
                pw::activate(owner);
        }
        pw::windowChanged(handle);
        return TRUE;
    }
    // These commands show or minimize without taking activation, and WS_EX_NOACTIVATE has the same
    // effect for the others. SW_SHOWMINIMIZED is not in the list, so it does activate.
    const bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && command != SW_SHOWMINNOACTIVE
        && command != SW_MINIMIZE && !(GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    if (!wasVisible)
        SendMessageW(handle, WM_SHOWWINDOW, TRUE, 0);
    RECT newRect {0, 0, 0, 0};
    bool resize = false;
    WPARAM sizeKind = SIZE_RESTORED;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        // Looked up afresh because the WM_SHOWWINDOW handler may have destroyed the window.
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
            // The stored rectangle stays as it is while minimized, which is what lets a later
            // restore find the old place. Minimizing twice sends no second WM_SIZE.
            resize = !wasMinimized;
            newRect = w->rect;
            break;
        case SW_SHOWMAXIMIZED:
            // Saved just on the first maximize; a repeat would otherwise overwrite the normal
            // rectangle with the work area.
            if (!w->maximized)
                w->restoreRect = w->rect;
            w->maximized = true;
            w->minimized = false;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            newRect = pw::monitorNear(w->rect).work;
            sizeKind = SIZE_MAXIMIZED;
            resize = true;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            // Minimized is undone before maximized, so a window maximized and then minimized needs
            // two restores: the first brings back the work area, the second restoreRect.
            if (w->minimized) {
                w->minimized = false;
                w->style &= ~WS_MINIMIZE;
                newRect = w->maximized ? pw::monitorNear(w->rect).work : w->rect;
                sizeKind = w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
                resize = true;
            } else if (w->maximized) {
                w->maximized = false;
                w->style &= ~WS_MAXIMIZE;
                newRect = w->restoreRect;
                resize = true;
            }
            break;
        // The remaining commands, such as SW_SHOW and SW_SHOWNA, change no more than the visible
        // bit set above.
        default: break;
        }
        if (resize && sizeKind != SIZE_MINIMIZED)
            w->rect = newRect;
        // The region is in the window's own coordinates, starting at 0, 0, so the whole window is
        // due for repainting.
        w->invalid = QRegion(0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
        w->erase = true;
    }
    // Sent with the lock released and the rectangle already stored, since both helpers read it
    // back.
    if (resize) {
        pw::sendSize(handle, sizeKind);
        pw::sendMove(handle);
    }
    if (activate && !(GetWindowLongW(handle, GWL_STYLE) & WS_CHILD))
        pw::activate(handle);
    else
        pw::raise(handle);
    // The window may belong to another thread than the caller's, and that thread is the one to be
    // woken.
    platform::wakeThread(pw::threadOf(handle));
    pw::windowChanged(handle);
    return wasVisible ? TRUE : FALSE;
}

// Climbs from the window to its top-level ancestor, and one hidden link is enough for FALSE: a
// button with WS_VISIBLE in a hidden dialog is not visible.
BOOL IsWindowVisible(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    for (const Window *w = pw::findWindow(handle); w; w = pw::findWindow(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!(w->style & WS_CHILD))
            return TRUE;
    }
    // Reached when the handle, or a parent on the way up, has no record.
    return FALSE;
}

BOOL IsIconic(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    return w && w->minimized;
}

BOOL IsZoomed(HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    return w && w->maximized;
}

HWND GetWindow(HWND handle, UINT command)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    if (!w)
        return nullptr;
    switch (command) {
    // A child has a parent rather than an owner, so it gets null here.
    case GW_OWNER: return (w->style & WS_CHILD) ? nullptr : w->owner;
    case GW_CHILD: {
        const auto children = pw::childrenOf(handle);
        return children.empty() ? nullptr : children.front();
    }
    // Siblings are the parent's children for a child window, and the whole z-order for a top-level
    // one. As that list is front first, GW_HWNDNEXT gives the window behind and GW_HWNDPREV the
    // one in front; either end gives null.
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        std::vector<HWND> siblings;
        if (w->style & WS_CHILD)
            siblings = pw::childrenOf(w->parent);
        else
            siblings = pw::sys().zOrder;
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
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    if (!w)
        return nullptr;
    // Popups report their owner here, unlike GetAncestor with GA_PARENT, which gives null for
    // them.
    return (w->style & WS_CHILD) ? w->parent : ((w->style & WS_POPUP) ? w->owner : nullptr);
}

// Changes just the parent link. Style, rectangle and z-order stay as they were, and no message is
// sent.
HWND SetParent(HWND handle, HWND parent)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    Window *w = pw::findWindow(handle);
    if (!w)
        return nullptr;
    const HWND previous = w->parent;
    w->parent = parent;
    return previous;
}

HWND GetAncestor(HWND handle, UINT flags)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    if (!w)
        return nullptr;
    if (flags == GA_PARENT)
        return (w->style & WS_CHILD) ? w->parent : nullptr;
    // A child whose parent has no record counts as its own root, so the walk ends on a valid
    // window.
    while ((w->style & WS_CHILD) && pw::findWindow(w->parent))
        w = pw::findWindow(w->parent);
    // Goes on from the root through the owners: for a dialog owned by a main window, GA_ROOT stops
    // at the dialog and GA_ROOTOWNER at the main window.
    if (flags == GA_ROOTOWNER) {
        while (w->owner && pw::findWindow(w->owner))
            w = pw::findWindow(w->owner);
    }
    return w->handle;
}

// Tests for a descendant at any depth. A window is not its own child, and the walk stops at a
// top-level window, so owned popups do not count.
BOOL IsChild(HWND parent, HWND handle)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = pw::findWindow(w->parent);
    }
    return FALSE;
}

BOOL GetWindowRect(HWND handle, RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    if (!w || !rect)
        return FALSE;
    // The corner comes from clientOrigin in screen coordinates and just the size from the stored
    // rectangle: 10, 20, 110, 70 with origin 310, 220 gives 310, 220, 410, 270.
    const POINT origin = pw::clientOrigin(*w);
    *rect = RECT {
        origin.x, origin.y, origin.x + (w->rect.right - w->rect.left), origin.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND handle, RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    if (!w || !rect)
        return FALSE;
    *rect = pw::clientRectOf(*w);
    return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT *point)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    if (!w || !point)
        return FALSE;
    const POINT origin = pw::clientOrigin(*w);
    point->x += origin.x, point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT *point)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(handle);
    if (!w || !point)
        return FALSE;
    const POINT origin = pw::clientOrigin(*w);
    point->x -= origin.x, point->y -= origin.y;
    return TRUE;
}

// A null window stands for the screen, whose origin is 0, 0. The result is 0 for an unknown
// window, but also when the two origins coincide.
int MapWindowPoints(HWND from, HWND to, POINT *points, UINT count)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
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
    // With origins 100, 50 and 30, 20 the offset is 70, 30, so point 5, 5 becomes 75, 35.
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i)
        points[i].x += dx, points[i].y += dy;
    return int(MAKELPARAM(dx, dy));
}

// Works in a fixed order: announce the change, store the rectangle, restack, show or hide, then
// report what happened. The last messages rely on the earlier steps being done.
BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    WINDOWPOS pos {handle, insertAfter, x, y, width, height, flags};
    RECT old;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        const Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        old = w->rect;
    }
    // Kept values are filled in before the message, so the handler sees the real position and size
    // instead of ignored arguments.
    if (flags & SWP_NOMOVE)
        pos.x = old.left, pos.y = old.top;
    if (flags & SWP_NOSIZE)
        pos.cx = old.right - old.left, pos.cy = old.bottom - old.top;
    // The handler gets a pointer to pos and may edit it; the rectangle below is built from its x,
    // y, cx and cy.
    SendMessageW(handle, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
    bool moved, sized;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        Window *w = pw::findWindow(handle);
        if (!w)
            return FALSE;
        // Negative sizes become 0, so x = 10 with width -5 gives left and right both 10.
        w->rect = RECT {pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
        // Compared with the old rectangle, so a call that changes nothing sends neither WM_MOVE
        // nor WM_SIZE.
        moved = w->rect.left != old.left || w->rect.top != old.top;
        sized = (w->rect.right - w->rect.left) != (old.right - old.left)
            || (w->rect.bottom - w->rect.top) != (old.bottom - old.top);
        if (sized && !(flags & SWP_NOREDRAW)) {
            w->invalid = QRegion(0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
            w->erase = true;
        }
    }
    if (!(flags & SWP_NOZORDER)) {
        // The topmost bit has to be updated before raise(), which chooses the band by it.
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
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

// SWP_NOZORDER makes the null insertAfter irrelevant, so a move does not restack the window.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(
        window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Tries top-level windows from front to back and takes the first that holds the point. Hidden,
// minimized and WS_EX_TRANSPARENT windows let it through to what lies behind.
HWND WindowFromPoint(POINT point)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    for (HWND top : pw::sys().zOrder) {
        const Window *w = pw::findWindow(top);
        if (!w || !(w->style & WS_VISIBLE) || w->minimized || (w->exStyle & WS_EX_TRANSPARENT))
            continue;
        RECT r;
        GetWindowRect(top, &r);
        if (!pw::inside(r, point))
            continue;
        // Regions are relative to the window's corner: with r.left at 100, screen x 130 is tested
        // as 30.
        if (w->hasRegion && !w->region.contains(QPoint(point.x - r.left, point.y - r.top)))
            continue;
        // The deepest visible child under the point.
        HWND found = top;
        // Goes down one level per round and stops when no visible child of found contains the
        // point.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (HWND child : pw::childrenOf(found)) {
                const Window *c = pw::findWindow(child);
                RECT cr;
                GetWindowRect(child, &cr);
                // c is tested first, because GetWindowRect leaves cr unset for a child without a
                // record.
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
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const std::vector<pw::Monitor> &monitors = pw::sys().monitors;
    const RECT &primary = monitors.front().screen;
    // Grows to the bounding box of the monitors: one at 0..1920 and one at -1280..0 give a left
    // edge of -1280 and a width of 3200.
    RECT all = primary;
    for (const pw::Monitor &m : monitors) {
        all.left = std::min(all.left, m.screen.left);
        all.top = std::min(all.top, m.screen.top);
        all.right = std::max(all.right, m.screen.right);
        all.bottom = std::max(all.bottom, m.screen.bottom);
    }
    switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CMONITORS: return int(monitors.size());
    // Matches the double-click test in injectMouseButton, which allows 2 pixels either way.
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

// The primary monitor's work area, as the system answers it.
BOOL SystemParametersInfoW(UINT action, UINT, LPVOID value, UINT)
{
    if (action != SPI_GETWORKAREA || !value)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    *static_cast<RECT *>(value) = pw::sys().monitors.front().work;
    return TRUE;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT r;
    // Without a rectangle nothing can be called nearest, so MONITOR_DEFAULTTONEAREST gets the
    // primary monitor here as well.
    if (!GetWindowRect(window, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : pw::monitorHandle(0);
    return pw::monitorFor(r, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    // A point becomes an empty rectangle, which monitorUnder settles by its corner rather than by
    // area.
    return pw::monitorFor(RECT {point.x, point.y, point.x, point.y}, flags);
}

HMONITOR MonitorFromRect(const RECT *rect, DWORD flags)
{
    return rect ? pw::monitorFor(*rect, flags) : nullptr;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO *info)
{
    // Undoes monitorHandle: handle 1 is index 0. A null handle wraps to a huge index, and the
    // check below turns it away.
    const std::uintptr_t index = std::uintptr_t(monitor) - 1;
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    if (!info || !monitor || index >= pw::sys().monitors.size())
        return FALSE;
    info->rcMonitor = pw::sys().monitors[index].screen;
    info->rcWork = pw::sys().monitors[index].work;
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

// On success the region handle belongs to this function and is deleted, so the caller must not use
// it again. With an unknown window it returns 0 and leaves the handle alone. A null region removes
// the current one.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw)
{
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        Window *w = pw::findWindow(window);
        if (!w)
            return 0;
        w->hasRegion = region != nullptr;
        // The contents are fetched here, before the handle is deleted below.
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
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        Window *w = pw::findWindow(window);
        // Alpha can be set just on a window that already has WS_EX_LAYERED.
        if (!w || !(w->exStyle & WS_EX_LAYERED))
            return FALSE;
        if (flags & LWA_ALPHA)
            w->alpha = alpha;
    }
    pw::windowChanged(window);
    return TRUE;
}
