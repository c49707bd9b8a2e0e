/*
 * Holds the contents of a workbook as plain values that can be compared, and edits the grid of a
 * sheet. Sizes, hidden flags, merges and formulas count rows and columns from 1, while cell rows
 * and the two border grids are flat vectors counted from 0. Inserting or deleting lines moves all
 * of these in step: borders are saved or handed over in the old numbering, the vectors are
 * shifted, the row or column count is updated, and merges, image anchors and formulas follow. The
 * comparisons at the bottom of it let a caller such as the view tell whether anything really
 * changed.
 */
#include "CellWorkbook.h"

#include "CellFormula.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

bool CellFormat::operator==(const CellFormat &o) const
{
    return font == o.font && fontSize == o.fontSize && fontStyle == o.fontStyle && align == o.align
        && textStyle == o.textStyle && numType == o.numType && backColor == o.backColor && input == o.input;
}

// Mixes the same eight fields that operator== compares, each result seeding the next, so equal
// formats get equal hashes. A field added to one must be added to the other, or equal formats
// could land in different buckets of a hash.
uint qHash(const CellFormat &f, uint seed)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, f.font);
    seed = hash(seed, f.fontSize);
    seed = hash(seed, f.fontStyle);
    seed = hash(seed, f.align);
    seed = hash(seed, f.textStyle);
    seed = hash(seed, f.numType);
    seed = hash(seed, f.backColor);
    return hash(seed, f.input);
}

bool Cell::operator==(const Cell &o) const
{
    return format == o.format && text == o.text && formula == o.formula && number == o.number
        && hasNumber == o.hasNumber && type == o.type && hasDropList == o.hasDropList && dropList == o.dropList
        && dropStyle == o.dropStyle && picture == o.picture && pictureFit == o.pictureFit
        && pictureHAlign == o.pictureHAlign && pictureVAlign == o.pictureVAlign && contentHidden == o.contentHidden
        && printHide == o.printHide;
}

// Format, cell type, drop list and picture stay. The number is zeroed along with its flag because
// operator== compares it even when hasNumber is false, so a leftover value would make an emptied
// cell differ from a blank one.
void Cell::clearContent()
{
    text.clear();
    formula.clear();
    number = 0;
    hasNumber = false;
}

bool CellFloatImage::operator==(const CellFloatImage &o) const
{
    return name == o.name && picture == o.picture && anchorCol == o.anchorCol && anchorRow == o.anchorRow && dx == o.dx
        && dy == o.dy && width == o.width && height == o.height && attributes == o.attributes;
}

bool CellPrintSettings::operator==(const CellPrintSettings &o) const
{
    // The array members go through std::equal because == on two arrays compares their addresses,
    // not their elements. The lengths written here must match the declarations.
    return std::equal(margins, margins + 4, o.margins) && orient == o.orient && scale == o.scale
        && std::equal(area, area + 4, o.area) && labelCols == o.labelCols && labelRows == o.labelRows
        && std::equal(header, header + 3, o.header) && std::equal(footer, footer + 3, o.footer) && hCenter == o.hCenter
        && vCenter == o.vCenter && pageBreak == o.pageBreak && adjustPageLen == o.adjustPageLen
        && mergeAttr == o.mergeAttr && std::equal(para, para + 4, o.para) && std::equal(para1, para1 + 2, o.para1)
        && printer == o.printer;
}

const Cell &CellSheet::blankCell()
{
    // One shared instance, built on first use and alive until the program ends, so callers may
    // keep the reference.
    static const Cell blank;
    return blank;
}

namespace {

// A blank row and a row of blank cells are the same row.
bool sameCells(const QVector<Cell> &a, const QVector<Cell> &b)
{
    // Both rows stored or both empty: the ordinary vector comparison is enough.
    if (a.isEmpty() == b.isEmpty())
        return a == b;
    // Just one side is stored, so the rows match if each of its cells equals the blank one.
    // Without this, a row that was written to and then emptied would make two identical sheets
    // differ.
    const QVector<Cell> &stored = a.isEmpty() ? b : a;
    const Cell &blank = CellSheet::blankCell();
    return std::all_of(stored.cbegin(), stored.cend(), [&blank](const Cell &c) { return c == blank; });
}

} // namespace

