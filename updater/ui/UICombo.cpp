/*
 * Runs a drop-down list in which the combo owns the items and an open pop-up only borrows them.
 * TriggerAction creates the pop-up, whose WM_CREATE puts the items into a layout under its own
 * window manager. Keys and wheel turns arriving there go back to the combo's HandleEvent, which
 * changes the selection through SelectIndex. Closing must hand the items back before the pop-up
 * deletes itself in OnLastMessage. The combo keeps its selection as an index, so inserting, moving
 * and removing items also adjusts that index and the numbers stored in the items.
 */
#include "UICombo.h"

#include "UIAttribute_p.h"
#include "UIControl_p.h"
#include "UIRender.h"
#include "UIScrollBar.h"

#include <algorithm>

namespace DuiLib {

using ui::inside;
using ui::isMouseEvent;
using ui::shown;

namespace {
RECT toScreen(HWND window, RECT r)
{
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    return RECT {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
} // namespace

// ---- the drop-down ----

LPCWSTR CComboWnd::WindowClassName() const
{
    return L"ComboWnd";
}

// The owner is stored before the window is created because WM_CREATE already reads it. Every early
// return leaves the window handle null, which TriggerAction takes as a failed opening.
void CComboWnd::Open(CComboUI *owner)
{
    m_pOwner = owner;
    m_iOldSel = owner->GetSelectedIndex();
    CWindowManagerUI *manager = owner->GetWindowManager();
    if (!manager || !manager->PaintWindow())
        return;
    const SIZE box = owner->GetDropBoxSize();
    const RECT combo = owner->GetBounds();
    // A drop-down width of 0 means the combo's own width: a combo from 10 to 110 gets a list 100
    // wide. The height here is only the upper limit.
    RECT r {combo.left, combo.bottom, box.cx > 0 ? combo.left + box.cx : combo.right, combo.bottom + box.cy};
    const SIZE available {r.right - r.left, box.cy};
    int height = 0;
    for (int i = 0; i < owner->GetChildCount(); ++i) {
        CControlUI *child = owner->GetChildAt(i);
        if (child->IsVisible())
            height += child->MeasureSize(available).cy;
    }
    // The border takes 4 pixels, so an empty list is still a visible strip.
    height = std::min(height + 4, int(box.cy));
    // With a limit of 150, three items of 20 give 64, while ten would give 204 and are cut to 150.
    r.bottom = r.top + height;
    const HWND parent = manager->PaintWindow();
    r = toScreen(parent, r);
    // The list measures against the screen the combo is on, so that on a second screen it
    // neither runs off the bottom nor flips up for no reason.
    const RECT comboOnScreen = toScreen(parent, combo);
    MONITORINFO monitor {};
    // GetMonitorInfoW needs the structure's size filled in before the call.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&comboOnScreen, MONITOR_DEFAULTTONEAREST), &monitor);
    // Flipped up, the list ends where the combo starts. With a work area ending at 768, a combo at
    // 700 to 724 and a height of 64, the list would reach 788, so it takes 636 to 700 instead.
    if (r.bottom > monitor.rcWork.bottom)
        r = toScreen(
            parent, RECT {combo.left, combo.top - height, box.cx > 0 ? combo.left + box.cx : combo.right, combo.top});
    // WM_CREATE is handled inside this call, so the items are already in the pop-up's layout when
    // it returns.
    if (!Create(parent, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, r))
        return;
    ::ShowWindow(m_hWnd, SW_SHOW);
    // The window the combo lives in keeps its active look while the list has the focus.
    HWND top = m_hWnd;
    // GetParent gives a pop-up's owner, so the climb leads out of the pop-up to the outermost
    // window.
    while (HWND up = GetParent(top))
        top = up;
    ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
}

void CComboWnd::ScrollBy(int dx, int dy)
{
    if ((dx == 0 && dy == 0) || !m_pLayout)
        return;
    const SIZE offset = m_pLayout->GetScrollOffset();
    m_pLayout->SetScrollOffset(SIZE {offset.cx + dx, offset.cy + dy});
}

// Scrolls by just the distance the item sticks out, so an item already in view does not move.
void CComboWnd::RevealItem(int index)
{
    if (!m_pOwner || !m_pLayout || m_pOwner->GetSelectedIndex() < 0)
        return;
    CControlUI *item = m_pOwner->GetChildAt(index);
    if (!item)
        return;
    // A visible horizontal scroll bar covers the bottom of the list, so its height does not count
    // as visible room.
    RECT list = m_pLayout->GetBounds();
    if (CScrollBarUI *bar = m_pLayout->GetHorizontalScrollBar(); bar && bar->IsVisible())
        list.bottom -= bar->GetFixedHeight();
    const RECT &r = item->GetBounds();
    // An item ending exactly at the list's bottom fails this test, but the scroll distance is then
    // 0 and ScrollBy does nothing.
    if (r.top >= list.top && r.bottom < list.bottom)
        return;
    // Both distances are signed: an item top of -19 against a list top of 1 scrolls by -20, an
    // item bottom of 170 against a list bottom of 149 by 21.
    if (r.top < list.top)
        ScrollBy(0, r.top - list.top);
    else
        ScrollBy(0, r.bottom - list.bottom);
}

// Attaches the combo to its own manager and parent again, without a new initialisation. Setting
// the unchanged bounds then runs CComboUI::SetBounds, which empties the rectangles the items had
// in the list.
void CComboWnd::returnItems()
{
    if (!m_pOwner)
        return;
    m_pOwner->AttachToManager(m_pOwner->GetWindowManager(), m_pOwner->GetParent(), false);
    m_pOwner->SetBounds(m_pOwner->GetBounds());
}

void CComboWnd::itemInserted(CControlUI *item, int index)
{
    if (m_pLayout)
        m_pLayout->InsertChild(item, index);
}

// Must run before the combo's container removes the item, since the item is still walked here
// after leaving the layout.
void CComboWnd::itemRemoved(CControlUI *item)
{
    if (!m_pLayout)
        return;
    m_pLayout->RemoveChild(item);
    // The list's manager must not keep pointing at the item (focus, hover) once it is gone.
    item->SearchControl(
        [](CControlUI *control, void *manager) -> CControlUI * {
            // Returning null for each control keeps the search going, so that controls nested in
            // the item are forgotten too.
            static_cast<CWindowManagerUI *>(manager)->ForgetControl(control);
            return nullptr;
        },
        &m_pm, 0);
}

// Messages that break out of the switch still go to the pop-up's manager and then to the base
// window; those that return end here.
LRESULT CComboWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        m_pm.Init(m_hWnd);
        m_pLayout = new CVerticalLayoutUI;
        CWindowManagerUI *comboManager = m_pOwner->GetWindowManager();
        m_pm.SetResourceParent(comboManager);
        m_pLayout->AttachToManager(&m_pm, nullptr, true);
        // The order decides which setting wins: manager defaults first, then the fixed look below,
        // and the combo's own drop-down attributes last.
        if (const wchar_t *defaults = comboManager->DefaultAttributesFor(L"VerticalLayout"))
            m_pLayout->ApplyAttributeString(defaults);
        m_pLayout->SetInset(RECT {1, 1, 1, 1});
        m_pLayout->SetBackColor(0xFFFFFFFF);
        m_pLayout->SetBorderColor(0xFFC6C7D2);
        m_pLayout->SetBorderSize(1);
        // The items stay the combo's: the layout only lends them room.
        m_pLayout->SetDeleteOnRemove(false);
        m_pLayout->EnableScrollBars(true, false);
        m_pLayout->ApplyAttributeString(m_pOwner->GetDropBoxAttributes());
        for (int i = 0; i < m_pOwner->GetChildCount(); ++i)
            m_pLayout->AddChild(m_pOwner->GetChildAt(i));
        m_pm.SetRootControl(m_pLayout);
        return 0;
    }
    // Every way of closing by key or click posts this message, so all of them share one path.
    // Posting WM_CLOSE rather than closing at once lets the current message finish first.
    case WM_KILLFOCUS:
        if (HWND(wParam) != m_hWnd)
            PostMessage(WM_CLOSE);
        break;
    // The items go back while the pop-up and its manager still exist; the message then continues
    // to the default handling.
    case WM_CLOSE:
        returnItems();
        if (m_pOwner)
            m_pOwner->SetFocus();
        break;
    // A release on a scroll bar keeps the list open. On any other control the close is only
    // posted, so the manager still gets this button-up first and can pass it to the item.
    case WM_LBUTTONUP: {
        POINT p {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        CControlUI *control = m_pm.FindControlAt(p);
        if (control && CUIString(control->GetTypeName()) != L"ScrollBarUI")
            PostMessage(WM_KILLFOCUS);
        break;
    }
    case WM_KEYDOWN:
        if (!m_pOwner)
            break;
        // Return keeps the current selection, while Escape goes back to the one noted in Open. If
        // there was none, that index is -1, which clears a selection made since.
        if (wParam == VK_RETURN) {
            PostMessage(WM_KILLFOCUS);
            break;
        }
        if (wParam == VK_ESCAPE) {
            m_pOwner->SelectIndex(m_iOldSel, true);
            RevealItem(m_iOldSel);
            PostMessage(WM_KILLFOCUS);
            break;
        }
        {
            // Other keys are replayed as the combo's own key events, so an open and a closed combo
            // move the selection by the same code.
            UIEvent event;
            event.Type = UIEVENT_KEYDOWN;
            event.chKey = wchar_t(wParam);
            event.pSender = m_pOwner;
            event.dwTimestamp = GetTickCount();
            m_pOwner->HandleEvent(event);
            RevealItem(m_pOwner->GetSelectedIndex());
        }
        return 0;
    case WM_MOUSEWHEEL:
        if (!m_pOwner)
            break;
        {
            UIEvent event;
            event.Type = UIEVENT_SCROLLWHEEL;
            event.pSender = m_pOwner;
            // The high word is the signed wheel distance: -120 gives 1, which the combo reads as
            // the next item, and 120 gives 0, the previous one.
            event.wParam = short(HIWORD(wParam)) < 0 ? 1 : 0;
            event.lParam = lParam;
            event.dwTimestamp = GetTickCount();
            m_pOwner->HandleEvent(event);
            RevealItem(m_pOwner->GetSelectedIndex());
        }
        return 0;
    default: break;
    }
    LRESULT result = 0;
    if (m_pm.HandleWindowMessage(message, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// The window owns its object, so deleting it must stay the last step. A combo that is already gone
// has cleared m_pOwner, and nothing of it is touched.
void CComboWnd::OnLastMessage(HWND)
{
    if (m_pOwner) {
        // A window destroyed without WM_CLOSE must not leave the items on its manager.
        if (m_pOwner->GetChildCount() > 0 && m_pOwner->GetChildAt(0)->GetWindowManager() == &m_pm)
            returnItems();
        // Clearing the pointer lets TriggerAction open a new list; the pushed look kept since the
        // button-up ends here as well.
        m_pOwner->m_pWindow = nullptr;
        m_pOwner->m_uButtonState &= ~UISTATE_PUSHED;
        m_pOwner->Invalidate();
    }
    delete this;
}

// ---- the combo ----

CComboUI::CComboUI() = default;

CComboUI::~CComboUI()
{
    // The items are taken back first, then both pointers are cut, because DestroyWindow leads to
    // OnLastMessage, which must not reach into a combo being destroyed.
    if (CComboWnd *window = m_pWindow) {
        window->returnItems();
        window->m_pOwner = nullptr;
        m_pWindow = nullptr;
        DestroyWindow(window->GetWindowHandle());
    }
}

const wchar_t *CComboUI::GetTypeName() const
{
    return L"ComboUI";
}

void *CComboUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"Combo")
        return this;
    // The cast matters: IListOwnerUI is a second base with its own address, which a plain this
    // passed as void pointer would miss.
    if (kind && CUIString(kind) == L"IListOwner")
        return static_cast<IListOwnerUI *>(this);
    return CContainerUI::QueryKind(kind);
}

UINT CComboUI::GetBehaviourFlags() const
{
    return UIFLAG_TABSTOP;
}

// While the list is open a further call changes nothing and still returns true.
bool CComboUI::TriggerAction()
{
    if (!CControlUI::TriggerAction())
        return false;
    if (!m_pWindow) {
        m_pWindow = new CComboWnd;
        m_pWindow->Open(this);
        if (!m_pWindow->GetWindowHandle()) {
            // No window to show the list in (the combo is not in one): nothing opens.
            delete m_pWindow;
            m_pWindow = nullptr;
            return true;
        }
        // Sent once the list is open, so items a handler adds or removes now also reach it through
        // itemInserted and itemRemoved.
        if (m_pManager)
            m_pManager->SendNotification(this, L"dropdown");
        Invalidate();
    }
    return true;
}

CUIString CComboUI::GetText() const
{
    CControlUI *selected = GetChildAt(m_iCurSel);
    return selected ? selected->GetText() : CUIString();
}

// Calls CControlUI directly, so the container does not lay the items out inside the combo's box.
void CComboUI::SetBounds(RECT rect)
{
    for (int i = 0; i < m_items.GetSize(); ++i)
        childAt(i)->SetBounds(RECT {0, 0, 0, 0});
    CControlUI::SetBounds(rect);
}

void CComboUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Also drops a capture, so a button-up arriving after disabling is not taken as the end of a
    // press.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CComboUI::HandleEvent(UIEvent &event)
{
    // With the mouse switched off, mouse events belong to the parent, if there is one.
    if (!IsMouseEnabled() && event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS: Invalidate(); break;
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled()) {
            TriggerAction();
            m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            // Pushed stays until the drop-down closes.
            m_uButtonState &= ~UISTATE_CAPTURED;
            Invalidate();
            return;
        }
        break;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_CONTEXTMENU: return;
    case UIEVENT_KEYDOWN:
        // Moves start beside the current index: with item 3 selected, Up searches from 2 and Down
        // from 4. Without a selection the index is -1, so Down starts at 0.
        switch (event.chKey) {
        case VK_UP:
        case VK_PRIOR: SelectIndex(FindSelectableItem(m_iCurSel - 1, false)); return;
        case VK_DOWN:
        case VK_NEXT: SelectIndex(FindSelectableItem(m_iCurSel + 1, true)); return;
        case VK_HOME: SelectIndex(FindSelectableItem(0, false)); return;
        case VK_END: SelectIndex(FindSelectableItem(GetChildCount() - 1, true)); return;
        case VK_F4: TriggerAction(); return;
        default: break;
        }
        break;
    case UIEVENT_SCROLLWHEEL:
        if (LOWORD(event.wParam) == 1)
            SelectIndex(FindSelectableItem(m_iCurSel + 1, true));
        else
            SelectIndex(FindSelectableItem(m_iCurSel - 1, false));
        return;
    case UIEVENT_MOUSEENTER:
        if (inside(m_rcBounds, event.ptMouse)) {
            m_uButtonState |= UISTATE_HOT;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSELEAVE:
        if (m_uButtonState & UISTATE_HOT) {
            m_uButtonState &= ~UISTATE_HOT;
            Invalidate();
        }
        return;
    default: break;
    }
    // Skips CContainerUI on purpose of the class's layout: the items are not children to be
    // handled in the combo's own box.
    CControlUI::HandleEvent(event);
}

// The old item is deselected before the new index is checked. A refused index therefore returns
// false with nothing selected and no notification: from item 2, SelectIndex(-1) leaves -1.
bool CComboUI::SelectIndex(int index, bool takeFocus)
{
    // Comes before the comparison, so choosing the item that is already selected closes the list
    // too.
    if (m_pWindow)
        m_pWindow->Close(1);
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    if (m_iCurSel >= 0) {
        CControlUI *current = GetChildAt(m_iCurSel);
        if (!current)
            return false;
        if (IListItemUI *item = AsListItem(current))
            item->SetItemSelected(false);
        m_iCurSel = -1;
    }
    const int count = m_items.GetSize();
    if (index < 0 || count == 0)
        return false;
    // An index past the end means the last item: 9 in a list of four becomes 3.
    index = std::min(index, count - 1);
    CControlUI *control = GetChildAt(index);
    IListItemUI *item = AsListItem(control);
    // Only a visible, enabled control that is a list item can be selected.
    if (!control || !control->IsVisible() || !control->IsEnabled() || !item)
        return false;
    m_iCurSel = index;
    if (m_pWindow || takeFocus)
        control->SetFocus();
    item->SetItemSelected(true);
    if (m_pManager)
        m_pManager->SendNotification(this, L"itemselect", WPARAM(index), LPARAM(old));
    Invalidate();
    return true;
}

bool CComboUI::AddChild(CControlUI *control)
{
    const int index = m_items.GetSize();
    // The item gets its owner and index before it is inserted. Appending shifts no other item, so
    // neither the numbering nor the selection needs correcting.
    if (IListItemUI *item = AsListItem(control)) {
        item->SetListOwner(this);
        item->SetListIndex(index);
    }
    // The qualified call bypasses the override below, which would tell the drop-down a second
    // time.
    if (!CContainerUI::InsertChild(control, index))
        return false;
    if (m_pWindow)
        m_pWindow->itemInserted(control, index);
    return true;
}

bool CComboUI::InsertChild(CControlUI *control, int index)
{
    if (!CContainerUI::InsertChild(control, index))
        return false;
    if (m_pWindow)
        m_pWindow->itemInserted(control, index);
    if (IListItemUI *item = AsListItem(control)) {
        item->SetListOwner(this);
        item->SetListIndex(index);
    }
    RenumberListItems(*this, index + 1);
    // The selection stays with its item: with 2 selected, an insertion at 1 or at 2 pushes that
    // item to 3.
    if (m_iCurSel >= index)
        ++m_iCurSel;
    return true;
}

bool CComboUI::MoveChildTo(CControlUI *control, int index)
{
    const int old = control ? m_items.Find(control) : -1;
    if (old < 0)
        return false;
    if (old == index)
        return true;
    // The selected control is remembered across the move and its new number read back. Moving item
    // 0 to 3 turns a selected 2 into 1.
    CControlUI *selected = childAt(m_iCurSel);
    if (!CContainerUI::MoveChildTo(control, index))
        return false;
    RenumberListItems(*this, std::min(old, index), std::max(old, index));
    if (IListItemUI *item = AsListItem(selected))
        m_iCurSel = item->GetListIndex();
    return true;
}

bool CComboUI::removeItemAt(int index)
{
    CControlUI *child = childAt(index);
    if (!child)
        return false;
    // The drop-down lets go first, because the container's removal may destroy the item.
    if (m_pWindow)
        m_pWindow->itemRemoved(child);
    if (!CContainerUI::RemoveChild(child))
        return false;
    RenumberListItems(*this, index);
    if (index == m_iCurSel) {
        // Resetting the index first keeps SelectIndex from returning early or deselecting whatever
        // now stands there. The search for a successor starts at the freed position.
        m_iCurSel = -1;
        SelectIndex(FindSelectableItem(index, false), false);
    } else if (index < m_iCurSel) {
        // Removing item 1 while 3 is selected leaves the same item selected as 2.
        --m_iCurSel;
    }
    return true;
}

bool CComboUI::RemoveChild(CControlUI *control)
{
    // A null or foreign control becomes -1, for which removeItemAt finds no child and returns
    // false.
    return removeItemAt(control ? m_items.Find(control) : -1);
}

bool CComboUI::RemoveChildAt(int index)
{
    return removeItemAt(index);
}

void CComboUI::RemoveAllChildren()
{
    // The selection is dropped without an "itemselect" notification.
    m_iCurSel = -1;
    if (m_pWindow)
        for (int i = 0; i < m_items.GetSize(); ++i)
            m_pWindow->itemRemoved(childAt(i));
    CContainerUI::RemoveAllChildren();
}

void CComboUI::SetTextPadding(RECT padding)
{
    m_rcTextPadding = padding;
    Invalidate();
}

void CComboUI::SetNormalImage(const wchar_t *description)
{
    m_sNormalImage = description;
    Invalidate();
}

void CComboUI::SetHotImage(const wchar_t *description)
{
    m_sHotImage = description;
    Invalidate();
}

void CComboUI::SetPushedImage(const wchar_t *description)
{
    m_sPushedImage = description;
    Invalidate();
}

void CComboUI::SetFocusedImage(const wchar_t *description)
{
    m_sFocusedImage = description;
    Invalidate();
}

void CComboUI::SetDisabledImage(const wchar_t *description)
{
    m_sDisabledImage = description;
    Invalidate();
}

void CComboUI::SetItemTextPadding(RECT padding)
{
    m_ListInfo.rcTextPadding = padding;
    Invalidate();
}

void CComboUI::SetItemTextColor(DWORD colour)
{
    m_ListInfo.dwTextColor = colour;
    Invalidate();
}

void CComboUI::SetItemShowHtml(bool show)
{
    if (m_ListInfo.bShowHtml == show)
        return;
    m_ListInfo.bShowHtml = show;
    Invalidate();
}

void CComboUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"textpadding") {
        // Entries the parser does not fill stay 0; the order is left, top, right, bottom.
        int v[4] = {0, 0, 0, 0};
        attr::numbers(value, v, 4);
        SetTextPadding(RECT {v[0], v[1], v[2], v[3]});
    } else if (n == L"normalimage") {
        SetNormalImage(value);
    } else if (n == L"hotimage") {
        SetHotImage(value);
    } else if (n == L"pushedimage") {
        SetPushedImage(value);
    } else if (n == L"focusedimage") {
        SetFocusedImage(value);
    } else if (n == L"disabledimage") {
        SetDisabledImage(value);
    } else if (n == L"dropbox") {
        SetDropBoxAttributes(value);
    } else if (n == L"dropboxsize") {
        int v[2] = {0, 0};
        attr::numbers(value, v, 2);
        SetDropBoxSize(SIZE {v[0], v[1]});
    } else {
        // The shared list attributes are tried first, and only a name they do not know goes on to
        // the container.
        switch (ApplyListAttribute(m_ListInfo, name, value)) {
        case UIListAttribute::Unknown: CContainerUI::SetAttribute(name, value); break;
        case UIListAttribute::Padding:
        case UIListAttribute::Html: Invalidate(); break;
        case UIListAttribute::Look:
            // Of the look settings only the item text colour repaints the combo, matching
            // SetItemTextColor; the others are just stored.
            if (n == L"itemtextcolor")
                Invalidate();
            break;
        case UIListAttribute::Stored: break;
        }
    }
}

