// Formats: the palette and font table, fonts, styles, alignment, fills, borders and grid lines.
#include "CellOperations_p.h"

// Answers named calls that read and change the document's palette, its font table and the look of
// cells. Colours and fonts sit in tables in x.m_book and cells store indexes into them, so a
// caller first finds or appends an entry and then passes its index to a setter, which refuses one
// outside the table. Borders are different: they are written as edges of the sheet, which
// neighbouring cells share, and range lines go through CellControl::drawLines. The setters written
// out here answer 1 when done and 0 when they refuse their arguments.
struct CellOperations::Formats
{
    // (colour, add): the colour's palette index; add != 0 appends a missing one, else -1.
    static QVariant findColorIndex(CellControl &x, CellArgs &a)
    {
        const quint32 v = quint32(a.i(0));
        const int i = x.m_book.palette.indexOf(v);
        if (i >= 0 || a.i(1) == 0)
            return i;
        // Appending keeps the indexes already stored in cells pointing at the same colours; in a
        // palette of 3 entries the new colour gets index 3.
        x.m_book.palette.append(v);
        return x.m_book.palette.size() - 1;
    }

    // (name, add): as findColorIndex for the font table; names compare without case.
    static QVariant findFontIndex(CellControl &x, CellArgs &a)
    {
        const QString name = a.s(0);
        for (int i = 0; i < x.m_book.fonts.size(); ++i) {
            if (x.m_book.fonts[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        // An empty name is never added, whatever add says.
        if (a.i(1) == 0 || name.isEmpty())
            return -1;
        x.m_book.fonts.append(name);
        return x.m_book.fonts.size() - 1;
    }

    // An index outside the table gives an empty string, because value() checks the range itself.
    static QVariant getFontName(CellControl &x, CellArgs &a) { return x.m_book.fonts.value(a.i(0)); }
    static QVariant getDefaultFontSize(CellControl &x, CellArgs &) { return x.m_book.defaultFontSize; }

    static QVariant getCellFont(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        // A negative font means the cell has none of its own and follows the document's default.
        // The 0 for a missing cell is also the index of the first font.
        return c ? (c->format.font < 0 ? x.m_book.defaultFont : c->format.font) : 0;
    }

    static QVariant setCellFont(CellControl &x, CellArgs &a)
    {
        Cell *c = addressed(x, a);
        const int f = a.i(3);
        // Negative indexes are refused, so this call cannot put a cell back on the default font.
        if (!c || f < 0 || f >= x.m_book.fonts.size())
            return 0;
        c->format.font = f;
        return 1;
    }

    static QVariant getCellFontSize(CellControl &x, CellArgs &a)
    {
        const Cell *c = addressedRead(x, a);
        if (!c)
            return 0.0;
        // A stored size of 0 stands for the document's default; the cast makes both branches a
        // double.
        return c->format.fontSize > 0 ? c->format.fontSize : double(x.m_book.defaultFontSize);
    }

    // Sizes out of range fall back to the document's default.
    static QVariant setCellFontSize(CellControl &x, CellArgs &a)
    {
        Cell *c = addressed(x, a);
        if (!c)
            return 0;
        const double points = a.d(3);
        // Writes 0, which getCellFontSize reads as the default: 4095 is kept, while 4096, -1 and
        // NaN all become 0. The call still answers 1.
        c->format.fontSize = points > 0 && points < 4096 ? points : 0;
        return 1;
    }

    // The member pointer selects the field, so font style, alignment and text style share one pair
    // of helpers.
    static QVariant getCellFontStyle(CellControl &x, CellArgs &a) { return formatField(x, a, &CellFormat::fontStyle); }
    static QVariant setCellFontStyle(CellControl &x, CellArgs &a)
    {
        return setFormatField(x, a, &CellFormat::fontStyle);
    }
    static QVariant getCellAlign(CellControl &x, CellArgs &a) { return formatField(x, a, &CellFormat::align); }
    static QVariant setCellAlign(CellControl &x, CellArgs &a) { return setFormatField(x, a, &CellFormat::align); }
    static QVariant getCellTextStyle(CellControl &x, CellArgs &a) { return formatField(x, a, &CellFormat::textStyle); }
    static QVariant setCellTextStyle(CellControl &x, CellArgs &a)
    {
        return setFormatField(x, a, &CellFormat::textStyle);
    }

    // A palette index, or -1 for no fill.
    static QVariant setCellBackColor(CellControl &x, CellArgs &a)
    {
        Cell *c = addressed(x, a);
        const int color = a.i(3);
        // With 8 palette entries this accepts -1 to 7.
        if (!c || color < -1 || color >= x.m_book.palette.size())
            return 0;
        c->format.backColor = color;
        return 1;
    }

    // (col, row, sheet, side, style); sides 1 left, 2 top, 3 right, 4 bottom.
    static QVariant setCellBorder(CellControl &x, CellArgs &a)
    {
        CellSheet *s = x.sheetAt(a.i(2));
        const int c = a.i(0), r = a.i(1), side = a.i(3), style = a.i(4);
        if (!s || !s->isCell(c, r) || side < 1 || side > 4 || style < 0 || style > 12)
            return 0;
        // The call takes no colour, so the edge gets -1.
        const CellBorder b {style, -1};
        switch (side) {
        case 1: s->setEdge(CellSheet::Vertical, c, r, b); break;
        case 2: s->setEdge(CellSheet::Horizontal, c, r, b); break;
        // A right edge is stored as the left edge of the next column: side 3 of cell (2, 3) and
        // side 1 of cell (3, 3) write the same edge, and the later call wins. Bottom edges work
        // the same way with the next row.
        case 3: s->setEdge(CellSheet::Vertical, c + 1, r, b); break;
        case 4: s->setEdge(CellSheet::Horizontal, c, r + 1, b); break;
        }
        return 1;
    }

    // (c1, r1, c2, r2, side, style, colour) on the current sheet; sides as CellControl::drawLines.
    static QVariant drawGridLine(CellControl &x, CellArgs &a)
    {
        // drawLines counts upwards from c1 and r1 and would draw nothing for reversed corners, so
        // they are put in order first.
        const CellRange r = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
        const int side = a.i(4), style = a.i(5), color = a.i(6);
        // The side numbers differ from setCellBorder's: 2 is left here but top there. Styles below
        // 2 are refused, so removing lines is left to clearGridLine.
        if (!inside(x.current(), r) || side < 1 || side > 5 || style < 2 || style > 12 || color < -1
            || color >= x.m_book.palette.size())
            return 0;
        x.drawLines(r, side, {style, color});
        return 1;
    }

    static QVariant clearGridLine(CellControl &x, CellArgs &a)
    {
        const CellRange r = ordered(a.i(0), a.i(1), a.i(2), a.i(3));
        const int side = a.i(4);
        if (!inside(x.current(), r) || side < 1 || side > 5)
            return 0;
        // Clearing draws a default border over the same edges, so side 1 also clears the outer
        // edges shared with cells around the range.
        x.drawLines(r, side, CellBorder());
        return 1;
    }
};

CellOperations::Table CellOperations::formats()
{
    // Flags belong to the call, not to its arguments: FindColorIndex counts as a change even when
    // add is 0. The three calls that write sheet edges go without ValuesOnly.
    return {
        {"FindColorIndex", 2, Changes | ValuesOnly, &Formats::findColorIndex},
        {"FindFontIndex", 2, Changes | ValuesOnly, &Formats::findFontIndex},
        {"GetFontName", 1, Reads, &Formats::getFontName},
        {"GetDefaultFontSize", 0, Reads, &Formats::getDefaultFontSize},
        {"GetCellFont", 3, Reads, &Formats::getCellFont},
        {"SetCellFont", 4, Changes | ValuesOnly, &Formats::setCellFont},
        {"GetCellFontSize", 3, Reads, &Formats::getCellFontSize},
        {"SetCellFontSize", 4, Changes | ValuesOnly, &Formats::setCellFontSize},
        {"GetCellFontStyle", 3, Reads, &Formats::getCellFontStyle},
        {"SetCellFontStyle", 4, Changes | ValuesOnly, &Formats::setCellFontStyle},
        {"GetCellAlign", 3, Reads, &Formats::getCellAlign},
        {"SetCellAlign", 4, Changes | ValuesOnly, &Formats::setCellAlign},
        {"GetCellTextStyle", 3, Reads, &Formats::getCellTextStyle},
        {"SetCellTextStyle", 4, Changes | ValuesOnly, &Formats::setCellTextStyle},
        {"SetCellBackColor", 4, Changes | ValuesOnly, &Formats::setCellBackColor},
        {"SetCellBorder", 5, Changes, &Formats::setCellBorder},
        {"DrawGridLine", 7, Changes, &Formats::drawGridLine},
        {"ClearGridLine", 5, Changes, &Formats::clearGridLine},
    };
}

// Sides: 1 every edge of every cell, 2 left, 3 right, 4 top, 5 bottom of the range.
void CellControl::drawLines(const CellRange &r, int side, const CellBorder &b)
{
    // Nothing is checked here; both callers above test the range and side beforehand. A side
    // outside 1 to 5 would draw nothing.
    CellSheet &s = current();
    for (int row = r.r1; row <= r.r2; ++row) {
        for (int col = r.c1; col <= r.c2; ++col) {
            // Inner edges are written twice with the same border: a 2 by 2 range makes 16 calls
            // for 12 edges.
            if (side == 1) {
                s.setEdge(CellSheet::Vertical, col, row, b);
                s.setEdge(CellSheet::Vertical, col + 1, row, b);
                s.setEdge(CellSheet::Horizontal, col, row, b);
                s.setEdge(CellSheet::Horizontal, col, row + 1, b);
            }
        }
    }
    // Left and right need one edge per row. For columns 2 to 4, side 3 writes the vertical edges
    // at column 5.
    for (int row = r.r1; row <= r.r2; ++row) {
        if (side == 2)
            s.setEdge(CellSheet::Vertical, r.c1, row, b);
        else if (side == 3)
            s.setEdge(CellSheet::Vertical, r.c2 + 1, row, b);
    }
    // Top and bottom need one edge per column; the bottom of rows 1 to 3 is the horizontal edge at
    // row 4.
    for (int col = r.c1; col <= r.c2; ++col) {
        if (side == 4)
            s.setEdge(CellSheet::Horizontal, col, r.r1, b);
        else if (side == 5)
            s.setEdge(CellSheet::Horizontal, col, r.r2 + 1, b);
    }
}
