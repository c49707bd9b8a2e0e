#include "CellPrinting.h"

#include "CellControl.h"
#include "CellLog.h"
#include "CellPageRenderer.h"
#include "CellPaginator.h"
#include "CellWorkbook.h"
#include "PrintRoute.h"
#include "YDKAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>

#include <cerrno>
#include <memory>

namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

CellControl::Clock &clockOverride()
{
    static CellControl::Clock c;
    return c;
}

QPageLayout a4(const CellWorkbook &book)
{
    return QPageLayout(
        QPageSize(QPageSize::A4), book.print.orient == 1 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Paints the pages of the sheets on a begun painter; answers the number of pages painted.
int paintSheets(QPainter &p, QPagedPaintDevice &device, const CellWorkbook &book, const QVector<int> &sheets,
    const QDateTime &now, const QString &tableName)
{
    int painted = 0;
    for (int s : sheets) {
        const CellPaginator pages(book, s);
        CellPageRenderer renderer(book, pages);
        renderer.setTableName(tableName);
        for (int n = 0; n < pages.pageCount(); ++n) {
            if (painted++ > 0)
                device.newPage();
            renderer.paint(p, n, now);
        }
    }
    return painted;
}

// Writes the pages of the sheets into file's PDF and commits it after a whole paint only: 0 when
// the file took its name whole, else the system's error number of the failed step (-1 when it
// had none).
int writePdf(YDKAtomicFile::Writer &file, const CellWorkbook &book, const QVector<int> &sheets, const QString &title,
    const QDateTime &now, const QString &tableName)
{
    const int error = platform::paintPdf(
        file,
        [&](QPdfWriter &writer) {
            writer.setPageLayout(a4(book));
            if (!title.isEmpty())
                writer.setTitle(title);
        },
        [&](QPainter &p, QPagedPaintDevice &device) {
            paintSheets(p, device, book, sheets, now, tableName);
            return true;
        });
    if (error != 0)
        qCWarning(lcCell) << "cannot print into" << file.path();
    return error;
}

// Numbers continue after the highest already in the folder, so runs never overwrite each other;
// a job still writing holds its number with its temporary file (".print-…").
QString nextPdfName(const YDKAtomicFile::Folder &folder, int sheet)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.?print-(\\d+)-sheet-"));
    int last = 0;
    for (const QString &name : folder.names()) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (m.hasMatch())
            last = std::max(last, m.captured(1).toInt());
    }
    return QStringLiteral("print-%1-sheet-%2.pdf").arg(last + 1, 4, 10, QLatin1Char('0')).arg(sheet + 1);
}

} // namespace

void CellControl::setPrintPdfFolder(const QString &folder)
{
    folderOverride() = folder;
}

void CellControl::setClock(const Clock &clockFunction)
{
    clockOverride() = clockFunction;
}

QDateTime CellControl::now()
{
    return clockOverride() ? clockOverride()() : QDateTime::currentDateTime();
}