bool CellSheet::operator==(const CellSheet &o) const
{
    // Cell rows are only counted here; their contents, the costly part, are compared afterwards,
    // and through sameCells rather than == because a blank row has two forms.
    if (!(label == o.label && rows == o.rows && cols == o.cols && rowHeights == o.rowHeights && colWidths == o.colWidths
            && rowHidden == o.rowHidden && colHidden == o.colHidden && vEdges == o.vEdges && hEdges == o.hEdges
            && merges == o.merges && floats == o.floats && showGrid == o.showGrid && selectMode == o.selectMode
            && cellRows.size() == o.cellRows.size()))
        return false;
    for (int i = 0; i < cellRows.size(); ++i) {
        if (!sameCells(cellRows.at(i), o.cellRows.at(i)))
            return false;
    }
    return true;
}

// Starts the grid over: cells, sizes, hidden flags, borders, merges and images are all dropped,
// not carried into the new size. The label, showGrid and selectMode keep their values.
void CellSheet::resize(int rowCount, int colCount)
{
    rows = rowCount;
    cols = colCount;
    rowHeights = QVector<int>(rows + 1, DefaultRowHeight);
    colWidths = QVector<int>(cols + 1, DefaultColWidth);
    rowHeights[0] = colWidths[0] = 0; // headings have sizes of their own
    rowHidden = QVector<bool>(rows + 1, false);
    colHidden = QVector<bool>(cols + 1, false);
    // Each row starts as an empty vector, which stands for a row of blank cells and takes no room
    // for them.
    cellRows = QVector<QVector<Cell>>(rows);
    // A row has one more vertical line than it has cells, and a column one more horizontal line. A
    // sheet of 2 rows and 3 columns has 2 * 4 = 8 vertical and 3 * 3 = 9 horizontal entries.
    vEdges = QVector<CellBorder>(rows * (cols + 1));
    hEdges = QVector<CellBorder>((rows + 1) * cols);
    merges.clear();
    floats.clear();
}

int CellSheet::mergeAt(int c, int r) const
{
    for (int i = 0; i < merges.size(); ++i) {
        if (merges[i].contains(c, r))
            return i;
    }
    return -1;
}

void CellSheet::unmerge(const CellRange &range)
{
    // A merge that touches the range even in one cell goes entirely; it is not trimmed to what
    // lies outside.
    merges.erase(std::remove_if(merges.begin(), merges.end(), [&](const CellRange &m) { return m.intersects(range); }),
        merges.end());
}

CellBorder CellSheet::edge(EdgeKind kind, int c, int r) const
{
    if (kind == Vertical)
        return r >= 1 && r <= rows && c >= 1 && c <= cols + 1 ? vEdges[(r - 1) * (cols + 1) + c - 1] : CellBorder();
    return r >= 1 && r <= rows + 1 && c >= 1 && c <= cols ? hEdges[(r - 1) * cols + c - 1] : CellBorder();
}

void CellSheet::setEdge(EdgeKind kind, int c, int r, const CellBorder &b)
{
    // Styles up to 1 count as no line and are stored as the default border, so whatever else b
    // carries cannot make two sheets without a line there compare unequal. Positions off the grid
    // are ignored.
    const CellBorder value = b.style <= 1 ? CellBorder() : b;
    if (kind == Vertical && r >= 1 && r <= rows && c >= 1 && c <= cols + 1)
        vEdges[(r - 1) * (cols + 1) + c - 1] = value;
    else if (kind == Horizontal && r >= 1 && r <= rows + 1 && c >= 1 && c <= cols)
        hEdges[(r - 1) * cols + c - 1] = value;
}

