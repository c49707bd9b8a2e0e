// Fitting a cell's text into its cell, for paper and screen alike: the text shrinks on its line,
// then wraps where a line may break and shrinks further, down to the least readable size; what
// still does not fit is cut at the cell's edge (the print asks first, the screen marks the cell).
#include "CellPainter.h"

#include "CellMeasureDevice.h"
#include "CellPaint.h"
#include "CellTextLines.h"
#include "CellWorkbook.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QMutex>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The resolution every fit is measured at: that of a print job. The preview draws on the screen
// and the page on paper, and both break a text's lines where this one does.
constexpr int FitDpi = 1200;

const QPaintDevice &fitReference()
{
    static const CellMeasureDevice device(FitDpi);
    return device;
}

} // namespace

QRectF CellPainter::textBox(const QRectF &clip) const
{
    const double line = m_screen ? 1 : sheetPixel();
    return clip.adjusted(2 * line, line, -2 * line, 0);
}

// The least size a text is fitted to: on paper the floor itself; on screen the size that prints
// at the floor, at the zoom, so the screen cuts exactly what paper cuts.
double CellPainter::textFloor() const
{
    if (!m_screen)
        return m_floor;
    if (m_cellFloor > 0)
        return m_cellFloor;
    const double printScale = m_book.print.scale > 0 ? m_book.print.scale : 1.0;
    return m_floor / printScale * m_scale;
}

double CellPainter::startPoints(const CellFormat &f) const
{
    return m_cellOwn > 0 ? m_cellOwn : (f.fontSize > 0 ? f.fontSize : m_book.defaultFontSize) * m_scale;
}

bool CellPainter::printsWhole(const QRectF &full, const Cell &cell, const QPaintDevice *, bool *hashed, double *points)
{
    if (hashed)
        *hashed = false;
    if (points)
        *points = 0;
    if (!m_fitTexts || (!m_screen && cell.printHide) || cell.type == 4 || cell.contentHidden || cell.text.isEmpty())
        return true;
    const QRectF clip = m_screen ? full.adjusted(0, 0, -1, -1) : full;
    const TextFit fit
        = fitText(clip, textBox(clip), cell.format.textStyle == 2, cellDisplayText(cell.text), cell.format);
    if (hashed)
        *hashed = fit.hashed;
    if (points)
        *points = fit.points;
    return fit.whole;
}

CellPainter::PaperText CellPainter::paperFit(const QRectF &full, const Cell &cell)
{
    PaperText out;
    if (m_screen || !m_fitTexts || cell.printHide || cell.type == 4 || cell.contentHidden || cell.text.isEmpty())
        return out;
    const TextFit fit
        = fitText(full, textBox(full), cell.format.textStyle == 2, cellDisplayText(cell.text), cell.format);
    out.verdict = fit.whole ? PrintsWhole : fit.hashed ? PrintsHashed : PrintsCut;
    out.points = fit.points;
    out.lines = fit.lines;
    out.lineHeight = fit.lineHeight;
    out.ascent = fit.ascent;
    out.text = cell.text;
    return out;
}

double CellPainter::valueSlack(const CellSheet &sheet, int c1, int c2)
{
    double slack = 0;
    for (int c = std::max(c1, 1); c <= std::min(c2, sheet.cols); ++c) {
        if (sheet.colHidden[c])
            continue;
        const int own = sheet.colWidths[c];
        int widest = own;
        for (int k = 1; k <= sheet.cols; ++k) {
            const int width = sheet.colWidths[k];
            if (!sheet.colHidden[k] && width > widest && width - own <= ValueReachTenths)
                widest = width;
        }
        slack += widest - own;
    }
    return std::min(slack, double(ValueReachTenths));
}

QFont CellPainter::measuringFont(int index, double points, int style) const
{
    QFont f(m_book.fonts.value(index));
    // In the painter's units at the reference resolution: pixels at 96 DPI on screen, tenths of
    // a millimetre on paper.
    f.setPointSizeF(std::max(0.1, drawnPoints(points) * (m_screen ? 96.0 : 254.0) / FitDpi));
    f.setBold(style & 2);
    f.setItalic(style & 4);
    f.setUnderline(style & 8);
    return f;
}

