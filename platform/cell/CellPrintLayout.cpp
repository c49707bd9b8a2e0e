#include "CellPrintLayout.h"

#include "AxControl.h"
#include "CellControl.h"
#include "CellPaginator.h"
#include "CellPaint.h"
#include "CellTextLines.h"
#include "CellTextMeasurer.h"
#include "CellTextStates.h"
#include "CellWorkbook.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A4 in tenths of a millimetre, margins not yet taken off.
constexpr int kPaperShort = 2090;
constexpr int kPaperLong = 2960;

// One call by signature; the trailing values not given carry nothing.
QVariant ax(AxControl *control, const char *signature, const QVariant &a = QVariant(), const QVariant &b = QVariant(),
    const QVariant &c = QVariant(), const QVariant &d = QVariant(), const QVariant &e = QVariant())
{
    const QVariant *values[] = {&a, &b, &c, &d, &e};
    int count = 5;
    while (count > 0 && !values[count - 1]->isValid())
        --count;
    return control->invokeValues(signature, values, count);
}

int call(AxControl *control, const char *signature, const QVariant &a = QVariant(), const QVariant &b = QVariant(),
    const QVariant &c = QVariant())
{
    return ax(control, signature, a, b, c).toInt();
}

int colWidth(AxControl *control, int unit, int col, int sheet)
{
    return call(control, "GetColWidth(int, int, int)", unit, col, sheet);
}

int rowHeight(AxControl *control, int unit, int row, int sheet)
{
    return call(control, "GetRowHeight(int, int, int)", unit, row, sheet);
}

int lineSize(AxControl *control, bool rows, int unit, int line, int sheet)
{
    return rows ? rowHeight(control, unit, line, sheet) : colWidth(control, unit, line, sheet);
}

long long sizeSum(AxControl *control, bool rows, int unit, int first, int last, int sheet)
{
    long long sum = 0;
    for (int k = first; k <= last; ++k)
        sum += lineSize(control, rows, unit, k, sheet);
    return sum;
}

bool landscape(AxControl *control)
{
    return call(control, "PrintGetOrient()") != 0;
}

const char *setterOf(bool rows)
{
    return rows ? "SetRowHeight(int,int,int, int)" : "SetColWidth(int,int,int, int)";
}

// The width in pixels a cell's text asks of its block of columns on paper: its one line at its
// own size, with the cell's insets; a block narrower than that is widened for it. A text that
// wraps, and a check cell's, asks nothing (0): it never widens a column. familyOf() names the
// cell's font family; asked only for a text that may widen.
template<class FamilyOf> int widthAsked(const QString &text, double points, int textStyle, int input, FamilyOf familyOf)
{
    if (textStyle == 2 || input == 5 || text.isEmpty())
        return 0;
    CellTextMeasurer &measurer = CellTextMeasurer::current();
    const QString family = familyOf();
    const QString shown = cellDisplayText(text);
    const int size = int(points);
    // A number's advance summed from its characters' where the font allows: a table holds
    // thousands of them.
    qreal sum = 0;
    if (CellNumberAdvances::indexOf(shown.front()) >= 0) {
        const CellNumberAdvances *numbers = measurer.numberAdvances(family, size, false, false);
        if (numbers && numbers->sum(shown, sum))
            return int(std::ceil(sum)) + 5;
    }
    return measurer.advance(family, size, false, false, shown) + 5;
}

// A row the height balancing looks at, in pixels: its height now, what its text needs and what
// the balancing gives it (the need, or less where the page cannot hold it).
struct SurveyedRow
{
    int row, current, need;
    bool blank;
    int best;
};

// Texts whose rows need more than the whole height the rows have between them (one row that
// alone needs more, or many rows grown as the opening grows them) cannot all stand at their size
// on the page, and the tallest must not take the page from the others: the needs are capped at
// the largest height that lets every need under it be met, so the tallest rows give their height
// over the cap and their texts shrink into what is left. Filled from the top instead, the last
// rows of a form (its signatures and dates) would be left with nothing. Answers the cap, or -1
// where every need is met (nothing changes).
int capRowsOverPage(QVector<SurveyedRow> &survey)
{
    long long room = 0, asked = 0;
    QVector<int> needs;
    for (SurveyedRow &row : survey) {
        row.best = row.need;
        room += row.current;
        if (!row.blank) {
            needs.append(row.need);
            asked += row.need;
        }
    }
    if (asked <= room)
        return -1;
    // The cap: the largest height c with the sum of min(need, c) within room.
    std::sort(needs.begin(), needs.end());
    long long below = 0; // the needs under the cap, met whole
    int cap = 0;
    for (int k = 0; k < needs.size(); ++k) {
        const long long even = (room - below) / (needs.size() - k);
        if (even < needs[k]) {
            cap = int(even);
            break;
        }
        below += needs[k];
    }
    for (SurveyedRow &row : survey) {
        if (!row.blank)
            row.best = std::min(row.need, cap);
    }
    return cap;
}

} // namespace

