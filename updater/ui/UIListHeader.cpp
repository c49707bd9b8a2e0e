// The list's header bar and its column items: sizes, dragging a column's edge, clicks and painting.
#include "UIList.h"

#include "UIAttribute_p.h"
#include "UIControl_p.h"
#include "UIManager.h"
#include "UIRender.h"

#include <algorithm>

namespace DuiLib {

using ui::inside;
using ui::isMouseEvent;

// ---- header bar ----

const wchar_t *CListHeaderUI::GetTypeName() const
{
    return L"ListHeaderUI";
}

// The list recognises a header bar by this kind and casts the result back to CListHeaderUI, so the
// pointer returned must be of exactly that type.
void *CListHeaderUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"ListHeader")
        return this;
    return CHorizontalLayoutUI::QueryKind(kind);
}

// The width is the sum of the children's widths, which the list body then uses as the width of its
// rows. The height is measured only without a fixed one and with a manager: a font height of 16
// starts at 22, and a header item measuring 30 raises it to 30.
SIZE CListHeaderUI::MeasureSize(SIZE available)
{
    SIZE size {0, m_cyFixed};
    const bool measureHeight = size.cy == 0 && m_pManager;
    if (measureHeight)
        size.cy = m_pManager->DefaultFontInfo()->tm.tmHeight + 6;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        const SIZE item = childAt(i)->MeasureSize(available);
        size.cx += item.cx;
        if (measureHeight)
            size.cy = std::max(size.cy, item.cy);
    }
    return size;
}

// ---- header item ----

CListHeaderItemUI::CListHeaderItemUI()
{
    // Also the limit for dragging: HandleEvent accepts only widths above the minimum, so a drag
    // cannot go below 17 unless the minimum is changed.
    SetMinWidth(16);
}

const wchar_t *CListHeaderItemUI::GetTypeName() const
{
    // The list sorts controls by looking for this text in the type name. With a different name,
    // columns would be added to the body as items.
    return L"ListHeaderItemUI";
}

void *CListHeaderItemUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"ListHeaderItem")
        return this;
    return CControlUI::QueryKind(kind);
}

UINT CListHeaderItemUI::GetBehaviourFlags() const
{
    // Asks for cursor events only where a separator strip exists; a width of 0 switches the resize
    // cursor off.
    return IsEnabled() && m_iSepWidth != 0 ? UIFLAG_SETCURSOR : 0;
}

void CListHeaderItemUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Drops every state bit, so disabling a column also ends a drag or press in progress.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CListHeaderItemUI::SetDragable(bool dragable)
{
    m_bDragable = dragable;
    // Ends a running drag, since mouse moves look only at the captured bit and not at m_bDragable.
    if (!dragable)
        m_uButtonState &= ~UISTATE_CAPTURED;
}

RECT CListHeaderItemUI::GetSeparatorRect() const
{
    const RECT &b = m_rcBounds;
    // Subtracting the negative width moves the edge inwards: width -4 with the left side at 100
    // gives 100..104. A width of 4 with the right side at 180 gives 176..180.
    if (m_iSepWidth < 0)
        return RECT {b.left, b.top, b.left - m_iSepWidth, b.bottom};
    return RECT {b.right - m_iSepWidth, b.top, b.right, b.bottom};
}

void CListHeaderItemUI::HandleEvent(UIEvent &event)
{
    if (!IsMouseEnabled() && isMouseEvent(event)) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    // The strip plus 4 pixels on its inner side.
    RECT grab = GetSeparatorRect();
    // Widened for the mouse only; painting uses the bare strip. A strip at 176..180 can be grabbed
    // from 172.
    if (m_iSepWidth < 0)
        grab.right += 4;
    else
        grab.left -= 4;
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS: Invalidate(); break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (!IsEnabled())
            break;
        // A press is either a click or the start of a drag, never both. The click is reported on
        // the press, not on the release, and a press on the strip of a column that cannot be
        // dragged does nothing.
        if (!inside(grab, event.ptMouse)) {
            m_uButtonState |= UISTATE_PUSHED;
            if (m_pManager)
                m_pManager->SendNotification(this, L"headerclick");
            Invalidate();
        } else if (m_bDragable) {
            m_uButtonState |= UISTATE_CAPTURED;
            m_ptLastMouse = event.ptMouse;
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            m_uButtonState &= ~UISTATE_CAPTURED;
            // Layout is requested from the header's parent, not just from the header, because the
            // widths of the list's rows depend on the columns.
            if (m_pParent)
                m_pParent->MarkParentForLayout();
        } else if (m_uButtonState & UISTATE_PUSHED) {
            m_uButtonState &= ~UISTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_uButtonState & UISTATE_CAPTURED) {
            RECT r = m_rcBounds;
            // The strip's side decides which edge follows the mouse; the opposite edge stays where
            // it is.
            if (m_iSepWidth >= 0)
                r.right += event.ptMouse.x - m_ptLastMouse.x;
            else
                r.left += event.ptMouse.x - m_ptLastMouse.x;
            // A width that is too small is ignored and m_ptLastMouse keeps its value, so the edge
            // waits for the mouse to come back. From a width of 80, moving 70 left would give 10
            // and is refused; returning to 50 left gives 30 and is accepted.
            if (GetMinWidth() < r.right - r.left) {
                // The fixed width is what MeasureSize reports, so the new width lasts through
                // later layouts.
                m_cxFixed = r.right - r.left;
                m_ptLastMouse = event.ptMouse;
                if (m_pParent)
                    m_pParent->MarkParentForLayout();
            }
            return;
        }
        break;
    case UIEVENT_SETCURSOR:
        // The same conditions as for starting a drag, so the resize cursor appears only where a
        // press would begin one.
        if (IsEnabled() && m_bDragable && inside(grab, event.ptMouse)) {
            ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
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

void CListHeaderItemUI::SetNormalImage(const wchar_t *description)
{
    m_sNormalImage = description;
    Invalidate();
}

void CListHeaderItemUI::SetHotImage(const wchar_t *description)
{
    m_sHotImage = description;
    Invalidate();
}

void CListHeaderItemUI::SetPushedImage(const wchar_t *description)
{
    m_sPushedImage = description;
    Invalidate();
}

void CListHeaderItemUI::SetFocusedImage(const wchar_t *description)
{
    m_sFocusedImage = description;
    Invalidate();
}

void CListHeaderItemUI::SetSepImage(const wchar_t *description)
{
    m_sSepImage = description;
    Invalidate();
}

// The image names go through setters that repaint; the other names handled here only store their
// value, and unknown ones go to the base class.
void CListHeaderItemUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"dragable")
        SetDragable(attr::isTrue(value));
    else if (n == L"sepwidth")
        SetSepWidth(attr::number(value));
    else if (n == L"align")
        m_uTextStyle = attr::alignedStyle(m_uTextStyle, value);
    else if (n == L"endellipsis")
        m_uTextStyle = attr::isTrue(value) ? m_uTextStyle | DT_END_ELLIPSIS : m_uTextStyle & ~DT_END_ELLIPSIS;
    else if (n == L"font")
        SetFont(attr::number(value));
    else if (n == L"textcolor")
        SetTextColor(attr::colour(value));
    else if (n == L"textpadding")
        SetTextPadding(attr::rect(value));
    else if (n == L"showhtml")
        SetShowHtml(attr::isTrue(value));
    else if (n == L"normalimage")
        SetNormalImage(value);
    else if (n == L"hotimage")
        SetHotImage(value);
    else if (n == L"pushedimage")
        SetPushedImage(value);
    else if (n == L"focusedimage")
        SetFocusedImage(value);
    else if (n == L"sepimage")
        SetSepImage(value);
    else
        CControlUI::SetAttribute(name, value);
}

