// Pages, print jobs and the PDF export of the spreadsheet control, checked on the PDFs it writes
// (pdfinfo, pdftotext) and on pages rendered into images.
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

namespace {

// Default margins leave 1640 x 2470 tenths of A4 portrait.
constexpr int PrintableWidth = 1640;

// rows x cols cells of the given sizes, each holding text.
CellWorkbook grid(int rows, int cols, int colWidth = 410, int rowHeight = 53)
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

QVariant call(CellControl &control, const char *signature, QVariantList args)
{
    return control.invoke(signature, args);
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &path)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString &path, int page)
{
    return run(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path,
            QStringLiteral("-")});
}

// Pixels inside r that are not paper white, and those that are near black.
int ink(const QImage &image, const QRect &r, bool darkOnly = false)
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
QImage firstPage(const CellWorkbook &book, const QSize &size)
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
bool allocatorAdaptsItsThreshold()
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

} // namespace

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
    void fittedFontsNeverUnderFloor();

private:
    // The PDFs PrintSheet wrote into the route folder, oldest first.
    QStringList printed() const;

    QTemporaryDir m_dir;
    QString m_route;
};

void tst_CellPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_route = m_dir.filePath(QStringLiteral("route"));
    CellControl::setPrintPdfFolder(m_route);
    CellControl::setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(12, 34)); });
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QFAIL("pdfinfo missing: run scripts/install-deps");
}

void tst_CellPrint::cleanup()
{
    QDir(m_route).removeRecursively();
    CellControl::setPrintPdfFolder(m_route);
}

QStringList tst_CellPrint::printed() const
{
    QStringList out;
    for (const QString &name : QDir(m_route).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        out << QDir(m_route).filePath(name);
    return out;
}

void tst_CellPrint::pages_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("expected");
    auto widths = [](QVector<int> w) {
        return [w](CellWorkbook &b) {
            b = grid(1, w.size());
            for (int c = 1; c <= w.size(); ++c)
                b.sheets[0].colWidths[c] = w[c - 1];
        };
    };
    QTest::newRow("columns exactly the printable width") << Setup(widths({410, 410, 410, 410})) << 0 << 1;
    QTest::newRow("one tenth wider") << Setup(widths({410, 410, 410, 411})) << 0 << 2;
    QTest::newRow("a column wider than the page") << Setup(widths({100, 3000, 100})) << 0 << 3;
    QTest::newRow("landscape") << Setup([](CellWorkbook &b) {
        b = grid(1, 6);
        b.print.orient = 1;
    }) << 0 << 1;
    QTest::newRow("portrait, same columns") << Setup([](CellWorkbook &b) { b = grid(1, 6); }) << 0 << 2;
    QTest::newRow("scale 0.5") << Setup([](CellWorkbook &b) {
        b = grid(1, 8);
        b.print.scale = 0.5;
    }) << 0 << 1;
    // 46 rows of 53 fit 2470; 100 rows need three bands, eight columns two.
    QTest::newRow("rows run down") << Setup([](CellWorkbook &b) { b = grid(100, 4); }) << 0 << 3;
    QTest::newRow("down, then across") << Setup([](CellWorkbook &b) { b = grid(100, 8); }) << 0 << 6;
    QTest::newRow("print area") << Setup([](CellWorkbook &b) {
        b = grid(100, 8);
        const int area[4] = {5, 1, 8, 46};
        std::copy(area, area + 4, b.print.area);
    }) << 0 << 1;
    QTest::newRow("hidden rows take no space") << Setup([](CellWorkbook &b) {
        b = grid(100, 4);
        for (int r = 47; r <= 100; ++r)
            b.sheets[0].rowHidden[r] = true;
    }) << 0 << 1;
    QTest::newRow("repeated headings take space") << Setup([](CellWorkbook &b) {
        b = grid(1, 4);
        b.print.labelCols = b.print.labelRows = 1;
    }) << 0 << 2;
    QTest::newRow("no side margins") << Setup([](CellWorkbook &b) {
        b = grid(1, 5, 420);
        b.print.margins[0] = b.print.margins[2] = 0;
    }) << 0 << 1;
    QTest::newRow("wide side margins") << Setup([](CellWorkbook &b) { b = grid(1, 5, 420); }) << 0 << 2;
    QTest::newRow("trailing empty lines print nothing") << Setup([](CellWorkbook &b) {
        b = grid(1, 1);
        b.sheets[0].resize(500, 40);
        b.sheets[0].cell(1, 1).text = QStringLiteral("x");
    }) << 0 << 1;
    // Nest printing hides every cell but the chosen ones: the hidden rest makes no blank page.
    QTest::newRow("print-hidden cells make no page") << Setup([](CellWorkbook &b) {
        b = grid(100, 8);
        CellSheet &s = b.sheets[0];
        s.merges.append({5, 60, 6, 61});
        for (int r = 1; r <= s.rows; ++r) {
            for (int c = 1; c <= s.cols; ++c)
                s.cell(c, r).printHide = c > 4 || r > 46;
        }
    }) << 0 << 1;
    QTest::newRow("empty sheet") << Setup([](CellWorkbook &b) { b.sheets[0].resize(20, 20); }) << 0 << 0;
    QTest::newRow("sheet -1") << Setup([](CellWorkbook &b) { b = grid(3, 3); }) << -1 << 0;
    QTest::newRow("sheet past the last") << Setup([](CellWorkbook &b) { b = grid(3, 3); }) << 1 << 0;
}

