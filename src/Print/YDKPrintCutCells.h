// The question put before a print whose texts will not all fit on paper: the cells that would be
// cut at their edge are listed, and the user prints anyway or goes back to mend them.
#pragma once

#include <QStringList>
#include <QVariantList>

class QAxWidget;
class QWidget;

namespace YDKPrintCutCells {

// One listed cell: table, sheet, cell and the beginning of its text.
QString line(const QString &table, const QString &sheet, int col, int row, const QString &text);

// The listed cells of one sheet from its control's GetPrintCutCells: its cut texts only. A value
// that prints as "###" is no text cut at its edge, and the question does not name it.
QStringList lines(const QString &table, const QString &sheet, const QVariantList &cutCells);

// true to print: nothing is cut (nothing is asked), or the user chose "确定" over the list.
bool askPrintAnyway(const QStringList &lines, QWidget *parent);

// The listed cells of every sheet of control whose text a workbook holds only in part
// (GetExportCutCells), table naming them as in lines.
QStringList exportLines(QAxWidget *control, const QString &table);

// true to export: no text is cut (nothing is asked), or the user chose "确定" over the list.
bool askExportAnyway(const QStringList &lines, QWidget *parent);

} // namespace YDKPrintCutCells
