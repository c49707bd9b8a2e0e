// A control showing one line of text, plain or tagged, aligned and padded inside it, with a
// second colour when disabled; or drawn with a colour gradient, a drop shadow and an outline
// ("enabledeffect"). The base of the buttons, edits, text controls and progress bars.
#pragma once

#include "UIControl.h"

namespace DuiLib {

class CLabelUI : public CControlUI
{
public:
    CLabelUI();
    ~CLabelUI() override;

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // The effect text while effects are on, else the plain text. Failures inside are thrown as
    // a text naming the operation.
    CUIString GetText() const override;
    // While effects are on only the effect text changes, and nothing is repainted.
    void SetText(const wchar_t *text) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    // With no fixed height: the font's text height plus 4.
    SIZE MeasureSize(SIZE available) override;
    void PaintText(HDC dc) override;

    void SetTextStyle(UINT style);
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextColor(DWORD colour);
    DWORD GetTextColor() const { return m_dwTextColor; }
    void SetDisabledTextColor(DWORD colour);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    void SetTextPadding(RECT padding);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetShowHtml(bool show);
    bool IsShowHtml() const { return m_bShowHtml; }

    bool IsEffectEnabled() const { return m_bEnableEffect; }
    void SetEffectEnabled(bool on) { m_bEnableEffect = on; }
    // Angles outside -180 to 180 are ignored; the offset follows the bounds at the time of the call.
    void SetShadowOffset(int offset, int angle);
    float GetShadowOffsetX() const { return m_ShadowOffsetX; }
    float GetShadowOffsetY() const { return m_ShadowOffsetY; }
    void SetEffectAlignment(int horizontal, int vertical) { m_EffectHAlign = horizontal, m_EffectVAlign = vertical; }
    void SetShadowAlpha(int alpha) { m_TransShadow = alpha; }
    int GetShadowAlpha() const { return m_TransShadow; }
    void SetShadowAlpha2(int alpha) { m_TransShadow1 = alpha; }
    int GetShadowAlpha2() const { return m_TransShadow1; }
    void SetTextAlpha(int alpha) { m_TransText = alpha; }
    int GetTextAlpha() const { return m_TransText; }
    void SetTextAlpha2(int alpha) { m_TransText1 = alpha; }
    int GetTextAlpha2() const { return m_TransText1; }
    void SetStrokeAlpha(int alpha) { m_TransStroke = alpha; }
    int GetStrokeAlpha() const { return m_TransStroke; }
    void SetGradientLength(int length) { m_GradientLength = length; }
    int GetGradientLength() const { return m_GradientLength; }
    void SetGradientAngle(int angle) { m_GradientAngle = angle; }
    int GetGradientAngle() const { return m_GradientAngle; }
    void SetStrokeEnabled(bool on) { m_EnabledStroke = on; }
    bool IsStrokeEnabled() const { return m_EnabledStroke; }
    void SetShadowEnabled(bool on) { m_EnabledShadow = on; }
    bool IsShadowEnabled() const { return m_EnabledShadow; }
    void SetTextColor2(DWORD colour) { m_dwTextColor2 = colour; }
    DWORD GetTextColor2() const { return m_dwTextColor2; }
    void SetShadowColor(DWORD colour) { m_dwTextShadowColorA = colour; }
    DWORD GetShadowColor() const { return m_dwTextShadowColorA; }
    void SetShadowColor2(DWORD colour) { m_dwTextShadowColorB = colour; }
    DWORD GetShadowColor2() const { return m_dwTextShadowColorB; }
    void SetStrokeColor(DWORD colour) { m_dwStrokeColor = colour; }
    DWORD GetStrokeColor() const { return m_dwStrokeColor; }
    // 0 to 5, as the rendering hints of text go; other values become 0.
    void SetRenderingHint(int hint) { m_TextRenderingHintAntiAlias = hint >= 0 && hint <= 5 ? hint : 0; }
    int GetRenderingHint() const { return m_TextRenderingHintAntiAlias; }

protected:
    void paintEffectText(HDC dc, const RECT &area);
    // A colour of 0 takes the window's default, for good, at the first paint.
    void takeDefaultColours();
    // The bounds less the text padding.
    RECT textArea() const;

    DWORD m_dwTextColor = 0;
    DWORD m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_VCENTER;
    CUIRect m_rcTextPadding;
    bool m_bShowHtml = false;
    int m_EffectHAlign = 0;
    int m_EffectVAlign = 1;
    int m_TransShadow = 60;
    int m_TransShadow1 = 60;
    int m_TransText = 168;
    int m_TransText1 = 168;
    int m_TransStroke = 255;
    int m_GradientLength = 0;
    int m_GradientAngle = 0;
    bool m_bEnableEffect = false;
    bool m_EnabledStroke = false;
    bool m_EnabledShadow = false;
    DWORD m_dwTextColor2 = 0xFFFFFFFF;
    DWORD m_dwTextShadowColorA = 0xFF000000;
    DWORD m_dwTextShadowColorB = 0xFFFFFFFF;
    DWORD m_dwStrokeColor = 0;
    float m_ShadowOffsetX = 0;
    float m_ShadowOffsetY = 0;
    CUIString m_TextValue;
    int m_TextRenderingHintAntiAlias = 0;
};

} // namespace DuiLib
