// Tells the user where a print went when it became PDF files instead of paper: one message per
// print job, naming the file, or the folder when the job wrote several; or, when a file could
// not be written, which folder, why and what to do.
#pragma once

class QWidget;

namespace YDKPrintedPdfNotice {

// Forgets the files noted before a print starts, so its message counts only what it wrote.
void startPrint();

// Shows the message for the PDF files written or failed since the last call and forgets them;
// false, and nothing shown, when no PDF file was asked for.
bool showIfPrinted(QWidget *parent);

} // namespace YDKPrintedPdfNotice
