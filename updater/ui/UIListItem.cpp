/*
 * Gives list rows their drawing, selection and input handling through free helpers that take the
 * row's own state by reference, because text rows and container rows derive from different control
 * bases. An event is tried as an activation and as pointer input, and what neither takes goes to
 * the owner, or to a base control when there is none. Selection changes the row's flag first and
 * then tells the owner. Painting stores the clipped area, fills the background and then draws text
 * or children, with colours, images and padding read from the owner's settings. SetListOwner and
 * SetListIndex therefore have to run before a row can report or draw anything useful.
 */
#include "UIListItem.h"

#include "UIControl_p.h"
#include "UIManager.h"
#include "UIRender.h"
#include "UIScrollBar.h"

#include <algorithm>

namespace DuiLib {

using ui::inside;
using ui::isMouseEvent;
using ui::shown;

namespace {
// Shrinks area in place to its overlap with by and tells whether any is left. Touching edges count
// as empty: 0..100 cut by 100..200 leaves left and right both at 100, so the result is false.
// After false the edges may be crossed, and callers must drop the rectangle.
bool cut(RECT &area, const RECT &by)
{
    area.left = std::max(area.left, by.left);
    area.top = std::max(area.top, by.top);
    area.right = std::min(area.right, by.right);
    area.bottom = std::min(area.bottom, by.bottom);
    return area.left < area.right && area.top < area.bottom;
}

// The part of an item inside its container's content, cut by every further ancestor.
void invalidateInList(CControlUI *item)
{
    if (!item->IsVisible())
        return;
    CControlUI *parent = item->GetParent();
    // QueryKind hands back a void pointer, so the cast holds only if the "Container" answer is a
    // CContainerUI pointer. An item whose parent is not a container falls back to the plain
    // Invalidate.
    auto *container = parent ? static_cast<CContainerUI *>(parent->QueryKind(L"Container")) : nullptr;
    if (!container) {
        item->Invalidate();
        return;
    }
    // Starts from the content area, so that a row scrolled halfway out does not repaint the border
    // or the scroll bars. With bounds 0..200 across, an inset of 2 on both sides and a visible bar
    // 16 wide, the area runs from 2 to 182.
    RECT area = container->GetBounds();
    const RECT inset = container->GetInset();
    area.left += inset.left;
    area.top += inset.top;
    area.right -= inset.right;
    area.bottom -= inset.bottom;
    if (CScrollBarUI *bar = container->GetVerticalScrollBar(); bar && bar->IsVisible())
        area.right -= bar->GetFixedWidth();
    if (CScrollBarUI *bar = container->GetHorizontalScrollBar(); bar && bar->IsVisible())
        area.bottom -= bar->GetFixedHeight();
    // A row scrolled fully out of view has nothing on screen to repaint.
    if (!cut(area, item->GetBounds()))
        return;
    // The walk begins at the grandparent because the parent's own, tighter content area is already
    // counted.
    for (CControlUI *up = parent->GetParent(); up; up = up->GetParent())
        if (!cut(area, up->GetBounds()))
            return;
    if (CWindowManagerUI *manager = item->GetWindowManager())
        manager->InvalidateArea(area);
}

// The result tells whether the item accepts the request, not whether anything changed: selecting a
// selected item gives true. A disabled item refuses both selecting and deselecting.
bool changeSelection(CControlUI *item, bool &selected, IListOwnerUI *owner, int index, bool select)
{
    if (!item->IsEnabled())
        return false;
    if (select == selected)
        return true;
    // The flag is set before the owner is told. If the owner answers SelectIndex by selecting this
    // same item again, that call ends at the equality test above instead of recursing.
    selected = select;
    // Deselecting is not reported, so an owner that clears the old row while choosing a new one is
    // not called back for it.
    if (select && owner)
        owner->SelectIndex(index, false);
    invalidateInList(item);
    return true;
}

// Expects the visibility after the change. It clears the flag directly instead of through
// changeSelection, which would refuse a disabled item and would not tell the owner about a
// deselection.
void hideItem(bool &selected, IListOwnerUI *owner, bool visible)
{
    if (visible || !selected)
        return;
    selected = false;
    // Index -1 stands for no selected row.
    if (owner)
        owner->SelectIndex(-1, false);
}

bool activate(CControlUI *item)
{
    if (CWindowManagerUI *manager = item->GetWindowManager())
        manager->SendNotification(item, L"itemactivate");
    // The result becomes that of TriggerAction, so it is true even when no manager is there to
    // carry the notification.
    return true;
}

// A double click and Return activate an enabled item; a double click on a disabled one is
// dropped. True when the event was taken.
bool handleActivation(CControlUI *item, UIEvent &event)
{
    if (event.Type == UIEVENT_DBLCLICK) {
        if (item->IsEnabled()) {
            // TriggerAction is virtual, so this reaches the item's own override, which sends
            // "itemactivate" once the base has agreed.
            item->TriggerAction();
            invalidateInList(item);
        }
        return true;
    }
    // Return on a disabled item is not taken here, unlike a double click, and goes on to the
    // caller's next handler.
    if (event.Type == UIEVENT_KEYDOWN && event.chKey == VK_RETURN && item->IsEnabled()) {
        item->TriggerAction();
        invalidateInList(item);
        return true;
    }
    return false;
}

// Hot state and presses of the label and container items. True when the event was taken.
bool handlePointer(CControlUI *item, IListItemUI *self, UINT &state, UIEvent &event)
{
    switch (event.Type) {
    case UIEVENT_MOUSELEAVE:
        // Leaving is handled for disabled items too, and repaints only if the row was drawn hot.
        if (state & UISTATE_HOT) {
            state &= ~UISTATE_HOT;
            invalidateInList(item);
        }
        return true;
    // Taken without any action, so moves and releases over a row are not passed on to the owner.
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONUP: return true;
    case UIEVENT_MOUSEENTER:
        // False lets the caller pass the event on, so the owner still sees the pointer over a
        // disabled row.
        if (!item->IsEnabled())
            return false;
        state |= UISTATE_HOT;
        invalidateInList(item);
        return true;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        if (!item->IsEnabled())
            return false;
        // "itemclick" goes out before the selection changes, and also for a row that is already
        // selected.
        if (CWindowManagerUI *manager = item->GetWindowManager())
            manager->SendNotification(item, L"itemclick");
        self->SetItemSelected(true);
        // SetItemSelected repaints only on a change, so a press on a selected row needs this call.
        invalidateInList(item);
        return true;
    default: return false;
    }
}

// Colours are chosen by overwriting, so the last match wins: disabled over selected over hot over
// the plain background. Images follow the same ranking but stop at the first one that draws.
// Without an owner there are no settings and nothing is painted.
void paintItemBack(
    CControlUI *item, HDC dc, IListOwnerUI *owner, int index, bool selected, UINT state, CUIString &ownImage)
{
    if (!owner)
        return;
    UIListSettings &s = *owner->GetListSettings();
    // With alternation on, row 4 gets the background colour and row 3 gets 0, which means no fill.
    // With alternation off every row counts as even.
    const bool even = !s.bAlternateBk || index % 2 == 0;
    DWORD colour = even ? s.dwBkColor : 0;
    if (state & UISTATE_HOT)
        colour = s.dwHotBkColor;
    if (selected)
        colour = s.dwSelectedBkColor;
    if (!item->IsEnabled())
        colour = s.dwDisabledBkColor;
    if (colour != 0)
        CUIPainter::FillColor(dc, item->GetBounds(), item->AdjustColor(colour));

    // An image that fails to draw is emptied so that later paints do not try it again. For the
    // list's images this clears the string in the owner's shared settings, and so for all its
    // rows. False sends the caller on to the next candidate.
    const auto drawOrForget = [&](CUIString &image) {
        if (image.IsEmpty())
            return false;
        if (item->DrawImage(dc, image))
            return true;
        image.Empty();
        return false;
    };
    if (!item->IsEnabled() && drawOrForget(s.sDisabledImage))
        return;
    if (selected && drawOrForget(s.sSelectedImage))
        return;
    if ((state & UISTATE_HOT) && drawOrForget(s.sHotImage))
        return;
    // An item's own image replaces the list's background image, even on odd rows, where neither is
    // drawn. Its result is ignored, so the separator line still follows, whereas a list image that
    // draws ends the method before the line.
    if (!ownImage.IsEmpty()) {
        if (even)
            drawOrForget(ownImage);
    } else if (drawOrForget(s.sBkImage)) {
        return;
    }
    // The line lies on the last pixel row inside the item: with bottom at 40 it is drawn at 39.
    // Colour 0 means no line.
    if (s.dwLineColor != 0) {
        const RECT &r = item->GetBounds();
        CUIPainter::DrawLine(
            dc, RECT {r.left, r.bottom - 1, r.right, r.bottom - 1}, 1, item->AdjustColor(s.dwLineColor));
    }
}

// Uses the same ranking as the background, so the two match: a row both hot and selected gets the
// selected text colour, and disabled outranks both.
DWORD itemTextColour(const UIListSettings &s, UINT state, bool selected, bool enabled)
{
    DWORD colour = s.dwTextColor;
    if (state & UISTATE_HOT)
        colour = s.dwHotTextColor;
    if (selected)
        colour = s.dwSelectedTextColor;
    if (!enabled)
        colour = s.dwDisabledTextColor;
    return colour;
}

// Works on a copy, so paint keeps its former value when the dirty area misses the item.
bool storePaintArea(CUIRect &paint, const RECT &bounds, const RECT &dirty)
{
    RECT area = dirty;
    if (!cut(area, bounds))
        return false;
    paint = area;
    return true;
}

// The manager must not be null. Without an owner the index is -1, and a font that cannot be found
// counts as height 0.
int itemFontHeight(CWindowManagerUI *manager, IListOwnerUI *owner)
{
    const UIFontInfo *font = manager->FontInfoAt(owner ? owner->GetListSettings()->nFont : -1);
    return font ? font->tm.tmHeight : 0;
}
} // namespace

// ---- CListElementUI ----

const wchar_t *CListElementUI::GetTypeName() const
{
    return L"ListElementUI";
}

void *CListElementUI::QueryKind(const wchar_t *kind)
{
    // The cast matters because the result travels as void: the IListItemUI base sits at another
    // address than the control, and a caller casting back to it needs exactly that pointer.
    if (kind && CUIString(kind) == L"ListItem")
        return static_cast<IListItemUI *>(this);
    if (kind && CUIString(kind) == L"ListElement")
        return this;
    return CControlUI::QueryKind(kind);
}

bool CListElementUI::TriggerAction()
{
    return CControlUI::TriggerAction() && activate(this);
}

void CListElementUI::SetVisible(bool visible)
{
    CControlUI::SetVisible(visible);
    // Passes IsVisible() rather than the argument, so that the state the item ends up in decides
    // whether it loses its selection.
    hideItem(m_bSelected, m_pOwner, IsVisible());
}

void CListElementUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Drops the hot state, so a row enabled again later does not come back drawn as hot. The
    // selection stays.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CListElementUI::HandleEvent(UIEvent &event)
{
    // With the mouse switched off, a double click skips activation and goes to the owner, while
    // Return still activates the item.
    if ((IsMouseEnabled() || !isMouseEvent(event)) && handleActivation(this, event))
        return;
    if (m_pOwner)
        m_pOwner->OnItemEvent(event);
    else
        CControlUI::HandleEvent(event);
}

void CListElementUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name && CUIString(name) == L"selected")
        SetItemSelected(true);
    else
        CControlUI::SetAttribute(name, value);
}

