// What the control shows: display settings, the control's own properties, the active cell and
// the selection, search, and where a cell appears on screen. Only a sheet's grid lines and
// selection mode are saved with the document; the rest belongs to this control.
#include "CellOperations_p.h"
#include "CellView.h"

struct CellOperations::View
{
    static QVariant localizeControl(CellControl &x, CellArgs &a) { return store(x.m_localeId, a.i(0)); }

    // The second value is the zoom factor.
    static QVariant setScreenScale(CellControl &x, CellArgs &a)
    {
        if (a.d(1) <= 0)
            return 0;
        x.m_zoom = a.d(1);
        return 1;
    }

    // (sheet, mode, …).
    static QVariant setSelectMode(CellControl &x, CellArgs &a)
    {
        return storeIn(x.sheetAt(a.i(0)), &CellSheet::selectMode, a.i(1));
    }

    // (show, sheet).
    static QVariant showGridLine(CellControl &x, CellArgs &a)
    {
        return storeIn(x.sheetAt(a.i(1)), &CellSheet::showGrid, a.i(0) != 0);
    }

    // (show, …): parts of the control shown or hidden.
    static QVariant showHScroll(CellControl &x, CellArgs &a) { return store(x.m_hScroll, a.i(0) != 0); }
    static QVariant showVScroll(CellControl &x, CellArgs &a) { return store(x.m_vScroll, a.i(0) != 0); }
    static QVariant showPageBreak(CellControl &x, CellArgs &a) { return store(x.m_pageBreak, a.i(0) != 0); }
    static QVariant showSheetLabel(CellControl &x, CellArgs &a) { return store(x.m_showTabs, a.i(0) != 0); }

    // Properties: no value reads, one value writes.
    static QVariant allowDragdrop(CellControl &x, CellArgs &) { return x.m_allowDragdrop; }
    static QVariant setAllowDragdrop(CellControl &x, CellArgs &a) { return store(x.m_allowDragdrop, a.b(0)); }
    static QVariant border(CellControl &x, CellArgs &) { return x.m_border; }
    static QVariant setBorder(CellControl &x, CellArgs &a) { return store(x.m_border, a.i(0)); }
    static QVariant wndBkColor(CellControl &x, CellArgs &) { return x.m_wndBkColor; }
    static QVariant setWndBkColor(CellControl &x, CellArgs &a) { return store(x.m_wndBkColor, a.i(0)); }

    static QVariant getCurrentCol(CellControl &x, CellArgs &) { return x.m_views[x.m_cur].col; }
    static QVariant getCurrentRow(CellControl &x, CellArgs &) { return x.m_views[x.m_cur].row; }

    // (col, row): the active cell and the whole selection.
    static QVariant moveToCell(CellControl &x, CellArgs &a) { return done(moveTo(x, a.i(0), a.i(1))); }

    // (&c1, &r1, &c2, &r2).
    static QVariant getSelectRange(CellControl &x, CellArgs &a)
    {
        const CellRange &r = x.m_views[x.m_cur].selection;
        a.out(0, r.c1);
        a.out(1, r.r1);
        a.out(2, r.c2);
        a.out(3, r.r2);
        return 0;
    }

    // (&col, &row): a walk over the selection, row by row; Next answers 1 once it is through.
    static QVariant getFirstSelectedCell(CellControl &x, CellArgs &a)
    {
        const CellRange &r = x.m_views[x.m_cur].selection;
        x.m_walkCol = r.c1;
        x.m_walkRow = r.r1;
        a.out(0, r.c1);
        a.out(1, r.r1);
        return 0;
    }

    static QVariant getNextSelectedCell(CellControl &x, CellArgs &a)
    {
        const CellRange &r = x.m_views[x.m_cur].selection;
        if (x.m_walkRow < r.r1 || x.m_walkRow > r.r2 || x.m_walkCol < r.c1 || x.m_walkCol > r.c2)
            return 1;
        if (x.m_walkCol < r.c2) {
            ++x.m_walkCol;
        } else if (x.m_walkRow < r.r2) {
            x.m_walkCol = r.c1;
            ++x.m_walkRow;
        } else {
            x.m_walkRow = r.r2 + 1; // exhausted until the next First
            return 1;
        }
        a.out(0, x.m_walkCol);
        a.out(1, x.m_walkRow);
        return 0;
    }

