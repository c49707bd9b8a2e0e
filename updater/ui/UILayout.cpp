/*
 * Places the children of stacking, side-by-side and paged containers, and lets the user resize the
 * first two by dragging a strip on one edge. Stacks and rows take two passes: measureChildren
 * totals the fixed extents, then the second pass places each child, gives zero-sized ones a share
 * and reports the needed extent to the scroll bars. During a drag HandleEvent feeds moveSeparator,
 * which keeps the candidate rectangle in m_rcNewPos; the bounds take it on each move or at
 * release, and the parent is asked for a new layout. Pages depend on m_iCurSel, which adding,
 * inserting and removing keep in step.
 */
#include "UILayout.h"

#include "UIAttribute_p.h"
#include "UIControl_p.h"
#include "UIManager.h"
#include "UIRender.h"
#include "UIScrollBar.h"

#include <algorithm>

namespace DuiLib {

using ui::clampHeight;
using ui::clampWidth;
using ui::inside;
using ui::isMouseEvent;
using ui::shown;

namespace {
// The smallest rectangle covering both. An empty rectangle is not skipped: uniting with {0, 0, 0,
// 0} stretches the result to the origin.
RECT unite(const RECT &a, const RECT &b)
{
    return RECT {
        std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
} // namespace

CSeparatedLayoutUI::CSeparatedLayoutUI(bool vertical)
    : m_vertical(vertical)
{
}

// The flag goes with the UIEVENT_SETCURSOR case in HandleEvent, so it is dropped when there is no
// strip to hover or the control is disabled.
UINT CSeparatedLayoutUI::GetBehaviourFlags() const
{
    return IsEnabled() && m_iSepSize != 0 ? UIFLAG_SETCURSOR : 0;
}

void CSeparatedLayoutUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    // The accepted name depends on the axis; the other axis's name falls through to the container
    // like any unknown attribute.
    if (n == (m_vertical ? L"sepheight" : L"sepwidth"))
        SetSeparatorSize(attr::number(value));
    else if (n == L"sepimm")
        SetImmediateDrag(CUIString(value) == L"true");
    else
        CContainerUI::SetAttribute(name, value);
}

void CSeparatedLayoutUI::SetImmediateDrag(bool immediate)
{
    if (m_bImmediately == immediate)
        return;
    // A switch to immediate mode in mid-drag has to undo the after-paint registration here, since
    // the button-up branch removes it only in deferred mode. The test needs the old mode, so it
    // comes before the assignment.
    if ((m_uButtonState & UISTATE_CAPTURED) && !m_bImmediately && m_pManager)
        m_pManager->RemoveAfterPaint(this);
    m_bImmediately = immediate;
}

// The sign of the size picks the edge: positive puts the strip at the bottom or right, negative at
// the top or left. For a vertical layout from 0 to 100, a size of 5 gives 95 to 100 and -5 gives 0
// to 5.
RECT CSeparatedLayoutUI::GetSeparatorRect(bool dragged) const
{
    const RECT b = dragged && (m_uButtonState & UISTATE_CAPTURED) ? RECT(m_rcNewPos) : RECT(m_rcBounds);
    const LONG s = m_iSepSize;
    if (m_vertical) {
        if (s < 0)
            return RECT {b.left, b.top, b.right, std::min(b.top - s, b.bottom)};
        return RECT {b.left, std::max(b.bottom - s, b.top), b.right, b.bottom};
    }
    if (s < 0)
        return RECT {b.left, b.top, b.left - s, b.bottom};
    return RECT {b.right - s, b.top, b.right, b.bottom};
}

void CSeparatedLayoutUI::HandleEvent(UIEvent &event)
{
    // With no strip there is nothing to grab, so every event goes straight to the container.
    // Otherwise the events the strip uses end here and the container does not see them.
    if (m_iSepSize == 0) {
        CContainerUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled() && inside(GetSeparatorRect(false), event.ptMouse)) {
            m_uButtonState |= UISTATE_CAPTURED;
            m_ptLastMouse = event.ptMouse;
            // Starting from the current bounds means a press and release without a move leaves the
            // size as it was.
            m_rcNewPos = m_rcBounds;
            if (!m_bImmediately && m_pManager)
                m_pManager->AddAfterPaint(this);
            return;
        }
        break;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            // In deferred mode this is where the dragged size first reaches the bounds; the parent
            // then moves the neighbours.
            m_rcBounds = m_rcNewPos;
            m_uButtonState &= ~UISTATE_CAPTURED;
            if (!m_bImmediately && m_pManager)
                m_pManager->RemoveAfterPaint(this);
            MarkParentForLayout();
            return;
        }
        break;
    case UIEVENT_MOUSEMOVE:
        if (m_uButtonState & UISTATE_CAPTURED) {
            moveSeparator(event.ptMouse);
            return;
        }
        break;
    case UIEVENT_SETCURSOR:
        if (IsEnabled() && inside(GetSeparatorRect(false), event.ptMouse)) {
            ::SetCursor(LoadCursorW(nullptr, m_vertical ? IDC_SIZENS : IDC_SIZEWE));
            return;
        }
        break;
    default: break;
    }
    CContainerUI::HandleEvent(event);
}

