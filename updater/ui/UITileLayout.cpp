/*
 * Lays the visible children out in a grid whose cells share the width equally, and reports the
 * height used to the scroll bars. SetBounds does the work: it settles the number of columns,
 * measures a row when its first child comes up, then centres each child in its cell. The setters
 * only store a value and ask for a new layout; an item width above 0 wins over the stored column
 * count. Hidden and floating children take no cell.
 */
#include "UITileLayout.h"

#include "UIAttribute_p.h"
#include "UIControl_p.h"
#include "UIManager.h"
#include "UIScrollBar.h"

#include <algorithm>

namespace DuiLib {

using ui::clampHeight;
using ui::clampWidth;

const wchar_t *CTileLayoutUI::GetTypeName() const
{
    return L"TileLayoutUI";
}

void *CTileLayoutUI::QueryKind(const wchar_t *kind)
{
    if (kind && CUIString(kind) == L"TileLayout")
        return this;
    return CContainerUI::QueryKind(kind);
}

void CTileLayoutUI::SetItemSize(SIZE size)
{
    if (m_szItem.cx == size.cx && m_szItem.cy == size.cy)
        return;
    m_szItem = size;
    MarkForLayout();
}

void CTileLayoutUI::SetColumns(int columns)
{
    // SetBounds divides by the column count, so a value below 1 must never be stored.
    if (columns <= 0)
        return;
    m_nColumns = columns;
    MarkForLayout();
}

void CTileLayoutUI::SetAttribute(const wchar_t *name, const wchar_t *value)
{
    if (!name || !value)
        return;
    const CUIString n(name);
    if (n == L"itemsize") {
        int v[2] = {0, 0};
        attr::numbers(value, v, 2);
        SetItemSize(SIZE {v[0], v[1]});
    } else if (n == L"columns") {
        SetColumns(attr::number(value));
    } else {
        CContainerUI::SetAttribute(name, value);
    }
}

void CTileLayoutUI::SetBounds(RECT rect)
{
    CControlUI::SetBounds(rect);
    RECT rc {m_rcBounds.left + m_rcInset.left, m_rcBounds.top + m_rcInset.top, m_rcBounds.right - m_rcInset.right,
        m_rcBounds.bottom - m_rcInset.bottom};
    const int count = m_items.GetSize();
    if (count == 0) {
        UpdateScrollBars(rc, 0, 0);
        return;
    }
    CScrollBarUI *vertical = m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() ? m_pVerticalScrollBar : nullptr;
    CScrollBarUI *horizontal
        = m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() ? m_pHorizontalScrollBar : nullptr;
    if (vertical)
        rc.right -= vertical->GetFixedWidth();
    if (horizontal)
        rc.bottom -= horizontal->GetFixedHeight();
    int columns = m_nColumns;
    // Room left over is shared out: 500 wide with items 120 wide gives 4 columns, and the cells
    // become 125 wide. An item wider than the room still gets one column, never zero.
    if (m_szItem.cx > 0)
        columns = std::max(1, int(rc.right - rc.left) / int(m_szItem.cx));
    const int cellWidth = (rc.right - rc.left + (horizontal ? horizontal->GetRange() : 0)) / columns;
    // Neighbours each give up half the padding at their shared edge, while the outer edges give up
    // none. With padding 10 and three cells 100 wide, the children may span 0 to 95, 105 to 195
    // and 205 to 300.
    const int half = m_iChildPadding / 2;

    const int rowStart = rc.left - (horizontal ? horizontal->GetValue() : 0);
    int x = rowStart;
    int y = rc.top - (vertical ? vertical->GetValue() : 0);
    int rowHeight = 0, placed = 0, needed = 0;
    for (int i = 0; i < count; ++i) {
        CControlUI *child = childAt(i);
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            PlaceFloatingChild(i);
            continue;
        }
        const int cellRight = x + cellWidth;
        if (placed % columns == 0) {
            // A new row: as tall as its tallest child with that child's vertical padding.
            int k = 0;
            for (int j = i; j < count && k < columns; ++j) {
                CControlUI *c = childAt(j);
                if (!c->IsVisible() || c->IsFloat())
                    continue;
                const RECT pad = c->GetPadding();
                int width = cellRight - x - pad.left - pad.right;
                width -= (k == 0 || k == columns - 1) ? half : m_iChildPadding;
                width = clampWidth(c, width);
                // The row has no height yet, so the child is measured against 9999 rather than a
                // height that would limit it.
                const int height = clampHeight(c, c->MeasureSize(SIZE {width, 9999}).cy) + pad.top + pad.bottom;
                rowHeight = std::max(rowHeight, height);
                ++k;
            }
        }
        const int column = placed % columns;
        const RECT pad = child->GetPadding();
        RECT cell {x + pad.left + (column == 0 ? 0 : half), y + pad.top,
            cellRight - pad.right - (column == columns - 1 ? 0 : half), y + rowHeight};
        SIZE size = child->MeasureSize(SIZE {cell.right - cell.left, cell.bottom - cell.top});
        // A measured 0 means that the child fills its cell in that direction.
        if (size.cx == 0)
            size.cx = cell.right - cell.left;
        if (size.cy == 0)
            size.cy = cell.bottom - cell.top;
        size.cx = clampWidth(child, size.cx);
        size.cy = clampHeight(child, size.cy);
        const int left = (cell.left + cell.right - size.cx) / 2;
        const int top = (cell.top + cell.bottom - size.cy) / 2;
        child->SetBounds(RECT {left, top, left + size.cx, top + size.cy});

        const int rowBottom = y + rowHeight;
        ++placed;
        if (placed % columns == 0) {
            x = rowStart;
            y += rowHeight + m_iChildPadding;
            rowHeight = 0;
        } else {
            x = cellRight;
        }
        // Adding the scroll offset back makes the total independent of scrolling: with the top at
        // 10, an offset of 30 and one row of 50, the row ends at 30, and 30 - 10 + 30 is 50.
        needed = rowBottom - rc.top + (vertical ? vertical->GetValue() : 0);
    }
    UpdateScrollBars(rc, 0, needed);
}

} // namespace DuiLib
