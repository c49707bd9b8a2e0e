// Page fitting of the print engine with a deterministic text measurer (ten pixels a character,
// lines of point size + 2 pixels). Each step runs on a fresh control loaded from the table, as
// a page control is; the engine's preview control must receive the same changes.
#include "../PrintFixture.h"

#include "YDKPrintPreviewDlg.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace printfixture;

namespace {

// Members are destroyed in reverse order, so the page control and the preview go before the table
// whose path and source control the preview was built with.
struct Engine
{
    std::unique_ptr<Table> table;
    std::unique_ptr<YDKPrintPreviewDlg> preview;
    std::unique_ptr<QAxWidget> page;

    // Each call reads the control's workbook anew, so a test sees the state after the last step.
    // Sheets count from 0.
    const CellSheet &pageSheet(int s = 0) const { return cellOf(page.get())->workbook().sheets[s]; }
    const CellSheet &previewSheet(int s = 0) const { return cellOf(preview->previewControl())->workbook().sheets[s]; }
};

// The engine over a table of book, and a page control of the same document showing sheet s.
Engine engineFor(const CellWorkbook &book, int sheet = 0)
{
    // The table comes first because the preview takes its path and source from it. The page
    // control is built separately from the same workbook, so a change seen in both has been made
    // in both.
    Engine e;
    e.table = std::make_unique<Table>(book);
    e.preview = std::make_unique<YDKPrintPreviewDlg>(e.table->path(), QString(), e.table->source(), nullptr);
    e.page = newControl(book);
    e.page->dynamicCall("SetCurSheet(int)", sheet);
    return e;
}

// Fills the first sheet of a new workbook, sizes in tenths of a millimetre. The default margins
// leave 2090 - 460 = 1630 by 2960 - 500 = 2460 in portrait. An empty width list gives a sheet
// without columns.
CellWorkbook sheetOf(int rows, const QVector<int> &colTenths, int rowTenths, int left = 230, int right = 230,
    int top = 250, int bottom = 250, int orient = 0)
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(rows, colTenths.size());
    // The list counts from 0 and the sheet's columns from 1.
    for (int c = 1; c <= colTenths.size(); ++c)
        s.colWidths[c] = colTenths[c - 1];
    for (int r = 1; r <= rows; ++r)
        s.rowHeights[r] = rowTenths;
    // The settings store left, top, right, bottom, while the parameters come as left, right, top,
    // bottom.
    book.print.margins[0] = left;
    book.print.margins[1] = top;
    book.print.margins[2] = right;
    book.print.margins[3] = bottom;
    book.print.orient = orient;
    return book;
}

// Unit 0 returns the stored tenths and any other value pixels. Pixels are rounded for each column
// on its own, so their sum can differ from the converted total.
QVector<int> widths(const CellSheet &s, int unit)
{
    QVector<int> out;
    for (int c = 1; c <= s.cols; ++c)
        out.append(unit == 0 ? s.colWidths[c] : tenthsToPx(s.colWidths[c]));
    return out;
}

QVector<int> heightsPx(const CellSheet &s)
{
    QVector<int> out;
    for (int r = 1; r <= s.rows; ++r)
        out.append(tenthsToPx(s.rowHeights[r]));
    return out;
}

int sum(const QVector<int> &v)
{
    return std::accumulate(v.begin(), v.end(), 0);
}

// A real encoded image, so that the control has something it can decode. The buffer writes
// straight into the array that is returned.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class tst_PageFitting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tooWideByTen();
    void fitToPaper_data();
    void fitToPaper();
    void spreadSlack();
    void fontShrinking_data();
    void fontShrinking();
    void widenForText_data();
    void widenForText();
    void balanceRows_data();
    void balanceRows();
    void floatingImagesFollow();
    void zeroSums_data();
    void zeroSums();
    void builtPagesMatchPreview_data();
    void builtPagesMatchPreview();

private:
    // The engine measures texts through a pointer to this object, so it is a member that lasts as
    // long as the tests run.
    FakeMeasurer m_measurer;
};