CellPainter::TextFit CellPainter::fitText(
    const QRectF &clip, const QRectF &box, bool wrap, const QString &text, const CellFormat &f)
{
    // A fit measures the text at up to a dozen sizes. A lot series prints the same texts in the
    // same cells sheet after sheet, the print's check for cut cells measured them already, and
    // the screen paints them again and again; print jobs run on several threads, so the fits
    // they share are guarded.
    static QMutex guard;
    static QHash<QString, TextFit> known;
    const int index = f.font < 0 || f.font >= m_book.fonts.size() ? m_book.defaultFont : f.font;
    const double floor = textFloor();
    const double own = std::max(startPoints(f), floor);
    QString key = text;
    key += QChar(0);
    key += m_book.fonts.value(index);
    const double slack = m_screen ? 0.0 : m_valueSlack;
    for (double number : {own, floor, box.width(), box.height(), clip.height(), slack}) {
        const qint64 bits = qRound64(number * 4096);
        key.append(reinterpret_cast<const QChar *>(&bits), int(sizeof bits / sizeof(QChar)));
    }
    key += QChar(ushort(f.fontStyle & 14));
    key += QChar(ushort(wrap));
    key += QChar(ushort(m_screen + 2 * m_neverHash));
    {
        QMutexLocker locked(&guard);
        const auto hit = known.constFind(key);
        if (hit != known.constEnd())
            return *hit;
    }
    TextFit fit = measureFit(clip, box, wrap, text, index, own, f.fontStyle);
    if (fit.hashed && m_neverHash) {
        // Paper prints this value whole: the screen shows it smaller than it reads well rather
        // than as "###".
        const double legible = m_cellFloor;
        m_cellFloor = m_scale / 4;
        fit = measureFit(clip, box, wrap, text, index, std::max(own, m_cellFloor), f.fontStyle);
        m_cellFloor = legible;
    }
    QMutexLocker locked(&guard);
    if (known.size() >= 20000)
        known.clear();
    known.insert(key, fit);
    return fit;
}

// One-line texts first shrink on their line; then the text wraps where a line may break and
// shrinks further down to the floor. A number, a date, a code or a word never breaks inside:
// where such a piece is wider than the cell the text shrinks instead.
CellPainter::TextFit CellPainter::measureFit(
    const QRectF &clip, const QRectF &box, bool wrap, const QString &text, int index, double own, int style) const
{
    constexpr double Step = 0.5;
    const double floor = textFloor();
    const QPaintDevice *device = &fitReference();
    const bool oneLine = !wrap && !text.contains(QLatin1Char('\n'));
    // A reading is sized as the "###" decision below judges it: in the widest column of its kin
    // within reach, so readings of one length print at one size however the page's rounding
    // left their columns. It takes that little of its cell's insets.
    const bool reading = !m_screen && m_valueSlack > 0 && celltext::isOneValue(text);
    const double boxWidth = box.width() + (reading ? m_valueSlack : 0.0);
    // A hair of slack: metrics are rounded to the device's pixels.
    double width = boxWidth + 0.01;
    const double height = clip.height() + 0.01;
    TextFit fit;
    // How far the last text laid out overflowed its cell: the share of the size at which it
    // would just fit, as far as one measure tells (1 when it cannot tell).
    double overflow = 1;
    auto layOut = [&](double points, bool wrapping, bool force, TextFit &into) {
        const QFontMetricsF fm(measuringFont(index, points, style), device);
        into.points = points;
        into.lineHeight = fm.height();
        into.ascent = fm.ascent();
        if (!wrapping) {
            into.lines = QStringList {text};
            const double advance = fm.horizontalAdvance(text);
            overflow = std::min({1.0, advance > 0 ? width / advance : 1.0, height / fm.height()});
            return advance <= width && fm.height() <= height;
        }
        const bool whole = celltext::wrapLines(
            text, width, [&fm](const QString &t) { return fm.horizontalAdvance(t); }, into.lines, force);
        // Wrapped, the lines grow fewer as they grow lower: the height goes about with the square
        // of the size.
        overflow = whole && !into.lines.isEmpty() ? std::min(1.0, std::sqrt(height / (into.lines.size() * fm.height())))
                                                  : 1.0;
        return whole && into.lines.size() * fm.height() <= height;
    };
    // The largest size from own down to the floor, in steps, at which the text fits; the sizes
    // that fit form a run down from the first that does, so halving finds it. The first probe is
    // the size the overflow at the own size points to, and its neighbour mostly settles it: a fit
    // costs three measures where halving took six.
    auto largestFitting = [&](bool wrapping) {
        if (layOut(own, wrapping, false, fit))
            return true;
        // The last step is the floor itself: an own size off the half points (a font the page
        // shrank) would otherwise stop short of it, and hide a value that stands whole there.
        const int steps = int(std::ceil((own - floor) / Step - 1e-9));
        if (steps < 1)
            return false;
        // The answer is the size of step k for the least k in [lo, hi] that fits; once a size was
        // seen to fit, hi is that size and fit holds its layout.
        int lo = 1, hi = steps;
        bool found = false;
        TextFit probe;
        auto probeAt = [&](int k) {
            if (!layOut(std::max(own - k * Step, floor), wrapping, false, probe)) {
                lo = k + 1;
                return false;
            }
            hi = k;
            found = true;
            fit = probe;
            return true;
        };
        const int guess = std::clamp(int(std::ceil((own - own * overflow) / Step - 1e-9)), lo, hi);
        if (probeAt(guess)) {
            if (guess > lo)
                probeAt(guess - 1);
        } else if (guess < hi) {
            probeAt(guess + 1);
        }
        if (!found && (lo > hi || !probeAt(hi)))
            return false;
        while (lo < hi)
            probeAt((lo + hi) / 2);
        return true;
    };
    if (oneLine && largestFitting(false))
        return fit;
    if (largestFitting(true))
        return fit;
    // A reading that stands whole in its cell prints whole: before it is hidden, a value gives up
    // its cell's insets but one sheet pixel on each side. In a column the page's rounding left a
    // little narrower than its kin it takes that much more, so readings of one length print alike.
    if (!m_screen && celltext::isOneValue(text)) {
        const double line = sheetPixel();
        width = std::min(clip.width(), clip.width() - 2 * line + m_valueSlack) + 0.01;
        if (layOut(floor, !oneLine, false, fit))
            return fit;
        width = boxWidth + 0.01;
    }
    // Cut: at the floor, the text's beginning as far as it fits the cell, the first line always,
    // so the cell is never silently blank. These lines are what prints: the cut report reads
    // whole from here and the drawing draws them, so the two cannot disagree.
    layOut(floor, true, true, fit);
    const int room = std::max(1, int(std::floor(height / fit.lineHeight)));
    if (fit.lines.size() > room)
        fit.lines.erase(fit.lines.begin() + room, fit.lines.end());
    fit.whole = false;
    // "###" stands for a value alone that does not stand whole; a text with words is cut.
    const QString last = fit.lines.isEmpty() ? QString() : fit.lines.last();
    fit.hashed = !last.isEmpty() && last.count(QLatin1Char('#')) == last.size() && !text.contains(last)
        && celltext::isOneValue(text);
    return fit;
}

