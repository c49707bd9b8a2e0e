// Page fitting: the engine's entries into the sheet's one print layout (CellPrintLayout), which
// fits the sheet's columns, rows, fonts and floating images to the printable area of its paper.
// A change made on a page control goes to the preview control as well, so what prints matches
// the page view.
#include "YDKPrintPreviewDlg.h"

#include "AxControl.h"
#include "CellPrintLayout.h"
#include "QAxWidget.h"

namespace {

AxControl *cellsOf(QAxWidget *control)
{
    return control ? control->controlObject() : nullptr;
}

} // namespace

CellPrintLayout &YDKPrintPreviewDlg::layoutFor(QAxWidget *control)
{
    if (!m_layout)
        m_layout = std::make_unique<CellPrintLayout>();
    m_layout->setMirror(m_preview && m_preview.get() != control ? cellsOf(m_preview.get()) : nullptr);
    return *m_layout;
}

int YDKPrintPreviewDlg::columnSlack() const
{
    return m_layout ? m_layout->columnSlack() : 0;
}

int YDKPrintPreviewDlg::rowSlack() const
{
    return m_layout ? m_layout->rowSlack() : 0;
}

void YDKPrintPreviewDlg::setSlacks(int column, int row)
{
    layoutFor(nullptr).setSlacks(column, row);
}

void YDKPrintPreviewDlg::fitSheet(QAxWidget *control, int sheet, int rows)
{
    if (!cellsOf(control))
        return;
    // The steps of the sheet's one print layout (CellPrintLayout::fitSheet).
    layoutFor(control).growRowsToTexts(cellsOf(control), sheet);
    widenColumnsForText(control, sheet);
    shrinkFontsToWidth(control, sheet);
    fitSheetToPage(control, sheet, 0, rows, FitColumns | FitRows);
    spreadColumnSlack(control, sheet);
    balanceRowHeights(control, sheet);
    keepSheetOnPage(control, sheet, rows);
}

void YDKPrintPreviewDlg::widenColumnsForText(QAxWidget *control, int sheet)
{
    if (cellsOf(control))
        layoutFor(control).widenColumnsForText(cellsOf(control), sheet);
}

void YDKPrintPreviewDlg::shrinkFontsToWidth(QAxWidget *control, int sheet)
{
    if (cellsOf(control))
        layoutFor(control).shrinkFontsToWidth(cellsOf(control), sheet);
}

void YDKPrintPreviewDlg::fitSheetToPage(QAxWidget *control, int sheet, int rowBeforeFirst, int lastRow, int flags)
{
    if (!cellsOf(control))
        return;
    // The printing control keeps its pictures where the table puts them; a control shown as a
    // page moves them with its cells and takes the fitted size.
    const bool page = control != m_preview.get();
    const QSize fitted
        = layoutFor(control).fitSheetToPage(cellsOf(control), sheet, rowBeforeFirst, lastRow, flags, page);
    if (!page)
        return;
    control->setMinimumWidth(fitted.width());
    control->setMinimumHeight(fitted.height());
}

void YDKPrintPreviewDlg::keepSheetOnPage(QAxWidget *control, int sheet, int lastRow)
{
    if (cellsOf(control))
        layoutFor(control).keepSheetOnPage(cellsOf(control), sheet, lastRow);
}

int YDKPrintPreviewDlg::fitColumnsToPage(QAxWidget *control, int sheet)
{
    return cellsOf(control) ? layoutFor(control).fitColumnsToPage(cellsOf(control), sheet) : 0;
}

int YDKPrintPreviewDlg::fitRowsToPage(QAxWidget *control, int sheet, int rowBeforeFirst, int lastRow)
{
    return cellsOf(control) ? layoutFor(control).fitRowsToPage(cellsOf(control), sheet, rowBeforeFirst, lastRow) : 0;
}

void YDKPrintPreviewDlg::spreadColumnSlack(QAxWidget *control, int sheet)
{
    if (cellsOf(control))
        layoutFor(control).spreadColumnSlack(cellsOf(control), sheet);
}

void YDKPrintPreviewDlg::balanceRowHeights(QAxWidget *control, int sheet)
{
    if (cellsOf(control))
        layoutFor(control).balanceRowHeights(cellsOf(control), sheet);
}

bool YDKPrintPreviewDlg::isRowBlank(QAxWidget *control, int row, int sheet)
{
    return !cellsOf(control) || CellPrintLayout::isRowBlank(cellsOf(control), row, sheet);
}

YDKPrintPreviewDlg::MergeRange YDKPrintPreviewDlg::getMergeRange(QAxWidget *control, int col, int row)
{
    if (!cellsOf(control))
        return MergeRange {};
    const CellPrintLayout::MergeRange range = CellPrintLayout::getMergeRange(cellsOf(control), col, row);
    return {range.col, range.row, range.firstCol, range.firstRow, range.lastCol, range.lastRow};
}