// Every width expected in these tests depends on the fake measurer, so it is installed before the
// first control is created.
void tst_PageFitting::initTestCase()
{
    CellControl::registerControl();
    CellTextMeasurer::setCurrent(&m_measurer);
}

void tst_PageFitting::cleanupTestCase()
{
    // The pointer is taken back before the measurer is destroyed along with the test object.
    CellTextMeasurer::setCurrent(nullptr);
}

void tst_PageFitting::tooWideByTen()
{
    // Portrait, margins 200 and 100, nine columns of 200: D = 2090 − 100 − 200 − 1800 = −10.
    Engine e = engineFor(sheetOf(3, QVector<int>(9, 200), 100, 200, 100));
    e.preview->fitColumnsToPage(e.page.get(), 0);

    // Each column loses 10/9; the carried rounding costs every second column one more.
    const QVector<int> expected {198, 197, 198, 197, 198, 197, 198, 197, 198};
    QCOMPARE(widths(e.pageSheet(), 0), expected);
    QCOMPARE(widths(e.previewSheet(), 0), expected);
    // The printable width is 2090 - 200 - 100 = 1790. Five columns of 198 and four of 197 make
    // 1778, and the 12 tenths lost to rounding are kept as slack for spreadColumnSlack.
    QCOMPARE(e.preview->columnSlack(), 1790 - 1778);
}

void tst_PageFitting::fitToPaper_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<int>("side"); // margins: left = right = side, top = bottom = end
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("colWidth");
    QTest::addColumn<int>("rowHeight");

    // Four columns of 250 and four rows of 100, spread over the printable area in equal shares.
    QTest::newRow("portrait 2090 × 2960") << 0 << 45 << 230 << 500 << 625;
    // Turning the page swaps the sides: 2960 - 2 x 230 = 2500 shared by four columns is 625, and
    // 2090 - 2 x 45 = 2000 shared by four rows is 500. Portrait gives the same two numbers the
    // other way round.
    QTest::newRow("landscape 2960 × 2090") << 1 << 230 << 45 << 625 << 500;
}

void tst_PageFitting::fitToPaper()
{
    QFETCH(int, orient);
    QFETCH(int, side);
    QFETCH(int, end);
    QFETCH(int, colWidth);
    QFETCH(int, rowHeight);

    Engine e = engineFor(sheetOf(4, QVector<int>(4, 250), 100, side, side, end, end, orient));
    // Slack other than 0 is planted first, so that the zeros checked at the end must come from the
    // fit itself.
    e.preview->setSlacks(7, 7);
    // The control reports one row beyond the last content row, as GetRows does.
    e.preview->fitSheetToPage(e.page.get(), 0, 0, 5, YDKPrintPreviewDlg::FitColumns | YDKPrintPreviewDlg::FitRows);

    for (const CellSheet *s : {&e.pageSheet(), &e.previewSheet()}) {
        QCOMPARE(widths(*s, 0), QVector<int>(4, colWidth));
        for (int r = 1; r <= 4; ++r)
            QCOMPARE(s->rowHeights[r], rowHeight);
    }
    // Growing leaves no slack; the page control is at least as large as the fitted sheet.
    QCOMPARE(e.preview->columnSlack(), 0);
    QCOMPARE(e.preview->rowSlack(), 0);
    // The minimum size is the sum of the rounded pixel sizes, not the rounded total, so the last
    // column or row is not cut off by a pixel.
    QCOMPARE(e.page->minimumWidth(), sum(widths(e.pageSheet(), 1)));
    QCOMPARE(e.page->minimumHeight(), sum(heightsPx(e.pageSheet())));
}

