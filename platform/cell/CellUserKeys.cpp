// The keys spreadsheet users expect beyond the arrows: clearing a selection, jumps to the edge of
// the filled cells, select all, Tab through the cells that take input, and editing on a double
// click.
#include "CellControl.h"

#include <QPolygon>

#include <algorithm>
#include <climits>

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
    // What it named is kept while the sheet keeps its shape: values typed or written since leave
    // its answer.
    const int sheet = m_cur;
    if (m_tabStops.sheet != sheet || m_tabStops.generation != m_shapeGeneration || m_tabStops.rows != current().rows) {
        m_tabStops = TabStops();
        m_tabStops.sheet = sheet;
        m_tabStops.generation = m_shapeGeneration;
        m_tabStops.rows = current().rows;
        m_tabStops.askedRuns.fill(false, (current().rows + TabRowsAsked - 1) / TabRowsAsked);
    }
    // Rows are asked about as the search reaches them; a handler may change the sheet while it
    // answers, so the search starts again on the sheet as it is after each question.
    // The run round the cursor, then twice the rows each question: a stop a thousand rows on
    // costs about those rows, never a reading of the sheet to its end.
    for (int wanted = TabRowsAsked;; wanted = wanted > INT_MAX / 2 ? INT_MAX : 2 * wanted) {
        const CellSheet &s = current();
        if (m_cur != sheet || s.rows == 0 || s.cols == 0 || s.rows != m_tabStops.rows)
            return;
        const SheetView &v = m_views[m_cur];
        const QPoint from(v.col, v.row);
        const MergeIndex &blocks = mergeIndex(m_cur);
        auto blockOf
            = [&](int c, int r) { return blocks.owner.isEmpty() ? -1 : blocks.owner[(r - 1) * s.cols + c - 1]; };
        // Cells are met in reading order, a block at its top-left: a block reaching down from a
        // row above is no stop of this row, so Tab never climbs into another row through it.
        auto stop = [&](int c, int r) {
            if (!s.isCell(c, r) || s.rowHidden[r] || s.colHidden[c] || userLocked(s.cell(c, r)))
                return false;
            const int m = blockOf(c, r);
            return m < 0 || (blocks.merges[m].c1 == c && blocks.merges[m].r1 == r);
        };
        QPoint to;
        int unasked = 0;
        if (m_tabStops.named) {
            // The next named stop after the active cell; past the last, the first (back: the
            // other way), the active cell's row last for the cells on its other side. Every row
            // from the cursor to that stop must have been asked about: the first that was not, in
            // the direction of travel, is asked about first. The search goes from named cell to
            // named cell and over the rows between a run at a time, so crossing a long stretch
            // without stops costs its runs, not its rows, again after each question.
            const QVector<QPoint> &cells = m_tabStops.cells;
            const TabStops &asked = m_tabStops;
            qint64 &steps = m_tabSearchSteps;
            const int fromRow = std::clamp(from.y(), 1, s.rows);
            int row = fromRow; // the rows up to here in the direction of travel were asked about
            bool wrapped = false;
            unasked = asked.unaskedIn(fromRow, fromRow, back, steps);
            auto it = back ? std::lower_bound(cells.cbegin(), cells.cend(), from, readingOrder)
                           : std::upper_bound(cells.cbegin(), cells.cend(), from, readingOrder);
            while (!unasked && to.isNull()) {
                if (it == (back ? cells.cbegin() : cells.cend())) {
                    if (wrapped)
                        break;
                    unasked = back ? asked.unaskedIn(1, row - 1, true, steps)
                                   : asked.unaskedIn(row + 1, s.rows, false, steps);
                    wrapped = true;
                    it = back ? cells.cend() : cells.cbegin();
                    row = back ? s.rows + 1 : 0;
                    continue;
                }
                const QPoint cell = back ? *(it - 1) : *it;
                ++steps;
                // Round again to the active cell: its row's cells on this side were met first.
                if (wrapped && (back ? !readingOrder(from, cell) : !readingOrder(cell, from)))
                    break;
                unasked = back ? asked.unaskedIn(cell.y(), row - 1, true, steps)
                               : asked.unaskedIn(row + 1, cell.y(), false, steps);
                if (unasked)
                    break;
                row = cell.y();
                if (cell != from && stop(cell.x(), cell.y()))
                    to = cell;
                back ? --it : ++it;
            }
            if (!unasked && to.isNull())
                unasked = back ? asked.unaskedIn(fromRow, row - 1, true, steps)
                               : asked.unaskedIn(row + 1, fromRow, false, steps);
        } else {
            // Every cell takes input: the next one along the row, on past its end to the next
            // row, and past the sheet's last cell to its first.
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
        if (unasked) {
            askTabStops(unasked, back, wanted);
            continue;
        }
        if (!to.isNull() && to != from)
            goToCell(to.x(), to.y(), false);
        return;
    }
}

void CellControl::askTabStops(int row, bool back, int wanted)
{
    TabStops &stops = m_tabStops;
    const int sheet = stops.sheet;
    const int runs = stops.askedRuns.size();
    int first = (row - 1) / TabRowsAsked, last = first;
    while ((last - first + 1) * TabRowsAsked < wanted) {
        const int next = back ? first - 1 : last + 1;
        if (next < 0 || next >= runs || stops.askedRuns.at(next))
            break;
        (back ? first : last) = next;
    }
    const int firstRow = first * TabRowsAsked + 1, lastRow = std::min(stops.rows, (last + 1) * TabRowsAsked);
    QVariantList ask {sheet, QVariant(), firstRow, lastRow};
    fire("TabCells(int,QVariant&,int,int)", ask);
    // A handler that pressed Tab itself asked for the shape it saw: its answer stands.
    if (stops.sheet != sheet || stops.askedRuns.size() != runs || stops.askedRuns.at(first))
        return;
    for (int k = first; k <= last; ++k)
        stops.askedRuns[k] = true;
    if (!ask.value(1).isValid()) {
        stops.named = false;
        return;
    }
    QVector<QPoint> named;
    auto take = [&](const QPoint &cell) {
        if (cell.y() >= firstRow && cell.y() <= lastRow)
            named.append(cell);
    };
    if (ask.value(1).userType() == QMetaType::QPolygon) {
        for (const QPoint &cell : ask.value(1).value<QPolygon>())
            take(cell);
    } else {
        for (const QVariant &cell : ask.value(1).toList())
            take(cell.toPoint());
    }
    if (!std::is_sorted(named.cbegin(), named.cend(), readingOrder))
        std::sort(named.begin(), named.end(), readingOrder);
    const auto at = std::lower_bound(stops.cells.cbegin(), stops.cells.cend(), QPoint(0, firstRow), readingOrder);
    const int index = int(at - stops.cells.cbegin());
    stops.cells.insert(index, named.size(), QPoint());
    std::copy(named.cbegin(), named.cend(), stops.cells.begin() + index);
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