void CListElementUI::SetListIndex(int index)
{
    m_iIndex = index;
}

void CListElementUI::SetListOwner(CControlUI *owner)
{
    // A null owner, or one that does not answer "IListOwner", leaves the item detached. The
    // pointer is borrowed and has to be reset before the owner goes away.
    m_pOwner = owner ? static_cast<IListOwnerUI *>(owner->QueryKind(L"IListOwner")) : nullptr;
}

bool CListElementUI::SetItemSelected(bool select)
{
    return changeSelection(this, m_bSelected, m_pOwner, m_iIndex, select);
}

void CListElementUI::PaintItemBack(HDC dc, const RECT &)
{
    paintItemBack(this, dc, m_pOwner, m_iIndex, m_bSelected, m_uButtonState, m_sBkImage);
}

void CListElementUI::InvalidateInList()
{
    invalidateInList(this);
}

// ---- CListLabelElementUI ----

const wchar_t *CListLabelElementUI::GetTypeName() const
{
    return L"ListLabelElementUI";
}

void *CListLabelElementUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"ListLabelElement")
        return this;
    return CListElementUI::QueryKind(kind);
}

void CListLabelElementUI::HandleEvent(UIEvent &event)
{
    // A row with the mouse switched off is transparent to it: the owner gets the event and the row
    // neither turns hot nor becomes selected.
    if (!IsMouseEnabled() && isMouseEvent(event)) {
        if (m_pOwner)
            m_pOwner->OnItemEvent(event);
        else
            CListElementUI::HandleEvent(event);
        return;
    }
    // The item is passed twice, as control and as list item, because the helper cannot convert
    // between the two unrelated bases.
    if (!handlePointer(this, this, m_uButtonState, event))
        CListElementUI::HandleEvent(event);
}

