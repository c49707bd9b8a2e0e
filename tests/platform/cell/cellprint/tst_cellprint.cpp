// Pages, print jobs and the PDF export of the spreadsheet control, checked on the PDFs it writes
// (pdfinfo, pdftotext) and on pages rendered into images.
#include "tst_cellprint.h"

// Checks paging, printing and PDF export by building small workbooks and comparing page counts,
// PDF text and rendered pixels with values worked out from A4 and its default margins. Some tests
// go through CellControl's calls by signature, others use the paginator and the page renderer
// directly. The print folder and the clock are set by static calls on CellControl, so they outlive
// a single test; cleanup empties the folder and sets the route again after each test row. Jobs
// also leave an entry in a shared record, which a test takes first if it wants to count only its
// own.
void tst_CellPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only a path: nothing here creates the folder, so the first print into it has to.
    m_route = m_dir.filePath(QStringLiteral("route"));
    CellControl::setPrintPdfFolder(m_route);
    // A fixed time makes &D and &T in printed headers predictable; textHeadersAndFooters expects
    // exactly 2026-03-04 12:34.
    CellControl::setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(12, 34)); });
    // Without pdfinfo, pdfPages would answer -1 for each file. Failing here keeps Qt Test from
    // running the tests at all, with one clear message instead of many wrong counts.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QFAIL("pdfinfo missing: run scripts/install-deps");
}

// Qt Test calls this after each data row, not just after each function. That is why every row can
// expect its file to be number 0001.
void tst_CellPrint::cleanup()
{
    QDir(m_route).removeRecursively();
    // Needed even though the path never changes: some tests set an empty folder to reach printers
    // or the default folder, and the next test must find the route in force again.
    CellControl::setPrintPdfFolder(m_route);
}

