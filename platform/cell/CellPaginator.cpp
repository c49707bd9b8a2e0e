#include "CellPaginator.h"

#include "CellControl.h"
#include "CellWorkbook.h"

#include <algorithm>

namespace {

constexpr int A4Width = 2100, A4Height = 2970;
// Tolerance for sums of scaled sizes: a band that fits exactly must stay one band.
constexpr double Fit = 1e-6;

// Whether cell (c, r) holds something printable: text, a fill, a picture, a check box, or a
// border line on its right or bottom edge (the first row and column also own their top and
// left edges). A cell hidden from printing leaves no ink, so it makes no page of its own.
bool printable(const CellSheet &s, int c, int r)
{
    const Cell &cell = s.cell(c, r);
    if (cell.printHide)
        return false;
    if (!cell.text.isEmpty() || cell.picture >= 0 || cell.format.backColor >= 0 || cell.type == 4)
        return true;
    auto line = [&s](CellSheet::EdgeKind kind, int ec, int er) { return s.edge(kind, ec, er).style >= 2; };
    return line(CellSheet::Vertical, c + 1, r) || line(CellSheet::Horizontal, c, r + 1)
        || (c == 1 && line(CellSheet::Vertical, 1, r)) || (r == 1 && line(CellSheet::Horizontal, c, 1));
}

// The last row and column holding something printable, merged blocks and floating images
// included. Empty trailing lines print no blank pages. Scans from the far end, so a filled
// sheet (the view asks at every paint) answers at once.
void contentExtent(const CellSheet &s, int *lastCol, int *lastRow)
{
    int r2 = 0, c2 = 0;
    for (int r = s.rows; r >= 1 && r2 == 0; --r) {
        for (int c = 1; c <= s.cols && r2 == 0; ++c) {
            if (printable(s, c, r))
                r2 = r;
        }
    }
    for (int c = s.cols; c >= 1 && c2 == 0; --c) {
        for (int r = 1; r <= r2 && c2 == 0; ++r) {
            if (printable(s, c, r))
                c2 = c;
        }
    }
    auto take = [&](int c, int r) {
        c2 = std::max(c2, std::min(c, s.cols));
        r2 = std::max(r2, std::min(r, s.rows));
    };
    for (const CellRange &m : s.merges) {
        if (!s.cell(m.c1, m.r1).printHide)
            take(m.c2, m.r2);
    }
    for (const CellFloatImage &f : s.floats) {
        int c = 0, r = 0, dx = 0, dy = 0;
        s.cellAtPx(s.colLeftPx(f.anchorCol) + f.dx + f.width - 1, s.rowTopPx(f.anchorRow) + f.dy + f.height - 1, &c, &r,
            &dx, &dy);
        take(c, r);
    }
    // A sheet printed with every cell hidden (nest printing with nothing chosen) still goes to
    // the printer: one blank page.
    if (c2 == 0 || r2 == 0) {
        const bool hiddenOnly = s.anyCell([](const Cell &cell) { return cell.printHide; });
        if (hiddenOnly)
            c2 = r2 = 1;
    }
    *lastCol = s.cols > 0 && s.rows > 0 ? c2 : 0;
    *lastRow = s.cols > 0 && s.rows > 0 ? r2 : 0;
}

QVector<double> offsets(const QVector<int> &sizes, const QVector<bool> &hidden, double scale)
{
    QVector<double> out(sizes.size() + 1, 0.0);
    for (int i = 1; i < sizes.size(); ++i)
        out[i + 1] = out[i] + (hidden[i] ? 0.0 : sizes[i] * scale);
    return out;
}

// Takes lines while their sum stays within the room; a line larger than the room gets a band of
// its own and is clipped when printed.
QVector<CellPaginator::Band> bands(const QVector<double> &offsets, int first, int last, double room)
{
    QVector<CellPaginator::Band> out;
    CellPaginator::Band band;
    bool open = false;
    for (int i = first; i <= last; ++i) {
        const double size = offsets[i + 1] - offsets[i];
        if (size <= 0)
            continue;
        if (open && band.size + size <= room + Fit) {
            band.last = i;
            band.size += size;
            continue;
        }
        if (open)
            out.append(band);
        band = {i, i, size};
        open = true;
    }
    if (open)
        out.append(band);
    return out;
}

} // namespace

CellPaginator::CellPaginator(const CellWorkbook &book, int sheet)
{
    const CellPrintSettings &p = book.print;
    m_paper = p.orient == 1 ? QSizeF(A4Height, A4Width) : QSizeF(A4Width, A4Height);
    m_printable = QRectF(p.margins[0], p.margins[1], m_paper.width() - p.margins[0] - p.margins[2],
        m_paper.height() - p.margins[1] - p.margins[3]);
    m_scale = p.scale > 0 ? p.scale : 1.0;
    if (sheet < 0 || sheet >= book.sheets.size())
        return;
    m_sheet = &book.sheets[sheet];
    const CellSheet &s = *m_sheet;
    m_colOffsets = offsets(s.colWidths, s.colHidden, m_scale);
    m_rowOffsets = offsets(s.rowHeights, s.rowHidden, m_scale);
    if (p.labelRows)
        m_headingWidth = pxToTenths(CellControl::HeadingColPx) * m_scale;
    if (p.labelCols)
        m_headingHeight = pxToTenths(CellControl::HeadingRowPx) * m_scale;

    int c1 = 1, r1 = 1, c2 = 0, r2 = 0;
    if (p.area[0] == 0 && p.area[1] == 0 && p.area[2] == 0 && p.area[3] == 0) {
        contentExtent(s, &c2, &r2);
    } else {
        c1 = std::max(1, std::min(p.area[0], p.area[2]));
        r1 = std::max(1, std::min(p.area[1], p.area[3]));
        c2 = std::min(s.cols, std::max(p.area[0], p.area[2]));
        r2 = std::min(s.rows, std::max(p.area[1], p.area[3]));
    }
    m_colBands = bands(m_colOffsets, c1, c2, m_printable.width() - m_headingWidth);
    m_rowBands = bands(m_rowOffsets, r1, r2, m_printable.height() - m_headingHeight);
    if (m_colBands.isEmpty() || m_rowBands.isEmpty()) {
        m_colBands.clear();
        m_rowBands.clear();
    }
}
