#include "YDKPrintPaperFit.h"

#include "CellControl.h"
#include "CellPainter.h"
#include "CellView.h"
#include "QAxWidget.h"
#include "YDKPrintPreviewDlg.h"

namespace YDKPrintPaperFit {

QHash<quint64, int> cutCells(const CellWorkbook &book, int sheet)
{
    QHash<quint64, int> verdicts;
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
        verdicts.insert(CellPainter::cellKey(cell.value(0).toInt(), cell.value(1).toInt()),
            cell.value(3).toBool() ? CellPainter::PrintsHashed : CellPainter::PrintsCut);
    }
    return verdicts;
}

void install()
{
    CellView::setPaperFitter(&cutCells);
}

} // namespace YDKPrintPaperFit