void CellPainter::paintFittedText(QPainter &p, const QRectF &clip, const QRectF &box, Qt::Alignment align, bool wrap,
    const QString &text, const CellFormat &f)
{
    drawFit(p, clip, box, align, fitText(clip, box, wrap, text, f), f);
}

// Screen: the lines paper prints, in a row as high as paper's. The screen keeps the sheet's own
// columns, while paper gives a column more of the page where a text needs it and every other
// column less, so paper's lines of a text depend on what other cells hold. A text paper prints
// whole is therefore sized as its own cell here holds it, from the size paper starts it at (at
// the zoom), and shows in paper's lines at that size where they fit, else at the largest size
// they fit at; only where paper's lines are wider than this cell even at paper's size (paper
// widened the column) does it keep lines of its own. So what one cell holds never shrinks
// another's text. A text paper cuts or hashes shows at paper's size, smaller where its lines need
// it; a text that still does not show whole is marked.
void CellPainter::paintPaperLines(QPainter &p, const QRectF &clip, const Cell &cell, const PaperText &paper)
{
    const CellFormat &f = cell.format;
    const Qt::Alignment align = cellTextAlignment(cell);
    const QRectF box = textBox(clip);
    const int index = f.font < 0 || f.font >= m_book.fonts.size() ? m_book.defaultFont : f.font;
    const double printed = paper.points * m_scale;
    const bool whole = paper.verdict == PrintsWhole;
    const double points = whole ? std::max(paper.start * m_scale, printed) : printed;
    const QString text = cellDisplayText(cell.text);
    const bool asTyped = paper.lines.size() == 1 && paper.lines.first() == text;
    if ((asTyped || (!whole && paper.lines.size() == 1))
        && paintLine(p, clip, box, align, paper.lines.first(), font(index, points, f.fontStyle, p.device()))) {
        m_textPoints = points;
        return;
    }
    double widest = 0;
    {
        const QFontMetricsF fm(font(index, points, f.fontStyle, p.device()).font, p.device());
        for (const QString &line : paper.lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
    }
    const double lineAt = printed > 0 ? paper.lineHeight * m_scale / printed : 0; // per point
    // The largest size up to size at which paper's lines fit the cell.
    auto fitting = [&](double size) {
        if (widest * size / points > box.width() + 0.01)
            size = points * box.width() / widest;
        const double tall = paper.lines.size() * lineAt;
        if (tall > 0 && tall * size > clip.height() + 0.01)
            size = clip.height() / tall;
        return size;
    };
    TextFit fit;
    fit.points = fitting(points);
    fit.lines = paper.lines;
    fit.whole = whole;
    fit.hashed = paper.verdict == PrintsHashed;
    if (whole) {
        const double own = m_cellOwn;
        m_cellOwn = points;
        const TextFit alone = fitText(clip, box, f.textStyle == 2, text, f);
        m_cellOwn = own;
        if (alone.whole) {
            if (asTyped && paintLine(p, clip, box, align, text, font(index, alone.points, f.fontStyle, p.device()))) {
                m_textPoints = alone.points;
                return;
            }
            const double paperLines = fitting(alone.points);
            if (paper.ownLines) {
                p.setPen(Qt::black);
                drawFit(p, clip, box, align, alone, f);
                return;
            }
            fit.points = paperLines;
        }
    }
    // Drawn smaller than paper's size, the lines keep paper's spacing, so they fill its row.
    const double spaced = std::max(fit.points, printed);
    fit.lineHeight = lineAt > 0 ? lineAt * spaced : paper.lineHeight * m_scale;
    fit.ascent = printed > 0 ? paper.ascent * m_scale / printed * spaced : paper.ascent * m_scale;
    p.setPen(Qt::black);
    drawFit(p, clip, box, align, fit, f);
    if (fit.whole && fit.lines.size() * fit.lineHeight > clip.height() + 1)
        paintCutMark(p, clip);
}

void CellPainter::drawFit(
    QPainter &p, const QRectF &clip, const QRectF &box, Qt::Alignment align, const TextFit &fit, const CellFormat &f)
{
    m_textPoints = fit.points;
    if (m_drawnLines)
        m_lastLines = fit.lines;
    const int index = f.font < 0 || f.font >= m_book.fonts.size() ? m_book.defaultFont : f.font;
    // Paper's bold is the face's own where it has one. Otherwise the PDF engine prints the glyphs
    // twice, the second pass out of the text layer, at about the price of the plain text; a
    // preview's picture draws that second pass itself, since the rasteriser's own made-up bold
    // smears at a picture's small sizes and would not look like the paper.
    const Font &drawn = font(index, fit.points, f.fontStyle, p.device());
    const double secondPass = p.paintEngine()->type() == QPaintEngine::Raster ? drawn.madeUpBold : 0;
    p.setFont(secondPass > 0 ? font(index, fit.points, f.fontStyle & ~2, p.device()).font : drawn.font);
    const QFontMetricsF fm(p.font(), p.device());

    // Lines that fit lie in the box; its insets give way before a text is cut. A cut text starts
    // at the cell's top; "###" alone stands where its value would, on paper as on screen.
    const double total = fit.lines.size() * fit.lineHeight;
    const bool placed = fit.whole || (fit.hashed && fit.lines.size() == 1 && total <= clip.height() + 0.01);
    const QRectF at
        = placed && total <= box.height() + 0.01 ? box : QRectF(box.left(), clip.top(), box.width(), clip.height());
    double y = at.top();
    if (placed && (align & Qt::AlignBottom))
        y = at.bottom() - total;
    else if (placed && (align & Qt::AlignVCenter))
        y = at.top() + (at.height() - total) / 2;
    QVector<QPair<QPointF, QString>> lines;
    QRectF need;
    for (const QString &line : fit.lines) {
        const double w = fm.horizontalAdvance(line);
        double x = align & Qt::AlignRight ? at.right() - w
            : align & Qt::AlignHCenter    ? at.left() + (at.width() - w) / 2
                                          : at.left();
        // A value wider than the box (it took the insets) keeps its distance from both lines.
        if (fit.whole && w > at.width() && w <= clip.width())
            x = std::clamp(at.left() + (at.width() - w) / 2, clip.left(), clip.right() - w);
        lines.append({QPointF(x, y + fit.ascent), line});
        need |= QRectF(x, y, w, fit.lineHeight);
        y += fit.lineHeight;
    }
    // A text inside its cell needs no clip of its own: each clip makes the PDF page restate the
    // whole clip stack around the text.
    const bool inside = clip.contains(need);
    if (!inside) {
        p.save();
        p.setClipRect(clip, Qt::IntersectClip);
    }
    for (const auto &line : qAsConst(lines)) {
        p.drawText(line.first, line.second);
        if (secondPass > 0)
            p.drawText(line.first + QPointF(secondPass, 0), line.second);
    }
    if (!inside)
        p.restore();
    // Paper carries the screen's mark where it cuts a text, so a page shows that lines are
    // missing; "###" says so of itself.
    if (!fit.whole && ((m_screen && !m_paperVerdicts) || (!m_screen && !fit.hashed)))
        paintCutMark(p, clip);
}

void CellPainter::paintCutMark(QPainter &p, const QRectF &clip)
{
    // A cell too narrow or too low for the whole mark carries a smaller one: a cut text is never
    // left unmarked.
    const double Side = std::min({6 * (m_screen ? 1 : sheetPixel()), clip.width() / 2, clip.height()});
    if (Side <= 0)
        return;
    const QPointF corner = clip.bottomRight();
    const QPointF mark[3] = {corner, corner - QPointF(Side, 0), corner - QPointF(0, Side)};
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd0, 0x30, 0x30));
    p.drawPolygon(mark, 3);
    p.restore();
}