    // (text, forward, …): the next cell of the current sheet whose text contains it, after the
    // active cell and wrapping around, becomes active; 1 found, -1 not.
    static QVariant find(CellControl &x, CellArgs &a)
    {
        const QString text = a.s(0);
        const CellSheet &s = x.current();
        CellControl::SheetView &v = x.m_views[x.m_cur];
        const int total = s.rows * s.cols;
        if (text.isEmpty() || total == 0)
            return -1;
        x.ensureFormulas();
        const int start = (v.row - 1) * s.cols + (v.col - 1);
        const int step = a.i(1) == 0 ? -1 : 1;
        for (int k = 1; k <= total; ++k) {
            const int i = ((start + step * k) % total + total) % total;
            if (s.cell(i % s.cols + 1, i / s.cols + 1).text.contains(text)) {
                v.col = i % s.cols + 1;
                v.row = i / s.cols + 1;
                v.selection = {v.col, v.row, v.col, v.row};
                return 1;
            }
        }
        return -1;
    }

    // (col, row, &left, &top, &right, &bottom, …): the cell's rectangle in the widget, a merged
    // block's at its top-left cell; zeros and -1 outside the sheet.
    static QVariant getCellRect(CellControl &x, CellArgs &a)
    {
        const int c = a.i(0), r = a.i(1);
        const CellSheet &s = x.current();
        if (!s.isCell(c, r)) {
            for (int k = 2; k < 6; ++k)
                a.out(k, 0);
            return -1;
        }
        CellRange block {c, r, c, r};
        const int m = s.mergeAt(c, r);
        if (m >= 0 && s.merges[m].c1 == c && s.merges[m].r1 == r)
            block = s.merges[m];
        // As shown: frame, headings, zoom and the scroll position.
        const CellControl::SheetView &v = x.m_views[x.m_cur];
        auto zoom = [&x](int px) { return int(px * x.m_zoom + (px >= 0 ? 0.5 : -0.5)); };
        // Rows as the view shows them: at paper's heights once it follows paper's layout.
        const CellView *view = x.m_view.data();
        auto rowTop = [&](int row) { return view ? view->shownRowTopPx(row) : s.rowTopPx(row); };
        auto rowHeight = [&](int row) {
            return view ? view->shownRowPx(row) : s.rowHidden[row] ? 0 : tenthsToPx(s.rowHeights[row]);
        };
        const int originX = s.colLeftPx(v.leftCol), originY = rowTop(v.topRow) + v.topPx;
        const int right = s.colLeftPx(block.c2) + (s.colHidden[block.c2] ? 0 : tenthsToPx(s.colWidths[block.c2]));
        const int bottom = rowTop(block.r2) + rowHeight(block.r2);
        a.out(2, x.viewLeft() + zoom(s.colLeftPx(block.c1) - originX));
        a.out(3, x.viewTop() + zoom(rowTop(block.r1) - originY));
        a.out(4, x.viewLeft() + zoom(right - originX));
        a.out(5, x.viewTop() + zoom(bottom - originY));
        return 0;
    }
};

CellOperations::Table CellOperations::view()
{
    return {
        {"LocalizeControl", 1, Reads, &View::localizeControl},
        {"SetScreenScale", 2, Reads, &View::setScreenScale},
        {"SetSelectMode", 2, Changes, &View::setSelectMode},
        {"SetSelectMode", 4, Changes, &View::setSelectMode},
        {"ShowGridLine", 2, Changes, &View::showGridLine},
        {"ShowHScroll", 2, Reads, &View::showHScroll},
        {"ShowVScroll", 2, Reads, &View::showVScroll},
        {"ShowPageBreak", 1, Reads, &View::showPageBreak},
        {"ShowSheetLabel", 2, Reads, &View::showSheetLabel},
        {"AllowDragdrop", 0, Reads, &View::allowDragdrop},
        {"AllowDragdrop", 1, Reads, &View::setAllowDragdrop},
        {"Border", 0, Reads, &View::border},
        {"Border", 1, Reads, &View::setBorder},
        {"WndBkColor", 0, Reads, &View::wndBkColor},
        {"WndBkColor", 1, Reads, &View::setWndBkColor},
        {"GetCurrentCol", 0, Reads, &View::getCurrentCol},
        {"GetCurrentRow", 0, Reads, &View::getCurrentRow},
        {"MoveToCell", 2, Reads, &View::moveToCell},
        {"GetSelectRange", 4, Reads, &View::getSelectRange},
        {"GetFirstSelectedCell", 2, Reads, &View::getFirstSelectedCell},
        {"GetNextSelectedCell", 2, Reads, &View::getNextSelectedCell},
        {"Find", 5, Reads, &View::find},
        {"GetCellRect", 8, Reads, &View::getCellRect},
    };
}
