/*
 * Registers window classes, creates windows and carries each message from the system to the
 * virtual HandleMessage of the object behind the window. Create passes the object along as
 * creation parameter; RouteMessage stores it with the window at WM_NCCREATE and looks it up again
 * for later messages. What HandleMessage does not keep ends in m_previousProc, which is
 * DefWindowProcW or the procedure of the class derived from. m_hWnd is valid from WM_NCCREATE
 * until just before OnLastMessage, which is the last use of the object here.
 */
#include "UIWindow.h"

#include "UIManager.h"

namespace DuiLib {
namespace {
const wchar_t kObjectProperty[] = L"WndX";

// A second window of the same class gets atom 0 and ERROR_CLASS_ALREADY_EXISTS, which counts as
// success. The error code must be read before another system call can change it, so pass the
// registration call directly as the argument.
bool registered(ATOM atom)
{
    return atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
} // namespace

CWindowWnd::CWindowWnd()
    : m_hWnd(nullptr)
    , m_previousProc(DefWindowProcW)
    , m_subclassed(false)
{
}

HWND CWindowWnd::GetWindowHandle() const
{
    return m_hWnd;
}

LPCWSTR CWindowWnd::BaseClassName() const
{
    return nullptr;
}

UINT CWindowWnd::ClassStyle() const
{
    return 0;
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProcW is needed because a procedure obtained from Windows may be a handle rather
    // than a plain function address.
    return CallWindowProcW(m_previousProc, m_hWnd, message, wParam, lParam);
}

void CWindowWnd::OnLastMessage(HWND) { }

HWND CWindowWnd::Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, const RECT &rect, HMENU menu)
{
    // Turns edges into a size: {10, 20, 110, 70} becomes x 10, y 20, width 100, height 50.
    return Create(
        parent, name, style, exStyle, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, menu);
}

HWND CWindowWnd::Create(
    HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y, int width, int height, HMENU menu)
{
    const bool ok = BaseClassName() ? RegisterDerivedClass() : RegisterOwnClass();
    if (!ok)
        return nullptr;
    // RouteMessage has already set m_hWnd during this call, so handlers such as the one for
    // WM_CREATE can use it; the assignment repeats the value, or stores null on failure.
    m_hWnd = CreateWindowExW(exStyle, WindowClassName(), name, style, x, y, width, height, parent, menu,
        CWindowManagerUI::GetModuleInstance(), this);
    return m_hWnd;
}

bool CWindowWnd::RegisterOwnClass()
{
    WNDCLASSW wc {};
    wc.style = ClassStyle();
    wc.lpfnWndProc = ClassWindowProc;
    wc.hInstance = CWindowManagerUI::GetModuleInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = WindowClassName();
    return registered(RegisterClassW(&wc));
}

bool CWindowWnd::RegisterDerivedClass()
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof(WNDCLASSEXW);
    // Tries the system's classes first, then those of this module. The structure found keeps its
    // style, extra bytes and cursor for the new class; only procedure, instance and name are
    // replaced.
    if (!GetClassInfoExW(nullptr, BaseClassName(), &wc)
        && !GetClassInfoExW(CWindowManagerUI::GetModuleInstance(), BaseClassName(), &wc))
        return false;
    // Has to be read before the next line overwrites it. It is kept per object, so this method
    // must run for every window, even when the derived class is already registered.
    m_previousProc = wc.lpfnWndProc;
    wc.lpfnWndProc = DerivedClassWindowProc;
    wc.hInstance = CWindowManagerUI::GetModuleInstance();
    wc.lpszClassName = WindowClassName();
    return registered(RegisterClassExW(&wc));
}

LRESULT CWindowWnd::ClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RouteMessage(window, message, wParam, lParam, false);
}

LRESULT CWindowWnd::DerivedClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RouteMessage(window, message, wParam, lParam, true);
}

