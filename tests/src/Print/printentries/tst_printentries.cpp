// The fixture of the record printed around an entry, and what an entry does to the values
// around it on paper, in the workbook and on screen.
#include "tst_printentries.h"

namespace printentries {

// Pixels of a mark's red (full, or showing through over a value) in part of a picture; the corner where a cut mark goes
// is left out.
int redPixels(const QImage &picture, const QRect &part)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect area = part.intersected(image.rect());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (x > area.right() - 8 && y > area.bottom() - 8)
                continue;
            const QRgb px = image.pixel(x, y);
            count += qRed(px) > qGreen(px) + 60 && qRed(px) > qBlue(px) + 60;
        }
    }
    return count;
}

Paper readPrinted(const CellWorkbook &fitted, const QString &pdf)
{
    Paper out;
    out.fitted = fitted;
    out.pdf = pdf;
    const printcheck::PdfText words = printcheck::readWords(pdf);
    if (!words.ok) {
        out.faults = QStringLiteral("no text in ") + pdf;
        return out;
    }
    printcheck::checkSheet(
        fitted, 0, words, -1, 0.5, QString(), nullptr, CellPainter::PaperFloorPoints, &out.texts, &out.rects);
    return out;
}

// The cells printed on both papers that moved or changed height (by 0.6 pt or more) from
// before to after, one a line; compared counts the cells printed on both.
QStringList movedOnPaper(const Paper &before, const Paper &after, int &compared)
{
    QStringList moved;
    compared = 0;
    for (auto it = before.rects.cbegin(); it != before.rects.cend(); ++it) {
        if (!after.rects.contains(it.key()))
            continue;
        ++compared;
        const QRectF was = it.value(), is = after.rects.value(it.key());
        if (qAbs(was.top() - is.top()) >= 0.6 || qAbs(was.height() - is.height()) >= 0.6)
            moved << printcheck::movedLine(it.key(), was, is) + QStringLiteral(" on paper");
    }
    return moved;
}

QString want(const CellWorkbook &book, const Key &k)
{
    return printcheck::squeezed(cellDisplayText(book.sheets[0].cell(k.first, k.second).text));
}

// The value cells of sheet 0 a reader shows: (column, row) -> "number|shrunk" or "text".
QHash<Key, QString> readerCells(const QString &xls, QString &error)
{
    QHash<Key, QString> out;
    QProcess xlrd;
    xlrd.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
            print('%d %d number|%d' % (c + 1, r + 1, book.xf_list[cell.xf_index].alignment.shrink_to_fit))
)"),
            xls});
    if (!xlrd.waitForFinished(60000) || xlrd.exitCode() != 0) {
        error = QString::fromUtf8(xlrd.readAllStandardError());
        return out;
    }
    for (const QString &line : QString::fromUtf8(xlrd.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 3)
            out.insert({parts[0].toInt(), parts[1].toInt()}, parts[2]);
    }
    return out;
}

// Values in the 8 mm cells of an original record, as wide as its page, at 10.5 pt: the first three
// do not stand whole even at 6 pt in their cells. The first widens its column as far as the
// readings beside it let the sheet grow and prints whole; paper prints the next two as "###",
// the others whole.
// A value off the half points, as a shrunk font, in a wrapped cell: no column widens for it.
Cell shrunkWrapped(const QString &text)
{
    Cell value;
    value.text = text;
    value.format.fontSize = 8.4;
    value.format.textStyle = 2;
    return value;
}

// Twelve columns k wide, each holding value, and a thirteenth that makes the twelve come out at
// k + 1/2 each on the page: paper's copy, where rounding leaves them k and k + 1 wide.
CellWorkbook twelveColumnsApart(CellWorkbook book, int k, const Cell &value)
{
    CellSheet &s = book.sheets[0];
    s.resize(1, 13);
    const int printable = 2090 - book.print.margins[0] - book.print.margins[2];
    s.colWidths.fill(k);
    s.colWidths[13] = int(std::round(k * printable / (k + 0.5))) - 12 * k;
    s.rowHeights[1] = 100;
    for (int c = 1; c <= 12; ++c)
        s.cell(c, 1) = value;
    return CellPrintLayout::fittedCopy(book, 0);
}

