// What paper does with a sheet's texts, for the screen: a copy of the sheet is fitted to its
// paper by the print engine's own steps, and the cells a print of it would cut are answered. The
// spreadsheet views mark exactly those cells once install() has run.
#pragma once

#include <QHash>

class CellWorkbook;

namespace YDKPrintPaperFit {

// The cut cells of sheet (CellPainter::cellKey of each, with its CellPainter::PaperVerdict).
QHash<quint64, int> cutCells(const CellWorkbook &book, int sheet);

// Lets every spreadsheet view ask cutCells.
void install();

} // namespace YDKPrintPaperFit