// Moves one edge by the distance since the last event, holds the result within the minimum and
// maximum, then either applies it at once or just repaints the strip.
void CSeparatedLayoutUI::moveSeparator(POINT point)
{
    // The vertical strip is measured against its far edge plus the size, the horizontal one
    // against its far edge less it.
    LONG RECT::*low = m_vertical ? &RECT::top : &RECT::left;
    LONG RECT::*high = m_vertical ? &RECT::bottom : &RECT::right;
    const LONG p = m_vertical ? point.y : point.x;
    const LONG d = p - (m_vertical ? m_ptLastMouse.y : m_ptLastMouse.x);
    const LONG s = m_iSepSize;
    const LONG offset = m_vertical ? s : -s;
    // Stored before the early returns below, so the distance of an ignored move is dropped and not
    // added to the next one.
    m_ptLastMouse = point;
    RECT r = m_rcNewPos;
    const RECT drag = m_rcNewPos;
    LONG RECT::*edge = s >= 0 ? high : low;
    // Once the size has hit a limit the pointer can run ahead of the strip, and these tests hold
    // the edge until it comes back. In a horizontal layout with right edge 200 and size 5, a
    // pointer moving right at 190 is ignored until it reaches 195, and one moving left is ignored
    // while beyond 200.
    if (s >= 0) {
        if ((d > 0 && p < drag.*high + offset) || (d < 0 && p > drag.*high))
            return;
    } else {
        if ((d > 0 && p < drag.*low) || (d < 0 && p > drag.*low + offset))
            return;
    }
    r.*edge += d;

    const auto extent = [&](const RECT &x) { return x.*high - x.*low; };
    const int minimum = m_vertical ? GetMinHeight() : GetMinWidth();
    const int maximum = m_vertical ? GetMaxHeight() : GetMaxWidth();
    const auto setExtent = [&](int size) {
        if (s >= 0)
            r.*high = r.*low + size;
        else
            r.*low = r.*high - size;
    };
    // A step past the limit is cut to it, and a rectangle already at the limit stays put. With a
    // minimum of 100, dragging a width of 110 by -30 gives 100, not 80; a further move inwards
    // returns without a repaint.
    if (extent(r) <= minimum) {
        if (extent(drag) <= minimum)
            return;
        setExtent(minimum);
    }
    if (extent(r) >= maximum) {
        if (extent(drag) >= maximum)
            return;
        setExtent(maximum);
    }

    // Taken before m_rcNewPos changes, so that the strip's old place is repainted too and leaves
    // no trace.
    RECT repaint = GetSeparatorRect(true);
    m_rcNewPos = r;
    // The bounds are overwritten by the next layout, so the new extent is also kept as the fixed
    // size along the axis.
    if (m_vertical)
        m_cyFixed = r.bottom - r.top;
    else
        m_cxFixed = r.right - r.left;
    if (m_bImmediately) {
        m_rcBounds = r;
        MarkParentForLayout();
        return;
    }
    repaint = unite(unite(repaint, GetSeparatorRect(true)), GetSeparatorRect(false));
    if (m_pManager)
        m_pManager->InvalidateArea(repaint);
}

