/*
 * Turns mouse positions into values, and values into a thumb rectangle, for a progress bar that
 * can be dragged. GetThumbRect and valueAt are inverse mappings over the same travel, the bar's
 * length less one thumb: painting and hit tests use the first, moves and releases the second. The
 * captured bit in m_uButtonState ties press, move and release together. A drag changes the value
 * silently; the release or a wheel step sends "valuechanged".
 */
#include "UISlider.h"

#include "UIAttribute_p.h"
#include "UIContainer.h"
#include "UIControl_p.h"
#include "UIManager.h"

namespace DuiLib {

using ui::inside;
using ui::isMouseEvent;
using ui::shown;

const wchar_t *CSliderUI::GetTypeName() const
{
    return L"SliderUI";
}

void *CSliderUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"Slider")
        return this;
    return CProgressUI::QueryKind(kind);
}

UINT CSliderUI::GetBehaviourFlags() const
{
    return IsEnabled() ? UIFLAG_SETCURSOR : 0;
}

void CSliderUI::SetEnabled(bool enabled)
{
    CProgressUI::SetEnabled(enabled);
    // Dropping the state ends a drag in progress, so later moves no longer change the value.
    if (!IsEnabled())
        m_uButtonState = 0;
}

RECT CSliderUI::GetThumbRect() const
{
    const RECT &b = m_rcBounds;
    const int range = GetMaxValue() - GetMinValue();
    const int offset = GetValue() - GetMinValue();
    if (IsHorizontal()) {
        // With bounds 0 to 110, a thumb 10 wide and values 0 to 100, value 50 gives 100 * 50 / 100
        // = 50, so the thumb covers 50 to 60. An empty range would divide by zero, so it pins the
        // thumb to the left end.
        const int left = b.left + (range != 0 ? (b.right - b.left - m_szThumb.cx) * offset / range : 0);
        const int top = (b.top + b.bottom - m_szThumb.cy) / 2;
        return RECT {left, top, left + m_szThumb.cx, top + m_szThumb.cy};
    }
    const int left = (b.left + b.right - m_szThumb.cx) / 2;
    // Measured up from the bottom edge, so the minimum sits at the bottom.
    const int bottom = b.bottom - (range != 0 ? (b.bottom - b.top - m_szThumb.cy) * offset / range : 0);
    return RECT {left, bottom - m_szThumb.cy, left + m_szThumb.cx, bottom};
}

int CSliderUI::valueAt(POINT p) const
{
    const RECT &b = m_rcBounds;
    const int low = GetMinValue(), high = GetMaxValue();
    if (IsHorizontal()) {
        const int w = m_szThumb.cx;
        // Points within half a thumb of an end give that end's value. A bar no longer than its
        // thumb is wholly covered by these two tests, which keeps the divisor below above zero.
        if (p.x >= b.right - w / 2)
            return high;
        if (p.x <= b.left + w / 2)
            return low;
        // Treats the point as the thumb's centre: in a bar from 0 to 110 with a thumb 10 wide and
        // values 0 to 100, x = 55 gives (55 - 5) * 100 / 100 = 50.
        return low + (p.x - b.left - w / 2) * (high - low) / (b.right - b.left - w);
    }
    const int h = m_szThumb.cy;
    if (p.y >= b.bottom - h / 2)
        return low;
    if (p.y <= b.top + h / 2)
        return high;
    return low + (high - low) * (b.bottom - h / 2 - p.y) / (b.bottom - b.top - h);
}