// Sorting by name gives the order of printing because the job number comes first in the name and
// is padded to four digits. A folder that does not exist yet gives an empty list.
QStringList tst_CellPrint::printed() const
{
    QStringList out;
    for (const QString &name : QDir(m_route).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        out << QDir(m_route).filePath(name);
    return out;
}

// Each row builds a workbook, names a zero-based sheet and gives the pages expected. The sums rest
// on 1640 x 2470 printable tenths of a millimetre and on grid's default cells of 410 x 53.
void tst_CellPrint::pages_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("expected");
    // Makes a Setup for one row of cells with the given widths. The inner lambda keeps its own
    // copy of w because it runs later, in pages(); columns count from 1 and the vector from 0,
    // hence w[c - 1].
    auto widths = [](QVector<int> w) {
        return [w](CellWorkbook &b) {
            b = grid(1, w.size());
            for (int c = 1; c <= w.size(); ++c)
                b.sheets[0].colWidths[c] = w[c - 1];
        };
    };
    // 4 x 410 = 1640 fills the width to the last tenth and must still fit; the next row's 1641
    // must not. Together they pin the comparison at the limit.
    QTest::newRow("columns exactly the printable width") << Setup(widths({410, 410, 410, 410})) << 0 << 1;
    QTest::newRow("one tenth wider") << Setup(widths({410, 410, 410, 411})) << 0 << 2;
    // A column of 3000 can never fit into 1640, so paging has to move on past it rather than wait
    // for a page with enough room.
    QTest::newRow("a column wider than the page") << Setup(widths({100, 3000, 100})) << 0 << 3;
    // 6 x 410 = 2460 fits across the long side of A4 less its margins, but not into the 1640 of
    // portrait, as the row after this one shows.
    QTest::newRow("landscape") << Setup([](CellWorkbook &b) {
        b = grid(1, 6);
        b.print.orient = 1;
    }) << 0 << 1;
    QTest::newRow("portrait, same columns") << Setup([](CellWorkbook &b) { b = grid(1, 6); }) << 0 << 2;
    // 8 x 410 = 3280, which at half size is exactly 1640: the scale has to be applied before the
    // width is compared.
    QTest::newRow("scale 0.5") << Setup([](CellWorkbook &b) {
        b = grid(1, 8);
        b.print.scale = 0.5;
    }) << 0 << 1;
    // 46 rows of 53 fit 2470; 100 rows need three bands, eight columns two.
    QTest::newRow("rows run down") << Setup([](CellWorkbook &b) { b = grid(100, 4); }) << 0 << 3;
    // Three bands of rows (46 + 46 + 8) times two of columns (4 + 4) make six pages.
    QTest::newRow("down, then across") << Setup([](CellWorkbook &b) { b = grid(100, 8); }) << 0 << 6;
    QTest::newRow("print area") << Setup([](CellWorkbook &b) {
        b = grid(100, 8);
        // The order is first column, first row, last column, last row. Columns 5 to 8 and rows 1
        // to 46 measure 1640 x 2438, one full page out of the six.
        const int area[4] = {5, 1, 8, 46};
        std::copy(area, area + 4, b.print.area);
    }) << 0 << 1;
    // Rows 47 to 100 are hidden, which leaves 46 rows or 2438 tenths. If hidden rows kept their
    // height, this would be three pages.
    QTest::newRow("hidden rows take no space") << Setup([](CellWorkbook &b) {
        b = grid(100, 4);
        for (int r = 47; r <= 100; ++r)
            b.sheets[0].rowHidden[r] = true;
    }) << 0 << 1;
    // The four columns alone use up all 1640, so any width given to the row headings pushes the
    // last column onto a second page.
    QTest::newRow("repeated headings take space") << Setup([](CellWorkbook &b) {
        b = grid(1, 4);
        b.print.labelCols = b.print.labelRows = 1;
    }) << 0 << 2;
    // Entries 0 and 2 are the side margins. With both at zero the whole paper width of 2100 is
    // printable, which 5 x 420 fills exactly; the next row has the same columns with the default
    // margins.
    QTest::newRow("no side margins") << Setup([](CellWorkbook &b) {
        b = grid(1, 5, 420);
        b.print.margins[0] = b.print.margins[2] = 0;
    }) << 0 << 1;
    QTest::newRow("wide side margins") << Setup([](CellWorkbook &b) { b = grid(1, 5, 420); }) << 0 << 2;
    QTest::newRow("trailing empty lines print nothing") << Setup([](CellWorkbook &b) {
        b = grid(1, 1);
        // The sheet grows to 500 rows and 40 columns, but only the first cell holds anything.
        // Paging has to stop at the last content, not at the sheet's size.
        b.sheets[0].resize(500, 40);
        b.sheets[0].cell(1, 1).text = QStringLiteral("x");
    }) << 0 << 1;
    // Nest printing hides every cell but the chosen ones: the hidden rest makes no blank page.
    QTest::newRow("print-hidden cells make no page") << Setup([](CellWorkbook &b) {
        b = grid(100, 8);
        CellSheet &s = b.sheets[0];
        // This block lies wholly among the hidden cells, in columns 5 to 6 and rows 60 to 61, so a
        // merge must not bring back a page that its cells do not make.
        s.merges.append({5, 60, 6, 61});
        for (int r = 1; r <= s.rows; ++r) {
            for (int c = 1; c <= s.cols; ++c)
                s.cell(c, r).printHide = c > 4 || r > 46;
        }
    }) << 0 << 1;
    QTest::newRow("empty sheet") << Setup([](CellWorkbook &b) { b.sheets[0].resize(20, 20); }) << 0 << 0;
    // An index outside the book has to answer 0 pages and print nothing, both below the first
    // sheet and just past the last one.
    QTest::newRow("sheet -1") << Setup([](CellWorkbook &b) { b = grid(3, 3); }) << -1 << 0;
    QTest::newRow("sheet past the last") << Setup([](CellWorkbook &b) { b = grid(3, 3); }) << 1 << 0;
}

// Holds three answers against each other: the count PrintGetPages gives, the result of PrintSheet
// and the pages pdfinfo finds in the file. With no pages PrintSheet must answer 0 and leave no
// file.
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
        // The sheet number in the file name counts from 1, while the argument counts from 0.
        QCOMPARE(QFileInfo(files[0]).fileName(), QStringLiteral("print-0001-sheet-%1.pdf").arg(sheet + 1));
        QCOMPARE(pdfPages(files[0]), expected);
    }
}

// At 46 rows a page, rows 47 to 60 fall on the second page, so row 55 shows that cells land on the
// right page and the header and footer show that their codes are filled in page by page.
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
    // Covers two codes in one field: &N becomes the sheet's label and && a single ampersand,
    // giving the label followed by "& more" on both pages.
    book.print.footer[2] = QStringLiteral("&N && more");
    CellControl control(nullptr);
    control.setWorkbook(book);
    QCOMPARE(call(control, "PrintGetPages(int)", {0}).toInt(), 2);
    QCOMPARE(call(control, "PrintSheet(int, int)", {0, 0}).toInt(), 1);
    QCOMPARE(printed().size(), 1);
    // Text is taken one page at a time; from the whole document nobody could tell on which page a
    // string was printed.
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

