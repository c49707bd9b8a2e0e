/*
 * Puts one paginated page on paper by walking its column and row bands. Painting maps paper units
 * onto the device, fixes the top-left of the first cell in m_origin, draws cells, borders and
 * floating images under a clip, then adds headings, headers and footers. Cell positions are
 * paginator offsets relative to m_origin, so nothing that reads it may run before that step. The
 * search for cut texts needs no origin: it measures through the same painter on a measuring
 * device.
 */
#include "CellPageRenderer.h"

#include "CellMeasureDevice.h"
#include "CellPaint.h"
#include "CellWorkbook.h"

#include <QPaintDevice>
#include <QPainter>
#include <QSet>

#include <climits>

CellPageRenderer::CellPageRenderer(const CellWorkbook &book, const CellPaginator &pages)
    : m_book(book)
    , m_pages(pages)
    , m_painter(book, CellPainter::Paper)
{
    m_lines = book.print.para[0] != 0;
    m_mono = book.print.para[1] == 1;
    // Taken from the paginator, which turns a scale of zero or less into 1, so fonts grow by the
    // same factor as the offsets.
    m_painter.setScale(pages.scale());
    m_painter.setMono(m_mono);
}

// One pass from left to right; inserted text is not scanned again, so a label holding "&P" prints
// those two characters. On page 2 of 5, "&p/&S" gives "2/5" and "&&P" gives "&P".
QString CellPageRenderer::expand(const QString &text, int page, int pages, const QString &label, const QDateTime &now)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch != QLatin1Char('&') || i + 1 >= text.size()) {
            out += ch;
            continue;
        }
        switch (text[i + 1].toUpper().unicode()) {
        case 'P': out += QString::number(page); break;
        case 'S': out += QString::number(pages); break;
        case 'D': out += now.toString(QStringLiteral("yyyy-MM-dd")); break;
        case 'T': out += now.toString(QStringLiteral("HH:mm")); break;
        case 'N': out += label; break;
        case '&': out += ch; break;
        default: out += ch; continue; // not a code: the "&" stays, the next character follows
        }
        // Skips the code letter. The default branch bypasses this, so on page 3 "&x&P" gives
        // "&x3".
        ++i;
    }
    return out;
}

