// A progress bar with a thumb the user drags, clicks to or moves with the wheel; every change
// the user makes is reported as "valuechanged".
#pragma once

#include "UIProgress.h"

namespace DuiLib {

class CSliderUI : public CProgressUI
{
public:
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void PaintStateImage(HDC dc) override;

    int GetStep() const { return m_nStep; }
    void SetStep(int step) { m_nStep = step; }
    void SetThumbSize(SIZE size) { m_szThumb = size; }
    RECT GetThumbRect() const;
    UINT GetState() const { return m_uButtonState; }
    void SetThumbImage(const wchar_t *description);
    void SetThumbHotImage(const wchar_t *description);
    void SetThumbPushedImage(const wchar_t *description);

private:
    // The value a point along the slider stands for, within the range.
    int valueAt(POINT point) const;
    bool drawOrForget(HDC dc, CUIString &description);

    CUISize m_szThumb {10, 10};
    UINT m_uButtonState = 0;
    int m_nStep = 1;
    CUIString m_sThumbImage;
    CUIString m_sThumbHotImage;
    CUIString m_sThumbPushedImage;
    CUIString m_sImageModify;
    // The value when the thumb was taken, so a drag that ends where it last moved still reports.
    int m_nPressValue = 0;
};

} // namespace DuiLib