void CellPrintLayout::fitSheet(AxControl *control, int sheet, int rows, bool moveImages)
{
    growRowsToTexts(control, sheet);
    widenColumnsForText(control, sheet);
    shrinkFontsToWidth(control, sheet);
    fitSheetToPage(control, sheet, 0, rows, FitColumns | FitRows, moveImages);
    spreadColumnSlack(control, sheet);
    balanceRowHeights(control, sheet);
    keepSheetOnPage(control, sheet, rows);
}

int CellPrintLayout::printableWidth(AxControl *control)
{
    const int paper = landscape(control) ? kPaperLong : kPaperShort;
    return paper - call(control, "PrintGetMargin(int)", 0) - call(control, "PrintGetMargin(int)", 2);
}

int CellPrintLayout::printableHeight(AxControl *control)
{
    const int paper = landscape(control) ? kPaperShort : kPaperLong;
    return paper - call(control, "PrintGetMargin(int)", 1) - call(control, "PrintGetMargin(int)", 3);
}

void CellPrintLayout::onBoth(AxControl *control, const char *signature, const QVariant &a, const QVariant &b,
    const QVariant &c, const QVariant &d)
{
    ax(control, signature, a, b, c, d);
    if (m_mirror && m_mirror != control)
        ax(m_mirror, signature, a, b, c, d);
}

// Adds amount to the lines first..last in proportion to their sizes; what truncation leaves of
// one line is carried into the next. A sum of 0 gives no proportions and changes nothing.
void CellPrintLayout::distribute(AxControl *control, int sheet, bool rows, int unit, int first, int last, double amount)
{
    const long long total = sizeSum(control, rows, unit, first, last, sheet);
    if (total == 0)
        return;
    double carry = 0.0;
    for (int k = first; k <= last; ++k) {
        const int size = lineSize(control, rows, unit, k, sheet);
        const double v = size + double(size) / double(total) * amount + carry;
        const int next = int(v);
        carry = v - next;
        onBoth(control, setterOf(rows), unit, next, k, sheet);
    }
}

CellPrintLayout::MergeRange CellPrintLayout::getMergeRange(AxControl *control, int col, int row)
{
    QList<QVariant> args {col, row, 0, 0, 0, 0};
    control->invoke("GetMergeRange(int, int, int&, int&, int&, int&)", args);
    MergeRange range;
    range.col = col;
    range.row = row;
    range.firstCol = args.value(2).toInt();
    range.firstRow = args.value(3).toInt();
    range.lastCol = args.value(4).toInt();
    range.lastRow = args.value(5).toInt();
    return range;
}