namespace CellPrinting {

QString pdfFolder()
{
    return folderOverride().isEmpty() ? platform::printPdfFolder() : folderOverride();
}

bool printSheet(const CellWorkbook &book, int sheet, const QDateTime &now, const QString &tableName)
{
    if (CellPaginator(book, sheet).pageCount() == 0)
        return false;
    const QString folder = pdfFolder();
    if (!folder.isEmpty()) {
        // The PDF route writes the file directly: no printer system is asked for anything. The
        // folder is held from here on: it is numbered, written and renamed into wherever its
        // path leads meanwhile.
        const YDKAtomicFile::Folder opened = platform::openPdfFolder(folder, QStringLiteral("print.pdf"));
        if (!opened.isOpen()) {
            qCWarning(lcCell) << "cannot use the print folder" << folder << opened.refusal();
            return false;
        }
        // The file appears under its name only whole: the job writes a temporary file beside it,
        // named from the start, so the next job takes the next number while this one writes.
        const auto file = std::make_shared<YDKAtomicFile::Writer>(opened, nextPdfName(opened, sheet));
        // A print of a long lot series writes a file a sheet: a flush to disk each would slow it.
        file->skipDiskFlush();
        if (file->temporaryPath().isEmpty()) {
            qCWarning(lcCell) << "cannot start the print job" << file->path();
            platform::notePdfFailure(file->path(), file->errorNumber());
            return false;
        }
        // The job owns a snapshot of the workbook: the control may change while it writes.
        return platform::runPdfJob(file->path(), [book, sheet, now, tableName, file] {
            return writePdf(*file, book, {sheet}, book.sheets[sheet].label, now, tableName);
        });
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(a4(book));
    printer.setDocName(book.sheets[sheet].label);
    // A printer the table names that is not installed here gives way to the default printer.
    const QString name = platform::isInstalledPrinter(book.print.printer) ? book.print.printer : QString();
    const bool sent = platform::printOnPrinter(printer, name, [&](QPainter &p, QPagedPaintDevice &device) {
        paintSheets(p, device, book, {sheet}, now, tableName);
        return true;
    });
    if (!sent)
        qCWarning(lcCell) << "the sheet was not printed on"
                          << (name.isEmpty() ? QStringLiteral("the default printer") : name);
    return sent;
}

bool exportPdf(const CellWorkbook &book, const QString &path, const QDateTime &now, const QString &tableName)
{
    if (path.isEmpty())
        return false;
    // Held from here on and judged as the print's folder is: no other account leads the export
    // elsewhere meanwhile. A temporary an earlier export could not remove (the folder was
    // read-only then) goes now.
    const QFileInfo target(path);
    const YDKAtomicFile::Folder folder = YDKAtomicFile::openNamedFileFolder(path);
    if (!folder.isOpen())
        return false;
    YDKAtomicFile::Writer file(folder, target.fileName());
    if (!file.isOpen()) {
        qCWarning(lcCell) << "cannot write" << path;
        return false;
    }
    file.skipFolderFlush();
    QVector<int> sheets;
    for (int s = 0; s < book.sheets.size(); ++s)
        sheets.append(s);
    const int error = writePdf(file, book, sheets, QString(), now, tableName);
    if (error < 0) {
        // A paint that failed without the system's word: whether the folder still takes a file
        // is asked of the folder held (a probe there notes its cause), never of its path, which
        // may lead elsewhere by now.
        const YDKAtomicFile::Writer probe(folder, target.fileName());
        Q_UNUSED(probe)
    }
    return error == 0;
}

namespace {

// One printed page as a picture of the paper, width pixels wide, from a sheet's pagination.
QImage paperImage(const CellWorkbook &book, const CellPaginator &pages, int page, int width, const QDateTime &now,
    const QString &tableName)
{
    const QSizeF paper = pages.paper(); // tenths of a millimetre
    QImage image(width, qRound(width * paper.height() / paper.width()), QImage::Format_ARGB32_Premultiplied);
    // The picture's resolution is the paper's, so fonts take their printed size on it.
    const int dotsPerMetre = qRound(width / (paper.width() / 10000.0));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    CellPageRenderer renderer(book, pages);
    renderer.setTableName(tableName);
    renderer.paint(p, page, now);
    return image;
}

} // namespace

QImage pageImage(
    const CellWorkbook &book, int sheet, int page, int width, const QDateTime &now, const QString &tableName)
{
    if (sheet < 0 || sheet >= book.sheets.size() || width <= 0)
        return QImage();
    const CellPaginator pages(book, sheet);
    if (page < 0 || page >= pages.pageCount())
        return QImage();
    return paperImage(book, pages, page, width, now, tableName);
}

QVector<QImage> pageImages(
    const CellWorkbook &book, int sheet, int width, const QDateTime &now, const QString &tableName)
{
    QVector<QImage> images;
    if (sheet < 0 || sheet >= book.sheets.size() || width <= 0)
        return images;
    const CellPaginator pages(book, sheet);
    for (int n = 0; n < pages.pageCount(); ++n)
        images.append(paperImage(book, pages, n, width, now, tableName));
    return images;
}

QSizeF paperSize(const CellWorkbook &book)
{
    return CellPaginator(book, -1).paper();
}

QVector<CellPageRenderer::CutCell> cutCells(const CellWorkbook &book, int sheet)
{
    if (sheet < 0 || sheet >= book.sheets.size())
        return {};
    const CellPaginator pages(book, sheet);
    // Print jobs paint at the high resolution of a PDF job; texts are measured as there.
    constexpr int PrintDpi = 1200;
    return CellPageRenderer(book, pages).cutCells(PrintDpi);
}

} // namespace CellPrinting