namespace {

// Where index i goes when `count` lines are inserted at `at` (count > 0) or deleted from `at`
// (count < 0); -1 when it was deleted.
int moveIndex(int i, int at, int count)
{
    // With at = 3 and count = -2, index 2 stays, 3 and 4 give -1, and 5 becomes 3.
    if (i < at)
        return i;
    if (count >= 0)
        return i + count;
    if (i < at - count)
        return -1;
    return i + count;
}

// A block's new span along one axis, or false when nothing of it is left.
bool moveSpan(int *lo, int *hi, int at, int count)
{
    if (count >= 0) {
        // A block starting at the insertion point moves as a whole, since its end lies at or after
        // that point too. Rows 2..4 become 2..5 when one row goes in at 3 and stay as they are
        // when it goes in at 5.
        if (*lo >= at)
            *lo += count;
        if (*hi >= at)
            *hi += count; // a block spanning the insertion point grows
        return true;
    }
    const int end = at - count; // first line after the deleted ones
    // An end inside the deleted lines is pulled to the nearest surviving one: the start forward,
    // the end back. Deleting 3..4 turns 2..6 into 2..4 and 4..7 into 3..5; 3..4 itself gives 3 and
    // 2, crossed ends that mean nothing is left. The caller's values are written only after that
    // test.
    int nlo = *lo < at ? *lo : (*lo >= end ? *lo + count : at);
    int nhi = *hi < at ? *hi : (*hi >= end ? *hi + count : at - 1);
    if (nhi < nlo)
        return false;
    *lo = nlo;
    *hi = nhi;
    return true;
}

// Edge grids hold `width` entries per line.
QVector<CellBorder> withColumns(const QVector<CellBorder> &grid, int width, int lines, int at0, int count)
{
    const int newWidth = width + count;
    QVector<CellBorder> out(lines * newWidth);
    for (int l = 0; l < lines; ++l) {
        for (int c = 0; c < newWidth; ++c) {
            // at0 counts from 0. Entries before it keep their place; on insertion the new ones get
            // -1 and stay default borders, and on deletion c - count jumps over the removed ones.
            // With width 4, at0 = 1 and count = -2, new entry 1 reads old entry 3.
            const int from = count >= 0 ? (c < at0 ? c : c >= at0 + count ? c - count : -1) : (c < at0 ? c : c - count);
            if (from >= 0)
                out[l * newWidth + c] = grid[l * width + from];
        }
    }
    return out;
}

// A new row or column takes its neighbour's format but not the host's marks of the neighbour's
// place: what the host marked there (the form's own text) is not in the new line.
CellFormat newLineFormat(const CellFormat &neighbour)
{
    CellFormat f = neighbour;
    f.input &= CellFormat::InputModeBits;
    return f;
}

} // namespace