// The three outputs are added to, not reset, so the caller must pass them in as zero. Hidden and
// floating children are left out; the padding of adjustable children counts towards the fixed
// total.
int CSeparatedLayoutUI::measureChildren(SIZE available, int *adjustable, int *fixedTotal, int *counted)
{
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto *child = static_cast<CControlUI *>(m_items[i]);
        if (!child->IsVisible() || child->IsFloat())
            continue;
        const SIZE size = child->MeasureSize(available);
        const RECT pad = child->GetPadding();
        int extent = m_vertical ? size.cy : size.cx;
        if (extent == 0)
            ++*adjustable;
        else
            extent = m_vertical ? clampHeight(child, extent) : clampWidth(child, extent);
        *fixedTotal += extent + (m_vertical ? pad.top + pad.bottom : pad.left + pad.right);
        ++*counted;
    }
    *fixedTotal += (*counted - 1) * m_iChildPadding;
    if (*adjustable == 0)
        return 0;
    // With 300 available, one child fixed at 100, two adjustable and gaps of 10, the fixed total
    // is 120 and the share (300 - 120) / 2 = 90. When the fixed ones overrun the space the share
    // is 0, never negative.
    return std::max(0, int((m_vertical ? available.cy : available.cx) - *fixedTotal) / *adjustable);
}

void CSeparatedLayoutUI::PaintAfterChildren(HDC dc, const RECT &dirty)
{
    CContainerUI::PaintAfterChildren(dc, dirty);
    // Drawn after the container's own painting so the strip lies on top. Immediate mode needs no
    // such marker, as the control itself follows the pointer.
    if ((m_uButtonState & UISTATE_CAPTURED) && !m_bImmediately)
        CUIPainter::FillColor(dc, GetSeparatorRect(true), 0xAA000000);
}

CVerticalLayoutUI::CVerticalLayoutUI()
    : CSeparatedLayoutUI(true)
{
}

const wchar_t *CVerticalLayoutUI::GetTypeName() const
{
    return L"VerticalLayoutUI";
}

// The pointer handed back is a CVerticalLayoutUI turned into void, so the caller must cast it to
// that class. A null or other kind is left to the container.
void *CVerticalLayoutUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"VerticalLayout")
        return this;
    return CContainerUI::QueryKind(kind);
}

void CVerticalLayoutUI::SetBounds(RECT rect)
{
    CControlUI::SetBounds(rect);
    const RECT r = contentRect();
    if (m_items.IsEmpty()) {
        UpdateScrollBars(r, 0, 0);
        return;
    }
    // The scroll bars are updated last because the needed height is known only once the children
    // have been stacked.
    UpdateScrollBars(r, 0, stackChildren(r, availableSize(r)));
}

SIZE CVerticalLayoutUI::availableSize(const RECT &content) const
{
    SIZE available {content.right - content.left, content.bottom - content.top};
    // With content 400 wide and a range of 100, children are laid out over 500; stackChildren then
    // shifts them left by the bar's position.
    if (shown(m_pHorizontalScrollBar))
        available.cx += m_pHorizontalScrollBar->GetRange();
    return available;
}

// The second pass. It measures each child again, now with the height still left, so a child whose
// size depends on the space sees the real remainder.
int CVerticalLayoutUI::stackChildren(const RECT &r, SIZE available, const ChildWidth &childWidth)
{
    int adjustable = 0, fixedTotal = 0, counted = 0;
    const int share = measureChildren(available, &adjustable, &fixedTotal, &counted);

    int y = r.top - (shown(m_pVerticalScrollBar) ? m_pVerticalScrollBar->GetValue() : 0);
    const int x = r.left - (shown(m_pHorizontalScrollBar) ? m_pHorizontalScrollBar->GetValue() : 0);
    int remaining = available.cy;
    int remainingFixed = fixedTotal;
    int needed = 0, adjusted = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto *child = static_cast<CControlUI *>(m_items[i]);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloatingChild(i);
            continue;
        }
        const RECT pad = child->GetPadding();
        remaining -= pad.top;
        const SIZE size = child->MeasureSize(SIZE {available.cx, remaining});
        int height = size.cy;
        if (height == 0) {
            ++adjusted;
            // The last adjustable child takes what is left instead of the share, which absorbs the
            // rounding: 301 split among three without padding or gaps gives 100, 100 and 101.
            // Subtracting remainingFixed keeps room for fixed children that come after it.
            height = adjusted == adjustable ? std::max(0, int(remaining - pad.bottom - remainingFixed)) : share;
            height = clampHeight(child, height);
        } else {
            height = clampHeight(child, height);
            remainingFixed -= height;
        }
        int width;
        // A width from the callback is used as it is; clamping to the child's limits happens only
        // on the other branch.
        if (childWidth) {
            width = childWidth(child, pad);
        } else {
            width = child->GetFixedWidth();
            if (width == 0)
                width = std::max(0, int(available.cx - pad.left - pad.right));
            width = clampWidth(child, width);
        }
        child->SetBounds(RECT {x + pad.left, y + pad.top, x + pad.left + width, y + pad.top + height + pad.bottom});
        y += pad.top + height + pad.bottom + m_iChildPadding;
        needed += pad.top + height + pad.bottom;
        remaining -= height + m_iChildPadding + pad.bottom;
    }
    return needed + (counted - 1) * m_iChildPadding;
}