void tst_CellPrint::pages()
{
    QFETCH(Setup, setup);
    QFETCH(int, sheet);
    QFETCH(int, expected);
    CellWorkbook book;
    setup(book);
    CellControl control(nullptr);
    control.setWorkbook(book);
    QCOMPARE(call(control, "PrintGetPages(int)", {sheet}).toInt(), expected);
    // The copies value is ignored: one file, one copy.
    QCOMPARE(call(control, "PrintSheet(int, int)", {3, sheet}).toInt(), expected > 0 ? 1 : 0);
    const QStringList files = printed();
    QCOMPARE(files.size(), expected > 0 ? 1 : 0);
    if (expected > 0) {
        QCOMPARE(QFileInfo(files[0]).fileName(), QStringLiteral("print-0001-sheet-%1.pdf").arg(sheet + 1));
        QCOMPARE(pdfPages(files[0]), expected);
    }
}

void tst_CellPrint::textHeadersAndFooters()
{
    CellWorkbook book = grid(60, 3);
    CellSheet &s = book.sheets[0];
    s.label = QStringLiteral("检验批记录");
    s.cell(1, 1).text = QStringLiteral("混凝土强度");
    s.cell(2, 1).text = QStringLiteral("不打印的内容");
    s.cell(2, 1).printHide = true;
    s.cell(1, 55).text = QStringLiteral("第二页的格");
    book.print.header[1] = QStringLiteral("第&P页");
    book.print.header[2] = QStringLiteral("&D &T");
    book.print.footer[0] = QStringLiteral("总页数&S");
    book.print.footer[2] = QStringLiteral("&N && more");
    CellControl control(nullptr);
    control.setWorkbook(book);
    QCOMPARE(call(control, "PrintGetPages(int)", {0}).toInt(), 2);
    QCOMPARE(call(control, "PrintSheet(int, int)", {0, 0}).toInt(), 1);
    QCOMPARE(printed().size(), 1);
    const QString first = pdfText(printed()[0], 1), second = pdfText(printed()[0], 2);
    QVERIFY2(first.contains(QStringLiteral("混凝土强度")), qPrintable(first));
    QVERIFY(first.contains(QStringLiteral("3-1")));
    QVERIFY(!first.contains(QStringLiteral("不打印的内容")));
    QVERIFY(first.contains(QStringLiteral("第1页")));
    QVERIFY(second.contains(QStringLiteral("第2页")));
    QVERIFY(second.contains(QStringLiteral("第二页的格")));
    QVERIFY(!second.contains(QStringLiteral("混凝土强度")));
    for (const QString &page : {first, second}) {
        QVERIFY(page.contains(QStringLiteral("总页数2")));
        QVERIFY(page.contains(QStringLiteral("检验批记录 & more")));
        QVERIFY(page.contains(QStringLiteral("2026-03-04 12:34")));
    }
}

void tst_CellPrint::paperFollowsOrientation_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<bool>("wide");
    QTest::newRow("portrait") << 0 << false;
    QTest::newRow("landscape") << 1 << true;
}

void tst_CellPrint::paperFollowsOrientation()
{
    QFETCH(int, orient);
    QFETCH(bool, wide);
    CellControl control(nullptr);
    control.setWorkbook(grid(2, 2));
    QCOMPARE(call(control, "PrintSetOrient(int)", {orient}).toInt(), 1);
    QCOMPARE(call(control, "PrintSheet(int, int)", {0, 0}).toInt(), 1);
    const QString info = run(QStringLiteral("pdfinfo"), {printed().value(0)});
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    QVERIFY2(m.hasMatch(), qPrintable(info));
    const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    // A4 is 595.28 x 841.89 points.
    QVERIFY2(qAbs((wide ? h : w) - 595.28) < 1 && qAbs((wide ? w : h) - 841.89) < 1, qPrintable(info));
    // The paper the preview sizes its pages by, in tenths of a millimetre.
    QCOMPARE(call(control, "PrintGetPaperSize(int)", {0}).toInt(), wide ? 2970 : 2100);
    QCOMPARE(call(control, "PrintGetPaperSize(int)", {1}).toInt(), wide ? 2100 : 2970);
}

