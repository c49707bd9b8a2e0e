// What paper does with a sheet's texts, for the screen: a copy of the sheet is fitted to its
// paper by the print engine's own steps, and the cells a print of it would cut and the size each
// text prints at are answered. The spreadsheet views mark exactly those cells and draw the texts
// at paper's size where it reads well once install() has run.
#pragma once

namespace YDKPrintPaperFit {

// Lets every spreadsheet view ask paper.
void install();

} // namespace YDKPrintPaperFit
