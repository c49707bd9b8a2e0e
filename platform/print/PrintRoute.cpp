#include "PrintRoute.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

PrinterStandIn *&standIn()
{
    static PrinterStandIn *current = nullptr;
    return current;
}

FailingPdfPaint *&failingPaint()
{
    static FailingPdfPaint *current = nullptr;
    return current;
}

KeptPdfJobs *&keptJobs()
{
    static KeptPdfJobs *current = nullptr;
    return current;
}

} // namespace

QString printPdfFolder()
{
    const QString folder = qEnvironmentVariable("YDK_PRINT_PDF_DIR");
    if (!folder.isEmpty() && !standIn())
        return folder;
    if (installedPrinters().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QString();
}

QStringList installedPrinters()
{
    if (standIn())
        return standIn()->m_printers;
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    if (standIn())
        return standIn()->m_printers.value(0);
    return QPrinterInfo::defaultPrinterName();
}

bool isInstalledPrinter(const QString &name)
{
    return !name.isEmpty() && installedPrinters().contains(name);
}

YDKAtomicFile::Folder openPdfFolder(const QString &folder, const QString &fileName)
{
    YDKAtomicFile::Folder opened = YDKAtomicFile::Folder::openTrusted(folder, true);
    if (!opened.isOpen()) {
        // The rule's own refusals (a part another account owns or can write, a link it could
        // have made) are told by the part they name and what to do; a folder that cannot be made
        // or opened is told by the system's cause, as any other write.
        if (opened.ruled())
            notePdfFailure(QDir(folder).filePath(fileName), opened.errorNumber(), opened.refusal(), opened.step());
        else
            notePdfFailure(QDir(folder).filePath(fileName), opened.errorNumber());
        return opened;
    }
    // What a killed job left is no job's any more.
    YDKAtomicFile::removeLeftovers(opened);
    return opened;
}

std::unique_ptr<YDKAtomicFile::Writer> newRoutedPdf(const QString &folder, const QString &jobName)
{
    if (folder.isEmpty())
        return nullptr;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    const QString base = jobName + QLatin1Char('-') + stamp;
    const YDKAtomicFile::Folder opened = openPdfFolder(folder, base + QStringLiteral(".pdf"));
    if (!opened.isOpen())
        return nullptr;
    // Two jobs within the same millisecond must not overwrite each other.
    QString name = base + QStringLiteral(".pdf");
    for (int n = 2; opened.contains(name); ++n)
        name = base + QStringLiteral("-%1.pdf").arg(n);
    auto file = std::make_unique<YDKAtomicFile::Writer>(opened, name);
    if (!file->isOpen()) {
        notePdfFailure(file->path(), file->errorNumber());
        return nullptr;
    }
    return file;
}

int paintPdf(YDKAtomicFile::Writer &file, const std::function<void(QPdfWriter &)> &setup, const PaintPages &paint)
{
    // The temporary file goes before anyone hears of a failure: a background job's writer lives
    // on until its pool deletes the job, and the next print would number past what it left.
    bool written = false;
    const auto discardUnwritten = qScopeGuard([&] {
        if (!written)
            file.discard();
    });
    const auto failure = [&file] { return file.errorNumber() != 0 ? file.errorNumber() : -1; };
    {
        QPdfWriter writer(file.device());
        writer.setCreator(QStringLiteral("YDK"));
        if (setup)
            setup(writer);
        QPainter painter;
        if (!painter.begin(&writer))
            return failure();
        const bool painted = paint(painter, writer);
        bool ended = painter.end();
        if (failingPaint()) {
            ++failingPaint()->m_failed;
            if (failingPaint()->m_atFailure)
                failingPaint()->m_atFailure();
            ended = false;
        }
        if (!painted || !ended)
            return failure();
    }
    written = file.commit() == YDKAtomicFile::Result::Written;
    return written ? 0 : failure();
}

bool writeRoutedPdf(
    YDKAtomicFile::Writer &file, const std::function<void(QPdfWriter &)> &setup, const PaintPages &paint)
{
    const int error = paintPdf(file, setup, paint);
    if (error != 0) {
        notePdfFailure(file.path(), error);
        return false;
    }
    notePrintedPdf(file.path());
    return true;
}

namespace {

QVector<PrinterFailure> &notSentJobs()
{
    static QVector<PrinterFailure> jobs;
    return jobs;
}

QStringList &sentJobs()
{
    static QStringList jobs;
    return jobs;
}

bool notSent(const QString &printer, PrinterProblem problem)
{
    notSentJobs().append({printer, problem});
    return false;
}

// A job the stand-in's printer took: painted as the printer would be, into memory.
int standInPages(QPrinter &printer, const PaintPages &paint, bool *painted)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&bytes);
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        QPainter painter;
        *painted = painter.begin(&writer) && paint(painter, writer) && painter.end();
    }
    return int(bytes.data().count("/Type /Page\n"));
}

} // namespace

