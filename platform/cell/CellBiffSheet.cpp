#include "CellBiffSheet.h"

#include "CellBiffDrawing.h"
#include "CellBiffStream.h"
#include "CellBiffStyles.h"
#include "CellPaginator.h"
#include "CellPainter.h"
#include "CellPrintLayout.h"
#include "CellTextLines.h"
#include "CellTextMeasurer.h"
#include "CellValueReading.h"
#include "CellWorkbook.h"
#include "CellWrapKey.h"

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

namespace {

enum : quint16 {
    CalcMode = 0x000D,
    CalcCount = 0x000C,
    RefMode = 0x000F,
    Iteration = 0x0011,
    Delta = 0x0010,
    SaveRecalc = 0x005F,
    PrintHeaders = 0x002A,
    PrintGridlines = 0x002B,
    GridSet = 0x0082,
    Guts = 0x0080,
    DefaultRowHeight = 0x0225,
    WsBool = 0x0081,
    Header = 0x0014,
    Footer = 0x0015,
    HCenter = 0x0083,
    VCenter = 0x0084,
    LeftMargin = 0x0026,
    RightMargin = 0x0027,
    TopMargin = 0x0028,
    BottomMargin = 0x0029,
    Setup = 0x00A1,
    DefColWidth = 0x0055,
    ColInfo = 0x007D,
    Dimensions = 0x0200,
    Row = 0x0208,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Blank = 0x0201,
    Window2 = 0x023E,
    MergedCells = 0x00E5,
};

constexpr int RowsPerBlock = 32; // rows and their cells go in blocks, as readers expect
constexpr int MergesPerRecord = 1026;

int twips(int tenths)
{
    return int(std::lround(tenths * 1440.0 / 254.0));
}

double inches(int tenths)
{
    return std::max(0, tenths) / 254.0;
}

// What a cell shows, as the format stores it: a number with a format that shows it as its
// text does (fixed decimals, or a mantissa and exponent), or a text.
struct Value
{
    enum Kind { None, Text, Number } kind = None;
    QString text;
    double number = 0;
    QString format; // empty: the general format
    bool alone = false; // one value alone: a number, a date, a time or a code
};

// The number type the program gives cells whose digits are a code (serial numbers, dates).
constexpr int TextNumberType = 7;

// The shape of a number's text: an optional minus, digits, optionally a point with digits and an
// exponent with its sign ("-12.30", "1.5e+07"). Scanned by hand: every cell of an export asks.
struct NumberShape
{
    bool number = false;
    bool leadingZero = false; // more than one integer digit, the first a zero ("007")
    bool exponent = false;
    int decimals = 0;
    int digits = 0;
};

NumberShape numberShape(const QString &text)
{
    NumberShape shape;
    const QChar *at = text.constData(), *const end = at + text.size();
    const auto digits = [&] {
        const QChar *start = at;
        while (at != end && at->unicode() >= '0' && at->unicode() <= '9')
            ++at;
        return int(at - start);
    };
    if (at != end && *at == QLatin1Char('-'))
        ++at;
    const QChar *integer = at;
    const int whole = digits();
    if (whole == 0)
        return shape;
    shape.leadingZero = whole > 1 && *integer == QLatin1Char('0');
    shape.digits = whole;
    if (at != end && *at == QLatin1Char('.')) {
        ++at;
        shape.decimals = digits();
        if (shape.decimals == 0)
            return shape;
        shape.digits += shape.decimals;
    }
    if (at != end && (*at == QLatin1Char('e') || *at == QLatin1Char('E'))) {
        ++at;
        if (at == end || (*at != QLatin1Char('+') && *at != QLatin1Char('-')))
            return shape;
        ++at;
        if (digits() == 0)
            return shape;
        shape.exponent = true;
    }
    shape.number = at == end;
    return shape;
}

// The double plain digits spell ("-12.50"), read directly where all of them fit a double's
// mantissa: their integer and the power of ten are both exact, so their quotient is the correctly
// rounded value a full parse gives. Longer digits and exponents are left to the parse.
bool readShortDigits(const QString &text, const NumberShape &shape, double *value)
{
    if (!shape.number || shape.exponent || shape.digits > 15)
        return false;
    static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    long long mantissa = 0;
    bool negative = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('-'))
            negative = true;
        else if (ch != QLatin1Char('.'))
            mantissa = mantissa * 10 + (ch.unicode() - '0');
    }
    const double read = double(mantissa) / tens[shape.decimals];
    *value = negative ? -read : read;
    return true;
}