CHorizontalLayoutUI::CHorizontalLayoutUI()
    : CSeparatedLayoutUI(false)
{
}

const wchar_t *CHorizontalLayoutUI::GetTypeName() const
{
    return L"HorizontalLayoutUI";
}

void *CHorizontalLayoutUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"HorizontalLayout")
        return this;
    return CContainerUI::QueryKind(kind);
}

// The same two passes as stackChildren with the axes swapped: widths are shared out, and the
// needed width goes to the scroll bars.
void CHorizontalLayoutUI::SetBounds(RECT rect)
{
    CControlUI::SetBounds(rect);
    const int count = m_items.GetSize();
    if (count == 0) {
        UpdateScrollBars(RECT {m_rcBounds.left + m_rcInset.left, m_rcBounds.top + m_rcInset.top,
                             m_rcBounds.right - m_rcInset.right, m_rcBounds.bottom - m_rcInset.bottom},
            0, 0);
        return;
    }
    const RECT r = contentRect();
    SIZE available {r.right - r.left, r.bottom - r.top};
    if (shown(m_pHorizontalScrollBar))
        available.cx += m_pHorizontalScrollBar->GetRange();

    int adjustable = 0, fixedTotal = 0, counted = 0;
    const int share = measureChildren(available, &adjustable, &fixedTotal, &counted);

    int x = r.left - (shown(m_pHorizontalScrollBar) ? m_pHorizontalScrollBar->GetValue() : 0);
    int remaining = available.cx;
    int remainingFixed = fixedTotal;
    int needed = 0, adjusted = 0;
    for (int i = 0; i < count; ++i) {
        auto *child = static_cast<CControlUI *>(m_items[i]);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloatingChild(i);
            continue;
        }
        const RECT pad = child->GetPadding();
        remaining -= pad.left;
        const SIZE size = child->MeasureSize(SIZE {remaining, available.cy});
        int width = size.cx;
        if (width == 0) {
            ++adjusted;
            // As in the vertical layout, the last adjustable child gets the remainder less what
            // later fixed children need.
            width = adjusted == adjustable ? std::max(0, int(remaining - pad.right - remainingFixed)) : share;
            width = clampWidth(child, width);
        } else {
            width = clampWidth(child, width);
            remainingFixed -= width;
        }
        // Across the row a child keeps its fixed height, or fills the row less its own padding
        // when that is 0; its measured height is not used.
        int height = child->GetFixedHeight();
        if (height == 0)
            height = std::max(0, int(r.bottom - r.top - pad.top - pad.bottom));
        height = clampHeight(child, height);
        child->SetBounds(
            RECT {x + pad.left, r.top + pad.top, x + pad.left + width + pad.right, r.top + pad.top + height});
        x += pad.left + width + pad.right + m_iChildPadding;
        needed += pad.left + width + pad.right;
        remaining -= width + m_iChildPadding + pad.right;
    }
    needed += (counted - 1) * m_iChildPadding;
    UpdateScrollBars(r, needed, 0);
}

const wchar_t *CTabLayoutUI::GetTypeName() const
{
    return L"TabLayoutUI";
}

void *CTabLayoutUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"TabLayout")
        return this;
    return CContainerUI::QueryKind(kind);
}

bool CTabLayoutUI::AddChild(CControlUI *control)
{
    // The container's own insert at the end, as its add would reach this class's insert.
    if (!CContainerUI::InsertChild(control, m_items.GetSize()))
        return false;
    // The first visible child added while nothing is selected becomes the current page. All others
    // are hidden, whatever their state was, so pages do not show together.
    if (m_iCurSel == -1 && control->IsVisible())
        m_iCurSel = IndexOfChild(control);
    else
        control->SetVisible(false);
    return true;
}

