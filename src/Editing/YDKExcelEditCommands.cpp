// Row, column, sheet and clipboard commands on the current tab's control.
#include "YDKExcelEdit.h"

#include "LumoObserver.h"
#include "LumoTopics.h"
#include "QAxWidget.h"
#include "YDKCllConfig.h"
#include "YDKEditRecords.h"

#include <QInputDialog>

namespace {

// These numbers travel in the published message in the same place as int(YDKTableShiftKind) does
// for sheets, so they are part of what subscribers read and must not be renumbered on this side
// alone.
enum ShiftKind { RowDeleted = 1, ColumnDeleted = 2, RowInserted = 3, ColumnInserted = 4 };

struct Range
{
    int firstCol = 0, firstRow = 0, lastCol = 0, lastRow = 0;
};

// The control writes the corners back into the list, column before row: first column, first row,
// last column, last row. An item that is missing or not a number reads as 0.
Range selection(QAxWidget *ocx)
{
    QVariantList out {0, 0, 0, 0};
    ocx->dynamicCall("GetSelectRange(int&, int&, int&, int&)", out);
    return {out.value(0).toInt(), out.value(1).toInt(), out.value(2).toInt(), out.value(3).toInt()};
}

} // namespace

// Shared body of the four row and column commands. Inserting a row at row 5 of sheet 0 publishes
// sheet 0, kind 3, index 5 and the table's name. Without a control it returns before the record is
// written, so no operation is logged that did not take place.
void YDKExcelEdit::editRowOrColumn(const QString &record, bool column, bool insert)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(record);
    // Position and sheet are read before the edit, since the same values must reach both the
    // control and the message, and the edit may move the current cell.
    const int index = ocx->dynamicCall(column ? "GetCurrentCol()" : "GetCurrentRow()").toInt();
    const int sheet = ocx->dynamicCall("GetCurSheet()").toInt();
    if (insert)
        ocx->dynamicCall(
            column ? "InsertCol2(int, int, int, int)" : "InsertRow2(int, int, int, int)", index, 1, sheet, 2);
    else
        ocx->dynamicCall(column ? "Deletecol(int, int, int)" : "DeleteRow(int, int, int)", index, 1, sheet);
    const int kind = insert ? (column ? ColumnInserted : RowInserted) : (column ? ColumnDeleted : RowDeleted);
    // The table's name goes with the edit so that only its own configuration shifts.
    publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {sheet, kind, index, currentTableName()});
}

void YDKExcelEdit::insertRow()
{
    editRowOrColumn(QStringLiteral("插入行"), false, true);
}

void YDKExcelEdit::insertColumn()
{
    editRowOrColumn(QStringLiteral("插入列"), true, true);
}

void YDKExcelEdit::deleteRow()
{
    editRowOrColumn(QStringLiteral("删除行"), false, false);
}

void YDKExcelEdit::deleteColumn()
{
    editRowOrColumn(QStringLiteral("删除列"), true, false);
}

// The filling configuration addresses sheets by index: it follows every sheet that moves.
void YDKExcelEdit::publishSheetShift(int sheet, YDKTableShiftKind kind, const QVariant &index)
{
    // index depends on the kind: the sheet's position for an insertion or deletion, the whole list
    // of the new order for a reordering.
    publishTopic(LumoTopics::ExcelWidgetUpdateIntelligentize, {sheet, int(kind), index, currentTableName()});
}

// The new sheet takes the index given here. With sheet 2 current, offset 0 inserts at 2 and pushes
// the current sheet to 3; offset 1 inserts at 3 and leaves it in place. The shift is published
// only when the control returns a positive result, so a refused insertion leaves the
// configuration's sheet indexes alone.
void YDKExcelEdit::insertSheetAt(int offset)
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int at = ocx->dynamicCall("GetCurSheet()").toInt() + offset;
    if (ocx->dynamicCall("InsertSheet(int, int)", at, 1).toInt() > 0)
        publishSheetShift(at, YDKTableShiftKind::SheetInserted, at);
}

void YDKExcelEdit::insertSheetBefore()
{
    insertSheetAt(0);
}

void YDKExcelEdit::insertSheetAfter()
{
    insertSheetAt(1);
}

void YDKExcelEdit::copySheet()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    // The copy is appended: no sheet moves.
    const int cur = ocx->dynamicCall("GetCurSheet()").toInt();
    // Taken before the insertion, the count is also the index of the appended sheet, as sheets
    // count from 0: with three sheets (0 to 2) the new one is 3, and the current sheet is copied
    // into it. Read after the insertion it would point one past the end.
    const int total = ocx->dynamicCall("GetTotalSheets()").toInt();
    ocx->dynamicCall("InsertSheet(int, int)", total, 1);
    ocx->dynamicCall("CopySheet(int, int)", total, cur);
}

void YDKExcelEdit::deleteSheet()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const int cur = ocx->dynamicCall("GetCurSheet()").toInt();
    // Only a positive result publishes the shift; otherwise the configuration would drop a sheet
    // that still exists.
    if (ocx->dynamicCall("DeleteSheet(int, int)", cur, 1).toInt() > 0)
        publishSheetShift(cur, YDKTableShiftKind::SheetDeleted, cur);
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
    // A cancelled dialog or an empty text keeps the old label. Nothing is published, since the
    // configuration goes by index and a new label moves no sheet.
    if (ok && !text.isEmpty() && ocx)
        ocx->dynamicCall("SetSheetLabel(int, QString)", cur, text);
}

void YDKExcelEdit::sortSheets()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    ocx->dynamicCall("SortStyleSheetDlg()");
    // The dialog may outlive the tab; ask the container again.
    ocx = control();
    if (!ocx)
        return;
    const QVariantList order = ocx->dynamicCall("GetSheetSortOrder()").toList();
    bool moved = false;
    // Compares the order with the identity: 0, 1, 2 means that nothing moved and nothing is
    // published, while 2, 0, 1 is sent as a whole. An empty list also counts as unmoved.
    for (int i = 0; i < order.size(); ++i)
        moved = moved || order.at(i).toInt() != i;
    if (moved)
        publishSheetShift(0, YDKTableShiftKind::SheetsReordered, order);
}

void YDKExcelEdit::cutRange()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    const Range r = selection(ocx);
    ocx->dynamicCall("CutRange(int, int, int, int)", r.firstCol, r.firstRow, r.lastCol, r.lastRow);
    // The change was made through the control's interface and not by typing, so the measured cells
    // have to be rechecked explicitly. Copying changes no cell and needs no such call.
    followCellChanges();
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
    // Only the selection's first column and row are passed on; how far the selection extends plays
    // no part in the call.
    ocx->dynamicCall("Paste(int, int, int, int, int)", r.firstCol, r.firstRow, 2, 1, 1);
    followCellChanges();
}

void YDKExcelEdit::undo()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("撤销"));
    ocx->dynamicCall("Undo()");
    // Must follow Undo, since it checks the cells as they are afterwards. The argument true marks
    // the values as replayed, not as new input; redo does the same.
    followCellChanges(true);
}

void YDKExcelEdit::redo()
{
    QAxWidget *ocx = control();
    if (!ocx)
        return;
    YDKEditRecords::write(QStringLiteral("重做"));
    ocx->dynamicCall("Redo()");
    followCellChanges(true);
}