SIZE CComboUI::MeasureSize(SIZE available)
{
    if (m_cyFixed != 0)
        return CControlUI::MeasureSize(available);
    // Without a fixed height the box is the default font's height plus 12, so 16 gives 28; without
    // a manager it is 12.
    return SIZE {m_cxFixed, (m_pManager ? m_pManager->DefaultFontInfo()->tm.tmHeight : 0) + 12};
}

void CComboUI::Paint(HDC dc, const RECT &dirty)
{
    // Going past CContainerUI keeps the items from being painted as children of the box.
    CControlUI::Paint(dc, dirty);
}

bool CComboUI::drawOrForget(HDC dc, CUIString &description)
{
    if (description.IsEmpty())
        return false;
    if (DrawImage(dc, description))
        return true;
    // The description is the member itself, passed by reference, so an image that fails once is
    // not tried at each repaint.
    description.Empty();
    return false;
}

// Focus and disabled bits are refreshed here, just before use. Disabled outranks pushed, then hot,
// then focused; if the winning state has no usable image, the normal one is drawn, not the next
// state's.
void CComboUI::PaintStateImage(HDC dc)
{
    if (IsFocused())
        m_uButtonState |= UISTATE_FOCUSED;
    else
        m_uButtonState &= ~UISTATE_FOCUSED;
    if (!IsEnabled())
        m_uButtonState |= UISTATE_DISABLED;
    else
        m_uButtonState &= ~UISTATE_DISABLED;
    CUIString *image = nullptr;
    if (m_uButtonState & UISTATE_DISABLED)
        image = &m_sDisabledImage;
    else if (m_uButtonState & UISTATE_PUSHED)
        image = &m_sPushedImage;
    else if (m_uButtonState & UISTATE_HOT)
        image = &m_sHotImage;
    else if (m_uButtonState & UISTATE_FOCUSED)
        image = &m_sFocusedImage;
    if (image && drawOrForget(dc, *image))
        return;
    drawOrForget(dc, m_sNormalImage);
}

void CComboUI::PaintText(HDC dc)
{
    CControlUI *selected = childAt(m_iCurSel);
    if (!selected)
        return;
    const RECT r {m_rcBounds.left + m_rcTextPadding.left, m_rcBounds.top + m_rcTextPadding.top,
        m_rcBounds.right - m_rcTextPadding.right, m_rcBounds.bottom - m_rcTextPadding.bottom};
    // A list item draws its text straight into the padded box, without being moved.
    if (IListItemUI *item = AsListItem(selected)) {
        item->PaintItemText(dc, r);
        return;
    }
    // Any other control is placed in the box just for this painting and then gets its old
    // rectangle back.
    const RECT old = selected->GetBounds();
    selected->SetBounds(r);
    selected->Paint(dc, r);
    selected->SetBounds(old);
}

} // namespace DuiLib