bool printOnPrinter(QPrinter &printer, const QString &name, const PaintPages &paint)
{
    const QString target = name.isEmpty() ? defaultPrinterName() : name;
    if (target.isEmpty())
        return notSent(target, PrinterProblem::NoPrinter);
    if (PrinterStandIn *stand = standIn()) {
        const PrinterStandIn::Answer answer
            = ++stand->m_asked <= stand->m_printFirst ? PrinterStandIn::Answer::Print : stand->m_answer;
        if (!stand->m_printers.contains(target) || answer == PrinterStandIn::Answer::Vanish)
            return notSent(target, PrinterProblem::Missing);
        if (answer == PrinterStandIn::Answer::Refuse)
            return notSent(target, PrinterProblem::Refused);
        bool painted = false;
        const int pages = standInPages(printer, paint, &painted);
        if (!painted)
            return notSent(target, PrinterProblem::Unfinished);
        stand->m_printed.append({target, printer.docName(), pages});
        sentJobs().append(target);
        return true;
    }
    if (!isInstalledPrinter(target))
        return notSent(target, PrinterProblem::Missing);
    // Another printer may bring its own paper: the caller's page stays.
    const QPageLayout layout = printer.pageLayout();
    printer.setPrinterName(target);
    printer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&printer))
        return notSent(target, PrinterProblem::Refused);
    if (!paint(painter, printer)) {
        // Part of a job on paper is worse than none: the printer drops what it has.
        printer.abort();
        painter.end();
        return notSent(target, PrinterProblem::Unfinished);
    }
    if (!painter.end())
        return notSent(target, PrinterProblem::Unfinished);
    sentJobs().append(target);
    return true;
}

PrinterStandIn::PrinterStandIn(const QStringList &printers, Answer answer)
    : m_printers(printers)
    , m_answer(answer)
{
    standIn() = this;
}

PrinterStandIn::~PrinterStandIn()
{
    if (standIn() == this)
        standIn() = nullptr;
}

KeptPdfJobs::KeptPdfJobs()
{
    keptJobs() = this;
}

KeptPdfJobs::~KeptPdfJobs()
{
    if (keptJobs() == this)
        keptJobs() = nullptr;
}

FailingPdfPaint::FailingPdfPaint(std::function<void()> atFailure)
    : m_atFailure(std::move(atFailure))
{
    failingPaint() = this;
}

FailingPdfPaint::~FailingPdfPaint()
{
    if (failingPaint() == this)
        failingPaint() = nullptr;
}

namespace {

// A noted file, and while its job runs in the background, that job.
struct PrintedPdf
{
    QString path;
    QFuture<int> written; // none for a file written before it was noted
    bool background = false;
    int errorNumber = 0; // of a file that was not written: why
    QString refusal; // of a folder the route refused: which part and why
    QString step; // and what the user can do about it
};

QVector<PrintedPdf> &printedPdfs()
{
    static QVector<PrintedPdf> files;
    return files;
}

int &backgroundRuns()
{
    static int runs = 0;
    return runs;
}

// Workers stay between jobs: each keeps the fonts it loaded, which a new thread would load again.
// They end with the application, while the fonts they hold can still be let go.
QThreadPool *pdfWorkers()
{
    static QThreadPool *pool = nullptr;
    if (!pool) {
        pool = new QThreadPool;
        pool->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
        pool->setExpiryTimeout(-1);
        qAddPostRoutine([] {
            delete pool;
            pool = nullptr;
        });
    }
    return pool;
}

} // namespace

void notePrintedPdf(const QString &path)
{
    printedPdfs().append({path, {}, false, 0, {}, {}});
}

void notePdfFailure(const QString &path, int errorNumber, const QString &refusal, const QString &step)
{
    printedPdfs().append({path, {}, false, errorNumber != 0 ? errorNumber : -1, refusal, step});
}

PrintedPdfs takePrintedPdfs()
{
    QVector<PrintedPdf> noted;
    noted.swap(printedPdfs());
    PrintedPdfs taken;
    taken.sentTo.swap(sentJobs());
    taken.notSent.swap(notSentJobs());
    for (PrintedPdf &file : noted) {
        const int error = file.background ? file.written.result() : file.errorNumber;
        if (error == 0)
            taken.files.append(file.path);
        else
            taken.failed.append({file.path, error, file.refusal, file.step});
    }
    return taken;
}

bool runPdfJob(const QString &path, const std::function<int()> &job)
{
    if (keptJobs())
        keptJobs()->m_jobs.append(job);
    if (backgroundRuns() > 0 && QCoreApplication::instance()) {
        printedPdfs().append({path, QtConcurrent::run(pdfWorkers(), job), true, 0, {}, {}});
        return true;
    }
    const int error = job();
    if (error != 0) {
        notePdfFailure(path, error);
        return false;
    }
    notePrintedPdf(path);
    return true;
}

PdfJobsInBackground::PdfJobsInBackground()
{
    ++backgroundRuns();
}

PdfJobsInBackground::~PdfJobsInBackground()
{
    --backgroundRuns();
    for (PrintedPdf &file : printedPdfs()) {
        if (file.background)
            file.written.waitForFinished();
    }
}

} // namespace platform
