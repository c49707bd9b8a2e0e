// The one route every print path takes when a job cannot or should not reach a printer: a PDF
// file in a folder. YDK_PRINT_PDF_DIR names the folder (tests and the local run set it); without
// it, a machine with no installed printer prints into the user's documents folder.
#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

namespace platform {

// The folder of the PDF route; empty when jobs go to the printer.
QString printPdfFolder();
// true when name is the name of an installed printer.
bool isInstalledPrinter(const QString &name);
// Sends printer's next job to a new PDF file in folder (created when missing), named after the
// job and the time. false, printer untouched, when the folder cannot be created.
bool routePrinterToPdf(QPrinter &printer, const QString &folder, const QString &jobName);

// The PDF files jobs were routed to since the last take, oldest first: the program tells the user
// where a print went, since nothing reached a printer. Every route records its file here.
void notePrintedPdf(const QString &path);
QStringList takePrintedPdfs();

} // namespace platform
