#include "CellPainter.h"

#include "CellPaint.h"
#include "CellPictureInk.h"
#include "CellVectorAppend.h"
#include "CellWorkbook.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QMap>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using cellvector::appendPart;

namespace {

// A check cell's box, in one-pixel lines.
constexpr int CheckBoxSide = 13;

} // namespace

void CellGrid::findBlocks(const CellSheet &s)
{
    blocks.fill(-1, cols.size() * rows.size());
    if (cols.isEmpty() || rows.isEmpty())
        return;
    const int firstCol = cols.first().index, lastCol = cols.last().index;
    const int firstRow = rows.first().index, lastRow = rows.last().index;
    const CellRange shown {firstCol, firstRow, lastCol, lastRow};
    QVector<int> colSlot(lastCol - firstCol + 1, -1), rowSlot(lastRow - firstRow + 1, -1);
    for (int k = 0; k < cols.size(); ++k)
        colSlot[cols[k].index - firstCol] = k;
    for (int k = 0; k < rows.size(); ++k)
        rowSlot[rows[k].index - firstRow] = k;
    near.resize(0);
    const CellRange around {firstCol - 1, firstRow - 1, lastCol + 1, lastRow + 1};
    for (int m = 0; m < s.merges.size(); ++m) {
        const CellRange &b = s.merges[m];
        if (b.intersects(around))
            near.append(m);
        if (!b.intersects(shown))
            continue;
        for (int r = std::max(b.r1, firstRow); r <= std::min(b.r2, lastRow); ++r) {
            for (int c = std::max(b.c1, firstCol); c <= std::min(b.c2, lastCol); ++c) {
                const int cs = colSlot[c - firstCol], rs = rowSlot[r - firstRow];
                if (cs >= 0 && rs >= 0)
                    blocks[rs * cols.size() + cs] = m;
            }
        }
    }
}

int CellGrid::blockAt(const CellSheet &s, int cs, int rs, int c, int r) const
{
    if (cs >= 0 && cs < cols.size() && rs >= 0 && rs < rows.size())
        return blocks[rs * cols.size() + cs];
    if (!s.isCell(c, r))
        return -1;
    // The cells next to the grid are asked for most: the blocks that reach them are at hand.
    if (!cols.isEmpty() && !rows.isEmpty() && c >= cols.first().index - 1 && c <= cols.last().index + 1
        && r >= rows.first().index - 1 && r <= rows.last().index + 1) {
        for (const int m : near) {
            if (s.merges[m].contains(c, r))
                return m;
        }
        return -1;
    }
    return s.mergeAt(c, r);
}

CellPainter::CellPainter(const CellWorkbook &book, Target target)
    : m_book(book)
    , m_screen(target == Screen)
{
}

void CellPainter::setMono(bool mono)
{
    if (mono != m_mono) {
        m_pictures.clear();
        m_floatPictures.clear();
        forgetShownPictures();
    }
    m_mono = mono;
}

double CellPainter::sheetPixel() const
{
    // Screen painters draw in device pixels at 96 DPI, paper ones in tenths of a millimetre.
    return m_screen ? m_scale : m_scale * 254.0 / 96.0;
}

const CellPainter::Font &CellPainter::font(int index, double points, int style, const QPaintDevice *device)
{
    const int dpi = device ? device->logicalDpiY() : 96;
    const quint64 key = (quint64(index) << 48) | (quint64(style & 14) << 40) | (quint64(dpi & 0x3ff) << 30)
        | quint64(points * 1000 + 0.5);
    auto it = m_fonts.constFind(key);
    if (it != m_fonts.constEnd())
        return *it;
    QFont f(m_book.fonts.value(index));
    // Sizes are points at a fixed 96 DPI on screen, whatever the device says; on paper the painter
    // draws in tenths of a millimetre, 254 to the inch.
    f.setPointSizeF(std::max(0.1, drawnPoints(points) * (m_screen ? 96.0 : 254.0) / (dpi > 0 ? dpi : 96)));
    f.setBold(style & 2);
    f.setItalic(style & 4);
    f.setUnderline(style & 8);
    return keepFont(key, f, device);
}

// The toolkit draws a font at a whole number of the painter's units. On paper a unit is a tenth
// of a millimetre, so 6 pt (21.17 units) would print at 21, 5.95 pt: a size at the floor is
// raised to the next whole unit instead, and never printed under it.
double CellPainter::drawnPoints(double points) const
{
    if (m_screen)
        return points;
    constexpr double UnitsPerPoint = 254.0 / 72.0;
    const double floorUnits = std::ceil(m_floor * UnitsPerPoint - 1e-6);
    const double units = points * UnitsPerPoint;
    if (units >= m_floor * UnitsPerPoint - 1e-6 && std::round(units) < floorUnits)
        return floorUnits / UnitsPerPoint;
    return points;
}

