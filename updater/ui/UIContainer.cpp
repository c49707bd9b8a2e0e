/*
 * Keeps an ordered array of child controls and carries layout, visibility, scrolling, searches and
 * painting down to them. Changes to the array or the metrics mark the control for layout, and
 * SetBounds then places the visible children. The scroll bars live outside the array and hold the
 * scroll state: SetScrollOffset moves a bar first and then shifts the children by the change the
 * bar shows. A derived layout reports the height it needs to UpdateScrollBars, which may call
 * SetBounds again from inside that layout, with m_bScrollProcess guarding the pass that follows
 * showing the bar.
 */
#include "UIContainer.h"

#include "UIAttribute_p.h"
#include "UIManager.h"
#include "UIRender.h"
#include "UIScrollBar.h"

#include <algorithm>
#include <cstdlib>

namespace DuiLib {

namespace {
// Rectangles that don't meet give an inverted result, so callers must test for it: spans 0 to 10
// and 20 to 30 give left 20 and right 10.
RECT intersect(const RECT &a, const RECT &b)
{
    return RECT {
        std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// A missing bar and a hidden one count alike: neither takes space nor adds to the offset.
bool shown(const CScrollBarUI *bar)
{
    return bar && bar->IsVisible();
}
} // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    // Children go at once when the container goes, whatever the deferred setting.
    m_bDelayedDestroy = false;
    // With m_bAutoDestroy off this only empties the array, and the children outlive the container.
    RemoveAllChildren();
    // The bars are not in m_items, so they have to be deleted separately.
    delete m_pVerticalScrollBar;
    delete m_pHorizontalScrollBar;
}

const wchar_t *CContainerUI::GetTypeName() const
{
    return L"ContainerUI";
}

// The result is a void pointer and IContainerUI is a second base with its own address, so a caller
// must cast back to exactly the type that belongs to the name it asked for.
void *CContainerUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"IContainer")
        return static_cast<IContainerUI *>(this);
    if (kind && CUIString(kind) == L"Container")
        return this;
    return CControlUI::QueryKind(kind);
}

CControlUI *CContainerUI::GetChildAt(int index) const
{
    if (index < 0 || index >= m_items.GetSize())
        return nullptr;
    return static_cast<CControlUI *>(m_items[index]);
}

int CContainerUI::IndexOfChild(CControlUI *control) const
{
    return control ? m_items.Find(control) : -1;
}

// The index counts positions after the control has been taken out: moving A to 2 in A, B, C gives
// B, C, A. The child is neither deleted nor attached again.
bool CContainerUI::MoveChildTo(CControlUI *control, int index)
{
    const int old = control ? m_items.Find(control) : -1;
    if (old < 0)
        return false;
    MarkForLayout();
    m_items.Remove(old);
    return m_items.InsertAt(index, control);
}

int CContainerUI::GetChildCount() const
{
    return m_items.GetSize();
}

bool CContainerUI::AddChild(CControlUI *control)
{
    return InsertChild(control, m_items.GetSize());
}

bool CContainerUI::InsertChild(CControlUI *control, int index)
{
    if (!control)
        return false;
    // A container without a manager skips this; its children get one later, when AttachToManager
    // runs over the array.
    if (m_pManager)
        m_pManager->AttachControlTree(control, this);
    // A hidden container passes its hidden state to the new child instead of asking for a layout.
    if (IsVisible())
        MarkForLayout();
    else
        control->SetInheritedVisible(false);
    return m_items.InsertAt(index, control);
}

// Deferral needs a manager to hold the child, so without one the child is deleted at once even
// when deferred delete is on.
void CContainerUI::deleteChild(CControlUI *child)
{
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->ScheduleDelete(child);
    else
        delete child;
}

bool CContainerUI::RemoveChild(CControlUI *control)
{
    const int index = control ? m_items.Find(control) : -1;
    if (index < 0)
        return false;
    MarkForLayout();
    // The index was found beforehand and the slot is removed by it, so the pointer is not needed
    // again after the delete. With m_bAutoDestroy off, the child stays alive and is the caller's
    // to delete.
    if (m_bAutoDestroy)
        deleteChild(control);
    return m_items.Remove(index);
}

bool CContainerUI::RemoveChildAt(int index)
{
    CControlUI *child = childAt(index);
    return child ? RemoveChild(child) : false;
}