void tst_PageFitting::spreadSlack()
{
    Engine e = engineFor(sheetOf(2, {250, 250, 500}, 100));
    // The slack is shared in proportion to width: of 1000 tenths the columns hold 250, 250 and
    // 500, so 100 more gives them 25, 25 and 50.
    e.preview->setSlacks(100, 0);
    e.preview->spreadColumnSlack(e.page.get(), 0);
    QCOMPARE(widths(e.pageSheet(), 0), (QVector<int> {275, 275, 550}));
    QCOMPARE(widths(e.previewSheet(), 0), (QVector<int> {275, 275, 550}));

    // Below one tenth there is nothing to spread.
    e.preview->setSlacks(0, 0);
    e.preview->spreadColumnSlack(e.page.get(), 0);
    QCOMPARE(widths(e.pageSheet(), 0), (QVector<int> {275, 275, 550}));
}

void tst_PageFitting::fontShrinking_data()
{
    QTest::addColumn<int>("margin"); // left and right
    QTest::addColumn<double>("multiplier"); // 0: fonts untouched

    // Ten columns of 200: T = 2000.
    QTest::newRow("factor 0.92 keeps the fonts") << 125 << 0.0; // 1840 / 2000
    QTest::newRow("factor 0.90 multiplies by 0.98") << 145 << 0.98; // 1800 / 2000
    QTest::newRow("factor 0.50 multiplies by 0.58") << 545 << 0.58; // 1000 / 2000
}

void tst_PageFitting::fontShrinking()
{
    QFETCH(int, margin);
    QFETCH(double, multiplier);

    CellWorkbook book = sheetOf(3, QVector<int>(10, 200), 100, margin, margin);
    // One larger and one smaller size than the default show that each cell is scaled from its own
    // size: with 0.58, 20 becomes 11.6 and 9 becomes 5.22.
    book.sheets[0].cell(1, 1).format.fontSize = 20;
    book.sheets[0].cell(4, 3).format.fontSize = 9;
    Engine e = engineFor(book);
    e.preview->shrinkFontsToWidth(e.page.get(), 0);

    for (const CellSheet *s : {&e.pageSheet(), &e.previewSheet()}) {
        if (multiplier == 0.0) {
            QCOMPARE(s->cell(1, 1).format.fontSize, 20.0);
            // A stored size of 0 means the default size. When nothing shrinks it must stay 0 and
            // not be replaced by an explicit 12.
            QCOMPARE(s->cell(2, 1).format.fontSize, 0.0);
            continue;
        }
        QVERIFY(qFuzzyCompare(s->cell(1, 1).format.fontSize, 20 * multiplier));
        QVERIFY(qFuzzyCompare(s->cell(4, 3).format.fontSize, 9 * multiplier));
        // A cell with the default size gets its own, shrunk from the default 12.
        QVERIFY(qFuzzyCompare(s->cell(2, 2).format.fontSize, 12 * multiplier));
        // Shrinking the fonts also takes every row down to one pixel. A caller that needs real
        // heights has to fit the rows afterwards, as the steps in builtPagesMatchPreview do.
        QCOMPARE(heightsPx(*s), (QVector<int> {1, 1, 1}));
    }
    if (multiplier == 0.0)
        QCOMPARE(e.pageSheet().rowHeights[1], 100);
}

// The merged case shares the missing 77 pixels by width: of 128 pixels the columns hold 32 and 96,
// so they gain 19.25 and 57.75 and end at 51 and 154, together the 205 the text needs.
void tst_PageFitting::widenForText_data()
{
    QTest::addColumn<QVector<int>>("pixels"); // the two columns' pixel widths
    QTest::addColumn<bool>("merged");
    QTest::addColumn<int>("length"); // characters of the text in (1, 1)
    QTest::addColumn<int>("textStyle");
    QTest::addColumn<int>("input");
    QTest::addColumn<QVector<int>>("expected");

    // 85 and 254 tenths show 32 and 96 pixels; 20 characters need 205 pixels, 77 more.
    QTest::newRow("merged range widens in proportion")
        << QVector<int> {32, 96} << true << 20 << 0 << 0 << QVector<int> {51, 154};
    // Without the merge the text has column 1 alone, which grows from 32 to the full 205, and
    // column 2 is not touched.
    QTest::newRow("single cell widens alone")
        << QVector<int> {32, 96} << false << 20 << 0 << 0 << QVector<int> {205, 96};
    // 12 characters need 125 pixels, and the range has 128.
    QTest::newRow("text that fits changes nothing")
        << QVector<int> {32, 96} << true << 12 << 0 << 0 << QVector<int> {32, 96};
    // This row and the next take the text that widens the range above and change one format value
    // each, so the skip can be due to nothing else.
    QTest::newRow("wrapped text is skipped") << QVector<int> {32, 96} << true << 20 << 2 << 0 << QVector<int> {32, 96};
    QTest::newRow("input kind 5 is skipped") << QVector<int> {32, 96} << true << 20 << 0 << 5 << QVector<int> {32, 96};
}