const CellPainter::Font &CellPainter::keepFont(quint64 key, const QFont &font, const QPaintDevice *device)
{
    Font entry;
    entry.key = key;
    entry.font = font;
    entry.height = QFontMetrics(font, device).height();
    if (m_screen)
        useOwnGlyphs(entry, device);
    else if (font.bold()) {
        // As the PDF engine makes a bold up: the same glyphs again, shifted by half a line width.
        const QFontInfo face(font);
        if (!QFontDatabase().bold(face.family(), face.styleName()))
            entry.madeUpBold = QFontMetricsF(font, device).lineWidth() / 2;
    }
    if (m_fonts.size() > 256)
        clearFonts();
    return *m_fonts.insert(key, entry);
}

const CellPainter::Font &CellPainter::cellFont(const CellFormat &f, const QPaintDevice *device)
{
    const int index = f.font < 0 || f.font >= m_book.fonts.size() ? m_book.defaultFont : f.font;
    return font(index, (f.fontSize > 0 ? f.fontSize : m_book.defaultFontSize) * m_scale, f.fontStyle, device);
}

void CellPainter::paintLabel(QPainter &p, const QRect &box, const QString &text, const QFont &labelFont)
{
    // Kept beside the table's fonts under an index no table reaches, one entry per font; the
    // view asks with the same font for every label.
    const int dpi = p.device() ? p.device()->logicalDpiY() : 0;
    if (labelFont != m_labelFont || dpi != m_labelDpi) {
        m_labelFont = labelFont;
        m_labelDpi = dpi;
        m_labelKey = (quint64(0xffff) << 48) | (quint64(qHash(labelFont.key())) << 8) | quint64(dpi & 0xff);
        const QFontMetricsF metrics(labelFont, p.device());
        m_labelHeight = metrics.ascent() + metrics.descent();
    }
    auto it = m_fonts.constFind(m_labelKey);
    const Font &entry = it != m_fonts.constEnd() ? *it : keepFont(m_labelKey, labelFont, p.device());
    const LaidText &laid = laidOutText(entry, text, p);
    const double height = m_labelHeight;
    const QPointF at(box.x() + (box.width() - laid.width) / 2, box.y() + (box.height() - height) / 2);
    // Placed as the painter places it, and cut at the box where it does not fit, as it cuts it.
    const bool fits = QRectF(box).contains(QRectF(at, QSizeF(laid.width, height)));
    laid.drawIn(p, at, entry.font, box, fits);
}

CellPainter::~CellPainter()
{
    clearFonts();
}

void CellPainter::clearFonts()
{
    m_fonts.clear();
    m_texts.clear();
    m_oldTexts.clear();
    keepGlyphStore(std::move(m_glyphStore));
    keepGlyphStore(std::move(m_spareGlyphStore));
    m_glyphStore.reset();
    m_spareGlyphStore.reset();
}

const QImage &CellPainter::picture(int index)
{
    static const QImage none;
    const QVector<CellPicture> &pictures = m_book.pictures;
    if (index < 0 || index >= pictures.size())
        return none;
    CachedPicture &c = m_pictures[index];
    const QByteArray &bytes = pictures[index].bytes;
    // Snapshots share their bytes, so an unchanged picture keeps its data pointer.
    if (c.bytes.constData() == bytes.constData() && c.bytes.size() == bytes.size())
        return c.image;
    c.bytes = bytes;
    c.image = QImage();
    c.image.loadFromData(bytes);
    if (m_mono && !c.image.isNull()) {
        // Grey, keeping transparency: a stamp must not print on a black square.
        c.image = c.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < c.image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(c.image.scanLine(y));
            for (int x = 0; x < c.image.width(); ++x) {
                const int g = qGray(line[x]);
                line[x] = qRgba(g, g, g, qAlpha(line[x]));
            }
        }
    }
    return c.image;
}

const QImage &CellPainter::floatPicture(int index)
{
    static const QImage none;
    const QImage &source = picture(index);
    if (source.isNull())
        return none;
    const QByteArray &bytes = m_pictures[index].bytes;
    CachedPicture &c = m_floatPictures[index];
    if (c.bytes.constData() == bytes.constData() && c.bytes.size() == bytes.size())
        return c.image;
    c.bytes = bytes;
    c.image = cellPictureInk(source);
    return c.image;
}

