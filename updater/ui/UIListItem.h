// The items of lists and combo drop-downs: a one-line text, a row of column texts that may hold
// links, and a container of any controls. Each knows its index and owner, is selected by a
// press or by its owner, and paints its background and text from the owner's list settings.
#pragma once

#include "UIList.h"

#include <vector>

namespace DuiLib {

// The abstract base of the text items.
class CListElementUI : public CControlUI, public IListItemUI
{
public:
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // Sends "itemactivate" when the item is visible and enabled.
    bool TriggerAction() override;
    // A hidden item gives up its selection, and its owner selects nothing.
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent &event) override;
    // "selected" selects the item whatever its value.
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;

    int GetListIndex() const override { return m_iIndex; }
    void SetListIndex(int index) override;
    IListOwnerUI *GetListOwner() override { return m_pOwner; }
    void SetListOwner(CControlUI *owner) override;
    bool IsItemSelected() const override { return m_bSelected; }
    // False for a disabled item; a newly selected item tells its owner.
    bool SetItemSelected(bool select) override;
    bool IsItemExpanded() const override { return false; }
    bool SetItemExpanded(bool) override { return false; }

    UINT GetState() const { return m_uButtonState; }
    void PaintItemBack(HDC dc, const RECT &rect);
    // Repaints the part of the item its list shows.
    void InvalidateInList();

protected:
    int m_iIndex = -1;
    bool m_bSelected = false;
    UINT m_uButtonState = 0;
    IListOwnerUI *m_pOwner = nullptr;
};

class CListLabelElementUI : public CListElementUI
{
public:
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // A press (left or right) sends "itemclick" and selects the item.
    void HandleEvent(UIEvent &event) override;
    SIZE MeasureSize(SIZE available) override;
    void Paint(HDC dc, const RECT &dirty) override;
    void PaintItemText(HDC dc, const RECT &rect) override;
};

// Column texts drawn in the list's column rectangles; with HTML on, at most eight links across
// its cells, each sending "link" with its index when clicked.
class CListTextElementUI : public CListLabelElementUI
{
public:
    enum { MAX_LINKS = 8 };
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    void SetListOwner(CControlUI *owner) override;
    void HandleEvent(UIEvent &event) override;
    SIZE MeasureSize(SIZE available) override;
    void PaintItemText(HDC dc, const RECT &rect) override;

    // A column without a text reads as empty.
    CUIString GetColumnText(int column) const;
    void SetColumnText(int column, const wchar_t *text);
    int GetLinkCount() const { return m_nLinks; }
    RECT GetLinkRect(int index) const { return m_rcLinks[index]; }
    CUIString GetLinkText(int index) const { return m_sLinks[index]; }

private:
    int m_nLinks = 0;
    CUIRect m_rcLinks[MAX_LINKS];
    CUIString m_sLinks[MAX_LINKS];
    int m_nHoverLink = -1;
    IListUI *m_pListOwner = nullptr;
    std::vector<CUIString> m_aTexts;
};

// An item holding any controls, painted over the item background.
class CListContainerElementUI : public CContainerUI, public IListItemUI
{
public:
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    bool TriggerAction() override;
    void SetVisible(bool visible = true) override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void Paint(HDC dc, const RECT &dirty) override;

    int GetListIndex() const override { return m_iIndex; }
    void SetListIndex(int index) override;
    IListOwnerUI *GetListOwner() override { return m_pOwner; }
    void SetListOwner(CControlUI *owner) override;
    bool IsItemSelected() const override { return m_bSelected; }
    bool SetItemSelected(bool select) override;
    bool IsItemExpanded() const override { return false; }
    bool SetItemExpanded(bool) override { return false; }
    void PaintItemText(HDC, const RECT &) override { }

    UINT GetState() const { return m_uButtonState; }
    void PaintItemBack(HDC dc, const RECT &rect);
    void InvalidateInList();

protected:
    int m_iIndex = -1;
    bool m_bSelected = false;
    UINT m_uButtonState = 0;
    IListOwnerUI *m_pOwner = nullptr;
};

} // namespace DuiLib
