/*
 * Implements a push button and, on top of it, an option that either toggles or acts as one choice
 * of a named group. Mouse events and selection set bits in m_uButtonState, painting adds the focus
 * and disabled bits, and the images and text colours are chosen from the result. Mouse and
 * keyboard both end in TriggerAction, which sends "click"; the option extends it to change its
 * selection and send "selectchanged". Options of one group find each other through a member list
 * held by the manager, so they must join and leave it as their group, manager or lifetime changes.
 */
#include "UIButton.h"

#include "UIAttribute_p.h"
#include "UIManager.h"
#include "UIPtrArray.h"
#include "UIRender.h"

namespace DuiLib {

namespace {
// Right and bottom edges are outside, as usual for a RECT: with left 0 and right 100, x = 99 is
// inside and x = 100 is not. An empty rectangle contains no point.
bool inside(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
} // namespace

CButtonUI::CButtonUI()
{
    // DT_VCENTER has an effect only together with DT_SINGLELINE.
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

const wchar_t *CButtonUI::GetTypeName() const
{
    return L"ButtonUI";
}

void *CButtonUI::QueryKind(const wchar_t *kind)
{
    // The pointer goes out as void, so callers must cast it back to the class that belongs to the
    // kind they asked for. Other kinds, and null, are left to the base class.
    if (kind && CUIString(kind) == L"Button")
        return this;
    return CLabelUI::QueryKind(kind);
}

UINT CButtonUI::GetBehaviourFlags() const
{
    return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::TriggerAction()
{
    // When the base class refuses, no "click" is sent and the option leaves its selection alone.
    // Without a manager the action still counts as done.
    if (!CControlUI::TriggerAction())
        return false;
    if (m_pManager)
        m_pManager->SendNotification(this, L"click", 0, 0, false);
    return true;
}

void CButtonUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Dropping all bits also ends a press in progress, so releasing the mouse later does not
    // trigger a click.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CButtonUI::HandleEvent(UIEvent &event)
{
    // A control with the mouse switched off hands mouse events to its parent, as if it were not
    // there. Both limits are exclusive markers, not events.
    if (!IsMouseEnabled() && event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CLabelUI::HandleEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS: Invalidate(); break;
    case UIEVENT_KEYDOWN:
        // Handled keys stop here; other keys, or these two with the keyboard disabled, go on to
        // the label.
        if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
            TriggerAction();
            return;
        }
        break;
    case UIEVENT_BUTTONDOWN:
    // Windows reports the second press of a quick pair as a double click instead of a button down,
    // so it has to start a press as well.
    case UIEVENT_DBLCLICK:
        if (inside(m_rcBounds, event.ptMouse) && IsEnabled()) {
            m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        // Captured lasts for the whole press, while pushed follows the pointer: dragging out shows
        // the button released, dragging back in shows it pressed again.
        if (m_uButtonState & UISTATE_CAPTURED) {
            if (inside(m_rcBounds, event.ptMouse))
                m_uButtonState |= UISTATE_PUSHED;
            else
                m_uButtonState &= ~UISTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        // Only a press that began on this button counts, and only if it ends inside; press, drag
        // out and release gives no click. The state is changed after TriggerAction returns, so the
        // button has to outlive that call.
        if (m_uButtonState & UISTATE_CAPTURED) {
            if (inside(m_rcBounds, event.ptMouse))
                TriggerAction();
            m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            Invalidate();
        }
        return;
    case UIEVENT_CONTEXTMENU:
        if (IsMenuEnabled() && m_pManager)
            m_pManager->SendNotification(this, L"menu", event.wParam, event.lParam, false);
        return;
    case UIEVENT_MOUSEENTER:
        if (IsEnabled()) {
            m_uButtonState |= UISTATE_HOT;
            Invalidate();
        }
        break;
    case UIEVENT_MOUSELEAVE:
        // A disabled button has no hot bit to remove, as SetEnabled cleared it.
        if (IsEnabled()) {
            m_uButtonState &= ~UISTATE_HOT;
            Invalidate();
        }
        break;
    // A system cursor loaded this way is shared and must not be destroyed.
    case UIEVENT_SETCURSOR: ::SetCursor(LoadCursorW(nullptr, IDC_HAND)); return;
    default: break;
    }
    CLabelUI::HandleEvent(event);
}

void CButtonUI::SetNormalImage(const wchar_t *description)
{
    // Only the description is stored here; drawing is tried at the next paint. Setting it again
    // also gives an image that drawOrForget has dropped another chance.
    m_sNormalImage = description;
    Invalidate();
}

void CButtonUI::SetHotImage(const wchar_t *description)
{
    m_sHotImage = description;
    Invalidate();
}

void CButtonUI::SetHotForeImage(const wchar_t *description)
{
    m_sHotForeImage = description;
    Invalidate();
}

void CButtonUI::SetPushedImage(const wchar_t *description)
{
    m_sPushedImage = description;
    Invalidate();
}

void CButtonUI::SetFocusedImage(const wchar_t *description)
{
    m_sFocusedImage = description;
    Invalidate();
}

void CButtonUI::SetDisabledImage(const wchar_t *description)
{
    m_sDisabledImage = description;
    Invalidate();
}

void CButtonUI::SetForeImage(const wchar_t *description)
{
    m_sForeImage = description;
    Invalidate();
}

void CButtonUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"normalimage")
        SetNormalImage(value);
    else if (n == L"hotimage")
        SetHotImage(value);
    else if (n == L"pushedimage")
        SetPushedImage(value);
    else if (n == L"focusedimage")
        SetFocusedImage(value);
    else if (n == L"disabledimage")
        SetDisabledImage(value);
    else if (n == L"foreimage")
        SetForeImage(value);
    else if (n == L"hotforeimage")
        SetHotForeImage(value);
    else if (n == L"hotbkcolor")
        SetHotBkColor(attr::colour(value));
    else if (n == L"hottextcolor")
        SetHotTextColor(attr::colour(value));
    else if (n == L"pushedtextcolor")
        SetPushedTextColor(attr::colour(value));
    else if (n == L"focusedtextcolor")
        SetFocusedTextColor(attr::colour(value));
    else
        CLabelUI::SetAttribute(name, value);
}

SIZE CButtonUI::MeasureSize(SIZE available)
{
    // A fixed height leaves measuring to the base class. Otherwise the height is that of the font
    // plus 8: a font 16 high gives 24, and without a font it is 8.
    if (m_cyFixed != 0)
        return CControlUI::MeasureSize(available);
    const UIFontInfo *font = m_pManager ? m_pManager->FontInfoAt(m_iFont) : nullptr;
    return SIZE {m_cxFixed, (font ? font->tm.tmHeight : 0) + 8};
}

// Focus and enabled state are read afresh before painting, so their bits need no upkeep in the
// event code. Pushed, hot and selected are kept by the events and setters.
void CButtonUI::refreshLookState()
{
    if (IsFocused())
        m_uButtonState |= UISTATE_FOCUSED;
    else
        m_uButtonState &= ~UISTATE_FOCUSED;
    if (!IsEnabled())
        m_uButtonState |= UISTATE_DISABLED;
    else
        m_uButtonState &= ~UISTATE_DISABLED;
}

// A description that cannot be drawn is cleared, so that it is not tried again at every paint. The
// false result lets the caller fall back to another image.
bool CButtonUI::drawOrForget(HDC dc, CUIString &description)
{
    if (description.IsEmpty())
        return false;
    if (DrawImage(dc, description))
        return true;
    description.Empty();
    return false;
}

// Only the first state that applies is considered, in the order disabled, pushed, hot, focused.
// `fore` records that its image was drawn and replaces the normal one; a pushed button without a
// pushed image therefore shows the normal image. The fore image goes on top.
void CButtonUI::PaintStateImage(HDC dc)
{
    refreshLookState();
    bool fore = false;
    if (m_uButtonState & UISTATE_DISABLED) {
        fore = drawOrForget(dc, m_sDisabledImage);
    } else if (m_uButtonState & UISTATE_PUSHED) {
        fore = drawOrForget(dc, m_sPushedImage);
    } else if (m_uButtonState & UISTATE_HOT) {
        if (!m_sHotImage.IsEmpty()) {
            drawOrForget(dc, m_sHotImage);
            // With a hot image the normal one is not drawn, and a hot fore image takes the place
            // of the ordinary fore image.
            if (!m_sHotForeImage.IsEmpty()) {
                drawOrForget(dc, m_sHotForeImage);
                return;
            }
            drawOrForget(dc, m_sForeImage);
            return;
        }
        // 0 means no colour was set. The fill stands alone, without the normal or fore image.
        if (m_dwHotBkColor != 0) {
            CUIPainter::FillColor(dc, m_rcPaint, AdjustColor(m_dwHotBkColor));
            return;
        }
    } else if (m_uButtonState & UISTATE_FOCUSED) {
        fore = drawOrForget(dc, m_sFocusedImage);
    }
    if (!fore)
        drawOrForget(dc, m_sNormalImage);
    drawOrForget(dc, m_sForeImage);
}

void CButtonUI::drawText(HDC dc, DWORD colour)
{
    RECT area = textArea();
    if (m_bShowHtml) {
        int links = 0;
        CUIPainter::DrawFormattedText(dc, m_pManager, area, m_sText, colour, nullptr, nullptr, links, m_uTextStyle);
    } else {
        CUIPainter::DrawPlainText(dc, m_pManager, area, m_sText, colour, m_iFont, m_uTextStyle);
    }
}

void CButtonUI::PaintText(HDC dc)
{
    refreshLookState();
    takeDefaultColours();
    if (m_sText.IsEmpty())
        return;
    DWORD colour = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    // Here a state without a colour of its own passes on to the next: a button both pushed and
    // hot, with only a hot colour set, is drawn in the hot colour. 0 again means not set.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor != 0)
        colour = m_dwPushedTextColor;
    else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor != 0)
        colour = m_dwHotTextColor;
    else if ((m_uButtonState & UISTATE_FOCUSED) && m_dwFocusedTextColor != 0)
        colour = m_dwFocusedTextColor;
    drawText(dc, colour);
}

COptionUI::~COptionUI()
{
    // Otherwise the group's list would keep a pointer to a deleted option. This needs the manager,
    // which is why the builder attaches a control again before discarding it.
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->LeaveOptionGroup(m_sGroupName, this);
}

const wchar_t *COptionUI::GetTypeName() const
{
    return L"OptionUI";
}

void *COptionUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"Option")
        return this;
    return CButtonUI::QueryKind(kind);
}

