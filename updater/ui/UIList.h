// Lists: a header bar of column headers over a scrolling body of items. The list lends its items
// one settings record (fonts, colours, images and the column rectangles), selects them by mouse
// and keyboard, keeps their indexes in step as they come and go, and lets the user resize
// columns by dragging a header's edge. The combo and the tree view own items the same way.
#pragma once

#include "UILayout.h"

namespace DuiLib {

class CListHeaderUI;

constexpr int UILIST_MAX_COLUMNS = 32;

// What items read from their owner to paint themselves. An image that fails to draw is cleared
// here so it is not tried again.
struct UIListSettings
{
    int nColumns = 0;
    RECT rcColumn[UILIST_MAX_COLUMNS] = {};
    int nFont = -1;
    UINT uTextStyle = DT_VCENTER;
    CUIRect rcTextPadding;
    DWORD dwTextColor = 0xFF000000;
    DWORD dwBkColor = 0;
    CUIString sBkImage;
    bool bAlternateBk = false;
    DWORD dwSelectedTextColor = 0xFF000000;
    DWORD dwSelectedBkColor = 0xFFC1E3FF;
    CUIString sSelectedImage;
    DWORD dwHotTextColor = 0xFF000000;
    DWORD dwHotBkColor = 0xFFE9F5FF;
    CUIString sHotImage;
    DWORD dwDisabledTextColor = 0xFFCCCCCC;
    DWORD dwDisabledBkColor = 0xFFFFFFFF;
    CUIString sDisabledImage;
    DWORD dwLineColor = 0;
    bool bShowHtml = false;
    bool bMultiExpandable = false;
};

// How an item attribute ("itemfont", "itemtextcolor", ...) changed a settings record.
enum class UIListAttribute { Unknown, Stored, Look, Padding, Html };

// Applies one of the item attributes that lists and combos share; Unknown for any other name.
// `htmlChanged` tells whether "itemshowhtml" changed the flag.
UIListAttribute ApplyListAttribute(
    UIListSettings &settings, const wchar_t *name, const wchar_t *value, bool *htmlChanged = nullptr);

class IListItemUI;

// The list item interface of a control, or null when it is none.
IListItemUI *AsListItem(CControlUI *control);
// Gives the list items among `items` from `first` to `last` (-1: to the end) their positions.
void RenumberListItems(const IContainerUI &items, int first, int last = -1);

class IListOwnerUI
{
public:
    virtual ~IListOwnerUI() = default;
    virtual UIListSettings *GetListSettings() = 0;
    virtual int GetSelectedIndex() const = 0;
    virtual bool SelectIndex(int index, bool takeFocus = false) = 0;
    virtual void OnItemEvent(UIEvent &event) = 0;
};

// Gives a list the texts of its cells instead of its items' own.
class IListTextProvider
{
public:
    virtual ~IListTextProvider() = default;
    virtual CUIString GetCellText(CControlUI *control, int row, int column) = 0;
};

class IListUI : public IListOwnerUI
{
public:
    virtual CListHeaderUI *GetListHeader() const = 0;
    virtual CContainerUI *GetListBody() const = 0;
    virtual IListTextProvider *GetTextProvider() const = 0;
    virtual void SetTextProvider(IListTextProvider *provider) = 0;
    virtual bool ExpandIndex(int index, bool expand = true) = 0;
    virtual int GetExpandedIndex() const = 0;
};

class IListItemUI
{
public:
    virtual ~IListItemUI() = default;
    virtual int GetListIndex() const = 0;
    virtual void SetListIndex(int index) = 0;
    virtual IListOwnerUI *GetListOwner() = 0;
    virtual void SetListOwner(CControlUI *owner) = 0;
    virtual bool IsItemSelected() const = 0;
    virtual bool SetItemSelected(bool select) = 0;
    virtual bool IsItemExpanded() const = 0;
    virtual bool SetItemExpanded(bool expand) = 0;
    virtual void PaintItemText(HDC dc, const RECT &rect) = 0;
};

class CListUI;

// The scrolling part of a list: every item as wide as the widest one or the header, and the
// columns following its horizontal scrolling.
class CListBodyUI : public CVerticalLayoutUI
{
public:
    explicit CListBodyUI(CListUI *owner);
    void SetBounds(RECT rect) override;
    void SetScrollOffset(SIZE offset) override;
    // Every event goes to the list.
    void HandleEvent(UIEvent &event) override;

private:
    CListUI *m_pOwner;
};

class CListHeaderUI : public CHorizontalLayoutUI
{
public:
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // With no fixed height: the tallest header item, at least the default font's height plus 6.
    SIZE MeasureSize(SIZE available) override;
};

// One column header: "headerclick" on a press, a column drag from the strip along its edge.
class CListHeaderItemUI : public CControlUI
{
public:
    CListHeaderItemUI();
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    void SetEnabled(bool enabled = true) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    SIZE MeasureSize(SIZE available) override;
    void PaintStateImage(HDC dc) override;
    void PaintText(HDC dc) override;