bool CellPrintLayout::isRowBlank(AxControl *control, int row, int sheet)
{
    const int cols = call(control, "GetCols(int)", sheet);
    for (int c = 1; c <= cols; ++c) {
        if (!ax(control, "GetCellString2(int, int, int)", c, row, sheet).toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

void CellPrintLayout::growRowsToTexts(AxControl *control, int sheet)
{
    const int rows = call(control, "GetRows(int)", sheet);
    const int cols = call(control, "GetCols(int)", sheet);
    if (rows <= 1 || cols <= 1)
        return;
    // What the opening reads of each cell, in one call where the control answers it.
    const int width = cols - 1;
    const QVector<int> states
        = ax(control, "GetCellTextStates(int, int, int, int, int)", 1, 1, width, rows - 1, sheet).value<QVector<int>>();
    const bool batched = states.size() == width * (rows - 1);
    const auto *cells = dynamic_cast<const CellControl *>(control);
    // Grown however tall the rows come out, as the opening grows them: the print of a table
    // must not depend on whether it was opened again since a paste. The page is shared among
    // the rows after this.
    for (int r = 1; r < rows; ++r) {
        bool text = false, picture = false;
        for (int c = 1; c < cols && !picture; ++c) {
            int state;
            if (batched) {
                state = states.at((r - 1) * width + (c - 1));
            } else {
                state
                    = call(control, "GetCellImageIndex(int, int, int)", c, r, sheet) >= 0 ? CellTextStates::Picture : 0;
                if (call(control, "GetCellType(int, int, int)", c, r, sheet) == 4)
                    state |= CellTextStates::CheckCell;
                else
                    state
                        |= CellTextStates::ofText(ax(control, "GetCellString(int, int, int)", c, r, sheet).toString());
            }
            picture = state & CellTextStates::Picture;
            text = text || ((state & CellTextStates::NotEmpty) && !(state & CellTextStates::CheckCell));
        }
        if (!text || picture)
            continue;
        // Our own control is asked directly: a table holds hundreds of rows.
        const int best = cells ? cells->rowBestHeight(r) : call(control, "GetRowBestHeight(int)", r);
        if (best > rowHeight(control, 1, r, sheet))
            onBoth(control, "SetRowHeight(int, int, int, int)", 1, best, r, sheet);
    }
}

void CellPrintLayout::widenColumnsForText(AxControl *control, int sheet)
{
    const int cols = call(control, "GetCols(int)", sheet);
    const int rows = call(control, "GetRows(int)", sheet);
    if (cols < 1 || rows < 1)
        return;
    CellTextMeasurer &measurer = CellTextMeasurer::current();
    // The texts in one call, row by row; the columns' widths and the fonts' names are kept here
    // and read again only where the widening changed them.
    const QStringList texts
        = ax(control, "GetCellStrings(int, int, int, int, int)", 1, 1, cols, rows, sheet).toStringList();
    QVector<int> widths(cols + 1, 0);
    for (int c = 1; c <= cols; ++c)
        widths[c] = colWidth(control, 1, c, sheet);
    // Our own control's cells are read from its sheet, as the calls give them; a table holds
    // thousands of them.
    const auto *own = dynamic_cast<const CellControl *>(control);
    const CellSheet *direct
        = own && sheet >= 0 && sheet < own->workbook().sheets.size() ? &own->workbook().sheets[sheet] : nullptr;
    struct Facts
    {
        int textStyle = 0, input = 0, font = 0, fontStyle = 0;
        double size = 0;
    };
    auto factsOf = [&](int c, int r) {
        Facts f;
        if (direct && direct->isCell(c, r)) {
            const CellFormat &format = direct->cell(c, r).format;
            // The mode as GetCellInput answers it: a locked text of the form is locked.
            f = {format.textStyle, format.input & CellFormat::InputModeBits,
                format.font < 0 ? own->workbook().defaultFont : format.font, format.fontStyle,
                format.fontSize > 0 ? format.fontSize : double(own->workbook().defaultFontSize)};
        } else if (!direct) {
            f.textStyle = call(control, "GetCellTextStyle(int, int, int)", c, r, sheet);
            f.input = call(control, "GetCellInput(int, int, int)", c, r, sheet);
            f.font = call(control, "GetCellFont(int, int, int)", c, r, sheet);
            f.fontStyle = call(control, "GetCellFontStyle(int, int, int)", c, r, sheet);
            f.size = ax(control, "GetCellFontSize(int, int, int)", c, r, sheet).toDouble();
        }
        return f;
    };
    QHash<int, QString> families;
    // Neighbouring cells mostly share a font: the last one asked is kept at hand.
    int lastFont = std::numeric_limits<int>::min();
    QString lastFamily;
    auto familyOf = [&](int font) -> const QString & {
        if (font != lastFont) {
            auto family = families.find(font);
            if (family == families.end())
                family = families.insert(font, ax(control, "GetFontName(int)", font).toString());
            lastFont = font;
            lastFamily = *family;
        }
        return lastFamily;
    };
    // A text's advance in pixels; a number's summed from its characters' where the font allows.
    auto advanceOf = [&](const QString &text, int font, double points, bool bold, bool italic) {
        const QString family = familyOf(font);
        qreal sum = 0;
        if (CellNumberAdvances::indexOf(text.front()) >= 0) {
            const CellNumberAdvances *numbers = measurer.numberAdvances(family, points, bold, italic);
            if (numbers && numbers->sum(text, sum))
                return std::ceil(sum);
        }
        return double(measurer.advance(family, points, bold, italic, text));
    };
    auto rangeOf = [&](int c, int r) {
        if (!direct)
            return getMergeRange(control, c, r);
        const int m = direct->mergeAt(c, r);
        const CellRange block = m >= 0 ? direct->merges[m] : CellRange {c, r, c, r};
        return MergeRange {c, r, block.c1, block.r1, block.c2, block.r2};
    };
    auto widthOf = [&](const MergeRange &range) {
        long long width = 0;
        for (int k = range.firstCol; k <= range.lastCol; ++k)
            width += k >= 1 && k <= cols ? widths[k] : colWidth(control, 1, k, sheet);
        return width;
    };
    // Every column the widening adds shrinks all the others on the page. A reading that stands
    // whole at the least printed size must not turn into "###" because a text elsewhere took
    // width, so the sheet grows no wider than the narrowest such reading allows (found once a
    // text needs more width than its cells have). A text with words gives way: it breaks into
    // more lines, and its row grows for them.
    const double page = printableWidth(control) * 96.0 / 254.0;
    auto sheetWidth = [&] {
        long long sum = 0;
        for (int c = 1; c <= cols; ++c)
            sum += widths[c];
        return sum;
    };
    // A text's width on one line at the least size, measured ten times as large where hinting
    // rounds least, with the cell's insets and a little to spare for the paper's own measure.
    auto leastWidth = [&](const QString &text, const Facts &f) {
        const double least
            = advanceOf(text, f.font, CellPainter::PaperFloorPoints * 10, f.fontStyle & 2, f.fontStyle & 4) / 10.0;
        return least * 1.03 + 5;
    };
    auto valueRoom = [&] {
        const long long width = sheetWidth();
        double widest = std::numeric_limits<double>::infinity();
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                const QString text = texts.value((r - 1) * cols + (c - 1));
                if (text.isEmpty() || !celltext::isOneValue(text))
                    continue;
                const double sheetAtMost = double(widthOf(rangeOf(c, r))) * page / leastWidth(text, factsOf(c, r));
                if (sheetAtMost >= double(width))
                    widest = std::min(widest, sheetAtMost);
            }
        }
        return widest - double(width);
    };
    // What a text asks of its block: nothing where it cannot stand on one line at the least size
    // even on a page of its own. Widening for it would only shrink every other cell of the page
    // (down to nothing for a text thousands of characters long): a value alone prints "###" and a
    // text breaks into lines, or is cut, in its own cell.
    // A value alone asks the width it prints whole in once the page is scaled to the sheet: at
    // the least size, its block's share of the page must hold it, and no other cell's text may
    // fall below the least size for it (other values are kept whole by the room). Widened short
    // of that it would print "###" all the same, and every other cell would have shrunk for
    // nothing: it asks nothing then.
    double smallestText = -1; // the smallest size of a text that is no value alone, asked once
    auto smallest = [&] {
        if (smallestText < 0) {
            smallestText = std::numeric_limits<double>::infinity();
            for (int r = 1; r <= rows; ++r) {
                for (int c = 1; c <= cols; ++c) {
                    const QString text = texts.value((r - 1) * cols + (c - 1));
                    if (!text.isEmpty() && !celltext::isOneValue(text))
                        smallestText = std::min(smallestText, factsOf(c, r).size);
                }
            }
        }
        return smallestText;
    };
    auto growth = [&](const QString &text, const Facts &f, double asked, double room, long long width) {
        const double least = leastWidth(cellDisplayText(text), f);
        if (least >= page)
            return 0.0;
        if (!celltext::isOneValue(text))
            return std::min(asked, std::floor(room));
        const double others = double(sheetWidth() - width);
        const double whole = std::max(least, least * others / (page - least));
        const double grown = std::min(std::max(asked, std::ceil(whole) - double(width)), std::floor(room));
        const double widened = others + double(width) + grown;
        const double scale = widened > page ? page / widened : 1.0;
        if (double(width) + grown < whole || (smallest() > 0 && smallest() * scale < CellPainter::PaperFloorPoints))
            return 0.0;
        return grown;
    };
    double room = -1; // not asked yet
    for (int r = 1; r <= rows && (room < 0 || room >= 1); ++r) {
        for (int c = 1; c <= cols && (room < 0 || room >= 1); ++c) {
            const QString text = texts.value((r - 1) * cols + (c - 1));
            if (text.isEmpty())
                continue;
            const Facts f = factsOf(c, r);
            const int need = widthAsked(text, f.size, f.textStyle, f.input, [&] { return familyOf(f.font); });
            if (need == 0)
                continue;
            const MergeRange range = rangeOf(c, r);
            const long long width = widthOf(range);
            if (width >= need)
                continue;
            if (room < 0)
                room = std::max(valueRoom(), 0.0);
            const double grown = growth(text, f, double(need - width), room, width);
            if (grown < 1)
                continue;
            room -= grown;
            distribute(control, sheet, false, 1, range.firstCol, range.lastCol, grown);
            for (int k = std::max(range.firstCol, 1); k <= std::min(range.lastCol, cols); ++k)
                widths[k] = colWidth(control, 1, k, sheet);
        }
    }
}

double CellPrintLayout::fontStep(AxControl *control, int sheet)
{
    const int cols = call(control, "GetCols(int)", sheet);
    const long long total = sizeSum(control, false, 0, 1, cols, sheet);
    if (total == 0)
        return 1;
    const double factor = double(printableWidth(control)) / double(total);
    // Fonts shrink only when the columns are well over the printable width, and by less than
    // the columns will, so the text keeps some room.
    return factor + 0.08 < 0.99999 ? factor + 0.08 : 1;
}

void CellPrintLayout::shrinkFontsToWidth(AxControl *control, int sheet)
{
    const double by = fontStep(control, sheet);
    if (by == 1)
        return;
    const int cols = call(control, "GetCols(int)", sheet);
    const int rows = call(control, "GetRows(int)", sheet);
    // Our own controls scale a sheet's fonts in one go; any other is asked cell by cell.
    auto *cells = dynamic_cast<CellControl *>(control);
    auto *mirror = m_mirror != control ? dynamic_cast<CellControl *>(m_mirror) : nullptr;
    if (cells && (mirror || !m_mirror || m_mirror == control)) {
        // The mirror takes the fitted control's sizes, as it takes every value.
        if (mirror)
            mirror->scaleFontSizes(sheet, rows, cols, by, cells);
        cells->scaleFontSizes(sheet, rows, cols, by);
    } else {
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                const double size = ax(control, "GetCellFontSize(int, int, int)", c, r, sheet).toDouble();
                onBoth(control, "SetCellFontSize(int, int, int, double)", c, r, sheet, size * by);
            }
        }
    }
    // Each row grows again in the later steps.
    for (int r = 1; r <= rows; ++r)
        onBoth(control, "SetRowHeight(int, int, int, int)", 1, 1, r, sheet);
}