void tst_PageFitting::widenForText()
{
    QFETCH(QVector<int>, pixels);
    QFETCH(bool, merged);
    QFETCH(int, length);
    QFETCH(int, textStyle);
    QFETCH(int, input);
    QFETCH(QVector<int>, expected);

    // The third column holds no text and is a witness: it must keep its 200 tenths in every case.
    CellWorkbook book = sheetOf(2, {pxToTenths(pixels[0]), pxToTenths(pixels[1]), 200}, 100);
    CellSheet &s = book.sheets[0];
    s.cell(1, 1).text = QString(length, QLatin1Char('x'));
    s.cell(1, 1).format.textStyle = textStyle;
    s.cell(1, 1).format.input = input;
    if (merged)
        s.merges.append({1, 1, 2, 1});
    Engine e = engineFor(book);
    e.preview->widenColumnsForText(e.page.get(), 0);

    QCOMPARE(widths(e.pageSheet(), 1).mid(0, 2), expected);
    // The preview is compared in the columns that changed, since changes are what it has to
    // receive.
    for (int k = 0; k < 2; ++k) {
        if (expected[k] != pixels[k])
            QCOMPARE(widths(e.previewSheet(), 1).value(k), expected[k]);
    }
    QCOMPARE(widths(e.pageSheet(), 1).value(2), tenthsToPx(200));
}

// Height is moved between rows and not created: in every case below the expected heights add up to
// the given ones.
void tst_PageFitting::balanceRows_data()
{
    // Rows in pixels; texts at 20 points need 26 pixels (one line of 22 + 4).
    QTest::addColumn<QVector<int>>("heights");
    QTest::addColumn<QVector<int>>("texts"); // 1: a 20-point text, 2: ten lines of it, 0: blank
    QTest::addColumn<int>("pictureColumn"); // column of a cell picture in row 1; 0 none
    QTest::addColumn<QVector<int>>("expected");

    // Rows 1 and 3 lack 6 and 4 pixels of the 26 they need. The blank row pays both and goes from
    // 30 to 20.
    QTest::newRow("blank row gives to the rows around it")
        << QVector<int> {20, 30, 22, 26} << QVector<int> {1, 0, 1, 1} << 0 << QVector<int> {26, 20, 26, 26};
    // Short of what all the texts need, every row is capped alike: filled from the top, the last
    // rows of a form (its signatures and dates) would be left with nothing.
    QTest::newRow("more shortfall than spare: every row capped alike")
        << QVector<int> {20, 4, 22, 29} << QVector<int> {1, 0, 1, 1} << 0 << QVector<int> {25, 0, 25, 25};
    // The rows have 140 pixels and would need 156. Divided by six that is 23 each with 2 left
    // over, which go to the first row: 25 + 5 x 23 = 140.
    QTest::newRow("more shortfall than spare, many rows: the last keep their share") << QVector<int> {
        40, 20, 20, 20, 20, 20} << QVector<int> {1, 1, 1, 1, 1, 1} << 0 << QVector<int> {25, 23, 23, 23, 23, 23};
    QTest::newRow("the last content row takes part")
        << QVector<int> {26, 30, 26, 20} << QVector<int> {1, 0, 1, 1} << 0 << QVector<int> {26, 24, 26, 26};
    // Row 1 lacks 6 pixels but is left at 20 because of its picture, so the blank row gives just
    // the 4 that row 3 needs.
    QTest::newRow("a picture in the last content column keeps its row out")
        << QVector<int> {20, 30, 22, 26} << QVector<int> {1, 0, 1, 1} << 3 << QVector<int> {20, 26, 26, 26};
    QTest::newRow("a picture in the first column keeps its row out")
        << QVector<int> {20, 30, 22, 26} << QVector<int> {1, 0, 1, 1} << 1 << QVector<int> {20, 26, 26, 26};
    // Ten lines need 10 x 22 + 4 = 224 pixels and the page has 150. The three short texts get
    // their 26, and the long one keeps the remaining 150 - 78 = 72.
    QTest::newRow("a text too long for the page gives the others what they need")
        << QVector<int> {120, 10, 10, 10} << QVector<int> {2, 1, 1, 1} << 0 << QVector<int> {72, 26, 26, 26};
    // Here the page has 240 pixels, enough for the 224 alone but not beside the others. They go
    // down to 26 each, and the long text gets 240 - 78 = 162.
    QTest::newRow("a long text the page could hold takes what the others spare")
        << QVector<int> {120, 40, 40, 40} << QVector<int> {2, 1, 1, 1} << 0 << QVector<int> {162, 26, 26, 26};
    QTest::newRow("nobody short: nothing moves")
        << QVector<int> {30, 30, 26, 26} << QVector<int> {1, 0, 1, 1} << 0 << QVector<int> {30, 30, 26, 26};
}