// Orientation has to reach both the PDF's page size and the size the control reports, or the
// preview and the paper would differ.
void tst_CellPrint::paperFollowsOrientation()
{
    QFETCH(int, orient);
    QFETCH(bool, wide);
    CellControl control(nullptr);
    control.setWorkbook(grid(2, 2));
    QCOMPARE(call(control, "PrintSetOrient(int)", {orient}).toInt(), 1);
    QCOMPARE(call(control, "PrintSheet(int, int)", {0, 0}).toInt(), 1);
    // If nothing was printed, value(0) gives an empty path instead of stopping the program;
    // pdfinfo then fails, run returns an empty string and the match below reports it.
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
    // 140 rows at 46 a page make four pages, the last holding only two rows.
    const int pages = call(control, "PrintGetPages(int)", {0}).toInt();
    QVERIFY(pages > 2);
    const QVariantList all = call(control, "PrintPageImages(int, int)", {0, 420}).toList();
    QCOMPARE(all.size(), pages);
    for (int n = 0; n < pages; ++n) {
        const QImage one = call(control, "PrintPageImage(int, int, int)", {0, n, 420}).value<QImage>();
        // Two null images compare equal, so without this check the comparison below would pass
        // when both calls drew nothing.
        QVERIFY(!one.isNull());
        QCOMPARE(all[n].value<QImage>(), one);
    }
    // A sheet that does not exist and a size of 0 must both give an empty list, not a list of null
    // pictures.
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
    // Shows that the text has to be read once from left to right. Replacing && first and &P
    // afterwards would turn "&&P" into "&P" and then into "3".
    QTest::newRow("escaped code stays text") << "&&P"
                                             << "&P";
    QTest::newRow("unknown code") << "&X"
                                  << "&X";
    QTest::newRow("trailing ampersand") << "end&"
                                        << "end&";
    QTest::newRow("line break kept") << "a\nb&P"
                                     << "a\nb3";
}

// Calls expand directly with page 3 of 7 and its own time, so the control's clock plays no part.
// The hour and minute of 09:05 also show that single digits are padded.
void tst_CellPrint::headerCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CellPageRenderer::expand(text, 3, 7, QStringLiteral("表一"), QDateTime(QDate(2026, 3, 4), QTime(9, 5))),
        expected);
}

