#include "CellPageRenderer.h"

#include "CellPaint.h"
#include "CellWorkbook.h"

#include <QPainter>

namespace {

// Sheet pixels are 96 DPI; paper is laid out in tenths of a millimetre.
constexpr double TenthsPerPx = 254.0 / 96.0;

QSizeF fitted(const QSizeF &natural, const QSizeF &box, int fit)
{
    switch (fit) {
    case 1: return box;
    case 3: return natural.scaled(box, Qt::KeepAspectRatio);
    case 4: return natural;
    default:
        return natural.width() > box.width() || natural.height() > box.height()
            ? natural.scaled(box, Qt::KeepAspectRatio)
            : natural;
    }
}

QRectF placed(const QRectF &box, const QSizeF &size, int hAlign, int vAlign)
{
    const double x = hAlign == 2 ? box.left() + (box.width() - size.width()) / 2
        : hAlign == 3            ? box.right() - size.width()
                                 : box.left();
    const double y = vAlign == 2 ? box.top() + (box.height() - size.height()) / 2
        : vAlign == 3            ? box.bottom() - size.height()
                                 : box.top();
    return QRectF(QPointF(x, y), size);
}

} // namespace

CellPageRenderer::CellPageRenderer(const CellWorkbook &book, const CellPaginator &pages)
    : m_book(book)
    , m_pages(pages)
{
    m_lines = book.print.para[0] != 0;
    m_mono = book.print.para[1] == 1;
}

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
        ++i;
    }
    return out;
}

double CellPageRenderer::colX(int page, int c) const
{
    return m_origin.x() + m_pages.colOffset(c) - m_pages.colOffset(m_pages.colBand(page).first);
}

double CellPageRenderer::rowY(int page, int r) const
{
    return m_origin.y() + m_pages.rowOffset(r) - m_pages.rowOffset(m_pages.rowBand(page).first);
}

bool CellPageRenderer::printHidden(int c, int r) const
{
    const CellSheet &s = *m_pages.sheet();
    if (!s.isCell(c, r))
        return false;
    const int m = s.mergeAt(c, r);
    return m >= 0 ? s.cell(s.merges[m].c1, s.merges[m].r1).printHide : s.cell(c, r).printHide;
}

QFont CellPageRenderer::font(int index, double points, int style, const QPainter &p)
{
    const int dpi = p.device()->logicalDpiY();
    const quint64 key = (quint64(index) << 48) | (quint64(style & 14) << 40) | quint64(points * 1000 + 0.5);
    auto it = m_fonts.constFind(key);
    if (it != m_fonts.constEnd())
        return *it;
    QFont f(m_book.fonts.value(index));
    // The painter draws in tenths of a millimetre: points become tenths through the device's DPI.
    f.setPointSizeF(std::max(0.1, points * 254.0 / (dpi > 0 ? dpi : 96)));
    f.setBold(style & 2);
    f.setItalic(style & 4);
    f.setUnderline(style & 8);
    return *m_fonts.insert(key, f);
}

const QImage &CellPageRenderer::picture(int index)
{
    auto it = m_pictures.find(index);
    if (it == m_pictures.end()) {
        QImage image;
        if (index >= 0 && index < m_book.pictures.size())
            image.loadFromData(m_book.pictures[index].bytes);
        if (m_mono && !image.isNull()) {
            // Grey, keeping transparency: a stamp must not print on a black square.
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    const int g = qGray(line[x]);
                    line[x] = qRgba(g, g, g, qAlpha(line[x]));
                }
            }
        }
        it = m_pictures.insert(index, image);
    }
    return *it;
}