// A fixed width or height other than 0 is kept, and 0 means taken from the content. A font height
// of 16 with padding of 2 above and below gives 16 + 2 + 2 + 8 = 28.
SIZE CListLabelElementUI::MeasureSize(SIZE)
{
    if (!m_pOwner)
        return SIZE {0, 0};
    const UIListSettings &s = *m_pOwner->GetListSettings();
    SIZE size {m_cxFixed, m_cyFixed};
    if (size.cy == 0 && m_pManager)
        size.cy = itemFontHeight(m_pManager, m_pOwner) + s.rcTextPadding.top + s.rcTextPadding.bottom + 8;
    if (size.cx == 0 && m_pManager) {
        // Measures in a rectangle wide enough for long lines. Centring and right alignment are
        // removed so that the text is measured from the left edge, and DT_CALCRECT means nothing
        // is drawn.
        RECT measured {0, 0, 9999, size.cy};
        const UINT style = (s.uTextStyle & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT | DT_SINGLELINE;
        if (s.bShowHtml) {
            int none = 0;
            CUIPainter::DrawFormattedText(
                m_pManager->PaintDC(), m_pManager, measured, m_sText, 0, nullptr, nullptr, none, style);
        } else {
            CUIPainter::DrawPlainText(m_pManager->PaintDC(), m_pManager, measured, m_sText, 0, s.nFont, style);
        }
        size.cx = measured.right - measured.left + s.rcTextPadding.left + s.rcTextPadding.right;
    }
    return size;
}

void CListLabelElementUI::Paint(HDC dc, const RECT &dirty)
{
    if (!storePaintArea(m_rcPaint, m_rcBounds, dirty))
        return;
    // Background first, then text over it. PaintItemText is virtual, so a subclass can replace the
    // text and keep this sequence.
    PaintItemBack(dc, m_rcBounds);
    PaintItemText(dc, m_rcBounds);
}

void CListLabelElementUI::PaintItemText(HDC dc, const RECT &rect)
{
    if (m_sText.IsEmpty() || !m_pOwner)
        return;
    const UIListSettings &s = *m_pOwner->GetListSettings();
    const DWORD colour = itemTextColour(s, m_uButtonState, m_bSelected, IsEnabled());
    RECT r {rect.left + s.rcTextPadding.left, rect.top + s.rcTextPadding.top, rect.right - s.rcTextPadding.right,
        rect.bottom - s.rcTextPadding.bottom};
    if (s.bShowHtml) {
        int none = 0;
        CUIPainter::DrawFormattedText(
            dc, m_pManager, r, m_sText, colour, nullptr, nullptr, none, s.uTextStyle | DT_SINGLELINE);
    } else {
        CUIPainter::DrawPlainText(dc, m_pManager, r, m_sText, colour, s.nFont, s.uTextStyle | DT_SINGLELINE);
    }
}

// ---- CListTextElementUI ----

const wchar_t *CListTextElementUI::GetTypeName() const
{
    return L"ListTextElementUI";
}

void *CListTextElementUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"ListTextElement")
        return this;
    return CListLabelElementUI::QueryKind(kind);
}

