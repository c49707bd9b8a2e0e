// Rows and columns: inserting, deleting, sizes, hiding, and merged blocks. Each row call has a
// column twin; one function serves both (rows = true for the row call).
#include "CellOperations_p.h"

#include <QRect>

// Edits and measures the rows, columns and merged blocks of a sheet. Paired handlers for
// inserting, deleting, sizing and hiding call one shared function with a flag that picks rows or
// columns. Sizes are stored in tenths of a millimetre and converted on the way in and out.
// Inserting, deleting and best sizes are left to the control, while sizes, hiding and merges are
// written straight into the sheet. Hiding and merging act on the current sheet; inserting,
// deleting and sizing take a sheet number.
struct CellOperations::Structure
{
    // (at, count, sheet, mode); mode 2 copies the neighbour's formats and sizes.
    static QVariant insertLines(CellControl &x, CellArgs &a, bool rows)
    {
        // Only the sheet is checked here: position and count go to the control as given, and 1
        // means the sheet exists.
        if (!x.sheetAt(a.i(2)))
            return 0;
        x.insertLines(a.i(2), rows, a.i(0), a.i(1), a.i(3) == 2);
        return 1;
    }
    static QVariant insertRow2(CellControl &x, CellArgs &a) { return insertLines(x, a, true); }
    static QVariant insertCol2(CellControl &x, CellArgs &a) { return insertLines(x, a, false); }

    // (at, count, sheet).
    static QVariant deleteLines(CellControl &x, CellArgs &a, bool rows)
    {
        if (!x.sheetAt(a.i(2)))
            return 0;
        x.deleteLines(a.i(2), rows, a.i(0), a.i(1));
        return 1;
    }
    static QVariant deleteRow(CellControl &x, CellArgs &a) { return deleteLines(x, a, true); }
    static QVariant deleteCol(CellControl &x, CellArgs &a) { return deleteLines(x, a, false); }

    // Sizes come and go in tenths of a millimetre (unit 0) or pixels.
    static int sizeIn(int unit, int tenths) { return unit == 0 ? tenths : tenthsToPx(tenths); }
    // The inverse of sizeIn: with unit 0 a size of 254 is stored as 254 tenths, with another unit
    // it is taken as 254 pixels and converted.
    static int tenthsFrom(int unit, int size) { return unit == 0 ? size : pxToTenths(size); }

    // (unit, line, sheet); line 0 is the heading; hidden lines measure 0.
    static QVariant lineSize(CellControl &x, CellArgs &a, bool rows)
    {
        const int line = a.i(1);
        const CellSheet *s = x.sheetAt(a.i(2));
        if (!s)
            return 0;
        if (line == 0) {
            const bool heading = rows ? x.m_headingRow : x.m_headingCol;
            // The heading constants are in pixels, so they become tenths first, which is what
            // sizeIn expects.
            return heading ? sizeIn(a.i(0), pxToTenths(rows ? CellControl::HeadingRowPx : CellControl::HeadingColPx))
                           : 0;
        }
        if (line < 1 || line > (rows ? s->rows : s->cols) || (rows ? s->rowHidden : s->colHidden)[line])
            return 0;
        return sizeIn(a.i(0), (rows ? s->rowHeights : s->colWidths)[line]);
    }
    static QVariant getRowHeight(CellControl &x, CellArgs &a) { return lineSize(x, a, true); }
    static QVariant getColWidth(CellControl &x, CellArgs &a) { return lineSize(x, a, false); }

    // (unit, size, line, sheet).
    static QVariant setLineSize(CellControl &x, CellArgs &a, bool rows)
    {
        CellSheet *s = x.sheetAt(a.i(3));
        const int line = a.i(2), size = a.i(1);
        // Size 0 is accepted, a negative one is not. A hidden line takes the new size but stays
        // hidden, so it still reads 0 until it is shown.
        if (!s || line < 1 || line > (rows ? s->rows : s->cols) || size < 0)
            return 0;
        (rows ? s->rowHeights : s->colWidths)[line] = tenthsFrom(a.i(0), size);
        return 1;
    }
    static QVariant setRowHeight(CellControl &x, CellArgs &a) { return setLineSize(x, a, true); }
    static QVariant setColWidth(CellControl &x, CellArgs &a) { return setLineSize(x, a, false); }