// A text the program wrote for a number it accepted (a measured value, a numeric input, a count):
// plain decimal digits as a reader shows them again, with the decimals kept in the format. Codes
// stay texts: a leading zero ("007"), a sign or exponent a reader would drop ("+5", "1e5"), a
// minus zero, or more digits than a double holds exactly.
bool plainNumber(const QString &text, double *number, QString *format)
{
    const NumberShape shape = numberShape(text);
    double parsed = 0;
    if (shape.leadingZero || !readShortDigits(text, shape, &parsed))
        return false;
    if (parsed == 0 && text.startsWith(QLatin1Char('-')))
        return false;
    *number = parsed;
    *format
        = shape.decimals > 0 ? QStringLiteral("0.") + QString(shape.decimals, QLatin1Char('0')) : QStringLiteral("0");
    return true;
}

Value valueOf(const Cell &cell)
{
    Value v;
    if (cell.contentHidden)
        return v;
    if (cell.type == 4) {
        const double ticked = cell.hasNumber ? cell.number : cell.text.trimmed().toDouble();
        v.kind = Value::Text;
        v.text = ticked != 0 ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        return v;
    }
    if (cell.text.isEmpty())
        return v;
    if (cell.hasNumber || !cell.formula.isEmpty()) {
        const NumberShape shape = numberShape(cell.text);
        bool ok = false;
        double parsed = 0;
        // Plain digits of a length a double holds always read as one: a cell that keeps its
        // number is spared the parse, which costs more than the rest of the cell's writing.
        if (shape.number && cell.hasNumber && !shape.exponent && shape.digits < 300) {
            ok = true;
            parsed = cell.number;
        } else if (readShortDigits(cell.text, shape, &parsed)) {
            ok = true;
        } else if (shape.number) {
            parsed = cell.text.toDouble(&ok);
        }
        if (ok && std::isfinite(parsed)) {
            v.kind = Value::Number;
            v.number = cell.hasNumber ? cell.number : parsed;
            v.format = QStringLiteral("0");
            if (shape.decimals > 0)
                v.format += QLatin1Char('.') + QString(shape.decimals, QLatin1Char('0'));
            if (shape.exponent)
                v.format += QStringLiteral("e+00");
            return v;
        }
    }
    if (cell.format.numType != TextNumberType && plainNumber(cell.text, &v.number, &v.format)) {
        v.kind = Value::Number;
        v.alone = true;
        return v;
    }
    v.alone = celltext::isOneValue(cell.text);
    // A value alone goes as the number or date it spells wherever it stands, under a format that
    // shows it as typed, so one form is one kind in every cell: a recipient sums and sorts it. A
    // cell that keeps its digits as typed holds a code (a serial number), or a date the date
    // pop-up wrote, which is no code.
    cellvalue::Reading reading;
    if (v.alone && cellvalue::read(cell.text, &reading) && (reading.date || cell.format.numType != TextNumberType)) {
        v.kind = Value::Number;
        v.number = reading.number;
        v.format = reading.format;
        return v;
    }
    v.kind = Value::Text;
    v.text = cell.text;
    v.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (v.text.size() > CellBiffStream::MaxCellText) {
        int keep = CellBiffStream::MaxCellText;
        if (v.text.at(keep - 1).isHighSurrogate())
            --keep; // never half a character
        v.text.truncate(keep);
    }
    return v;
}