QVector<CellPageRenderer::CutCell> CellPageRenderer::cutCells(int dpi)
{
    QVector<CutCell> out;
    const CellSheet *s = m_pages.sheet();
    if (!s)
        return out;
    const CellMeasureDevice device(dpi);
    QSet<quint64> seen;
    // Row by row over every page's band, a merged block once at its anchor, as it prints.
    for (int page = 0; page < m_pages.pageCount(); ++page) {
        const CellPaginator::Band &cols = m_pages.colBand(page), &rows = m_pages.rowBand(page);
        for (int r = rows.first; r <= rows.last; ++r) {
            for (int c = cols.first; c <= cols.last; ++c) {
                // Tested per cell, not per block: a block whose anchor lies in a hidden row or
                // column is still found through its first visible cell.
                if (s->rowHidden[r] || s->colHidden[c])
                    continue;
                const int m = s->mergeAt(c, r);
                const CellRange block = m >= 0 ? s->merges[m] : CellRange {c, r, c, r};
                // The anchor's row fills the high 32 bits and its column the low 32, so a block
                // that spans a page break is met again on the next page but measured once.
                const quint64 key = (quint64(quint32(block.r1)) << 32) | quint32(block.c1);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                const Cell &cell = s->cell(block.c1, block.r1);
                const QSizeF size(m_pages.colOffset(block.c2 + 1) - m_pages.colOffset(block.c1),
                    m_pages.rowOffset(block.r2 + 1) - m_pages.rowOffset(block.r1));
                bool hashed = false;
                m_painter.setValueSlack(CellPainter::valueSlack(*s, block.c1, block.c2) * m_pages.scale());
                if (!m_painter.printsWhole(QRectF(QPointF(), size), cell, &device, &hashed))
                    out.append({block.c1, block.r1, cellDisplayText(cell.text), hashed});
            }
        }
    }
    // Pages run down before across, so with two column bands the first row's right-hand cells come
    // after the last row's left-hand ones until sorted.
    std::sort(out.begin(), out.end(),
        [](const CutCell &a, const CutCell &b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    return out;
}

// Also works for a column before the page's band: it lands left of m_origin, so a block begun on
// an earlier page keeps its full width. With the origin at 200, the band starting at offset 600
// and column c at 800, the result is 400.
double CellPageRenderer::colX(int page, int c) const
{
    return m_origin.x() + m_pages.colOffset(c) - m_pages.colOffset(m_pages.colBand(page).first);
}

double CellPageRenderer::rowY(int page, int r) const
{
    return m_origin.y() + m_pages.rowOffset(r) - m_pages.rowOffset(m_pages.rowBand(page).first);
}

void CellPageRenderer::paint(QPainter &p, int page, const QDateTime &now)
{
    // Covers a paginator without a sheet too: it has no pages, so the sheet pointer below is not
    // null.
    if (page < 0 || page >= m_pages.pageCount())
        return;
    const CellSheet &s = *m_pages.sheet();
    const CellPrintSettings &settings = m_book.print;
    const QSizeF paper = m_pages.paper();
    p.save();
    // From here one unit is a tenth of a millimetre: a device 4200 wide under paper 2100 wide gets
    // a factor of 2.
    p.scale(p.device()->width() / paper.width(), p.device()->height() / paper.height());
    p.setRenderHint(QPainter::Antialiasing, false);

    const CellPaginator::Band &cols = m_pages.colBand(page), &rows = m_pages.rowBand(page);
    const QRectF printable = m_pages.printable();
    const double hw = m_pages.headingWidth(), hh = m_pages.headingHeight();
    // A line wider than the page is clipped to it.
    const QSizeF cellsSize(std::min(cols.size, printable.width() - hw), std::min(rows.size, printable.height() - hh));
    QPointF block = printable.topLeft();
    // Half the room left beside the cells goes before them: 1900 printable, no heading and 1500 of
    // cells move the block by 200. A clipped band leaves no room and stays put.
    if (settings.hCenter)
        block.rx() += (printable.width() - hw - cellsSize.width()) / 2;
    if (settings.vCenter)
        block.ry() += (printable.height() - hh - cellsSize.height()) / 2;
    m_origin = block + QPointF(hw, hh);
    const QRectF cells(m_origin, cellsSize);

    p.save();
    p.setClipRect(cells);
    CellGrid grid;
    for (int c = cols.first; c <= cols.last; ++c) {
        if (!s.colHidden[c])
            grid.cols.append({c, colX(page, c), colX(page, c + 1) - colX(page, c)});
    }
    for (int r = rows.first; r <= rows.last; ++r) {
        if (!s.rowHidden[r])
            grid.rows.append({r, rowY(page, r), rowY(page, r + 1) - rowY(page, r)});
    }
    // Needs both line lists complete, as its table holds one slot for each pair of visible row and
    // column.
    grid.findBlocks(s);
    m_painter.paintCells(p, s, grid, [this, page](const CellRange &b) {
        return QRectF(QPointF(colX(page, b.c1), rowY(page, b.r1)), QPointF(colX(page, b.c2 + 1), rowY(page, b.r2 + 1)));
    });
    if (m_lines) {
        // Pens are centred on their lines, the widest three pixels: the page's outer edges keep
        // their full width.
        const double half = 1.5 * m_painter.sheetPixel();
        p.setClipRect(cells.adjusted(-half, -half, half, half));
        m_painter.paintBorders(p, s, grid);
        p.setClipRect(cells);
    }
    // Floating images lie on top, placed like on screen from their anchor.
    for (const CellFloatImage &f : s.floats) {
        const QImage &image = m_painter.floatPicture(f.picture);
        if (image.isNull())
            continue;
        // Image offsets and sizes count in sheet pixels: 96 of them at scale 1 make 254 units, an
        // inch. Each image that loads is drawn for each page, and the clip drops what lies
        // elsewhere.
        const double scale = m_painter.sheetPixel();
        const QPointF anchor(colX(page, f.anchorCol), rowY(page, f.anchorRow));
        p.drawImage(
            QRectF(anchor + QPointF(f.dx * scale, f.dy * scale), QSizeF(f.width * scale, f.height * scale)), image);
    }
    p.restore();
    paintHeadings(p, page);
    paintMargins(p, page, now);
    p.restore();
}

void CellPageRenderer::paintHeadings(QPainter &p, int page)
{
    const double hw = m_pages.headingWidth(), hh = m_pages.headingHeight();
    if (hw <= 0 && hh <= 0)
        return;
    const CellSheet &s = *m_pages.sheet();
    const CellPaginator::Band &cols = m_pages.colBand(page), &rows = m_pages.rowBand(page);
    const double px = m_painter.sheetPixel();
    const QRectF cells(m_origin,
        QPointF(std::min(colX(page, cols.last + 1), m_pages.printable().right()),
            std::min(rowY(page, rows.last + 1), m_pages.printable().bottom())));
    // Follows the print scale, as the heading sizes do; the header and footer font does not.
    p.setFont(m_painter.font(m_book.defaultFont, 9 * m_pages.scale(), 0, p.device()).font);
    const QPen frame(m_mono ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80), px);
    auto label = [&](const QRectF &r, const QString &text) {
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, text);
    };
    p.save();
    if (hh > 0) {
        p.setClipRect(QRectF(cells.left(), m_origin.y() - hh, cells.width(), hh));
        for (int c = cols.first; c <= cols.last; ++c) {
            if (!s.colHidden[c])
                label(QRectF(QPointF(colX(page, c), m_origin.y() - hh), QPointF(colX(page, c + 1), m_origin.y())),
                    cellColumnName(c));
        }
    }
    if (hw > 0) {
        p.setClipRect(QRectF(m_origin.x() - hw, cells.top(), hw, cells.height()));
        for (int r = rows.first; r <= rows.last; ++r) {
            if (!s.rowHidden[r])
                label(QRectF(QPointF(m_origin.x() - hw, rowY(page, r)), QPointF(m_origin.x(), rowY(page, r + 1))),
                    QString::number(r));
        }
    }
    // The corner lies outside both clips; restore brings back the clip state from before.
    p.setClipping(false);
    if (hw > 0 && hh > 0)
        label(QRectF(m_origin - QPointF(hw, hh), QSizeF(hw, hh)), QString());
    p.restore();
}

