// Row, column, sheet and clipboard commands on the current tab's control.
#include "YDKExcelEdit.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "QAxWidget.h"
#include "YDKEditRecords.h"

#include <QInputDialog>

namespace {

enum ShiftKind { RowDeleted = 1, ColumnDeleted = 2, RowInserted = 3, ColumnInserted = 4 };

struct Range
{
    int firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
};

Range selection(QAxWidget *ocx)
{
    QVariantList out {0, 0, 0, 0};
    ocx->dynamicCall("GetSelectRange(int&, int&, int&, int&)", out);
    return {out.value(0).toInt(), out.value(1).toInt(), out.value(2).toInt(), out.value(3).toInt()};
}

} // namespace

void YDKExcelEdit::publishRowColumnEdit(int sheet, int kind, int index)
{
    // The table's name goes with the edit so that only its own configuration shifts.
    publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {sheet, kind, index, currentTableName()});
}

void YDKExcelEdit::insertRow()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("插入行"));
    const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    ocx->dynamicCall("InsertRow2(int, int, int, int)", row, 1, sheet, 2);
    publishRowColumnEdit(sheet, RowInserted, row);
}

void YDKExcelEdit::insertColumn()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("插入列"));
    const int col = ocx->dynamicCall("GetCurrentCol()").toInt();
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    ocx->dynamicCall("InsertCol2(int, int, int, int)", col, 1, sheet, 2);
    publishRowColumnEdit(sheet, ColumnInserted, col);
}

void YDKExcelEdit::deleteRow()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("删除行"));
    const int row = ocx->dynamicCall("GetCurrentRow()").toInt();
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    ocx->dynamicCall("DeleteRow(int, int, int)", row, 1, sheet);
    publishRowColumnEdit(sheet, RowDeleted, row);
}

void YDKExcelEdit::deleteColumn()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("删除列"));
    const int col = ocx->dynamicCall("GetCurrentCol()").toInt();
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    ocx->dynamicCall("Deletecol(int, int, int)", col, 1, sheet);
    publishRowColumnEdit(sheet, ColumnDeleted, col);
}

void YDKExcelEdit::insertSheetBefore()
{
    if (QAxWidget *ocx = control())
        ocx->dynamicCall("InsertSheet(int, int)", ocx->dynamicCall("GetCurSheet()").toInt(), 1);
}

void YDKExcelEdit::insertSheetAfter()
{
    if (QAxWidget *ocx = control())
        ocx->dynamicCall("InsertSheet(int, int)", ocx->dynamicCall("GetCurSheet()").toInt() + 1, 1);
}

void YDKExcelEdit::copySheet()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int cur = ocx->dynamicCall("GetCurSheet()").toInt();
    const int total = ocx->dynamicCall("GetTotalSheets()").toInt();
    ocx->dynamicCall("InsertSheet(int, int)", total, 1);
    ocx->dynamicCall("CopySheet(int, int)", total, cur);
}

void YDKExcelEdit::deleteSheet()
{
    if (QAxWidget *ocx = control())
        ocx->dynamicCall("DeleteSheet(int, int)", ocx->dynamicCall("GetCurSheet()").toInt(), 1);
}

void YDKExcelEdit::renameSheet()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int cur = ocx->dynamicCall("GetCurSheet()").toInt();
    const QString label = ocx->dynamicCall("GetSheetLabel(int)", cur).toString();
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("设置页签"), QStringLiteral("设置当前页签"),
        QLineEdit::Normal, label, &ok, Qt::Dialog | Qt::WindowCloseButtonHint);
    // The dialog may outlive the tab; ask the container again.
    ocx = control();
    if (ok && !text.isEmpty() && ocx)
        ocx->dynamicCall("SetSheetLabel(int, QString)", cur, text);
}

void YDKExcelEdit::sortSheets()
{
    if (QAxWidget *ocx = control())
        ocx->dynamicCall("SortStyleSheetDlg()");
}

void YDKExcelEdit::cutRange()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const Range r = selection(ocx);
    ocx->dynamicCall("CutRange(int, int, int, int)", r.firstCol, r.firstRow, r.lastCol, r.lastRow);
}

void YDKExcelEdit::copyRange()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("复制"));
    const Range r = selection(ocx);
    ocx->dynamicCall("CopyRange(int, int, int, int)", r.firstCol, r.firstRow, r.lastCol, r.lastRow);
}

void YDKExcelEdit::pasteRange()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("黏贴"));
    const Range r = selection(ocx);
    ocx->dynamicCall("Paste(int, int, int, int, int)", r.firstCol, r.firstRow, 2, 1, 1);
}

void YDKExcelEdit::undo()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("撤销"));
    ocx->dynamicCall("Undo()");
}

void YDKExcelEdit::redo()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("重做"));
    ocx->dynamicCall("Redo()");
}