void tst_CellPrint::pagePicturesOfASheet()
{
    // Several pages tall: all pictures from one call are the pictures of each page alone.
    CellControl control(nullptr);
    control.setWorkbook(grid(140, 3));
    const int pages = call(control, "PrintGetPages(int)", {0}).toInt();
    QVERIFY(pages > 2);
    const QVariantList all = call(control, "PrintPageImages(int, int)", {0, 420}).toList();
    QCOMPARE(all.size(), pages);
    for (int n = 0; n < pages; ++n) {
        const QImage one = call(control, "PrintPageImage(int, int, int)", {0, n, 420}).value<QImage>();
        QVERIFY(!one.isNull());
        QCOMPARE(all[n].value<QImage>(), one);
    }
    QVERIFY(call(control, "PrintPageImages(int, int)", {5, 420}).toList().isEmpty());
    QVERIFY(call(control, "PrintPageImages(int, int)", {0, 0}).toList().isEmpty());
}

void tst_CellPrint::headerCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("page of pages") << "第&P页/共&S页"
                                   << "第3页/共7页";
    QTest::newRow("date and time") << "&D &T"
                                   << "2026-03-04 09:05";
    QTest::newRow("label") << "&N"
                           << "表一";
    QTest::newRow("literal ampersand") << "A&&B"
                                       << "A&B";
    QTest::newRow("escaped code stays text") << "&&P"
                                             << "&P";
    QTest::newRow("unknown code") << "&X"
                                  << "&X";
    QTest::newRow("trailing ampersand") << "end&"
                                        << "end&";
    QTest::newRow("line break kept") << "a\nb&P"
                                     << "a\nb3";
}

void tst_CellPrint::headerCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CellPageRenderer::expand(text, 3, 7, QStringLiteral("表一"), QDateTime(QDate(2026, 3, 4), QTime(9, 5))),
        expected);
}

void tst_CellPrint::placement_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("page");
    QTest::addColumn<QPointF>("probe"); // tenths of a millimetre on the paper
    QTest::addColumn<bool>("filled");
    // One red 400 x 400 cell; or two 1000-wide columns merged into one red block across a break.
    const Setup cell = [](CellWorkbook &b) {
        b = grid(1, 1, 400, 400);
        b.palette = {0x0000FF};
        b.print.para[1] = 0;
        b.sheets[0].cell(1, 1).format.backColor = 0;
    };
    const Setup centred = [cell](CellWorkbook &b) {
        cell(b);
        b.print.hCenter = b.print.vCenter = 1;
    };
    const Setup cut = [](CellWorkbook &b) {
        b = grid(1, 2, 1000, 400);
        b.palette = {0x0000FF};
        b.print.para[1] = 0;
        b.sheets[0].cell(1, 1).format.backColor = 0;
        b.sheets[0].merges.append({1, 1, 2, 1});
    };
    QTest::newRow("top left of the printable area") << cell << 0 << QPointF(230 + 200, 250 + 200) << true;
    QTest::newRow("not centred") << cell << 0 << QPointF(1050, 1485) << false;
    QTest::newRow("centred") << centred << 0 << QPointF(1050, 1485) << true;
    QTest::newRow("centred, old place empty") << centred << 0 << QPointF(230 + 200, 250 + 200) << false;
    QTest::newRow("block before the break") << cut << 0 << QPointF(230 + 990, 250 + 200) << true;
    QTest::newRow("block after the break") << cut << 1 << QPointF(230 + 10, 250 + 200) << true;
    QTest::newRow("block clipped at the page's end") << cut << 0 << QPointF(230 + 1010, 250 + 200) << false;
}

void tst_CellPrint::placement()
{
    QFETCH(Setup, setup);
    QFETCH(int, page);
    QFETCH(QPointF, probe);
    QFETCH(bool, filled);
    CellWorkbook book;
    setup(book);
    const CellPaginator pages(book, 0);
    QVERIFY(page < pages.pageCount());
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CellPageRenderer(book, pages).paint(p, page, QDateTime());
    p.end();
    const QPoint at(int(probe.x() * 794 / 2100), int(probe.y() * 1123 / 2970));
    QCOMPARE(image.pixel(at) == qRgb(255, 0, 0), filled);
}

void tst_CellPrint::renderedPage_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("mono");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("border");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<bool>("anyInk");
    QTest::newRow("lines and colour") << 1 << 0 << false << true << true << true;
    QTest::newRow("lines 0") << 0 << 0 << false << false << true << true;
    QTest::newRow("single colour") << 1 << 1 << false << true << false << true;
    QTest::newRow("print-hidden cell") << 1 << 0 << true << false << false << false;
}

