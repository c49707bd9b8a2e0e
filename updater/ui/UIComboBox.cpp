/*
 * Draws one cell of an arrow strip over the combo's frame and fits the selected item into the
 * space left of it. Painting the state image measures the cell width, and painting the text
 * subtracts that width on the right, so it is 0 until an arrow has been measured. With no arrow
 * image set, the base combo paints the state.
 */
#include "UIComboBox.h"

#include "UIAttribute_p.h"
#include "UIList.h"

namespace DuiLib {

CComboBoxUI::CComboBoxUI() = default;

const wchar_t *CComboBoxUI::GetTypeName() const
{
    return L"ComboBoxUI";
}

void CComboBoxUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (name && value && CUIString(name) == L"arrowimage")
        m_sArrowImage = value;
    else
        CComboUI::SetAttribute(name, value);
}

void CComboBoxUI::PaintStateImage(HDC dc)
{
    if (m_sArrowImage.IsEmpty()) {
        CComboUI::PaintStateImage(dc);
        return;
    }
    if (IsFocused())
        m_uButtonState |= UISTATE_FOCUSED;
    else
        m_uButtonState &= ~UISTATE_FOCUSED;
    if (!IsEnabled())
        m_uButtonState |= UISTATE_DISABLED;
    else
        m_uButtonState &= ~UISTATE_DISABLED;
    // The order of the tests sets the priority: a button both focused and hot shows cell 1, not 3.
    const int state = (m_uButtonState & UISTATE_DISABLED) ? 4
        : (m_uButtonState & UISTATE_PUSHED)               ? 2
        : (m_uButtonState & UISTATE_HOT)                  ? 1
        : (m_uButtonState & UISTATE_FOCUSED)              ? 3
                                                          : 0;
    // The strip's rectangle from the description's "source='l,t,r,b'".
    CUIString description = m_sArrowImage;
    const int source = description.Find(L"source");
    if (source < 0)
        return;
    // The 7 skips "source=", so the search starts at the opening quote.
    const int open = description.Find(L'\'', source + 7);
    const int close = open < 0 ? -1 : description.Find(L'\'', open + 1);
    if (open < 0 || close < 0)
        return;
    int strip[4] = {0, 0, 0, 0};
    attr::numbers(description.Mid(open + 1, close - open - 1), strip, 4);
    // For source='0,0,80,16' a cell is 16 wide, and the pushed state (2) takes 32 to 48.
    m_nArrowWidth = (strip[2] - strip[0]) / 5;
    const int left = strip[0] + m_nArrowWidth * state;
    const RECT from {left, strip[1], left + m_nArrowWidth, strip[3]};
    const int border = GetBorderSize();
    RECT to {border, border, GetWidth() - border, GetHeight() - border};
    to.left = to.right - m_nArrowWidth;
    CUIString placed;
    placed.Format(L"source='%d,%d,%d,%d' dest='%d,%d,%d,%d'", from.left, from.top, from.right, from.bottom, to.left,
        to.top, to.right, to.bottom);
    // Only the source part is replaced; the rest of the description is kept.
    const CUIString modifier = description.Left(source) + placed + description.Mid(close + 1);
    // A failed draw clears the image, so later paints take the base path.
    if (!DrawImage(dc, m_sArrowImage, modifier))
        m_sArrowImage.Empty();
}

void CComboBoxUI::PaintText(HDC dc)
{
    const RECT r {m_rcBounds.left + m_rcTextPadding.left, m_rcBounds.top + m_rcTextPadding.top,
        m_rcBounds.right - m_rcTextPadding.right - m_nArrowWidth, m_rcBounds.bottom - m_rcTextPadding.bottom};
    CControlUI *selected = childAt(m_iCurSel);
    if (!selected)
        return;
    if (IListItemUI *item = AsListItem(selected)) {
        item->PaintItemText(dc, r);
        return;
    }
    // Other controls paint at their own bounds, so they borrow the text rectangle and get theirs
    // back.
    const RECT old = selected->GetBounds();
    selected->SetBounds(r);
    selected->Paint(dc, r);
    selected->SetBounds(old);
}

} // namespace DuiLib