bool CTabLayoutUI::InsertChild(CControlUI *control, int index)
{
    if (!CContainerUI::InsertChild(control, index))
        return false;
    if (m_iCurSel == -1 && control->IsVisible()) {
        m_iCurSel = IndexOfChild(control);
    } else {
        control->SetVisible(false);
        // A page put at or before the current one pushes it along: with page 2 selected, an insert
        // at 1 makes it page 3.
        if (m_iCurSel != -1 && index <= m_iCurSel)
            ++m_iCurSel;
    }
    return true;
}

bool CTabLayoutUI::RemoveChild(CControlUI *control)
{
    if (!control)
        return false;
    // The index has to be read before the removal, as the child can no longer be found afterwards.
    const int index = IndexOfChild(control);
    if (!CContainerUI::RemoveChild(control))
        return false;
    if (index == m_iCurSel) {
        if (GetChildCount() == 0) {
            m_iCurSel = -1;
        } else {
            // When the current page goes, the first remaining one is shown in its place. This
            // bypasses SelectTab, so no "tabselect" is sent.
            m_iCurSel = 0;
            GetChildAt(0)->SetVisible(true);
        }
        MarkParentForLayout();
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAllChildren()
{
    m_iCurSel = -1;
    CContainerUI::RemoveAllChildren();
    MarkParentForLayout();
}

bool CTabLayoutUI::SelectTab(int index)
{
    if (index < 0 || index >= GetChildCount())
        return false;
    // Selecting the current page again succeeds without a layout or a notification.
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    // Set before the loop because SetBounds, called within it, lays out the page that m_iCurSel
    // names.
    m_iCurSel = index;
    for (int i = 0; i < GetChildCount(); ++i) {
        CControlUI *child = GetChildAt(i);
        if (i == index) {
            child->SetVisible(true);
            child->SetFocus();
            SetBounds(m_rcBounds);
        } else {
            child->SetVisible(false);
        }
    }
    MarkParentForLayout();
    if (m_pManager) {
        // The notification comes last, when the pages are already switched, so a handler sees the
        // new state. Without a manager the switch still happens, silently.
        m_pManager->MoveTabFocus(true);
        m_pManager->SendNotification(this, L"tabselect", WPARAM(index), LPARAM(old), false);
    }
    return true;
}

void CTabLayoutUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    // SelectTab refuses an index with no page behind it, so this attribute has no effect when it
    // is set before the pages are added.
    if (name && value && CUIString(name) == L"selectedid")
        SelectTab(attr::number(value));
    CContainerUI::SetAttribute(name, value);
}

void CTabLayoutUI::SetBounds(RECT rect)
{
    CControlUI::SetBounds(rect);
    const int count = m_items.GetSize();
    if (count == 0)
        return;
    RECT r {m_rcBounds.left + m_rcInset.left, m_rcBounds.top + m_rcInset.top, m_rcBounds.right - m_rcInset.right,
        m_rcBounds.bottom - m_rcInset.bottom};
    for (int i = 0; i < count; ++i) {
        auto *child = static_cast<CControlUI *>(m_items[i]);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloatingChild(i);
            continue;
        }
        // Floating children are placed above whether selected or not. Past this test only one
        // child can remain, which is why its padding may be taken off the shared rectangle
        // directly.
        if (i != m_iCurSel)
            continue;
        const RECT pad = child->GetPadding();
        r.left += pad.left;
        r.top += pad.top;
        r.right -= pad.right;
        r.bottom -= pad.bottom;
        const SIZE size = child->MeasureSize(SIZE {r.right - r.left, r.bottom - r.top});
        // A measured size of 0 fills the area; any other is kept, from the top left. Bounds of 400
        // by 300 at the origin with insets of 10 and padding of 5 leave 15, 15, 385, 285, so a
        // page measuring 0 by 200 becomes 370 by 200, before clamping.
        int width = size.cx == 0 ? std::max(0, int(r.right - r.left)) : size.cx;
        width = clampWidth(child, width);
        int height = size.cy == 0 ? std::max(0, int(r.bottom - r.top)) : size.cy;
        height = clampHeight(child, height);
        child->SetBounds(RECT {r.left, r.top, r.left + width, r.top + height});
    }
}

} // namespace DuiLib
