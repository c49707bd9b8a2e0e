// Keeps the current cell's row high enough and its column wide enough for its content, gives
// back what it added when the content shrinks, and shrinks a cell's font to fit its width.
#include "YDKExcelEdit.h"

#include "YDKCellModes.h"

#include "QAxWidget.h"
#include "YDKExcelWidget.h"

namespace {

// Height an enlarged row may keep above its best height before it is given back.
const int kRowSlack = 16;
// Pixels a text needs beside its advance.
const int kTextMargin = 3;
// The shrinking of a font stops here even if the text is still too wide.
const int kSmallestFont = 6;

// A picture index of 0 or more means that the cell holds a picture. One such cell is enough to
// exclude the whole row from fitting; the search ends at the first hit.
bool hasPictureInRow(QAxWidget *ocx, int row, int sheet)
{
    const int cols = ocx->dynamicCall("GetCols(int)", sheet).toInt();
    for (int col = 1; col <= cols; ++col) {
        if (ocx->dynamicCall("GetCellImageIndex(int,int,int)", col, row, sheet).toInt() >= 0)
            return true;
    }
    return false;
}

bool hasPictureInColumn(QAxWidget *ocx, int column, int rows, int sheet)
{
    for (int row = 1; row <= rows; ++row) {
        if (ocx->dynamicCall("GetCellImageIndex(int,int,int)", column, row, sheet).toInt() >= 0)
            return true;
    }
    return false;
}

// Adds up the widths of the columns first to last, both included. Each width read or set in these
// methods passes the same first argument, 1, so sums and new widths share one unit.
int spanWidth(QAxWidget *ocx, int first, int last, int sheet)
{
    int span = 0;
    for (int c = first; c <= last; ++c)
        span += ocx->dynamicCall("GetColWidth(int, int, int)", 1, c, sheet).toInt();
    return span;
}

} // namespace

QString YDKExcelEdit::currentTableFile() const
{
    return m_excelWidget ? m_excelWidget->getCurrentFilePath() : QString();
}

// Raises a row to its best height, but lowers only rows that were raised here, so a height set by
// hand on another row is kept. A row raised from 20 to 50 whose best height falls back to 20 goes
// to 20 + 16 = 36 and then stays, as 36 is not above 36. With a best height of 40 it keeps its 50,
// which lies within the slack.
void YDKExcelEdit::adjustRowHeight()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
    if (hasPictureInRow(ocx, row, sheet) || isRowBlank(row, sheet))
        return;
    const int best = ocx->dynamicCall("GetRowBestHeight(int)", row).toInt();
    const int current = ocx->dynamicCall("GetRowHeight(int, int, int)", 1, row, sheet).toInt();
    const auto key = qMakePair(currentTableFile(), qMakePair(sheet, row));
    if (best > current) {
        m_enlargedRows.insert(key);
        ocx->dynamicCall("SetRowHeight(int, int, int, int)", 1, best, row, sheet);
    } else if (best < current && m_enlargedRows.contains(key) && current > best + kRowSlack) {
        ocx->dynamicCall("SetRowHeight(int, int, int, int)", 1, best + kRowSlack, row, sheet);
    }
}