// One bordered, red-filled cell with black text at (2, 2); columns and rows are wide enough to
// find its right edge and inside on an A4 image of 96 DPI.
void tst_CellPrint::renderedPage()
{
    QFETCH(int, lines);
    QFETCH(int, mono);
    QFETCH(bool, hidden);
    QFETCH(bool, border);
    QFETCH(bool, fill);
    QFETCH(bool, anyInk);
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(2, 2);
    s.colWidths[1] = 500;
    s.colWidths[2] = 800;
    s.rowHeights[1] = s.rowHeights[2] = 300;
    book.palette = {0x0000FF};
    Cell &cell = s.cell(2, 2);
    cell.text = QStringLiteral("WWW");
    cell.format.backColor = 0;
    cell.printHide = hidden;
    for (int side = 0; side < 2; ++side) {
        s.setEdge(CellSheet::Vertical, 2 + side, 2, {4, -1});
        s.setEdge(CellSheet::Horizontal, 2, 2 + side, {4, -1});
    }
    book.print.para[0] = lines;
    book.print.para[1] = mono;
    const CellPaginator pages(book, 0);
    QCOMPARE(pages.pageCount(), 1);
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CellPageRenderer(book, pages).paint(p, 0, QDateTime());
    p.end();
    const double px = 794.0 / 2100;
    auto at = [px](double tenths) { return int(tenths * px + 0.5); };
    const QRect cellArea(QPoint(at(230 + 500), at(250 + 300)), QPoint(at(230 + 1300), at(250 + 600)));
    const QRect rightEdge(cellArea.right() - 3, cellArea.center().y() - 10, 7, 20);
    const QPoint inside(cellArea.right() - 20, cellArea.top() + 20);
    QCOMPARE(ink(image, rightEdge, true) > 20, border);
    QCOMPARE(image.pixel(inside) == qRgb(255, 0, 0), fill);
    QCOMPARE(ink(image, cellArea.adjusted(-8, -8, 8, 8)) > 0, anyInk);
    if (mono) {
        // The text is the only ink inside the cell; it is black, never tinted.
        QVERIFY(image.pixel(inside) == qRgb(255, 255, 255));
        const QRect textArea = cellArea.adjusted(6, 6, -6, -6);
        int darkest = 255;
        for (int y = textArea.top(); y <= textArea.bottom(); ++y) {
            for (int x = textArea.left(); x <= textArea.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                QCOMPARE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c), true);
                darkest = std::min(darkest, qGray(c));
            }
        }
        QVERIFY(darkest < 60);
    }
}

// The right edge of the last shown column is the left edge of the hidden column after it, as on
// screen: it prints where the page's cells end.
void tst_CellPrint::borderBeforeHiddenLastColumn()
{
    CellWorkbook book = grid(1, 3, 410, 300);
    CellSheet &s = book.sheets[0];
    s.colHidden[3] = true;
    s.setEdge(CellSheet::Vertical, 3, 1, {4, -1});
    QCOMPARE(CellPaginator(book, 0).pageCount(), 1);
    const QImage image = firstPage(book, QSize(794, 1123));
    const double px = 794.0 / 2100;
    const QPoint edge(int((230 + 820) * px + 0.5), int((250 + 150) * px + 0.5));
    QVERIFY(ink(image, QRect(edge - QPoint(3, 10), QSize(7, 20)), true) >= 20);
}

// A thick frame around two cells prints as wide on the page's outer edges as between the cells.
void tst_CellPrint::outerBordersPrintWhole()
{
    CellWorkbook book = grid(1, 2, 410, 300);
    CellSheet &s = book.sheets[0];
    for (int k = 1; k <= 3; ++k)
        s.setEdge(CellSheet::Vertical, k, 1, {4, -1});
    s.setEdge(CellSheet::Horizontal, 1, 1, {4, -1});
    s.setEdge(CellSheet::Horizontal, 1, 2, {4, -1});
    const QImage image = firstPage(book, QSize(2100, 2970)); // a pixel per tenth of a millimetre
    auto across = [&](int x) { return ink(image, QRect(x - 10, 250 + 100, 21, 100), true); };
    auto down = [&](int y) { return ink(image, QRect(230 + 100, y - 10, 200, 21), true); };
    // Three pixels of 2.6 tenths over 100 rows; within a tenth of that for where pixels fall.
    const int inner = across(230 + 410);
    QVERIFY2(inner >= 700, qPrintable(QString::number(inner)));
    for (const int outer : {across(230), across(230 + 820), down(250) / 2, down(250 + 300) / 2})
        QVERIFY2(qAbs(outer - inner) <= inner / 10, qPrintable(QStringLiteral("%1 %2").arg(outer).arg(inner)));
}

