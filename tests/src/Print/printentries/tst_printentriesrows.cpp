// What an entry does to the rows and sizes around it on paper, and the same page printed after
// a paste as after the table is opened again.
#include "tst_printentries.h"

using namespace printentries;

// A value that does not print whole in its cell needs no more height than an empty cell: an
// 11-digit number typed into the filled record's second row leaves every row where it was.
void tst_PrintEntries::hashedValueKeepsItsRowHeight()
{
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024, 1024, 1024});
    open(QStringLiteral("demo-tpl-02"));
    enter(QStringLiteral("paste"), showntemplate::readingsBlock(), 4, 7);
    const Paper before = print(QStringLiteral("rows-before"));
    QVERIFY2(before.faults.isEmpty(), qPrintable(before.faults));
    enter(QStringLiteral("type"), kLong, 5, 8);
    const Paper after = print(QStringLiteral("rows-after"));
    QVERIFY2(after.faults.isEmpty(), qPrintable(after.faults));
    QVERIFY2(after.texts.value({5, 8}) == kLong || after.texts.value({5, 8}).contains(QStringLiteral("###")),
        qPrintable(after.texts.value({5, 8})));
    int compared = 0;
    const QStringList moved = movedOnPaper(before, after, compared);
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
    QVERIFY(compared > 168);
}

// The sentence pasted into the fifth reading cell of the original record's first item: its code
// is wider than the 8 mm cell even at the least size, so paper cuts it at the cell's edge
// whatever the row's height, and it asks no more height than an empty cell. Every item keeps its
// height on paper and on screen, and the cell prints the sentence's beginning, as much as its
// height holds, with no "###" after wrapped lines.
void tst_PrintEntries::cutSentenceKeepsItemHeights()
{
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024, 1024, 1024});
    open(QStringLiteral("demo-tpl-02"));
    const int column = 8, row = 7;
    // Each item's two rows, from its first row on: paper's heights in points, the screen's in
    // pixels.
    auto onPaper = [](const Paper &paper) {
        QMap<int, double> items;
        for (int r = 7; r <= 35; r += 2)
            items.insert(r, paper.rects.value({1, r}).height());
        return items;
    };
    auto onScreen = [&] {
        QMap<int, int> items;
        for (int r = 7; r <= 35; r += 2)
            items.insert(r, view()->cellRect(column, r).height() + view()->cellRect(column, r + 1).height());
        return items;
    };
    // Every item in view.
    m_container->resize(1400, 1800);
    QTRY_VERIFY_WITH_TIMEOUT(view()->paperVerdictsCurrent(), 10000);
    const QMap<int, int> shownBefore = onScreen();
    const Paper before = print(QStringLiteral("sentence-before"));
    QVERIFY2(before.faults.isEmpty(), qPrintable(before.faults));
    enter(QStringLiteral("paste"), kSentence, column, row);
    QCOMPARE(cellOf(m_container->getCurrentOcx())->workbook().sheets[0].cell(column, row).text, kSentence);
    QTRY_VERIFY_WITH_TIMEOUT(view()->paperVerdictsCurrent(), 10000);
    const QMap<int, int> shownAfter = onScreen();
    const Paper after = print(QStringLiteral("sentence-after"));
    QVERIFY2(after.faults.isEmpty(), qPrintable(after.faults));

    const QMap<int, double> was = onPaper(before), is = onPaper(after);
    QStringList moved;
    for (int r = 7; r <= 35; r += 2) {
        QVERIFY(was.value(r) > 10 && shownBefore.value(r) > 10);
        if (qAbs(was.value(r) - is.value(r)) >= 0.6 || shownBefore.value(r) != shownAfter.value(r))
            moved << QStringLiteral("item %1: %2 pt -> %3 pt on paper, %4 px -> %5 px on screen")
                         .arg((r - 5) / 2)
                         .arg(was.value(r))
                         .arg(is.value(r))
                         .arg(shownBefore.value(r))
                         .arg(shownAfter.value(r));
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
    // Cut at the cell's edge (the print reports it, or checkSheet would have found a fault): the
    // sentence's beginning, and nothing standing for the code it did not reach.
    const QString printed = after.texts.value({column, row});
    QVERIFY2(printed.size() >= 4 && printcheck::squeezed(kSentence).startsWith(printed), qPrintable(printed));
}