// Both procedures, differing only in where the object is kept: the user data for own classes,
// the "WndX" property for derived ones.
LRESULT CWindowWnd::RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool derived)
{
    CWindowWnd *self = nullptr;
    // Messages that arrive before WM_NCCREATE find no stored object and fall through to
    // DefWindowProcW below.
    if (message == WM_NCCREATE) {
        self = static_cast<CWindowWnd *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        if (derived)
            SetPropW(window, kObjectProperty, self);
        else
            SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(self));
        self->m_hWnd = window;
    } else {
        self = derived ? static_cast<CWindowWnd *>(GetPropW(window, kObjectProperty))
                       : reinterpret_cast<CWindowWnd *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // WM_NCDESTROY bypasses HandleMessage. The result is saved first and OnLastMessage comes
        // last, because that call may delete the object; nothing may touch self after it.
        if (message == WM_NCDESTROY && self) {
            const LRESULT result = CallWindowProcW(self->m_previousProc, window, message, wParam, lParam);
            if (!derived)
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            // Must come before m_hWnd is cleared, since RestoreWindowProc does nothing without a
            // live window.
            if (self->m_subclassed)
                self->RestoreWindowProc();
            if (derived)
                SetPropW(window, kObjectProperty, nullptr);
            self->m_hWnd = nullptr;
            self->OnLastMessage(window);
            return result;
        }
    }
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus)
{
    if (!IsWindow(m_hWnd))
        return;
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    // Fetched up front, because the owner can no longer be asked for once the window is gone.
    const HWND owner = GetWindow(m_hWnd, GW_OWNER);
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    EnableWindow(owner, FALSE);
    UINT result = 0;
    MSG msg {};
    bool quit = false;
    while (IsWindow(m_hWnd)) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        // Only a posted WM_CLOSE shows up here; one that is sent goes straight to the window
        // procedure and leaves the result at 0. The owner is enabled before the message is
        // dispatched, so that Windows can activate it when this window is destroyed.
        if (msg.message == WM_CLOSE && msg.hwnd == m_hWnd) {
            result = UINT(msg.wParam);
            EnableWindow(owner, TRUE);
            SetFocus(owner);
        }
        if (!CWindowManagerUI::PreTranslate(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Covers windows that went away without a posted WM_CLOSE.
    EnableWindow(owner, TRUE);
    SetFocus(owner);
    if (quit)
        PostQuitMessage(int(msg.wParam));
    return result;
}

void CWindowWnd::Close(UINT code)
{
    if (!IsWindow(m_hWnd))
        return;
    // Posting returns before the window closes, and puts the code in the queue where ShowModal
    // picks it up.
    PostMessage(WM_CLOSE, WPARAM(code), 0);
}

void CWindowWnd::CenterWindow()
{
    RECT window {};
    GetWindowRect(m_hWnd, &window);
    const HWND owner = GetWindow(m_hWnd, GW_OWNER);
    const HWND reference = owner ? owner : m_hWnd;
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(reference, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    RECT centre = work;
    if (owner)
        GetWindowRect(owner, &centre);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    // With an owner spanning 800 to 1000 and a window 300 wide, x is 900 - 150 = 750. On a work
    // area ending at 1000 the right edge would be 1050, so x is pulled back to 700.
    LONG x = (centre.left + centre.right) / 2 - width / 2;
    LONG y = (centre.top + centre.bottom) / 2 - height / 2;
    if (x < work.left)
        x = work.left;
    else if (x + width > work.right)
        x = work.right - width;
    if (y < work.top)
        y = work.top;
    else if (y + height > work.bottom)
        y = work.bottom - height;
    SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::RestoreWindowProc()
{
    if (!IsWindow(m_hWnd) || !m_subclassed)
        return;
    // Clearing the flag and falling back to DefWindowProcW makes a second call do nothing.
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, LONG_PTR(m_previousProc));
    m_previousProc = DefWindowProcW;
    m_subclassed = false;
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The value returned tells whether the message was queued, not what its handler answered.
    return PostMessageW(m_hWnd, message, wParam, lParam);
}

} // namespace DuiLib