// The picture averaged down to size (no larger than it either way): every pixel of the picture
// goes to exactly one pixel of the result, which is the mean of its box (premultiplied, so a
// transparent pixel adds no colour). No line falls between pixels, and the picture is read once:
// a screen of pictures costs about what drawing them scaled did. A larger size, or boxes too
// large for the sums below, is smoothed by Qt.
static QImage averagedPicture(const QImage &picture, const QSize &size)
{
    const int sw = picture.width(), sh = picture.height(), w = size.width(), h = size.height();
    // Two channels a word, 16 bits each, hold the sums of up to 257 pixels.
    if (w > sw || h > sh || qint64(sw / w + 1) * (sh / h + 1) > 257)
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // 1 << 24 over each box size, rounded: a multiplication instead of a division.
    static const std::vector<quint64> inverse = [] {
        std::vector<quint64> v(258, 0);
        for (quint64 n = 1; n < v.size(); ++n)
            v[n] = ((quint64(1) << 24) + n / 2) / n;
        return v;
    }();
    QVarLengthArray<int, 512> edge(w + 1); // the first picture column of each column of the result
    for (int x = 0; x <= w; ++x)
        edge[x] = int(qint64(x) * sw / w);
    QVarLengthArray<quint32, 512> low(w), high(w); // blue and red, green and alpha
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0, top = 0; y < h; ++y) {
        const int bottom = int(qint64(y + 1) * sh / h);
        std::fill(low.begin(), low.end(), 0);
        std::fill(high.begin(), high.end(), 0);
        for (int sy = top; sy < bottom; ++sy) {
            const auto *line = reinterpret_cast<const quint32 *>(source.constScanLine(sy));
            for (int x = 0; x < w; ++x) {
                const quint32 *p = line + edge[x];
                const int n = edge[x + 1] - edge[x];
                // Boxes of one to three columns, the usual shrinking, without a loop.
                quint32 l = p[0] & 0x00ff00ff, u = (p[0] >> 8) & 0x00ff00ff;
                if (n >= 2) {
                    l += p[1] & 0x00ff00ff;
                    u += (p[1] >> 8) & 0x00ff00ff;
                }
                if (n >= 3) {
                    l += p[2] & 0x00ff00ff;
                    u += (p[2] >> 8) & 0x00ff00ff;
                }
                for (int k = 3; k < n; ++k) {
                    l += p[k] & 0x00ff00ff;
                    u += (p[k] >> 8) & 0x00ff00ff;
                }
                low[x] += l;
                high[x] += u;
            }
        }
        auto *line = reinterpret_cast<quint32 *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint64 k = inverse[(edge[x + 1] - edge[x]) * (bottom - top)];
            const auto mean = [k](quint32 sum) { return quint32(((sum & 0xffff) * k + (1 << 23)) >> 24); };
            line[x] = (mean(high[x] >> 16) << 24) | (mean(low[x] >> 16) << 16) | (mean(high[x]) << 8) | mean(low[x]);
        }
        top = bottom;
    }
    return out;
}

// A kept picture's share of the budget; its record counts too, so tiny pictures stay bounded.
static qint64 shownCost(const QImage &image)
{
    return image.sizeInBytes() + 256;
}

const QImage &CellPainter::shownPicture(int index, const QSize &size)
{
    const QImage &source = picture(index);
    if (source.isNull() || source.size() == size || size.isEmpty())
        return source;
    const QByteArray &bytes = m_pictures[index].bytes;
    const quint64 key
        = (quint64(quint32(index)) << 32) | (quint64(size.width() & 0xffff) << 16) | quint64(size.height() & 0xffff);
    auto found = m_shownPictures.find(key);
    if (found != m_shownPictures.end()) {
        const auto entry = *found;
        m_shownOrder.splice(m_shownOrder.begin(), m_shownOrder, entry);
        if (entry->bytes.constData() == bytes.constData() && entry->bytes.size() == bytes.size())
            return entry->image;
        m_shownBytes -= shownCost(entry->image);
    } else {
        m_shownOrder.push_front(ShownPicture {key, {}, {}});
        m_shownPictures.insert(key, m_shownOrder.begin());
    }
    ShownPicture &shown = m_shownOrder.front();
    shown.bytes = bytes;
    // Nearest-pixel scaling would drop whole rows and columns: a one-pixel line drawn into the
    // cell would vanish where paper prints it.
    shown.image = averagedPicture(source, size);
    ++m_pictureScalings;
    m_shownBytes += shownCost(shown.image);
    // The one just made stays, however large: the caller draws it.
    while (m_shownBytes > m_shownBudget && m_shownOrder.size() > 1) {
        const ShownPicture &last = m_shownOrder.back();
        m_shownBytes -= shownCost(last.image);
        m_shownPictures.remove(last.key);
        m_shownOrder.pop_back();
    }
    return shown.image;
}

