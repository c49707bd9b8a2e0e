/*
 * Presents a header bar and a scrolling body as one container whose children are the items.
 * Container calls on CListUI are sorted by the kind of control: header bars stay in the list's own
 * layout, column headers go to the header, and other controls go to CListBodyUI, which hands its
 * events back to the list. Layout runs first, then the column rectangles are copied into the
 * settings record the items share; sideways scrolling shifts both again. Inserting, moving and
 * removing also renumber the items and correct the selected index, so make these changes through
 * the list, not on the body.
 */
#include "UIList.h"

#include "UIAttribute_p.h"
#include "UIControl_p.h"
#include "UIManager.h"
#include "UIRender.h"
#include "UIScrollBar.h"

#include <algorithm>

namespace DuiLib {

using ui::clampWidth;
using ui::inside;
using ui::isMouseEvent;
using ui::shown;

namespace {
bool isHeaderBar(CControlUI *control)
{
    return control->QueryKind(L"ListHeader") != nullptr;
}

// Goes by a substring of the type name, not by QueryKind, so a class whose type name merely
// contains "ListHeaderItemUI" is treated as a column too.
bool isHeaderItem(CControlUI *control)
{
    return CUIString(control->GetTypeName()).Find(L"ListHeaderItemUI") >= 0;
}

// Shows or hides a hidden header's columns by inheritance while they are placed.
void inheritVisible(CListHeaderUI *header, bool visible)
{
    for (int i = 0; i < header->GetChildCount(); ++i)
        header->GetChildAt(i)->SetInheritedVisible(visible);
}
} // namespace

IListItemUI *AsListItem(CControlUI *control)
{
    // QueryKind returns a bare void pointer, so the cast holds only if the control answers
    // "ListItem" with a pointer already converted to IListItemUI. Returning plain `this` from a
    // class with several bases could give the wrong address.
    return control ? static_cast<IListItemUI *>(control->QueryKind(L"ListItem")) : nullptr;
}

// Controls that are not list items are passed over but still use up a position, so an item's index
// equals its place in the container.
void RenumberListItems(const IContainerUI &items, int first, int last)
{
    const int count = items.GetChildCount();
    // Both ends are clamped: with 10 items, first 7 and last 20 renumber 7 to 9. An empty
    // container gives an end of -1 and the loop does not run.
    const int end = last < 0 ? count - 1 : std::min(last, count - 1);
    for (int i = std::max(0, first); i <= end; ++i)
        if (IListItemUI *item = AsListItem(items.GetChildAt(i)))
            item->SetListIndex(i);
}

// The result tells the caller what kind of refresh the change calls for; nothing is repainted or
// laid out here, because a bare settings record knows no control. `htmlChanged` is written only
// for "itemshowhtml", so the caller must initialise it.
UIListAttribute ApplyListAttribute(UIListSettings &s, const wchar_t *name, const wchar_t *value, bool *htmlChanged)
{
    const CUIString n(name);
    struct Colour
    {
        const wchar_t *name;
        // A pointer to member rather than an address: the static table is shared by all calls and
        // is tied to a particular record only at `s.*c.field`.
        DWORD UIListSettings::*field;
    };
    static const Colour colours[] = {{L"itemtextcolor", &UIListSettings::dwTextColor},
        {L"itembkcolor", &UIListSettings::dwBkColor}, {L"itemselectedtextcolor", &UIListSettings::dwSelectedTextColor},
        {L"itemselectedbkcolor", &UIListSettings::dwSelectedBkColor},
        {L"itemhottextcolor", &UIListSettings::dwHotTextColor}, {L"itemhotbkcolor", &UIListSettings::dwHotBkColor},
        {L"itemdisabledtextcolor", &UIListSettings::dwDisabledTextColor},
        {L"itemdisabledbkcolor", &UIListSettings::dwDisabledBkColor}, {L"itemlinecolor", &UIListSettings::dwLineColor}};
    for (const Colour &c : colours)
        if (n == c.name) {
            s.*c.field = attr::colour(value);
            return UIListAttribute::Look;
        }
    struct Image
    {
        const wchar_t *name;
        CUIString UIListSettings::*field;
    };
    static const Image images[]
        = {{L"itembkimage", &UIListSettings::sBkImage}, {L"itemselectedimage", &UIListSettings::sSelectedImage},
            {L"itemhotimage", &UIListSettings::sHotImage}, {L"itemdisabledimage", &UIListSettings::sDisabledImage}};
    for (const Image &i : images)
        if (n == i.name) {
            s.*i.field = value;
            return UIListAttribute::Look;
        }
    if (n == L"itemfont") {
        s.nFont = attr::number(value);
        return UIListAttribute::Stored;
    }
    if (n == L"itemalign") {
        s.uTextStyle = attr::alignedStyle(s.uTextStyle, value);
        return UIListAttribute::Stored;
    }
    if (n == L"itemtextpadding") {
        s.rcTextPadding = attr::rect(value);
        return UIListAttribute::Padding;
    }
    if (n == L"itemaltbk") {
        s.bAlternateBk = attr::isTrue(value);
        return UIListAttribute::Look;
    }
    if (n == L"itemshowhtml") {
        const bool show = attr::isTrue(value);
        // Compare before the assignment below; afterwards the old flag is gone and the answer
        // would be false every time.
        if (htmlChanged)
            *htmlChanged = show != s.bShowHtml;
        s.bShowHtml = show;
        return UIListAttribute::Html;
    }
    return UIListAttribute::Unknown;
}

// ---- body ----

CListBodyUI::CListBodyUI(CListUI *owner)
    : m_pOwner(owner)
{
}

// Works in two passes: first find the common width, then stack the children with it. The
// horizontal bar is settled after that, since it depends on the same width.
void CListBodyUI::SetBounds(RECT rect)
{
    CControlUI::SetBounds(rect);
    RECT r = contentRect();
    if (m_items.IsEmpty()) {
        UpdateScrollBars(r, 0, 0);
        return;
    }
    const SIZE available = availableSize(r);
    int neededWidth = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        CControlUI *child = childAt(i);
        if (!child->IsVisible() || child->IsFloat())
            continue;
        // Widest item so far, within that item's own limits; a negative measured width counts as
        // 0. Hidden and floating children have no say.
        neededWidth = std::max(neededWidth, clampWidth(child, std::max(0, int(child->MeasureSize(available).cx))));
    }
    CListHeaderUI *header = m_pOwner ? m_pOwner->GetListHeader() : nullptr;
    // Once the header has columns, their total width replaces the widest item's, even when it is
    // smaller, so that rows line up with the columns.
    if (header && header->GetChildCount() > 0)
        neededWidth = std::max(0, int(header->MeasureSize(SIZE {r.right - r.left, r.bottom - r.top}).cx));