SIZE CListHeaderItemUI::MeasureSize(SIZE available)
{
    // Without a fixed height the stored width is returned as it is, with the default font's height
    // plus 14: a font height of 16 gives 30. With no manager the height is just 14.
    if (m_cyFixed != 0)
        return CControlUI::MeasureSize(available);
    return SIZE {m_cxFixed, (m_pManager ? m_pManager->DefaultFontInfo()->tm.tmHeight : 0) + 14};
}

// Takes the description by reference because a failed drawing empties the caller's own member, so
// that image is not tried again at each repaint.
bool CListHeaderItemUI::drawOrForget(HDC dc, CUIString &description, const wchar_t *modifier)
{
    if (description.IsEmpty())
        return false;
    if (DrawImage(dc, description, modifier))
        return true;
    description.Empty();
    return false;
}

void CListHeaderItemUI::PaintStateImage(HDC dc)
{
    // The focus bit is brought up to date here; the focus events themselves only request a
    // repaint.
    if (IsFocused())
        m_uButtonState |= UISTATE_FOCUSED;
    else
        m_uButtonState &= ~UISTATE_FOCUSED;
    CUIString *image = &m_sNormalImage;
    // Pushed wins over hot and hot over focused. A state without an image, including one emptied
    // after a failed drawing, falls back to the normal image.
    if (m_uButtonState & UISTATE_PUSHED)
        image = &m_sPushedImage;
    else if (m_uButtonState & UISTATE_HOT)
        image = &m_sHotImage;
    else if (m_uButtonState & UISTATE_FOCUSED)
        image = &m_sFocusedImage;
    if (image->IsEmpty())
        image = &m_sNormalImage;
    drawOrForget(dc, *image);
    if (!m_sSepImage.IsEmpty()) {
        const RECT sep = GetSeparatorRect();
        // The target is given relative to the item's top left corner. For an item at 100..180, 24
        // high, with a strip of 4, it is 76,0,80,24. It is rebuilt at each paint because dragging
        // changes the bounds.
        m_sSepImageModify.Format(L"dest='%d,%d,%d,%d'", int(sep.left - m_rcBounds.left), int(sep.top - m_rcBounds.top),
            int(sep.right - m_rcBounds.left), int(sep.bottom - m_rcBounds.top));
        drawOrForget(dc, m_sSepImage, m_sSepImageModify);
    }
}

void CListHeaderItemUI::PaintText(HDC dc)
{
    // A colour of 0 stands for "not set". The manager's default is stored at the first paint, so a
    // later change of that default does not reach this item.
    if (m_dwTextColor == 0 && m_pManager)
        m_dwTextColor = m_pManager->DefaultTextColor();
    if (m_sText.IsEmpty())
        return;
    RECT r {m_rcBounds.left + m_rcTextPadding.left, m_rcBounds.top + m_rcTextPadding.top,
        m_rcBounds.right - m_rcTextPadding.right, m_rcBounds.bottom - m_rcTextPadding.bottom};
    // Single-line output is forced in both branches, whatever SetTextStyle stored. The item's own
    // font index is passed only for plain text.
    if (m_bShowHtml) {
        int none = 0;
        CUIPainter::DrawFormattedText(
            dc, m_pManager, r, m_sText, m_dwTextColor, nullptr, nullptr, none, m_uTextStyle | DT_SINGLELINE);
    } else {
        CUIPainter::DrawPlainText(dc, m_pManager, r, m_sText, m_dwTextColor, m_iFont, m_uTextStyle | DT_SINGLELINE);
    }
}

} // namespace DuiLib
