// A single-line text box: painted like a label while unfocused; with the focus it places a
// window of the system's edit class (CEditWnd) over its text area, copies every change from
// it into its own text and sends "textchanged" ("return" for the Return key). The native
// window closes itself when it loses the focus.
#pragma once

#include "UIContainer.h"
#include "UILabel.h"
#include "UIWindow.h"
#include "WinControls.h"

namespace DuiLib {

class CEditUI;

class CEditWnd final : public CWindowWnd
{
public:
    CEditWnd();

    // Creates the window as a child of the owner's window over its text area and hands it the
    // owner's font, limit, password character, text, read-only state and number style.
    void Open(CEditUI *owner);
    // The owner's rectangle less its text padding, cut to the font's height and centred.
    RECT EditRect() const;

protected:
    LPCWSTR WindowClassName() const override;
    LPCWSTR BaseClassName() const override;
    UINT ClassStyle() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLastMessage(HWND window) override;

    LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTextChanged();

    CEditUI *m_pOwner = nullptr;
    HBRUSH m_hBkBrush = nullptr;
    bool m_bInit = false;
};

class CEditUI : public CLabelUI
{
    friend class CEditWnd;

public:
    CEditUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    // Also writes into the native window while it is open.
    void SetText(const wchar_t *text) override;
    void SetBounds(RECT rect) override;
    // Hiding the edit takes the focus away, which closes the native window.
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    // With no fixed height: the font's text height plus 6.
    SIZE MeasureSize(SIZE available) override;
    void PaintStateImage(HDC dc) override;
    void PaintText(HDC dc) override;

    void SetMaxChars(UINT count);
    UINT GetMaxChars() const { return m_uMaxChar; }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_bReadOnly; }
    // Applied when the native window opens next.
    void SetNumberOnly(bool numberOnly);
    DWORD GetNativeStyle() const { return m_iWindowStyls; }
    void SetPasswordMode(bool password);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    wchar_t GetPasswordChar() const { return m_cPasswordChar; }
    // 0xFFFFFFFF: the native window keeps the system's colours.
    void SetNativeBkColor(DWORD colour) { m_dwEditbkColor = colour; }
    DWORD GetNativeBkColor() const { return m_dwEditbkColor; }
    void SetNormalImage(const wchar_t *description);
    void SetHotImage(const wchar_t *description);
    void SetFocusedImage(const wchar_t *description);
    void SetDisabledImage(const wchar_t *description);
    // The open native window, null otherwise.
    HWND GetNativeWindow() const;

protected:
    CEditWnd *m_pWindow = nullptr;
    UINT m_uMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    wchar_t m_cPasswordChar = L'*';
    UINT m_uButtonState = 0;
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sFocusedImage;
    CUIString m_sDisabledImage;
    DWORD m_dwEditbkColor = 0xFFFFFFFF;
    DWORD m_iWindowStyls = 0;
};

} // namespace DuiLib
