#include "PrintRoute.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace platform {

QString printPdfFolder()
{
    const QString folder = qEnvironmentVariable("YDK_PRINT_PDF_DIR");
    if (!folder.isEmpty())
        return folder;
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QString();
}

bool isInstalledPrinter(const QString &name)
{
    return !name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name);
}

std::unique_ptr<YDKAtomicFile::Writer> routePrinterToPdf(
    QPrinter &printer, const QString &folder, const QString &jobName)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return nullptr;
    // What a killed job left is no job's any more.
    YDKAtomicFile::removeLeftovers(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    QString base = QDir(folder).filePath(jobName + QLatin1Char('-') + stamp);
    // Two jobs within the same millisecond must not overwrite each other.
    QString path = base + QStringLiteral(".pdf");
    for (int n = 2; QFile::exists(path); ++n)
        path = base + QStringLiteral("-%1.pdf").arg(n);
    auto file = std::make_unique<YDKAtomicFile::Writer>(path);
    if (!file->isOpen())
        return nullptr;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file->temporaryPath());
    return file;
}

bool keepRoutedPdf(YDKAtomicFile::Writer &file)
{
    if (file.commit() != YDKAtomicFile::Result::Written)
        return false;
    notePrintedPdf(file.path());
    return true;
}

namespace {

// A noted file, and while its job runs in the background, that job.
struct PrintedPdf
{
    QString path;
    QFuture<bool> written; // none for a file written before it was noted
    bool background = false;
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
    printedPdfs().append({path, {}, false});
}

QStringList takePrintedPdfs()
{
    QVector<PrintedPdf> noted;
    noted.swap(printedPdfs());
    QStringList files;
    for (PrintedPdf &file : noted) {
        if (!file.background || file.written.result())
            files.append(file.path);
    }
    return files;
}

bool runPdfJob(const QString &path, const std::function<bool()> &job)
{
    if (backgroundRuns() > 0 && QCoreApplication::instance()) {
        printedPdfs().append({path, QtConcurrent::run(pdfWorkers(), job), true});
        return true;
    }
    if (!job())
        return false;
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