void CContainerUI::RemoveAllChildren()
{
    if (m_bAutoDestroy) {
        for (int i = 0; i < m_items.GetSize(); ++i)
            deleteChild(static_cast<CControlUI *>(m_items[i]));
    }
    m_items.Empty();
    MarkForLayout();
}

RECT CContainerUI::GetInset() const
{
    return m_rcInset;
}

void CContainerUI::SetInset(RECT inset)
{
    m_rcInset = inset;
    MarkForLayout();
}

int CContainerUI::GetChildPadding() const
{
    return m_iChildPadding;
}

void CContainerUI::SetChildPadding(int padding)
{
    m_iChildPadding = padding;
    MarkForLayout();
}

bool CContainerUI::IsDeleteOnRemove() const
{
    return m_bAutoDestroy;
}

void CContainerUI::SetDeleteOnRemove(bool on)
{
    m_bAutoDestroy = on;
}

bool CContainerUI::IsDeferredDelete() const
{
    return m_bDelayedDestroy;
}

void CContainerUI::SetDeferredDelete(bool on)
{
    m_bDelayedDestroy = on;
}

bool CContainerUI::IsChildHitTestEnabled() const
{
    return m_bMouseChildEnabled;
}

void CContainerUI::SetChildHitTestEnabled(bool on)
{
    m_bMouseChildEnabled = on;
}

// The index is clamped first, so -1 starts at item 0. A backward search that finds nothing turns
// round and searches forward from 0: with items 0 and 1 disabled and 2 enabled, going back from 1
// returns 2. A forward search does not turn round.
int CContainerUI::FindSelectableItem(int index, bool forward) const
{
    // Through the virtual accessors: a list answers for the items of its body.
    const int count = GetChildCount();
    if (count == 0)
        return -1;
    index = std::clamp(index, 0, count - 1);
    auto qualifies = [this](int i) {
        CControlUI *child = GetChildAt(i);
        return child->QueryKind(L"ListItem") && child->IsVisible() && child->IsEnabled();
    };
    if (forward) {
        for (int i = index; i < count; ++i)
            if (qualifies(i))
                return i;
        return -1;
    }
    for (int i = index; i >= 0; --i)
        if (qualifies(i))
            return i;
    return FindSelectableItem(0, true);
}

SIZE CContainerUI::GetScrollOffset() const
{
    return SIZE {shown(m_pHorizontalScrollBar) ? m_pHorizontalScrollBar->GetValue() : 0,
        shown(m_pVerticalScrollBar) ? m_pVerticalScrollBar->GetValue() : 0};
}

SIZE CContainerUI::GetScrollLimit() const
{
    return SIZE {shown(m_pHorizontalScrollBar) ? m_pHorizontalScrollBar->GetRange() : 0,
        shown(m_pVerticalScrollBar) ? m_pVerticalScrollBar->GetRange() : 0};
}

// The shift is the difference in the bar's value before and after, not the requested offset. If a
// bar at 40 is asked for 100 but holds 90, the children move up by 50 and stay in step with it.
void CContainerUI::SetScrollOffset(SIZE offset)
{
    int dy = 0;
    if (shown(m_pVerticalScrollBar)) {
        const int old = m_pVerticalScrollBar->GetValue();
        m_pVerticalScrollBar->SetValue(offset.cy);
        dy = m_pVerticalScrollBar->GetValue() - old;
    }
    int dx = 0;
    if (shown(m_pHorizontalScrollBar)) {
        const int old = m_pHorizontalScrollBar->GetValue();
        m_pHorizontalScrollBar->SetValue(offset.cx);
        dx = m_pHorizontalScrollBar->GetValue() - old;
    }
    if (dx == 0 && dy == 0)
        return;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI *child = childAt(i);
        // Floating children are placed against the container's bounds, so scrolling leaves them
        // where they are.
        if (!child->IsVisible() || child->IsFloat())
            continue;
        CUIRect r = child->GetBounds();
        r.Offset(-dx, -dy);
        child->SetBounds(r);
    }
    Invalidate();
}

namespace {
// One vertical line step is the default font's height plus 8: a height of 16 gives 24.
int lineHeight(CWindowManagerUI *manager)
{
    return manager ? manager->DefaultFontInfo()->tm.tmHeight + 8 : 8;
}
} // namespace

