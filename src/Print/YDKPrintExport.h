// Exporting a table as the print lays it out: the PDF file holds the pages 开始 → 打印 prints
// (the print engine's pagination and fitting), and the workbook keeps the table's own sizes with
// a page setup fitted to the same number of pages, so an office suite prints it alike.
#pragma once

#include <QString>

class QAxWidget;

namespace YDKPrintExport {

enum class Format { Workbook, Pdf };

// Writes what control shows (unsaved edits included; nothing is saved into the table, whose file
// is tablePath) to target, replacing it. Each sheet is fitted once and paginated once. Answers
// 1 written, 0 not (target then untouched); reason, when given, then receives why, in words for
// the user. A PDF export asks first, as 打印 does, when texts would be cut at their cells' edges,
// and a workbook export when texts are longer than a workbook's cell holds (the box's parent is
// control's window); Cancelled when the user goes back to the table.
constexpr int Cancelled = -1;
int exportTable(
    QAxWidget *control, const QString &tablePath, const QString &target, Format format, QString *reason = nullptr);

} // namespace YDKPrintExport