// Which values paper prints as "###" and which texts it cuts, in the cell paper gives them (the
// sheet fitted to its page as the print fits it). A number or date too wide for its cell even at
// the least printed size prints as "###": a reader shows "###" for a number too wide at its size,
// so such a value is written at its size without shrinking; shrunk, a reader would show it whole
// at 3 points. A text that does not stand whole even at the least size is cut at its cell's edge:
// shrunk onto one line, a reader would show it as a hairline.
class PaperVerdicts
{
public:
    // paper: book fitted as the print fits it, or null to fit the sheet here.
    PaperVerdicts(const CellWorkbook &book, int sheet, const CellWorkbook *paper)
        : m_fitted(fitted(book, sheet, paper))
        , m_book(m_fitted ? *m_fitted : *paper)
        , m_sheet(m_book.sheets[sheet])
        , m_pages(m_book, sheet)
        , m_painter(m_book, CellPainter::Paper)
    {
        m_painter.setScale(m_pages.scale());
    }

    // block: the cell, or the merged block it heads, by its place in the sheet.
    bool hashed(const CellRange &block, int col, int row)
    {
        const Cell &cell = m_sheet.cell(col, row);
        const QSizeF size = sizeOf(block);
        if (size.width() <= 0 || size.height() <= 0 || cell.printHide)
            return false; // it prints nothing
        // A table holds thousands of values, and a fit measures each at up to a dozen sizes:
        // one clearly narrower or wider than its cell at the least size is decided from its
        // characters' widths, and only one near its cell's width is fitted as paper fits it.
        const double box = size.width() - 4 * m_painter.sheetPixel();
        const double slack = CellPainter::valueSlack(m_sheet, block.c1, block.c2) * m_pages.scale();
        const double wide = floorAdvance(cell.text, cell.format);
        if (wide * 1.05 + 1 <= box)
            return false;
        if (wide * 0.95 - 1 > box + slack)
            return true;
        m_painter.setValueSlack(slack);
        bool hashed = false;
        m_painter.printsWhole(QRectF(QPointF(), size), cell, nullptr, &hashed);
        return hashed;
    }

    // Whether paper cuts the text of cell (col, row) at its cell's edge.
    bool cut(const CellRange &block, int col, int row)
    {
        const Cell &cell = m_sheet.cell(col, row);
        const QSizeF size = sizeOf(block);
        if (size.width() <= 0 || size.height() <= 0 || cell.printHide)
            return false; // it prints nothing
        // A line that fits its cell at the least size is never cut.
        const double box = size.width() - 4 * m_painter.sheetPixel();
        if (!cell.text.contains(QLatin1Char('\n')) && floorAdvance(cell.text, cell.format) * 1.05 + 1 <= box)
            return false;
        m_painter.setValueSlack(CellPainter::valueSlack(m_sheet, block.c1, block.c2) * m_pages.scale());
        // A value paper prints as "###" stays one value on one line: broken into lines it would
        // read as another. A sentence that reaches a code it cannot hold is cut before it.
        bool hashed = false;
        const bool whole = m_painter.printsWhole(QRectF(QPointF(), size), cell, nullptr, &hashed);
        return !whole && !(hashed && celltext::isOneValue(cell.text));
    }

private:
    QSizeF sizeOf(const CellRange &block) const
    {
        return QSizeF(m_pages.colOffset(block.c2 + 1) - m_pages.colOffset(block.c1),
            m_pages.rowOffset(block.r2 + 1) - m_pages.rowOffset(block.r1));
    }

    static std::unique_ptr<CellWorkbook> fitted(const CellWorkbook &book, int sheet, const CellWorkbook *paper)
    {
        const bool matches = paper && sheet < paper->sheets.size()
            && paper->sheets[sheet].rows == book.sheets[sheet].rows
            && paper->sheets[sheet].cols == book.sheets[sheet].cols;
        return matches ? nullptr : std::make_unique<CellWorkbook>(CellPrintLayout::fittedCopy(book, sheet));
    }

