// The built-in tool-tip class ("tooltips_class32"): a small top-level window that, while a tool
// is tracked, shows that tool's text below the mouse pointer, wrapped at the maximum tip width.
// It never takes the mouse or the focus, so the window under it keeps its hover.
#include "WinControls.h"
#include "WinGdi.h"
#include "WindowState_p.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace windows {
namespace {
// The state hangs on the window under this property: stateOf creates it on first use and
// WM_NCDESTROY deletes it.
const wchar_t kToolTipStateProperty[] = L"#ToolTipState";
// Room between the frame and the text.
constexpr int kMarginX = 5, kMarginY = 3;
// How far below the pointer the tip opens: the height of the arrow cursor.
constexpr int kBelowPointer = 20;

// A tool is known by its window and id together; the same id under another window is a different
// tool.
struct Tool
{
    HWND window = nullptr;
    UINT_PTR id = 0;
    std::wstring text;
};

struct ToolTipState
{
    std::vector<Tool> tools;
    // Zero or less means no wrapping.
    int maxWidth = -1;
    bool tracking = false;
    // The tracked tool is kept by its key, not as a pointer, because adding or erasing tools moves
    // the vector's elements.
    HWND trackedWindow = nullptr;
    UINT_PTR trackedId = 0;
};

ToolTipState &stateOf(HWND window)
{
    auto *state = static_cast<ToolTipState *>(GetPropW(window, kToolTipStateProperty));
    if (!state) {
        state = new ToolTipState;
        SetPropW(window, kToolTipStateProperty, state);
    }
    return *state;
}

// Only real texts are kept: a resource number or the call-back marker shows nothing.
std::wstring textOf(const TOOLINFOW &info)
{
    // The first test also catches a null pointer, so the copy below always has a string to read.
    if (std::uintptr_t(info.lpszText) <= 0xFFFF || info.lpszText == reinterpret_cast<LPWSTR>(-1))
        return std::wstring();
    return info.lpszText;
}

// The pointer returned is into the vector and holds only until a tool is added or erased.
Tool *findTool(ToolTipState &state, const TOOLINFOW *info)
{
    if (!info)
        return nullptr;
    for (Tool &tool : state.tools)
        if (tool.window == info->hwnd && tool.id == info->uId)
            return &tool;
    return nullptr;
}

Tool *trackedTool(ToolTipState &state)
{
    for (Tool &tool : state.tools)
        if (tool.window == state.trackedWindow && tool.id == state.trackedId)
            return &tool;
    return nullptr;
}

// Both show and paint take their flags from here, so the text is drawn with the same line breaks
// it was measured with.
UINT textFormat(HWND window, const ToolTipState &state)
{
    UINT format = DT_LEFT | DT_TOP | DT_EXPANDTABS;
    if (GetWindowLongW(window, GWL_STYLE) & TTS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (state.maxWidth > 0)
        format |= DT_WORDBREAK;
    return format;
}

HGDIOBJ tipFont()
{
    return GetStockObject(DEFAULT_GUI_FONT);
}

void hide(HWND window, ToolTipState &state)
{
    // The tracked key stays set; `tracking` alone tells whether a tip is active.
    state.tracking = false;
    if (IsWindowVisible(window))
        ShowWindow(window, SW_HIDE);
}

// Sizes the tip to its text and places it below the pointer, on the pointer's monitor.
void show(HWND window, ToolTipState &state)
{
    const Tool *tool = trackedTool(state);
    if (!tool || tool->text.empty()) {
        hide(window, state);
        return;
    }
    const HDC dc = GetDC(window);
    const HGDIOBJ oldFont = SelectObject(dc, tipFont());
    // The width given is what remains inside the margins: a maximum of 300 wraps at 290.
    // DT_CALCRECT draws nothing and only sets the rectangle, so text measured at 120 by 16 makes a
    // tip of 130 by 22.
    RECT text {0, 0, state.maxWidth > 0 ? state.maxWidth - 2 * kMarginX : 0, 0};
    DrawTextW(dc, tool->text.c_str(), -1, &text, textFormat(window, state) | DT_CALCRECT);
    SelectObject(dc, oldFont);
    ReleaseDC(window, dc);
    const int width = int(text.right - text.left) + 2 * kMarginX;
    const int height = int(text.bottom - text.top) + 2 * kMarginY;

    POINT pointer {0, 0};
    GetCursorPos(&pointer);
    MONITORINFO monitor {};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT &work = monitor.rcWork;
    int x = pointer.x;
    int y = pointer.y + kBelowPointer;
    // With no room below, the tip goes above the pointer. For a work area ending at 1040, a
    // pointer at 1030 and a height of 22, 1050 + 22 is too low, so y becomes 1008.
    if (y + height > work.bottom)
        y = pointer.y - height;
    // Pushed left to fit the right edge, then held at the left edge, which wins when the tip is
    // wider than the work area.
    x = std::max(int(work.left), std::min(x, int(work.right) - width));
    y = std::max(int(work.top), y);
    SetWindowPos(window, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // New text may leave the size and place unchanged, which alone would not cause a repaint.
    InvalidateRect(window, nullptr, TRUE);
}

void paint(HWND window, const ToolTipState &state)
{
    PAINTSTRUCT ps {};
    const HDC dc = BeginPaint(window, &ps);
    RECT client {};
    GetClientRect(window, &client);
    const HBRUSH back = CreateSolidBrush(RGB(255, 255, 225));
    FillRect(dc, &client, back);
    DeleteObject(back);
    const HBRUSH frame = CreateSolidBrush(RGB(118, 118, 118));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    // The cast only satisfies trackedTool's signature; it reads the state and changes nothing.
    if (const Tool *tool = trackedTool(const_cast<ToolTipState &>(state))) {
        const HGDIOBJ oldFont = SelectObject(dc, tipFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT text {client.left + kMarginX, client.top + kMarginY, client.right - kMarginX, client.bottom - kMarginY};
        DrawTextW(dc, tool->text.c_str(), -1, &text, textFormat(window, state));
        // The old font goes back before the device context is given up; the stock font itself is
        // not deleted.
        SelectObject(dc, oldFont);
    }
    EndPaint(window, &ps);
}

} // namespace

LRESULT toolTipProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER && message < WM_USER + 0x100) {
        // Held only while the message is logged, and released before the message is handled.
        std::lock_guard<std::recursive_mutex> lock(sys().lock);
        if (Window *w = findWindow(window))
            w->toolTipLog.emplace_back(message, wParam);
    }
    // Handled before stateOf, which would otherwise make a new state for a window that is going
    // away.
    if (message == WM_NCDESTROY) {
        delete static_cast<ToolTipState *>(RemovePropW(window, kToolTipStateProperty));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    ToolTipState &state = stateOf(window);
    const auto *info = reinterpret_cast<const TOOLINFOW *>(lParam);
    switch (message) {
    case TTM_ADDTOOLW: {
        if (!info)
            return FALSE;
        // Adding a known tool replaces its text, so each window and id pair has one entry.
        if (Tool *tool = findTool(state, info))
            tool->text = textOf(*info);
        else
            state.tools.push_back(Tool {info->hwnd, info->uId, textOf(*info)});
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const Tool *tool = findTool(state, info);
        if (!tool)
            return 0;
        // Worked out before the erase, after which `tool` no longer points at the removed entry.
        const bool shown = state.tracking && tool == trackedTool(state);
        state.tools.erase(state.tools.begin() + (tool - state.tools.data()));
        if (shown)
            hide(window, state);
        return 0;
    }
    case TTM_SETTOOLINFOW:
        if (Tool *tool = findTool(state, info)) {
            tool->text = textOf(*info);
            if (state.tracking && tool == trackedTool(state))
                show(window, state);
        }
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        const int previous = state.maxWidth;
        // Only stored here; a visible tip is not measured again until show next runs.
        state.maxWidth = int(lParam);
        return previous;
    }
    case TTM_TRACKACTIVATE:
        if (!wParam) {
            hide(window, state);
        } else if (findTool(state, info)) {
            state.tracking = true;
            state.trackedWindow = info->hwnd;
            state.trackedId = info->uId;
            show(window, state);
        }
        return 0;
    // Fixed answers; no timer runs here to use them.
    case TTM_GETDELAYTIME: return wParam == TTDT_AUTOPOP ? 5000 : wParam == TTDT_RESHOW ? 100 : 500;
    // Hit tests pass on to the window beneath, when it belongs to the same thread.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return 3; // MA_NOACTIVATE
    // Reports the background as erased, since paint fills the whole client area itself; erasing
    // first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(window, state); return 0;
    default:
        // Other control messages in this range answer 0 and do not reach the default procedure.
        if (message >= WM_USER && message < WM_USER + 0x100)
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace windows
} // namespace platform