// The 150-character remark pasted over the filled record's first reading: at the least size its
// lines are taller than the page can give any row, so paper cuts it at its cell's edge, and, as a
// text cut for its width, it asks no more height than one line: every row keeps its place and
// height on paper and on screen, the cell prints the remark's beginning, and the screen marks it.
void tst_PrintEntries::tallSentenceKeepsRowHeights()
{
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024, 1024, 1024});
    QCOMPARE(kTallSentence.size(), 150);
    open(QStringLiteral("demo-tpl-02"));
    const int column = 4, row = 7;
    enter(QStringLiteral("paste"), showntemplate::readingsBlock(), column, row);
    // Looked up each time: every change of the workbook may move its sheets (an undo step keeps
    // the old ones), so a reference taken before would read a copy or freed memory.
    const auto sheet
        = [this]() -> const CellSheet & { return cellOf(m_container->getCurrentOcx())->workbook().sheets[0]; };
    const int rows = sheet().rows;
    auto onScreen = [&] {
        QVector<int> heights(rows + 1, 0);
        for (int r = 1; r <= rows; ++r)
            heights[r] = view()->shownRowPx(r);
        return heights;
    };
    QTRY_VERIFY_WITH_TIMEOUT(view()->paperVerdictsCurrent(), 10000);
    const QVector<int> shownBefore = onScreen();
    const Paper before = print(QStringLiteral("tall-before"));
    QVERIFY2(before.faults.isEmpty(), qPrintable(before.faults));
    enter(QStringLiteral("paste"), kTallSentence, column, row);
    QTRY_COMPARE_WITH_TIMEOUT(sheet().cell(column, row).text, kTallSentence, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(view()->paperVerdictsCurrent(), 10000);
    const QVector<int> shownAfter = onScreen();
    const Paper after = print(QStringLiteral("tall-after"));
    QVERIFY2(after.faults.isEmpty(), qPrintable(after.faults));

    QCOMPARE(sheet().rows, rows);
    QStringList moved;
    for (int r = 1; r <= rows; ++r) {
        if (shownBefore.value(r) != shownAfter.value(r))
            moved << QStringLiteral("row %1: %2 px -> %3 px on screen")
                         .arg(r)
                         .arg(shownBefore.value(r))
                         .arg(shownAfter.value(r));
    }
    int compared = 0;
    moved << movedOnPaper(before, after, compared);
    QVERIFY(compared > 168);
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QLatin1Char('\n'))));
    // Cut (checkSheet would have found a fault otherwise): its beginning, on one line at least.
    const QString printed = after.texts.value({column, row});
    QVERIFY2(printed.size() >= 2 && printed.size() < kTallSentence.size()
            && printcheck::squeezed(kTallSentence).startsWith(printed),
        qPrintable(printed));
    // The print asks about it, and the screen marks it, as it does a text cut for its width.
    const QVector<CellPageRenderer::CutCell> cut = CellPrinting::cutCells(after.fitted, 0);
    QVERIFY(std::any_of(cut.cbegin(), cut.cend(), [&](const auto &c) { return c.col == column && c.row == row; }));
    const QImage screen = view()->grab(view()->cellRect(column, row)).toImage().convertToFormat(QImage::Format_RGB32);
    int corner = 0;
    for (int y = std::max(0, screen.height() - 8); y < screen.height(); ++y) {
        for (int x = std::max(0, screen.width() - 8); x < screen.width(); ++x) {
            const QRgb px = screen.pixel(x, y);
            corner += qRed(px) > qGreen(px) + 60 && qRed(px) > qBlue(px) + 60;
        }
    }
    QVERIFY2(corner > 4, "the screen does not mark the cut remark");
}

