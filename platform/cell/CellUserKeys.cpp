// The keys spreadsheet users expect beyond the arrows: clearing a selection, jumps to the edge of
// the filled cells, select all, Tab through the cells that take input, and editing on a double
// click.
#include "CellControl.h"

#include <QPolygon>

#include <algorithm>

namespace {

bool filledCell(const CellSheet &s, int col, int row)
{
    const int m = s.mergeAt(col, row);
    if (m >= 0) {
        col = s.merges[m].c1;
        row = s.merges[m].r1;
    }
    const Cell &cell = s.cell(col, row);
    return !cell.text.isEmpty() || !cell.formula.isEmpty();
}

bool readingOrder(QPoint a, QPoint b)
{
    return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
}

} // namespace

void CellControl::userClearSelection(bool thenEdit)
{
    commitOpenEditor();
    if (m_book.readOnly)
        return;
    // An empty selection makes no undo step; a locked cell with content refuses the whole clear
    // (and Backspace's editor after it).
    const CellSheet &s = current();
    const CellRange r = m_views[m_cur].selection;
    if (refusedByLock(r, RefusedClear))
        return;
    bool any = false;
    for (int row = r.r1; row <= r.r2 && !any; ++row) {
        for (int col = r.c1; col <= r.c2 && !any; ++col) {
            if (!s.isCell(col, row) || userLocked(s.cell(col, row)))
                continue;
            Cell cleared = s.cell(col, row);
            cleared.clearContent();
            any = cleared != s.cell(col, row);
        }
    }
    if (any) {
        beginUserStep(false); // the values go, the cells stay what they are
        QVector<QPoint> changed;
        clearSelection(1, &changed);
        m_formulasDirty = true;
        notifyView();
        raiseChanged(changed);
    }
    if (thenEdit) {
        const SheetView &v = m_views[m_cur];
        userStartEdit(v.col, v.row, QString(), true);
    }
}

void CellControl::userJump(int dc, int dr, bool extend)
{
    const CellSheet &s = current();
    if (s.selectMode == 0 || s.rows == 0 || s.cols == 0 || (dc == 0 && dr == 0))
        return;
    commitOpenEditor();
    const SheetView &v = m_views[m_cur];
    const CellRange &sel = v.selection;
    // Shift moves the far corner of the selection; the active cell stays.
    int col = extend ? (sel.c1 == v.col ? sel.c2 : sel.c1) : v.col;
    int row = extend ? (sel.r1 == v.row ? sel.r2 : sel.r1) : v.row;
    const bool across = dc != 0;
    const int dir = (across ? dc : dr) > 0 ? 1 : -1;
    const int last = across ? s.cols : s.rows;
    const QVector<bool> &hidden = across ? s.colHidden : s.rowHidden;
    auto filled = [&](int at) { return across ? filledCell(s, at, row) : filledCell(s, col, at); };
    auto next = [&](int at) {
        for (at += dir; at >= 1 && at <= last && hidden[at]; at += dir) { }
        return at >= 1 && at <= last ? at : 0;
    };
    int at = across ? col : row;
    // Out of a merged block from its far edge.
    const int m = s.mergeAt(col, row);
    if (m >= 0 && dir > 0)
        at = across ? s.merges[m].c2 : s.merges[m].r2;
    int to = next(at);
    if (to == 0)
        return;
    if (filled(at) && filled(to)) {
        // Along a run of filled cells to its last one.
        for (int further = next(to); further != 0 && filled(further); further = next(further))
            to = further;
    } else {
        // Over empty cells to the next filled one, else to the edge.
        while (!filled(to)) {
            const int further = next(to);
            if (further == 0)
                break;
            to = further;
        }
    }
    (across ? col : row) = to;
    goToCell(col, row, extend);
}

void CellControl::goToCell(int col, int row, bool extend)
{
    const SheetView &v = m_views[m_cur];
    if (extend) {
        userSelect(v.col, v.row, col, row);
        return;
    }
    const CellSheet &s = current();
    const int oldCol = v.col, oldRow = v.row;
    const int block = s.mergeAt(col, row);
    if (moveActive(col, row, block >= 0 ? s.merges[block] : CellRange {col, row, col, row}))
        raiseSelChanged(oldCol, oldRow);
}

void CellControl::userEnd(bool wholeSheet, bool extend)
{
    const CellSheet &s = current();
    if (s.selectMode == 0 || s.rows == 0 || s.cols == 0)
        return;
    commitOpenEditor();
    const SheetView &v = m_views[m_cur];
    int col = 0, row = v.row;
    if (wholeSheet) {
        row = 0;
        for (int r = 1; r <= s.rows; ++r) {
            for (int c = 1; c <= s.cols; ++c) {
                if (!s.rowHidden[r] && !s.colHidden[c] && filledCell(s, c, r)) {
                    row = std::max(row, r);
                    col = std::max(col, c);
                }
            }
        }
        if (row == 0)
            row = col = 1;
    } else {
        for (int c = 1; c <= s.cols; ++c) {
            if (!s.colHidden[c] && filledCell(s, c, row))
                col = c;
        }
        if (col == 0)
            return; // nothing filled in the row
    }
    goToCell(col, row, extend);
}

void CellControl::userSelectAll()
{
    const CellSheet &s = current();
    if (s.selectMode == 0 || s.rows == 0 || s.cols == 0)
        return;
    commitOpenEditor();
    const SheetView &v = m_views[m_cur];
    const int oldCol = v.col, oldRow = v.row;
    if (moveActive(v.col, v.row, {1, 1, s.cols, s.rows}))
        raiseSelChanged(oldCol, oldRow);
}