    // The width of a value's text at the least printed size, in tenths of a millimetre, from its
    // characters' widths in the cell's font.
    double floorAdvance(const QString &text, const CellFormat &f)
    {
        const int index = f.font < 0 || f.font >= m_book.fonts.size() ? m_book.defaultFont : f.font;
        const int style = f.fontStyle & 6;
        const int key = index * 8 + style;
        if (key != m_lastKey) {
            m_last = &m_widths[key];
            m_lastKey = key;
        }
        Widths &widths = *m_last;
        if (!widths.metrics) {
            QFont font(m_book.fonts.value(index));
            font.setPixelSize(int(std::ceil(CellPainter::PaperFloorPoints * 254.0 / 72.0)) * Magnified);
            font.setBold(style & 2);
            font.setItalic(style & 4);
            widths.metrics = std::make_unique<QFontMetricsF>(font);
            widths.ascii.fill(-1);
        }
        double sum = 0;
        for (const QChar ch : text) {
            const ushort u = ch.unicode();
            double *known = u < widths.ascii.size() ? &widths.ascii[u] : &widths.other[u];
            if (*known <= 0)
                *known = widths.metrics->horizontalAdvance(ch) / Magnified;
            sum += *known;
        }
        return sum;
    }

    static constexpr int Magnified = 10; // measured ten times as large, where hinting rounds least
    struct Widths
    {
        std::unique_ptr<QFontMetricsF> metrics;
        std::array<double, 128> ascii; // values are written in these
        std::unordered_map<ushort, double> other;
    };
    const std::unique_ptr<CellWorkbook> m_fitted;
    const CellWorkbook &m_book;
    const CellSheet &m_sheet;
    const CellPaginator m_pages;
    CellPainter m_painter;
    std::unordered_map<int, Widths> m_widths; // by font and style; its elements stay in place
    int m_lastKey = -1;
    Widths *m_last = nullptr;
};

// The size a cell's text is written at when nothing shrinks it: its own, never under the least
// size our print uses. A sheet fitted to a page narrower than itself has every font scaled down
// with its columns (a 6 pt name on a form a quarter wider than its page comes out at 4.75 pt);
// paper never prints a text under its floor, and neither is one written under it.
double writtenPoints(const CellWorkbook &book, const CellFormat &f)
{
    return std::max(f.fontSize > 0 ? f.fontSize : double(book.defaultFontSize), CellPainter::PaperFloorPoints);
}

// What a reader needs to show every wrapped text whole. Our screen and print shrink a text that
// does not fit its cell; a reader only shrinks a text it does not wrap, and clips a wrapped one
// at the row's edges. So a wrapped text our print shrinks is written at the size it prints at,
// or on one line with the reader's own shrinking when it prints on one line. Which texts paper may
// cut is found on the way, so only those are fitted as paper fits them.
struct ReaderLayout
{
    QHash<quint64, CellBiffStyles::Fit> shrunk; // wrapped texts our print shrinks
    // Texts that do not fit their cells here even at the least size: paper may cut them.
    QSet<quint64> tight;

    static quint64 key(int c, int r) { return (quint64(quint32(r)) << 32) | quint32(c); }
    CellBiffStyles::Fit fit(const Cell &cell, const Value &v, int c, int r) const
    {
        // A value alone stays on one line, shrunk to fit: broken into lines, or cut at its
        // column, it would read as another value. A code too wide for its cell at the least
        // size then shows whole in a reader, smaller than paper prints anything.
        if (v.kind == Value::Number || v.alone)
            return {};
        return shrunk.value(
            key(c, r), cell.format.textStyle == 2 ? CellBiffStyles::Fit {true, 0} : CellBiffStyles::Fit());
    }
};

// The lines a text takes wrapped at width pixels by our line breaking; -1 when a piece that may
// not break is wider than that.
int wrappedLineCount(const QString &text, const QString &family, double points, bool bold, bool italic, int width)
{
    CellTextMeasurer &measurer = CellTextMeasurer::current();
    const auto advance = [&](const QString &t) { return double(measurer.advance(family, points, bold, italic, t)); };
    const auto count = [&] {
        // Most texts fit their cells on one line: no character is wider than the font's size,
        // and a text fits without measuring when that many of them would.
        if (!text.contains(QLatin1Char('\n'))
            && (text.size() * points * 96.0 / 72.0 <= width || advance(text) <= width))
            return 1;
        QStringList lines;
        return celltext::wrapLines(text, width, advance, lines) ? int(lines.size()) : -1;
    };
    if (!CellTextMeasurer::currentIsDefault())
        return count();
    // A table repeats its texts on every sheet, and is exported again and again: with the
    // default measurer, whose results depend on the arguments only, the counts are kept.
    static thread_local std::unordered_map<CellWrapKey, int, CellWrapKeyHash> kept;
    CellWrapKey key {family, text, points, width, bold, italic};
    const auto hit = kept.find(key);
    if (hit != kept.end())
        return hit->second;
    if (kept.size() >= 4096)
        kept.clear();
    const int lines = count();
    kept.emplace(std::move(key), lines);
    return lines;
}