QSize CellPrintLayout::fitSheetToPage(
    AxControl *control, int sheet, int rowBeforeFirst, int lastRow, int flags, bool moveImages)
{
    const int cols = call(control, "GetCols(int)", sheet);
    const long long oldWidth = sizeSum(control, false, 1, 1, cols, sheet);
    const int newWidth = (flags & FitColumns) ? fitColumnsToPage(control, sheet) : 0;
    const float sx = oldWidth != 0 ? float(newWidth) / float(oldWidth) : 1.0f;
    const long long oldHeight = sizeSum(control, true, 1, rowBeforeFirst + 1, lastRow, sheet);
    const int newHeight = (flags & FitRows) ? fitRowsToPage(control, sheet, rowBeforeFirst, lastRow) : 0;
    const float sy = oldHeight != 0 ? float(newHeight) / float(oldHeight) : 1.0f;
    const float m = std::max(sx, sy);

    // The printing control keeps its pictures where the table puts them; a control shown as a
    // page moves them with its cells.
    if (!moveImages)
        return QSize(newWidth, newHeight);
    QStringList names;
    for (QString name = ax(control, "GetFirstFloatImage(int)", sheet).toString(); !name.isEmpty();
         name = ax(control, "GetNextFloatImage(int)", sheet).toString())
        names.append(name);
    for (const QString &name : names) {
        QList<QVariant> pos {sheet, name, 0, 0, 0, 0};
        if (control->invoke("GetFloatImagePos(int, QString, int&, int&, int&, int&)", pos).toInt() <= 0)
            continue;
        const float p1 = pos.value(2).toInt(), p2 = pos.value(3).toInt();
        const float p3 = pos.value(4).toInt(), p4 = pos.value(5).toInt();
        QList<QVariant> move {sheet, name, p1 * sx, p2 * sy, p3 * m, p4 * m};
        control->invoke("MoveFloatImage(int, QString, int, int, int, int)", move);
    }
    return QSize(newWidth, newHeight);
}