    // (line, shown) on the current sheet; line 0 shows or hides the heading.
    static QVariant setLineHidden(CellControl &x, CellArgs &a, bool rows)
    {
        const int line = a.i(0);
        // The heading flags sit on the control, so this applies whichever sheet is current.
        if (line == 0) {
            (rows ? x.m_headingRow : x.m_headingCol) = a.i(1) != 0;
            return 1;
        }
        CellSheet &s = x.current();
        // Past this check only the flag changes: the stored size survives, and showing the line
        // again brings it back.
        if (line < 0 || line > (rows ? s.rows : s.cols))
            return 0;
        (rows ? s.rowHidden : s.colHidden)[line] = a.i(1) == 0;
        return 1;
    }
    static QVariant setRowHidden(CellControl &x, CellArgs &a) { return setLineHidden(x, a, true); }
    static QVariant setColHidden(CellControl &x, CellArgs &a) { return setLineHidden(x, a, false); }

    static QVariant getRowBestHeight(CellControl &x, CellArgs &a) { return x.bestHeight(a.i(0)); }
    static QVariant getColBestWidth(CellControl &x, CellArgs &a) { return x.bestWidth(a.i(0)); }

    // (col, row, &c1, &r1, &c2, &r2): the block holding the cell, or the cell alone.
    static QVariant getMergeRange(CellControl &x, CellArgs &a)
    {
        const int c = a.i(0), r = a.i(1);
        const CellSheet &s = x.current();
        const int m = s.mergeAt(c, r);
        // Without a block the cell is its own range: (3, 4) gives 3, 4, 3, 4, and the answer 0
        // tells it from a real block.
        const CellRange block = m >= 0 ? s.merges[m] : CellRange {c, r, c, r};
        a.out(2, block.c1);
        a.out(3, block.r1);
        a.out(4, block.c2);
        a.out(5, block.r2);
        return m >= 0 ? 1 : 0;
    }

    // (sheet): every merged block of the sheet as a QRect of columns and rows (x column, y row).
    static QVariant getMergeRanges(CellControl &x, CellArgs &a)
    {
        QVector<QRect> blocks;
        if (const CellSheet *s = x.sheetAt(a.i(0))) {
            blocks.reserve(s->merges.size());
            // QRect takes both corner points as inclusive: columns 2 to 4 give left 2, right 4 and
            // width 3.
            for (const CellRange &m : s->merges)
                blocks.append(QRect(QPoint(m.c1, m.r1), QPoint(m.c2, m.r2)));
        }
        return QVariant::fromValue(blocks);
    }

    static QVariant mergeCells(CellControl &x, CellArgs &a)
    {
        // Corners may come in any order: (5, 2) and (3, 8) become columns 3 to 5, rows 2 to 8.
        const CellRange r = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
        CellSheet &s = x.current();
        // Two opposite corners inside mean the whole rectangle is inside. A single cell makes no
        // block.
        if (!inside(s, r) || (r.c1 == r.c2 && r.r1 == r.r2))
            return 0;
        // Clearing comes before the append; the other way round, the new block would itself be in
        // unmerge's reach.
        s.unmerge(r);
        s.merges.append(r);
        return 1;
    }

    static QVariant unMergeCells(CellControl &x, CellArgs &a)
    {
        const CellRange r = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
        CellSheet &s = x.current();
        // A range that removes no block leaves this count as it was, and the call answers 0.
        const int before = s.merges.size();
        s.unmerge(r);
        return done(s.merges.size() != before);
    }
};

CellOperations::Table CellOperations::structure()
{
    // Setting a size carries ValuesOnly, so Tab's stops stand; inserting, deleting, hiding and
    // merging do not, since they alter lines or blocks.
    return {
        {"InsertRow2", 4, Changes, &Structure::insertRow2},
        {"InsertCol2", 4, Changes, &Structure::insertCol2},
        {"DeleteRow", 3, Changes, &Structure::deleteRow},
        {"DeleteCol", 3, Changes, &Structure::deleteCol},
        {"GetColWidth", 3, Reads, &Structure::getColWidth},
        {"SetColWidth", 4, Changes | ValuesOnly, &Structure::setColWidth},
        {"GetRowHeight", 3, Reads, &Structure::getRowHeight},
        {"SetRowHeight", 4, Changes | ValuesOnly, &Structure::setRowHeight},
        {"SetRowHidden", 2, Changes, &Structure::setRowHidden},
        {"SetColHidden", 2, Changes, &Structure::setColHidden},
        {"GetRowBestHeight", 1, Reads, &Structure::getRowBestHeight},
        {"GetColBestWidth", 1, Reads, &Structure::getColBestWidth},
        {"GetMergeRange", 6, Reads, &Structure::getMergeRange},
        {"GetMergeRanges", 1, Reads, &Structure::getMergeRanges},
        {"MergeCells", 4, Changes, &Structure::mergeCells},
        {"UnMergeCells", 4, Changes, &Structure::unMergeCells},
    };
}