void CContainerUI::ScrollLineUp()
{
    SIZE o = GetScrollOffset();
    // This can go below 0; SetScrollOffset hands it to the bar and moves the children only by what
    // the bar's value really changed.
    o.cy -= lineHeight(m_pManager);
    SetScrollOffset(o);
}

void CContainerUI::ScrollLineDown()
{
    SIZE o = GetScrollOffset();
    o.cy += lineHeight(m_pManager);
    SetScrollOffset(o);
}

void CContainerUI::ScrollPageUp()
{
    SIZE o = GetScrollOffset();
    // A page is the visible height without the insets and the horizontal bar: 200 high with insets
    // of 10 and 10 and a bar of 16 gives 164.
    int page = GetHeight() - m_rcInset.top - m_rcInset.bottom;
    if (shown(m_pHorizontalScrollBar))
        page -= m_pHorizontalScrollBar->GetFixedHeight();
    o.cy -= page;
    SetScrollOffset(o);
}

void CContainerUI::ScrollPageDown()
{
    SIZE o = GetScrollOffset();
    int page = GetHeight() - m_rcInset.top - m_rcInset.bottom;
    if (shown(m_pHorizontalScrollBar))
        page -= m_pHorizontalScrollBar->GetFixedHeight();
    o.cy += page;
    SetScrollOffset(o);
}

void CContainerUI::ScrollToTop()
{
    SIZE o = GetScrollOffset();
    o.cy = 0;
    SetScrollOffset(o);
}

void CContainerUI::ScrollToBottom()
{
    SIZE o = GetScrollOffset();
    // The limit is the bar's range, or 0 while the bar is hidden.
    o.cy = GetScrollLimit().cy;
    SetScrollOffset(o);
}

void CContainerUI::ScrollLineLeft()
{
    SIZE o = GetScrollOffset();
    // Horizontal line steps are a fixed 8, independent of the font.
    o.cx -= 8;
    SetScrollOffset(o);
}

void CContainerUI::ScrollLineRight()
{
    SIZE o = GetScrollOffset();
    o.cx += 8;
    SetScrollOffset(o);
}

void CContainerUI::ScrollPageLeft()
{
    SIZE o = GetScrollOffset();
    // The horizontal page mirrors the vertical one: the width without the side insets and the
    // visible vertical bar.
    int page = GetWidth() - m_rcInset.left - m_rcInset.right;
    if (shown(m_pVerticalScrollBar))
        page -= m_pVerticalScrollBar->GetFixedWidth();
    o.cx -= page;
    SetScrollOffset(o);
}

void CContainerUI::ScrollPageRight()
{
    SIZE o = GetScrollOffset();
    int page = GetWidth() - m_rcInset.left - m_rcInset.right;
    if (shown(m_pVerticalScrollBar))
        page -= m_pVerticalScrollBar->GetFixedWidth();
    o.cx += page;
    SetScrollOffset(o);
}

void CContainerUI::ScrollToLeftEnd()
{
    SIZE o = GetScrollOffset();
    o.cx = 0;
    SetScrollOffset(o);
}

void CContainerUI::ScrollToRightEnd()
{
    SIZE o = GetScrollOffset();
    o.cx = GetScrollLimit().cx;
    SetScrollOffset(o);
}

// Both arguments give the wanted end state, so passing false deletes an existing bar. A bar that
// is already there is kept with its value and style, which lets callers change one bar by passing
// the current state of the other.
void CContainerUI::EnableScrollBars(bool vertical, bool horizontal)
{
    if (!vertical && m_pVerticalScrollBar) {
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    } else if (vertical && !m_pVerticalScrollBar) {
        m_pVerticalScrollBar = new CScrollBarUI;
        // The bar gets no parent here; this link is its way back to the container.
        m_pVerticalScrollBar->SetOwnerContainer(this);
        m_pVerticalScrollBar->AttachToManager(m_pManager, nullptr, false);
        // Default attributes come from the manager, so a bar created before the container has one
        // does not receive them here.
        if (m_pManager) {
            const wchar_t *defaults = m_pManager->DefaultAttributesFor(L"VScrollBar");
            if (defaults && *defaults)
                m_pVerticalScrollBar->ApplyAttributeString(defaults);
        }
    }
    if (!horizontal && m_pHorizontalScrollBar) {
        delete m_pHorizontalScrollBar;
        m_pHorizontalScrollBar = nullptr;
    } else if (horizontal && !m_pHorizontalScrollBar) {
        m_pHorizontalScrollBar = new CScrollBarUI;
        // The direction is set before the default attributes, so they are applied to a bar that is
        // already horizontal.
        m_pHorizontalScrollBar->SetHorizontal(true);
        m_pHorizontalScrollBar->SetOwnerContainer(this);
        m_pHorizontalScrollBar->AttachToManager(m_pManager, nullptr, false);
        if (m_pManager) {
            const wchar_t *defaults = m_pManager->DefaultAttributesFor(L"HScrollBar");
            if (defaults && *defaults)
                m_pHorizontalScrollBar->ApplyAttributeString(defaults);
        }
    }
    MarkForLayout();
}

