// Small control trees built in code for the window manager and painting tests: a control that
// logs its events, a container that places children at their fixed rectangles and searches
// them as containers do, and a window that hands its messages to its manager.
#pragma once

#include "UIControl.h"
#include "UIManager.h"
#include "UIWindow.h"

#include <functional>
#include <vector>

namespace skintest {

using namespace DuiLib;

// Provides a control tree whose layout and hit testing are simple enough to predict in a test.
// SkinWindow hands each message to its manager, which works on a tree of Box containers and
// LoggingControl leaves. Events are recorded before the normal handling runs, and two optional
// callbacks let a test step into event handling and text painting. A tree may be filled before or
// after it gets a manager, but fixed rectangles take effect only when the parent's SetBounds runs.
class LoggingControl : public CControlUI
{
public:
    explicit LoggingControl(const wchar_t *name = L"", UINT flags = 0, const wchar_t *type = L"ControlUI")
        : m_flags(flags)
        , m_type(type)
    {
        SetName(name);
    }
    const wchar_t *GetTypeName() const override { return m_type; }
    UINT GetBehaviourFlags() const override { return m_flags; }
    bool TriggerAction() override
    {
        // The base class decides first, so a refused action is not counted.
        if (!CControlUI::TriggerAction())
            return false;
        ++triggered;
        return true;
    }
    void HandleEvent(UIEvent &event) override
    {
        // Recorded before the callback and the base class run, so the log keeps the event as it
        // arrived even if onEvent alters it.
        events.push_back(event.Type);
        points.push_back(event.ptMouse);
        lastWParam = event.wParam;
        if (onEvent)
            onEvent(event);
        CControlUI::HandleEvent(event);
    }
    void PaintText(HDC dc) override
    {
        if (paintText)
            paintText(dc, m_rcBounds);
    }
    // Places the control at a fixed rectangle inside its parent.
    void Place(int left, int top, int right, int bottom)
    {
        // Place(20, 60, 90, 88) stores origin (20, 60) and size 70 × 28. Nothing moves until the
        // parent box next runs SetBounds.
        m_ptFixed = POINT {left, top};
        m_cxFixed = right - left;
        m_cyFixed = bottom - top;
    }
    int count(int type) const
    {
        int n = 0;
        for (int t : events)
            n += t == type;
        return n;
    }

    std::vector<int> events;
    std::vector<POINT> points;
    WPARAM lastWParam = 0;
    int triggered = 0;
    std::function<void(UIEvent &)> onEvent;
    std::function<void(HDC, const RECT &)> paintText;

private:
    UINT m_flags;
    // Only the pointer is kept, so the text must outlive the control, as a literal does.
    const wchar_t *m_type;
};

class Box : public LoggingControl
{
public:
    explicit Box(const wchar_t *name = L"")
        : LoggingControl(name, 0, L"ContainerUI")
    {
    }
    ~Box() override
    {
        // The box owns what Add was given, so children must be allocated with new and not deleted
        // elsewhere.
        for (CControlUI *child : children)
            delete child;
    }
    template<typename C> C *Add(C *child)
    {
        children.push_back(child);
        // Without a manager yet, the child waits for AttachToManager to reach it along with the
        // box.
        if (m_pManager)
            m_pManager->AttachControlTree(child, this);
        return child;
    }
    void AttachToManager(CWindowManagerUI *manager, CControlUI *parent, bool init) override
    {
        for (CControlUI *child : children)
            child->AttachToManager(manager, this, init);
        CControlUI::AttachToManager(manager, parent, init);
    }
    void SetBounds(RECT rect) override
    {
        CControlUI::SetBounds(rect);
        for (CControlUI *child : children) {
            // Origins are relative to the box: a child at (20, 60) sized 70 × 28 in a box at (100,
            // 50) gets (120, 110, 190, 138).
            const POINT at = child->GetFixedOrigin();
            child->SetBounds(RECT {rect.left + at.x, rect.top + at.y, rect.left + at.x + child->GetFixedWidth(),
                rect.top + at.y + child->GetFixedHeight()});
        }
    }
    CControlUI *SearchControl(UIFindProc finder, void *data, UINT flags) override
    {
        if ((flags & UIFIND_VISIBLE) && !IsVisible())
            return nullptr;
        if ((flags & UIFIND_ENABLED) && !IsEnabled())
            return nullptr;
        // A point outside the box rules out its whole subtree, even a child that sticks out. Right
        // and bottom edges count as outside.
        if (flags & UIFIND_HITTEST) {
            const POINT *p = static_cast<const POINT *>(data);
            if (p->x < m_rcBounds.left || p->x >= m_rcBounds.right || p->y < m_rcBounds.top
                || p->y >= m_rcBounds.bottom)
                return nullptr;
        }
        if (flags & UIFIND_ME_FIRST)
            if (CControlUI *self = CControlUI::SearchControl(finder, data, flags))
                return self;
        const int n = int(children.size());
        for (int i = 0; i < n; ++i) {
            // Paint draws later children over earlier ones, so a top-first search runs from the
            // last child back: 2, 1, 0 for three.
            CControlUI *child = children[(flags & UIFIND_TOP_FIRST) ? n - 1 - i : i];
            if (CControlUI *found = child->SearchControl(finder, data, flags))
                return found;
        }
        return (flags & UIFIND_ME_FIRST) ? nullptr : CControlUI::SearchControl(finder, data, flags);
    }
    void Paint(HDC dc, const RECT &dirty) override
    {
        CControlUI::Paint(dc, dirty);
        for (CControlUI *child : children)
            if (child->IsVisible())
                child->Paint(dc, dirty);
    }

    std::vector<CControlUI *> children;
};

class SkinWindow : public CWindowWnd
{
public:
    CWindowManagerUI manager;

protected:
    LPCWSTR WindowClassName() const override { return L"TestSkinWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Init comes first, so the manager knows its window when it is handed this same WM_CREATE
        // below.
        if (message == WM_CREATE)
            manager.Init(m_hWnd);
        LRESULT result = 0;
        if (manager.HandleWindowMessage(message, wParam, lParam, result))
            return result;
        return CWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

// Runs what is queued for this thread's windows, through the managers' pre-translation.
inline void pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!CWindowManagerUI::PreTranslate(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

inline LPARAM pointParam(int x, int y)
{
    // Each coordinate keeps its low 16 bits, so negatives survive: (5, -1) packs as 0xFFFF0005,
    // and the signed GET_Y_LPARAM reads -1 again.
    return LPARAM(WORD(x)) | (LPARAM(WORD(y)) << 16);
}

} // namespace skintest