void tst_CellPrint::exportWritesEverySheet()
{
    CellWorkbook book = grid(60, 3); // 2 pages
    CellWorkbook wide = grid(1, 8); // 2 pages
    CellWorkbook tall = grid(100, 1); // 3 pages
    book.sheets << wide.sheets[0] << CellSheet() << tall.sheets[0];
    CellControl control(nullptr);
    control.setWorkbook(book);
    int total = 0;
    for (int s = 0; s < book.sheets.size(); ++s)
        total += call(control, "PrintGetPages(int)", {s}).toInt();
    QCOMPARE(total, 7);
    const QString path = m_dir.filePath(QStringLiteral("表格.pdf"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("not a pdf");
    old.close();
    QCOMPARE(call(control, "ExportPdfFile(string,int,int,int)", {path, 0, 0, 3}).toInt(), 1);
    QCOMPARE(pdfPages(path), total);
    // Each sheet numbers its pages from 1.
    control.setWorkbook([&] {
        CellWorkbook b = book;
        b.print.footer[1] = QStringLiteral("P&P");
        return b;
    }());
    QCOMPARE(call(control, "ExportPdfFile(string,int,int,int)", {path, 0, 0, 3}).toInt(), 1);
    QVERIFY(pdfText(path, 3).contains(QStringLiteral("P1")));
    QVERIFY(pdfText(path, 7).contains(QStringLiteral("P3")));
    // Exports never go to the print folder.
    QVERIFY(printed().isEmpty());
}

void tst_CellPrint::exportRefusesUnwritablePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing folder") << "nowhere/x.pdf";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("empty") << "";
}

void tst_CellPrint::exportRefusesUnwritablePaths()
{
    QFETCH(QString, path);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    const QString full = path.isEmpty() ? path : m_dir.filePath(path);
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    CellControl control(nullptr);
    control.setWorkbook(grid(3, 3));
    QCOMPARE(call(control, "ExportPdfFile(string,int,int,int)", {full, 0, 0, 3}).toInt(), 0);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("folder"))).isEmpty());
}

void tst_CellPrint::defaultFolderWithoutPrinter()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here; jobs would go to it");
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME"), route = qgetenv("YDK_PRINT_PDF_DIR");
    const QString fakeHome = m_dir.filePath(QStringLiteral("home"));
    qputenv("HOME", fakeHome.toUtf8());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fakeHome + QStringLiteral("/.config")));
    qunsetenv("YDK_PRINT_PDF_DIR");
    CellControl::setPrintPdfFolder(QString());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    CellControl control(nullptr);
    control.setWorkbook(grid(2, 2));
    // A printer name that is not installed falls back to the default, here the PDF folder.
    QCOMPARE(call(control, "SetPrinter(GString)", {QStringLiteral("无此打印机")}).toInt(), 1);
    const int first = call(control, "PrintSheet(int, int)", {0, 0}).toInt();
    const int second = call(control, "PrintSheet(int, int)", {0, 0}).toInt();
    qputenv("HOME", home);
    config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
    if (!route.isNull())
        qputenv("YDK_PRINT_PDF_DIR", route);
    QCOMPARE(documents, fakeHome + QStringLiteral("/Documents"));
    QCOMPARE(first, 1);
    QCOMPARE(second, 1);
    QCOMPARE(QDir(documents).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name),
        QStringList({QStringLiteral("print-0001-sheet-1.pdf"), QStringLiteral("print-0002-sheet-1.pdf")}));
}

void tst_CellPrint::sheetsWrittenSideBySide_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("one after another") << false;
    QTest::newRow("side by side") << true;
}

// Sheets sent within a background run print what the workbook held when each was sent, each into
// its own numbered file, whole once the run ends; the files are told in the order sent, and a job
// that failed to write is not told at all.
void tst_CellPrint::sheetsWrittenSideBySide()
{
    QFETCH(bool, background);
    constexpr int Sheets = 6;
    CellWorkbook book = grid(3, 2);
    book.sheets.resize(Sheets);
    for (int k = 0; k < Sheets; ++k) {
        book.sheets[k] = book.sheets[0];
        book.sheets[k].label = QStringLiteral("S%1").arg(k + 1);
        book.sheets[k].cell(1, 1).text = QStringLiteral("SHEET%1").arg(k + 1);
    }
    CellControl control(nullptr);
    control.setWorkbook(book);
    platform::takePrintedPdfs();
    {
        std::optional<platform::PdfJobsInBackground> run;
        if (background)
            run.emplace();
        for (int k = 0; k < Sheets; ++k) {
            QCOMPARE(call(control, "PrintSheet(int, int)", {0, k}).toInt(), 1);
            // What changes after the call is not what was printed.
            QCOMPARE(
                call(control, "SetCellString(int, int, int, GString)", {1, 1, k, QStringLiteral("LATER")}).toInt(), 1);
        }
        QVERIFY(platform::runPdfJob(m_dir.filePath(QStringLiteral("never.pdf")), [] { return false; }) == background);
    }
    const QStringList files = printed();
    QCOMPARE(platform::takePrintedPdfs(), files);
    QCOMPARE(files.size(), Sheets);
    for (int k = 0; k < Sheets; ++k) {
        QVERIFY2(
            files[k].endsWith(QStringLiteral("print-%1-sheet-%2.pdf").arg(k + 1, 4, 10, QLatin1Char('0')).arg(k + 1)),
            qPrintable(files[k]));
        QCOMPARE(pdfPages(files[k]), 1);
        const QString text = pdfText(files[k], 1);
        QVERIFY2(text.contains(QStringLiteral("SHEET%1").arg(k + 1)) && !text.contains(QStringLiteral("LATER")),
            qPrintable(text));
    }
}

