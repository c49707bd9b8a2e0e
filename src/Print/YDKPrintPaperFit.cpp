#include "YDKPrintPaperFit.h"

#include "CellControl.h"
#include "CellPaginator.h"
#include "CellPainter.h"
#include "CellView.h"
#include "QAxWidget.h"
#include "YDKPrintPreviewDlg.h"

#include <algorithm>

namespace {

double textPointsOf(const CellWorkbook &book, const Cell &cell)
{
    return cell.format.fontSize > 0 ? cell.format.fontSize : book.defaultFontSize;
}

// The printed texts of sheet by CellPainter::cellKey: each one's CellPainter::PaperVerdict and
// the size it prints at, in points at the sheet's own scale: the cell's own size shrunk as paper
// shrinks the text beyond the page's scaling of the whole sheet.
QHash<quint64, CellPainter::PaperText> paperTexts(const CellWorkbook &book, int sheet)
{
    QHash<quint64, CellPainter::PaperText> verdicts;
    QAxWidget control(QString::fromLatin1(CellControl::ClassId));
    auto *cells = static_cast<CellControl *>(control.controlObject());
    if (!cells)
        return verdicts;
    cells->setWorkbook(book);
    // Prepared as the engine prepares the control it prints with.
    control.dynamicCall("SetRowHidden(int, int)", 0, 0);
    control.dynamicCall("SetColHidden(int, int)", 0, 0);
    control.dynamicCall("SetProtectFormula(bool)", false);
    control.dynamicCall("SetMergeRangePrintAttr(int, int)", 0, 0);
    control.dynamicCall("SetCurSheet(int)", sheet);
    // An engine without a table only fits: it has no preview control of its own to change.
    YDKPrintPreviewDlg engine(QString(), QString(), nullptr, nullptr);
    engine.fitSheet(&control, sheet, control.dynamicCall("GetRows(int)", sheet).toInt());
    for (const QVariant &cut : control.dynamicCall("GetPrintCutCells(int)", sheet).toList()) {
        const QVariantList cell = cut.toList();
        verdicts[CellPainter::cellKey(cell.value(0).toInt(), cell.value(1).toInt())].verdict
            = cell.value(3).toBool() ? CellPainter::PrintsHashed : CellPainter::PrintsCut;
    }
    // Each printed text's size, fitted as the page prints it (the fits are the ones just made).
    const CellWorkbook &fitted = cells->workbook();
    if (sheet < 0 || sheet >= fitted.sheets.size() || sheet >= book.sheets.size())
        return verdicts;
    const CellPaginator pages(fitted, sheet);
    if (pages.scale() <= 0)
        return verdicts;
    CellPainter paper(fitted, CellPainter::Paper);
    paper.setScale(pages.scale());
    const CellSheet &s = fitted.sheets[sheet];
    const CellSheet &own = book.sheets[sheet];
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            const int m = s.mergeAt(c, r);
            const CellRange block = m >= 0 ? s.merges[m] : CellRange {c, r, c, r};
            if (block.c1 != c || block.r1 != r || s.rowHidden[r] || s.colHidden[c] || s.cell(c, r).text.isEmpty())
                continue;
            const QSizeF size(pages.colOffset(block.c2 + 1) - pages.colOffset(block.c1),
                pages.rowOffset(block.r2 + 1) - pages.rowOffset(block.r1));
            double points = 0;
            const Cell &printed = s.cell(c, r);
            paper.printsWhole(QRectF(QPointF(), size), printed, nullptr, nullptr, &points);
            // Fitting the sheet to its page scales every text with its columns; the screen keeps
            // the sheet's own sizes, so it takes only the text's own shrinking on paper (a text the
            // floor keeps larger than the page's scaling shows at its own size).
            const double pageSize = textPointsOf(fitted, printed) * pages.scale();
            if (points > 0 && pageSize > 0 && own.isCell(c, r))
                verdicts[CellPainter::cellKey(c, r)].points
                    = textPointsOf(book, own.cell(c, r)) * std::min(1.0, points / pageSize);
        }
    }
    return verdicts;
}

} // namespace

namespace YDKPrintPaperFit {

void install()
{
    CellView::setPaperFitter(&paperTexts);
}

} // namespace YDKPrintPaperFit
