// Containers that place their children: stacked top to bottom, side by side, or one page at a
// time. The stacked layouts can carry a strip along one edge that the user drags to resize them.
#pragma once

#include "UIContainer.h"

#include <functional>

namespace DuiLib {

// The separator strip and its drag, shared by the vertical and horizontal layouts.
class CSeparatedLayoutUI : public CContainerUI
{
public:
    UINT GetBehaviourFlags() const override;
    void HandleEvent(UIEvent &event) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;
    void PaintAfterChildren(HDC dc, const RECT &dirty) override;

    // On the drag rectangle when asked and a drag is running, else on the laid-out rectangle.
    RECT GetSeparatorRect(bool dragged) const;
    void SetSeparatorSize(int size) { m_iSepSize = size; }
    int GetSeparatorSize() const { return m_iSepSize; }
    void SetImmediateDrag(bool immediate);
    bool IsImmediateDrag() const { return m_bImmediately; }

protected:
    explicit CSeparatedLayoutUI(bool vertical);
    // The first pass along the layout's axis: counts the adjustable children and totals what the
    // fixed ones and the gaps take; returns each adjustable child's share.
    int measureChildren(SIZE available, int *adjustable, int *fixedTotal, int *counted);

    int m_iSepSize = 0;
    UINT m_uButtonState = 0;
    POINT m_ptLastMouse {0, 0};
    CUIRect m_rcNewPos;
    bool m_bImmediately = false;

private:
    void moveSeparator(POINT point);
    const bool m_vertical;
};

class CVerticalLayoutUI : public CSeparatedLayoutUI
{
public:
    CVerticalLayoutUI();
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    // Adjustable children share what the fixed ones leave; the last one also gives up the gaps.
    void SetBounds(RECT rect) override;

protected:
    // A child's width from its padding, for layouts that widen their children their own way.
    using ChildWidth = std::function<int(CControlUI *child, const RECT &padding)>;
    // The content's size, widened by the horizontal bar's range.
    SIZE availableSize(const RECT &content) const;
    // Places the children top to bottom in `content` and returns the height they need. Without
    // `childWidth` a child keeps its fixed width or fills the row.
    int stackChildren(const RECT &content, SIZE available, const ChildWidth &childWidth = {});
};

class CHorizontalLayoutUI : public CSeparatedLayoutUI
{
public:
    CHorizontalLayoutUI();
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    void SetBounds(RECT rect) override;
};

class CTabLayoutUI : public CContainerUI
{
public:
    const wchar_t *GetTypeName() const override;
    void *QueryKind(const wchar_t *kind) override;
    bool AddChild(CControlUI *control) override;
    bool InsertChild(CControlUI *control, int index) override;
    bool RemoveChild(CControlUI *control) override;
    void RemoveAllChildren() override;
    // Only the selected page is laid out, filling the inner rectangle less its padding.
    void SetBounds(RECT rect) override;
    void SetAttribute(const wchar_t *name, const wchar_t *value) override;

    // Shows one page, hides the rest and sends "tabselect" with the new and old index; false for
    // an index out of range.
    bool SelectTab(int index);
    int GetSelectedIndex() const { return m_iCurSel; }

protected:
    int m_iCurSel = -1;
};

} // namespace DuiLib