    // Every item is as wide as the widest one (or the header), whatever its fixed width.
    const int needed = stackChildren(r, available, [&](CControlUI *child, const RECT &pad) {
        // Items fill the view if the common width is less: with 300 available and margins of 5 and
        // 5, a common width of 200 gives 290, while 420 gives 420. The item's own minimum and
        // maximum still have the last word.
        return clampWidth(child, std::max(neededWidth, int(available.cx - pad.left - pad.right)));
    });

    if (m_pHorizontalScrollBar) {
        const int inner = r.right - r.left;
        // The range is the part that does not fit: 420 needed in 300 gives 120. The content
        // rectangle is adjusted only when the bar appears or disappears, and the position goes
        // back to 0 at the same time; a bar that stays visible keeps its position.
        if (inner < neededWidth) {
            m_pHorizontalScrollBar->SetRange(neededWidth - inner);
            if (!m_pHorizontalScrollBar->IsVisible()) {
                m_pHorizontalScrollBar->SetVisible(true);
                m_pHorizontalScrollBar->SetValue(0);
                r.bottom -= m_pHorizontalScrollBar->GetFixedHeight();
            }
        } else if (m_pHorizontalScrollBar->IsVisible()) {
            m_pHorizontalScrollBar->SetVisible(false);
            m_pHorizontalScrollBar->SetRange(0);
            m_pHorizontalScrollBar->SetValue(0);
            r.bottom += m_pHorizontalScrollBar->GetFixedHeight();
        }
    }
    UpdateScrollBars(r, neededWidth, needed);
}

