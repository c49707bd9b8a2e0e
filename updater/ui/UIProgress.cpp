/*
 * Keeps a value and its range, and paints the share of the foreground image that stands for it.
 * The setters only store and ask for a repaint, so a range that no longer fits the value is put
 * right when PaintStateImage runs. That method turns the value into a rectangle, writes it as
 * image attributes and hands them to DrawImage.
 */
#include "UIProgress.h"

#include "UIAttribute_p.h"

namespace DuiLib {

CProgressUI::CProgressUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_CENTER;
    m_cyFixed = 12;
}

const wchar_t *CProgressUI::GetTypeName() const
{
    return L"ProgressUI";
}

void *CProgressUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"Progress")
        return this;
    return CLabelUI::QueryKind(kind);
}

void CProgressUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"foreimage")
        SetForeImage(value);
    else if (n == L"hor")
        SetHorizontal(attr::isTrue(value));
    else if (n == L"min")
        SetMinValue(attr::number(value));
    else if (n == L"max")
        SetMaxValue(attr::number(value));
    else if (n == L"value")
        SetValue(attr::number(value));
    else if (n == L"isstretchfore")
        SetStretchFore(attr::isTrue(value));
    else
        CLabelUI::SetAttribute(name, value);
}

void CProgressUI::SetHorizontal(bool horizontal)
{
    if (m_bHorizontal == horizontal)
        return;
    m_bHorizontal = horizontal;
    Invalidate();
}

void CProgressUI::SetStretchFore(bool stretch)
{
    if (m_bStretchForeImage == stretch)
        return;
    m_bStretchForeImage = stretch;
    Invalidate();
}

void CProgressUI::SetMinValue(int value)
{
    m_nMin = value;
    Invalidate();
}

void CProgressUI::SetMaxValue(int value)
{
    m_nMax = value;
    Invalidate();
}

void CProgressUI::SetValue(int value)
{
    // The range held at this moment decides: with the default 0 to 100, a value of 150 is dropped
    // even if the maximum becomes 200 later. Set the range first.
    if (value == m_nValue || value < m_nMin || value > m_nMax)
        return;
    m_nValue = value;
    Invalidate();
}

void CProgressUI::SetForeImage(const wchar_t *description)
{
    if (m_sForeImage == (description ? description : L""))
        return;
    m_sForeImage = description;
    Invalidate();
}

void CProgressUI::PaintStateImage(HDC dc)
{
    // An empty or reversed range becomes one unit wide, since the divisions below need a divisor
    // above zero.
    if (m_nMax <= m_nMin)
        m_nMax = m_nMin + 1;
    if (m_nValue > m_nMax)
        m_nValue = m_nMax;
    if (m_nValue < m_nMin)
        m_nValue = m_nMin;
    const int w = m_rcBounds.GetWidth();
    const int h = m_rcBounds.GetHeight();
    int right = w;
    int top = 0;
    // For a range of 0 to 100 and a value of 25, a bar 200 wide is filled from 0 to 50, and a
    // vertical one 200 high from 150 down to 200.
    if (m_bHorizontal)
        right = w * (m_nValue - m_nMin) / (m_nMax - m_nMin);
    else
        top = h * (m_nMax - m_nValue) / (m_nMax - m_nMin);
    if (m_sForeImage.IsEmpty())
        return;
    // Stretching squeezes the image into the filled part; otherwise the same rectangle also serves
    // as source and cuts it.
    if (m_bStretchForeImage)
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d'", 0, top, right, h);
    else
        m_sForeImageModify.Format(L"dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", 0, top, right, h, 0, top, right, h);
    if (!DrawImage(dc, m_sForeImage, m_sForeImageModify))
        m_sForeImage.Empty();
}

} // namespace DuiLib
