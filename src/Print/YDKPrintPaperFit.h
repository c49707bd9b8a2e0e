// What paper does with a sheet, for the screen: once install() has run, every spreadsheet view
// takes the rows, texts, sizes and lines of the sheet it shows from the sheet's print layout
// (CellPrintLayout::layOut), which fits a copy of the sheet as a print fits it.
#pragma once

namespace YDKPrintPaperFit {

// Lets every spreadsheet view ask paper.
void install();

} // namespace YDKPrintPaperFit