// Lets the base class scroll the items, then moves the columns and their recorded rectangles by
// the same distance without a new layout.
void CListBodyUI::SetScrollOffset(SIZE offset)
{
    const SIZE before = GetScrollOffset();
    CVerticalLayoutUI::SetScrollOffset(offset);
    // Measured from the offset read back, not from the request, so if the base class stops short
    // the columns stop with the items.
    const int d = GetScrollOffset().cx - before.cx;
    CListHeaderUI *header = m_pOwner ? m_pOwner->GetListHeader() : nullptr;
    if (d == 0 || !header)
        return;
    // The columns follow the items sideways.
    m_pOwner->refreshColumnCount();
    UIListSettings *s = m_pOwner->GetListSettings();
    const bool hidden = !header->IsVisible();
    // The loop skips invisible columns. Under a hidden header they are made visible for its
    // duration, or the rectangles the items read would not follow the scrolling.
    if (hidden)
        inheritVisible(header, true);
    for (int i = 0; i < s->nColumns; ++i) {
        CControlUI *column = header->GetChildAt(i);
        if (!column->IsVisible() || column->IsFloat())
            continue;
        CUIRect r = column->GetBounds();
        // Scrolling right moves columns left: an offset going from 0 to 30 takes a column at
        // 100..180 to 70..150.
        r.Offset(-d, 0);
        column->SetBounds(r);
        s->rcColumn[i] = r;
    }
    if (hidden)
        inheritVisible(header, false);
}

void CListBodyUI::HandleEvent(UIEvent &event)
{
    if (m_pOwner)
        m_pOwner->HandleEvent(event);
    else
        CControlUI::HandleEvent(event);
}

// ---- list ----

CListUI::CListUI()
{
    // m_pHeader is set before it is added, so InsertChild sees the bar it already holds and skips
    // the replacement. The body goes in at m_items.GetSize() because GetChildCount() here counts
    // the body's items, not the list's own children.
    m_pList = new CListBodyUI(this);
    m_pHeader = new CListHeaderUI;
    CListUI::AddChild(m_pHeader);
    // The container's own insertion: its AddChild would route the body into itself.
    CVerticalLayoutUI::InsertChild(m_pList, m_items.GetSize());
}

const wchar_t *CListUI::GetTypeName() const
{
    return L"ListUI";
}

// Each interface is returned through its own static_cast, because callers cast the void pointer
// straight back to that type and the interface part of the object need not start at the same
// address as the list.
void *CListUI::QueryKind(const wchar_t *kind)
{
    if (kind) {
        const CUIString k(kind);
        if (k == L"List")
            return this;
        if (k == L"IList")
            return static_cast<IListUI *>(this);
        if (k == L"IListOwner")
            return static_cast<IListOwnerUI *>(this);
    }
    return CVerticalLayoutUI::QueryKind(kind);
}

UINT CListUI::GetBehaviourFlags() const
{
    return UIFLAG_TABSTOP;
}

CContainerUI *CListUI::GetListBody() const
{
    return m_pList;
}

// Bounds every loop over rcColumn: a header with 40 columns yields 32, the size of the array, and
// no header yields 0. Call it whenever the header's children may have changed.
void CListUI::refreshColumnCount()
{
    m_ListInfo.nColumns = m_pHeader ? std::min(m_pHeader->GetChildCount(), UILIST_MAX_COLUMNS) : 0;
}