UINT CListTextElementUI::GetBehaviourFlags() const
{
    // Asks for cursor events only while the last paint left links in the row.
    return IsEnabled() && m_nLinks > 0 ? UIFLAG_SETCURSOR : 0;
}

void CListTextElementUI::SetListOwner(CControlUI *owner)
{
    CListElementUI::SetListOwner(owner);
    // A second, narrower owner pointer, needed for the columns and the text provider. It stays
    // null for an owner that does not answer "IList", and then PaintItemText draws no cells.
    m_pListOwner = owner ? static_cast<IListUI *>(owner->QueryKind(L"IList")) : nullptr;
}

CUIString CListTextElementUI::GetColumnText(int column) const
{
    return column >= 0 && column < int(m_aTexts.size()) ? m_aTexts[size_t(column)] : CUIString();
}

void CListTextElementUI::SetColumnText(int column, const wchar_t *text)
{
    if (column < 0 || column >= UILIST_MAX_COLUMNS)
        return;
    // Grows the row on demand: setting column 3 of an empty row creates four entries, the first
    // three empty.
    if (int(m_aTexts.size()) <= column)
        m_aTexts.resize(size_t(column) + 1);
    m_aTexts[size_t(column)] = text;
    Invalidate();
}

void CListTextElementUI::HandleEvent(UIEvent &event)
{
    if (!IsMouseEnabled() && isMouseEvent(event)) {
        if (m_pListOwner)
            m_pListOwner->OnItemEvent(event);
        else
            CListElementUI::HandleEvent(event);
        return;
    }
    // Gives the first link under the point, or -1. The rectangles come from the last
    // PaintItemText, so hits match what is on screen.
    const auto linkAt = [this](POINT p) {
        for (int i = 0; i < m_nLinks; ++i)
            if (inside(m_rcLinks[i], p))
                return i;
        return -1;
    };
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        if (linkAt(event.ptMouse) >= 0) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case UIEVENT_BUTTONUP:
        if (IsEnabled()) {
            // A link is fired on release, with its index as wParam. The event ends here, while a
            // release beside the links goes on to the label's handling.
            const int link = linkAt(event.ptMouse);
            if (link >= 0) {
                if (m_pManager)
                    m_pManager->SendNotification(this, L"link", WPARAM(link));
                return;
            }
        }
        break;
    case UIEVENT_MOUSEMOVE:
        if (m_nLinks > 0) {
            const int hover = linkAt(event.ptMouse);
            // Repaints only when the pointer crosses from one link to another, onto a link or off
            // it, not on each move.
            if (hover != m_nHoverLink) {
                Invalidate();
                m_nHoverLink = hover;
            }
        }
        break;
    case UIEVENT_MOUSELEAVE:
        // Forgets the hovered link, then falls through so that the label part clears the hot state
        // as well.
        if (m_nHoverLink != -1) {
            Invalidate();
            m_nHoverLink = -1;
        }
        break;
    default: break;
    }
    CListLabelElementUI::HandleEvent(event);
}

