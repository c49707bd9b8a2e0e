// What the screen shows of paper: page breaks, row heights and lines as the print gives them, the
// place of "###", and texts fitted never under their floor.
#include "tst_cellprint.h"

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
    QTest::newRow("code alone prints ###")
        << QStringLiteral("HRB400E-2023-0158") << 6.0 << true << false << QStringList {"###"};
    // A text with words is cut before a value it cannot hold: none of its lines is "###".
    QTest::newRow("value after words") << QStringLiteral("检测日期2026-12-14") << 6.0 << true << false
                                       << QStringList {"检测日期"};
    QTest::newRow("norm reference") << QStringLiteral("GB 50204-2015 第5.5.1条") << 5.0 << true << false
                                    << QStringList {"GB"};
    QTest::newRow("date on a line of its own")
        << QStringLiteral("检测日期\n2026年12月14日") << 6.0 << true << false << QStringList {"检测日期"};
    QTest::newRow("long number in a sentence")
        << QStringLiteral("编号 13800000019 合格") << 6.0 << true << false << QStringList {"编号"};
    QTest::newRow("text beginning with a code shows its beginning")
        << QStringLiteral("HRB400E 钢筋 Φ12@150") << 4.0 << true << false << QStringList {"HRB4"};
    QTest::newRow("word cut keeps its beginning")
        << QStringLiteral("abcdefgh") << 3.0 << true << false << QStringList {"abc"};
    // Full-width digits, letters and points are a value's as ASCII ones are; a value alone spaced
    // for its groups or its time is one value too.
    QTest::newRow("full-width number cut prints ###")
        << QStringLiteral("１２．５") << 3.0 << true << false << QStringList {"###"};
    QTest::newRow("full-width code cut prints ###")
        << QStringLiteral("ＨＲＢ４００") << 3.0 << true << false << QStringList {"###"};
    QTest::newRow("number grouped by a space never parts")
        << QStringLiteral("1 000") << 3.0 << false << false << QStringList();
    QTest::newRow("date with its time never parts")
        << QStringLiteral("2026-12-14 09:30") << 10.0 << false << false << QStringList();
    QTest::newRow("date with its time cut prints ###")
        << QStringLiteral("2026-12-14 09:30") << 10.0 << true << false << QStringList {"###"};
    QTest::newRow("full-width number moves whole to its line")
        << QStringLiteral("长度１２．５米") << 5.0 << false << true << QStringList {"长度", "１２．５米"};
    QTest::newRow("full-width grouped number moves whole to its line")
        << QStringLiteral("共计１，０００根") << 6.0 << false << true << QStringList {"共计", "１，０００根"};
    // A full-width code inside a text moves whole to its line, and a text is cut before it.
    QTest::newRow("full-width code moves whole to its line") << QStringLiteral("牌号 ＨＲＢ４００ 合格") << 6.0 << false
                                                             << true << QStringList {"牌号", "ＨＲＢ４００", "合格"};
    QTest::newRow("full-width code after words moves whole to its line") << QStringLiteral(
        "钢筋牌号ＨＲＢ４００Ｅ") << 8.0 << false << true << QStringList {"钢筋牌号", "ＨＲＢ４００Ｅ"};
    QTest::newRow("text cut before a full-width code")
        << QStringLiteral("牌号 ＨＲＢ４００ 合格") << 4.0 << true << false << QStringList {"牌号"};
    QTest::newRow("readings apart part at their space")
        << QStringLiteral("12 34") << 3.0 << false << true << QStringList {"12", "34"};
    QTest::newRow("text of one break point is cut, not hashed")
        << QStringLiteral("第5.5.1条") << 4.0 << true << false << QStringList {"第"};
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