qint64 CellPainter::shownPictureBytes() const
{
    qint64 bytes = 0;
    for (const ShownPicture &shown : m_shownOrder)
        bytes += shown.image.sizeInBytes();
    return bytes;
}

void CellPainter::forgetShownPictures()
{
    m_shownPictures.clear();
    m_shownOrder.clear();
    m_shownBytes = 0;
}

bool CellPainter::printHidden(const CellSheet &s, int c, int r, int block) const
{
    if (m_screen || !s.isCell(c, r))
        return false;
    return block >= 0 ? s.cell(s.merges[block].c1, s.merges[block].r1).printHide : s.cell(c, r).printHide;
}

void CellPainter::paintCells(
    QPainter &p, const CellSheet &s, const CellGrid &grid, const std::function<QRectF(const CellRange &)> &blockRect)
{
    if (grid.cols.isEmpty() || grid.rows.isEmpty())
        return;
    const int nc = grid.cols.size();
    m_collectClipped = m_screen;
    if (m_screen && p.device()) {
        const qint64 device = qint64(p.device()->width()) * p.device()->height() * 4;
        m_shownBudget = std::max(ShownPictureBytes, 3 * device);
    }
    QVector<double> slack(nc, 0.0);
    if (!m_screen) {
        for (int cs = 0; cs < nc; ++cs)
            slack[cs] = valueSlack(s, grid.cols[cs].index, grid.cols[cs].index) * m_scale;
    }
    for (int rs = 0; rs < grid.rows.size(); ++rs) {
        const CellLine &r = grid.rows[rs];
        for (int cs = 0; cs < nc; ++cs) {
            if (grid.blocks[rs * nc + cs] >= 0)
                continue;
            const CellLine &c = grid.cols[cs];
            m_cellKey = cellKey(c.index, r.index);
            m_valueSlack = slack[cs];
            paintCell(p, QRectF(c.pos, r.pos, c.size, r.size), s.cell(c.index, r.index));
        }
    }
    m_valueSlack = 0;
    if (m_collectClipped) {
        m_collectClipped = false;
        p.setPen(Qt::black);
        drawGlyphBatches(p, m_glyphBatches);
        paintClippedTexts(p, grid.rows.first().pos, grid.rows.last().pos + grid.rows.last().size);
    }
    // A block cut by the grid's edge or a page break is drawn whole and clipped by the painter.
    const CellRange shown {
        grid.cols.first().index, grid.rows.first().index, grid.cols.last().index, grid.rows.last().index};
    for (const CellRange &b : s.merges) {
        if (!b.intersects(shown))
            continue;
        const QRectF rect = blockRect(b);
        if (m_screen)
            p.fillRect(rect.adjusted(0, 0, -1, -1), Qt::white); // no view grid inside a block
        m_cellKey = cellKey(b.c1, b.r1);
        m_valueSlack = m_screen ? 0 : valueSlack(s, b.c1, b.c2) * m_scale;
        paintCell(p, rect, s.cell(b.c1, b.r1));
    }
    m_valueSlack = 0;
}

