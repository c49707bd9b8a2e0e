// Where print jobs go, and what became of them: a printer, or, when a job cannot or should not
// reach one, a PDF file in a folder. YDK_PRINT_PDF_DIR names the folder (tests and the local run
// set it); without it, a machine with no installed printer prints into the user's documents
// folder. Every job notes here whether it printed, so each print can tell the user the truth.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

#include "YDKAtomicFile.h"

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

// The folder of the PDF route; empty when jobs go to the printer.
QString printPdfFolder();
// The installed printers, in the system's order, and the default one ("" when none is set).
QStringList installedPrinters();
QString defaultPrinterName();
// true when name is the name of an installed printer.
bool isInstalledPrinter(const QString &name);
// The route's folder held by its descriptor, made when missing, judged by the rule the updater's
// download folder is judged by (TrustedFolder.h), and cleared of what killed jobs left. A folder
// refused or that cannot be made comes back closed, noted as the failure of fileName in it.
YDKAtomicFile::Folder openPdfFolder(const QString &folder, const QString &fileName);
// A new PDF file for a job in folder (created when missing), named after the job and the time,
// or null when the folder or the file cannot be made (the failure is noted for the job's
// message). writeRoutedPdf() then paints it as paintPdf() does and notes it as printed, or why
// it was not: a job that fails leaves nothing under the name.
std::unique_ptr<YDKAtomicFile::Writer> newRoutedPdf(const QString &folder, const QString &jobName);

// Paints the pages of a job on a begun painter and its device (which takes newPage() between
// pages); false when the job could not be painted whole.
using PaintPages = std::function<bool(QPainter &painter, QPagedPaintDevice &device)>;

// Paints a PDF into file's device (setup sets the writer's page, resolution and title first) and
// puts the file under its name only after a whole paint: a painter that does not begin or end, a
// paint that answers false, or a write the device refused commits nothing, so no file appears
// and an older one under the name stays as it was; the temporary file is gone on return. Every
// PDF the print routes and the exports paint goes through here. 0 when the file took its name,
// else the system's error number of the failed step (-1 when it had none).
int paintPdf(YDKAtomicFile::Writer &file, const std::function<void(QPdfWriter &)> &setup, const PaintPages &paint);
// paintPdf() on a file of newRoutedPdf(), noted as printed or failed for the job's message.
bool writeRoutedPdf(
    YDKAtomicFile::Writer &file, const std::function<void(QPdfWriter &)> &setup, const PaintPages &paint);

// Why a job meant for a printer did not reach it.
enum class PrinterProblem {
    NoPrinter, // no printer named and no default one
    Missing, // the named printer is not installed (any more)
    Refused, // the printer did not take the job
    Unfinished, // the job was started but could not be ended: the printer may hold part of it
};
struct PrinterFailure
{
    QString printer;
    PrinterProblem problem = PrinterProblem::Refused;
};

// Sends a job to the printer called name (the default printer when empty) through printer,
// whose page layout and resolution the caller has set. Notes the job as sent, or why it was
// not, for the print's message; false when it was not sent.
bool printOnPrinter(QPrinter &printer, const QString &name, const PaintPages &paint);

// A PDF file a job did not write: its path and the system's error number of the failed step
// (0 or -1 when it had none).
struct PdfFailure
{
    QString path;
    int errorNumber = 0;
    // A folder the route refused: the part refused and why, in the user's words; else empty.
    QString refusal;
    // What the user can do about that refusal, in the user's words.
    QString step;
};

// What the jobs since the last take did: the PDF files they were routed to, oldest first, and
// those they failed to write; the printers that took a job and the jobs no printer took. The
// program tells the user from it where a print went or why it went nowhere. Every route records
// its jobs here. The take waits for the jobs still writing.
struct PrintedPdfs
{
    QStringList files;
    QVector<PdfFailure> failed;
    QStringList sentTo; // a printer's name per job it took
    QVector<PrinterFailure> notSent;
    bool isEmpty() const { return files.isEmpty() && failed.isEmpty() && sentTo.isEmpty() && notSent.isEmpty(); }
};
void notePrintedPdf(const QString &path);
void notePdfFailure(
    const QString &path, int errorNumber, const QString &refusal = QString(), const QString &step = QString());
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

// Test seam: while one lives the system's printers are left alone. Its printers are the installed
// ones (the first the default; the PDF route is taken only without any), and each job sent to
// one is answered as it says: printed (painted into a PDF kept in memory and recorded),
// refused, or met with the printer gone, as a printer unplugged after it was chosen.
class PrinterStandIn
{
public:
    enum class Answer { Print, Refuse, Vanish };
    struct Job
    {
        QString printer;
        QString document;
        int pages = 0;
    };
    explicit PrinterStandIn(const QStringList &printers, Answer answer = Answer::Print);
    ~PrinterStandIn();
    PrinterStandIn(const PrinterStandIn &) = delete;
    PrinterStandIn &operator=(const PrinterStandIn &) = delete;

    void setAnswer(Answer answer) { m_answer = answer; }
    // The first jobs are printed, whatever the answer: a printer that fails in the middle of a run.
    void printFirst(int jobs) { m_printFirst = jobs; }
    // The jobs the printers took, oldest first.
    const QVector<Job> &printed() const { return m_printed; }
    // Every job that reached a printer, taken or not.
    int asked() const { return m_asked; }

private:
    friend bool printOnPrinter(QPrinter &, const QString &, const PaintPages &);
    friend QStringList installedPrinters();
    friend QString defaultPrinterName();
    QStringList m_printers;
    Answer m_answer;
    QVector<Job> m_printed;
    int m_asked = 0;
    int m_printFirst = 0;
};

// Test seam: while one lives every PDF job's function, and so what it owns, is kept after the job
// ran, as a thread pool that deletes a finished job only later does.
class KeptPdfJobs
{
public:
    KeptPdfJobs();
    ~KeptPdfJobs();
    KeptPdfJobs(const KeptPdfJobs &) = delete;
    KeptPdfJobs &operator=(const KeptPdfJobs &) = delete;
    int kept() const { return m_jobs.size(); }

private:
    friend bool runPdfJob(const QString &, const std::function<int()> &);
    QVector<std::function<int()>> m_jobs;
};

// Test seam: while one lives every paintPdf() fails once its pages are painted, as a paint
// engine that cannot finish its job would; atFailure, when given, runs at that moment on the
// job's thread (what another process does then).
class FailingPdfPaint
{
public:
    explicit FailingPdfPaint(std::function<void()> atFailure = {});
    ~FailingPdfPaint();
    FailingPdfPaint(const FailingPdfPaint &) = delete;
    FailingPdfPaint &operator=(const FailingPdfPaint &) = delete;
    int failed() const { return m_failed; }

private:
    friend int paintPdf(YDKAtomicFile::Writer &, const std::function<void(QPdfWriter &)> &, const PaintPages &);
    std::atomic<int> m_failed {0}; // jobs paint on worker threads
    std::function<void()> m_atFailure;
};

} // namespace platform