void CellPageRenderer::paint(QPainter &p, int page, const QDateTime &now)
{
    if (page < 0 || page >= m_pages.pageCount())
        return;
    const CellSheet &s = *m_pages.sheet();
    const CellPrintSettings &settings = m_book.print;
    const QSizeF paper = m_pages.paper();
    p.save();
    p.scale(p.device()->width() / paper.width(), p.device()->height() / paper.height());
    p.setRenderHint(QPainter::Antialiasing, false);

    const CellPaginator::Band &cols = m_pages.colBand(page), &rows = m_pages.rowBand(page);
    const QRectF printable = m_pages.printable();
    const double hw = m_pages.headingWidth(), hh = m_pages.headingHeight();
    // A line wider than the page is clipped to it.
    const QSizeF cellsSize(std::min(cols.size, printable.width() - hw), std::min(rows.size, printable.height() - hh));
    QPointF block = printable.topLeft();
    if (settings.hCenter)
        block.rx() += (printable.width() - hw - cellsSize.width()) / 2;
    if (settings.vCenter)
        block.ry() += (printable.height() - hh - cellsSize.height()) / 2;
    m_origin = block + QPointF(hw, hh);
    const QRectF cells(m_origin, cellsSize);

    p.save();
    p.setClipRect(cells);
    const CellRange shown {cols.first, rows.first, cols.last, rows.last};
    for (int r = rows.first; r <= rows.last; ++r) {
        if (s.rowHidden[r])
            continue;
        for (int c = cols.first; c <= cols.last; ++c) {
            if (s.colHidden[c] || s.mergeAt(c, r) >= 0)
                continue;
            paintCell(p, QRectF(QPointF(colX(page, c), rowY(page, r)), QPointF(colX(page, c + 1), rowY(page, r + 1))),
                s.cell(c, r));
        }
    }
    // A block cut by a page break is drawn whole and clipped on each of its pages.
    for (const CellRange &b : s.merges) {
        if (b.intersects(shown)) {
            paintCell(p,
                QRectF(
                    QPointF(colX(page, b.c1), rowY(page, b.r1)), QPointF(colX(page, b.c2 + 1), rowY(page, b.r2 + 1))),
                s.cell(b.c1, b.r1));
        }
    }
    if (m_lines)
        paintBorders(p, page);
    // Floating images lie on top, placed like on screen from their anchor.
    for (const CellFloatImage &f : s.floats) {
        const QImage &image = picture(f.picture);
        if (image.isNull())
            continue;
        const double scale = m_pages.scale() * TenthsPerPx;
        const QPointF anchor(colX(page, f.anchorCol), rowY(page, f.anchorRow));
        p.drawImage(
            QRectF(anchor + QPointF(f.dx * scale, f.dy * scale), QSizeF(f.width * scale, f.height * scale)), image);
    }
    p.restore();
    paintHeadings(p, page);
    paintMargins(p, page, now);
    p.restore();
}

