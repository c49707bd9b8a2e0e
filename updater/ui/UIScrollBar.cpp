/*
 * Lays out, draws and works a scroll bar, upright or flat. SetBounds derives the button and thumb
 * rectangles from the bounds, range and position, so the setters of range, position and buttons
 * run it again. A press sets state bits and starts a timer; its ticks repeat a step or carry out a
 * drag, for which mouse moves just record the distance. With an owner, steps, focus and unhandled
 * events go to it; without one, the bar moves its own position and sends "scroll". Painting picks
 * images by the same state bits.
 */
#include "UIScrollBar.h"

#include "UIAttribute_p.h"
#include "UIManager.h"
#include "UIRender.h"

#include <algorithm>

namespace DuiLib {

namespace {
// Id by which HandleEvent tells the bar's own ticks from other timers, which it passes on.
constexpr UINT kScrollTimer = 10;

// Rows are indexed by Part and columns by State, since SetAttribute casts the indices straight to
// those enums. The order here and in the enums must stay the same.
const wchar_t *const kImageNames[5][4] = {
    {L"bknormalimage", L"bkhotimage", L"bkpushedimage", L"bkdisabledimage"},
    {L"button1normalimage", L"button1hotimage", L"button1pushedimage", L"button1disabledimage"},
    {L"button2normalimage", L"button2hotimage", L"button2pushedimage", L"button2disabledimage"},
    {L"thumbnormalimage", L"thumbhotimage", L"thumbpushedimage", L"thumbdisabledimage"},
    {L"railnormalimage", L"railhotimage", L"railpushedimage", L"raildisabledimage"},
};
} // namespace

CScrollBarUI::CScrollBarUI()
{
    m_cxFixed = 16;
    m_cyFixed = 0;
}

const wchar_t *CScrollBarUI::GetTypeName() const
{
    return L"ScrollBarUI";
}

void *CScrollBarUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"ScrollBar")
        return this;
    return CControlUI::QueryKind(kind);
}

bool CScrollBarUI::contains(const RECT &rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Turning the bar swaps the default thickness to the other axis, but a size already set there is
// kept: with a height of 0 the bar becomes 16 high, with a height of 12 it stays 12. The layout
// then has to run, as the old bounds no longer fit.
void CScrollBarUI::SetHorizontal(bool horizontal)
{
    if (m_bHorizontal == horizontal)
        return;
    m_bHorizontal = horizontal;
    if (m_bHorizontal) {
        if (m_cyFixed == 0) {
            m_cxFixed = 0;
            m_cyFixed = 16;
        }
    } else if (m_cxFixed == 0) {
        m_cyFixed = 0;
        m_cxFixed = 16;
    }
    if (m_pOwner)
        m_pOwner->MarkForLayout();
    else
        MarkParentForLayout();
}

// A negative range counts as 0. The position is pulled back into the new range before SetBounds,
// because the thumb is placed from both values.
void CScrollBarUI::SetRange(int range)
{
    if (m_nRange == range)
        return;
    m_nRange = std::max(range, 0);
    if (m_nScrollPos > m_nRange)
        m_nScrollPos = m_nRange;
    SetBounds(m_rcBounds);
}

// The position is clamped to 0..range, so the range has to be set first: a value of 50 set while
// the range is 0 becomes 0.
void CScrollBarUI::SetValue(int value)
{
    if (m_nScrollPos == value)
        return;
    m_nScrollPos = std::min(std::max(value, 0), m_nRange);
    SetBounds(m_rcBounds);
}

void CScrollBarUI::SetShowButton1(bool show)
{
    m_bShowButton1 = show;
    SetBounds(m_rcBounds);
}

void CScrollBarUI::SetShowButton2(bool show)
{
    m_bShowButton2 = show;
    SetBounds(m_rcBounds);
}

void CScrollBarUI::SetImage(Part part, State state, const wchar_t *description)
{
    m_images[part][state] = description;
    Invalidate();
}

// Changes just the flags; it asks for neither a layout nor a repaint.
void CScrollBarUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    m_bVisible = visible;
    m_bFocused = false;
}

// Disabling drops the hot, pushed and captured bits at once. The disabled bit itself is brought up
// to date by the paint methods.
void CScrollBarUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    if (!IsEnabled())
        m_uButton1State = m_uButton2State = m_uThumbState = 0;
}