void CellPainter::paintCell(QPainter &p, const QRectF &full, const Cell &cell)
{
    if (!m_screen && cell.printHide)
        return;
    const CellFormat &f = cell.format;
    const double line = m_screen ? 1 : sheetPixel();
    // On screen the grid takes the last pixel row and column; nothing else is drawn there.
    const QRectF clip = m_screen ? full.adjusted(0, 0, -1, -1) : full;
    // Order: fill, picture, text; borders come after all cells. The text lies over the picture
    // with no ground of its own, on paper as on screen: a line drawn through a value (a
    // deletion line) runs through its digits, and a mark's lines pass under them, which leaves
    // the digits whole.
    if (!m_mono && f.backColor >= 0 && f.backColor < m_book.palette.size())
        p.fillRect(full, cellColor(m_book.palette[f.backColor]));
    // The painter's own copy, which stays put while the cell paints: no image made per cell.
    const QImage *mark = cell.picture >= 0 ? &picture(cell.picture) : nullptr;
    if (mark && !mark->isNull()) {
        const QRectF box = clip.adjusted(line, line, 0, 0);
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
        const QRectF at = pictureRect(box, mark->size(), cell);
        if (m_screen)
            p.drawImage(at.topLeft(), shownPicture(cell.picture, at.size().toSize()));
        else
            p.drawImage(at, *mark);
        p.restore();
    }
    if (cell.type == 4) {
        paintCheckBox(p, full, cell);
        return;
    }
    if (cell.contentHidden || cell.text.isEmpty())
        return;
    const Font &font = cellFont(f, p.device());
    // On screen, paper's verdict on the cell where it is known: a value paper prints as "###"
    // shows so, a text paper prints whole is never cut short of it, and the cells paper cuts
    // carry the mark.
    const PaperText paper
        = m_screen && m_paperVerdicts ? m_paperVerdicts->value(m_cellKey) : PaperText {-1, 0, {}, 0, 0, {}};
    const int verdict = paper.verdict;
    const QString text = verdict == PrintsHashed ? QStringLiteral("###") : cellDisplayText(cell.text);
    // A text paper prints whole shows at a legible size where it fits so, else cut at its edge
    // (paper shows the rest); a value is never cut: it shrinks.
    m_cellFloor = verdict < 0 ? 0 : m_floor * m_scale;
    m_neverHash = verdict == PrintsWhole;
    // At the size paper prints it, where that reads well at the zoom.
    const double paperSize = verdict == PrintsHashed ? 0 : paper.points * m_scale;
    const double ownSize = (f.fontSize > 0 ? f.fontSize : m_book.defaultFontSize) * m_scale;
    m_cellOwn = m_fitTexts && paperSize >= LegibleScreenPoints && std::abs(paperSize - ownSize) > 0.01 ? paperSize : 0;
    m_textPoints = startPoints(f);
    m_lastLines.clear();
    // Lines laid out before the text was edited wait for the next layout: the text fits itself.
    if (!paper.lines.isEmpty() && m_fitTexts && paper.text == cell.text)
        paintPaperLines(p, clip, cell, paper);
    else
        paintText(p, clip, cell, text, font);
    m_cellOwn = 0;
    if (m_shownSizes)
        m_shownSizes->insert(m_cellKey, m_textPoints);
    if (m_drawnLines)
        m_drawnLines->insert(m_cellKey, m_lastLines);
    if (verdict == PrintsCut || verdict == PrintsHashed)
        paintCutMark(p, clip);
}

void CellPainter::paintText(QPainter &p, const QRectF &clip, const Cell &cell, const QString &text, const Font &font)
{
    const CellFormat &f = cell.format;
    const Qt::Alignment align = cellTextAlignment(cell);
    const QRectF box = textBox(clip);
    const bool wrap = f.textStyle == 2;
    // A screen line sets the pen only where it draws at once: most are gathered and drawn later.
    // A line that fits its cell is drawn so, and one that fits at a smaller size is drawn so at
    // that size, as paper shrinks it first; any other text is fitted as paper fits it.
    if (m_screen && !text.contains(QLatin1Char('\n'))) {
        const int index = f.font < 0 || f.font >= m_book.fonts.size() ? m_book.defaultFont : f.font;
        const Font &start = m_cellOwn > 0 ? this->font(index, m_cellOwn, f.fontStyle, p.device()) : font;
        if ((!wrap || m_fitTexts) && paintLine(p, clip, box, align, text, start))
            return;
        if (m_fitTexts && !wrap && paintShrunkLine(p, clip, box, align, text, f, start))
            return;
    }
    if (m_fitTexts) {
        p.setPen(Qt::black);
        paintFittedText(p, clip, box, align, wrap, text, f);
        return;
    }
    p.setPen(Qt::black);
    p.setFont(font.font);
    int flags = int(align);
    if (wrap)
        flags |= Qt::TextWordWrap | Qt::TextWrapAnywhere;
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    p.drawText(box, flags, text);
    p.restore();
}

// Screen only: a line too wide for its cell at its own size, drawn at the largest size (in the
// fitting's steps, down to the floor) at which it fits, with the laid-out texts and glyph runs of
// any other line: scrolling brings in such cells by the hundred. false when no size does.
bool CellPainter::paintShrunkLine(QPainter &p, const QRectF &clip, const QRectF &box, Qt::Alignment align,
    const QString &text, const CellFormat &f, const Font &own)
{
    constexpr double Step = 0.5;
    const double floor = textFloor();
    const double points = startPoints(f);
    const double width = laidOutText(own, text, p).width;
    if (width <= 0 || points <= floor)
        return false;
    // Advances grow with the size: the size that fits is found in a step or two from the ratio.
    const double target = points * (box.width() - 1) / width;
    double size = points - std::ceil((points - target) / Step - 1e-9) * Step;
    const int index = f.font < 0 || f.font >= m_book.fonts.size() ? m_book.defaultFont : f.font;
    for (int tries = 0; tries < 3 && size >= floor - 1e-9; ++tries, size -= Step) {
        if (paintLine(p, clip, box, align, text, font(index, size, f.fontStyle, p.device()))) {
            m_textPoints = size;
            return true;
        }
    }
    return false;
}