void CellPageRenderer::paintMargins(QPainter &p, int page, const QDateTime &now)
{
    const CellPrintSettings &settings = m_book.print;
    const QRectF printable = m_pages.printable();
    const QSizeF paper = m_pages.paper();
    // Headers and footers sit in the margins and take nothing from the printable area.
    const QRectF top(printable.left(), 0, printable.width(), printable.top());
    const QRectF bottom(printable.left(), printable.bottom(), printable.width(), paper.height() - printable.bottom());
    // Indexed like the header and footer parts: 0 left, 1 centre, 2 right, each aligned within the
    // full printable width.
    const Qt::Alignment sides[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    p.setFont(m_painter.font(m_book.defaultFont, 9, 0, p.device()).font);
    p.setPen(Qt::black);
    for (int k = 0; k < 3; ++k) {
        const QString name = m_tableName.isEmpty() ? m_pages.sheet()->label : m_tableName;
        const QString head = expand(settings.header[k], page + 1, m_pages.pageCount(), name, now);
        const QString foot = expand(settings.footer[k], page + 1, m_pages.pageCount(), name, now);
        if (!head.isEmpty())
            p.drawText(top, int(sides[k] | Qt::AlignVCenter), head);
        if (!foot.isEmpty())
            p.drawText(bottom, int(sides[k] | Qt::AlignVCenter), foot);
    }
}