void tst_CellPrint::valueAloneInEveryTypedForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("alone");
    const QList<QPair<const char *, QString>> values {
        {"number", QStringLiteral("12.5")},
        {"negative number", QStringLiteral("-12.5")},
        {"number with its plus", QStringLiteral("+12.5")},
        {"number with a minus sign", QStringLiteral("\u221212.5")},
        {"number with plus or minus", QStringLiteral("±0.5")},
        {"full-width number", QStringLiteral("１２．５")},
        {"long full-width number", QStringLiteral("１２３４５６７８．５")},
        {"full-width negative number", QStringLiteral("－１２．５")},
        {"full-width number with its plus", QStringLiteral("＋１２．５")},
        {"grouped by commas", QStringLiteral("1,234,567.5")},
        {"grouped by spaces", QStringLiteral("1 234 567.5")},
        {"thousand grouped by a space", QStringLiteral("1 000")},
        {"full-width grouped by commas", QStringLiteral("１，２３４，５６７")},
        {"full-width grouped by an ideographic space", QStringLiteral("１\u3000０００")},
        {"percent", QStringLiteral("12.5%")},
        {"percent after a space", QStringLiteral("12.5 %")},
        {"full-width percent", QStringLiteral("１２．５％")},
        {"exponent", QStringLiteral("1.5e-3")},
        {"exponent with its plus", QStringLiteral("1.5E+07")},
        {"full-width exponent", QStringLiteral("１．５ｅ－３")},
        {"date", QStringLiteral("2026-12-14")},
        {"date with slashes", QStringLiteral("2026/12/14")},
        {"date written out", QStringLiteral("2026年12月14日")},
        {"full-width date written out", QStringLiteral("２０２６年１２月１４日")},
        {"month and day", QStringLiteral("12月14日")},
        {"time", QStringLiteral("09:30")},
        {"time with seconds", QStringLiteral("9:30:15")},
        {"full-width time", QStringLiteral("０９：３０")},
        {"time written out", QStringLiteral("9时30分")},
        {"date with its time", QStringLiteral("2026-12-14 09:30")},
        {"date written out with its time", QStringLiteral("2026年12月14日 9:30")},
        {"date and time written out", QStringLiteral("2026年12月14日9时30分")},
        {"full-width date with its time", QStringLiteral("２０２６－１２－１４\u3000０９：３０")},
        {"date with its time after a T", QStringLiteral("2026-12-14T09:30")},
        {"code", QStringLiteral("HRB400E-2023-0158")},
        {"full-width code", QStringLiteral("ＨＲＢ４００")},
        {"full-width code with its hyphens", QStringLiteral("ＨＲＢ４００Ｅ－２０２３－０１５８")},
        {"bar and spacing", QStringLiteral("Φ12@150")},
        {"value with spaces around", QStringLiteral(" 12.5 ")},
    };
    for (const auto &v : values)
        QTest::newRow(v.first) << v.second << true;
    const QList<QPair<const char *, QString>> texts {
        {"norm reference", QStringLiteral("GB 50204-2015 第5.5.1条")},
        {"steel with its spacing", QStringLiteral("HRB400E 钢筋 Φ12@150")},
        {"clause", QStringLiteral("第5.5.1条")},
        {"number and a word", QStringLiteral("3天")},
        // A number with the word of a date or a time is no date or time without the rest of it.
        {"minutes alone", QStringLiteral("5分")},
        {"seconds alone", QStringLiteral("30秒")},
        {"hour alone", QStringLiteral("9时")},
        {"day number alone", QStringLiteral("3号")},
        {"day alone", QStringLiteral("14日")},
        {"month alone", QStringLiteral("12月")},
        {"full-width month alone", QStringLiteral("１２月")},
        {"month and a word", QStringLiteral("12月份")},
        {"full-width code and a word", QStringLiteral("ＨＲＢ４００钢筋")},
        {"date and a word", QStringLiteral("2026-12-14 抽检")},
        {"date with its time and a word", QStringLiteral("2026-12-14 09:30 抽检")},
        {"two readings", QStringLiteral("12 34")},
        {"spaced digits no grouping", QStringLiteral("1 2345")},
        {"list of tolerances", QStringLiteral("±10/±5/±3")},
        {"list of two tolerances", QStringLiteral("±10/±5")},
        {"word", QStringLiteral("abcdefgh")},
        {"full-width word", QStringLiteral("ＡＢＣＤ")},
        {"typed line break", QStringLiteral("12\n34")},
        {"empty", QString()},
    };
    for (const auto &t : texts)
        QTest::newRow(t.first) << t.second << false;
}