void CellPrintLayout::keepSheetOnPage(AxControl *control, int sheet, int lastRow)
{
    int unused = 0;
    const int cols = call(control, "GetCols(int)", sheet);
    if (sizeSum(control, false, 0, 1, cols, sheet) > printableWidth(control))
        fitLinesToPage(control, sheet, false, 1, cols, printableWidth(control), unused);
    if (sizeSum(control, true, 0, 1, lastRow, sheet) > printableHeight(control))
        fitLinesToPage(control, sheet, true, 1, lastRow, printableHeight(control), unused);
}

int CellPrintLayout::fitColumnsToPage(AxControl *control, int sheet)
{
    const int cols = call(control, "GetCols(int)", sheet);
    return fitLinesToPage(control, sheet, false, 1, cols, printableWidth(control), m_columnSlack);
}

int CellPrintLayout::fitRowsToPage(AxControl *control, int sheet, int rowBeforeFirst, int lastRow)
{
    return fitLinesToPage(control, sheet, true, rowBeforeFirst + 1, lastRow, printableHeight(control), m_rowSlack);
}

int CellPrintLayout::fitLinesToPage(
    AxControl *control, int sheet, bool rows, int first, int last, int printable, int &slack)
{
    slack = 0;
    const long long total = sizeSum(control, rows, 0, first, last, sheet);
    const int pixels = int(sizeSum(control, rows, 1, first, last, sheet));
    const long long room = printable - total;
    if (room == 0 || total == 0)
        return pixels;
    if (room > 0) {
        distribute(control, sheet, rows, 0, first, last, double(room));
        return int(sizeSum(control, rows, 1, first, last, sheet));
    }
    // Too large: each line gives up its share; the rounding error, once it passes a whole
    // tenth, costs the line one more, so the sum never exceeds the printable size.
    const double excess = double(-room);
    double carry = 0.0;
    long long used = 0;
    int result = 0;
    for (int k = first; k <= last; ++k) {
        const int size = lineSize(control, rows, 0, k, sheet);
        const double v = size - double(size) / double(total) * excess;
        int next = int(v);
        carry += v - next;
        if (carry > 1) {
            next -= 1;
            carry = 0;
        }
        onBoth(control, setterOf(rows), 0, next, k, sheet);
        result += lineSize(control, rows, 1, k, sheet);
        used += next;
    }
    slack = int(printable - used);
    return result;
}

void CellPrintLayout::spreadColumnSlack(AxControl *control, int sheet)
{
    if (m_columnSlack < 1)
        return;
    const int cols = call(control, "GetCols(int)", sheet);
    distribute(control, sheet, false, 0, 1, cols, double(m_columnSlack));
}