void CScrollBarUI::SetFocus()
{
    if (m_pOwner)
        m_pOwner->SetFocus();
    else
        CControlUI::SetFocus();
}

// Also serves as the recalculation step: setters call it with the unchanged bounds to place the
// thumb anew. The base class has to store the rectangle first, since everything below reads
// m_rcBounds.
void CScrollBarUI::SetBounds(RECT rect)
{
    CControlUI::SetBounds(rect);
    const CUIRect &b = m_rcBounds;
    const int length = m_bHorizontal ? b.GetWidth() : b.GetHeight();
    const int thick = m_bHorizontal ? m_cyFixed : m_cxFixed;
    int track = length;
    if (m_bShowButton1)
        track -= thick;
    if (m_bShowButton2)
        track -= thick;
    // Hidden buttons are empty rectangles at the bar's start corner and its far corner.
    const RECT hidden1 {b.left, b.top, b.left, b.top};
    const RECT hidden2
        = m_bHorizontal ? RECT {b.right, b.top, b.right, b.top} : RECT {b.left, b.bottom, b.left, b.bottom};
    // When the buttons leave no more than one thickness of track, they may shrink to half the bar
    // so that they don't overlap. With thickness 16 and length 24, the track is -8 and each button
    // gets 12.
    const int extent = thick >= track ? std::min(length / 2, thick) : thick;
    if (m_bHorizontal) {
        m_rcButton1 = m_bShowButton1 ? RECT {b.left, b.top, b.left + extent, b.top + thick} : hidden1;
        m_rcButton2 = m_bShowButton2 ? RECT {b.right - extent, b.top, b.right, b.top + thick} : hidden2;
    } else {
        m_rcButton1 = m_bShowButton1 ? RECT {b.left, b.top, b.left + thick, b.top + extent} : hidden1;
        m_rcButton2 = m_bShowButton2 ? RECT {b.left, b.bottom - extent, b.left + thick, b.bottom} : hidden2;
    }
    // No room for a thumb: it is emptied, and PaintThumb and PaintRail then draw nothing.
    if (thick >= track) {
        m_rcThumb.Empty();
        return;
    }
    const int start = m_bHorizontal ? m_rcButton1.right : m_rcButton1.bottom;
    const int end = m_bHorizontal ? m_rcButton2.left : m_rcButton2.top;
    // With a range of 0 there is nothing to scroll, so the thumb fills the track. This also keeps
    // the division by the range below from being reached.
    int thumbStart = start;
    int thumbLength = end - start;
    if (m_nRange > 0) {
        // The thumb takes the share of the track that the visible length has of the whole content,
        // but at least one thickness. With length 200, two buttons of 16 and range 300, the track
        // is 168 and the thumb 200 * 168 / 500 = 67. At position 150 it starts (168 - 67) * 150 /
        // 300 = 50 past the first button, at 66.
        thumbLength = std::max(length * track / (length + m_nRange), thick);
        thumbStart = (track - thumbLength) * m_nScrollPos / m_nRange + start;
        if (thumbStart + thumbLength > end)
            thumbStart = end - thumbLength;
    }
    if (m_bHorizontal)
        m_rcThumb = RECT {thumbStart, b.top, thumbStart + thumbLength, b.top + thick};
    else
        m_rcThumb = RECT {b.left, thumbStart, b.left + thick, thumbStart + thumbLength};
}

// With an owner the bar leaves its own position alone here and asks the owner to scroll.
void CScrollBarUI::lineStep(bool forward)
{
    if (m_pOwner) {
        if (m_bHorizontal)
            forward ? m_pOwner->ScrollLineRight() : m_pOwner->ScrollLineLeft();
        else
            forward ? m_pOwner->ScrollLineDown() : m_pOwner->ScrollLineUp();
    } else {
        SetValue(m_nScrollPos + (forward ? m_nLineSize : -m_nLineSize));
    }
}

void CScrollBarUI::pageStep(bool forward)
{
    if (m_pOwner) {
        if (m_bHorizontal)
            forward ? m_pOwner->ScrollPageRight() : m_pOwner->ScrollPageLeft();
        else
            forward ? m_pOwner->ScrollPageDown() : m_pOwner->ScrollPageUp();
    } else {
        // Without an owner, a page is the length of the bar itself.
        const int page = m_bHorizontal ? m_rcBounds.GetWidth() : m_rcBounds.GetHeight();
        SetValue(m_nScrollPos + (forward ? page : -page));
    }
}

