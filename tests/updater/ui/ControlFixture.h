// One skin control placed in a painted 300 × 200 window, with a listener that keeps the
// notifications the control sends, and a pixel counter for what it paints.
#pragma once

#include "DrawFixture.h"
#include "SkinFixture.h"
#include "WinGdi.h"

#include <QColor>
#include <QRect>
#include <QtGlobal>

#include <string>
#include <vector>

namespace skintest {

struct Listener : INotifyUI
{
    std::vector<std::wstring> types;
    std::vector<WPARAM> wParams;
    std::vector<LPARAM> lParams;
    // The window's own start-up notifications are left out.
    void Notify(UINotify &msg) override
    {
        if (msg.sType == L"windowinit" || msg.sType == L"setfocus" || msg.sType == L"killfocus")
            return;
        types.push_back(msg.sType.GetData());
        wParams.push_back(msg.wParam);
        lParams.push_back(msg.lParam);
    }
};

// A window of 300 × 200 whose root box holds one control at the given rectangle, painted once.
template<typename C> struct Fixture
{
    SkinWindow window;
    Box *root = new Box(L"root");
    C *control;
    Listener listener;

    explicit Fixture(RECT at = RECT {0, 0, 100, 30})
    {
        window.Create(nullptr, L"label", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
        window.manager.AddNotifyListener(&listener);
        control = root->Add(new C);
        control->SetFixedOrigin(at.left, at.top);
        control->SetFixedWidth(at.right - at.left);
        control->SetFixedHeight(at.bottom - at.top);
        window.manager.SetRootControl(root);
        UpdateWindow(hwnd());
        ValidateRect(hwnd(), nullptr);
    }
    ~Fixture() { DestroyWindow(hwnd()); }
    CWindowManagerUI &m() { return window.manager; }
    HWND hwnd() { return window.GetWindowHandle(); }
    bool repaintAsked()
    {
        RECT r {};
        return GetUpdateRect(hwnd(), &r, FALSE);
    }
    void send(UINT message, int x, int y)
    {
        LRESULT result = 0;
        m().HandleWindowMessage(message, 0, pointParam(x, y), result);
    }
};

// Hands a control one event, as the window manager would after finding it under the mouse.
inline void deliver(CControlUI *control, int type, int x = 0, int y = 0, wchar_t key = 0, WPARAM wParam = 0)
{
    UIEvent e;
    e.Type = type;
    e.ptMouse = POINT {x, y};
    e.chKey = key;
    e.wParam = wParam;
    control->HandleEvent(e);
}

// A rectangle of the layer as Qt's, for comparisons that print readably.
inline QRect rect(const RECT &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Counts pixels whose colour is near `colour` inside a rectangle.
inline int countNear(const Canvas &c, const RECT &r, QRgb colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QRgb p = c.at(x, y);
            n += qAbs(qRed(p) - qRed(colour)) < 40 && qAbs(qGreen(p) - qGreen(colour)) < 40
                && qAbs(qBlue(p) - qBlue(colour)) < 40;
        }
    return n;
}

} // namespace skintest
