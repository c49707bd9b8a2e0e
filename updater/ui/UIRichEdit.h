// A windowless multi-line text editor: the system's rich-edit text services, hosted through
// CTxtWinHost, edit and draw the text inside the control, get the window's messages through
// the manager's message filters and drive the control's scroll bars. Without the services
// ("msftedit.dll" absent) the control is a plain container and its text operations do nothing.
#pragma once

#include "TextServices.h"
#include "UIContainer.h"
#include "UIManager.h"

namespace DuiLib {

class CTxtWinHost;

class CRichEditUI : public CContainerUI, public IMessageFilterUI
{
    friend class CTxtWinHost;

public:
    CRichEditUI();
    ~CRichEditUI() override;

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    CUIString GetText() const override;
    // Replaces the whole text (select all, then replace without undo).
    void SetText(const wchar_t *text) override;
    void SetBounds(RECT rect) override;
    void OnInitialize() override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    SIZE MeasureSize(SIZE available) override;
    void Paint(HDC dc, const RECT &dirty) override;
    void SetScrollOffset(SIZE offset) override;
    void ScrollLineUp() override;
    void ScrollLineDown() override;
    void ScrollPageUp() override;
    void ScrollPageDown() override;
    void ScrollToTop() override;
    void ScrollToBottom() override;
    void ScrollLineLeft() override;
    void ScrollLineRight() override;
    void ScrollPageLeft() override;
    void ScrollPageRight() override;
    void ScrollToLeftEnd() override;
    void ScrollToRightEnd() override;
    LRESULT FilterMessage(UINT message, WPARAM wParam, LPARAM lParam, bool &handled) override;

    // S_FALSE without text services; Return goes to "return" instead when the control does
    // not want it (or Control+Return).
    virtual HRESULT SendToTextServices(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result);
    virtual bool OnTxViewChanged();
    virtual void OnTxNotify(DWORD code, void *data);

    bool IsWantTab() const { return m_bWantTab; }
    void SetWantTab(bool want) { m_bWantTab = want; }
    void SetWantReturn(bool want) { m_bWantReturn = want; }
    void SetWantCtrlReturn(bool want) { m_bWantCtrlReturn = want; }
    bool IsRich() const { return m_bRich; }
    void SetRich(bool rich);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    void SetTextColor(DWORD colour);
    DWORD GetTextColor() const { return m_dwTextColor; }
    int GetLimitText() const { return m_iLimitText; }
    long GetTextLength(DWORD flags = GTL_DEFAULT) const;
    void SetSel(long first, long last);
    void ReplaceSel(const wchar_t *text, bool canUndo);
    DWORD GetWindowStyles() const { return m_lTwhStyle; }
    // Whether the text services are there.
    bool HasTextServices() const { return m_pTwh != nullptr; }

protected:
    RECT textRect(bool *verticalShown) const;
    LONG naturalHeight(const RECT &rc) const;
    void scrollSteps(UINT message, WORD code);

    CTxtWinHost *m_pTwh = nullptr;
    bool m_bVScrollBarFixing = false;
    bool m_bWantTab = true;
    bool m_bWantReturn = true;
    bool m_bWantCtrlReturn = true;
    bool m_bRich = true;
    bool m_bReadOnly = false;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    int m_iLimitText = 0x7FFF;
    DWORD m_lTwhStyle = ES_MULTILINE;
    bool m_bInited = false;
};

} // namespace DuiLib