void CellSheet::insertRows(int at, int count, bool copyFormat)
{
    // at may be rows + 1, which appends.
    if (at < 1 || at > rows + 1 || count <= 0)
        return;
    // The model row is the one above, or the present first row when inserting at the top; 0 means
    // the sheet has no row to copy from.
    const int source = at > 1 ? at - 1 : (at <= rows ? at : 0);
    // New rows are blank unless they take a format of the neighbour's.
    QVector<Cell> fresh;
    int height = DefaultRowHeight;
    if (copyFormat && source > 0) {
        height = rowHeights[source];
        const Cell *from = rowCells(source);
        const CellFormat plain;
        // Cells are stored for the new rows only if the neighbour has some format to pass on;
        // otherwise fresh stays empty and the rows remain blank ones.
        if (from && std::any_of(from, from + cols, [&plain](const Cell &c) { return c.format != plain; })) {
            fresh.resize(cols);
            for (int c = 0; c < cols; ++c)
                fresh[c].format = newLineFormat(from[c].format);
        }
    }
    // Collected before the grids shift, while source still names the old position. The keys carry
    // row 0 because the target rows are filled in later, once per new row.
    std::map<quint64, CellBorder> sourceEdges;
    if (copyFormat && source > 0) {
        for (int c = 1; c <= cols + 1; ++c) {
            const CellBorder v = edge(Vertical, c, source);
            if (v.style > 1)
                sourceEdges[edgeKey(Vertical, c, 0)] = v;
            if (c <= cols) {
                // Line source + 1 is the bottom line of the source row.
                const CellBorder h = edge(Horizontal, c, source + 1);
                if (h.style > 1)
                    sourceEdges[edgeKey(Horizontal, c, 0)] = h;
            }
        }
    }
    // Cell rows count from 0, hence at - 1; heights and flags have the heading's entry in front
    // and take at itself.
    cellRows.insert(at - 1, count, fresh);
    rowHeights.insert(at, count, height);
    rowHidden.insert(at, count, false);
    vEdges.insert((at - 1) * (cols + 1), count * (cols + 1), CellBorder());
    // The new entries go in before line at, so the line that was there moves to at + count, below
    // the last new row.
    hEdges.insert((at - 1) * cols, count * cols, CellBorder());
    // Must come before the setEdge calls, whose range check uses rows and would otherwise drop
    // lines near the bottom.
    rows += count;
    for (const auto &e : sourceEdges) {
        for (int k = 0; k < count; ++k) {
            const int c = edgeCol(e.first);
            // New rows repeat the neighbour's side lines and its bottom line; the line above
            // each new row is one too, or the neighbour loses its bottom line and the new row
            // looks merged with it.
            if (edgeKind(e.first) == Vertical) {
                setEdge(Vertical, c, at + k, e.second);
            } else {
                setEdge(Horizontal, c, at + k, e.second);
                setEdge(Horizontal, c, at + k + 1, e.second);
            }
        }
    }
    for (CellRange &m : merges)
        moveSpan(&m.r1, &m.r2, at, count);
    for (CellFloatImage &f : floats)
        f.anchorRow = moveIndex(f.anchorRow, at, count);
    shiftFormulas(true, at, count);
}

void CellSheet::deleteRows(int at, int count)
{
    if (at < 1 || at > rows || count <= 0)
        return;
    // Cuts the count to the rows that exist: deleting 5 rows from row 9 of 10 deletes 2. The
    // removals below rely on it to stay inside their vectors.
    count = std::min(count, rows - at + 1);
    cellRows.remove(at - 1, count);
    rowHeights.remove(at, count);
    rowHidden.remove(at, count);
    // The line before the first deleted row survives where the line after the block has none.
    for (int c = 1; c <= cols; ++c) {
        // Works in the old numbering, so it has to run before the grid and the row count shrink.
        if (edge(Horizontal, c, at + count).style <= 1)
            setEdge(Horizontal, c, at + count, edge(Horizontal, c, at));
    }
    // Takes out the top lines of the deleted rows; line at + count, which may just have received
    // the upper one, becomes line at.
    hEdges.remove((at - 1) * cols, count * cols);
    vEdges.remove((at - 1) * (cols + 1), count * (cols + 1));
    rows -= count;
    QVector<CellRange> kept;
    for (CellRange m : merges) {
        // A merge shrunk to one cell is no merge any more: rows 3..4 of a single column become
        // 3..3 when row 4 is deleted, and the entry is dropped.
        if (moveSpan(&m.r1, &m.r2, at, -count) && !(m.r1 == m.r2 && m.c1 == m.c2))
            kept.append(m);
    }
    merges = kept;
    QVector<CellFloatImage> keptFloats;
    for (CellFloatImage f : floats) {
        // An image anchored in a deleted row gets -1 here and is removed with the row.
        f.anchorRow = moveIndex(f.anchorRow, at, -count);
        if (f.anchorRow >= 1)
            keptFloats.append(f);
    }
    floats = keptFloats;
    shiftFormulas(true, at, -count);
}