// Printing sets no policy for the whole process: after background prints the allocator gives
// freed memory back as it did before.
void tst_CellPrint::printingKeepsAllocatorPolicy()
{
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 33)
    QVERIFY(allocatorAdaptsItsThreshold());
    CellWorkbook book = grid(40, 4);
    book.sheets.append(book.sheets[0]);
    CellControl control(nullptr);
    control.setWorkbook(book);
    {
        platform::PdfJobsInBackground run;
        for (int sheet = 0; sheet < book.sheets.size(); ++sheet)
            QCOMPARE(call(control, "PrintSheet(int, int)", {0, sheet}).toInt(), 1);
    }
    QCOMPARE(platform::takePrintedPdfs().size(), 2);
    QVERIFY(allocatorAdaptsItsThreshold());
#else
    QSKIP("the allocator is not glibc's");
#endif
}

void tst_CellPrint::viewShowsPageBreaks()
{
    // Eight columns make two column bands (break after column 4); 100 rows three row bands.
    CellControl::registerControl();
    QAxWidget host(QString::fromLatin1(CellControl::ClassId));
    auto &control = *static_cast<CellControl *>(host.controlObject());
    control.setWorkbook(grid(100, 8, 230));
    auto *view = static_cast<CellView *>(control.view());
    host.resize(1400, 1200);
    view->resize(1400, 1200);
    auto breakInk = [&](bool rows, int line) {
        QImage image(view->size(), QImage::Format_RGB32);
        QPainter p(&image);
        view->paintView(p);
        p.end();
        const QRect cell = view->cellRect(rows ? 1 : line, rows ? line : 1);
        int n = 0;
        for (int k = 0; k < (rows ? 300 : 400); ++k) {
            const QPoint at = rows ? QPoint(view->cellRect(1, 1).left() + k, cell.bottom())
                                   : QPoint(cell.right(), view->cellRect(1, 1).top() + k);
            n += image.pixel(at) == qRgb(0x1f, 0x4e, 0xc8) ? 1 : 0;
        }
        return n;
    };
    const CellPaginator pages(control.workbook(), 0);
    QCOMPARE(pages.colBands().size(), 2);
    QCOMPARE(pages.rowBands().size(), 3);
    const int lastCol = pages.colBands()[0].last, lastRow = pages.rowBands()[0].last;
    QVERIFY(breakInk(false, lastCol) > 50);
    QVERIFY(breakInk(true, lastRow) > 50);
    // Dashed, and none after the last page or between other columns.
    QVERIFY(breakInk(false, lastCol) < 400);
    QCOMPARE(breakInk(false, lastCol - 1), 0);
    QCOMPARE(breakInk(false, 8), 0);
    QCOMPARE(call(control, "ShowPageBreak(int)", {0}).toInt(), 1);
    QCOMPARE(breakInk(false, lastCol), 0);
    QCOMPARE(breakInk(true, lastRow), 0);
}

void tst_CellPrint::screenShowsWhatPaperPrints_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("cell"); // tenths of a millimetre
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<bool>("whole");

    const QString conclusion
        = QStringLiteral("Reinforcement, formwork and concrete cover were checked on site. ").repeated(5);
    QTest::newRow("percentage wider than its cell") << QStringLiteral("87.5 %") << QSize(120, 53) << false << true;
    QTest::newRow("long conclusion in a tall cell") << conclusion << QSize(1200, 300) << true << true;
    QTest::newRow("long conclusion in one line's height") << conclusion << QSize(1200, 53) << false << false;
    QTest::newRow("text that fits") << QStringLiteral("12.30") << QSize(300, 53) << false << true;
}

// The screen shows a text whole where paper prints it whole, by the same fitting down to the
// size that prints at the least readable one; where it must cut, the cell carries a mark.
void tst_CellPrint::screenShowsWhatPaperPrints()
{
    QFETCH(QString, text);
    QFETCH(QSize, cell);
    QFETCH(bool, wrapped);
    QFETCH(bool, whole);
    CellWorkbook book = grid(1, 1, cell.width(), cell.height());
    Cell &c = book.sheets[0].cell(1, 1);
    c.text = text;
    c.format.fontSize = 12;
    c.format.textStyle = wrapped ? 2 : 0;
    book.print.scale = 1.0;
    CellPainter paper(book, CellPainter::Paper);
    QCOMPARE(paper.printsWhole(QRectF(QPointF(), QSizeF(cell)), c), whole);

    // On screen at 96 DPI, the cell drawn with its grid line at its right and bottom edge.
    const QSize px(qRound(cell.width() * 96 / 254.0) + 1, qRound(cell.height() * 96 / 254.0) + 1);
    CellPainter screen(book, CellPainter::Screen);
    QCOMPARE(screen.printsWhole(QRectF(QPointF(), QSizeF(px)), c), whole);
    QImage shown(px, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        screen.paintCell(p, QRectF(QPointF(), QSizeF(px)), c);
    }
    int marked = 0;
    for (int y = px.height() - 5; y < px.height() - 1; ++y) {
        for (int x = px.width() - 5; x < px.width() - 1; ++x) {
            const QColor ink = shown.pixelColor(x, y);
            marked += ink.red() > 150 && ink.green() < 100 && ink.blue() < 100;
        }
    }
    QCOMPARE(marked > 0, !whole);
}