QSet<int> widthsOfTwelve(const CellWorkbook &fitted)
{
    QSet<int> widths;
    for (int c = 1; c <= 12; ++c)
        widths.insert(fitted.sheets[0].colWidths[c]);
    return widths;
}

CellWorkbook originalRecord(bool pageWide)
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(1, 6);
    for (int col = 1; col <= 5; ++col)
        s.colWidths[col] = 80;
    // Narrower than its page, the sheet prints its columns wider, to fill the page.
    s.colWidths[6] = pageWide ? 2090 - book.print.margins[0] - book.print.margins[2] - 5 * 80 : 400;
    s.rowHeights[1] = 80;
    const QStringList texts {QStringLiteral("1234567.89"), QStringLiteral("13812345678"), QStringLiteral("2026-12-14"),
        QStringLiteral("731.1"), QStringLiteral("BG-7"), QStringLiteral("2026-12-15")};
    for (int col = 1; col <= 6; ++col) {
        s.cell(col, 1).text = texts[col - 1];
        s.cell(col, 1).format.fontSize = 10.5;
    }
    return book;
}

} // namespace printentries

using namespace printentries;

void tst_PrintEntries::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Kept for a look at the printed pages when asked.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("YDK_PRINTENTRIES_KEEP"));
    // The screen follows paper, as in the program.
    YDKPrintPaperFit::install();
    m_project = makeOfflineProject(m_dir.path());
    // The program's mark of a value out of its tolerance.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Icons")));
    QVERIFY(QFile::copy(QStringLiteral(YDK_MARK_PICTURE), m_dir.filePath(QStringLiteral("Icons/markTriangle.gif"))));
    YDKProjectDetails details;
    details.projectName = QStringLiteral("演示住宅楼工程");
    details.constructionCompany = QStringList {QStringLiteral("北京城建建设工程有限公司")};
    m_project->projectData()->setProjectDetails(details);
}

// A check that failed leaves the table open: it is closed without its upload's message.
void tst_PrintEntries::cleanup()
{
    if (m_container)
        closeQuietly(m_container);
}

void tst_PrintEntries::open(const QString &templ)
{
    showntemplate::open(m_project.get(), kTemplates, templ, m_page, m_container, m_path);
}

void tst_PrintEntries::enter(const QString &how, const QString &text, int column, int row)
{
    QVERIFY(view());
    QTest::mouseClick(view(), Qt::LeftButton, {}, view()->cellRect(column, row).center());
    if (how == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
    } else {
        // Each piece typed into the next cell of the row: the first key opens the cell's editor,
        // which takes the rest.
        const QStringList pieces = text.split(QLatin1Char('\t'));
        for (int k = 0; k < pieces.size(); ++k) {
            QTest::mouseClick(view(), Qt::LeftButton, {}, view()->cellRect(column + k, row).center());
            QTest::keyClicks(view(), pieces[k].left(1));
            QVERIFY(view()->editor() && view()->editor()->isVisible());
            QTest::keyClicks(view()->editor(), pieces[k].mid(1));
            QTest::keyClick(view()->editor(), Qt::Key_Return);
            QCOMPARE(cellOf(m_container->getCurrentOcx())->workbook().sheets[0].cell(column + k, row).text, pieces[k]);
        }
    }
}

Paper tst_PrintEntries::print(const QString &name, const QString &xls)
{
    const QString folder = m_dir.filePath(name);
    QDir(folder).removeRecursively();
    CellControl::setPrintPdfFolder(folder);
    CellWorkbook fitted;
    {
        YDKPrintPreviewDlg engine(m_path, QString(), m_container->getCurrentOcx(), nullptr);
        fitted = cellOf(engine.previewControl())->workbook();
        QStringList first {QStringLiteral("1")};
        engine.doPrintSheetList(first);
        if (!xls.isEmpty())
            m_container->getCurrentOcx()->dynamicCall("ExportExcelFile(string,int,QObject*)", xls, 3,
                QVariant::fromValue<QObject *>(engine.previewControl()));
    }
    CellControl::setPrintPdfFolder(QString());
    const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    if (pdfs.isEmpty()) {
        Paper none;
        none.faults = QStringLiteral("nothing printed");
        return none;
    }
    return readPrinted(fitted, QDir(folder).filePath(pdfs.first()));
}