CScrollBarUI *CContainerUI::GetVerticalScrollBar() const
{
    return m_pVerticalScrollBar;
}

CScrollBarUI *CContainerUI::GetHorizontalScrollBar() const
{
    return m_pHorizontalScrollBar;
}

// Places a floating child from its fixed origin and size, ignoring inset and bars. A child that is
// hidden or not floating is left alone.
void CContainerUI::PlaceFloatingChild(int index)
{
    CControlUI *child = childAt(index);
    if (!child || !child->IsVisible() || !child->IsFloat())
        return;
    const POINT fixed = child->GetFixedOrigin();
    const int w = child->GetFixedWidth();
    const int h = child->GetFixedHeight();
    const CUIRect &r = m_rcBounds;
    RECT placed;
    // A negative coordinate measures from the far edge: with the container's right at 300, x -10
    // and width 50, the child spans 240 to 290.
    if (fixed.x >= 0) {
        placed.left = r.left + fixed.x;
        placed.right = placed.left + w;
    } else {
        placed.left = r.right + fixed.x - w;
        placed.right = r.right + fixed.x;
    }
    if (fixed.y >= 0) {
        placed.top = r.top + fixed.y;
        placed.bottom = placed.top + h;
    } else {
        placed.top = r.bottom + fixed.y - h;
        placed.bottom = r.bottom + fixed.y;
    }
    if (child->IsRelativePos()) {
        const UIRelativePos rel = child->GetRelativePos();
        const int width = r.GetWidth();
        const int height = r.GetHeight();
        // A base width of 0 means no reference size has been recorded yet, so the child keeps its
        // fixed place. Otherwise the factors are percentages of the container's growth: from 200
        // to 300 wide, moveX 50 shifts the child by 50 and zoomX 100 widens it by 100.
        if (rel.baseWidth != 0) {
            placed.left += (width - rel.baseWidth) * rel.moveX / 100;
            placed.top += (height - rel.baseHeight) * rel.moveY / 100;
            // Right and bottom start from the edges already moved, so a move alone keeps the size.
            placed.right = placed.left + w + (width - rel.baseWidth) * rel.zoomX / 100;
            placed.bottom = placed.top + h + (height - rel.baseHeight) * rel.zoomY / 100;
        }
        child->SetRelativeBaseSize(width, height);
    }
    child->SetBounds(placed);
}

// Only the vertical bar is shown or hidden by need; the horizontal one is merely positioned. Both
// are put just outside the given rectangle, so the layout must have taken their thickness off
// before calling.
void CContainerUI::UpdateScrollBars(RECT rect, int, int neededHeight)
{
    const CUIRect content(rect);
    if (shown(m_pHorizontalScrollBar))
        m_pHorizontalScrollBar->SetBounds(RECT {
            content.left, content.bottom, content.right, content.bottom + m_pHorizontalScrollBar->GetFixedHeight()});
    if (!m_pVerticalScrollBar)
        return;
    // The children don't fit and the bar is hidden: content 400 high that needs 500 shows it with
    // a range of 100. The bar takes width from the content, so the layout has to run again.
    if (neededHeight > content.GetHeight() && !m_pVerticalScrollBar->IsVisible()) {
        m_pVerticalScrollBar->SetVisible(true);
        m_pVerticalScrollBar->SetRange(neededHeight - content.GetHeight());
        m_pVerticalScrollBar->SetValue(0);
        // The flag stops the nested pass from hiding the bar again if the narrower layout happens
        // to fit; otherwise showing and hiding could call each other without end.
        m_bScrollProcess = true;
        SetBounds(m_rcBounds);
        m_bScrollProcess = false;
        return;
    }
    if (!m_pVerticalScrollBar->IsVisible())
        return;
    const int excess = neededHeight - content.GetHeight();
    // Everything fits again, so the bar goes back to 0 and the layout repeats to give the children
    // the bar's width.
    if (excess <= 0 && !m_bScrollProcess) {
        m_pVerticalScrollBar->SetVisible(false);
        m_pVerticalScrollBar->SetValue(0);
        m_pVerticalScrollBar->SetRange(0);
        SetBounds(m_rcBounds);
        return;
    }
    m_pVerticalScrollBar->SetBounds(
        RECT {content.right, content.top, content.right + m_pVerticalScrollBar->GetFixedWidth(), content.bottom});
    if (m_pVerticalScrollBar->GetRange() != excess) {
        const int old = m_pVerticalScrollBar->GetValue();
        m_pVerticalScrollBar->SetRange(std::abs(excess));
        if (m_pVerticalScrollBar->GetRange() == 0) {
            m_pVerticalScrollBar->SetVisible(false);
            m_pVerticalScrollBar->SetValue(0);
        }
        // The children were laid out with the old value. If the new range pulled it down, say from
        // 90 to 60, they must be laid out again.
        if (old > m_pVerticalScrollBar->GetValue())
            SetBounds(m_rcBounds);
    }
}

