// Small rules controls share: size limits as layouts apply them (first the minimum, then the
// maximum), hit tests, the range of mouse events, scroll bars that take room, and state images
// that are forgotten when they fail to draw.
#pragma once

#include "UIControl.h"
#include "UIManager.h"
#include "UIScrollBar.h"

namespace DuiLib {
namespace ui {

inline int clampHeight(const CControlUI *c, int height)
{
    if (height < c->GetMinHeight())
        height = c->GetMinHeight();
    if (c->GetMaxHeight() < height)
        height = c->GetMaxHeight();
    return height;
}

inline int clampWidth(const CControlUI *c, int width)
{
    if (width < c->GetMinWidth())
        width = c->GetMinWidth();
    if (c->GetMaxWidth() < width)
        width = c->GetMaxWidth();
    return width;
}

// Right and bottom edges are outside.
inline bool inside(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

inline bool isMouseEvent(const UIEvent &event)
{
    return event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST;
}

inline bool shown(const CScrollBarUI *bar)
{
    return bar && bar->IsVisible();
}

// Draws an image description; one that fails is forgotten so that it is not tried again.
inline bool drawOrForget(CControlUI *control, HDC dc, CUIString &description)
{
    if (description.IsEmpty())
        return false;
    if (control->DrawImage(dc, description))
        return true;
    description.Empty();
    return false;
}

// Mouse enter sets and mouse leave clears a control's hot state and repaints it; false when the
// event is neither or the control is disabled.
inline bool followHot(CControlUI &control, UINT &state, const UIEvent &event)
{
    if ((event.Type != UIEVENT_MOUSEENTER && event.Type != UIEVENT_MOUSELEAVE) || !control.IsEnabled())
        return false;
    if (event.Type == UIEVENT_MOUSEENTER)
        state |= UISTATE_HOT;
    else
        state &= ~UISTATE_HOT;
    control.Invalidate();
    return true;
}

} // namespace ui
} // namespace DuiLib
