// The framework's object wrapper around one window: registers its class on demand (its own,
// or one derived from an existing class), creates the window with the object as creation
// parameter and routes every message to HandleMessage; show, modal loop, close, centring.
#pragma once

#include "UIGeometry.h"
#include "WinUser.h"

namespace DuiLib {

class CWindowWnd
{
public:
    CWindowWnd();

    // Null when the class cannot be registered (other than already being there).
    HWND Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y, int width, int height,
        HMENU menu = nullptr);
    HWND Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, const RECT &rect, HMENU menu = nullptr);
    HWND GetWindowHandle() const;

    // SW_HIDE, SW_SHOWNORMAL with focus, SW_SHOWNOACTIVATE without; nothing when the window is gone.
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Shows the window, disables its owner and runs the messages until the window is gone;
    // returns the code given to Close (0 without one). A WM_QUIT ends it and is posted again.
    UINT ShowModal();
    // Posts WM_CLOSE with the code; nothing when the window is gone.
    void Close(UINT code = IDOK);
    // Centres on the owner, or on the work area without one, keeping the window on the work area.
    void CenterWindow();
    void RestoreWindowProc();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LPCWSTR WindowClassName() const = 0;
    // An existing class to derive from; null registers a class of our own.
    virtual LPCWSTR BaseClassName() const;
    virtual UINT ClassStyle() const;
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Once, after the window received WM_NCDESTROY; owners delete or reuse the object here.
    virtual void OnLastMessage(HWND window);

    bool RegisterOwnClass();
    bool RegisterDerivedClass();

    static LRESULT ClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT DerivedClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool derived);

    HWND m_hWnd;
    WNDPROC m_previousProc;
    bool m_subclassed;
};

} // namespace DuiLib