Key tst_PrintEntries::narrowestFreeCell() const
{
    QAxWidget *ocx = m_container->getCurrentOcx();
    const CellSheet &s = cellOf(ocx)->workbook().sheets[0];
    Key best {0, 0};
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            const Cell &cell = s.cell(c, r);
            if (!cell.text.isEmpty() || s.mergeAt(c, r) >= 0 || cell.type == 4 || cell.printHide || s.colHidden[c]
                || s.rowHidden[r] || s.colWidths[c] <= 0 || s.rowHeights[r] < 40
                || ocx->dynamicCall("GetCellInput(int, int, int)", c, r, 0).toInt() == 5)
                continue;
            if (best.first == 0 || s.colWidths[c] < s.colWidths[best.first])
                best = {c, r};
        }
    }
    return best;
}

void tst_PrintEntries::readingsStayWhole_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column"); // 0: the narrowest free cell
    QTest::addColumn<int>("row");
    QTest::newRow("lot, a line pasted into 长、宽") << "demo-tpl-01"
                                                    << "paste" << kPastedLine << 7 << 10;
    QTest::newRow("lot, 13800000019 typed into 长、宽") << "demo-tpl-01"
                                                        << "type" << kLong << 7 << 10;
    // Each widens its column; together they would shrink the sheet's other columns past what
    // the readings there need.
    QTest::newRow("lot, long numbers typed across a row")
        << "demo-tpl-01"
        << "type" << QString(kLong + QLatin1Char('\t')).repeated(3).chopped(1) << 7 << 11;
    for (int k = 2; k <= 9; ++k) {
        const QString id = QStringLiteral("demo-tpl-%1").arg(k, 2, 10, QLatin1Char('0'));
        QTest::newRow(qPrintable(id + QStringLiteral(", 13800000019 typed"))) << id << "type" << kLong << 0 << 0;
    }
}

// Every reading that printed whole before the entry prints whole after it, wherever it stands;
// only the cells entered may print "###".
void tst_PrintEntries::readingsStayWhole()
{
    QFETCH(QString, templ);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(int, column);
    QFETCH(int, row);
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024, 1024, 1024});
    open(templ);
    if (column == 0) {
        const Key free = narrowestFreeCell();
        column = free.first;
        row = free.second;
    }
    QVERIFY2(column > 0, "no cell a user may type into");
    const Paper before = print(QStringLiteral("before-") + templ);
    QVERIFY2(before.faults.isEmpty(), qPrintable(before.faults));
    enter(how, text, column, row);
    const CellWorkbook &entered = cellOf(m_container->getCurrentOcx())->workbook();
    const Paper after = print(QStringLiteral("after-") + templ);
    QVERIFY2(after.faults.isEmpty(), qPrintable(after.faults));

    const QStringList pasted = text.split(QLatin1Char('\t'));
    auto isEntered
        = [&](const Key &k) { return k.second == row && k.first >= column && k.first < column + pasted.size(); };
    QStringList lost;
    int whole = 0;
    for (auto it = before.texts.cbegin(); it != before.texts.cend(); ++it) {
        if (isEntered(it.key()) || it.value() != want(before.fitted, it.key()))
            continue;
        ++whole;
        if (after.texts.value(it.key()) != want(entered, it.key()))
            lost << QStringLiteral("(%1, %2) \"%3\" now prints \"%4\"")
                        .arg(it.key().first)
                        .arg(it.key().second)
                        .arg(it.value(), after.texts.value(it.key()));
    }
    QVERIFY(whole > 10);
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
    for (auto it = after.texts.cbegin(); it != after.texts.cend(); ++it)
        QVERIFY2(isEntered(it.key()) || !it.value().contains(QStringLiteral("###")),
            qPrintable(QStringLiteral("(%1, %2) prints %3").arg(it.key().first).arg(it.key().second).arg(it.value())));
    closeQuietly(m_container);
}

