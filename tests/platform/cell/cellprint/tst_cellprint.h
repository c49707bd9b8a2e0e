// The print test class and the helpers its sources share: pages, jobs and the PDF export in
// tst_cellprint.cpp, what the screen shows of paper in tst_cellprintscreen.cpp.
#pragma once

#include "CellControl.h"
#include "CellPageRenderer.h"
#include "CellPaginator.h"
#include "CellPainter.h"
#include "CellTextLines.h"
#include "CellView.h"
#include "CellWorkbook.h"
#include "PrintRoute.h"
#include "QAxWidget.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <functional>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using Setup = std::function<void(CellWorkbook &)>;
Q_DECLARE_METATYPE(Setup)

namespace cellprinttest {

// Default margins leave 1640 x 2470 tenths of A4 portrait.
constexpr int PrintableWidth = 1640;

// rows x cols cells of the given sizes, each holding text.
inline CellWorkbook grid(int rows, int cols, int colWidth = 410, int rowHeight = 53)
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(rows, cols);
    for (int c = 1; c <= cols; ++c)
        s.colWidths[c] = colWidth;
    for (int r = 1; r <= rows; ++r) {
        s.rowHeights[r] = rowHeight;
        for (int c = 1; c <= cols; ++c)
            s.cell(c, r).text = QStringLiteral("%1-%2").arg(c).arg(r);
    }
    return book;
}

inline QVariant call(CellControl &control, const char *signature, QVariantList args)
{
    return control.invoke(signature, args);
}

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &path)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString pdfText(const QString &path, int page)
{
    return run(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path,
            QStringLiteral("-")});
}

// Pixels inside r that are not paper white, and those that are near black.
inline int ink(const QImage &image, const QRect &r, bool darkOnly = false)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += darkOnly ? (qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100) : c != qRgb(255, 255, 255);
        }
    }
    return n;
}

// The first page of the book's first sheet on a white image of the given size.
inline QImage firstPage(const CellWorkbook &book, const QSize &size)
{
    const CellPaginator pages(book, 0);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CellPageRenderer(book, pages).paint(p, 0, QDateTime());
    return image;
}

#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)
// Whether the allocator still sets its mapping threshold itself, as it does unless someone fixed
// its policy (mallopt): a freed mapped block raises the threshold, so the next block of that size
// comes from the heap, not from a mapping of its own.
inline bool allocatorAdaptsItsThreshold()
{
    static void *volatile kept; // the allocations must really happen
    kept = std::malloc(24 << 20);
    std::free(kept);
    // The heap's free top could serve the next block whatever the policy.
    malloc_trim(0);
    const size_t mappings = mallinfo2().hblks;
    kept = std::malloc(24 << 20);
    const bool fromHeap = mallinfo2().hblks == mappings;
    std::free(kept);
    return fromHeap;
}
#endif

} // namespace cellprinttest
using namespace cellprinttest;

class tst_CellPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pages_data();
    void pages();
    void textHeadersAndFooters();
    void paperFollowsOrientation_data();
    void paperFollowsOrientation();
    void pagePicturesOfASheet();
    void headerCodes_data();
    void headerCodes();
    void placement_data();
    void placement();
    void renderedPage_data();
    void renderedPage();
    void borderBeforeHiddenLastColumn();
    void outerBordersPrintWhole();
    void exportWritesEverySheet();
    void exportRefusesUnwritablePaths_data();
    void exportRefusesUnwritablePaths();
    void defaultFolderWithoutPrinter();
    void printerJobReportsItsFate_data();
    void printerJobReportsItsFate();
    void sheetsWrittenSideBySide_data();
    void sheetsWrittenSideBySide();
    void printingKeepsAllocatorPolicy();
    void viewShowsPageBreaks();
    void screenShowsWhatPaperPrints_data();
    void screenShowsWhatPaperPrints();
    void screenFollowsPaper_data();
    void screenFollowsPaper();
    void hashedValueSitsWhereItsValueWould_data();
    void hashedValueSitsWhereItsValueWould();
    void linesBreakWhereReadersBreak_data();
    void linesBreakWhereReadersBreak();
    void valueAloneInEveryTypedForm_data();
    void valueAloneInEveryTypedForm();
    void paperHashesValuesAloneOnly_data();
    void paperHashesValuesAloneOnly();
    void fittedFontsNeverUnderFloor();

private:
    // The PDFs PrintSheet wrote into the route folder, oldest first.
    QStringList printed() const;

    QTemporaryDir m_dir;
    QString m_route;
};
