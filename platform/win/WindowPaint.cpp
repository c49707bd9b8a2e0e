/*
 * Keeps each window's invalid region, the part of its client area still to be painted.
 * InvalidateRect adds to it and wakes the owning thread, whose queue then yields WM_PAINT;
 * ValidateRect takes away from it, and UpdateWindow dispatches the paint at once. The lock taken
 * here is released before waking or dispatching.
 */
#include "ThreadMessages.h"
#include "WindowSetup.h"
#include "WindowState_p.h"

using platform::windows::Window;
using platform::windows::WindowClass;
namespace pw = platform::windows;

BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase)
{
    std::uint32_t thread;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
        Window *w = pw::findWindow(window);
        if (!w)
            return FALSE;
        const RECT client = pw::clientRectOf(*w);
        const RECT r = rect ? *rect : client;
        // Clipped to the client area: 90 to 120 in a client 100 wide adds just 90 to 100.
        w->invalid |= QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top)
                          .intersected(QRegion(0, 0, client.right, client.bottom));
        // Once asked for, erasing stays asked for through later calls without it.
        w->erase = w->erase || erase;
        thread = w->thread;
    }
    platform::wakeThread(thread);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT *rect)
{
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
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
    std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
    const Window *w = pw::findWindow(window);
    if (!w)
        return FALSE;
    const QRect bounds = w->invalid.boundingRect();
    // QRect's right edge is inclusive and RECT's is not: ten pixels from 0 give right 9, stored as
    // 10.
    if (rect)
        *rect = bounds.isEmpty() ? RECT {0, 0, 0, 0}
                                 : RECT {bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    return !bounds.isEmpty();
}

BOOL UpdateWindow(HWND window)
{
    bool invalid;
    {
        std::lock_guard<std::recursive_mutex> lock(pw::sys().lock);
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
