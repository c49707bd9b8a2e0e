// A combo that draws an arrow taken from a five-state image strip ("arrowimage": normal, hot,
// pushed, focused, disabled side by side) at its right edge, inside its border, and the selected
// item's text left of it.
#pragma once

#include "UICombo.h"

namespace DuiLib {

class CComboBoxUI : public CComboUI
{
public:
    CComboBoxUI();

    const wchar_t *GetTypeName() const override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void PaintStateImage(HDC dc) override;
    void PaintText(HDC dc) override;

    CUIString GetArrowImage() const { return m_sArrowImage; }
    // The width of one state of the strip, as found at the last paint.
    int GetArrowWidth() const { return m_nArrowWidth; }

protected:
    CUIString m_sArrowImage;
    int m_nArrowWidth = 0;
};

} // namespace DuiLib
