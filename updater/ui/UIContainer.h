// The base of every control with children: it owns them, places them inside an inset, finds
// controls under a point, paints its children clipped to its content and scrolls them through
// up to two scroll bars. Layouts replace its placement and call UpdateScrollBars after theirs.
#pragma once

#include "UIControl.h"
#include "UIPtrArray.h"

namespace DuiLib {

class CScrollBarUI;

// The interaction state bits that buttons, scroll bars, edits and list items keep.
enum UIControlState : UINT {
    UISTATE_FOCUSED = 0x01,
    UISTATE_SELECTED = 0x02,
    UISTATE_DISABLED = 0x04,
    UISTATE_HOT = 0x08,
    UISTATE_PUSHED = 0x10,
    UISTATE_CAPTURED = 0x40,
};

class IContainerUI
{
public:
    virtual ~IContainerUI() = default;
    virtual CControlUI *GetChildAt(int index) const = 0;
    virtual int IndexOfChild(CControlUI *control) const = 0;
    virtual bool MoveChildTo(CControlUI *control, int index) = 0;
    virtual int GetChildCount() const = 0;
    virtual bool AddChild(CControlUI *control) = 0;
    virtual bool InsertChild(CControlUI *control, int index) = 0;
    virtual bool RemoveChild(CControlUI *control) = 0;
    virtual bool RemoveChildAt(int index) = 0;
    virtual void RemoveAllChildren() = 0;
};

class CContainerUI : public CControlUI, public IContainerUI
{
public:
    CContainerUI();
    ~CContainerUI() override;

    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;

    CControlUI *GetChildAt(int index) const override;
    int IndexOfChild(CControlUI *control) const override;
    bool MoveChildTo(CControlUI *control, int index) override;
    int GetChildCount() const override;
    bool AddChild(CControlUI *control) override;
    bool InsertChild(CControlUI *control, int index) override;
    // Deletes the child when delete on remove is set: through the window manager (after the
    // current message) with deferred delete, else at once.
    bool RemoveChild(CControlUI *control) override;
    bool RemoveChildAt(int index) override;
    void RemoveAllChildren() override;

    virtual RECT GetInset() const;
    virtual void SetInset(RECT inset);
    virtual int GetChildPadding() const;
    virtual void SetChildPadding(int padding);
    virtual bool IsDeleteOnRemove() const;
    virtual void SetDeleteOnRemove(bool on);
    virtual bool IsDeferredDelete() const;
    virtual void SetDeferredDelete(bool on);
    virtual bool IsChildHitTestEnabled() const;
    virtual void SetChildHitTestEnabled(bool on);
    // The first visible, enabled list item from `index` on (or back); -1 for none.
    virtual int FindSelectableItem(int index, bool forward) const;
    virtual SIZE GetScrollOffset() const;
    virtual SIZE GetScrollLimit() const;
    virtual void SetScrollOffset(SIZE offset);
    virtual void ScrollLineUp();
    virtual void ScrollLineDown();
    virtual void ScrollPageUp();
    virtual void ScrollPageDown();
    virtual void ScrollToTop();
    virtual void ScrollToBottom();
    virtual void ScrollLineLeft();
    virtual void ScrollLineRight();
    virtual void ScrollPageLeft();
    virtual void ScrollPageRight();
    virtual void ScrollToLeftEnd();
    virtual void ScrollToRightEnd();
    virtual void EnableScrollBars(bool vertical = true, bool horizontal = false);
    virtual CScrollBarUI *GetVerticalScrollBar() const;
    virtual CScrollBarUI *GetHorizontalScrollBar() const;
    virtual void PlaceFloatingChild(int index);
    // Called by a layout with the content rectangle it used and the size its children need.
    virtual void UpdateScrollBars(RECT rect, int neededWidth, int neededHeight);

    void AttachToManager(CWindowManagerUI *manager, CControlUI *parent, bool init = true) override;
    void SetBounds(RECT rect) override;
    void SetVisible(bool visible = true) override;
    void SetInheritedVisible(bool visible = true) override;
    void SetMouseEnabled(bool enabled = true) override;
    CControlUI *SearchControl(UIFindProc finder, void *data, UINT flags) override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void Paint(HDC dc, const RECT &dirty) override;

protected:
    // The rectangle less the inset and the visible bars.
    RECT contentRect() const;
    // The children within the content rectangle (floating ones within the whole rectangle) and
    // then the bars, over what the caller has painted.
    void paintChildren(HDC dc, const RECT &dirty);
    // This container's own child, whatever the accessors of a derived container answer.
    CControlUI *childAt(int index) const
    {
        return index >= 0 && index < m_items.GetSize() ? static_cast<CControlUI *>(m_items[index]) : nullptr;
    }
    void deleteChild(CControlUI *child);

    CUIPtrArray m_items;
    CUIRect m_rcInset;
    int m_iChildPadding = 0;
    bool m_bAutoDestroy = true;
    bool m_bDelayedDestroy = true;
    bool m_bMouseChildEnabled = true;
    bool m_bScrollProcess = false;
    CScrollBarUI *m_pVerticalScrollBar = nullptr;
    CScrollBarUI *m_pHorizontalScrollBar = nullptr;
};

} // namespace DuiLib