// Children and bars are attached before the control itself. This also reaches children inserted
// while there was no manager, and it makes the container the parent of bars that were created
// without one.
void CContainerUI::AttachToManager(CWindowManagerUI *manager, CControlUI *parent, bool init)
{
    for (int i = 0; i < m_items.GetSize(); ++i)
        childAt(i)->AttachToManager(manager, this, init);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->AttachToManager(manager, this, init);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->AttachToManager(manager, this, init);
    CControlUI::AttachToManager(manager, parent, init);
}

void CContainerUI::SetBounds(RECT rect)
{
    // The base call comes first because the rectangles below are built from m_rcBounds.
    CControlUI::SetBounds(rect);
    if (m_items.IsEmpty())
        return;
    // Each child that doesn't float gets this same rectangle, so several of them overlap. The
    // bars' thickness is not taken off here.
    const RECT content {m_rcBounds.left + m_rcInset.left, m_rcBounds.top + m_rcInset.top,
        m_rcBounds.right - m_rcInset.right, m_rcBounds.bottom - m_rcInset.bottom};
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI *child = childAt(i);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat())
            PlaceFloatingChild(i);
        else
            child->SetBounds(content);
    }
}

void CContainerUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    CControlUI::SetVisible(visible);
    // Children get IsVisible() rather than the argument, so whatever else keeps this container
    // hidden keeps them hidden too.
    for (int i = 0; i < m_items.GetSize(); ++i)
        childAt(i)->SetInheritedVisible(IsVisible());
}

void CContainerUI::SetInheritedVisible(bool visible)
{
    CControlUI::SetInheritedVisible(visible);
    for (int i = 0; i < m_items.GetSize(); ++i)
        childAt(i)->SetInheritedVisible(IsVisible());
}

// The bars follow the container's setting; the children in m_items are not touched.
void CContainerUI::SetMouseEnabled(bool enabled)
{
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetMouseEnabled(enabled);
    if (m_pHorizontalScrollBar)
        m_pHorizontalScrollBar->SetMouseEnabled(enabled);
    CControlUI::SetMouseEnabled(enabled);
}

// With a right edge of 200, a right inset of 5 and a visible bar 16 wide, the content ends at 179.
// Hit testing and painting both use this rectangle, so what is clipped away can't be hit either.
RECT CContainerUI::contentRect() const
{
    RECT r {m_rcBounds.left + m_rcInset.left, m_rcBounds.top + m_rcInset.top, m_rcBounds.right - m_rcInset.right,
        m_rcBounds.bottom - m_rcInset.bottom};
    if (shown(m_pVerticalScrollBar))
        r.right -= m_pVerticalScrollBar->GetFixedWidth();
    if (shown(m_pHorizontalScrollBar))
        r.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
    return r;
}