void CListUI::SetBounds(RECT rect)
{
    CVerticalLayoutUI::SetBounds(rect);
    if (!m_pHeader)
        return;
    refreshColumnCount();
    // A hidden header still lays out its columns, at height 0, so the items keep theirs.
    const bool hidden = !m_pHeader->IsVisible();
    // Made visible until the loop below is done, since that loop passes over invisible columns and
    // their rectangles would stay out of date.
    if (hidden) {
        inheritVisible(m_pHeader, true);
        m_pHeader->SetBounds(RECT {rect.left, 0, rect.right, 0});
    }
    const int h = m_pList->GetScrollOffset().cx;
    for (int i = 0; i < m_ListInfo.nColumns; ++i) {
        CControlUI *column = m_pHeader->GetChildAt(i);
        if (!column->IsVisible() || column->IsFloat())
            continue;
        // The layout above places the columns unscrolled, so the body's current offset is applied
        // afterwards. With an offset of 30, a column laid out at 100..180 is recorded as 70..150.
        if (h > 0) {
            CUIRect r = column->GetBounds();
            r.Offset(-h, 0);
            column->SetBounds(r);
        }
        m_ListInfo.rcColumn[i] = column->GetBounds();
    }
    if (hidden && m_pHeader->GetChildCount() > 0)
        inheritVisible(m_pHeader, false);
}

void CListUI::HandleEvent(UIEvent &event)
{
    // Only mouse events go to the parent; keyboard and focus events are still handled below when
    // the mouse is disabled.
    if (!IsMouseEnabled() && isMouseEvent(event)) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CVerticalLayoutUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETFOCUS: m_bFocused = true; return;
    case UIEVENT_KILLFOCUS: m_bFocused = false; return;
    case UIEVENT_KEYDOWN:
        switch (event.chKey) {
        case VK_RETURN:
            // Return runs the selected item's action and leaves the selection alone; with nothing
            // selected the key is swallowed.
            if (m_iCurSel != -1)
                if (CControlUI *item = GetChildAt(m_iCurSel))
                    item->TriggerAction();
            return;
        case VK_PRIOR: ScrollPageUp(); return;
        case VK_NEXT: ScrollPageDown(); return;
        case VK_HOME: SelectIndex(FindSelectableItem(0, false), true); return;
        case VK_END: SelectIndex(FindSelectableItem(GetChildCount() - 1, false), true); return;
        case VK_UP: SelectIndex(FindSelectableItem(m_iCurSel - 1, false), true); return;
        case VK_DOWN: SelectIndex(FindSelectableItem(m_iCurSel + 1, true), true); return;
        default: break;
        }
        break;
    // A low word of 0 means up and 1 means down. With scroll-select on, the wheel moves the
    // selection, and the view follows through RevealItem; otherwise it scrolls by a line.
    case UIEVENT_SCROLLWHEEL:
        switch (LOWORD(event.wParam)) {
        case 0:
            if (m_bScrollSelect)
                SelectIndex(FindSelectableItem(m_iCurSel - 1, false), true);
            else
                ScrollLineUp();
            return;
        case 1:
            if (m_bScrollSelect)
                SelectIndex(FindSelectableItem(m_iCurSel + 1, true), true);
            else
                ScrollLineDown();
            return;
        default: break;
        }
        break;
    default: break;
    }
    CVerticalLayoutUI::HandleEvent(event);
}

void CListUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    // Only the exact value "hidden" hides the header; anything else shows it.
    if (n == L"header") {
        if (m_pHeader)
            m_pHeader->SetVisible(CUIString(value) != L"hidden");
        return;
    }
    if (n == L"headerbkimage") {
        if (m_pHeader)
            m_pHeader->SetBackImage(value);
        return;
    }
    if (n == L"scrollselect") {
        SetScrollSelect(attr::isTrue(value));
        return;
    }
    if (n == L"multiexpanding") {
        m_ListInfo.bMultiExpandable = attr::isTrue(value);
        return;
    }
    if (n == L"itemendellipsis") {
        if (attr::isTrue(value))
            m_ListInfo.uTextStyle |= DT_END_ELLIPSIS;
        else
            m_ListInfo.uTextStyle &= ~DT_END_ELLIPSIS;
        return;
    }
    bool htmlChanged = false;
    // The list's own names were handled above, the shared item names are tried here, and what
    // remains goes to the base class. A changed text padding always asks for layout, the html flag
    // only when its value really changed.
    switch (ApplyListAttribute(m_ListInfo, name, value, &htmlChanged)) {
    case UIListAttribute::Unknown: CVerticalLayoutUI::SetAttribute(name, value); break;
    case UIListAttribute::Stored: break;
    case UIListAttribute::Look: Invalidate(); break;
    case UIListAttribute::Padding: MarkForLayout(); break;
    case UIListAttribute::Html:
        if (htmlChanged)
            MarkForLayout();
        break;
    }
}