void CellPrintLayout::balanceRowHeights(AxControl *control, int sheet)
{
    const auto *cells = dynamic_cast<const CellControl *>(control);
    const int rows = call(control, "GetRows(int)", sheet);
    QVector<int> before;
    if (cells) {
        before.resize(rows + 1);
        for (int r = 1; r <= rows; ++r)
            before[r] = rowHeight(control, 0, r, sheet);
    }
    // A row grows only for a text that then prints whole in it. One the page still cuts in the
    // height it was given asks no more than one line, and the rows are balanced again from where
    // they were: its row keeps the height it has without it, and so does every other row. Each
    // round cuts one more text at least, and most sheets need one round. What a row is (blank,
    // with a picture, what its texts need) is read once: a round changes only the rows of the
    // texts it cut.
    QHash<int, QVector<int>> cut;
    QVector<RowFacts> facts(rows + 1);
    for (int round = 0; round <= rows; ++round) {
        if (round > 0) {
            for (int r = 1; r <= rows; ++r) {
                if (before[r] > 0 && rowHeight(control, 0, r, sheet) != before[r])
                    onBoth(control, "SetRowHeight(int, int, int, int)", 0, before[r], r, sheet);
            }
        }
        const QVector<int> grown = balanceOnce(control, sheet, cut, facts);
        if (!cells || !findCutTexts(*cells, sheet, grown, cut))
            break;
        // Balanced again, rows whose needs the cut texts left as they were (a row already asking
        // one line, as in a long table squeezed onto its page) would come out as they are.
        bool lower = m_capped;
        for (auto r = cut.cbegin(); r != cut.cend(); ++r) {
            const int need = cells->printedBestHeight(r.key(), 0, &r.value());
            lower = lower || need != facts[r.key()].need;
            facts[r.key()].need = need;
        }
        if (!lower)
            break;
    }
}

QVector<int> CellPrintLayout::balanceOnce(
    AxControl *control, int sheet, const QHash<int, QVector<int>> &cut, QVector<RowFacts> &facts)
{
    const int rows = call(control, "GetRows(int)", sheet);
    const int cols = call(control, "GetCols(int)", sheet);
    if (m_rowSlack > 0)
        distribute(control, sheet, true, 0, 1, rows, double(m_rowSlack));
    if (facts.size() < rows + 1)
        facts.resize(rows + 1);

    // Rows with room to spare (blank rows with all of their height) give to rows too low for
    // their text. Rows holding a cell picture keep their height.
    const auto *cells = dynamic_cast<const CellControl *>(control);
    QVector<SurveyedRow> survey;
    for (int r = 1; r <= rows - 1; ++r) {
        RowFacts &row = facts[r];
        if (!row.read) {
            row.read = true;
            for (int c = 1; c <= cols - 1 && !row.picture; ++c)
                row.picture = call(control, "GetCellImageIndex(int, int, int)", c, r, sheet) >= 0;
            row.blank = !row.picture && isRowBlank(control, r, sheet);
        }
        if (row.picture)
            continue;
        // A value never breaks on paper: it asks no more height than one line, as an empty cell.
        if (row.need < 0) {
            const auto cutHere = cut.constFind(r);
            row.need = !cells               ? call(control, "GetRowBestHeight(int)", r)
                : cutHere != cut.constEnd() ? cells->printedBestHeight(r, 0, &*cutHere)
                                            : cells->printedBestHeight(r);
        }
        const int current = rowHeight(control, 1, r, sheet);
        survey.append({r, current, row.need, row.blank, row.need});
    }
    // A text paper cuts even in the most height the page can give its row is cut at its cell's
    // edge, as one too wide for its cell: it asks no more height than one line, and the others
    // share the page without it.
    const int cap = capRowsOverPage(survey);
    m_capped = cap > 0;
    if (cells && cap > 0) {
        bool lower = false;
        for (SurveyedRow &row : survey) {
            if (row.blank || row.need <= cap)
                continue;
            const auto cutHere = cut.constFind(row.row);
            const int need = cells->printedBestHeight(row.row, cap, cutHere != cut.constEnd() ? &*cutHere : nullptr);
            lower = lower || need < row.need;
            row.need = std::min(row.need, need);
        }
        if (lower)
            capRowsOverPage(survey);
    }

    QMap<int, int> givers, takers;
    // Each taker's height and what its texts ask without the page's cap, in pixels.
    QHash<int, QPair<int, int>> asked;
    long long spare = 0, shortfall = 0;
    for (const SurveyedRow &row : qAsConst(survey)) {
        const int r = row.row, current = row.current, best = row.best;
        if (row.blank) {
            givers.insert(r, current);
            spare += current;
            continue;
        }
        const int diff = current - best;
        if (diff < 0) {
            takers.insert(r, diff);
            asked.insert(r, {current, facts[r].need});
            shortfall += diff;
        } else if (diff > 0) {
            givers.insert(r, diff);
            spare += diff;
        }
    }

    // When the spare covers the shortfall each giver gives its share of it; otherwise all it has.
    if (spare + shortfall >= 0 && spare > 0) {
        int largest = -1, largestAmount = 0;
        double carry = 0.0;
        for (auto g = givers.begin(); g != givers.end(); ++g) {
            if (largest < 0 || g.value() > largestAmount) {
                largest = g.key();
                largestAmount = g.value();
            }
            const double v = double(g.value()) * double(-shortfall) / double(spare) + carry;
            const int share = int(v);
            carry = v - share;
            g.value() = share;
        }
        if (carry > 0.000001 && largest >= 0)
            givers[largest] += 1;
    }

    QMap<int, int> given; // what each taker received
    for (auto g = givers.cbegin(); g != givers.cend(); ++g) {
        int give = g.value();
        for (auto t = takers.begin(); t != takers.end() && give >= 1;) {
            const int h = rowHeight(control, 1, t.key(), sheet);
            const int shortBy = t.value();
            const int add = give <= -shortBy ? give : -shortBy;
            t.value() += add;
            give += shortBy;
            given[t.key()] += add;
            onBoth(control, "SetRowHeight(int, int, int, int)", 1, h + add, t.key(), sheet);
            if (t.value() == 0)
                t = takers.erase(t);
            else
                ++t;
        }
        const int h = rowHeight(control, 1, g.key(), sheet);
        onBoth(control, "SetRowHeight(int, int, int, int)", 1, h + std::max(give, 0) - g.value(), g.key(), sheet);
        if (give > 0)
            break;
    }
    // A row that received all its texts ask prints them whole; only a row grown short of that
    // may hold a text paper cuts.
    QVector<int> grown;
    for (auto t = given.cbegin(); t != given.cend(); ++t) {
        const QPair<int, int> row = asked.value(t.key());
        if (t.value() > 0 && row.first + t.value() < row.second)
            grown.append(t.key());
    }
    return grown;
}