// The order is bars, then this control if UIFIND_ME_FIRST is set, then the children, then this
// control if it wasn't asked before. The first match ends the search.
CControlUI *CContainerUI::SearchControl(UIFindProc finder, void *data, UINT flags)
{
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    // The data is a point only in a hit test, and only then is this pointer read.
    const POINT *point = static_cast<const POINT *>(data);
    auto inside = [](const RECT &r, const POINT *p) {
        // Right and bottom are exclusive: a span of 0 to 10 holds 9 but not 10. A null point lies
        // in no rectangle.
        return p && p->x >= r.left && p->x < r.right && p->y >= r.top && p->y < r.bottom;
    };
    if (flags & UIFIND_HITTEST) {
        if (!inside(m_rcBounds, point))
            return nullptr;
        // With child hit testing off, only the bars and the container itself can be hit.
        if (!m_bMouseChildEnabled) {
            CControlUI *found = nullptr;
            if (m_pVerticalScrollBar)
                found = m_pVerticalScrollBar->SearchControl(finder, data, flags);
            if (!found && m_pHorizontalScrollBar)
                found = m_pHorizontalScrollBar->SearchControl(finder, data, flags);
            return found ? found : CControlUI::SearchControl(finder, data, flags);
        }
    }
    // Bars are asked before the children, so a bar wins over a child that reaches beneath it.
    if (m_pVerticalScrollBar)
        if (CControlUI *found = m_pVerticalScrollBar->SearchControl(finder, data, flags))
            return found;
    if (m_pHorizontalScrollBar)
        if (CControlUI *found = m_pHorizontalScrollBar->SearchControl(finder, data, flags))
            return found;
    if (flags & UIFIND_ME_FIRST)
        if (CControlUI *found = CControlUI::SearchControl(finder, data, flags))
            return found;
    const RECT content = contentRect();
    const int count = m_items.GetSize();
    for (int n = 0; n < count; ++n) {
        // Children are painted in array order, so the last one lies on top; with three children
        // this visits 2, 1, 0.
        const int i = (flags & UIFIND_TOP_FIRST) ? count - 1 - n : n;
        CControlUI *found = childAt(i)->SearchControl(finder, data, flags);
        // A scrolled child can extend under the inset or a bar. A hit there is rejected and the
        // search goes on, unless the control found is floating.
        if (found && (!(flags & UIFIND_HITTEST) || found->IsFloat() || inside(content, point)))
            return found;
    }
    return (flags & UIFIND_ME_FIRST) ? nullptr : CControlUI::SearchControl(finder, data, flags);
}