// Does nothing when the point is level with the thumb, which is what ends the repeated paging once
// the thumb has reached the cursor.
void CScrollBarUI::pageTowards(POINT point)
{
    const int at = m_bHorizontal ? point.x : point.y;
    const int thumbStart = m_bHorizontal ? m_rcThumb.left : m_rcThumb.top;
    const int thumbEnd = m_bHorizontal ? m_rcThumb.right : m_rcThumb.bottom;
    if (at < thumbStart)
        pageStep(false);
    else if (at > thumbEnd)
        pageStep(true);
}

// An owner is scrolled directly, so the notification is sent just for a bar standing on its own.
void CScrollBarUI::notifyScroll()
{
    if (!m_pOwner && m_pManager)
        m_pManager->SendNotification(this, L"scroll");
}

// Presses, ticks and releases work as one sequence. A press acts once and starts the timer, ticks
// go on from the state bits it left, and the release clears them and stops the timer. A break from
// the switch hands the event to the owner or the base class, while a return ends it here.
void CScrollBarUI::HandleEvent(UIEvent &event)
{
    auto passOn = [this, &event]() {
        if (m_pOwner)
            m_pOwner->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
    };
    if (!IsMouseEnabled() && event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST) {
        passOn();
        return;
    }
    const int thick = m_bHorizontal ? m_cyFixed : m_cxFixed;
    const int length = m_bHorizontal ? m_rcBounds.GetWidth() : m_rcBounds.GetHeight();
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
    case UIEVENT_CONTEXTMENU: return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (!IsEnabled())
            break;
        m_nLastScrollOffset = 0;
        m_nScrollRepeatDelay = 0;
        if (m_pManager)
            m_pManager->StartTimer(this, kScrollTimer, 50);
        if (contains(m_rcButton1, event.ptMouse)) {
            m_uButton1State |= UISTATE_PUSHED;
            lineStep(false);
        } else if (contains(m_rcButton2, event.ptMouse)) {
            m_uButton2State |= UISTATE_PUSHED;
            lineStep(true);
        } else if (contains(m_rcThumb, event.ptMouse)) {
            m_uThumbState |= UISTATE_CAPTURED | UISTATE_PUSHED;
            // The drag is measured from this point and this position, not from the previous move,
            // so rounding errors don't add up.
            m_ptLastMouse = event.ptMouse;
            m_nLastScrollPos = m_nScrollPos;
        } else {
            pageTowards(event.ptMouse);
        }
        notifyScroll();
        return;
    case UIEVENT_BUTTONUP:
        m_nLastScrollOffset = 0;
        m_nScrollRepeatDelay = 0;
        if (m_pManager)
            m_pManager->StopTimer(this, kScrollTimer);
        // A press on the bare track sets no state bit, so its release changes nothing visible and
        // returns without a repaint.
        if (m_uThumbState & UISTATE_CAPTURED)
            m_uThumbState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
        else if (m_uButton1State & UISTATE_PUSHED)
            m_uButton1State &= ~UISTATE_PUSHED;
        else if (m_uButton2State & UISTATE_PUSHED)
            m_uButton2State &= ~UISTATE_PUSHED;
        else
            return;
        Invalidate();
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_uThumbState & UISTATE_CAPTURED) {
            // The free way of the thumb, which maps to the whole range. With length 200, thickness
            // 16, a thumb of 67 and range 300, it is 101, so a pull of 50 pixels gives 50 * 300 /
            // 101 = 148. The next tick applies the offset, which limits scrolling to once per tick
            // however many moves arrive.
            const int track = length - 2 * thick - (m_bHorizontal ? m_rcThumb.GetWidth() : m_rcThumb.GetHeight());
            if (track != 0) {
                const int moved = m_bHorizontal ? event.ptMouse.x - m_ptLastMouse.x : event.ptMouse.y - m_ptLastMouse.y;
                m_nLastScrollOffset = moved * m_nRange / track;
            }
        } else {
            if ((m_uThumbState & UISTATE_HOT) && !contains(m_rcThumb, event.ptMouse)) {
                m_uThumbState &= ~UISTATE_HOT;
                Invalidate();
            }
            if (IsEnabled() && contains(m_rcThumb, event.ptMouse) && !(m_uThumbState & UISTATE_HOT)) {
                m_uThumbState |= UISTATE_HOT;
                Invalidate();
            }
        }
        return;
    case UIEVENT_TIMER:
        if (event.wParam != kScrollTimer) {
            passOn();
            return;
        }
        ++m_nScrollRepeatDelay;
        if (m_uThumbState & UISTATE_CAPTURED) {
            const int value = m_nLastScrollPos + m_nLastScrollOffset;
            if (m_pOwner) {
                // Just the bar's own axis is replaced, so the owner's offset on the other axis
                // survives the drag.
                SIZE offset = m_pOwner->GetScrollOffset();
                (m_bHorizontal ? offset.cx : offset.cy) = value;
                m_pOwner->SetScrollOffset(offset);
            } else {
                SetValue(value);
            }
            Invalidate();
        } else {
            // The first five ticks are skipped, so a short click makes a single step and repeating
            // begins with the sixth tick. A drag doesn't wait for this.
            if (m_nScrollRepeatDelay <= 5)
                return;
            if (m_uButton1State & UISTATE_PUSHED) {
                lineStep(false);
            } else if (m_uButton2State & UISTATE_PUSHED) {
                lineStep(true);
            } else {
                // The bar was pressed on its track. The current cursor is read afresh, so paging
                // follows a mouse that moved since the press, and it is converted to client
                // coordinates to compare with the thumb.
                POINT cursor {0, 0};
                GetCursorPos(&cursor);
                if (m_pManager)
                    ScreenToClient(m_pManager->PaintWindow(), &cursor);
                pageTowards(cursor);
            }
        }
        notifyScroll();
        return;
    case UIEVENT_MOUSEENTER:
        if (!IsEnabled())
            break;
        // Both buttons turn hot wherever the pointer enters the bar, whereas the thumb does so
        // just when the pointer is over it.
        m_uButton1State |= UISTATE_HOT;
        m_uButton2State |= UISTATE_HOT;
        if (contains(m_rcThumb, event.ptMouse))
            m_uThumbState |= UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        if (!IsEnabled())
            break;
        m_uButton1State &= ~UISTATE_HOT;
        m_uButton2State &= ~UISTATE_HOT;
        m_uThumbState &= ~UISTATE_HOT;
        Invalidate();
        return;
    default: break;
    }
    passOn();
}

void CScrollBarUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    // Image names are looked up first, then the bar's own settings, and the rest goes to the base
    // class. Attributes take effect as they arrive, so "range" has to come before "value".
    const CUIString n(name);
    for (int part = 0; part < 5; ++part)
        for (int state = 0; state < 4; ++state)
            if (n == kImageNames[part][state]) {
                SetImage(Part(part), State(state), value);
                return;
            }
    if (n == L"hor")
        SetHorizontal(attr::isTrue(value));
    else if (n == L"linesize")
        SetLineSize(attr::number(value));
    else if (n == L"range")
        SetRange(attr::number(value));
    else if (n == L"value")
        SetValue(attr::number(value));
    else if (n == L"showbutton1")
        SetShowButton1(attr::isTrue(value));
    else if (n == L"showbutton2")
        SetShowButton2(attr::isTrue(value));
    else
        CControlUI::SetAttribute(name, value);
}

void CScrollBarUI::Paint(HDC dc, const RECT &dirty)
{
    const RECT paint {std::max(dirty.left, m_rcBounds.left), std::max(dirty.top, m_rcBounds.top),
        std::min(dirty.right, m_rcBounds.right), std::min(dirty.bottom, m_rcBounds.bottom)};
    if (paint.left >= paint.right || paint.top >= paint.bottom)
        return;
    // The parts are painted from back to front; the rail mark comes last because it lies on the
    // thumb.
    m_rcPaint = paint;
    PaintBack(dc);
    PaintButton1(dc);
    PaintButton2(dc);
    PaintThumb(dc);
    PaintRail(dc);
}