void CellSheet::insertCols(int at, int count, bool copyFormat)
{
    if (at < 1 || at > cols + 1 || count <= 0)
        return;
    const int source = at > 1 ? at - 1 : (at <= cols ? at : 0);
    const int newCols = cols + count;
    for (QVector<Cell> &row : cellRows) {
        if (row.isEmpty())
            continue; // stays blank: the new cells copy a blank neighbour's format
        // Stored rows are rebuilt at the new width: cells left of the insertion are copied in
        // place, those right of it come from count columns earlier, and the new ones take at most
        // a format, no content.
        QVector<Cell> grown(newCols);
        for (int c = 1; c <= newCols; ++c) {
            Cell &dst = grown[c - 1];
            if (c < at)
                dst = row.at(c - 1);
            else if (c >= at + count)
                dst = row.at(c - count - 1);
            else if (copyFormat && source > 0)
                dst.format = newLineFormat(row.at(source - 1).format);
        }
        row = grown;
    }
    std::map<quint64, CellBorder> sourceEdges;
    if (copyFormat && source > 0) {
        for (int r = 1; r <= rows + 1; ++r) {
            const CellBorder h = edge(Horizontal, source, r);
            if (h.style > 1)
                sourceEdges[edgeKey(Horizontal, 0, r)] = h;
            if (r <= rows) {
                // Columns mirror insertRows: here the side line shared with the next column is
                // kept, and it is later repeated on both sides of each new column.
                const CellBorder v = edge(Vertical, source + 1, r);
                if (v.style > 1)
                    sourceEdges[edgeKey(Vertical, 0, r)] = v;
            }
        }
    }
    const int width = copyFormat && source > 0 ? colWidths[source] : DefaultColWidth;
    colWidths.insert(at, count, width);
    colHidden.insert(at, count, false);
    // Both calls need the old column count as the grid's width, so cols changes only after them,
    // and the saved lines are set after that.
    vEdges = withColumns(vEdges, cols + 1, rows, at - 1, count);
    hEdges = withColumns(hEdges, cols, rows + 1, at - 1, count);
    cols = newCols;
    for (const auto &e : sourceEdges) {
        for (int k = 0; k < count; ++k) {
            const int r = edgeRow(e.first);
            if (edgeKind(e.first) == Horizontal) {
                setEdge(Horizontal, at + k, r, e.second);
            } else {
                setEdge(Vertical, at + k, r, e.second);
                setEdge(Vertical, at + k + 1, r, e.second);
            }
        }
    }
    for (CellRange &m : merges)
        moveSpan(&m.c1, &m.c2, at, count);
    for (CellFloatImage &f : floats)
        f.anchorCol = moveIndex(f.anchorCol, at, count);
    shiftFormulas(false, at, count);
}

void CellSheet::deleteCols(int at, int count)
{
    if (at < 1 || at > cols || count <= 0)
        return;
    count = std::min(count, cols - at + 1);
    const int newCols = cols - count;
    for (QVector<Cell> &row : cellRows) {
        // A blank row has no entries to remove, and removing from an empty vector would be out of
        // range.
        if (!row.isEmpty())
            row.remove(at - 1, count);
    }
    colWidths.remove(at, count);
    colHidden.remove(at, count);
    for (int r = 1; r <= rows; ++r) {
        // The left line of the deleted block moves to its right side where that has none, before
        // the columns are cut out.
        if (edge(Vertical, at + count, r).style <= 1)
            setEdge(Vertical, at + count, r, edge(Vertical, at, r));
    }
    vEdges = withColumns(vEdges, cols + 1, rows, at - 1, -count);
    hEdges = withColumns(hEdges, cols, rows + 1, at - 1, -count);
    cols = newCols;
    QVector<CellRange> kept;
    for (CellRange m : merges) {
        if (moveSpan(&m.c1, &m.c2, at, -count) && !(m.r1 == m.r2 && m.c1 == m.c2))
            kept.append(m);
    }
    merges = kept;
    QVector<CellFloatImage> keptFloats;
    for (CellFloatImage f : floats) {
        f.anchorCol = moveIndex(f.anchorCol, at, -count);
        if (f.anchorCol >= 1)
            keptFloats.append(f);
    }
    floats = keptFloats;
    shiftFormulas(false, at, -count);
}