// 138000019 typed with real keys into the lot's first 长、宽 cell: paper widens that column,
// breaks the labels above it into longer lines and shrinks every other column and the font step,
// but the screen keeps its columns, so every other text keeps the size it was shown at (the two
// labels above once showed at half size, every other text a little smaller). Only a row paper
// makes lower may take its text down by one step of the fitting.
void tst_PrintEntries::otherTextsKeepTheirScreenSize()
{
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024});
    open(QStringLiteral("demo-tpl-01"));
    const int column = 7, row = 10;
    QTRY_VERIFY_WITH_TIMEOUT(view()->paperVerdictsCurrent(), 10000);
    // Looked up each time: the typing below moves the workbook's sheets.
    const auto sheet
        = [this]() -> const CellSheet & { return cellOf(m_container->getCurrentOcx())->workbook().sheets[0]; };
    auto rowHeights = [&] {
        const CellSheet &s = sheet();
        QVector<int> heights(s.rows + 1, 0);
        for (int r = 1; r <= s.rows; ++r)
            heights[r] = view()->cellRect(s.cols, r).height();
        return heights;
    };
    const QHash<quint64, double> before = view()->shownTextSizes();
    const QVector<int> rowsBefore = rowHeights();
    const CellWorkbook paperBefore = CellPrintLayout::fittedCopy(cellOf(m_container->getCurrentOcx())->workbook(), 0);
    // Short enough to stand whole in the width the lot's readings let the sheet grow.
    enter(QStringLiteral("type"), QStringLiteral("138000019"), column, row);
    QTRY_VERIFY_WITH_TIMEOUT(view()->paperVerdictsCurrent(), 10000);
    const QHash<quint64, double> after = view()->shownTextSizes();
    const QVector<int> rowsAfter = rowHeights();
    // Paper did give the number's column more of the page, and prints it whole there.
    const CellPaperLayout paperLayout = CellPrintLayout::layOut(cellOf(m_container->getCurrentOcx())->workbook(), 0);
    QCOMPARE(paperLayout.texts.value(CellPainter::cellKey(column, row)).verdict, int(CellPainter::PrintsWhole));
    const CellWorkbook paperAfter = CellPrintLayout::fittedCopy(cellOf(m_container->getCurrentOcx())->workbook(), 0);
    QVERIFY2(paperAfter.sheets[0].colWidths[column] > paperBefore.sheets[0].colWidths[column] + 20,
        qPrintable(QStringLiteral("%1 -> %2")
                       .arg(paperBefore.sheets[0].colWidths[column])
                       .arg(paperAfter.sheets[0].colWidths[column])));
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const int c = int(it.key() & 0xffffffffu), r = int(it.key() >> 32);
        if (c == column && r == row)
            continue;
        const double now = after.value(it.key());
        const bool rowKept = rowsBefore.value(r) == rowsAfter.value(r);
        if (rowKept ? std::abs(now - it.value()) > 1e-6 : (now > it.value() + 1e-6 || now < it.value() - 0.5 - 1e-6))
            changed << QStringLiteral("(%1, %2) \"%3\": %4 pt -> %5 pt, row %6 px -> %7 px")
                           .arg(c)
                           .arg(r)
                           .arg(sheet().cell(c, r).text.left(12))
                           .arg(it.value())
                           .arg(now)
                           .arg(rowsBefore.value(r))
                           .arg(rowsAfter.value(r));
    }
    QVERIFY(before.size() > 50);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

