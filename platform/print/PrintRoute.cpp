#include "PrintRoute.h"

#include <QDateTime>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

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

bool routePrinterToPdf(QPrinter &printer, const QString &folder, const QString &jobName)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    QString base = QDir(folder).filePath(jobName + QLatin1Char('-') + stamp);
    // Two jobs within the same millisecond must not overwrite each other.
    QString path = base + QStringLiteral(".pdf");
    for (int n = 2; QFile::exists(path); ++n)
        path = base + QStringLiteral("-%1.pdf").arg(n);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    notePrintedPdf(path);
    return true;
}

namespace {

QStringList &printedPdfs()
{
    static QStringList files;
    return files;
}

} // namespace

void notePrintedPdf(const QString &path)
{
    printedPdfs().append(path);
}

QStringList takePrintedPdfs()
{
    QStringList files;
    files.swap(printedPdfs());
    return files;
}

} // namespace platform
