// Scrolling through rows taller than the view. A disclosure's content row can be taller than
// the window: scrolled row by row it would only ever show its top, or jump past it. Within such a
// row the view keeps how far its top lies above the view's (SheetView::topPx), and the vertical
// bar and the wheel move through it in steps.
#include "CellControl.h"
#include "CellPaint.h"
#include "CellView.h"

#include <QScrollBar>

#include <algorithm>

int CellView::cellsHeightPx() const
{
    const int zoomed = sheetArea().bottom() + 1 - m_control->viewTop();
    return std::max(1, int(zoomed / m_control->m_zoom));
}

int CellView::rowOverhangPx(int row) const
{
    const CellSheet &s = sheet();
    if (row < 1 || row > s.rows)
        return 0;
    return std::max(0, shownRowPx(row) - cellsHeightPx());
}

int CellView::topPxLimit(int row) const
{
    const int over = rowOverhangPx(row);
    return over > 0 ? over : std::max(0, shownRowPx(row) - 1);
}

void CellView::findTallRows()
{
    CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    const bool wasTall
        = std::any_of(m_tallRows.cbegin(), m_tallRows.cend(), [&v](const TallRow &t) { return t.row == v.topRow; });
    m_tallRows.clear();
    const CellSheet &s = sheet();
    const int shown = cellsHeightPx();
    for (int r = 1; r <= s.rows; ++r) {
        const int over = shownRowPx(r) - shown;
        if (over > 0)
            m_tallRows.append({r, (over + TallRowStepPx - 1) / TallRowStepPx});
    }
    // A position within a row that now fits, or fits further, comes back to what is left of it.
    const bool tall = rowOverhangPx(v.topRow) > 0;
    if (tall || wasTall)
        v.topPx = std::max(0, std::min(v.topPx, rowOverhangPx(v.topRow)));
}

int CellView::barValue(int row, int px) const
{
    int value = row;
    for (const TallRow &t : m_tallRows) {
        if (t.row > row)
            break;
        value += t.row < row ? t.steps : std::min(t.steps, (px + TallRowStepPx - 1) / TallRowStepPx);
    }
    return value;
}

void CellView::setTopFromBar(int value)
{
    CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    int before = 0; // steps of the tall rows above
    for (const TallRow &t : m_tallRows) {
        const int top = t.row + before;
        if (value < top)
            break;
        if (value <= top + t.steps) {
            v.topRow = t.row;
            // The last step shows the row's bottom at the view's.
            v.topPx = std::min((value - top) * TallRowStepPx, rowOverhangPx(t.row));
            return;
        }
        before += t.steps;
    }
    v.topRow = std::max(1, std::min(std::max(1, sheet().rows), value - before));
    v.topPx = 0;
}

int CellView::stopAtTallRowEnd(int from, int to) const
{
    // A notch of the wheel is several steps: it ends where a tall row's bottom shows, which it
    // would otherwise carry past unseen.
    int before = 0;
    int stop = to;
    for (const TallRow &t : m_tallRows) {
        const int bottom = t.row + before + t.steps;
        if (to > from && from < bottom && bottom < to)
            return bottom;
        if (to < from && to < bottom && bottom < from)
            stop = bottom;
        before += t.steps;
    }
    return stop;
}

void CellView::syncVerticalBar()
{
    if (!m_vBar)
        return;
    const CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    int steps = 0;
    for (const TallRow &t : qAsConst(m_tallRows))
        steps += t.steps;
    const bool syncing = m_syncing;
    m_syncing = true;
    m_vBar->setRange(1, std::max(1, sheet().rows + steps));
    m_vBar->setValue(barValue(v.topRow, v.topPx));
    m_syncing = syncing;
}

bool CellView::showActiveRow()
{
    CellControl::SheetView &v = m_control->m_views[m_control->m_cur];
    const int target = v.row;
    computeLines();
    v.topPx = m_topPxShown;
    const int oldTop = v.topRow, oldPx = v.topPx;
    const int overhang = rowOverhangPx(target);
    const double zoom = m_control->m_zoom;
    const int available = sheetArea().bottom() + 1 - m_control->viewTop();
    auto rowPx = [this, zoom](int r) { return int(shownRowPx(r) * zoom + 0.5); };
    if (target < v.topRow || (target == v.topRow && v.topPx > overhang)) {
        // Reached from below: a row taller than the view shows its bottom part; a row partly
        // above the view (paper's heights arrived) shows whole.
        v.topRow = target;
        v.topPx = overhang;
    } else if (target > v.topRow) {
        // Down only as far as needed to show the whole target row, or the top of a taller one
        // that does not show yet.
        int used = -int(v.topPx * zoom + 0.5);
        for (int i = v.topRow; i < target; ++i)
            used += rowPx(i);
        const bool partShown = used < available;
        if (overhang > 0) {
            if (!partShown) {
                v.topRow = target;
                v.topPx = 0;
            }
        } else {
            used += rowPx(target);
            for (int i = oldTop; used > available && i < target; ++i) {
                used -= i == oldTop ? rowPx(i) - int(oldPx * zoom + 0.5) : rowPx(i);
                v.topRow = i + 1;
                v.topPx = 0;
            }
        }
    }
    return v.topRow != oldTop || v.topPx != oldPx;
}
