#include "YDKSpreadsheetFit.h"

#include "QAxWidget.h"

namespace {

// A4 paper width in tenths of a millimetre.
constexpr int PaperWidth = 2100;

} // namespace

void fitColumnsToPage(QAxWidget *control, int sheet, const QList<int> &keepColumns)
{
    const int previous = control->dynamicCall("GetCurSheet()").toInt();
    control->dynamicCall("SetCurSheet(int)", sheet);
    const int available = PaperWidth - control->dynamicCall("PrintGetMargin(int)", 0).toInt()
        - control->dynamicCall("PrintGetMargin(int)", 2).toInt();
    // The control answers the last content index + 1.
    const int lastRow = control->dynamicCall("GetRows(int)", sheet).toInt() - 1;
    const int lastCol = control->dynamicCall("GetCols(int)", sheet).toInt() - 1;

    QList<int> widths;
    int total = 0;
    for (int c = 0; c <= lastCol; ++c) {
        widths.append(control->dynamicCall("GetColWidth(int, int, int)", 0, c, sheet).toInt());
        total += widths.last();
    }
    int kept = 0;
    for (int c : keepColumns)
        kept += control->dynamicCall("GetColWidth(int, int, int)", 0, c, sheet).toInt();

    // Without width left to share (kept columns as wide as the sheet, or wider than the page)
    // no ratio exists: the columns stay as they are rather than collapse or turn negative.
    if (total > available && total > kept && available > kept) {
        const float ratio = float(available - kept) / float(total - kept);
        for (int c = 1; c <= lastCol; ++c) {
            if (keepColumns.contains(c))
                continue;
            bool picture = false;
            for (int r = 1; r <= lastRow && !picture; ++r)
                picture = control->dynamicCall("GetCellImageIndex(int, int, int)", c, r, sheet).toInt() >= 0;
            if (picture)
                continue;
            const int width = int(float(widths[c]) * ratio);
            control->dynamicCall("SetColWidth(int, int, int, int)", 0, width, c, sheet);
        }
    }
    control->dynamicCall("SetCurSheet(int)", previous);
}

void fitRowHeights(QAxWidget *control, const QMap<int, int> &cells, int column, int lineHeight)
{
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const QString text
            = control->dynamicCall("GetCellString(int, int, int)", column, it.value(), it.key()).toString();
        const int lines = text.split(QStringLiteral("\r\n")).size();
        control->dynamicCall("SetRowHeight(int, int, int, int)", 1, lineHeight * lines + 10, it.value(), it.key());
    }
}