void CListUI::SetItemTextPadding(RECT padding)
{
    m_ListInfo.rcTextPadding = padding;
    MarkForLayout();
}

void CListUI::SetItemShowHtml(bool show)
{
    if (m_ListInfo.bShowHtml == show)
        return;
    m_ListInfo.bShowHtml = show;
    MarkForLayout();
}

void CListUI::SetItemTextColor(DWORD colour)
{
    m_ListInfo.dwTextColor = colour;
    Invalidate();
}

void CListUI::SetItemBkColor(DWORD colour)
{
    m_ListInfo.dwBkColor = colour;
    Invalidate();
}

void CListUI::SetSelectedItemBkColor(DWORD colour)
{
    m_ListInfo.dwSelectedBkColor = colour;
    Invalidate();
}

void CListUI::SetAlternateBk(bool on)
{
    m_ListInfo.bAlternateBk = on;
    Invalidate();
}

// ---- routing of the container operations ----

CControlUI *CListUI::GetChildAt(int index) const
{
    // The list's own m_items holds the header bar and the body, while this index counts the body's
    // items. Code that needs the list's direct children must use m_items or the qualified base
    // calls.
    return m_pList->GetChildAt(index);
}

// The result belongs to one of three sequences: a header bar's place in the list, a column's place
// in the header, or an item's place in the body. Do not compare indexes across them.
int CListUI::IndexOfChild(CControlUI *control) const
{
    if (control && isHeaderBar(control))
        return CVerticalLayoutUI::IndexOfChild(control);
    if (control && isHeaderItem(control))
        return m_pHeader ? m_pHeader->IndexOfChild(control) : -1;
    return m_pList->IndexOfChild(control);
}

int CListUI::GetChildCount() const
{
    return m_pList->GetChildCount();
}

bool CListUI::AddChild(CControlUI *control)
{
    if (!control)
        return false;
    if (isHeaderBar(control))
        return InsertChild(control, 0);
    if (isHeaderItem(control)) {
        const bool added = m_pHeader && m_pHeader->AddChild(control);
        refreshColumnCount();
        return added;
    }
    // The count before the insertion is the position the item will take at the end, so owner and
    // index are in place before the body receives the control.
    if (IListItemUI *item = AsListItem(control)) {
        item->SetListOwner(this);
        item->SetListIndex(m_pList->GetChildCount());
    }
    return m_pList->AddChild(control);
}

bool CListUI::InsertChild(CControlUI *control, int index)
{
    if (!control)
        return false;
    if (isHeaderBar(control)) {
        // A header bar from the skin replaces the built-in one while that one is still empty.
        if (m_pHeader != control && (!m_pHeader || m_pHeader->GetChildCount() == 0)) {
            // The qualified call goes past CListUI::RemoveChild; m_pHeader gets its new value
            // right after, so it does not go on pointing at the removed bar.
            if (m_pHeader)
                CVerticalLayoutUI::RemoveChild(m_pHeader);
            m_pHeader = static_cast<CListHeaderUI *>(control->QueryKind(L"ListHeader"));
        }
        refreshColumnCount();
        return CVerticalLayoutUI::InsertChild(control, 0);
    }
    if (isHeaderItem(control)) {
        const bool inserted = m_pHeader && m_pHeader->InsertChild(control, index);
        refreshColumnCount();
        return inserted;
    }
    if (!m_pList->InsertChild(control, index))
        return false;
    // Done only after the body has accepted the control. The items behind it have moved down by
    // one and are renumbered from index + 1.
    if (IListItemUI *item = AsListItem(control)) {
        item->SetListOwner(this);
        item->SetListIndex(index);
    }
    RenumberListItems(*m_pList, index + 1);
    // Keeps the same item selected: with 4 selected, inserting at 2 makes it 5 and inserting at 5
    // leaves it. No notification is sent, as the selected item has not changed.
    if (m_iCurSel >= index)
        ++m_iCurSel;
    return true;
}