// A reading in twelve columns of one width that the page's rounding leaves a tenth of a
// millimetre apart, so wide that in the narrower of them it would fit only a step smaller: it
// prints at one size in all twelve, read from the PDF, as the "###" decision judges it in the
// widest of them.
void tst_PrintEntries::sameLengthReadingsPrintAtOneSize()
{
    CellWorkbook book;
    const Cell value = shrunkWrapped(QStringLiteral("-3.404"));
    CellPainter painter(book, CellPainter::Paper);
    auto fitted = [&](double width) {
        double points = 0;
        painter.printsWhole(QRectF(0, 0, width, 100), value, nullptr, nullptr, &points);
        return points;
    };
    // The least width, in tenths of a millimetre, at which it prints two steps under its size.
    const double at = value.format.fontSize - 1;
    double lo = 1, hi = 800;
    QVERIFY(fitted(lo) < at && fitted(hi) >= at);
    while (hi - lo > 0.05)
        (fitted((lo + hi) / 2) >= at ? hi : lo) = (lo + hi) / 2;
    const int k = int(std::ceil(hi)) - 1;
    QVERIFY(fitted(k) < at && fitted(k + 1) >= at);

    const CellWorkbook paperBook = twelveColumnsApart(book, k, value);
    QCOMPARE(widthsOfTwelve(paperBook), QSet<int>({k, k + 1}));

    const QString pdf = m_dir.filePath(QStringLiteral("one-size.pdf"));
    QVERIFY(CellPrinting::exportPdf(paperBook, pdf, QDateTime(QDate(2026, 12, 14), QTime(9, 0))));
    const Paper paper = readPrinted(paperBook, pdf);
    QVERIFY2(paper.faults.isEmpty(), qPrintable(paper.faults));
    const QVector<printcheck::SizedRun> runs = printcheck::readFineSizes(pdf);
    QMap<double, QStringList> printed; // size -> columns
    for (int c = 1; c <= 12; ++c) {
        QCOMPARE(paper.texts.value({c, 1}), value.text);
        double size = 0;
        for (const printcheck::SizedRun &run : runs) {
            if (run.page == 0 && paper.rects.value({c, 1}).contains(run.at))
                size = run.points;
        }
        QVERIFY2(size > 0, qPrintable(QStringLiteral("column %1 printed nothing").arg(c)));
        printed[std::round(size * 100) / 100]
            << QStringLiteral("%1 (%2 wide)").arg(c).arg(paperBook.sheets[0].colWidths[c]);
    }
    QStringList sizes;
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        sizes << QStringLiteral("%1 pt: %2").arg(it.key()).arg(it.value().join(QStringLiteral(", ")));
    QVERIFY2(printed.size() == 1, qPrintable(sizes.join(QStringLiteral("; "))));
}

void tst_PrintEntries::catalogueAfterPasteAsAfterReopen_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("repeats"); // how many times each entry's name is said over
    for (const int repeats : {1, 4}) {
        const char *length = repeats == 1 ? "" : ", entries taller grown than the page";
        QTest::addRow("打印%s", length) << QStringLiteral("print") << repeats;
        QTest::addRow("导出 PDF%s", length) << QStringLiteral("pdf") << repeats;
        QTest::addRow("套打%s", length) << QStringLiteral("nest") << repeats;
    }
}