// A value alone, in every form a user types it, is one value that no line breaks; a text with
// words is none, whatever values it holds.
void tst_CellPrint::valueAloneInEveryTypedForm()
{
    QFETCH(QString, text);
    QFETCH(bool, alone);
    QCOMPARE(celltext::isOneValue(text), alone);
    if (alone) {
        const QVector<bool> breaks = celltext::breakPoints(text);
        QCOMPARE(std::count(breaks.begin(), breaks.end(), true), 0);
    }
}

void tst_CellPrint::paperHashesValuesAloneOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("firstLine"); // what paper's lines begin with
    const int cut = CellPainter::PrintsCut, hashed = CellPainter::PrintsHashed;
    QTest::newRow("norm reference") << QStringLiteral("GB 50204-2015 第5.5.1条") << cut << QStringLiteral("GB");
    QTest::newRow("steel with its spacing") << QStringLiteral("HRB400E 钢筋 Φ12@150") << cut << QStringLiteral("HRB");
    QTest::newRow("date in a sentence") << QStringLiteral("于2026年12月14日抽检") << cut << QStringLiteral("于");
    QTest::newRow("long number in a sentence")
        << QStringLiteral("编号13800000019562已复核") << cut << QStringLiteral("编号");
    QTest::newRow("code alone") << QStringLiteral("HRB400E-2023-0158") << hashed << QStringLiteral("#");
    QTest::newRow("number alone") << QStringLiteral("13800000019562") << hashed << QStringLiteral("#");
    QTest::newRow("date alone") << QStringLiteral("2026年12月14日") << hashed << QStringLiteral("#");
    QTest::newRow("clause") << QStringLiteral("第5.5.1条的规定") << cut << QStringLiteral("第");
    QTest::newRow("full-width number alone") << QStringLiteral("１２３４５６７８．５") << hashed << QStringLiteral("#");
    QTest::newRow("full-width code alone")
        << QStringLiteral("ＨＲＢ４００Ｅ－２０２３") << hashed << QStringLiteral("#");
    QTest::newRow("date with its time alone") << QStringLiteral("2026-12-14 09:30") << hashed << QStringLiteral("#");
    QTest::newRow("number grouped by spaces alone") << QStringLiteral("1 234 567 890") << hashed << QStringLiteral("#");
}

// In a cell two lines high and a few characters wide, paper cuts a text with words, marked and
// reported, and never prints any line of it as "###"; "###" stands only for a value alone. The
// screen draws paper's verdict and lines.
void tst_CellPrint::paperHashesValuesAloneOnly()
{
    QFETCH(QString, text);
    QFETCH(int, verdict);
    QFETCH(QString, firstLine);
    CellWorkbook book = grid(1, 1, 90, 60);
    Cell &c = book.sheets[0].cell(1, 1);
    c.text = text;
    c.format.fontSize = 10.5;
    c.format.textStyle = 2;
    CellPainter paper(book, CellPainter::Paper);
    const QRectF full(0, 0, 90, 60);
    const CellPainter::PaperText fit = paper.paperFit(full, c);
    const QString lines = fit.lines.join(QLatin1Char('|'));
    QCOMPARE(fit.verdict, verdict);
    QVERIFY2(!fit.lines.isEmpty() && fit.lines.first().startsWith(firstLine), qPrintable(lines));
    if (verdict == CellPainter::PrintsCut)
        QVERIFY2(!lines.contains(QLatin1Char('#')), qPrintable(lines));
    bool hashed = false;
    QVERIFY(!paper.printsWhole(full, c, nullptr, &hashed));
    QCOMPARE(hashed, verdict == CellPainter::PrintsHashed);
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