void CSliderUI::HandleEvent(UIEvent &event)
{
    if (!IsMouseEnabled() && event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CProgressUI::HandleEvent(event);
        return;
    }
    const auto changed = [this] {
        if (m_pManager)
            m_pManager->SendNotification(this, L"valuechanged");
    };
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        // A press off the thumb changes nothing yet; its release moves the thumb there.
        if (IsEnabled() && inside(GetThumbRect(), event.ptMouse)) {
            m_uButtonState |= UISTATE_CAPTURED;
            m_nPressValue = GetValue();
        }
        return;
    case UIEVENT_BUTTONUP: {
        // Must be read before the captured bit is cleared.
        const bool dragged = (m_uButtonState & UISTATE_CAPTURED) && GetValue() != m_nPressValue;
        m_uButtonState &= ~UISTATE_CAPTURED;
        const int value = valueAt(event.ptMouse);
        if (value != GetValue() && value >= GetMinValue() && value <= GetMaxValue()) {
            SetValue(value);
            changed();
            Invalidate();
        } else if (dragged) {
            // The drag already moved the value to the release point; it is still news.
            changed();
        }
        return;
    }
    case UIEVENT_CONTEXTMENU: return;
    case UIEVENT_SCROLLWHEEL:
        // Low word 0 steps up and 1 steps down; other codes go on to CControlUI.
        switch (LOWORD(event.wParam)) {
        case 0:
            SetValue(GetValue() + m_nStep);
            changed();
            return;
        case 1:
            SetValue(GetValue() - m_nStep);
            changed();
            return;
        default: break;
        }
        break;
    case UIEVENT_MOUSEMOVE:
        if (m_uButtonState & UISTATE_CAPTURED) {
            SetValue(valueAt(event.ptMouse));
            Invalidate();
            return;
        }
        break;
    case UIEVENT_SETCURSOR:
        if (IsEnabled() && inside(GetThumbRect(), event.ptMouse)) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
        if (ui::followHot(*this, m_uButtonState, event))
            return;
        break;
    default: break;
    }
    CControlUI::HandleEvent(event);
}

void CSliderUI::SetThumbImage(const wchar_t *description)
{
    m_sThumbImage = description;
    Invalidate();
}

void CSliderUI::SetThumbHotImage(const wchar_t *description)
{
    m_sThumbHotImage = description;
    Invalidate();
}

void CSliderUI::SetThumbPushedImage(const wchar_t *description)
{
    m_sThumbPushedImage = description;
    Invalidate();
}

void CSliderUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"thumbimage") {
        SetThumbImage(value);
    } else if (n == L"thumbhotimage") {
        SetThumbHotImage(value);
    } else if (n == L"thumbpushedimage") {
        SetThumbPushedImage(value);
    } else if (n == L"thumbsize") {
        int v[2] = {0, 0};
        attr::numbers(value, v, 2);
        SetThumbSize(SIZE {v[0], v[1]});
    } else if (n == L"step") {
        SetStep(attr::number(value));
    } else {
        CProgressUI::SetAttribute(name, value);
    }
}

bool CSliderUI::drawOrForget(HDC dc, CUIString &description)
{
    if (description.IsEmpty())
        return false;
    if (DrawImage(dc, description, m_sImageModify))
        return true;
    // Forgetting a description that failed to draw spares later paints the attempt until a setter
    // stores a new one.
    description.Empty();
    return false;
}

void CSliderUI::PaintStateImage(HDC dc)
{
    CProgressUI::PaintStateImage(dc);
    const RECT thumb = GetThumbRect();
    // The rectangle is relative to the control's top left corner. Four numbers of at most 11
    // characters make 54 in all, within Format's limit of 63.
    m_sImageModify.Format(L"dest='%d,%d,%d,%d'", int(thumb.left - m_rcBounds.left), int(thumb.top - m_rcBounds.top),
        int(thumb.right - m_rcBounds.left), int(thumb.bottom - m_rcBounds.top));
    if ((m_uButtonState & UISTATE_CAPTURED) && drawOrForget(dc, m_sThumbPushedImage))
        return;
    // A captured thumb without a usable pushed image falls back to the normal one, not the hot
    // one.
    if (!(m_uButtonState & UISTATE_CAPTURED) && (m_uButtonState & UISTATE_HOT) && drawOrForget(dc, m_sThumbHotImage))
        return;
    drawOrForget(dc, m_sThumbImage);
}

} // namespace DuiLib