void tst_PageFitting::balanceRows()
{
    QFETCH(QVector<int>, heights);
    QFETCH(QVector<int>, texts);
    QFETCH(int, pictureColumn);
    QFETCH(QVector<int>, expected);

    CellWorkbook book = sheetOf(heights.size(), {300, 300, 300}, 100);
    CellSheet &s = book.sheets[0];
    for (int r = 1; r <= heights.size(); ++r) {
        s.rowHeights[r] = pxToTenths(heights[r - 1]);
        if (texts[r - 1]) {
            // Nine repeats and a last line without a break make exactly ten lines, with no empty
            // eleventh to measure. The text sits in column 2, which leaves columns 1 and 3 free
            // for the picture.
            s.cell(2, r).text = texts[r - 1] == 2 ? QStringLiteral("text\n").repeated(9) + QStringLiteral("text")
                                                  : QStringLiteral("text");
            s.cell(2, r).format.fontSize = 20;
        }
    }
    if (pictureColumn > 0) {
        book.pictures.append({pngBytes(), "png"});
        s.cell(pictureColumn, 1).picture = 0;
    }
    Engine e = engineFor(book);
    // With no slack the rows can only trade among themselves, so the expected heights do not
    // depend on leftovers of a fit.
    e.preview->setSlacks(0, 0);
    e.preview->balanceRowHeights(e.page.get(), 0);

    QCOMPARE(heightsPx(e.pageSheet()), expected);
    for (int r = 1; r <= heights.size(); ++r) {
        if (expected[r - 1] != heights[r - 1])
            QCOMPARE(tenthsToPx(e.previewSheet().rowHeights[r]), expected[r - 1]);
    }
}