// Screen only: one line laid out once, placed by its size, clipped only when it does not fit.
bool CellPainter::paintLine(
    QPainter &p, const QRectF &clipF, const QRectF &boxF, Qt::Alignment align, const QString &text, const Font &font)
{
    if (!m_screen)
        return false;
    const QRect rect = clipF.toRect(), box = boxF.toRect();
    const LaidText &laid = laidOutText(font, text, p);
    const int width = int(laid.width + 0.5);
    const int x = align & Qt::AlignRight ? box.right() + 1 - width
        : align & Qt::AlignHCenter       ? box.left() + (box.width() - width) / 2
                                         : box.left();
    const int y = align & Qt::AlignTop ? box.top()
        : align & Qt::AlignBottom      ? box.bottom() + 1 - font.height
                                       : box.top() + (box.height() - font.height) / 2;
    const bool fits = width <= box.width() && font.height <= rect.height();
    if (!fits && m_fitTexts)
        return false;
    if (m_drawnLines)
        m_lastLines = QStringList {text};
    if (!fits && m_collectClipped && y >= rect.top() && y + font.height <= rect.bottom() + 1) {
        ClipGroup &group = clipGroup(rect.left(), rect.right());
        if (laid.shaped())
            group.shaped.append({QPoint(x, y), laid, font.font});
        else
            batchGlyphs(group.batches, laid, QPointF(x, y), rect.left(), rect.right());
        return true;
    }
    if (fits && m_collectClipped && y >= rect.top() && y + font.height <= rect.bottom() + 1 && !laid.shaped()) {
        batchGlyphs(m_glyphBatches, laid, QPointF(x, y));
        return true;
    }
    laid.drawIn(p, QPointF(x, y), font.font, rect, fits);
    return true;
}

void CellPainter::batchGlyphs(
    QVector<GlyphBatch> &batches, const LaidText &text, const QPointF &topLeft, int left, int right)
{
    const bool bounded = left != std::numeric_limits<int>::min() || right != std::numeric_limits<int>::max();
    for (const CellGlyphSpan &span : text.run) {
        if (!span.count)
            continue;
        const QRawFont &font = *span.font;
        auto batch
            = std::find_if(batches.begin(), batches.end(), [&font](const GlyphBatch &b) { return b.font == font; });
        if (batch == batches.end())
            batch = batches.insert(batches.end(), GlyphBatch {font, {}, {}});
        // Placed as drawing the run at topLeft would place them.
        const QPointF *at = text.store->positions.constData() + span.start;
        if (!bounded) {
            appendPart(batch->glyphs, text.store->glyphs, span.start, span.count);
            for (int k = 0; k < span.count; ++k)
                batch->positions.append(topLeft + at[k]);
            continue;
        }
        // No glyph reaches two ems beyond where it is placed: those farther out would leave no
        // pixel inside the bounds, and are not drawn at all.
        const quint32 *glyphs = text.store->glyphs.constData() + span.start;
        const double reach = 2 * font.pixelSize() + 2;
        for (int k = 0; k < span.count; ++k) {
            const QPointF pos = topLeft + at[k];
            if (pos.x() < left - reach || pos.x() > right + reach)
                continue;
            batch->glyphs.append(glyphs[k]);
            batch->positions.append(pos);
        }
    }
}

void CellPainter::drawGlyphBatches(QPainter &p, QVector<GlyphBatch> &batches)
{
    // Fonts this paint did not use are let go.
    batches.erase(
        std::remove_if(batches.begin(), batches.end(), [](const GlyphBatch &b) { return b.glyphs.isEmpty(); }),
        batches.end());
    for (GlyphBatch &batch : batches) {
        QGlyphRun run;
        run.setRawFont(batch.font);
        run.setGlyphIndexes(batch.glyphs);
        run.setPositions(batch.positions);
        p.drawGlyphRun(QPointF(0, 0), run);
        // Kept with their capacity for the next paint.
        batch.glyphs.resize(0);
        batch.positions.resize(0);
    }
}

CellPainter::ClipGroup &CellPainter::clipGroup(int left, int right)
{
    // Cells come row by row, so the group wanted is most often the last one or the one after it.
    const int n = m_clipGroups.size();
    for (int k = 0; k < n; ++k) {
        const int i = (m_lastClipGroup + k) % n;
        if (m_clipGroups[i].left == left && m_clipGroups[i].right == right) {
            m_lastClipGroup = i;
            return m_clipGroups[i];
        }
    }
    m_lastClipGroup = n;
    m_clipGroups.append(ClipGroup());
    m_clipGroups.last().left = left;
    m_clipGroups.last().right = right;
    return m_clipGroups.last();
}