void COptionUI::AttachToManager(CWindowManagerUI *manager, CControlUI *parent, bool init)
{
    CButtonUI::AttachToManager(manager, parent, init);
    // The base call comes first because m_pManager is used here. An option from a skin may already
    // have joined through SetGroup while its attributes were read, so JoinOptionGroup can be
    // called for one that is in the list.
    if (init && !m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->JoinOptionGroup(m_sGroupName, this);
}

bool COptionUI::TriggerAction()
{
    if (!CButtonUI::TriggerAction())
        return false;
    // Alone, an option toggles. In a group a click can only select: on the option already
    // selected, "click" is sent but SetSelected returns early, without "selectchanged".
    SetSelected(m_sGroupName.IsEmpty() ? !m_bSelected : true);
    return true;
}

void COptionUI::SetEnabled(bool enabled)
{
    // Bypasses the button's version, which would clear the selected bit along with the rest.
    CControlUI::SetEnabled(enabled);
    if (!IsEnabled())
        m_uButtonState = m_bSelected ? UINT(UISTATE_SELECTED) : 0;
}

void COptionUI::SetSelected(bool selected)
{
    // Besides saving work, this stops the group handling: members that are not selected return
    // here at once when told to deselect.
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    if (selected)
        m_uButtonState |= UISTATE_SELECTED;
    else
        m_uButtonState &= ~UISTATE_SELECTED;
    if (m_pManager) {
        // An ungrouped option reports both directions, a grouped one only being selected. With A
        // selected among A, B and C, selecting B clears A silently, leaves C untouched and sends
        // one "selectchanged", from B. Without a manager the other members are not reached.
        if (m_sGroupName.IsEmpty()) {
            m_pManager->SendNotification(this, L"selectchanged", 0, 0, false);
        } else if (selected) {
            if (CUIPtrArray *members = m_pManager->OptionGroupMembers(m_sGroupName)) {
                // A copy, as a deselected option may change the list while it is walked.
                const CUIPtrArray others(*members);
                for (int i = 0; i < others.GetSize(); ++i) {
                    auto *other = static_cast<COptionUI *>(others.GetAt(i));
                    if (other != this)
                        other->SetSelected(false);
                }
            }
            m_pManager->SendNotification(this, L"selectchanged", 0, 0, false);
        }
    }
    Invalidate();
}

void COptionUI::SetGroup(const wchar_t *group)
{
    const CUIString next(group ? group : L"");
    if (next == m_sGroupName)
        return;
    // Must run while m_sGroupName still holds the old name, under which the option is listed.
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->LeaveOptionGroup(m_sGroupName, this);
    m_sGroupName = next;
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->JoinOptionGroup(m_sGroupName, this);
    SetSelected(m_bSelected);
}

void COptionUI::SetSelectedImage(const wchar_t *description)
{
    m_sSelectedImage = description;
    Invalidate();
}

void COptionUI::SetSelectedHotImage(const wchar_t *description)
{
    m_sSelectedHotImage = description;
    Invalidate();
}

void COptionUI::SetOptionForeImage(const wchar_t *description)
{
    m_sOptionForeImage = description;
    Invalidate();
}

void COptionUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"group")
        SetGroup(value);
    else if (n == L"selected")
        SetSelected(attr::isTrue(value));
    else if (n == L"selectedimage")
        SetSelectedImage(value);
    else if (n == L"selectedhotimage")
        SetSelectedHotImage(value);
    else if (n == L"foreimage")
        SetOptionForeImage(value);
    else if (n == L"selectedbkcolor")
        SetSelectedBkColor(attr::colour(value));
    else if (n == L"selectedtextcolor")
        SetSelectedTextColor(attr::colour(value));
    else
        CButtonUI::SetAttribute(name, value);
}