SIZE CListTextElementUI::MeasureSize(SIZE)
{
    // The width stays 0 unless it is fixed, since the columns, not the texts, decide how wide a
    // row is.
    SIZE size {m_cxFixed, m_cyFixed};
    if (size.cy == 0 && m_pManager) {
        // Without an owner yet, the default font stands in for the item font.
        const RECT pad = m_pOwner ? RECT(m_pOwner->GetListSettings()->rcTextPadding) : RECT {0, 0, 0, 0};
        size.cy = itemFontHeight(m_pManager, m_pOwner) + pad.top + pad.bottom + 8;
    }
    return size;
}

void CListTextElementUI::PaintItemText(HDC dc, const RECT &)
{
    if (!m_pListOwner)
        return;
    IListTextProvider *provider = m_pListOwner->GetTextProvider();
    const UIListSettings &s = *m_pListOwner->GetListSettings();
    const DWORD colour = itemTextColour(s, m_uButtonState, m_bSelected, IsEnabled());
    // The link table is rebuilt by each paint, with one run of slots shared by all columns.
    m_nLinks = 0;
    int freeLinks = MAX_LINKS;
    for (int i = 0; i < s.nColumns; ++i) {
        // Left and right come from the list's column, top and bottom from this row, each reduced
        // by the text padding.
        RECT cell {s.rcColumn[i].left + s.rcTextPadding.left, m_rcBounds.top + s.rcTextPadding.top,
            s.rcColumn[i].right - s.rcTextPadding.right, m_rcBounds.bottom - s.rcTextPadding.bottom};
        // A provider takes precedence over the texts stored in the row and is asked again for each
        // cell on each paint.
        const CUIString text = provider ? provider->GetCellText(this, m_iIndex, i) : GetColumnText(i);
        if (s.bShowHtml) {
            // The count goes in as the room left and comes back as the links found. If the first
            // cell has 3 links, the second writes from slot 3 on with room for 5.
            int found = freeLinks;
            CUIPainter::DrawFormattedText(dc, m_pManager, cell, text, colour, &m_rcLinks[m_nLinks], &m_sLinks[m_nLinks],
                found, s.uTextStyle | DT_SINGLELINE);
            m_nLinks += found;
            freeLinks = MAX_LINKS - m_nLinks;
        } else {
            CUIPainter::DrawPlainText(dc, m_pManager, cell, text, colour, s.nFont, s.uTextStyle | DT_SINGLELINE);
        }
    }
    // Clears the slots this paint did not use, so that links from an earlier text cannot be read
    // back through the getters.
    for (int i = m_nLinks; i < MAX_LINKS; ++i) {
        m_rcLinks[i].Empty();
        m_sLinks[i].Empty();
    }
}