ReaderLayout readerLayout(const CellWorkbook &book, const CellSheet &s, int rows, int cols)
{
    // A reader's cell keeps a little room around its text; its lines come out a little taller
    // than ours. Sizes go down in the steps a reader's font sizes take, to the least our print
    // uses.
    constexpr int InsetPx = 4;
    constexpr double ReaderLineHeight = 1.1;
    constexpr double Step = 0.5, LeastPoints = 6;
    // What a reader's line of a text takes against ours: its shrinking leaves it that much less
    // room (a text ours prints at 6 pt a reader shrinks to 5.4 pt).
    constexpr double ReaderWidth = 1.12;
    ReaderLayout layout;
    CellTextMeasurer &measurer = CellTextMeasurer::current();
    for (int r = 1; r <= rows && r <= s.cellRows.size(); ++r) {
        if (s.cellRows[r - 1].isEmpty())
            continue; // a blank row
        for (int c = 1; c <= cols; ++c) {
            const Cell &cell = s.cell(c, r);
            if (cell.text.isEmpty() || cell.type == 4 || cell.contentHidden
                || cell.text.size() > CellBiffStream::MaxCellText)
                continue;
            const bool wrapped = cell.format.textStyle == 2;
            // A value alone, written as a number or a text, never wraps: it needs no layout.
            const Value v = valueOf(cell);
            if (v.alone || v.kind == Value::Number)
                continue;
            const int m = s.mergeAt(c, r);
            if (m >= 0 && !(s.merges[m].c1 == c && s.merges[m].r1 == r))
                continue;
            QString text = cell.text;
            if (text.contains(QLatin1Char('\r'))) {
                text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            }
            const CellRange block = m >= 0 ? s.merges[m] : CellRange {c, r, c, r};
            int width = -InsetPx, height = -InsetPx;
            for (int k = block.c1; k <= std::min(block.c2, cols); ++k)
                width += s.colHidden[k] ? 0 : tenthsToPx(s.colWidths[k]);
            const int lastRow = std::min(block.r2, rows);
            for (int k = block.r1; k <= lastRow; ++k)
                height += s.rowHidden[k] ? 0 : tenthsToPx(s.rowHeights[k]);
            if (width <= 0 || s.rowHidden[lastRow])
                continue;
            const CellFormat &f = cell.format;
            const QString family
                = book.fonts.value(f.font < 0 || f.font >= book.fonts.size() ? book.defaultFont : f.font);
            const double own = writtenPoints(book, f);
            const bool bold = f.fontStyle & 2, italic = f.fontStyle & 4;
            const auto need = [&](int lines, double points) {
                return int(std::ceil(lines * measurer.lineHeight(family, points, bold, italic) * ReaderLineHeight));
            };
            if (!wrapped) {
                // A text the reader shrinks on its line as it is: only whether it stands at the
                // least size matters. One that fits on one line at its size stands (no character
                // is wider than the font's size).
                if (!text.contains(QLatin1Char('\n')) && text.size() * own * 96.0 / 72.0 <= width)
                    continue;
                const int least = wrappedLineCount(text, family, LeastPoints, bold, italic, width);
                if (least < 0 || need(least, LeastPoints) > height) {
                    layout.tight.insert(ReaderLayout::key(c, r));
                    continue;
                }
                // Too wide for one line at the least size, paper breaks a text of words into
                // lines at the largest size they fit. A reader leaves its line less room than
                // ours: one that paper prints on one line at barely more than the least size, a
                // reader would shrink under it, so it is broken into lines too where they fit. A
                // value never breaks.
                const double readerRoom = width / ReaderWidth;
                const auto oneLine
                    = [&](double points) { return measurer.advance(family, points, bold, italic, text) <= readerRoom; };
                if (text.contains(QLatin1Char('\n')) || oneLine(LeastPoints))
                    continue;
                // Written at the least size and not shrunk, a reader shows it there: whole, or cut
                // by a hair at its column, never smaller.
                const CellBiffStyles::Fit atLeast {false, LeastPoints, false};
                double points = own;
                bool fits = false;
                for (; !fits; points -= Step) {
                    points = std::max(LeastPoints, points);
                    const int lines = wrappedLineCount(text, family, points, bold, italic, width);
                    fits = lines > 1 ? need(lines, points) <= height : lines == 1 && oneLine(points);
                    if (fits || points <= LeastPoints)
                        break;
                }
                layout.shrunk.insert(ReaderLayout::key(c, r), fits ? CellBiffStyles::Fit {true, points} : atLeast);
                continue;
            }
            double points = own;
            int lines = wrappedLineCount(text, family, points, bold, italic, width);
            if (lines > 0 && need(lines, points) <= height)
                continue; // fits as it is
            while (points > LeastPoints) {
                points = std::max(LeastPoints, points - Step);
                lines = wrappedLineCount(text, family, points, bold, italic, width);
                if (lines > 0 && need(lines, points) <= height)
                    break;
            }
            if (lines < 0 || need(lines, points) > height)
                layout.tight.insert(ReaderLayout::key(c, r));
            const bool typedLines = text.contains(QLatin1Char('\n'));
            if (!typedLines && (lines == 1 || lines < 0)) {
                // On one line, or with a piece wider than the cell even at the least size (a
                // code): the reader shrinks it whole instead of breaking it inside, where that
                // leaves it the least size; else it shows it there, cut by a hair at its column.
                const bool readerHolds
                    = measurer.advance(family, LeastPoints, bold, italic, text) * ReaderWidth <= width;
                layout.shrunk.insert(ReaderLayout::key(c, r),
                    readerHolds ? CellBiffStyles::Fit() : CellBiffStyles::Fit {false, LeastPoints, false});
                continue;
            }
            // At the size it prints at; one that does not fit even at the least size is cut at
            // the cell's edge on paper (the print names it), and in a reader the same way, so
            // the reader's pages stay the print's.
            layout.shrunk.insert(ReaderLayout::key(c, r), CellBiffStyles::Fit {true, points});
        }
    }
    return layout;
}

