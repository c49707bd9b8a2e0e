#include "CellBiffStyles.h"

#include "CellBiffStream.h"
#include "CellWorkbook.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 FontId = 0x0031, FormatId = 0x041E, XfId = 0x00E0, StyleId = 0x0293, PaletteId = 0x0092;
constexpr int FirstCellXf = 16; // 15 style formats, then the default cell format
constexpr int FirstCustomFormat = 164;
constexpr int PaletteSlots = 56;
constexpr int AutoColor = 0x7FFF;
// Column widths are counted in digits of the first font (digitPx).
const char *const BaseFont = "Arial";
constexpr int BaseFontTwips = 240;

bool isCjk(const QString &name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
}

// cjk: the family the document names is a Chinese one (the file may name its substitute).
QByteArray fontBody(const QString &name, int twips, bool bold, bool italic, bool underline, bool cjk)
{
    CellBiffRecord r;
    r.u16(twips).u16(italic ? 0x02 : 0).u16(AutoColor).u16(bold ? 700 : 400).u16(0);
    r.u8(underline ? 1 : 0).u8(0).u8(cjk ? 134 : 0).u8(0); // 134: the Chinese character set
    r.shortString(name.left(255));
    return r.bytes();
}

// Our line styles to the format's: thin, medium, thick and the dashed and dotted families.
int borderStyle(int style)
{
    switch (style) {
    case 0:
    case 1: return 0;
    case 3: return 2;
    case 4: return 5;
    case 5:
    case 6: return 3;
    case 7: return 9;
    case 8: return 11;
    case 9: return 8;
    case 10: return 4;
    case 11: return 10;
    case 12: return 12;
    default: return 1;
    }
}

QByteArray styleXf(bool first)
{
    CellBiffRecord r;
    r.u16(0).u16(0).u16(0xFFF5); // locked, a style, no parent
    r.u8(0x20).u8(0).u8(0).u8(first ? 0 : 0xF4);
    r.u32(0).u32(0).u16(64 | (65 << 7));
    return r.bytes();
}

} // namespace

CellBiffStyles::CellBiffStyles(const CellWorkbook &book, bool fills)
    : m_book(book)
    , m_fills(fills)
{
    m_colors.append(0x000000);
    const QByteArray base = fontBody(baseFamily(), BaseFontTwips, false, false, false, false);
    for (int k = 0; k < 4; ++k)
        m_fonts.append(base); // the format's first four fonts; index 4 is never used
    CellSheet empty;
    empty.resize(1, 1);
    m_plain = cellFormat(empty, 1, 1, QString(), Fit());
}

QString CellBiffStyles::printedFamily(const QString &family)
{
    // A family this machine lacks prints with what the program takes for it (宋体 with the
    // substitute registered for it, Arial with the system's match). Named in the file, a reader
    // lays the cells out with the very widths our print has; under the missing name it takes a
    // wider substitute of its own and shrinks whole values below the least size. Where the family
    // is installed, the file keeps its name.
    if (family.isEmpty() || QFontDatabase().hasFamily(family))
        return family;
    // Without the foundry the toolkit may add to a family that several foundries make.
    QString printed = QFontInfo(QFont(family)).family();
    const int foundry = printed.indexOf(QLatin1String(" ["));
    if (foundry > 0 && printed.endsWith(QLatin1Char(']')))
        printed.truncate(foundry);
    return printed.isEmpty() ? family : printed;
}

QString CellBiffStyles::baseFamily()
{
    static const QString family = printedFamily(QString::fromLatin1(BaseFont));
    return family;
}

double CellBiffStyles::digitPx()
{
    // Arial's digits are 9 px wide on screen at 12 pt, and readers that measure them unrounded
    // find 8.9 px. Another family's are measured, rounded up: columns never come out wider than
    // ours, so a form that fits its page still does.
    static const double px = [] {
        if (baseFamily() == QLatin1String(BaseFont))
            return 9.0;
        QFont font(baseFamily());
        font.setPixelSize(BaseFontTwips / 15);
        return std::ceil(QFontMetricsF(font).horizontalAdvance(QLatin1Char('0')) * 10 + 1) / 10.0;
    }();
    return px;
}

int CellBiffStyles::font(int nameIndex, double size, int style)
{
    const int family = nameIndex < 0 ? m_book.defaultFont : nameIndex;
    const int twips = int(std::lround((size > 0 ? size : m_book.defaultFontSize) * 20));
    // Every cell asks: its font's record is made once per family, size and style.
    const quint64 asked
        = (quint64(quint32(family)) << 40) | (quint64(quint32(twips) & 0xFFFFFFu) << 16) | quint64(quint16(style & 14));
    const auto known = m_fontOf.constFind(asked);
    if (known != m_fontOf.constEnd())
        return *known;
    auto printed = m_printedNames.constFind(family);
    if (printed == m_printedNames.constEnd())
        printed = m_printedNames.insert(family, printedFamily(m_book.fonts.value(family)));
    const QString &name = *printed;
    const QByteArray body = fontBody(name.isEmpty() ? baseFamily() : name, std::max(20, std::min(twips, 409 * 20)),
        style & 2, style & 4, style & 8, isCjk(m_book.fonts.value(family)));
    auto it = m_fontIndex.constFind(body);
    if (it != m_fontIndex.constEnd())
        return *m_fontOf.insert(asked, *it);
    m_fonts.append(body);
    const int index = m_fonts.size(); // records after the fourth are numbered from 5
    m_fontIndex.insert(body, index);
    m_fontOf.insert(asked, index);
    return index;
}