// ---- CListContainerElementUI ----

const wchar_t *CListContainerElementUI::GetTypeName() const
{
    return L"ListContainerElementUI";
}

void *CListContainerElementUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"ListItem")
        return static_cast<IListItemUI *>(this);
    if (kind && CUIString(kind) == L"ListContainerElement")
        return this;
    return CContainerUI::QueryKind(kind);
}

bool CListContainerElementUI::TriggerAction()
{
    return CControlUI::TriggerAction() && activate(this);
}

void CListContainerElementUI::SetVisible(bool visible)
{
    CContainerUI::SetVisible(visible);
    hideItem(m_bSelected, m_pOwner, IsVisible());
}

void CListContainerElementUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CListContainerElementUI::HandleEvent(UIEvent &event)
{
    if (!IsMouseEnabled() && isMouseEvent(event)) {
        if (m_pOwner)
            m_pOwner->OnItemEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    if (handleActivation(this, event) || handlePointer(this, this, m_uButtonState, event))
        return;
    // What is left, such as keys other than Return, belongs to the list.
    if (m_pOwner)
        m_pOwner->OnItemEvent(event);
    else
        CControlUI::HandleEvent(event);
}

void CListContainerElementUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name && CUIString(name) == L"selected")
        SetItemSelected(true);
    else
        CContainerUI::SetAttribute(name, value);
}

void CListContainerElementUI::Paint(HDC dc, const RECT &dirty)
{
    if (!storePaintArea(m_rcPaint, m_rcBounds, dirty))
        return;
    // The background must come before the base class paints the children, or it would cover them.
    PaintItemBack(dc, m_rcBounds);
    CContainerUI::Paint(dc, dirty);
}

void CListContainerElementUI::SetListIndex(int index)
{
    m_iIndex = index;
}

void CListContainerElementUI::SetListOwner(CControlUI *owner)
{
    m_pOwner = owner ? static_cast<IListOwnerUI *>(owner->QueryKind(L"IListOwner")) : nullptr;
}

bool CListContainerElementUI::SetItemSelected(bool select)
{
    return changeSelection(this, m_bSelected, m_pOwner, m_iIndex, select);
}

void CListContainerElementUI::PaintItemBack(HDC dc, const RECT &)
{
    paintItemBack(this, dc, m_pOwner, m_iIndex, m_bSelected, m_uButtonState, m_sBkImage);
}

void CListContainerElementUI::InvalidateInList()
{
    invalidateInList(this);
}

} // namespace DuiLib