void writeSettings(const CellPrintSettings &p, const QSize &fit, CellBiffStream &out)
{
    out.write(CalcMode, CellBiffRecord().u16(1));
    out.write(CalcCount, CellBiffRecord().u16(100));
    out.write(RefMode, CellBiffRecord().u16(1));
    out.write(Iteration, CellBiffRecord().u16(0));
    out.write(Delta, CellBiffRecord().f64(0.001));
    out.write(SaveRecalc, CellBiffRecord().u16(1));
    out.write(PrintHeaders, CellBiffRecord().u16(p.labelCols || p.labelRows ? 1 : 0));
    out.write(PrintGridlines, CellBiffRecord().u16(0));
    out.write(GridSet, CellBiffRecord().u16(1));
    out.write(Guts, CellBiffRecord().zeros(8));
    out.write(DefaultRowHeight, CellBiffRecord().u16(0).u16(twips(CellSheet::DefaultRowHeight)));
    // Fitting to pages makes a reader scale the sheet as our print fits it, whatever its fonts.
    const bool fitted = fit.width() > 0 && fit.height() > 0;
    out.write(WsBool, CellBiffRecord().u16(0x04C1 | (fitted ? 0x0100 : 0)));

    auto sections = [](const QString *parts) {
        static const char *const codes[3] = {"&L", "&C", "&R"};
        QString text;
        for (int k = 0; k < 3; ++k) {
            if (!parts[k].isEmpty())
                text += QLatin1String(codes[k]) + CellBiffSheet::headerCodes(parts[k]);
        }
        return text.left(255);
    };
    const QString head = sections(p.header), foot = sections(p.footer);
    out.write(Header, head.isEmpty() ? CellBiffRecord() : CellBiffRecord().string(head));
    out.write(Footer, foot.isEmpty() ? CellBiffRecord() : CellBiffRecord().string(foot));
    out.write(HCenter, CellBiffRecord().u16(p.hCenter ? 1 : 0));
    out.write(VCenter, CellBiffRecord().u16(p.vCenter ? 1 : 0));
    out.write(LeftMargin, CellBiffRecord().f64(inches(p.margins[0])));
    out.write(RightMargin, CellBiffRecord().f64(inches(p.margins[2])));
    out.write(TopMargin, CellBiffRecord().f64(inches(p.margins[1])));
    out.write(BottomMargin, CellBiffRecord().f64(inches(p.margins[3])));
    // The scale rounds down, so what fits our page fits theirs. Headers and footers print
    // centred in their margins, about 3.5 mm high.
    const int scale = std::max(10, std::min(400, int(std::floor((p.scale > 0 ? p.scale : 1.0) * 100 + 1e-6))));
    CellBiffRecord setup;
    setup.u16(9).u16(scale).u16(1); // A4, scale, first page number
    setup.u16(fitted ? std::min(fit.width(), 32767) : 1).u16(fitted ? std::min(fit.height(), 32767) : 1);
    setup.u16((p.orient == 1 ? 0 : 0x02) | (p.para[1] == 1 ? 0x08 : 0));
    setup.u16(600).u16(600);
    setup.f64(inches((p.margins[1] - 35) / 2)).f64(inches((p.margins[3] - 35) / 2));
    setup.u16(1);
    out.write(Setup, setup);
}

} // namespace