void tst_PrintEntries::hashesAlikeOnPaperAndInReaders_data()
{
    QTest::addColumn<QString>("templ"); // empty: the original record of values in 8 mm cells
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedHashes"); // values paper prints as "###"
    // 13800000019 cannot stand whole in the width the lot's readings let the sheet grow: it
    // takes none of it, and 1234567.89 beside it stands whole.
    QTest::newRow("lot, a line pasted into 长、宽") << "demo-tpl-01"
                                                    << "paste" << kPastedLine << 2;
    QTest::newRow("lot, 13800000019 typed") << "demo-tpl-01"
                                            << "type" << kLong << 1;
    QTest::newRow("original record, values in 8 mm cells") << QString() << QString() << QString() << 2;
    QTest::newRow("original record narrower than its page") << QString() << "narrow" << QString() << 1;
}

// Cell by cell, a value paper prints as "###" is written at its size without shrinking (a reader
// shows "###" too), and a value paper prints whole is written to shrink (a reader shows it
// whole): xlrd reads the flags; officePrintsHashesAsPaperDoes has the office suite print the
// workbook.
void tst_PrintEntries::hashesAlikeOnPaperAndInReaders()
{
    QFETCH(QString, templ);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(int, expectedHashes);
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        QSKIP("python3 is not installed");
    if (!xlrdread::installed(QStringLiteral("/usr/bin/python3")))
        QSKIP("python3-xlrd is not installed");
    const QString name
        = templ.isEmpty() ? QString(QStringLiteral("record") + how) : QString(templ + QLatin1Char('-') + how);
    const QString xls = m_dir.filePath(name + QStringLiteral(".xls"));
    Paper paper;
    CellWorkbook document;
    if (templ.isEmpty()) {
        document = originalRecord(how.isEmpty());
        const CellWorkbook fitted = CellPrintLayout::fittedCopy(document, 0);
        const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
        QVERIFY(CellPrinting::exportPdf(fitted, pdf, QDateTime(QDate(2026, 12, 14), QTime(9, 0))));
        paper = readPrinted(fitted, pdf);
        QVERIFY(CellExcelExport::write(document, xls));
    } else {
        YDKMessageBoxScript boxes({1024, 1024, 1024, 1024});
        open(templ);
        enter(how, text, 7, 10);
        document = cellOf(m_container->getCurrentOcx())->workbook();
        paper = print(name, xls);
        closeQuietly(m_container);
    }
    QVERIFY2(paper.faults.isEmpty(), qPrintable(paper.faults));
    QString error;
    const QHash<Key, QString> reader = readerCells(xls, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!reader.isEmpty());

    QStringList differ, hashedTexts, wholeTexts;
    int hashes = 0;
    for (auto it = reader.cbegin(); it != reader.cend(); ++it) {
        const QString printed = paper.texts.value(it.key());
        const bool hashedOnPaper = printed.contains(QStringLiteral("###"));
        const bool hashedInReader = it.value() == QLatin1String("number|0");
        const QString value = want(document, it.key());
        (hashedOnPaper ? hashedTexts : wholeTexts) << value;
        hashes += hashedOnPaper;
        if (hashedOnPaper != hashedInReader || (!hashedOnPaper && printed != value))
            differ << QStringLiteral("(%1, %2) \"%3\": paper \"%4\", reader %5")
                          .arg(it.key().first)
                          .arg(it.key().second)
                          .arg(value, printed, it.value());
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
    QCOMPARE(hashes, expectedHashes);
    m_paperVerdicts.append({QString::fromUtf8(QTest::currentDataTag()), xls, wholeTexts, hashedTexts, hashes});
}

// The office suite's own print of every workbook hashesAlikeOnPaperAndInReaders wrote shows the
// values paper prints whole, and "###" for the others; one start prints them all.
void tst_PrintEntries::officePrintsHashesAsPaperDoes()
{
    if (!xlrdread::installed(QStringLiteral("/usr/bin/python3")))
        QSKIP("python3-xlrd is not installed");
    // Nothing to print is no pass: the rows before run in the same start and pass workbooks on.
    QVERIFY2(!m_paperVerdicts.isEmpty(), "hashesAlikeOnPaperAndInReaders passed no workbook on");
    QStringList files;
    for (const PaperVerdict &v : qAsConst(m_paperVerdicts))
        files << v.xls;
    const officeconversion::PdfBatch batch = officeconversion::printToPdf(m_dir.path(), files);
    if (!batch.run.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(batch.run.finished && batch.run.exitCode == 0, qPrintable(batch.run.said));
    QStringList faults;
    for (const PaperVerdict &v : qAsConst(m_paperVerdicts)) {
        const QString pdf = batch.pdfOf(v.xls);
        const QString office = printcheck::squeezed(QString::fromUtf8(
            printcheck::toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})));
        if (office.isEmpty()) {
            faults << v.row + QStringLiteral(": nothing printed in ") + pdf;
            continue;
        }
        // The suite fills a hashed cell with as many "#" as it holds.
        if (office.contains(QStringLiteral("###")) != (v.hashes > 0))
            faults << v.row + QStringLiteral(": \"###\" %1 in ").arg(v.hashes > 0 ? "missing" : "shown") + office;
        for (const QString &value : v.whole) {
            if (!office.contains(value))
                faults << v.row + QStringLiteral(": ") + value + QStringLiteral(" missing in ") + office;
        }
        for (const QString &value : v.hashed) {
            if (office.contains(value))
                faults << v.row + QStringLiteral(": ") + value + QStringLiteral(" shown in ") + office;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// After the line is pasted into the lot, every value that prints with its tolerance mark (the
// page shows it, in grey on a black-and-white print) shows the mark on screen too, its column as
// narrow as the sheet has it, at the zoom and zoomed out.
void tst_PrintEntries::marksShownAsPrinted_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("60 %") << 0.6;
}

void tst_PrintEntries::marksShownAsPrinted()
{
    QFETCH(double, zoom);
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024});
    open(QStringLiteral("demo-tpl-01"));
    enter(QStringLiteral("paste"), kPastedLine, 7, 10);
    const Paper paper = print(QStringLiteral("marks"));
    QVERIFY2(paper.faults.isEmpty(), qPrintable(paper.faults));
    m_container->resize(1400, 1400);
    m_container->getCurrentOcx()->dynamicCall("SetScreenScale(int,double)", 0, zoom);
    // The screen has followed paper once its fit came after the last change.
    QTRY_VERIFY_WITH_TIMEOUT(view()->paperVerdictsCurrent(), 10000);
    const QImage screen = view()->grab().toImage();
    const CellSheet &s = cellOf(m_container->getCurrentOcx())->workbook().sheets[0];
    QStringList unseen;
    int marked = 0;
    for (int r = 1; r <= s.rows; ++r) {
        for (int c = 1; c <= s.cols; ++c) {
            if (s.cell(c, r).picture < 0 || !paper.rects.contains({c, r}))
                continue;
            ++marked;
            const QRect shown = view()->cellRect(c, r);
            if (!view()->rect().contains(shown) || redPixels(screen, shown.adjusted(0, 0, -1, -1)) < 10)
                unseen << QStringLiteral("(%1, %2) %3").arg(c).arg(r).arg(s.cell(c, r).text);
        }
    }
    QVERIFY(marked > 0);
    QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("marked on paper, not on screen: ") + unseen.join(", ")));
}