int CellBiffStyles::color(int paletteIndex)
{
    if (paletteIndex < 0 || paletteIndex >= m_book.palette.size())
        return -1;
    auto it = m_colorIndex.constFind(paletteIndex);
    if (it != m_colorIndex.constEnd())
        return *it;
    const quint32 v = m_book.palette[paletteIndex]; // 0x00BBGGRR
    int slot = m_colors.indexOf(v & 0xFFFFFF);
    if (slot < 0 && m_colors.size() < PaletteSlots) {
        slot = m_colors.size();
        m_colors.append(v & 0xFFFFFF);
    } else if (slot < 0) {
        // The format has 56 colours; beyond them the nearest one stands in.
        qint64 best = -1;
        for (int k = 0; k < m_colors.size(); ++k) {
            qint64 d = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((v >> shift) & 0xFF), b = int((m_colors[k] >> shift) & 0xFF);
                d += qint64(a - b) * (a - b);
            }
            if (best < 0 || d < best) {
                best = d;
                slot = k;
            }
        }
    }
    m_colorIndex.insert(paletteIndex, slot + 8);
    return slot + 8;
}

int CellBiffStyles::numberFormat(const QString &code)
{
    // The format's own numbers for its built-in codes; others are written out.
    if (code.isEmpty())
        return 0;
    if (code == QLatin1String("0"))
        return 1;
    if (code == QLatin1String("0.00"))
        return 2;
    int k = m_formats.indexOf(code);
    if (k < 0) {
        k = m_formats.size();
        m_formats.append(code);
    }
    return FirstCustomFormat + k;
}

int CellBiffStyles::cellFormat(const CellSheet &s, int c, int r, const QString &numberCode, Fit fit)
{
    const CellFormat &f = s.cell(c, r).format;
    const int h = f.align & 7, v = f.align & 56;
    const int alc = h == 1 ? 1 : h == 4 ? 2 : h == 2 ? 3 : 0;
    const int alcV = fit.top || v == 8 ? 0 : v == 16 ? 2 : 1;
    const bool wrap = fit.wrap;
    const CellBorder edges[4] = {s.edge(CellSheet::Vertical, c, r), s.edge(CellSheet::Vertical, c + 1, r),
        s.edge(CellSheet::Horizontal, c, r), s.edge(CellSheet::Horizontal, c, r + 1)}; // left right top bottom
    int dg[4], icv[4];
    for (int k = 0; k < 4; ++k) {
        dg[k] = borderStyle(edges[k].style);
        icv[k] = dg[k] == 0 ? 0 : std::max(8, color(edges[k].color));
    }
    const int fill = m_fills ? color(f.backColor) : -1;

    CellBiffRecord x;
    x.u16(font(f.font, fit.points > 0 ? fit.points : f.fontSize, f.fontStyle))
        .u16(numberFormat(numberCode))
        .u16(0x0001); // locked, parent 0
    // Wrapping and shrinking exclude each other in the format: a wrapped text's row is made high
    // enough for its lines instead.
    x.u8(alc | (wrap ? 0x08 : 0) | (alcV << 4)).u8(0).u8(wrap || !fit.shrink ? 0 : 0x10).u8(0xFC);
    x.u32(quint32(dg[0] | (dg[1] << 4) | (dg[2] << 8) | (dg[3] << 12)) | (quint32(icv[0]) << 16)
        | (quint32(icv[1]) << 23));
    x.u32(quint32(icv[2] | (icv[3] << 7)) | (quint32(fill >= 0 ? 1 : 0) << 26));
    x.u16(fill >= 0 ? fill | (64 << 7) : 64 | (65 << 7));
    auto it = m_xfIndex.constFind(x.bytes());
    if (it != m_xfIndex.constEnd())
        return *it;
    const int index = FirstCellXf + m_xfs.size();
    m_xfs.append(x.bytes());
    m_xfIndex.insert(x.bytes(), index);
    return index;
}

void CellBiffStyles::write(CellBiffStream &out) const
{
    for (const QByteArray &body : m_fonts)
        out.write(FontId, CellBiffRecord().raw(body));
    for (int k = 0; k < m_formats.size(); ++k)
        out.write(FormatId, CellBiffRecord().u16(FirstCustomFormat + k).string(m_formats[k]));
    for (int k = 0; k < 15; ++k)
        out.write(XfId, CellBiffRecord().raw(styleXf(k == 0)));
    CellBiffRecord cellDefault;
    cellDefault.u16(0).u16(0).u16(0x0001).u8(0x20).u8(0).u8(0).u8(0).u32(0).u32(0).u16(64 | (65 << 7));
    out.write(XfId, cellDefault);
    for (const QByteArray &body : m_xfs)
        out.write(XfId, CellBiffRecord().raw(body));
    out.write(StyleId, CellBiffRecord().u16(0x8000).u8(0).u8(0xFF)); // "Normal" is style format 0
    CellBiffRecord palette;
    palette.u16(PaletteSlots);
    for (int k = 0; k < PaletteSlots; ++k) {
        const quint32 v = m_colors.value(k, 0xFFFFFF);
        palette.u8(v & 0xFF).u8((v >> 8) & 0xFF).u8((v >> 16) & 0xFF).u8(0);
    }
    out.write(PaletteId, palette);
}
