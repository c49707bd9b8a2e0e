// A label showing a date as "year-month-day"; a click or the focus places the system's date
// picker (CDateTimeWnd) over it, and the picker's date becomes the text when it loses the
// focus. Delete or Backspace in the picker empties the text, Escape keeps it.
#pragma once

#include "UILabel.h"
#include "UIWindow.h"
#include "WinControls.h"

namespace DuiLib {

class CDateTimeUI;

class CDateTimeWnd final : public CWindowWnd
{
public:
    CDateTimeWnd();

    // Creates the picker over the owner at the first call and hands it the owner's date.
    void Open(CDateTimeUI *owner);
    RECT EditRect() const;

protected:
    LPCWSTR WindowClassName() const override;
    LPCWSTR BaseClassName() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLastMessage(HWND window) override;

    CDateTimeUI *m_pOwner = nullptr;
    HBRUSH m_hBkBrush = nullptr;
    bool m_bInit = false;
};

class CDateTimeUI : public CLabelUI
{
    friend class CDateTimeWnd;

public:
    // What the closing picker does with the text.
    enum UpdateMode { UpdateNone = 0, UpdateWriteDate = 1, UpdateClear = 2, UpdateKeep = 3 };

    CDateTimeUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void HandleEvent(UIEvent &event) override;

    SYSTEMTIME &GetTime() { return m_sysTime; }
    void SetTime(const SYSTEMTIME &time) { m_sysTime = time; }
    int GetUpdateMode() const { return m_nDTUpdateFlag; }
    // Mode 1 writes the date into the text, mode 2 empties it, 0 and 3 leave it.
    void UpdateDateText();
    // The open picker's window, null otherwise.
    HWND GetNativeWindow() const;

protected:
    SYSTEMTIME m_sysTime;
    int m_nDTUpdateFlag = UpdateNone;
    // Kept for skins' sake; nothing reads it.
    bool m_bReadOnly = false;
    CDateTimeWnd *m_pWindow = nullptr;
};

} // namespace DuiLib