void tst_PageFitting::floatingImagesFollow()
{
    // Columns double in width, rows stay: x and width scale by 2, y by 1, height by 2.
    CellWorkbook book = sheetOf(2, {500, 500}, 1230, 45, 45, 250, 250);
    CellDocumentBuilder builder;
    // The finished sheet replaces the builder's workbook first; a picture added earlier would be
    // lost with the old one.
    builder.workbook() = book;
    const int picture = builder.picture(pngBytes(), "png");
    builder.floatImage(0, QStringLiteral("stamp"), picture, 1, 1, 40, 20, 10, 6);
    Engine e = engineFor(builder.workbook());
    // A copy, so that it still has the old width after the fit.
    CellFloatImage before = e.pageSheet().floats.first();
    QList<QVariant> pos {0, QStringLiteral("stamp"), 0, 0, 0, 0};
    // The call writes its four reference arguments back into the list: x, y, width and height end
    // up at positions 2 to 5.
    e.page->dynamicCall("GetFloatImagePos(int, QString, int&, int&, int&, int&)", pos);

    e.preview->fitSheetToPage(e.page.get(), 0, 0, 3, YDKPrintPreviewDlg::FitColumns | YDKPrintPreviewDlg::FitRows);
    QList<QVariant> after {0, QStringLiteral("stamp"), 0, 0, 0, 0};
    e.page->dynamicCall("GetFloatImagePos(int, QString, int&, int&, int&, int&)", after);
    // The factor is taken from the pixel widths really reached, which rounding can move slightly
    // off the exact 2.
    const double sx = double(sum(widths(e.pageSheet(), 1))) / (2 * tenthsToPx(500));
    // The printable width is 2090 - 90 = 2000, twice the two columns of 500. The two rows of 1230
    // already fill 2960 - 500 = 2460, so the vertical position does not move.
    QCOMPARE(sum(widths(e.pageSheet(), 0)), 2000);
    QCOMPARE(after.value(2).toInt(), qRound(pos.value(2).toInt() * sx));
    QCOMPARE(after.value(3).toInt(), pos.value(3).toInt());
    QCOMPARE(after.value(4).toInt(), qRound(pos.value(4).toInt() * sx));
    // The height follows the column factor, not the row factor, so the image keeps its
    // proportions.
    QCOMPARE(after.value(5).toInt(), qRound(pos.value(5).toInt() * sx));
    // Only the page control's image moves.
    QCOMPARE(e.previewSheet().floats.first().width, before.width);
}

// Both cases make the total width and height 0, the numbers that the fit factors and shares are
// divided by.
void tst_PageFitting::zeroSums_data()
{
    QTest::addColumn<QVector<int>>("cols");
    QTest::addColumn<int>("rowHeight");

    QTest::newRow("all columns and rows 0") << QVector<int> {0, 0, 0} << 0;
    QTest::newRow("no columns") << QVector<int>() << 0;
}

void tst_PageFitting::zeroSums()
{
    QFETCH(QVector<int>, cols);
    QFETCH(int, rowHeight);

    CellWorkbook book = sheetOf(3, cols, rowHeight);
    // The sheet without columns has no cell (1, 1) to write to or to read back below.
    if (!cols.isEmpty())
        book.sheets[0].cell(1, 1).text = QStringLiteral("text");
    Engine e = engineFor(book);
    // Slack is set so that spreadColumnSlack really has something to share out among columns of no
    // width.
    e.preview->setSlacks(5, 5);
    e.preview->shrinkFontsToWidth(e.page.get(), 0);
    e.preview->fitSheetToPage(e.page.get(), 0, 0, 4, YDKPrintPreviewDlg::FitColumns | YDKPrintPreviewDlg::FitRows);
    e.preview->spreadColumnSlack(e.page.get(), 0);

    QCOMPARE(widths(e.pageSheet(), 0), cols);
    QCOMPARE(heightsPx(e.pageSheet()), QVector<int>(3, 0));
    if (!cols.isEmpty())
        QCOMPARE(e.pageSheet().cell(1, 1).format, CellFormat());
    QCOMPARE(e.page->minimumWidth(), 0);
    QCOMPARE(e.page->minimumHeight(), 0);
    QCOMPARE(e.preview->paperWidgets().size(), 1);
}

// Six columns of 400 make 2400 and of 900 make 5400, against a printable width of 1630 in portrait
// and 2500 in landscape. Columns of 100 leave room and have to grow.
void tst_PageFitting::builtPagesMatchPreview_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<int>("columnTenths");

    QTest::newRow("portrait, too wide") << 0 << 400;
    QTest::newRow("portrait, too narrow") << 0 << 100;
    QTest::newRow("landscape, much too wide") << 1 << 900;
}