void CellPageRenderer::paintCell(QPainter &p, const QRectF &rect, const Cell &cell)
{
    if (cell.printHide)
        return;
    const CellFormat &f = cell.format;
    if (!m_mono && f.backColor >= 0 && f.backColor < m_book.palette.size())
        p.fillRect(rect, cellColor(m_book.palette[f.backColor]));
    const double px = m_pages.scale() * TenthsPerPx;
    if (cell.picture >= 0) {
        const QImage &image = picture(cell.picture);
        if (!image.isNull()) {
            const QRectF box = rect.adjusted(px, px, 0, 0);
            const QSizeF size = fitted(QSizeF(image.width() * px, image.height() * px), box.size(), cell.pictureFit);
            p.save();
            p.setClipRect(box, Qt::IntersectClip);
            p.drawImage(placed(box, size, cell.pictureHAlign, cell.pictureVAlign), image);
            p.restore();
        }
    }
    if (cell.type == 4) {
        const double side = 13 * px;
        const QRectF box(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        p.setPen(QPen(Qt::black, px));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        const double value = cell.hasNumber ? cell.number : cell.text.trimmed().toDouble();
        if (value != 0) {
            p.setPen(QPen(Qt::black, 2 * px));
            p.drawPolyline(QPolygonF({box.topLeft() + QPointF(3, 6) * px, box.topLeft() + QPointF(5, 9) * px,
                box.topLeft() + QPointF(10, 3) * px}));
        }
        return;
    }
    if (cell.contentHidden || cell.text.isEmpty())
        return;
    const int index = f.font < 0 || f.font >= m_book.fonts.size() ? m_book.defaultFont : f.font;
    const double points = (f.fontSize > 0 ? f.fontSize : m_book.defaultFontSize) * m_pages.scale();
    p.setFont(font(index, points, f.fontStyle, p));
    p.setPen(Qt::black);
    int flags = int(cellTextAlignment(cell));
    if (f.textStyle == 2)
        flags |= Qt::TextWordWrap | Qt::TextWrapAnywhere;
    QString text = cell.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.drawText(rect.adjusted(2 * px, px, -2 * px, 0), flags, text);
    p.restore();
}

void CellPageRenderer::paintBorders(QPainter &p, int page)
{
    const CellSheet &s = *m_pages.sheet();
    const CellPaginator::Band &cols = m_pages.colBand(page), &rows = m_pages.rowBand(page);
    const double px = m_pages.scale() * TenthsPerPx;
    auto pen = [&](const CellBorder &b) {
        const QColor color = m_mono || b.color < 0 || b.color >= m_book.palette.size()
            ? QColor(Qt::black)
            : cellColor(m_book.palette[b.color]);
        QPen pen = cellBorderPen(b.style, color);
        pen.setWidthF(pen.widthF() * px);
        return pen;
    };
    // An edge inside a merged block, or beside a print-hidden cell, leaves no ink.
    auto skip = [&](int c1, int r1, int c2, int r2) {
        if (printHidden(c1, r1) || printHidden(c2, r2))
            return true;
        const int m = s.isCell(c1, r1) ? s.mergeAt(c1, r1) : -1;
        return m >= 0 && s.isCell(c2, r2) && m == s.mergeAt(c2, r2);
    };
    for (int r = rows.first; r <= rows.last; ++r) {
        if (s.rowHidden[r])
            continue;
        for (int c = cols.first; c <= cols.last + 1; ++c) {
            const CellBorder b = s.edge(CellSheet::Vertical, c, r);
            if (b.style < 2 || (c <= s.cols && s.colHidden[c] && c != cols.last + 1) || skip(c - 1, r, c, r))
                continue;
            p.setPen(pen(b));
            const double x = colX(page, c);
            p.drawLine(QLineF(x, rowY(page, r), x, rowY(page, r + 1)));
        }
    }
    for (int r = rows.first; r <= rows.last + 1; ++r) {
        if (r <= s.rows && s.rowHidden[r] && r != rows.last + 1)
            continue;
        for (int c = cols.first; c <= cols.last; ++c) {
            const CellBorder b = s.edge(CellSheet::Horizontal, c, r);
            if (b.style < 2 || s.colHidden[c] || skip(c, r - 1, c, r))
                continue;
            p.setPen(pen(b));
            const double y = rowY(page, r);
            p.drawLine(QLineF(colX(page, c), y, colX(page, c + 1), y));
        }
    }
}

void CellPageRenderer::paintHeadings(QPainter &p, int page)
{
    const double hw = m_pages.headingWidth(), hh = m_pages.headingHeight();
    if (hw <= 0 && hh <= 0)
        return;
    const CellSheet &s = *m_pages.sheet();
    const CellPaginator::Band &cols = m_pages.colBand(page), &rows = m_pages.rowBand(page);
    const double px = m_pages.scale() * TenthsPerPx;
    const QRectF cells(m_origin,
        QPointF(std::min(colX(page, cols.last + 1), m_pages.printable().right()),
            std::min(rowY(page, rows.last + 1), m_pages.printable().bottom())));
    p.setFont(font(m_book.defaultFont, 9 * m_pages.scale(), 0, p));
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
    const Qt::Alignment sides[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    p.setFont(font(m_book.defaultFont, 9, 0, p));
    p.setPen(Qt::black);
    for (int k = 0; k < 3; ++k) {
        const QString head = expand(settings.header[k], page + 1, m_pages.pageCount(), m_pages.sheet()->label, now);
        const QString foot = expand(settings.footer[k], page + 1, m_pages.pageCount(), m_pages.sheet()->label, now);
        if (!head.isEmpty())
            p.drawText(top, int(sides[k] | Qt::AlignVCenter), head);
        if (!foot.isEmpty())
            p.drawText(bottom, int(sides[k] | Qt::AlignVCenter), foot);
    }
}