void tst_CellPrint::screenFollowsPaper_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("verdict"); // paper's, -1 none (the cell prints whole)
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("inked"); // any text drawn

    const QString conclusion
        = QStringLiteral("Reinforcement, formwork and concrete cover were checked on site. ").repeated(5);
    QTest::newRow("short text paper cuts") << QStringLiteral("12.30") << int(CellPainter::PrintsCut) << true << true;
    QTest::newRow("long text paper prints whole") << conclusion << -1 << false << true;
    QTest::newRow("value paper prints as ###")
        << QStringLiteral("1234567.891") << int(CellPainter::PrintsHashed) << true << true;
    QTest::newRow("long value paper prints whole") << QStringLiteral("1234567.891234567") << -1 << false << true;
}

// With paper's verdicts known the screen marks the cells paper cuts and no other, whatever its
// own cell's size would say.
void tst_CellPrint::screenFollowsPaper()
{
    QFETCH(QString, text);
    QFETCH(int, verdict);
    QFETCH(bool, marked);
    QFETCH(bool, inked);
    CellWorkbook book = grid(1, 1, 300, 53);
    Cell &c = book.sheets[0].cell(1, 1);
    c.text = text;
    c.format.fontSize = 12;
    QHash<quint64, CellPainter::PaperText> verdicts;
    if (verdict >= 0)
        verdicts.insert(CellPainter::cellKey(1, 1), {verdict, 0, {}, 0, 0, {}});
    CellPainter screen(book, CellPainter::Screen);
    screen.setPaperVerdicts(&verdicts);
    const QSize px(qRound(300 * 96 / 254.0) + 1, qRound(53 * 96 / 254.0) + 1);
    CellGrid cells;
    cells.cols = {{1, 0, double(px.width())}};
    cells.rows = {{1, 0, double(px.height())}};
    cells.findBlocks(book.sheets[0]);
    QImage shown(px, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        screen.paintCells(p, book.sheets[0], cells, [](const CellRange &) { return QRectF(); });
    }
    int red = 0, dark = 0;
    for (int y = 0; y < px.height(); ++y) {
        for (int x = 0; x < px.width(); ++x) {
            const QColor ink = shown.pixelColor(x, y);
            const bool isRed = ink.red() > 150 && ink.green() < 100 && ink.blue() < 100;
            red += isRed && x >= px.width() - 5 && y >= px.height() - 5;
            dark += !isRed && ink.lightness() < 128;
        }
    }
    QCOMPARE(red > 0, marked);
    QCOMPARE(dark > 0, inked);
}

void tst_CellPrint::hashedValueSitsWhereItsValueWould_data()
{
    QTest::addColumn<int>("align"); // the cell's vertical alignment bits
    QTest::addColumn<double>("place"); // where the ink's middle lies, from the cell's top (0) to its bottom (1)
    QTest::newRow("top") << 8 << 0.2;
    QTest::newRow("middle") << 32 << 0.5;
    QTest::newRow("bottom") << 16 << 0.8;
    QTest::newRow("no alignment of its own") << 0 << 0.5;
}

