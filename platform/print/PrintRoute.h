// The one route every print path takes when a job cannot or should not reach a printer: a PDF
// file in a folder. YDK_PRINT_PDF_DIR names the folder (tests and the local run set it); without
// it, a machine with no installed printer prints into the user's documents folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "YDKAtomicFile.h"

#include <functional>
#include <memory>

namespace platform {

// The folder of the PDF route; empty when jobs go to the printer.
QString printPdfFolder();
// true when name is the name of an installed printer.
bool isInstalledPrinter(const QString &name);
// A new PDF file for a job in folder (created when missing), named after the job and the time,
// or null when the folder or the file cannot be made (the failure is noted for the job's
// message). A PDF writer writes into the file's device(); keepRoutedPdf() then puts it under
// its name, whole, and notes it as printed, or notes why it could not: a job that fails leaves
// nothing under the name.
std::unique_ptr<YDKAtomicFile::Writer> newRoutedPdf(const QString &folder, const QString &jobName);
bool keepRoutedPdf(YDKAtomicFile::Writer &file);

// A PDF file a job did not write: its path and the system's error number of the failed step
// (0 or -1 when it had none).
struct PdfFailure
{
    QString path;
    int errorNumber = 0;
};

// The PDF files jobs were routed to since the last take, oldest first, and those they failed to
// write: the program tells the user where a print went, since nothing reached a printer, or why
// it went nowhere. Every route records its files here. The take waits for the jobs still
// writing.
struct PrintedPdfs
{
    QStringList files;
    QVector<PdfFailure> failed;
};
void notePrintedPdf(const QString &path);
void notePdfFailure(const QString &path, int errorNumber);
PrintedPdfs takePrintedPdfs();

// A job that writes the PDF file at path and answers 0 when it did, else the system's error
// number of the step that failed (-1 when it had none). It runs now, or, while a
// PdfJobsInBackground lives, on a worker thread beside the next ones: it must own everything it
// reads. Its file is noted as printed once written, or as failed. false only when it ran now
// and failed.
bool runPdfJob(const QString &path, const std::function<int()> &job);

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