void CContainerUI::HandleEvent(UIEvent &event)
{
    // Mouse events pass up to the parent while the mouse is disabled here. The comparisons are
    // strict, so the two range markers themselves don't count.
    if (!IsMouseEnabled() && event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    // Focus changes end here, recorded in m_bFocused without reaching the base class.
    if (event.Type == UIEVENT_SETFOCUS) {
        m_bFocused = true;
        return;
    }
    if (event.Type == UIEVENT_KILLFOCUS) {
        m_bFocused = false;
        return;
    }
    const bool vertical = shown(m_pVerticalScrollBar) && m_pVerticalScrollBar->IsEnabled();
    const bool horizontal = shown(m_pHorizontalScrollBar) && m_pHorizontalScrollBar->IsEnabled();
    if (vertical || horizontal) {
        typedef void (CContainerUI::*Step)();
        // Page back, page forward, start, end, line back, line forward.
        const Step steps[2][6]
            = {{&CContainerUI::ScrollPageUp, &CContainerUI::ScrollPageDown, &CContainerUI::ScrollToTop,
                   &CContainerUI::ScrollToBottom, &CContainerUI::ScrollLineUp, &CContainerUI::ScrollLineDown},
                {&CContainerUI::ScrollPageLeft, &CContainerUI::ScrollPageRight, &CContainerUI::ScrollToLeftEnd,
                    &CContainerUI::ScrollToRightEnd, &CContainerUI::ScrollLineLeft, &CContainerUI::ScrollLineRight}};
        // The vertical bar wins when both are usable. With only a horizontal one, the same keys
        // and the wheel move sideways, so VK_UP steps left.
        const Step *s = steps[vertical ? 0 : 1];
        if (event.Type == UIEVENT_KEYDOWN) {
            switch (event.chKey) {
            case VK_PRIOR: (this->*s[0])(); return;
            case VK_NEXT: (this->*s[1])(); return;
            case VK_HOME: (this->*s[2])(); return;
            case VK_END: (this->*s[3])(); return;
            case VK_UP: (this->*s[4])(); return;
            case VK_DOWN: (this->*s[5])(); return;
            default: break;
            }
        } else if (event.Type == UIEVENT_SCROLLWHEEL) {
            // The low word gives the wheel direction, 0 for a line back and 1 for a line forward;
            // other values fall through to the base class.
            const WORD direction = LOWORD(event.wParam);
            if (direction == 0) {
                (this->*s[4])();
                return;
            }
            if (direction == 1) {
                (this->*s[5])();
                return;
            }
        }
    }
    CControlUI::HandleEvent(event);
}

void CContainerUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"inset") {
        int v[4] = {0, 0, 0, 0};
        attr::numbers(value, v, 4);
        // The four numbers are taken as left, top, right, bottom.
        SetInset(RECT {v[0], v[1], v[2], v[3]});
    } else if (n == L"mousechild") {
        SetChildHitTestEnabled(attr::isTrue(value));
    } else if (n == L"vscrollbar") {
        // The other bar's current state is passed along, because false would delete it.
        EnableScrollBars(attr::isTrue(value), GetHorizontalScrollBar() != nullptr);
    } else if (n == L"vscrollbarstyle") {
        // Through the accessors: a list keeps its bars on its body.
        EnableScrollBars(true, GetHorizontalScrollBar() != nullptr);
        // The call above guarantees a bar; an existing one is kept and the style is applied on top
        // of it.
        GetVerticalScrollBar()->ApplyAttributeString(value);
    } else if (n == L"hscrollbar") {
        EnableScrollBars(GetVerticalScrollBar() != nullptr, attr::isTrue(value));
    } else if (n == L"hscrollbarstyle") {
        EnableScrollBars(GetVerticalScrollBar() != nullptr, true);
        GetHorizontalScrollBar()->ApplyAttributeString(value);
    } else if (n == L"childpadding") {
        SetChildPadding(attr::number(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// Nothing is drawn unless the dirty area meets the bounds. The base class paints first, so that
// the children and bars land on top of it.
void CContainerUI::Paint(HDC dc, const RECT &dirty)
{
    const RECT paint = intersect(dirty, m_rcBounds);
    if (paint.left >= paint.right || paint.top >= paint.bottom)
        return;
    // This clip holds the control and its children to its own bounds and must last until the
    // children are done.
    CUIClip clip;
    clip.SetRectClip(dc, paint);
    CControlUI::Paint(dc, dirty);
    paintChildren(dc, dirty);
    clip.Release();
}

void CContainerUI::paintChildren(HDC dc, const RECT &dirty)
{
    if (!m_items.IsEmpty()) {
        const RECT content = contentRect();
        const RECT inner = intersect(dirty, content);
        // The dirty area misses the content, for example when it covers only an inset or a bar.
        // Only floating children can show there.
        if (inner.left >= inner.right || inner.top >= inner.bottom) {
            for (int i = 0; i < m_items.GetSize(); ++i) {
                CControlUI *child = childAt(i);
                if (child->IsVisible() && child->IsFloat() && RectsMeet(child->GetBounds(), dirty)
                    && RectsMeet(child->GetBounds(), m_rcBounds))
                    child->Paint(dc, dirty);
            }
        } else {
            CUIClip childClip;
            childClip.SetRectClip(dc, inner);
            for (int i = 0; i < m_items.GetSize(); ++i) {
                CControlUI *child = childAt(i);
                if (!child->IsVisible() || !RectsMeet(child->GetBounds(), dirty))
                    continue;
                if (child->IsFloat()) {
                    if (!RectsMeet(child->GetBounds(), m_rcBounds))
                        continue;
                    // A floating child may lie outside the content, so it is painted under the
                    // outer clip; the inner one is selected again for the next child.
                    childClip.SelectOuterClip(dc);
                    child->Paint(dc, dirty);
                    childClip.SelectInnerClip(dc);
                } else if (RectsMeet(child->GetBounds(), content)) {
                    child->Paint(dc, dirty);
                }
            }
            // The content clip has to go before the bars are painted, since they lie outside the
            // content rectangle and would be cut off.
            childClip.Release();
        }
    }
    // Bars come last, so they cover floating children that overlap them.
    if (shown(m_pVerticalScrollBar) && RectsMeet(m_pVerticalScrollBar->GetBounds(), dirty))
        m_pVerticalScrollBar->Paint(dc, dirty);
    if (shown(m_pHorizontalScrollBar) && RectsMeet(m_pHorizontalScrollBar->GetBounds(), dirty))
        m_pHorizontalScrollBar->Paint(dc, dirty);
}

} // namespace DuiLib