// The original record's 168 measured cells filled with readings: in its twelve columns of one
// width, readings of one length print alike, all whole or all "###", however the page's rounding
// left one column a little narrower than the next.
void tst_PrintEntries::sameLengthReadingsPrintAlike()
{
    YDKMessageBoxScript boxes({1024, 1024, 1024, 1024});
    open(QStringLiteral("demo-tpl-02"));
    enter(QStringLiteral("paste"), showntemplate::readingsBlock(), 4, 7);
    const CellWorkbook entered = cellOf(m_container->getCurrentOcx())->workbook();
    const Paper paper = print(QStringLiteral("readings"));
    QVERIFY2(paper.faults.isEmpty(), qPrintable(paper.faults));
    QMap<int, QStringList> whole, hashed; // by length
    for (int r = 7; r <= 20; ++r) {
        for (int c = 4; c <= 15; ++c) {
            const QString value = want(entered, {c, r});
            QVERIFY2(!value.isEmpty(), qPrintable(QStringLiteral("(%1, %2) was not pasted").arg(c).arg(r)));
            const QString printed = paper.texts.value({c, r});
            const QString where = QStringLiteral("%1 in column %2").arg(value).arg(c - 3);
            if (printed.contains(QStringLiteral("###")))
                hashed[value.size()] << where;
            else if (printed == value)
                whole[value.size()] << where;
            else
                QFAIL(qPrintable(QStringLiteral("%1 prints \"%2\"").arg(where, printed)));
        }
    }
    for (auto it = hashed.cbegin(); it != hashed.cend(); ++it)
        QVERIFY2(!whole.contains(it.key()),
            qPrintable(
                QStringLiteral("whole: %1; \"###\": %2").arg(whole.value(it.key()).join(", "), it.value().join(", "))));
    // Ordinary readings stand whole in these cells at the least size, if not inside their insets.
    for (auto it = hashed.cbegin(); it != hashed.cend(); ++it)
        QVERIFY2(false, qPrintable(QStringLiteral("\"###\": %1").arg(it.value().join(", "))));
}