void COptionUI::PaintStateImage(HDC dc)
{
    // An option shows no pressed look, and the button code called below must not see the bit
    // either.
    m_uButtonState &= ~UISTATE_PUSHED;
    // Looks are tried from the most specific: selected and hot, then selected, then the button's
    // own. An image that fails to draw falls back to the button's painting. A selected background
    // colour is used only without a selected image, and then the option's fore image is left out.
    if ((m_uButtonState & UISTATE_HOT) && m_bSelected && !m_sSelectedHotImage.IsEmpty()) {
        if (!drawOrForget(dc, m_sSelectedHotImage))
            CButtonUI::PaintStateImage(dc);
    } else if (m_uButtonState & UISTATE_SELECTED) {
        if (!m_sSelectedImage.IsEmpty()) {
            if (!drawOrForget(dc, m_sSelectedImage))
                CButtonUI::PaintStateImage(dc);
        } else if (m_dwSelectedBkColor != 0) {
            CUIPainter::FillColor(dc, m_rcPaint, AdjustColor(m_dwSelectedBkColor));
            return;
        } else {
            CButtonUI::PaintStateImage(dc);
        }
    } else {
        CButtonUI::PaintStateImage(dc);
    }
    drawOrForget(dc, m_sOptionForeImage);
}

void COptionUI::PaintText(HDC dc)
{
    if (!(m_uButtonState & UISTATE_SELECTED)) {
        CButtonUI::PaintText(dc);
        return;
    }
    // The selected colour stands in for the text colour just for this call, and the old value is
    // put back at the end so that the unselected look keeps its own. Hot, pushed and focused
    // colours play no part while the option is selected.
    const DWORD kept = m_dwTextColor;
    if (m_dwSelectedTextColor != 0)
        m_dwTextColor = m_dwSelectedTextColor;
    takeDefaultColours();
    if (!m_sText.IsEmpty())
        drawText(dc, IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor);
    m_dwTextColor = kept;
}

const wchar_t *CCheckBoxUI::GetTypeName() const
{
    return L"CheckBoxUI";
}

} // namespace DuiLib