bool CListUI::MoveChildTo(CControlUI *control, int index)
{
    if (control && isHeaderBar(control))
        return CVerticalLayoutUI::MoveChildTo(control, index);
    if (control && isHeaderItem(control))
        return m_pHeader && m_pHeader->MoveChildTo(control, index);
    const int old = m_pList->IndexOfChild(control);
    if (old < 0)
        return false;
    if (old == index)
        return true;
    // Remembered by pointer because the shift depends on the direction of the move: with 3
    // selected, moving item 1 to 5 turns the selection into 2.
    CControlUI *selected = m_pList->GetChildAt(m_iCurSel);
    if (!m_pList->MoveChildTo(control, index))
        return false;
    // Positions outside the span between the old and the new place are unaffected.
    RenumberListItems(*m_pList, std::min(old, index), std::max(old, index));
    if (selected)
        m_iCurSel = m_pList->IndexOfChild(selected);
    return true;
}

bool CListUI::RemoveChild(CControlUI *control)
{
    if (!control)
        return false;
    if (isHeaderBar(control)) {
        // Forget the bar before it is removed; the other methods test m_pHeader for null and do
        // without a header from then on.
        if (control == m_pHeader)
            m_pHeader = nullptr;
        return CVerticalLayoutUI::RemoveChild(control);
    }
    if (isHeaderItem(control)) {
        const bool removed = m_pHeader && m_pHeader->RemoveChild(control);
        refreshColumnCount();
        return removed;
    }
    // Removal goes by index so that RemoveChildAt does the renumbering and the selection in one
    // place.
    const int index = m_pList->IndexOfChild(control);
    return index >= 0 && CListUI::RemoveChildAt(index);
}