int CellBiffStrings::add(const QString &text)
{
    ++references;
    auto it = index.constFind(text);
    if (it != index.constEnd())
        return *it;
    unique.append(text);
    index.insert(text, unique.size() - 1);
    return unique.size() - 1;
}

QVector<QPoint> CellBiffSheet::cutTexts(const CellSheet &s)
{
    QVector<QPoint> out;
    const int rows = std::min(s.rows, MaxRows), cols = std::min(s.cols, MaxCols);
    for (int r = 1; r <= rows && r <= s.cellRows.size(); ++r) {
        if (s.cellRows[r - 1].isEmpty())
            continue;
        for (int c = 1; c <= cols; ++c) {
            const Cell &cell = s.cell(c, r);
            if (cell.text.size() <= CellBiffStream::MaxCellText)
                continue; // the most a line break written as one character can save
            const int m = s.mergeAt(c, r);
            if (m >= 0 && !(s.merges[m].c1 == c && s.merges[m].r1 == r))
                continue;
            const Value v = valueOf(cell);
            if (v.kind == Value::Text && v.text.size() < cell.text.size() - cell.text.count(QLatin1String("\r\n")))
                out.append(QPoint(c, r));
        }
    }
    return out;
}

QString CellBiffSheet::headerCodes(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
            continue;
        }
        const QChar next = i + 1 < text.size() ? text[i + 1].toUpper() : QChar();
        const char *code = next == QLatin1Char('P') ? "&P"
            : next == QLatin1Char('S')              ? "&N"
            : next == QLatin1Char('N')              ? "&A"
            : next == QLatin1Char('D')              ? "&D"
            : next == QLatin1Char('T')              ? "&T"
            : next == QLatin1Char('&')              ? "&&"
                                                    : nullptr;
        if (code) {
            out += QLatin1String(code);
            ++i;
        } else {
            out += QLatin1String("&&");
        }
    }
    return out;
}