// A value paper prints as "###" (1234567.89 in an 8 mm cell) sits where the cell's alignment
// puts its value, on paper and on screen alike.
void tst_CellPrint::hashedValueSitsWhereItsValueWould()
{
    QFETCH(int, align);
    QFETCH(double, place);
    const QSize cell(80, 150); // tenths of a millimetre
    CellWorkbook book = grid(1, 1, cell.width(), cell.height());
    Cell &c = book.sheets[0].cell(1, 1);
    c.text = QStringLiteral("1234567.89");
    c.format.fontSize = 10.5;
    c.format.align = align;
    book.print.scale = 1.0;

    // The middle of the dark ink between the cell's top and bottom, as a share of its height.
    const auto middleOfInk = [](const QImage &image, int height) {
        int top = -1, bottom = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor ink = image.pixelColor(x, y);
                if (ink.lightness() < 128 && !(ink.red() > 150 && ink.green() < 100)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        return top < 0 ? -1.0 : (top + bottom + 1) / 2.0 / height;
    };

    CellPainter paper(book, CellPainter::Paper);
    const QRectF full(0, 0, cell.width(), cell.height());
    CellPainter::PaperText printed = paper.paperFit(full, c);
    QCOMPARE(printed.verdict, int(CellPainter::PrintsHashed));
    constexpr int Dpi = 600;
    QImage page(qRound(cell.width() * Dpi / 254.0), qRound(cell.height() * Dpi / 254.0), QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(Dpi / 0.0254));
    page.setDotsPerMeterY(qRound(Dpi / 0.0254));
    page.fill(Qt::white);
    {
        QPainter p(&page);
        p.scale(Dpi / 254.0, Dpi / 254.0);
        paper.paintCell(p, full, c);
    }
    const double onPaper = middleOfInk(page, page.height());

    // The screen at 96 DPI with paper's lines, as the view gets them (sheet pixels).
    printed.lineHeight *= 96.0 / 254;
    printed.ascent *= 96.0 / 254;
    QHash<quint64, CellPainter::PaperText> verdicts;
    verdicts.insert(CellPainter::cellKey(1, 1), printed);
    CellPainter screen(book, CellPainter::Screen);
    screen.setPaperVerdicts(&verdicts);
    const QSize px(qRound(cell.width() * 96 / 254.0) + 1, qRound(cell.height() * 96 / 254.0) + 1);
    CellGrid cells;
    cells.cols = {{1, 0, double(px.width())}};
    cells.rows = {{1, 0, double(px.height())}};
    cells.findBlocks(book.sheets[0]);
    QImage shown(px, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        screen.paintCells(p, book.sheets[0], cells, [](const CellRange &) { return QRectF(); });
    }
    const double onScreen = middleOfInk(shown, px.height() - 1); // the grid owns the last row

    const QString said = QStringLiteral("paper %1, screen %2").arg(onPaper).arg(onScreen);
    QVERIFY2(std::abs(onPaper - place) < 0.15, qPrintable(said));
    QVERIFY2(std::abs(onScreen - place) < 0.15, qPrintable(said));
}

void tst_CellPrint::linesBreakWhereReadersBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // characters, each one wide
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("drawing number keeps its hyphen")
        << QStringLiteral("结施-06图纸") << 6.0 << false << true << QStringList {"结施-06图", "纸"};
    QTest::newRow("hyphen never starts a line")
        << QStringLiteral("图号结施-06") << 5.0 << false << true << QStringList {"图号结", "施-06"};
    QTest::newRow("minus sign stays with its number")
        << QStringLiteral("偏差 −5") << 3.0 << false << true << QStringList {"偏差", "−5"};
    QTest::newRow("list of tolerances parts after a slash")
        << QStringLiteral("±10/±5/±3") << 5.0 << false << true << QStringList {"±10/", "±5/±3"};
    QTest::newRow("list of words parts after a slash")
        << QStringLiteral("合格/不合格") << 3.0 << false << true << QStringList {"合格/", "不合格"};
    QTest::newRow("date with slashes never parts")
        << QStringLiteral("2026/12/14") << 5.0 << false << false << QStringList();
    QTest::newRow("unit after a slash never parts")
        << QStringLiteral("30kN/m") << 4.0 << false << false << QStringList();
    QTest::newRow("date cut prints ###") << QStringLiteral("2026-12-1") << 4.0 << true << false << QStringList {"###"};
    QTest::newRow("number cut in a narrow cell")
        << QStringLiteral("1234567.") << 2.0 << true << false << QStringList {"##"};
    QTest::newRow("value after words") << QStringLiteral("检测日期2026-12-14") << 6.0 << true << false
                                       << QStringList {"检测日期", "###"};
    QTest::newRow("word cut keeps its beginning")
        << QStringLiteral("abcdefgh") << 3.0 << true << false << QStringList {"abc"};
}

// A line breaks between the values of a list but never inside a value or before a hyphen, and
// a value too wide for its cell is never shortened into another: "###" stands for it.
void tst_CellPrint::linesBreakWhereReadersBreak()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, cut);
    QFETCH(bool, whole);
    QFETCH(QStringList, lines);
    QStringList got;
    QCOMPARE(celltext::wrapLines(
                 text, width, [](const QString &t) { return double(t.size()); }, got, cut),
        whole);
    QCOMPARE(got, lines);
}

// The least size holds on paper as drawn: a font asked for at 6 pt is never made smaller by the
// rounding to whole painter units.
void tst_CellPrint::fittedFontsNeverUnderFloor()
{
    CellWorkbook book = grid(1, 1, 100, 50);
    CellPainter paper(book, CellPainter::Paper);
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(1200 / 0.0254));
    device.setDotsPerMeterY(qRound(1200 / 0.0254));
    for (double points : {6.0, 6.05, 6.1, 6.5, 9.0}) {
        const QFont font = paper.font(book.defaultFont, points, 0, &device).font;
        const double drawn = QRawFont::fromFont(QFont(font, &device)).pixelSize();
        QVERIFY2(QFontMetricsF(font, &device).height() > 0, qPrintable(QString::number(points)));
        // Painter units are tenths of a millimetre: 254 / 72 to the point.
        QVERIFY2(drawn * 72 / 254 >= CellPainter::PaperFloorPoints - 1e-9,
            qPrintable(QStringLiteral("%1 pt drawn at %2 units").arg(points).arg(drawn)));
    }
}

QTEST_MAIN(tst_CellPrint)
#include "tst_cellprint.moc"