void CellControl::userTab(bool back)
{
    if (m_editorOpen) {
        const int sheet = m_editorSheet;
        m_editorOpen = false;
        // A refused formula stays in the editor and keeps the cursor where it is, as Enter does.
        if (!commitEdit(sheet, m_editorCol, m_editorRow, m_editorText, true) || m_cur != sheet)
            return;
    }
    if (current().selectMode == 0 || current().rows == 0 || current().cols == 0)
        return;
    // The program may name the cells its user types into on this sheet: Tab then keeps to them,
    // as a protected sheet's open cells, and never lands on a label or a value the program writes.
    // It is asked once per shape of the sheet: values typed or written since leave its answer.
    if (m_tabStops.sheet != m_cur || m_tabStops.generation != m_shapeGeneration) {
        QVariantList ask {m_cur, QVariant()};
        fire("TabCells(int,QVariant&)", ask);
        TabStops named;
        named.sheet = m_cur;
        named.generation = m_shapeGeneration;
        named.named = ask.value(1).isValid();
        if (ask.value(1).userType() == QMetaType::QPolygon) {
            named.cells = ask.value(1).value<QPolygon>();
        } else {
            for (const QVariant &cell : ask.value(1).toList())
                named.cells.append(cell.toPoint());
        }
        if (!std::is_sorted(named.cells.cbegin(), named.cells.cend(), readingOrder))
            std::sort(named.cells.begin(), named.cells.end(), readingOrder);
        // Kept for the shape it was asked for: a handler that changed the sheet while it answered
        // is asked again at the next press.
        m_tabStops = std::move(named);
    }
    const CellSheet &s = current();
    if (s.rows == 0 || s.cols == 0)
        return;
    const SheetView &v = m_views[m_cur];
    const QPoint from(v.col, v.row);
    const MergeIndex &blocks = mergeIndex(m_cur);
    auto blockOf = [&](int c, int r) { return blocks.owner.isEmpty() ? -1 : blocks.owner[(r - 1) * s.cols + c - 1]; };
    // Cells are met in reading order, a block at its top-left: a block reaching down from a row
    // above is no stop of this row, so Tab never climbs into another row through it.
    auto stop = [&](int c, int r) {
        if (!s.isCell(c, r) || s.rowHidden[r] || s.colHidden[c] || userLocked(s.cell(c, r)))
            return false;
        const int m = blockOf(c, r);
        return m < 0 || (blocks.merges[m].c1 == c && blocks.merges[m].r1 == r);
    };
    QPoint to;
    if (m_tabStops.named) {
        // The next named stop after the active cell; past the last, the first (back: the other way).
        const QVector<QPoint> &cells = m_tabStops.cells;
        const int n = cells.size();
        if (n > 0) {
            const int at = back
                ? int(std::lower_bound(cells.cbegin(), cells.cend(), from, readingOrder) - cells.cbegin()) - 1
                : int(std::upper_bound(cells.cbegin(), cells.cend(), from, readingOrder) - cells.cbegin());
            for (int k = 0; k < n && to.isNull(); ++k) {
                const QPoint &cell = cells.at(((back ? at - k : at + k) % n + n) % n);
                if (cell != from && stop(cell.x(), cell.y()))
                    to = cell;
            }
        }
    } else {
        // Every cell takes input: the next one along the row, on past its end to the next row,
        // and past the sheet's last cell to its first.
        int c = from.x(), r = from.y();
        for (qint64 left = qint64(s.rows) * s.cols; to.isNull() && left > 0; --left) {
            c += back ? -1 : 1;
            if (c < 1 || c > s.cols) {
                r += back ? -1 : 1;
                if (r < 1 || r > s.rows)
                    r = back ? s.rows : 1;
                c = back ? s.cols : 1;
            }
            if (stop(c, r))
                to = QPoint(c, r);
        }
    }
    if (!to.isNull() && to != from)
        goToCell(to.x(), to.y(), false);
}

bool CellControl::userDoubleClick(int col, int row)
{
    if (!current().isCell(col, row))
        return false;
    userClick(col, row, 1);
    QVariantList args {col, row};
    // A modal pop-up of a handler may see another double click before this one's answer.
    const bool outerInDClick = m_inDClick, outerTaken = m_dclickTaken;
    m_inDClick = true;
    m_dclickTaken = false;
    fire("MouseDClick(int,int)", args);
    const bool taken = m_dclickTaken;
    m_inDClick = outerInDClick;
    m_dclickTaken = outerTaken;
    // A handler that opened the editor (formula cells) or said it took the double click (a
    // pop-up of its own) keeps it; so does one that moved elsewhere.
    if (taken || m_editorOpen)
        return false;
    const CellSheet &s = current();
    const int m = s.mergeAt(col, row);
    const SheetView &v = m_views[m_cur];
    if (v.col != (m >= 0 ? s.merges[m].c1 : col) || v.row != (m >= 0 ? s.merges[m].r1 : row))
        return false;
    const Cell &cell = s.cell(v.col, v.row);
    // Check cells toggle; formula cells are their handlers' to open.
    if (cell.type == 4 || !cell.formula.isEmpty())
        return false;
    return userStartEdit(v.col, v.row, QString(), false);
}