// Draws one part and returns whether an image was drawn, so that callers can fall back to a frame.
// With the modifier, the target is given relative to the bar: for a bar at 100,20 a part at
// 100,36,116,103 becomes dest='0,16,16,83'.
bool CScrollBarUI::paintPart(HDC dc, Part part, UINT state, const RECT &rect, bool modifier)
{
    if (modifier)
        m_sImageModify.Format(L"dest='%d,%d,%d,%d'", rect.left - m_rcBounds.left, rect.top - m_rcBounds.top,
            rect.right - m_rcBounds.left, rect.bottom - m_rcBounds.top);
    const wchar_t *mod = modifier ? m_sImageModify.GetData() : nullptr;
    auto tryImage = [&](State s) {
        CUIString &image = m_images[part][s];
        if (image.IsEmpty())
            return false;
        if (DrawImage(dc, image, mod))
            return true;
        // An image that can't be drawn is forgotten, so later paints don't try it again until it
        // is set anew.
        image.Empty();
        return false;
    };
    // Disabled outranks pushed, and pushed outranks hot. A state without a usable image falls back
    // to the normal one.
    const State preferred = (state & UISTATE_DISABLED) ? Disabled
        : (state & UISTATE_PUSHED)                     ? Pushed
        : (state & UISTATE_HOT)                        ? Hot
                                                       : Normal;
    if (preferred != Normal && tryImage(preferred))
        return true;
    return tryImage(Normal);
}

void CScrollBarUI::PaintBack(HDC dc)
{
    if (IsEnabled())
        m_uThumbState &= ~UISTATE_DISABLED;
    else
        m_uThumbState |= UISTATE_DISABLED;
    // The background has no state of its own and follows the thumb's, so it changes its look with
    // the thumb.
    paintPart(dc, Back, m_uThumbState, m_rcBounds, false);
}

namespace {
// Arrow buttons and the thumb without images still show where they are.
void fallbackFrame(HDC dc, const RECT &rect)
{
    CUIPainter::DrawFrame(dc, rect, 2, 0x85E4FF);
}
} // namespace

void CScrollBarUI::PaintButton1(HDC dc)
{
    if (!m_bShowButton1)
        return;
    if (IsEnabled())
        m_uButton1State &= ~UISTATE_DISABLED;
    else
        m_uButton1State |= UISTATE_DISABLED;
    if (!paintPart(dc, Button1, m_uButton1State, m_rcButton1, true))
        fallbackFrame(dc, m_rcButton1);
}

void CScrollBarUI::PaintButton2(HDC dc)
{
    if (!m_bShowButton2)
        return;
    if (IsEnabled())
        m_uButton2State &= ~UISTATE_DISABLED;
    else
        m_uButton2State |= UISTATE_DISABLED;
    if (!paintPart(dc, Button2, m_uButton2State, m_rcButton2, true))
        fallbackFrame(dc, m_rcButton2);
}

void CScrollBarUI::PaintThumb(HDC dc)
{
    if (m_rcThumb.IsNull())
        return;
    if (IsEnabled())
        m_uThumbState &= ~UISTATE_DISABLED;
    else
        m_uThumbState |= UISTATE_DISABLED;
    if (!paintPart(dc, Thumb, m_uThumbState, m_rcThumb, true))
        fallbackFrame(dc, m_rcThumb);
}

void CScrollBarUI::PaintRail(HDC dc)
{
    if (m_rcThumb.IsNull())
        return;
    // The mark is as long as the bar is thick and centred on the thumb: a thumb from 66 to 133
    // with thickness 16 puts it at 99 - 8 = 91 to 107.
    const int thick = m_bHorizontal ? m_cyFixed : m_cxFixed;
    RECT mark;
    if (m_bHorizontal) {
        mark.left = (m_rcThumb.left + m_rcThumb.right) / 2 - thick / 2;
        mark.right = mark.left + thick;
        mark.top = m_rcThumb.top;
        mark.bottom = m_rcThumb.bottom;
    } else {
        mark.left = m_rcThumb.left;
        mark.right = m_rcThumb.right;
        mark.top = (m_rcThumb.top + m_rcThumb.bottom) / 2 - thick / 2;
        mark.bottom = mark.top + thick;
    }
    // The result is ignored: without an image the mark is left out, and no frame takes its place.
    paintPart(dc, Rail, m_uThumbState, mark, true);
}

} // namespace DuiLib
