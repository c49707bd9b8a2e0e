/*
 * Shows wrapped text, plain or formatted, whose links can be clicked. Painting hands the link
 * rectangles to the formatted drawing call, and the event handler tests the mouse against those
 * rectangles, so hits follow the last paint. Measuring runs the same drawing calls with
 * DT_CALCRECT, which computes the size instead of drawing.
 */
#include "UIText.h"

#include "UIManager.h"
#include "UIRender.h"

#include <algorithm>

namespace DuiLib {

CTextUI::CTextUI()
{
    m_uTextStyle = DT_WORDBREAK;
    m_rcTextPadding = CUIRect(2, 0, 2, 0);
}

const wchar_t *CTextUI::GetTypeName() const
{
    return L"TextUI";
}

void *CTextUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"Text")
        return this;
    return CLabelUI::QueryKind(kind);
}

UINT CTextUI::GetBehaviourFlags() const
{
    return IsEnabled() && m_nLinks > 0 ? UIFLAG_SETCURSOR : 0;
}

int CTextUI::linkAt(POINT point) const
{
    for (int i = 0; i < m_nLinks; ++i) {
        const RECT &r = m_rcLinks[i];
        // Right and bottom edges are outside, so touching rectangles do not both claim a point.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return i;
    }
    return -1;
}

void CTextUI::HandleEvent(UIEvent &event)
{
    // With the mouse turned off, mouse events pass to the parent, so the text does not block
    // clicks meant for it.
    if (!IsMouseEnabled() && event.Type > UIEVENT_MOUSE_FIRST && event.Type < UIEVENT_MOUSE_LAST) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CLabelUI::HandleEvent(event);
        return;
    }
    const int link = linkAt(event.ptMouse);
    switch (event.Type) {
    case UIEVENT_SETCURSOR:
        if (link >= 0) {
            ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (link >= 0 && (event.Type == UIEVENT_BUTTONDOWN || IsEnabled())) {
            Invalidate();
            return;
        }
        break;
    case UIEVENT_BUTTONUP:
        if (IsEnabled() && link >= 0) {
            // The release sends the notification, with the link's index as its first parameter.
            if (m_pManager)
                m_pManager->SendNotification(this, L"link", WPARAM(link), 0);
            return;
        }
        break;
    case UIEVENT_CONTEXTMENU: return;
    case UIEVENT_MOUSEMOVE:
        // Repaints when the link under the mouse changes, not on each move; going from link 0 to
        // plain text changes 0 to -1 and counts too.
        if (IsEnabled() && m_nLinks > 0 && link != m_nHoverLink) {
            m_nHoverLink = link;
            Invalidate();
            return;
        }
        break;
    case UIEVENT_MOUSELEAVE:
        if (IsEnabled() && m_nLinks > 0 && m_nHoverLink != -1) {
            m_nHoverLink = -1;
            Invalidate();
            return;
        }
        break;
    default: break;
    }
    CLabelUI::HandleEvent(event);
}

SIZE CTextUI::MeasureSize(SIZE available)
{
    // Text wraps at the width less both side paddings: 200 available with paddings of 2 gives 2 to
    // 198. The paddings are added back below, so text 196 wide reports 200. The height of 9999
    // just leaves room to grow.
    RECT rect {m_rcTextPadding.left, 0, std::max<LONG>(m_cxFixed, available.cx) - m_rcTextPadding.right, 9999};
    const HDC dc = m_pManager ? m_pManager->PaintDC() : nullptr;
    if (m_bShowHtml) {
        // A local count keeps measuring from disturbing the links of the last paint.
        int links = 0;
        CUIPainter::DrawFormattedText(
            dc, m_pManager, rect, m_sText, m_dwTextColor, nullptr, nullptr, links, m_uTextStyle | DT_CALCRECT);
    } else {
        CUIPainter::DrawPlainText(dc, m_pManager, rect, m_sText, m_dwTextColor, m_iFont, m_uTextStyle | DT_CALCRECT);
    }
    SIZE size {rect.right - rect.left + m_rcTextPadding.left + m_rcTextPadding.right,
        rect.bottom - rect.top + m_rcTextPadding.top + m_rcTextPadding.bottom};
    // A fixed height overrides the measured one; a fixed width merely widens the wrapping limit
    // above.
    if (m_cyFixed != 0)
        size.cy = m_cyFixed;
    return size;
}

void CTextUI::PaintText(HDC dc)
{
    if (m_sText.IsEmpty()) {
        // Without this, link areas from an earlier text would still react to the mouse.
        m_nLinks = 0;
        return;
    }
    takeDefaultColours();
    RECT area = textArea();
    m_nLinks = MAX_LINKS;
    const DWORD colour = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if (m_bShowHtml)
        CUIPainter::DrawFormattedText(
            dc, m_pManager, area, m_sText, colour, m_rcLinks, m_sLinks, m_nLinks, m_uTextStyle);
    else
        CUIPainter::DrawPlainText(dc, m_pManager, area, m_sText, colour, m_iFont, m_uTextStyle);
}

} // namespace DuiLib