bool CellPrintLayout::findCutTexts(
    const CellControl &control, int sheet, const QVector<int> &rows, QHash<int, QVector<int>> &cut)
{
    if (rows.isEmpty())
        return false;
    const CellWorkbook &book = control.workbook();
    if (sheet < 0 || sheet >= book.sheets.size())
        return false;
    const CellSheet &s = book.sheets[sheet];
    const CellPaginator pages(book, sheet);
    CellPainter paper(book, CellPainter::Paper);
    paper.setScale(pages.scale());
    // The last step may take a tenth of a millimetre off a row to keep the sheet on its page.
    const double shave = pages.scale();
    // A row lower than one line of a font at the least size cuts every text in that font: asked
    // once per font and height with one character, not painted text by text (a long table's rows
    // squeezed onto their page are all that low).
    QHash<QPair<quint64, qint64>, bool> lineFits;
    auto oneLineFits = [&](const CellFormat &format, double height) {
        const QPair<quint64, qint64> key(
            (quint64(quint32(format.font)) << 32) | quint32(format.fontStyle), qRound64(height * 1000));
        auto known = lineFits.constFind(key);
        if (known != lineFits.constEnd())
            return *known;
        Cell probe;
        probe.format = format;
        probe.format.textStyle = 0;
        probe.text = QStringLiteral("国");
        paper.setValueSlack(0);
        return *lineFits.insert(key, paper.printsWhole(QRectF(0, 0, 1e5, height), probe));
    };
    bool found = false;
    for (int r : rows) {
        if (r < 1 || r > s.rows || s.rowHidden[r])
            continue;
        QVector<int> &cutHere = cut[r];
        for (int c = 1; c <= s.cols; ++c) {
            const int m = s.mergeAt(c, r);
            const CellRange block = m >= 0 ? s.merges[m] : CellRange {c, r, c, r};
            // Only what lies within the row asks the row for height.
            if (block.c1 != c || block.r1 != r || block.r2 != r || s.colHidden[c] || s.cell(c, r).text.isEmpty()
                || cutHere.contains(c))
                continue;
            const QSizeF size(pages.colOffset(block.c2 + 1) - pages.colOffset(block.c1),
                std::max(0.0, pages.rowOffset(r + 1) - pages.rowOffset(r) - shave));
            const Cell &cell = s.cell(c, r);
            bool whole = oneLineFits(cell.format, size.height());
            if (whole) {
                // A text prints whole when it fits at some size down to the least: asked at the
                // least size alone, it is laid out once instead of at every size above it.
                Cell least = cell;
                const double own = cell.format.fontSize > 0 ? cell.format.fontSize : double(book.defaultFontSize);
                if (own * pages.scale() > CellPainter::PaperFloorPoints && pages.scale() > 0)
                    least.format.fontSize = CellPainter::PaperFloorPoints / pages.scale();
                paper.setValueSlack(CellPainter::valueSlack(s, block.c1, block.c2) * pages.scale());
                whole = paper.printsWhole(QRectF(QPointF(), size), least);
            }
            if (!whole) {
                cutHere.append(c);
                found = true;
            }
        }
        if (cutHere.isEmpty())
            cut.remove(r);
    }
    return found;
}

namespace {

// Own tenths per printed tenth of a fitted copy of a sheet: the printed page shrunk or grown so
// that its columns take the sheet's own width. 0 where the copy is no copy of the sheet.
double ownScale(const CellSheet &own, const CellSheet &fitted, const CellPaginator &pages)
{
    if (pages.scale() <= 0 || fitted.rows != own.rows || fitted.cols != own.cols)
        return 0;
    long long ownWidth = 0;
    for (int c = 1; c <= own.cols; ++c)
        ownWidth += own.colHidden[c] ? 0 : own.colWidths[c];
    const double printedWidth = pages.colOffset(fitted.cols + 1);
    return ownWidth > 0 && printedWidth > 0 ? double(ownWidth) / printedWidth : 0;
}

QVector<int> rowsAtOwnScale(const CellSheet &own, const CellSheet &fitted, const CellPaginator &pages, double toOwn)
{
    QVector<int> heights(fitted.rows + 1, 0);
    for (int r = 1; r <= fitted.rows; ++r)
        heights[r] = fitted.rowHidden[r] ? own.rowHeights[r]
                                         : std::max(1, qRound((pages.rowOffset(r + 1) - pages.rowOffset(r)) * toOwn));
    return heights;
}

} // namespace

