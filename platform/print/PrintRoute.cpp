#include "PrintRoute.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>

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

std::unique_ptr<YDKAtomicFile::Writer> newRoutedPdf(const QString &folder, const QString &jobName)
{
    if (folder.isEmpty())
        return nullptr;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    QString base = QDir(folder).filePath(jobName + QLatin1Char('-') + stamp);
    if (!QDir().mkpath(folder)) {
        notePdfFailure(base + QStringLiteral(".pdf"), errno);
        return nullptr;
    }
    // What a killed job left is no job's any more.
    YDKAtomicFile::removeLeftovers(folder);
    // Two jobs within the same millisecond must not overwrite each other.
    QString path = base + QStringLiteral(".pdf");
    for (int n = 2; QFile::exists(path); ++n)
        path = base + QStringLiteral("-%1.pdf").arg(n);
    auto file = std::make_unique<YDKAtomicFile::Writer>(path);
    if (!file->isOpen()) {
        notePdfFailure(path, file->errorNumber());
        return nullptr;
    }
    return file;
}

bool keepRoutedPdf(YDKAtomicFile::Writer &file)
{
    if (file.commit() != YDKAtomicFile::Result::Written) {
        notePdfFailure(file.path(), file.errorNumber() != 0 ? file.errorNumber() : -1);
        return false;
    }
    notePrintedPdf(file.path());
    return true;
}

namespace {

// A noted file, and while its job runs in the background, that job.
struct PrintedPdf
{
    QString path;
    QFuture<int> written; // none for a file written before it was noted
    bool background = false;
    int errorNumber = 0; // of a file that was not written: why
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
    printedPdfs().append({path, {}, false, 0});
}

void notePdfFailure(const QString &path, int errorNumber)
{
    printedPdfs().append({path, {}, false, errorNumber != 0 ? errorNumber : -1});
}

PrintedPdfs takePrintedPdfs()
{
    QVector<PrintedPdf> noted;
    noted.swap(printedPdfs());
    PrintedPdfs taken;
    for (PrintedPdf &file : noted) {
        const int error = file.background ? file.written.result() : file.errorNumber;
        if (error == 0)
            taken.files.append(file.path);
        else
            taken.failed.append({file.path, error});
    }
    return taken;
}

bool runPdfJob(const QString &path, const std::function<int()> &job)
{
    if (backgroundRuns() > 0 && QCoreApplication::instance()) {
        printedPdfs().append({path, QtConcurrent::run(pdfWorkers(), job), true, 0});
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