// Each probe is the default margin (230 from the left, 250 from the top) plus a distance into the
// cells. The cell's middle, for instance, is at 230 + 200, 250 + 200.
void tst_CellPrint::placement_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("page");
    QTest::addColumn<QPointF>("probe"); // tenths of a millimetre on the paper
    QTest::addColumn<bool>("filled");
    // One red 400 x 400 cell; or two 1000-wide columns merged into one red block across a break.
    const Setup cell = [](CellWorkbook &b) {
        b = grid(1, 1, 400, 400);
        // Palette colours keep red in the lowest byte, so 0x0000FF is red and not blue. The
        // backColor of 0 set below is an index into this palette, not black.
        b.palette = {0x0000FF};
        // para[1] is the single-colour switch; it has to be off for the fill to be painted at all.
        b.print.para[1] = 0;
        b.sheets[0].cell(1, 1).format.backColor = 0;
    };
    const Setup centred = [cell](CellWorkbook &b) {
        cell(b);
        // Centring puts the 400-wide cell at 230 + (1640 - 400) / 2 = 850 to 1250 across and at
        // 1285 to 1685 down. The paper's middle (1050, 1485) is then inside it and the old place
        // outside.
        b.print.hCenter = b.print.vCenter = 1;
    };
    const Setup cut = [](CellWorkbook &b) {
        // 2 x 1000 is more than 1640, so the page breaks after the first column and cuts the
        // merged block in two.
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
    // Page 0 holds only the first column, which ends at 230 + 1000. The paper is printable up to
    // 1870, yet the rest of the block must not spill into that space.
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
    // Guards the paint call below: a wrong break could leave no second page for the rows that
    // probe page 1.
    QVERIFY(page < pages.pageCount());
    QImage image(794, 1123, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it needs a white ground before any colour is compared.
    image.fill(Qt::white);
    QPainter p(&image);
    CellPageRenderer(book, pages).paint(p, page, QDateTime());
    p.end();
    // Turns tenths of a millimetre into pixels of A4 at 96 DPI: (430, 450) becomes 430 * 794 /
    // 2100 = 162 and 450 * 1123 / 2970 = 170.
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
    // The cell is the right part of a block whose first cell paper leaves out: so is the block.
    QTest::newRow("block whose first cell is print-hidden") << 1 << 0 << false << false << false << false;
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
    if (QByteArray(QTest::currentDataTag()).startsWith("block")) {
        s.merges.append({1, 2, 2, 2});
        s.cell(1, 2).printHide = true;
    }
    // An edge is stored by the column or row it comes before, so number 2 is the cell's left or
    // top edge and number 3 its right or bottom one.
    for (int side = 0; side < 2; ++side) {
        s.setEdge(CellSheet::Vertical, 2 + side, 2, {4, -1});
        s.setEdge(CellSheet::Horizontal, 2, 2 + side, {4, -1});
    }
    book.print.para[0] = lines;
    book.print.para[1] = mono;
    const CellPaginator pages(book, 0);
    // One page is expected in every row, even in those where the cell and its borders leave no
    // ink.
    QCOMPARE(pages.pageCount(), 1);
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    CellPageRenderer(book, pages).paint(p, 0, QDateTime());
    p.end();
    const double px = 794.0 / 2100;
    auto at = [px](double tenths) { return int(tenths * px + 0.5); };
    // Column 2 starts after the 500 of column 1 and is 800 wide, so it spans 230 + 500 to 230 +
    // 1300; row 2 likewise spans 250 + 300 to 250 + 600.
    const QRect cellArea(QPoint(at(230 + 500), at(250 + 300)), QPoint(at(230 + 1300), at(250 + 600)));
    // Seven pixels across the edge allow for the line's width and for rounding. More than 20 dark
    // pixels in the 20 rows means more than one per row on average.
    const QRect rightEdge(cellArea.right() - 3, cellArea.center().y() - 10, 7, 20);
    const QPoint inside(cellArea.right() - 20, cellArea.top() + 20);
    QCOMPARE(ink(image, rightEdge, true) > 20, border);
    QCOMPARE(image.pixel(inside) == qRgb(255, 0, 0), fill);
    // The area is widened by 8 pixels because borders lie on the cell's edges and partly outside
    // it; a hidden cell must not leave even those.
    QCOMPARE(ink(image, cellArea.adjusted(-8, -8, 8, 8)) > 0, anyInk);
    if (mono) {
        // The text is the only ink inside the cell; it is black, never tinted.
        QVERIFY(image.pixel(inside) == qRgb(255, 255, 255));
        // Six pixels are cut off each side to keep the borders out, so that the dark pixels found
        // here can only come from the text.
        const QRect textArea = cellArea.adjusted(6, 6, -6, -6);
        int darkest = 255;
        for (int y = textArea.top(); y <= textArea.bottom(); ++y) {
            for (int x = textArea.left(); x <= textArea.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                QCOMPARE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c), true);
                darkest = std::min(darkest, qGray(c));
            }
        }
        // White pixels also have three equal channels, so a cell with no text would pass the loop.
        // A dark pixel proves that the text was drawn.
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
    // The edge is stored under column 3, which is hidden. Skipping hidden columns together with
    // their edges would lose the line that closes column 2.
    s.setEdge(CellSheet::Vertical, 3, 1, {4, -1});
    QCOMPARE(CellPaginator(book, 0).pageCount(), 1);
    const QImage image = firstPage(book, QSize(794, 1123));
    const double px = 794.0 / 2100;
    // Two shown columns of 410 end at 230 + 820 = 1050, which is pixel 397; the row's middle at
    // 250 + 150 = 400 is pixel 151.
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
    // The second index is the column and the third the line, so these are the top and bottom edges
    // of column 1 only. The strips that down() measures stay within that column.
    s.setEdge(CellSheet::Horizontal, 1, 2, {4, -1});
    const QImage image = firstPage(book, QSize(2100, 2970)); // a pixel per tenth of a millimetre
    auto across = [&](int x) { return ink(image, QRect(x - 10, 250 + 100, 21, 100), true); };
    // These strips are 200 long against 100 in across(), which is why the results of down() are
    // halved before they are compared.
    auto down = [&](int y) { return ink(image, QRect(230 + 100, y - 10, 200, 21), true); };
    // Three pixels of 2.6 tenths over 100 rows; within a tenth of that for where pixels fall.
    const int inner = across(230 + 410);
    QVERIFY2(inner >= 700, qPrintable(QString::number(inner)));
    // A border clipped where the cells end would lose its outer half and count about half of
    // inner, far outside the tenth allowed.
    for (const int outer : {across(230), across(230 + 820), down(250) / 2, down(250 + 300) / 2})
        QVERIFY2(qAbs(outer - inner) <= inner / 10, qPrintable(QStringLiteral("%1 %2").arg(outer).arg(inner)));
}

