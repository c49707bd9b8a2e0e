// The first steps that the controls placing a native window over themselves (edits, date-time
// controls) share when handling an event.
#pragma once

#include "UIControl_p.h"
#include "UILabel.h"
#include "UIManager.h"

namespace DuiLib {

// Mouse events of a control that does not take the mouse go to its parent (or the label);
// an enabled control shows the I-beam; while its native window is open a resize defers the
// focus back to it and the wheel is dropped. True when the event needs nothing more.
inline bool routeNativeInputEvent(CLabelUI *control, bool windowOpen, UIEvent &event)
{
    if (!control->IsMouseEnabled() && ui::isMouseEvent(event)) {
        if (CControlUI *parent = control->GetParent())
            parent->HandleEvent(event);
        else
            control->CLabelUI::HandleEvent(event);
        return true;
    }
    if (event.Type == UIEVENT_SETCURSOR && control->IsEnabled()) {
        ::SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
        return true;
    }
    if (event.Type == UIEVENT_WINDOWSIZE && windowOpen)
        control->GetWindowManager()->DeferFocus(control);
    return event.Type == UIEVENT_SCROLLWHEEL && windowOpen;
}

} // namespace DuiLib