// Widens the current column until its cell's text fits, and takes width back once the content of
// the column allows it. Columns with a picture, blank columns and locked or wrapped current cells
// are left alone.
void YDKExcelEdit::adjustCurCellWidth()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    const int rows = ocx->dynamicCall("GetRows(int)", sheet).toInt();
    const int column = ocx->dynamicCall("GetCurrentCol()").toInt();
    const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
    const int style = ocx->dynamicCall("GetCellTextStyle(int, int, int)", column, row, sheet).toInt();
    const int mode = ocx->dynamicCall("GetCellInput(int, int, int)", column, row, sheet).toInt();
    if (hasPictureInColumn(ocx, column, rows, sheet))
        return;
    if (mode == kLocked || style == kWrapped || isColumnBlank(column, sheet))
        return;
    const QVariantList range = mergeRangeAt(column, row);
    const int span = spanWidth(ocx, range.value(2).toInt(), range.value(4).toInt(), sheet);
    const int need = cellTextWidth(column, row, sheet) + kTextMargin;
    const int width = ocx->dynamicCall("GetColWidth(int, int, int)", 1, column, sheet).toInt();
    // Packs column and sheet into one number, unique while the sheet index stays below 65536:
    // column 3 on sheet 2 gives 196610.
    const auto key = qMakePair(currentTableFile(), column * 65536 + sheet);
    if (need > span) {
        // Only the first widening remembers the width: it is the floor of every later shrink.
        if (!m_widenedColumns.contains(key))
            m_widenedColumns.insert(key, width);
        // The current column alone takes up what the merged block lacks. With columns of 50 and 30
        // the span is 80; a need of 100 sets a current column of 50 to 70.
        ocx->dynamicCall("SetColWidth(int, int, int, int)", 1, width + need - span, column, sheet);
        return;
    }
    // No remembered width means that the column was never widened here, so it is not narrowed
    // either.
    const auto floor = m_widenedColumns.constFind(key);
    if (floor == m_widenedColumns.constEnd() || need >= span)
        return;
    // The widest need in the column decides, not just the current cell's, or shrinking for one
    // short text would cut off a longer one in another row. Locked and wrapped cells have no say.
    int most = need;
    for (int r = 1; r <= rows; ++r) {
        const int m = ocx->dynamicCall("GetCellInput(int, int, int)", column, r, sheet).toInt();
        const int s = ocx->dynamicCall("GetCellTextStyle(int, int, int)", column, r, sheet).toInt();
        if (m != kLocked && s != kWrapped)
            most = qMax(most, cellTextWidth(column, r, sheet) + kTextMargin);
    }
    // Takes away the spare part of the span, but never goes below the remembered width. With width
    // 70, span 100, a widest need of 75 and a remembered 50, the result is 70 + 75 - 100 = 45,
    // raised to 50.
    if (most < span)
        ocx->dynamicCall("SetColWidth(int, int, int, int)", 1, qMax(width + most - span, *floor), column, sheet);
}

// Fits the text by shrinking the font instead of widening the column; it never enlarges a font.
// Locked and wrapped cells are skipped.
void YDKExcelEdit::adjustCurCellFontSize()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    const int column = ocx->dynamicCall("GetCurrentCol()").toInt();
    const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
    const int style = ocx->dynamicCall("GetCellTextStyle(int, int, int)", column, row, sheet).toInt();
    const int mode = ocx->dynamicCall("GetCellInput(int, int, int)", column, row, sheet).toInt();
    if (mode == kLocked || style == kWrapped)
        return;
    int size = ocx->dynamicCall("GetCellFontSize(int, int, int)", column, row, sheet).toInt();
    const QString text = ocx->dynamicCall("GetCellString2(int, int, int)", column, row, sheet).toString();
    const int font = ocx->dynamicCall("GetCellFont(int, int, int)", column, row, sheet).toInt();
    const QString family = ocx->dynamicCall("GetFontName(int)", font).toString();
    QVariantList range {column, row, QVariant(), QVariant(), QVariant(), QVariant()};
    int first = column, last = column;
    // Any result other than 1 is taken as an unmerged cell, and the span stays the cell's own
    // column.
    if (ocx->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", range).toInt() == 1) {
        first = range.value(2).toInt();
        last = range.value(4).toInt();
    }
    const int span = spanWidth(ocx, first, last, sheet);
    // Measures the text again at each whole point size. With a span of 80 and text widths of 90,
    // 83 and 76 at sizes 12, 11 and 10, it stops at 10, since 76 + 3 = 79 fits.
    while (textWidth(family, size, text) + kTextMargin > span && size > kSmallestFont)
        --size;
    // Writes the size to each column of the merged block in the current row, not just to the
    // current cell.
    for (int c = first; c <= last; ++c)
        ocx->dynamicCall("SetCellFontSize(int, int, int, double)", c, row, sheet, double(size));
}