void tst_CellPrint::exportWritesEverySheet()
{
    CellWorkbook book = grid(60, 3); // 2 pages
    CellWorkbook wide = grid(1, 8); // 2 pages
    CellWorkbook tall = grid(100, 1); // 3 pages
    // The empty sheet between the others adds no page, so the sum is 2 + 2 + 0 + 3 = 7, and it
    // must not stop the export before the last sheet.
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
    // The path already holds something that is not a PDF; the export has to replace it completely
    // for pdfinfo to read the result.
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
    // Runs again for each row in the same temporary folder, where mkpath also succeeds if the
    // folder is there. It comes before the listing so that the folder is in both lists.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    // An empty path is passed on as it is; joined to the temporary folder it would no longer be
    // empty.
    const QString full = path.isEmpty() ? path : m_dir.filePath(path);
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    CellControl control(nullptr);
    control.setWorkbook(grid(3, 3));
    QCOMPARE(call(control, "ExportPdfFile(string,int,int,int)", {full, 0, 0, 3}).toInt(), 0);
    // A refused export must leave nothing behind: no half-written file, no helper file and no
    // newly made "nowhere" folder.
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
    // On Linux, Qt looks up the documents folder in a settings file under the configuration
    // folder. Changing HOME alone could still lead to the real user's documents.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fakeHome + QStringLiteral("/.config")));
    // Both ways of naming a PDF folder are cleared, the variable here and the static setting
    // below, so that only the default is left.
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
    // A null value means the variable was not set, so it is removed again rather than set to an
    // empty string.
    config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
    if (!route.isNull())
        qputenv("YDK_PRINT_PDF_DIR", route);
    // These checks wait until the environment is restored, because a failing QCOMPARE leaves the
    // function at once.
    QCOMPARE(documents, fakeHome + QStringLiteral("/Documents"));
    QCOMPARE(first, 1);
    QCOMPARE(second, 1);
    // The second job takes the next number instead of overwriting the first file.
    QCOMPARE(QDir(documents).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name),
        QStringList({QStringLiteral("print-0001-sheet-1.pdf"), QStringLiteral("print-0002-sheet-1.pdf")}));
}

void tst_CellPrint::printerJobReportsItsFate_data()
{
    using Answer = platform::PrinterStandIn::Answer;
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("named"); // SetPrinter's name; "" names none
    QTest::addColumn<QString>("printer"); // the printer the job goes to
    QTest::addColumn<int>("problem"); // -1: sent; else platform::PrinterProblem
    QTest::newRow("default printer takes it") << int(Answer::Print) << QString() << "办公室" << -1;
    QTest::newRow("the named printer takes it") << int(Answer::Print) << "财务室"
                                                << "财务室" << -1;
    QTest::newRow("a name not installed here: the default") << int(Answer::Print) << "别处的打印机"
                                                            << "办公室" << -1;
    QTest::newRow("refused") << int(Answer::Refuse) << "财务室"
                             << "财务室" << int(platform::PrinterProblem::Refused);
    QTest::newRow("gone when the job comes")
        << int(Answer::Vanish) << QString() << "办公室" << int(platform::PrinterProblem::Missing);
}

