// Print jobs of the spreadsheet control: one sheet to the printer (or the PDF route), and the
// whole workbook into one PDF file. Every page comes from CellPaginator and CellPageRenderer.
#pragma once

#include "CellPageRenderer.h"

#include <QDateTime>
#include <QImage>
#include <QString>

class CellWorkbook;

namespace CellPrinting {

// Prints one copy of a sheet: to the printer the settings name (the system default when it is
// empty or not installed), or as the next "print-NNNN-sheet-S.pdf" in the PDF route's folder.
// false, and nothing printed, for a sheet without pages or an output that cannot be opened.
// tableName is what "&N" prints (the sheet's label when empty). Within a
// platform::PdfJobsInBackground the PDF file is written on a worker thread after this returns.
bool printSheet(const CellWorkbook &book, int sheet, const QDateTime &now, const QString &tableName = QString());

// Every sheet in order into one PDF at path, replacing it. false leaves no file behind and an
// existing one untouched. A workbook without pages gives one blank page.
bool exportPdf(
    const CellWorkbook &book, const QString &path, const QDateTime &now, const QString &tableName = QString());

// Page page (from 0) of a sheet as a print job paints it, the whole paper width pixels wide:
// what the print preview shows. Null for a page the sheet does not have.
QImage pageImage(const CellWorkbook &book, int sheet, int page, int width, const QDateTime &now,
    const QString &tableName = QString());

// Every page of a sheet as pageImage paints it, the sheet paginated once.
QVector<QImage> pageImages(
    const CellWorkbook &book, int sheet, int width, const QDateTime &now, const QString &tableName = QString());

// The paper every page is printed on, orientation applied, in tenths of a millimetre.
QSizeF paperSize(const CellWorkbook &book);

// The cells of a sheet whose text a print would cut at the cell's edge, row by row.
QVector<CellPageRenderer::CutCell> cutCells(const CellWorkbook &book, int sheet);

// The folder PDF print jobs go to: the folder set on CellControl, else the shared print route;
// empty when jobs go to a printer.
QString pdfFolder();

} // namespace CellPrinting