void tst_PageFitting::builtPagesMatchPreview()
{
    QFETCH(int, orient);
    QFETCH(int, columnTenths);

    CellWorkbook book;
    for (int s = 0; s < 3; ++s) {
        addSheet(book, s, 30, 6, columnTenths, 70, QStringLiteral("sheet"));
        // A text of 30 characters wants 305 pixels, which gives the widening step work to do, and
        // the cell at 18 points shows below whether the fonts were shrunk.
        book.sheets[s].cell(3, 4).text = QString(30, QLatin1Char('w'));
        book.sheets[s].cell(2, 6).format.fontSize = 18;
        book.sheets[s].cell(2, 6).text = QStringLiteral("tall");
    }
    book.print.orient = orient;
    Table table(book);
    YDKPrintPreviewDlg preview(table.path(), QString(), table.source(), nullptr);

    const CellWorkbook &printed = cellOf(preview.previewControl())->workbook();
    // Each sheet fitted alone by the same steps on a control of its own gives what prints; a sheet
    // much wider than its page prints its fonts shrunk, one narrower at their own sizes.
    for (int s = 0; s < 3; ++s) {
        std::unique_ptr<QAxWidget> page = YDKPrintPreviewDlg::loadTableControl(table.path(), nullptr);
        QVERIFY(page);
        page->dynamicCall("SetCurSheet(int)", s);
        // This engine has no table of its own and lends its steps alone. A new one for each sheet
        // keeps the slack of one sheet from reaching the next.
        YDKPrintPreviewDlg alone(QString(), QString(), nullptr, nullptr);
        const int rows = page->dynamicCall("GetRows(int)", s).toInt();
        // The order matters. Widening changes the total width from which the font factor is taken,
        // shrinking leaves rows of one pixel that the fit has to enlarge, the fit leaves the slack
        // that is spread next, and the rows are balanced once widths and fonts are settled.
        alone.widenColumnsForText(page.get(), s);
        alone.shrinkFontsToWidth(page.get(), s);
        alone.fitSheetToPage(page.get(), s, 0, rows, YDKPrintPreviewDlg::FitColumns | YDKPrintPreviewDlg::FitRows);
        alone.spreadColumnSlack(page.get(), s);
        alone.balanceRowHeights(page.get(), s);
        alone.keepSheetOnPage(page.get(), s, rows);
        const CellSheet &fitted = cellOf(page.get())->workbook().sheets[s];
        const CellSheet &sheet = printed.sheets[s];
        QCOMPARE(fitted.colWidths, sheet.colWidths);
        QCOMPARE(fitted.rowHeights, sheet.rowHeights);
        for (int r = 1; r <= sheet.rows; ++r) {
            for (int c = 1; c <= sheet.cols; ++c)
                QCOMPARE(fitted.cell(c, r).format.fontSize, sheet.cell(c, r).format.fontSize);
        }
        // Two comparisons that must agree: the size is below 18 exactly in the cases whose columns
        // are wider than 100 tenths.
        QCOMPARE(sheet.cell(2, 6).format.fontSize<18.0, columnTenths> 100);
        QCOMPARE(preview.previewControl()->dynamicCall("PrintGetPages(int)", s).toInt(), 1);
        const int printableWidth = (orient == 0 ? 2090 : 2960) - 230 - 230;
        QVERIFY(sum(widths(sheet, 0)) <= printableWidth);
        // Rounding may cost up to one tenth for each column, so six columns in portrait must total
        // between 1624 and 1630.
        QVERIFY(sum(widths(sheet, 0)) >= printableWidth - sheet.cols);
    }
    // Three sheets of one page each.
    QCOMPARE(preview.totalPagesText(), QStringLiteral("3"));
}

QTEST_MAIN(tst_PageFitting)
#include "tst_pagefitting.moc"
