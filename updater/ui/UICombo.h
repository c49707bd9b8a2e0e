// A drop-down list: the combo shows its selected item's text in its box and, when activated,
// opens a borderless pop-up window of its own that lends its items a vertical layout until the
// pop-up closes. The items are list items that take their look from the combo's list settings.
#pragma once

#include "UIList.h"
#include "UIManager.h"
#include "UIWindow.h"

namespace DuiLib {

class CComboUI;

// The pop-up of an open combo, with a window manager of its own whose root holds the items.
class CComboWnd final : public CWindowWnd
{
    friend class CComboUI;

public:
    // Opens below the combo (above it when the list would pass the bottom of the work area),
    // as tall as its items plus the border, at most the combo's drop-down height.
    void Open(CComboUI *owner);
    // Scrolls the item at index into view while the owner has a selection.
    void RevealItem(int index);
    void ScrollBy(int dx, int dy);
    CWindowManagerUI &Manager() { return m_pm; }

protected:
    LPCWSTR WindowClassName() const override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLastMessage(HWND window) override;

private:
    // Hands the items back to the combo's own window manager.
    void returnItems();
    // Keep the open list in step with items the combo gains or loses meanwhile (a program
    // that refills the combo when it is told "dropdown").
    void itemInserted(CControlUI *item, int index);
    void itemRemoved(CControlUI *item);

    CWindowManagerUI m_pm;
    CComboUI *m_pOwner = nullptr;
    CVerticalLayoutUI *m_pLayout = nullptr;
    int m_iOldSel = -1;
};

class CComboUI : public CContainerUI, public IListOwnerUI
{
    friend class CComboWnd;

public:
    CComboUI();
    // Closes an open drop-down first, taking the items back.
    ~CComboUI() override;

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    // Opens the drop-down and sends "dropdown".
    bool TriggerAction() override;
    // The selected item's text; empty without a selection.
    CUIString GetText() const override;
    // The items never take room in the combo's own rectangle.
    void SetBounds(RECT rect) override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    SIZE MeasureSize(SIZE available) override;
    void Paint(HDC dc, const RECT &dirty) override;
    void PaintStateImage(HDC dc) override;
    void PaintText(HDC dc) override;

    bool MoveChildTo(CControlUI *control, int index) override;
    bool AddChild(CControlUI *control) override;
    bool InsertChild(CControlUI *control, int index) override;
    bool RemoveChild(CControlUI *control) override;
    bool RemoveChildAt(int index) override;
    void RemoveAllChildren() override;

    UIListSettings *GetListSettings() override { return &m_ListInfo; }
    int GetSelectedIndex() const override { return m_iCurSel; }
    // Closes an open drop-down and sends "itemselect" with the new and the previous index.
    bool SelectIndex(int index, bool takeFocus = false) override;
    void OnItemEvent(UIEvent &event) override { HandleEvent(event); }

    CUIString GetDropBoxAttributes() const { return m_sDropBoxAttributes; }
    void SetDropBoxAttributes(const wchar_t *attributes) { m_sDropBoxAttributes = attributes; }
    SIZE GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE size) { m_szDropBox = size; }
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT padding);
    void SetNormalImage(const wchar_t *description);
    void SetHotImage(const wchar_t *description);
    void SetPushedImage(const wchar_t *description);
    void SetFocusedImage(const wchar_t *description);
    void SetDisabledImage(const wchar_t *description);
    void SetItemFont(int index) { m_ListInfo.nFont = index; }
    void SetItemTextStyle(UINT style) { m_ListInfo.uTextStyle = style; }
    void SetItemTextPadding(RECT padding);
    void SetItemTextColor(DWORD colour);
    void SetItemBkColor(DWORD colour) { m_ListInfo.dwBkColor = colour; }
    void SetItemBkImage(const wchar_t *description) { m_ListInfo.sBkImage = description; }
    void SetAlternateBk(bool on) { m_ListInfo.bAlternateBk = on; }
    void SetSelectedItemTextColor(DWORD colour) { m_ListInfo.dwSelectedTextColor = colour; }
    void SetSelectedItemBkColor(DWORD colour) { m_ListInfo.dwSelectedBkColor = colour; }
    void SetSelectedItemImage(const wchar_t *description) { m_ListInfo.sSelectedImage = description; }
    void SetHotItemTextColor(DWORD colour) { m_ListInfo.dwHotTextColor = colour; }
    void SetHotItemBkColor(DWORD colour) { m_ListInfo.dwHotBkColor = colour; }
    void SetHotItemImage(const wchar_t *description) { m_ListInfo.sHotImage = description; }
    void SetDisabledItemTextColor(DWORD colour) { m_ListInfo.dwDisabledTextColor = colour; }
    void SetDisabledItemBkColor(DWORD colour) { m_ListInfo.dwDisabledBkColor = colour; }
    void SetDisabledItemImage(const wchar_t *description) { m_ListInfo.sDisabledImage = description; }
    void SetItemLineColor(DWORD colour) { m_ListInfo.dwLineColor = colour; }
    void SetItemShowHtml(bool show);

    // The open drop-down, null while closed.
    CComboWnd *GetDropDown() const { return m_pWindow; }
    UINT GetState() const { return m_uButtonState; }

protected:
    bool drawOrForget(HDC dc, CUIString &description);
    bool removeItemAt(int index);

    CComboWnd *m_pWindow = nullptr;
    int m_iCurSel = -1;
    CUIRect m_rcTextPadding;
    CUIString m_sDropBoxAttributes;
    CUISize m_szDropBox {0, 150};
    UINT m_uButtonState = 0;
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sPushedImage;
    CUIString m_sFocusedImage;
    CUIString m_sDisabledImage;
    UIListSettings m_ListInfo;
};

} // namespace DuiLib