    // The strip along the right edge (positive width) or the left edge (negative).
    RECT GetSeparatorRect() const;
    UINT GetState() const { return m_uButtonState; }
    bool IsDragable() const { return m_bDragable; }
    void SetDragable(bool dragable);
    int GetSepWidth() const { return m_iSepWidth; }
    void SetSepWidth(int width) { m_iSepWidth = width; }
    void SetTextStyle(UINT style) { m_uTextStyle = style; }
    UINT GetTextStyle() const { return m_uTextStyle; }
    void SetTextColor(DWORD colour) { m_dwTextColor = colour; }
    void SetFont(int index) { m_iFont = index; }
    void SetTextPadding(RECT padding) { m_rcTextPadding = padding; }
    void SetShowHtml(bool show) { m_bShowHtml = show; }
    void SetNormalImage(const wchar_t *description);
    void SetHotImage(const wchar_t *description);
    void SetPushedImage(const wchar_t *description);
    void SetFocusedImage(const wchar_t *description);
    void SetSepImage(const wchar_t *description);

private:
    bool drawOrForget(HDC dc, CUIString &description, const wchar_t *modifier = nullptr);

    POINT m_ptLastMouse {0, 0};
    bool m_bDragable = true;
    UINT m_uButtonState = 0;
    int m_iSepWidth = 4;
    DWORD m_dwTextColor = 0;
    int m_iFont = -1;
    UINT m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    bool m_bShowHtml = false;
    CUIRect m_rcTextPadding {2, 0, 2, 0};
    CUIString m_sNormalImage;
    CUIString m_sHotImage;
    CUIString m_sPushedImage;
    CUIString m_sFocusedImage;
    CUIString m_sSepImage;
    CUIString m_sSepImageModify;
};

class CListUI : public CVerticalLayoutUI, public IListUI
{
public:
    CListUI();

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    UINT GetBehaviourFlags() const override;
    void SetBounds(RECT rect) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;

    // Header bars and column headers go to the header; every other control is an item of the body.
    CControlUI *GetChildAt(int index) const override;
    int IndexOfChild(CControlUI *control) const override;
    bool MoveChildTo(CControlUI *control, int index) override;
    int GetChildCount() const override;
    bool AddChild(CControlUI *control) override;
    bool InsertChild(CControlUI *control, int index) override;
    bool RemoveChild(CControlUI *control) override;
    bool RemoveChildAt(int index) override;
    void RemoveAllChildren() override;

    int GetChildPadding() const override;
    void SetChildPadding(int padding) override;
    SIZE GetScrollOffset() const override;
    SIZE GetScrollLimit() const override;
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
    void EnableScrollBars(bool vertical = true, bool horizontal = false) override;
    CScrollBarUI *GetVerticalScrollBar() const override;
    CScrollBarUI *GetHorizontalScrollBar() const override;

    UIListSettings *GetListSettings() override { return &m_ListInfo; }
    int GetSelectedIndex() const override { return m_iCurSel; }
    // Sends "itemselect" with the new and the previous index. Any failure leaves nothing
    // selected, except asking for the index already selected.
    bool SelectIndex(int index, bool takeFocus = false) override;
    void OnItemEvent(UIEvent &event) override { HandleEvent(event); }
    CListHeaderUI *GetListHeader() const override { return m_pHeader; }
    CContainerUI *GetListBody() const override;
    IListTextProvider *GetTextProvider() const override { return m_pTextProvider; }
    void SetTextProvider(IListTextProvider *provider) override { m_pTextProvider = provider; }
    bool ExpandIndex(int index, bool expand = true) override;
    int GetExpandedIndex() const override { return m_iExpandedItem; }

    // Scrolls the selected item into view (the argument names the item to show).
    void RevealItem(int index);
    void ScrollBy(int dx, int dy);
    bool IsScrollSelect() const { return m_bScrollSelect; }
    void SetScrollSelect(bool on) { m_bScrollSelect = on; }
    void SetItemTextPadding(RECT padding);
    void SetItemShowHtml(bool show);
    void SetItemTextColor(DWORD colour);
    void SetItemBkColor(DWORD colour);
    void SetSelectedItemBkColor(DWORD colour);
    void SetAlternateBk(bool on);

protected:
    friend class CListBodyUI;
    void refreshColumnCount();

    bool m_bScrollSelect = false;
    int m_iCurSel = -1;
    int m_iExpandedItem = -1;
    IListTextProvider *m_pTextProvider = nullptr;
    CListBodyUI *m_pList = nullptr;
    CListHeaderUI *m_pHeader = nullptr;
    UIListSettings m_ListInfo;
};

} // namespace DuiLib