// Each clip change makes the raster engine rebuild its clip data for the whole device height, so
// texts wider than their cell are drawn after all cells, one clip per column, in one glyph run
// per font: a cell's text stays inside its own rectangle and no other cell paints there, so the
// picture is the same.
void CellPainter::paintClippedTexts(QPainter &p, double top, double bottom)
{
    // Columns this paint did not use are let go.
    m_clipGroups.erase(std::remove_if(m_clipGroups.begin(), m_clipGroups.end(),
                           [](const ClipGroup &g) {
                               return g.shaped.isEmpty()
                                   && std::all_of(g.batches.cbegin(), g.batches.cend(),
                                       [](const GlyphBatch &b) { return b.glyphs.isEmpty(); });
                           }),
        m_clipGroups.end());
    std::sort(m_clipGroups.begin(), m_clipGroups.end(),
        [](const ClipGroup &a, const ClipGroup &b) { return a.left != b.left ? a.left < b.left : a.right < b.right; });
    m_lastClipGroup = 0;
    for (ClipGroup &group : m_clipGroups) {
        const QRect clip(QPoint(group.left, int(top)), QPoint(group.right, int(bottom)));
        p.save();
        p.setClipRect(clip, Qt::IntersectClip);
        p.setPen(Qt::black);
        drawGlyphBatches(p, group.batches);
        for (const ClippedText &text : qAsConst(group.shaped)) {
            p.setFont(text.font);
            text.text.draw(p, text.at);
        }
        group.shaped.resize(0);
        p.restore();
    }
}

QRect CellPainter::checkBoxOnScreen(const QRect &cell)
{
    return QRect(
        cell.center().x() - CheckBoxSide / 2, cell.center().y() - CheckBoxSide / 2, CheckBoxSide, CheckBoxSide);
}