// The catalogue's 20 entries pasted at once, as a user copies them from another program: a paste
// grows no row (the cursor grows the rows it passes, an opening all of them), yet what prints
// right after the paste is what prints once the table is saved and opened again, on every road:
// the same page, pixel for pixel, every entry whole and nothing named in the question. Entries
// whose rows grown would be taller than the page print the same page on both too.
void tst_PrintEntries::catalogueAfterPasteAsAfterReopen()
{
    QFETCH(QString, road);
    QFETCH(int, repeats);
    const QString templ = QStringLiteral("demo-tpl-06");
    open(templ);
    QStringList lines, names;
    for (int k = 1; k <= 20; ++k) {
        names << QStringLiteral("钢筋原材料出厂合格证及进场复验报告（HRB400E Φ%1，第%2批）")
                     .arg(10 + k % 3 * 2)
                     .arg(k)
                     .repeated(repeats);
        lines << QStringList {QString::number(k), names.last(), QStringLiteral("张建国"), QStringLiteral("2026-12-14"),
            QStringLiteral("ZL-2026-%1").arg(k, 3, 10, QLatin1Char('0')), QString()}
                     .join(QLatin1Char('\t'));
    }
    showntemplate::paste(m_container.get(), lines.join(QLatin1Char('\n')), 1, 4);
    QTRY_COMPARE_WITH_TIMEOUT(
        cellOf(m_container->getCurrentOcx())->workbook().sheets[0].cell(2, 23).text, names.last(), 10000);

    struct Printed
    {
        QImage page;
        QString text, said;
    };
    auto printOn = [&](const QString &name, Printed &out) {
        const QString folder = m_dir.filePath(name);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        CellControl::setPrintPdfFolder(folder);
        auto unset = qScopeGuard([] { CellControl::setPrintPdfFolder(QString()); });
        YDKMessageBoxScript boxes({int(QMessageBox::Ok), int(QMessageBox::Ok), int(QMessageBox::Ok)});
        QAxWidget *source = m_container->getCurrentOcx();
        if (road == QLatin1String("print")) {
            YDKPrintPreviewDlg engine(m_path, QString(), source, nullptr);
            engine.printFromWindow();
        } else if (road == QLatin1String("pdf")) {
            QCOMPARE(YDKPrintExport::exportTable(
                         source, m_path, folder + QStringLiteral("/catalogue.pdf"), YDKPrintExport::Format::Pdf),
                1);
        } else {
            YDKNestPrintDlg nest(nullptr, source, m_path, nullptr, YDKNestPrintDlg::Copy::FromSourceControl);
            auto *chosen = cellOf(nest.nestControl());
            for (int r = 4; r <= 23; ++r) {
                for (int c = 1; c <= 6; ++c)
                    chosen->userDoubleClick(c, r);
            }
            nest.okClick();
        }
        // The question before the print; the message after it names the file.
        out.said = boxes.texts().filter(QStringLiteral("截断")).join(QLatin1Char('\n'));
        const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        QCOMPARE(pdfs.size(), 1);
        const QString pdf = QDir(folder).filePath(pdfs.first());
        out.page = printcheck::firstPage(pdf, 100);
        QVERIFY(!out.page.isNull());
        out.text = printcheck::squeezed(
            QString::fromUtf8(printcheck::toolOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})));
    };
    Printed pasted, reopened;
    printOn(QStringLiteral("catalogue-%1-pasted").arg(road), pasted);
    QVERIFY(!QTest::currentTestFailed());

    {
        YDKMessageBoxScript quiet;
        QCOMPARE(m_container->saveTab(m_container->getCurrentIndex(), true), 1);
    }
    QCOMPARE(m_container->openTable(m_path, QStringLiteral("表") + templ), 1);
    QCOMPARE(cellOf(m_container->getCurrentOcx())->workbook().sheets[0].cell(2, 23).text, names.last());
    printOn(QStringLiteral("catalogue-%1-reopened").arg(road), reopened);
    QVERIFY(!QTest::currentTestFailed());

    QStringList cut;
    for (const QString &name : repeats == 1 ? qAsConst(names) : QStringList()) {
        if (!pasted.text.contains(printcheck::squeezed(name)))
            cut << name;
    }
    QVERIFY2(cut.isEmpty(),
        qPrintable(QStringLiteral("%1 of 20 entries not whole after the paste: %2\n%3")
                       .arg(cut.size())
                       .arg(cut.join(QLatin1Char(' ')), pasted.said)));
    if (repeats == 1)
        QVERIFY2(pasted.said.isEmpty(), qPrintable(pasted.said));
    QCOMPARE(pasted.said, reopened.said);
    QCOMPARE(pasted.text, reopened.text);
    QCOMPARE(pasted.page.size(), reopened.page.size());
    int differing = 0;
    for (int y = 0; y < pasted.page.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(pasted.page.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(reopened.page.constScanLine(y));
        for (int x = 0; x < pasted.page.width(); ++x)
            differing += a[x] != b[x];
    }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}
