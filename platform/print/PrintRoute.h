// The one route every print path takes when a job cannot or should not reach a printer: a PDF
// file in a folder. YDK_PRINT_PDF_DIR names the folder (tests and the local run set it); without
// it, a machine with no installed printer prints into the user's documents folder.
#pragma once

#include <QString>
#include <QStringList>

#include "YDKAtomicFile.h"

#include <functional>
#include <memory>

class QPrinter;

namespace platform {

// The folder of the PDF route; empty when jobs go to the printer.
QString printPdfFolder();
// true when name is the name of an installed printer.
bool isInstalledPrinter(const QString &name);
// Sends printer's next job to a new PDF file in folder (created when missing), named after the
// job and the time. The printer writes a temporary file beside it; once the job ended,
// keepRoutedPdf() puts it under its name, whole, and notes it as printed (a job that fails
// leaves nothing when the file goes). Null, printer untouched, when the folder or the
// temporary file cannot be made.
std::unique_ptr<YDKAtomicFile::Writer> routePrinterToPdf(
    QPrinter &printer, const QString &folder, const QString &jobName);
bool keepRoutedPdf(YDKAtomicFile::Writer &file);

// The PDF files jobs were routed to since the last take, oldest first: the program tells the user
// where a print went, since nothing reached a printer. Every route records its file here. The
// take waits for the jobs still writing and leaves out the files they failed to write.
void notePrintedPdf(const QString &path);
QStringList takePrintedPdfs();

// A job that writes the PDF file at path and answers whether it did. It runs now, or, while a
// PdfJobsInBackground lives, on a worker thread beside the next ones: it must own everything it
// reads. Its file is noted as printed once written. false only when it ran now and failed.
bool runPdfJob(const QString &path, const std::function<bool()> &job);

// Lets the PDF jobs started while it lives run side by side on worker threads, so a run of many
// sheets is not one file after another; its end waits for them, so its owner ends with every
// file written. GUI thread only; runs may nest.
class PdfJobsInBackground
{
public:
    PdfJobsInBackground();
    ~PdfJobsInBackground();
    PdfJobsInBackground(const PdfJobsInBackground &) = delete;
    PdfJobsInBackground &operator=(const PdfJobsInBackground &) = delete;
};

} // namespace platform