// Rewrites only the references in this sheet's own formulas; a positive count means inserted
// lines, a negative one deleted. Stored text and numbers are not recalculated here.
void CellSheet::shiftFormulas(bool rowsMoved, int at, int count)
{
    for (QVector<Cell> &row : cellRows) {
        // Read first: writing would copy a row shared with a snapshot.
        for (int c = 0; c < row.size(); ++c) {
            if (!row.at(c).formula.isEmpty())
                row[c].formula = CellFormula::shiftReferences(row.at(c).formula, rowsMoved, at, count);
        }
    }
}

int CellSheet::colLeftPx(int c) const
{
    int x = 0;
    // Each column is converted to pixels before adding, so the result matches the sum of the
    // column widths as cellAtPx adds them. Hidden columns add nothing, and a c past the end gives
    // the full width.
    for (int i = 1; i < c && i <= cols; ++i)
        x += colHidden[i] ? 0 : tenthsToPx(colWidths[i]);
    return x;
}

int CellSheet::rowTopPx(int r) const
{
    int y = 0;
    for (int i = 1; i < r && i <= rows; ++i)
        y += rowHidden[i] ? 0 : tenthsToPx(rowHeights[i]);
    return y;
}

void CellSheet::cellAtPx(int x, int y, int *c, int *r, int *dx, int *dy) const
{
    int col = 1, left = 0;
    // The search stops at the last column without testing it, so a point beyond the sheet reports
    // that column with a dx larger than its width, and a negative x reports column 1 with a
    // negative dx. With two columns of 60 pixels, x = 75 gives column 2 and dx 15.
    while (col < cols) {
        const int w = colHidden[col] ? 0 : tenthsToPx(colWidths[col]);
        if (x < left + w)
            break;
        left += w;
        ++col;
    }
    int row = 1, top = 0;
    while (row < rows) {
        const int h = rowHidden[row] ? 0 : tenthsToPx(rowHeights[row]);
        if (y < top + h)
            break;
        top += h;
        ++row;
    }
    *c = col;
    *r = row;
    *dx = x - left;
    *dy = y - top;
}

QStringList CellWorkbook::defaultFonts()
{
    // Fixed for every new document: the index of a family is part of the document.
    return {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
        QStringLiteral("Verdana"), QStringLiteral("Tahoma"), QStringLiteral("Georgia"), QStringLiteral("DejaVu Sans"),
        QStringLiteral("Liberation Serif"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
        QStringLiteral("微软雅黑"), QStringLiteral("新宋体"), QStringLiteral("隶书"), QStringLiteral("幼圆"),
        QStringLiteral("华文中宋"), QStringLiteral("宋体")};
}

CellWorkbook::CellWorkbook()
    : fonts(defaultFonts())
{
    // A new workbook has one sheet from the start, so index 0 is valid.
    CellSheet first;
    first.label = QStringLiteral("Sheet1");
    sheets.append(first);
}

bool CellWorkbook::operator==(const CellWorkbook &o) const
{
    // The view relies on this to skip a new paper layout when the content is as it was fitted, so
    // a field left out here would let such a change go unnoticed.
    return sheets == o.sheets && defaultFontSize == o.defaultFontSize && defaultFont == o.defaultFont
        && fonts == o.fonts && palette == o.palette && pictures == o.pictures && readOnly == o.readOnly
        && protectFormula == o.protectFormula && print == o.print;
}

QString CellWorkbook::uniqueSheetLabel() const
{
    QSet<QString> taken;
    for (const CellSheet &s : sheets)
        taken.insert(s.label);
    // Starts after the number of sheets and goes up past labels in use: with Sheet1 and Sheet3
    // present, 3 is taken and the result is Sheet4. The loop ends because only finitely many
    // labels are taken.
    for (int n = sheets.size() + 1;; ++n) {
        const QString label = QStringLiteral("Sheet%1").arg(n);
        if (!taken.contains(label))
            return label;
    }
}