void CellBiffSheet::write(const CellWorkbook &book, int sheet, const QSize &fit, CellBiffStyles &styles,
    CellBiffStrings &strings, const CellBiffDrawing &drawing, CellBiffStream &out, const CellWorkbook *paper)
{
    const CellSheet &s = book.sheets[sheet];
    const int rows = std::min(s.rows, MaxRows), cols = std::min(s.cols, MaxCols);

    out.writeBof(CellBiffStream::Worksheet);
    writeSettings(book.print, fit, out);
    out.write(DefColWidth, CellBiffRecord().u16(8));
    for (int c = 1; c <= cols; ++c) {
        const int px = tenthsToPx(s.colWidths[c]);
        const int width = std::min(65535, int(std::lround(std::max(0, px) * 256 / CellBiffStyles::digitPx())));
        out.write(ColInfo,
            CellBiffRecord().u16(c - 1).u16(c - 1).u16(width).u16(15).u16(s.colHidden[c] ? 0x03 : 0x02).u16(0));
    }
    out.write(Dimensions, CellBiffRecord().u32(0).u32(quint32(rows)).u16(0).u16(cols).u16(0));
    const ReaderLayout layout = readerLayout(book, s, rows, cols);
    std::optional<PaperVerdicts> verdicts; // laid out for the first value that asks
    const auto paperOf = [&]() -> PaperVerdicts & {
        if (!verdicts)
            verdicts.emplace(book, sheet, paper);
        return *verdicts;
    };

    for (int block = 1; block <= rows; block += RowsPerBlock) {
        const int last = std::min(rows, block + RowsPerBlock - 1);
        for (int r = block; r <= last; ++r) {
            const int height = std::min(8191, std::max(0, twips(s.rowHeights[r])));
            out.write(Row,
                CellBiffRecord()
                    .u16(r - 1)
                    .u16(0)
                    .u16(cols)
                    .u16(height)
                    .u16(0)
                    .u16(0)
                    .u16(0x0140 | (s.rowHidden[r] ? 0x20 : 0))
                    .u16(15));
        }
        for (int r = block; r <= last; ++r) {
            for (int c = 1; c <= cols; ++c) {
                const int m = s.mergeAt(c, r);
                const bool covered = m >= 0 && !(s.merges[m].c1 == c && s.merges[m].r1 == r);
                const Cell &cell = s.cell(c, r);
                Value v = covered ? Value() : valueOf(cell);
                CellBiffStyles::Fit fit = layout.fit(cell, v, c, r);
                const CellRange at = m >= 0 ? s.merges[m] : CellRange {c, r, c, r};
                if (v.kind == Value::Number && paperOf().hashed(at, c, r)) {
                    fit = CellBiffStyles::Fit {false, 0, false};
                } else if (v.kind == Value::Text && layout.tight.contains(ReaderLayout::key(c, r))
                    && paperOf().cut(at, c, r)) {
                    // Over lines at the least size from the cell's top, as paper prints it: a
                    // reader shows its beginning and clips the rest, the whole text kept.
                    fit = CellBiffStyles::Fit {true, CellPainter::PaperFloorPoints, false, true};
                }
                if (v.kind != Value::None && fit.points <= 0)
                    fit.points = writtenPoints(book, cell.format);
                const int xf = styles.cellFormat(s, c, r, v.format, fit);
                CellBiffRecord rec;
                rec.u16(r - 1).u16(c - 1).u16(xf);
                if (v.kind == Value::Text) {
                    out.write(LabelSst, rec.u32(quint32(strings.add(v.text))));
                } else if (v.kind == Value::Number) {
                    out.write(Number, rec.f64(v.number));
                } else if (xf != styles.plainFormat()) {
                    out.write(Blank, rec);
                }
            }
        }
    }

    drawing.writeSheet(sheet, out);
    out.write(Window2,
        CellBiffRecord()
            .u16((s.showGrid ? 0x02 : 0) | 0x04 | 0x10 | 0x20 | 0x80 | (sheet == 0 ? 0x0600 : 0))
            .u16(0)
            .u16(0)
            .u32(64)
            .u16(0)
            .u16(0)
            .u32(0));

    QVector<CellRange> merges;
    for (const CellRange &m : s.merges) {
        if (m.r1 <= rows && m.c1 <= cols)
            merges.append({m.c1, m.r1, std::min(m.c2, cols), std::min(m.r2, rows)});
    }
    for (int at = 0; at < merges.size(); at += MergesPerRecord) {
        const int n = std::min<int>(MergesPerRecord, merges.size() - at);
        CellBiffRecord rec;
        rec.u16(n);
        for (int k = at; k < at + n; ++k)
            rec.u16(merges[k].r1 - 1).u16(merges[k].r2 - 1).u16(merges[k].c1 - 1).u16(merges[k].c2 - 1);
        out.write(MergedCells, rec);
    }
    out.writeEof();
}