QVector<int> CellPrintLayout::printedRowHeights(const CellWorkbook &book, const CellWorkbook &fitted, int sheet)
{
    if (sheet < 0 || sheet >= book.sheets.size() || sheet >= fitted.sheets.size())
        return {};
    const CellPaginator pages(fitted, sheet);
    const double toOwn = ownScale(book.sheets[sheet], fitted.sheets[sheet], pages);
    return toOwn > 0 ? rowsAtOwnScale(book.sheets[sheet], fitted.sheets[sheet], pages, toOwn) : QVector<int>();
}

CellWorkbook CellPrintLayout::fittedCopy(const CellWorkbook &book, int sheet)
{
    return fitCopy(book, sheet, nullptr);
}

CellWorkbook CellPrintLayout::fitCopy(const CellWorkbook &book, int sheet, double *ownScale)
{
    // Fitted as the print engine fits the control it prints with.
    CellControl control(nullptr);
    control.setWorkbook(book);
    ax(&control, "SetRowHidden(int, int)", 0, 0);
    ax(&control, "SetColHidden(int, int)", 0, 0);
    ax(&control, "SetProtectFormula(bool)", false);
    ax(&control, "SetMergeRangePrintAttr(int, int)", 0, 0);
    ax(&control, "SetCurSheet(int)", sheet);
    if (ownScale) {
        long long width = 0;
        const CellSheet &own = book.sheets[sheet];
        for (int c = 1; c <= own.cols; ++c)
            width += own.colHidden[c] ? 0 : own.colWidths[c];
        const int printable = printableWidth(&control);
        *ownScale = printable > 0 ? fontStep(&control, sheet) * double(width) / printable : 0;
    }
    CellPrintLayout layout;
    layout.fitSheet(&control, sheet, call(&control, "GetRows(int)", sheet), false);
    return control.workbook();
}

CellPaperLayout CellPrintLayout::layOut(const CellWorkbook &book, int sheet)
{
    CellPaperLayout out;
    if (sheet < 0 || sheet >= book.sheets.size())
        return out;
    double fontsAtOwnScale = 0;
    const CellWorkbook fitted = fitCopy(book, sheet, &fontsAtOwnScale);
    const CellPaginator pages(fitted, sheet);
    const CellSheet &s = fitted.sheets[sheet];
    const CellSheet &own = book.sheets[sheet];
    const double toOwn = ownScale(book.sheets[sheet], s, pages); // own tenths per printed tenth
    if (toOwn <= 0)
        return out;
    const double toPixels = toOwn * 96.0 / 254.0; // sheet pixels per printed tenth
    out.rowHeights = rowsAtOwnScale(book.sheets[sheet], s, pages, toOwn);

    CellPainter paper(fitted, CellPainter::Paper);
    paper.setScale(pages.scale());
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            const int m = s.mergeAt(c, r);
            const CellRange block = m >= 0 ? s.merges[m] : CellRange {c, r, c, r};
            if (block.c1 != c || block.r1 != r || s.rowHidden[r] || s.colHidden[c] || s.cell(c, r).text.isEmpty())
                continue;
            const QSizeF size(pages.colOffset(block.c2 + 1) - pages.colOffset(block.c1),
                pages.rowOffset(block.r2 + 1) - pages.rowOffset(block.r1));
            paper.setValueSlack(CellPainter::valueSlack(s, block.c1, block.c2) * pages.scale());
            CellPainter::PaperText text = paper.paperFit(QRectF(QPointF(), size), s.cell(c, r));
            if (text.lines.isEmpty() && text.verdict == CellPainter::PrintsWhole)
                continue;
            text.points *= toOwn;
            // The size the text starts from on paper had no column been widened for a text: the
            // screen keeps its own columns, so what another cell holds leaves its size alone.
            const CellFormat &format = own.cell(c, r).format;
            const double ownSize = format.fontSize > 0 ? format.fontSize : double(book.defaultFontSize);
            text.start = ownSize * fontsAtOwnScale;
            // Paper gave the block's columns more of the page for another cell's text (this one
            // would widen none): paper's lines of it are for a cell the screen does not have.
            long long ownWidth = 0;
            for (int k = block.c1; k <= block.c2; ++k)
                ownWidth += own.colHidden[k] ? 0 : own.colWidths[k];
            if (size.width() * toOwn > ownWidth * 1.01 + 1) {
                auto family = [&] { return book.fonts.value(format.font < 0 ? book.defaultFont : format.font); };
                text.ownLines = widthAsked(own.cell(c, r).text, ownSize, format.textStyle,
                                    format.input & CellFormat::InputModeBits, family)
                    <= qRound(ownWidth * 96.0 / 254.0);
            }
            text.lineHeight *= toPixels;
            text.ascent *= toPixels;
            out.texts.insert(CellPainter::cellKey(c, r), text);
        }
    }
    return out;
}