// PrintSheet on a machine with printers answers 1 only for a job a printer took, with every page
// of the sheet; a job no printer took answers 0 and is noted with its printer and why, never as
// sent, and no PDF is written in its place.
void tst_CellPrint::printerJobReportsItsFate()
{
    QFETCH(int, answer);
    QFETCH(QString, named);
    QFETCH(QString, printer);
    QFETCH(int, problem);
    platform::PrinterStandIn printers({"办公室", "财务室"}, platform::PrinterStandIn::Answer(answer));
    // With the test's folder still set, the job would become a PDF there and never reach a
    // printer.
    CellControl::setPrintPdfFolder(QString());
    CellControl control(nullptr);
    CellWorkbook book = grid(100, 4); // three pages
    book.sheets[0].label = QStringLiteral("记录");
    control.setWorkbook(book);
    if (!named.isEmpty())
        call(control, "SetPrinter(GString)", {named});
    // Drops whatever earlier tests left in the record, so that the checks below see this job
    // alone.
    platform::takePrintedPdfs();

    QCOMPARE(call(control, "PrintSheet(int, int)", {0, 0}).toInt(), problem < 0 ? 1 : 0);
    const platform::PrintedPdfs taken = platform::takePrintedPdfs();
    QCOMPARE(taken.files, QStringList());
    QCOMPARE(taken.failed.size(), 0);
    // Exactly one request: a refused job is neither tried again nor passed to another printer.
    QCOMPARE(printers.asked(), 1);
    if (problem < 0) {
        QCOMPARE(taken.sentTo, QStringList {printer});
        QCOMPARE(taken.notSent.size(), 0);
        QCOMPARE(printers.printed().size(), 1);
        QCOMPARE(printers.printed()[0].printer, printer);
        QCOMPARE(printers.printed()[0].document, QStringLiteral("记录"));
        QCOMPARE(printers.printed()[0].pages, CellPaginator(control.workbook(), 0).pageCount());
        // The line above ties the job to the paginator; this fixed number (46 + 46 + 8 rows)
        // catches a mistake the two might share.
        QCOMPARE(printers.printed()[0].pages, 3);
    } else {
        QCOMPARE(taken.sentTo, QStringList());
        QCOMPARE(taken.notSent.size(), 1);
        QCOMPARE(taken.notSent[0].printer, printer);
        QCOMPARE(int(taken.notSent[0].problem), problem);
        QVERIFY(printers.printed().isEmpty());
    }
}

void tst_CellPrint::sheetsWrittenSideBySide_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("one after another") << false;
    QTest::newRow("side by side") << true;
}

// Sheets sent within a background run print what the workbook held when each was sent, each into
// its own numbered file, whole once the run ends; the files are told in the order sent, and a job
// that failed to write is told apart, with its cause.
void tst_CellPrint::sheetsWrittenSideBySide()
{
    QFETCH(bool, background);
    // Staying below ten keeps the search for "SHEET1" from also matching a "SHEET10".
    constexpr int Sheets = 6;
    CellWorkbook book = grid(3, 2);
    book.sheets.resize(Sheets);
    for (int k = 0; k < Sheets; ++k) {
        // From the second round on, the copied sheet already holds the label and text of the
        // first, so both are set anew for each copy.
        book.sheets[k] = book.sheets[0];
        book.sheets[k].label = QStringLiteral("S%1").arg(k + 1);
        book.sheets[k].cell(1, 1).text = QStringLiteral("SHEET%1").arg(k + 1);
    }
    CellControl control(nullptr);
    control.setWorkbook(book);
    platform::takePrintedPdfs();
    {
        // The run lasts as long as this object. In the other row it stays empty and the same calls
        // write their files before they return. The enclosing block ends the run before any file
        // is read.
        std::optional<platform::PdfJobsInBackground> run;
        if (background)
            run.emplace();
        for (int k = 0; k < Sheets; ++k) {
            QCOMPARE(call(control, "PrintSheet(int, int)", {0, k}).toInt(), 1);
            // What changes after the call is not what was printed.
            QCOMPARE(
                call(control, "SetCellString(int, int, int, GString)", {1, 1, k, QStringLiteral("LATER")}).toInt(), 1);
        }
        // The job writes nothing and reports a full disk. In the background it is only accepted,
        // so the answer is true and the cause turns up in the record later; otherwise the failure
        // is known at once and the answer is false.
        QVERIFY(platform::runPdfJob(m_dir.filePath(QStringLiteral("never.pdf")), [] { return ENOSPC; }) == background);
    }
    const QStringList files = printed();
    const platform::PrintedPdfs taken = platform::takePrintedPdfs();
    // Sheets may finish in any order, but the record has to follow the order sent, which is also
    // the order of the numbered names.
    QCOMPARE(taken.files, files);
    QCOMPARE(taken.failed.size(), 1);
    QCOMPARE(taken.failed[0].path, m_dir.filePath(QStringLiteral("never.pdf")));
    QCOMPARE(taken.failed[0].errorNumber, ENOSPC);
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
    // Checked beforehand too: if something had already fixed the policy, the same check after
    // printing would say nothing about printing.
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
    // Shows that both background jobs really wrote a file, without which an unchanged allocator
    // would prove little. The record is not emptied first here, so a printing test placed before
    // this one has to take its own entries.
    QCOMPARE(platform::takePrintedPdfs().files.size(), 2);
    QVERIFY(allocatorAdaptsItsThreshold());
#else
    QSKIP("the allocator is not glibc's");
#endif
}

// Supplies the one main() for the class. Qt Test runs the private slots in the order the header
// declares them.
QTEST_MAIN(tst_CellPrint)
