#include "YDKWriteDisclosurOcx.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKSpreadsheetFit.h"

#include <QPixmap>
#include <QVariantList>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kPictureMarker = QStringLiteral("picture");
// The control's font list entry the disclosure body is written in.
constexpr int kContentFont = 16;
constexpr int kVerticalAlignBits = 0x38;
constexpr int kAlignLeft = 1;
constexpr int kLockedInput = 5;
// Border sides of "SetCellBorder": 1 left, 3 right.
constexpr int kBorderLeft = 1;
constexpr int kBorderRight = 3;

struct MergeRange
{
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
};

// The merged block holding the cell on the control's current sheet; false when it is none.
bool mergeRange(QAxWidget *control, int column, int row, MergeRange &range)
{
    QVariantList args {column, row, 0, 0, 0, 0};
    if (control->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", args).toInt() != 1)
        return false;
    range = {args.value(2).toInt(), args.value(3).toInt(), args.value(4).toInt(), args.value(5).toInt()};
    return true;
}

} // namespace

YDKWriteDisclosurOcx::YDKWriteDisclosurOcx(QAxWidget *control, const QString &tableName, QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_tableName(tableName)
    , m_sheet(control->dynamicCall("GetCurSheet()").toInt())
{
}

void YDKWriteDisclosurOcx::setStartCell(const QPair<int, int> &cell)
{
    m_startColumn = cell.first;
    m_startRow = cell.second;
    m_writtenRows.insert(m_sheet, m_startRow);
}

void YDKWriteDisclosurOcx::setImagePaths(const QStringList &paths)
{
    m_imagePaths = paths;
}

void YDKWriteDisclosurOcx::writeText(const QString &text)
{
    const QStringList lines = text.split(kLineBreak);
    addPagesForLines(lines);
    writeLines(lines);
    fitRowHeights(m_control, m_writtenRows, m_startColumn, LineUnit);
}

void YDKWriteDisclosurOcx::addPagesForLines(const QStringList &lines)
{
    const int height = m_control->dynamicCall("GetRowHeight(int,int,int)", 1, m_startRow, m_sheet).toInt();
    // A start row lower than one line still holds one line: no page of zero lines.
    m_linesPerPage = qMax(1, height / LineUnit);
    const int pages = lines.size() / m_linesPerPage;
    for (int w = 1; w <= pages; ++w) {
        m_control->dynamicCall("InsertSheet(int, int)", w, 1);
        m_control->dynamicCall("CopySheet(int, int)", w, 0);
    }
}

void YDKWriteDisclosurOcx::writeLines(QStringList lines)
{
    int n = lines.size();
    QString text;
    int row = m_startRow;
    int picture = 0;
    for (int i = 0; i < n - 1; ++i) {
        const bool lastOfPage = (i + 1) % m_linesPerPage == 0;
        if (i > 0 && i % m_linesPerPage == 0) {
            text.clear();
            ++m_sheet;
            row = m_startRow;
            m_control->dynamicCall("SetCurSheet(int)", m_sheet);
        }
        const QString &line = lines.at(i);
        if (!line.isEmpty() && line.contains(kPictureMarker)) {
            writeCell(row, text);
            text.clear();
            insertRow(++row);
            // Surplus picture lines get an empty picture rather than reading past the list.
            QString path;
            if (picture < m_imagePaths.size() && !m_imagePaths.at(picture).isEmpty())
                path = m_imagePaths.at(picture++);
            const int number = m_control->dynamicCall("AddImage(string)", path).toInt();
            const int height = QPixmap(path).height();
            m_control->dynamicCall(
                "SetCellImage(int, int, int, int, int, int, int)", m_startColumn, row, m_sheet, number, 0, 0, 0);
            m_control->dynamicCall("SetCellInput(int, int, int, int)", m_startColumn, row, m_sheet, kLockedInput);
            m_control->dynamicCall("SetRowHeight(int, int, int, int)", 1, height, row, m_sheet);
            // A picture that ends its page keeps its line: the next line opens the next page
            // instead of landing in the picture's cell and shrinking its row.
            if (lastOfPage)
                continue;
            insertRow(++row);
            m_control->dynamicCall("SetCellInput(int, int, int, int)", m_startColumn, row, m_sheet, 0);
            // The line after the picture takes its place.
            lines.removeAt(i);
            --n;
            // That line may be the piece after the last line break, which is never written.
            if (i >= n - 1)
                break;
        }
        text += lines.at(i) + kLineBreak;
        if (lastOfPage || i == n - 2)
            writeCell(row, text);
    }
}

void YDKWriteDisclosurOcx::writeCell(int row, const QString &text)
{
    m_control->dynamicCall("SetCellString(int, int, int, string)", m_startColumn, row, m_sheet, text);
    copyLineFormat(row, m_sheet);
    m_writtenRows.insert(m_sheet, row);
}

void YDKWriteDisclosurOcx::insertRow(int row)
{
    m_control->dynamicCall("InsertRow2(int, int, int, int)", row, 1, m_sheet, 2);
    publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize,
        {m_sheet, static_cast<int>(YDKTableShiftKind::RowInserted), row, m_tableName});
    mergeLineCells();
    // The new row spans the start cell's columns as the start row does; left as single cells
    // its picture or text would be cut at the first column.
    MergeRange start;
    if (mergeRange(m_control, m_startColumn, m_startRow, start) && start.r1 == start.r2)
        m_control->dynamicCall("MergeCells(int, int, int, int)", start.c1, row, start.c2, row);
}

void YDKWriteDisclosurOcx::mergeLineCells()
{
    // Always the start row and the row above it, whichever row came in.
    MergeRange range;
    if (!mergeRange(m_control, m_startColumn, m_startRow - 1, range))
        return;
    for (int c = range.c1; c <= range.c2; ++c) {
        if (c != range.c1)
            m_control->dynamicCall("SetCellBorder(int, int, int, int, int)", c, m_startRow, m_sheet, kBorderLeft, 1);
        if (c != range.c2)
            m_control->dynamicCall("SetCellBorder(int, int, int, int, int)", c, m_startRow, m_sheet, kBorderRight, 1);
    }
    m_control->dynamicCall("MergeCells(int, int, int, int)", 1, range.r1, 1, range.r2);
}

void YDKWriteDisclosurOcx::copyLineFormat(int row, int sheet)
{
    MergeRange range;
    if (!mergeRange(m_control, m_startColumn, row, range))
        return;
    for (int r = range.r1; r <= range.r2; ++r) {
        for (int c = range.c1; c <= range.c2; ++c) {
            const int align = m_control->dynamicCall("GetCellAlign(int, int, int)", c, m_startRow, sheet).toInt();
            m_control->dynamicCall("SetCellFont(int, int, int, int)", c, r, sheet, kContentFont);
            m_control->dynamicCall(
                "SetCellAlign(int, int, int, int)", c, r, sheet, (align & kVerticalAlignBits) + kAlignLeft);
        }
    }
}
