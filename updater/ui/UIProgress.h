// A label that draws its "foreimage" over its background in proportion to its value between a
// minimum and a maximum: cut or squeezed, from the left or (vertical) from the bottom.
#pragma once

#include "UILabel.h"

namespace DuiLib {

class CProgressUI : public CLabelUI
{
public:
    CProgressUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void PaintStateImage(HDC dc) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal);
    bool IsStretchForeImage() const { return m_bStretchForeImage; }
    void SetStretchFore(bool stretch);
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int value);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int value);
    int GetValue() const { return m_nValue; }
    // Values outside the range, and the value held, are ignored.
    void SetValue(int value);
    CUIString GetForeImage() const { return m_sForeImage; }
    void SetForeImage(const wchar_t *description);

private:
    bool m_bHorizontal = true;
    bool m_bStretchForeImage = true;
    int m_nMax = 100;
    int m_nMin = 0;
    int m_nValue = 0;
    CUIString m_sForeImageModify;
};

} // namespace DuiLib