// Twelve columns of one width that the page's rounding leaves a tenth of a millimetre apart, each
// holding one value that stands whole at the least size in the wider of them only: it prints
// whole in all twelve.
void tst_PrintEntries::valuesAlikeWhereRoundingDiffers()
{
    CellWorkbook book;
    const Cell value = shrunkWrapped(QStringLiteral("12345.678"));
    // The least width, in tenths of a millimetre, in which it stands whole, and its size there.
    CellPainter painter(book, CellPainter::Paper);
    auto whole = [&](double width, double *points = nullptr) {
        return painter.printsWhole(QRectF(0, 0, width, 100), value, nullptr, nullptr, points);
    };
    double lo = 1, hi = 800;
    QVERIFY(!whole(lo) && whole(hi));
    while (hi - lo > 0.05)
        (whole((lo + hi) / 2) ? hi : lo) = (lo + hi) / 2;
    double points = 0;
    whole(hi, &points);
    // At the least size itself (drawn at the next whole tenth of a millimetre, 6.24 pt), not at
    // the half-point step above it.
    QVERIFY2(points < 6.25, qPrintable(QString::number(points)));
    const int k = int(std::ceil(hi)) - 1;
    QVERIFY(!whole(k) && whole(k + 1));

    const CellWorkbook fitted = twelveColumnsApart(book, k, value);
    QCOMPARE(widthsOfTwelve(fitted), QSet<int>({k, k + 1}));

    const QString pdf = m_dir.filePath(QStringLiteral("rounding.pdf"));
    QVERIFY(CellPrinting::exportPdf(fitted, pdf, QDateTime(QDate(2026, 12, 14), QTime(9, 0))));
    const Paper paper = readPrinted(fitted, pdf);
    QVERIFY2(paper.faults.isEmpty(), qPrintable(paper.faults));
    for (int c = 1; c <= 12; ++c)
        QVERIFY2(paper.texts.value({c, 1}) == value.text,
            qPrintable(QStringLiteral("column %1, %2 wide, prints \"%3\"")
                           .arg(c)
                           .arg(fitted.sheets[0].colWidths[c])
                           .arg(paper.texts.value({c, 1}))));
}

QTEST_MAIN(tst_PrintEntries)
