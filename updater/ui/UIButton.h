// Buttons that click on a press released inside them or on Space and Return, with an image and
// text colour for each look; options that toggle alone or stay exclusive within a named group;
// and check boxes, which are options under their own type name.
#pragma once

#include "UIContainer.h"
#include "UILabel.h"

namespace DuiLib {

class CButtonUI : public CLabelUI
{
public:
    CButtonUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    // Sends "click" at once when the button is visible and enabled.
    bool TriggerAction() override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    // With no fixed height: the font's text height plus 8.
    SIZE MeasureSize(SIZE available) override;
    void PaintStateImage(HDC dc) override;
    void PaintText(HDC dc) override;

    UINT GetState() const { return m_uButtonState; }
    void SetHotBkColor(DWORD colour) { m_dwHotBkColor = colour; }
    DWORD GetHotBkColor() const { return m_dwHotBkColor; }
    void SetHotTextColor(DWORD colour) { m_dwHotTextColor = colour; }
    DWORD GetHotTextColor() const { return m_dwHotTextColor; }
    void SetPushedTextColor(DWORD colour) { m_dwPushedTextColor = colour; }
    DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
    void SetFocusedTextColor(DWORD colour) { m_dwFocusedTextColor = colour; }
    DWORD GetFocusedTextColor() const { return m_dwFocusedTextColor; }
    void SetNormalImage(const wchar_t *description);
    void SetHotImage(const wchar_t *description);
    void SetHotForeImage(const wchar_t *description);
    void SetPushedImage(const wchar_t *description);
    void SetFocusedImage(const wchar_t *description);
    void SetDisabledImage(const wchar_t *description);
    void SetForeImage(const wchar_t *description);

protected:
    // Sets or clears Focused and Disabled from the control's current flags.
    void refreshLookState();
    // Draws a description; one that fails is cleared so it is not tried again.
    bool drawOrForget(HDC dc, CUIString &description);
    void drawText(HDC dc, DWORD colour);

    UINT m_uButtonState = 0;
    DWORD m_dwHotBkColor = 0;
    DWORD m_dwHotTextColor = 0;
    DWORD m_dwPushedTextColor = 0;
    DWORD m_dwFocusedTextColor = 0;
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sHotForeImage;
    CUIString m_sPushedImage;
    CUIString m_sFocusedImage;
    CUIString m_sDisabledImage;
};

class COptionUI : public CButtonUI
{
public:
    ~COptionUI() override;

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void AttachToManager(CWindowManagerUI *manager, CControlUI *parent, bool init = true) override;
    // Selects an option of a group, toggles one without.
    bool TriggerAction() override;
    void SetEnabled(bool enabled = true) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void PaintStateImage(HDC dc) override;
    void PaintText(HDC dc) override;
    // Selecting an option of a group deselects the others silently; "selectchanged" comes from
    // an option without group on every change, from a grouped one only when it becomes selected.
    virtual void SetSelected(bool selected);

    bool IsSelected() const { return m_bSelected; }
    CUIString GetGroup() const { return m_sGroupName; }
    void SetGroup(const wchar_t *group);
    void SetSelectedImage(const wchar_t *description);
    void SetSelectedHotImage(const wchar_t *description);
    void SetSelectedBkColor(DWORD colour) { m_dwSelectedBkColor = colour; }
    DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
    void SetSelectedTextColor(DWORD colour) { m_dwSelectedTextColor = colour; }
    DWORD GetSelectedTextColor() const { return m_dwSelectedTextColor; }
    void SetOptionForeImage(const wchar_t *description);

protected:
    bool m_bSelected = false;
    CUIString m_sGroupName;
    DWORD m_dwSelectedBkColor = 0;
    DWORD m_dwSelectedTextColor = 0;
    CUIString m_sSelectedImage;
    CUIString m_sSelectedHotImage;
    CUIString m_sOptionForeImage;
};

class CCheckBoxUI : public COptionUI
{
public:
    const wchar_t *GetTypeName() const override;
    bool IsChecked() const { return IsSelected(); }
};

} // namespace DuiLib