// A check cell shows its 0/1 value as a box: white with a grey frame on screen, a black frame
// over the cell's fill on paper.
void CellPainter::paintCheckBox(QPainter &p, const QRectF &full, const Cell &cell)
{
    const double line = m_screen ? 1 : sheetPixel(), side = CheckBoxSide * line;
    QRectF box;
    if (m_screen) {
        box = checkBoxOnScreen(full.toRect());
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.setBrush(Qt::white);
        p.drawRect(box.adjusted(0, 0, -1, -1)); // a one-pixel pen falls right of and below its path
    } else {
        box = QRectF(full.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        p.setPen(QPen(Qt::black, line));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
    }
    const double value = cell.hasNumber ? cell.number : cell.text.trimmed().toDouble();
    if (value != 0) {
        p.setPen(QPen(Qt::black, 2 * line));
        p.drawPolyline(QPolygonF({box.topLeft() + QPointF(3, 6) * line, box.topLeft() + QPointF(5, 9) * line,
            box.topLeft() + QPointF(10, 3) * line}));
    }
}

// Where a cell picture goes in its box: its natural size at the scale, fitted as the cell says and
// aligned; on screen in whole pixels.
QRectF CellPainter::pictureRect(const QRectF &box, const QSize &image, const Cell &cell) const
{
    const double unit = sheetPixel();
    QSizeF natural(image.width() * unit, image.height() * unit);
    if (m_screen)
        natural = QSizeF(
            std::max(1.0, std::floor(natural.width() + 0.5)), std::max(1.0, std::floor(natural.height() + 0.5)));
    auto scaled = [&](const QSizeF &size) {
        return m_screen ? QSizeF(size.toSize().scaled(box.size().toSize(), Qt::KeepAspectRatio))
                        : size.scaled(box.size(), Qt::KeepAspectRatio);
    };
    QSizeF size;
    switch (cell.pictureFit) {
    case 1: size = box.size(); break;
    case 3: size = scaled(natural); break;
    case 4: size = natural; break;
    default: size = natural.width() > box.width() || natural.height() > box.height() ? scaled(natural) : natural;
    }
    auto offset = [this](double room, double used, int align) {
        const double d = align == 2 ? (room - used) / 2 : align == 3 ? room - used : 0;
        return m_screen ? std::trunc(d) : d;
    };
    return QRectF(QPointF(box.left() + offset(box.width(), size.width(), cell.pictureHAlign),
                      box.top() + offset(box.height(), size.height(), cell.pictureVAlign)),
        size);
}

void CellPainter::paintBorders(QPainter &p, const CellSheet &s, const CellGrid &grid)
{
    const int nc = grid.cols.size(), nr = grid.rows.size();
    if (nc == 0 || nr == 0)
        return;
    // The edge between two cells lies on the line between them; on screen that is the first
    // cell's last pixel, where the grid is.
    const double inset = m_screen ? 1 : 0;
    // An edge inside a merged block, or beside a print-hidden cell, leaves no ink. The grid
    // knows each cell's block: a sheet has thousands of edges.
    auto skip = [&](int cs1, int rs1, int c1, int r1, int cs2, int rs2, int c2, int r2) {
        const int first = grid.blockAt(s, cs1, rs1, c1, r1), second = grid.blockAt(s, cs2, rs2, c2, r2);
        if (printHidden(s, c1, r1, first) || printHidden(s, c2, r2, second))
            return true;
        return second >= 0 && second == first;
    };
    // Lines are collected per direction, style and colour and drawn in one go each; horizontal
    // edges go over vertical ones, so where two meet the picture is the same on every paint.
    // The batches keep their room from paint to paint: a full view has thousands of edges.
    QMap<quint64, QVector<QLineF>> &batches = m_borderBatches;
    if (batches.size() > 64)
        batches.clear();
    for (QVector<QLineF> &lines : batches)
        lines.resize(0);
    auto draw = [&](const CellBorder &b, const QLineF &line) {
        batches[(quint64(line.dy() == 0) << 48) | (quint64(quint32(b.style) & 0xffff) << 32) | quint32(b.color)].append(
            line);
    };
    const CellLine &lastCol = grid.cols.last(), &lastRow = grid.rows.last();
    // Column by column, so each batch's vertical edges come in the order they join up in.
    for (int cs = 0; cs <= nc; ++cs) {
        const int c = cs < nc ? grid.cols[cs].index : lastCol.index + 1;
        const double x = (cs < nc ? grid.cols[cs].pos : lastCol.pos + lastCol.size) - inset;
        for (int rs = 0; rs < nr; ++rs) {
            const CellLine &r = grid.rows[rs];
            const CellBorder b = s.edge(CellSheet::Vertical, c, r.index);
            if (b.style < 2 || skip(cs - 1, rs, cs > 0 ? grid.cols[cs - 1].index : c - 1, r.index, cs, rs, c, r.index))
                continue;
            draw(b, QLineF(x, r.pos - inset, x, r.pos + r.size - inset));
        }
    }
    for (int rs = 0; rs <= nr; ++rs) {
        const int r = rs < nr ? grid.rows[rs].index : lastRow.index + 1;
        const double y = (rs < nr ? grid.rows[rs].pos : lastRow.pos + lastRow.size) - inset;
        for (int cs = 0; cs < nc; ++cs) {
            const CellLine &c = grid.cols[cs];
            const CellBorder b = s.edge(CellSheet::Horizontal, c.index, r);
            if (b.style < 2 || skip(cs, rs - 1, c.index, rs > 0 ? grid.rows[rs - 1].index : r - 1, cs, rs, c.index, r))
                continue;
            draw(b, QLineF(c.pos - inset, y, c.pos + c.size - inset, y));
        }
    }
    const QVector<quint32> &palette = m_book.palette;
    const double width = m_screen ? 1 : sheetPixel();
    for (auto it = batches.begin(); it != batches.end(); ++it) {
        if (it.value().isEmpty())
            continue;
        const int style = int((it.key() >> 32) & 0xffff), color = int(qint32(quint32(it.key())));
        const QColor c = m_mono || color < 0 || color >= palette.size() ? QColor(Qt::black) : cellColor(palette[color]);
        if (style == 2 && m_screen) {
            // Thin solid edges as one-pixel fills, as the grid: the same pixels, far cheaper. On
            // screen they lie on whole pixels, so edges that continue one another are one fill.
            const bool horizontal = it.key() >> 48;
            QVector<QLineF> &lines = it.value();
            const auto before = [horizontal](const QLineF &a, const QLineF &b) {
                return horizontal ? std::make_pair(a.y1(), a.x1()) < std::make_pair(b.y1(), b.x1())
                                  : std::make_pair(a.x1(), a.y1()) < std::make_pair(b.x1(), b.y1());
            };
            // Collected in this order already, unless the grid's lines are not in sheet order.
            if (!std::is_sorted(lines.cbegin(), lines.cend(), before))
                std::sort(lines.begin(), lines.end(), before);
            for (int i = 0; i < lines.size();) {
                QLineF l = lines[i];
                for (++i; i < lines.size() && lines[i].p1() == l.p2(); ++i)
                    l.setP2(lines[i].p2());
                p.fillRect(QRectF(l.p1(), horizontal ? QSizeF(l.dx(), 1) : QSizeF(1, l.dy())), c);
            }
            continue;
        }
        QPen pen = cellBorderPen(style, c);
        if (!m_screen)
            pen.setWidthF(pen.widthF() * width);
        p.setPen(pen);
        p.drawLines(it.value());
    }
}