bool CListUI::RemoveChildAt(int index)
{
    if (!m_pList->RemoveChildAt(index))
        return false;
    RenumberListItems(*m_pList, index);
    if (index == m_iCurSel) {
        // Cleared first, because the item that moved up now has this index: SelectIndex would
        // otherwise return at once, taking it for the selected one. The replacement is chosen
        // without taking the focus, and its notification reports -1 as the previous index.
        m_iCurSel = -1;
        SelectIndex(FindSelectableItem(index, false), false);
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

// Empties the body only; the header keeps its columns. Both indexes are reset without a
// notification.
void CListUI::RemoveAllChildren()
{
    m_iCurSel = -1;
    m_iExpandedItem = -1;
    m_pList->RemoveAllChildren();
}

// ---- selection, expansion, scrolling ----

bool CListUI::SelectIndex(int index, bool takeFocus)
{
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    // The old item is deselected before the new one is checked, which is why a refused index
    // leaves nothing selected. A negative index is therefore a way to clear the selection.
    if (m_iCurSel >= 0) {
        if (IListItemUI *item = AsListItem(GetChildAt(m_iCurSel)))
            item->SetItemSelected(false);
        m_iCurSel = -1;
    }
    if (index < 0)
        return false;
    CControlUI *control = GetChildAt(index);
    IListItemUI *item = AsListItem(control);
    if (!control || !control->IsVisible() || !control->IsEnabled() || !item)
        return false;
    // Set before the item is told, so an item that asks its owner during SetItemSelected gets the
    // new index, and RevealItem, which gives up without a selection, can work. A refusal by the
    // item takes it back.
    m_iCurSel = index;
    if (!item->SetItemSelected(true)) {
        m_iCurSel = -1;
        return false;
    }
    RevealItem(index);
    if (takeFocus)
        control->SetFocus();
    // Sent last, when index, scrolling and focus are settled. Moving from 5 to 2 sends 2 and 5; a
    // first selection sends -1 as the previous index.
    if (m_pManager)
        m_pManager->SendNotification(this, L"itemselect", WPARAM(index), LPARAM(old));
    return true;
}

bool CListUI::ExpandIndex(int index, bool expand)
{
    // Without multiple expansion the open item is closed first, whatever index was passed, so a
    // failure further down leaves none open.
    if (m_iExpandedItem >= 0 && !m_ListInfo.bMultiExpandable) {
        if (IListItemUI *item = AsListItem(GetChildAt(m_iExpandedItem)))
            item->SetItemExpanded(false);
        m_iExpandedItem = -1;
    }
    if (expand) {
        CControlUI *control = GetChildAt(index);
        IListItemUI *item = AsListItem(control);
        if (!control || !control->IsVisible() || !item)
            return false;
        m_iExpandedItem = index;
        if (!item->SetItemExpanded(true)) {
            m_iExpandedItem = -1;
            return false;
        }
    }
    MarkForLayout();
    return true;
}

void CListUI::RevealItem(int index)
{
    if (m_iCurSel < 0)
        return;
    CControlUI *item = m_pList->GetChildAt(index);
    if (!item)
        return;
    CUIRect list = m_pList->GetBounds();
    const RECT inset = m_pList->GetInset();
    list.top += inset.top;
    list.bottom -= inset.bottom;
    // A visible horizontal bar covers the bottom of the body, so an item behind it does not count
    // as shown.
    if (CScrollBarUI *bar = m_pList->GetHorizontalScrollBar(); shown(bar))
        list.bottom -= bar->GetFixedHeight();
    const RECT &r = item->GetBounds();
    if (r.top >= list.top && r.bottom < list.bottom)
        return;
    // For a view of 0..180, an item at 170..200 scrolls by 20 and one at -10..20 by -10. The
    // bottom is tested first, so an item overflowing both edges is aligned at its bottom. An item
    // ending exactly at 180 gets here with 0, and ScrollBy ignores that.
    int dy = 0;
    if (r.bottom > list.bottom)
        dy = r.bottom - list.bottom;
    else if (r.top < list.top)
        dy = r.top - list.top;
    ScrollBy(0, dy);
}

void CListUI::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    const SIZE offset = m_pList->GetScrollOffset();
    m_pList->SetScrollOffset(SIZE {offset.cx + dx, offset.cy + dy});
}

// ---- what the body does for the list ----

int CListUI::GetChildPadding() const
{
    return m_pList->GetChildPadding();
}

void CListUI::SetChildPadding(int padding)
{
    m_pList->SetChildPadding(padding);
}

SIZE CListUI::GetScrollOffset() const
{
    return m_pList->GetScrollOffset();
}

SIZE CListUI::GetScrollLimit() const
{
    return m_pList->GetScrollLimit();
}

// Ends in CListBodyUI::SetScrollOffset, which also carries the columns along. Scrolling must pass
// through there to keep header and items aligned.
void CListUI::SetScrollOffset(SIZE offset)
{
    m_pList->SetScrollOffset(offset);
}

void CListUI::ScrollLineUp()
{
    m_pList->ScrollLineUp();
}

void CListUI::ScrollLineDown()
{
    m_pList->ScrollLineDown();
}

void CListUI::ScrollPageUp()
{
    m_pList->ScrollPageUp();
}

void CListUI::ScrollPageDown()
{
    m_pList->ScrollPageDown();
}

void CListUI::ScrollToTop()
{
    m_pList->ScrollToTop();
}

void CListUI::ScrollToBottom()
{
    m_pList->ScrollToBottom();
}

void CListUI::ScrollLineLeft()
{
    m_pList->ScrollLineLeft();
}

void CListUI::ScrollLineRight()
{
    m_pList->ScrollLineRight();
}

void CListUI::ScrollPageLeft()
{
    m_pList->ScrollPageLeft();
}

void CListUI::ScrollPageRight()
{
    m_pList->ScrollPageRight();
}

void CListUI::ScrollToLeftEnd()
{
    m_pList->ScrollToLeftEnd();
}

void CListUI::ScrollToRightEnd()
{
    m_pList->ScrollToRightEnd();
}

// The bars belong to the body, so the header bar beside it stays outside the vertically scrolled
// area.
void CListUI::EnableScrollBars(bool vertical, bool horizontal)
{
    m_pList->EnableScrollBars(vertical, horizontal);
}

CScrollBarUI *CListUI::GetVerticalScrollBar() const
{
    return m_pList->GetVerticalScrollBar();
}

CScrollBarUI *CListUI::GetHorizontalScrollBar() const
{
    return m_pList->GetHorizontalScrollBar();
}

} // namespace DuiLib
