// The values of an exported workbook as the readers show them: whole where our print shows them
// whole (numbers and unbreakable texts shrunk on one line, long wrapped texts kept), "###" exactly
// where paper prints "###".
#include "../../../src/Print/PrintCheck.h"
#include "tst_cellexport.h"

using namespace cellexporttest;

// Values our screen and print shrink into their cells, as a lot record and a log hold them: numbers
// in measured columns 4.9 characters wide, a rate and a clause wrapped in narrow cells, and a
// log text of 408 characters in a block that holds it at a smaller size only.
static const QStringList &readerFitValues()
{
    static const QStringList values = [] {
        QStringList v {QStringLiteral("731.1"), QStringLiteral("742.2"), QStringLiteral("753.3"),
            QStringLiteral("87.5%"), QStringLiteral("第5.5.1条")};
        QString log;
        for (int day = 1; log.size() < 408; ++day)
            log += QStringLiteral("第%1段：3层B轴梁板钢筋绑扎完成，监理验收合格，浇筑C30混凝土12.5立方米。").arg(day);
        v.append(log.left(408));
        return v;
    }();
    return values;
}

CellWorkbook cellexporttest::readerFitForm()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(5, 6);
    for (int col = 1; col <= 6; ++col)
        s.colWidths[col] = pxToTenths(40); // 4.9 characters of the reader's default font
    s.rowHeights[1] = s.rowHeights[5] = pxToTenths(20);
    for (int r = 2; r <= 4; ++r)
        s.rowHeights[r] = pxToTenths(80);
    const QStringList &values = readerFitValues();
    for (int k = 0; k < 5; ++k) {
        Cell &cell = s.cell(k + 1, 1);
        cell.text = values[k];
        cell.format.fontSize = 10.5;
        cell.format.textStyle = 2;
    }
    s.merges.append({1, 2, 6, 4});
    s.cell(1, 5).text = QStringLiteral("below");
    s.cell(1, 2).text = values[5];
    s.cell(1, 2).format.textStyle = 2;
    s.cell(1, 2).format.fontSize = 10.5;
    return book;
}

// The office suite shows every value whole, as our print does: numbers and unbreakable texts
// shrink on one line instead of showing "###" or breaking inside, and a long wrapped text keeps
// its first and last lines.
void tst_CellExport::officeShowsEveryValueWhole()
{
    const officeconversion::Run &converted = officeConverted(QStringLiteral("pdf"));
    if (!converted.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(converted.finished, qPrintable(converted.said));
    const QString pdf = QDir(convertedFolder(QStringLiteral("pdf"))).filePath(QStringLiteral("reader-fit.pdf"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000) && text.exitCode() == 0);
    QString shown = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(!shown.contains(QStringLiteral("###")), qPrintable(shown));
    shown.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &value : readerFitValues())
        QVERIFY2(shown.contains(value), qPrintable(value.left(40) + QStringLiteral(" not whole in: ") + shown));

    // A clipped line is still in the text layer: the log's words must lie between the values'
    // row above its block and the row below it.
    QProcess boxes;
    boxes.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    QVERIFY(boxes.waitForFinished(30000) && boxes.exitCode() == 0);
    QXmlStreamReader xml(boxes.readAllStandardOutput());
    double above = 0, below = 1e9, logTop = 1e9, logBottom = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("word"))
            continue;
        const double yMin = xml.attributes().value(QLatin1String("yMin")).toDouble();
        const double yMax = xml.attributes().value(QLatin1String("yMax")).toDouble();
        const QString word = xml.readElementText();
        if (word == QLatin1String("below"))
            below = std::min(below, yMin);
        else if (readerFitValues().mid(0, 5).contains(word))
            above = std::max(above, yMax);
        else
            logTop = std::min(logTop, yMin), logBottom = std::max(logBottom, yMax);
    }
    QVERIFY2(logTop >= above && logBottom <= below,
        qPrintable(QStringLiteral("the log's lines run from %1 to %2, outside its block between %3 and %4")
                       .arg(logTop)
                       .arg(logBottom)
                       .arg(above)
                       .arg(below)));
}

// Values in the 8 mm cells of an original record as wide as its page, at 10.5 pt: the first three
// and the last two do not stand whole even at 6 pt in their cells. The first widens its column as
// far as the values beside it let the sheet grow and prints whole; paper prints the next two as
// "###", the last two (a code, and a number in a cell that keeps its digits as text) too, and the
// others whole.
static CellWorkbook hashesBook()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(1, 8);
    for (int col = 1; col <= 8; ++col)
        s.colWidths[col] = 80;
    // A narrower sheet prints its columns wider, to fill the page.
    s.colWidths[6] = 2090 - book.print.margins[0] - book.print.margins[2] - 7 * 80;
    s.rowHeights[1] = 80;
    const QStringList texts {QStringLiteral("1234567.89"), QStringLiteral("13812345678"), QStringLiteral("2026-12-14"),
        QStringLiteral("731.1"), QStringLiteral("BG-7"), QStringLiteral("2026-12-15"),
        QStringLiteral("BG-2026-12-0001-0042-A"), QStringLiteral("13912345678")};
    for (int col = 1; col <= 8; ++col) {
        s.cell(col, 1).text = texts[col - 1];
        s.cell(col, 1).format.fontSize = 10.5;
    }
    s.cell(8, 1).format.numType = 7; // the program's code cells
    return book;
}

QString tst_CellExport::hashesForm()
{
    return exportedOnce(QStringLiteral("hashes"), hashesBook);
}

void tst_CellExport::readersShowHashesWherePaperDoes_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("read"); // kind|value|format|shrunk to fit|size in points, as xlrd gives them

    const QString serial = QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 14)));
    QTest::newRow("decimal its widened column holds") << 1 << QStringLiteral("number|1234567.89|0.00|1|10.5");
    QTest::newRow("phone number paper prints as ###") << 2 << QStringLiteral("number|13812345678.0|0|0|10.5");
    QTest::newRow("date paper prints as ###") << 3 << QStringLiteral("number|%1.0|yyyy-mm-dd|0|10.5").arg(serial);
    QTest::newRow("number paper shrinks") << 4 << QStringLiteral("number|731.1|0.0|1|10.5");
    QTest::newRow("code paper prints whole") << 5 << QStringLiteral("text|BG-7||1|10.5");
    QTest::newRow("date in a wide cell is a date too")
        << 6 << QStringLiteral("number|%1.0|yyyy-mm-dd|1|10.5").arg(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 15)));
    QTest::newRow("code paper prints as ###") << 7 << QStringLiteral("text|BG-2026-12-0001-0042-A||1|10.5");
    QTest::newRow("number kept as text paper prints as ###") << 8 << QStringLiteral("text|13912345678||1|10.5");
}

// A number or date paper prints as "###" is written at its size without shrinking, so a reader
// shows it as "###" too (not the value at 3 pt); a date is a date wherever it stands. A value kept
// as text shrinks to fit its cell, so a reader shows it whole, under no format that hides it.
// Others shrink as before.
void tst_CellExport::readersShowHashesWherePaperDoes()
{
    QFETCH(int, column);
    QFETCH(QString, read);
    // Paper's verdict on the cell at its own width, first: the first three and the last two do not
    // stand there.
    const CellWorkbook book = hashesBook();
    const CellSheet &s = book.sheets[0];
    CellPainter paper(book, CellPainter::Paper);
    bool hashed = false;
    paper.printsWhole(QRectF(0, 0, s.colWidths[column], s.rowHeights[1]), s.cell(column, 1), nullptr, &hashed);
    QCOMPARE(hashed, column <= 3 || column >= 7);

    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        QSKIP("python3 is not installed");
    if (!xlrdread::installed(python))
        QSKIP("python3-xlrd is not installed");
    const QString path = hashesForm();
    QVERIFY(!path.isEmpty());
    const xlrdread::Run xlrd = xlrdread::run(python, QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
cell = book.sheet_by_index(0).cell(0, int(sys.argv[2]) - 1)
xf = book.xf_list[cell.xf_index]
look = '%d|%g' % (xf.alignment.shrink_to_fit, book.font_list[xf.font_index].height / 20.0)
if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
    print('number|%r|%s|%s' % (cell.value, book.format_map[xf.format_key].format_str, look))
else:
    shown = book.format_map[xf.format_key].format_str
    print('text|%s|%s|%s' % (cell.value, '' if shown == 'General' else shown, look))
)"),
        path, {QString::number(column)});
    QVERIFY2(xlrd.ok, xlrd.error.constData());
    QCOMPARE(xlrd.output, read);
}

// The office suite prints "###" for the number and the date paper prints as "###", and every other
// value whole: the code and the number kept as text shrunk into their columns.
void tst_CellExport::officePrintsHashesWherePaperDoes()
{
    const QString path = hashesForm();
    QVERIFY(!path.isEmpty());
    const officeconversion::Run &pdf = officeConverted(QStringLiteral("pdf"));
    if (!pdf.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(pdf.finished, qPrintable(pdf.said));
    const QString out = convertedFolder(QStringLiteral("pdf"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
        {QStringLiteral("-raw"), QDir(out).filePath(QStringLiteral("hashes.pdf")), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000) && text.exitCode() == 0);
    // Side by side, the cells' "###" run together in the text layer.
    const QString shown
        = QString::fromUtf8(text.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(shown.count(QLatin1Char('#')) == 6, qPrintable(shown));
    for (const QString &hashed : {QStringLiteral("13812345678"), QStringLiteral("2026-12-14")})
        QVERIFY2(!shown.contains(hashed), qPrintable(shown));
    for (const QString &whole : {QStringLiteral("1234567.89"), QStringLiteral("731.1"), QStringLiteral("BG-7"),
             QStringLiteral("2026-12-15"), QStringLiteral("BG-2026-12-0001-0042-A"), QStringLiteral("13912345678")})
        QVERIFY2(shown.contains(whole), qPrintable(shown));
}

// Texts paper cuts at their cells' edges even at the least size, in 8 mm cells of an 8 mm row
// between two labels, on a sheet as wide and as high as its page, beside a reading: a sentence around a code wider
// than its cell, 600 characters no row on the page could hold, and a long unwrapped remark.
static const QStringList &cutTexts()
{
    // Each begins with a mark of its own, to be found in the office suite's print.
    static const QStringList texts {QStringLiteral("甲：钢筋间距按GB502045020450204502045020450204检验合格"),
        QStringLiteral("乙：")
            + QStringLiteral("钢筋间距及保护层厚度均按设计要求逐项检验，各处绑扎牢固，无松动变形；")
                  .repeated(20)
                  .left(598),
        // Longer than the page holds in its column: its row grows before the print, as the
        // table's opening grows it, up to the cap the page gives.
        QStringLiteral("丙：")
            + QStringLiteral("保护层垫块间距均匀，绑扎牢固，监理旁站验收合格；").repeated(30).left(598)};
    return texts;
}

static CellWorkbook cutTextsBook()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(4, 4);
    for (int col = 1; col <= 3; ++col)
        s.colWidths[col] = 80;
    s.colWidths[4] = 2090 - book.print.margins[0] - book.print.margins[2] - 3 * 80;
    for (int r = 1; r <= 3; ++r)
        s.rowHeights[r] = 80;
    s.rowHeights[4] = 2960 - book.print.margins[1] - book.print.margins[3] - 3 * 80;
    s.cell(1, 1).text = QStringLiteral("above");
    s.cell(1, 3).text = QStringLiteral("below");
    // A reading the least size holds in its 8 mm cell: no column widens so far as to lose it.
    s.cell(2, 3).text = QStringLiteral("731.1");
    for (int col = 1; col <= 3; ++col) {
        Cell &cell = s.cell(col, 2);
        cell.text = cutTexts()[col - 1];
        cell.format.fontSize = 10.5;
        cell.format.textStyle = col < 3 ? 2 : 0;
        cell.format.align = 32; // centred in its row
    }
    return book;
}

// The workbook of cut texts, converted in the PDF batch.
QString tst_CellExport::cutForm()
{
    return exportedOnce(QStringLiteral("cut"), cutTextsBook);
}

// The office suite shows each text paper cuts from its beginning, at the size paper prints it and
// inside its row, as paper does, where it once showed each on one line shrunk to a hairline; the
// cell keeps the whole text.
void tst_CellExport::officeShowsACutTextsBeginning()
{
    const CellWorkbook book = cutTextsBook();
    const CellWorkbook fitted = CellPrintLayout::fittedCopy(book, 0);
    CellPainter paper(fitted, CellPainter::Paper);
    for (int col = 1; col <= 3; ++col) {
        const CellSheet &s = fitted.sheets[0];
        QVERIFY2(!paper.printsWhole(QRectF(0, 0, s.colWidths[col], s.rowHeights[2]), s.cell(col, 2)),
            qPrintable(QStringLiteral("column %1 prints whole").arg(col)));
    }
    const QString path = cutForm();
    QVERIFY(!path.isEmpty());
    {
        const void *h = nullptr;
        QCOMPARE(freexl_open(path.toUtf8().constData(), &h), FREEXL_OK);
        auto closer = qScopeGuard([h] { freexl_close(h); });
        QCOMPARE(freexl_select_active_worksheet(h, 0), FREEXL_OK);
        for (int col = 1; col <= 3; ++col) {
            FreeXL_CellValue v;
            QCOMPARE(freexl_get_cell_value(h, 1, col - 1, &v), FREEXL_OK);
            QCOMPARE(int(v.type), int(FREEXL_CELL_SST_TEXT));
            QCOMPARE(QString::fromUtf8(v.value.text_value), cutTexts()[col - 1]);
        }
    }
    const officeconversion::Run &pdf = officeConverted(QStringLiteral("pdf"));
    if (!pdf.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(pdf.finished, qPrintable(pdf.said));
    const QString out = convertedFolder(QStringLiteral("pdf"));
    const printcheck::PdfText read = printcheck::readWords(QDir(out).filePath(QStringLiteral("cut.pdf")));
    QVERIFY(read.ok);
    QVector<printcheck::Word> words;
    double above = -1, below = -1;
    for (const printcheck::Word &word : read.words) {
        if (word.text == QLatin1String("above"))
            above = word.box.bottom();
        else if (word.text == QLatin1String("below"))
            below = word.box.top();
        else
            words.append(word);
    }
    QVERIFY2(above > 0 && below > above, qPrintable(QStringLiteral("%1 %2").arg(above).arg(below)));
    QStringList wrong;
    for (const QString &text : cutTexts()) {
        const auto first = std::find_if(
            words.cbegin(), words.cend(), [&](const printcheck::Word &w) { return w.text.startsWith(text.left(2)); });
        // A line of 6 pt stands about 6 pt high in the text layer; a hairline under 2 pt.
        if (first == words.cend())
            wrong << text.left(12) + QStringLiteral(" is not shown");
        else if (first->box.height() < 4 || first->box.top() < above - 0.5 || first->box.bottom() > below + 0.5)
            wrong << QStringLiteral("\"%1\" from %2 to %3 pt, its row between %4 and %5 pt")
                         .arg(first->text)
                         .arg(first->box.top())
                         .arg(first->box.bottom())
                         .arg(above)
                         .arg(below);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Values as forms hold them, alone and inside sentences: a norm reference, a bar's grade and
// spacing, a date and a long number inside a sentence, a code, numbers, a date and a number kept
// as text. Each stands in columns from 6 to 60 mm, on one line and wrapped, the first rows in 宋体
// (which this machine prints with its substitute), the others in Arial: in the narrow columns
// paper prints the values as "###" or cuts the sentences, in the wide ones it prints them whole.
static const QStringList &sweepTexts()
{
    static const QStringList texts {QStringLiteral("GB 50204-2015"),
        QStringLiteral("GB/T 1499.2-2018《钢筋混凝土用钢 第2部分：热轧带肋钢筋》"),
        QStringLiteral("HRB400E 钢筋 Φ12@150"), QStringLiteral("钢筋于2026-12-15进场，复验合格"),
        QStringLiteral("试件编号13900001111已送检"), QStringLiteral("HRB400E-2023-0158"), QStringLiteral("13812345678"),
        QStringLiteral("1234567.89"), QStringLiteral("5.42"), QStringLiteral("2026-12-14"),
        QStringLiteral("专业监理工程师 王建国"), QStringLiteral("13700002222")};
    return texts;
}

static CellWorkbook sweepBook()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    const QVector<int> widths {60, 100, 160, 250, 400, 600};
    const QStringList &texts = sweepTexts();
    s.resize(texts.size() * 4, widths.size());
    for (int col = 1; col <= widths.size(); ++col)
        s.colWidths[col] = widths[col - 1];
    for (int k = 0; k < texts.size(); ++k) {
        for (int variant = 0; variant < 4; ++variant) {
            const int row = k * 4 + variant + 1;
            for (int col = 1; col <= widths.size(); ++col) {
                Cell &cell = s.cell(col, row);
                cell.text = texts[k];
                cell.format.textStyle = variant % 2 ? 2 : 0;
                cell.format.font = variant < 2 ? CellWorkbook::DefaultFont : 0;
                cell.format.fontSize = 10.5;
                if (k == texts.size() - 1)
                    cell.format.numType = 7; // digits kept as text
            }
        }
    }
    return book;
}

// The sweep exported as the workspace exports it: at paper's sizes.
QString tst_CellExport::sweepForm()
{
    const QString path = m_dir.filePath(QStringLiteral("sweep.xls"));
    if (QFileInfo::exists(path))
        return path;
    CellControl control(nullptr);
    control.setWorkbook(sweepBook());
    return call(control, "ExportExcelFile(string, int)", {path, 3}).toInt() == 1 ? path : QString();
}

// No format hides a value: once a recipient widens the columns, the office suite prints every
// value of the sweep whole, in every cell that holds it, and nowhere "###".
void tst_CellExport::officeShowsEveryValueOnceWidened()
{
    const QString path = sweepForm();
    QVERIFY(!path.isEmpty());
    const officeconversion::PdfBatch widened
        = officeconversion::printWidened(m_dir.filePath(QStringLiteral("sweep")), {path}, 20);
    if (!widened.run.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(widened.run.finished && widened.run.exitCode == 0, qPrintable(widened.run.said));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), widened.pdfOf(path), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000) && text.exitCode() == 0);
    const QString shown = printcheck::squeezed(QString::fromUtf8(text.readAllStandardOutput()));
    QVERIFY2(!shown.contains(QLatin1Char('#')), qPrintable(shown));
    const CellSheet &s = sweepBook().sheets[0];
    QStringList missing;
    for (const QString &value : sweepTexts()) {
        const QString whole = printcheck::squeezed(value);
        const int cells = s.cols * 4;
        if (shown.count(whole) < cells)
            missing << QStringLiteral("%1: %2 of %3 cells").arg(value).arg(shown.count(whole)).arg(cells);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

void tst_CellExport::officePrintsNothingUnderTheLeastSize_data()
{
    QTest::addColumn<bool>("namedFonts");
    QTest::newRow("with the fonts the workbook names") << true;
    QTest::newRow("without them") << false;
}

// At the sheet's own size the office suite prints nothing of the sweep under the least size our
// print uses, but a number our print holds at barely that size, a little smaller, and a value kept
// as text, which it shrinks whole into its cell (as the README says). Without the families the
// workbook names, its own fonts' wider letters take a text or a number our print holds at barely
// 6 pt to as little as 5.3 pt.
void tst_CellExport::officePrintsNothingUnderTheLeastSize()
{
    QFETCH(bool, namedFonts);
    const QString path = sweepForm();
    QVERIFY(!path.isEmpty());
    const QString base = m_dir.filePath(namedFonts ? QStringLiteral("sweep-named") : QStringLiteral("sweep-without"));
    QDir().mkpath(base);
    const QProcessEnvironment env = suiteFonts(QDir(base), sweepBook(), namedFonts);
    const QString folder = QDir(base).filePath(QStringLiteral("pdf"));
    const officeconversion::Run run = officeconversion::convert(
        QDir(base).filePath(QStringLiteral("profile")), QStringLiteral("pdf"), folder, {path}, env);
    if (!run.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.said));
    const QVector<printcheck::SizedText> sizes
        = printcheck::readSizes(QDir(folder).filePath(QStringLiteral("sweep.pdf")));
    QVERIFY(!sizes.isEmpty());
    // The sweep's values kept as text: its code, and the digits of the cells that keep them as typed.
    const QStringList keptAsText {printcheck::squeezed(sweepTexts()[5]), printcheck::squeezed(sweepTexts().last())};
    QStringList small;
    double leastText = 100, leastNumber = 100;
    for (const printcheck::SizedText &t : sizes) {
        if (keptAsText.contains(printcheck::squeezed(t.text)))
            continue;
        const bool number = printcheck::leastOfficePoints(t.text) < 5.99;
        (number ? leastNumber : leastText) = std::min(number ? leastNumber : leastText, t.points);
        const double least = namedFonts ? printcheck::leastOfficePoints(t.text)
                                        : std::min(5.32, printcheck::leastOfficePoints(t.text));
        if (t.points < least)
            small << QStringLiteral("\"%1\" at %2 pt").arg(t.text).arg(t.points);
    }
    qInfo("least sizes: text %.2f pt, number %.2f pt", leastText, leastNumber);
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QLatin1Char('\n'))));
}

// Every form a value alone is typed in, twice in each row: in a 6 mm cell, too narrow for most of
// them even at the least size, so paper prints them as "###", and in a wide one, where paper prints
// them whole, each beside a filled cell (a reader lets a text run on into an empty one). Both cells
// are centred and wrapped, as a form's are. How a reader must keep the value in both (a number, a
// date, or a text: one kind for one form), what it must read, and what the office suite shows.
struct ValueForm
{
    const char *name;
    QString typed;
    const char *kind; // "number", "date" or "text"
    double value; // a date's as its serial; unused for a text
    QString format;
    QString shown; // squeezed
    int numType = 0; // 7: a cell that keeps its digits as typed, as the date pop-up's
    bool narrowHashed = true; // paper prints it as "###" in the narrow cell
};

static double serialOf(const QDate &date, int hour = 0, int minute = 0, double second = 0)
{
    return QDate(1899, 12, 30).daysTo(date) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

static const QVector<ValueForm> &valueForms()
{
    static const QVector<ValueForm> forms = [] {
        const QDate day(2026, 12, 14);
        return QVector<ValueForm> {
            {"grouped by commas", QStringLiteral("1,234,567.89"), "number", 1234567.89, QStringLiteral("#,##0.00"),
                QStringLiteral("1,234,567.89")},
            {"grouped by spaces", QStringLiteral("1 234 567.25"), "number", 1234567.25, QStringLiteral("0 000 000.00"),
                QStringLiteral("1234567.25")},
            {"full width", QStringLiteral("１２３４５６７８．５"), "number", 12345678.5, QStringLiteral("00000000.0"),
                QStringLiteral("12345678.5")},
            {"short full width", QStringLiteral("１２．５"), "number", 12.5, QStringLiteral("00.0"),
                QStringLiteral("12.5")},
            {"full width grouped", QStringLiteral("１，２３４，５６７"), "number", 1234567, QStringLiteral("#,##0"),
                QStringLiteral("1,234,567")},
            {"negative grouped", QStringLiteral("-1,234,567"), "number", -1234567, QStringLiteral("#,##0"),
                QStringLiteral("-1,234,567")},
            {"plus sign", QStringLiteral("+12345678.9"), "number", 12345678.9, QStringLiteral("\"+\"00000000.0"),
                QStringLiteral("+12345678.9")},
            {"percent", QStringLiteral("12345678.5%"), "number", 123456.785, QStringLiteral("00000000.0%"),
                QStringLiteral("12345678.5%")},
            {"short percent", QStringLiteral("85%"), "number", 0.85, QStringLiteral("00%"), QStringLiteral("85%"), 0,
                false},
            {"long percent", QStringLiteral("85.25000001%"), "number", 0.8525000001, QStringLiteral("00.00000000%"),
                QStringLiteral("85.25000001%")},
            {"exponent", QStringLiteral("1.2345678e-12"), "number", 1.2345678e-12, QStringLiteral("0.0000000e-00"),
                QStringLiteral("1.2345678e-12")},
            {"exponent with its sign", QStringLiteral("1.25E+14"), "number", 1.25e14, QStringLiteral("0.00E+00"),
                QStringLiteral("1.25E+14")},
            {"plain ASCII", QStringLiteral("13812345678"), "number", 13812345678.0, QStringLiteral("0"),
                QStringLiteral("13812345678")},
            {"date written out", QStringLiteral("2026年12月14日"), "date", serialOf(day),
                QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), QStringLiteral("2026年12月14日")},
            {"date with hyphens", QStringLiteral("2026-12-14"), "date", serialOf(day), QStringLiteral("yyyy-mm-dd"),
                QStringLiteral("2026-12-14")},
            {"date with slashes", QStringLiteral("2026/12/14"), "date", serialOf(day),
                QStringLiteral("yyyy\"/\"mm\"/\"dd"), QStringLiteral("2026/12/14")},
            {"full-width date", QStringLiteral("２０２６．１２．１４"), "date", serialOf(day),
                QStringLiteral("yyyy\".\"mm\".\"dd"), QStringLiteral("2026.12.14")},
            {"first day past the readers' leap day", QStringLiteral("1900-03-01"), "date", 61,
                QStringLiteral("yyyy-mm-dd"), QStringLiteral("1900-03-01")},
            {"date with time", QStringLiteral("2026-12-14 09:30"), "date", serialOf(day, 9, 30),
                QStringLiteral("yyyy-mm-dd\" \"hh:mm"), QStringLiteral("2026-12-1409:30")},
            {"date and time written out", QStringLiteral("2026年12月14日9时30分"), "date", serialOf(day, 9, 30),
                QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\"h\"时\"mm\"分\""), QStringLiteral("2026年12月14日9时30分")},
            {"time", QStringLiteral("09:30:15.25"), "date", serialOf(QDate(1899, 12, 30), 9, 30, 15.25),
                QStringLiteral("hh:mm:ss.00"), QStringLiteral("09:30:15.25")},
            {"date the date pop-up wrote", QStringLiteral("2026年12月14日"), "date", serialOf(day),
                QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), QStringLiteral("2026年12月14日"), 7},
            {"number kept as text", QStringLiteral("13912345678"), "text", 0, QString(), QStringLiteral("13912345678"),
                7},
            {"code", QStringLiteral("HRB400E-2023-0158"), "text", 0, QString(), QStringLiteral("HRB400E-2023-0158")},
            {"full-width code", QStringLiteral("ＨＲＢ４００Ｅ"), "text", 0, QString(),
                QStringLiteral("ＨＲＢ４００Ｅ")},
            {"leading zero", QStringLiteral("0012345678"), "text", 0, QString(), QStringLiteral("0012345678")},
            {"short leading zero", QStringLiteral("0012"), "text", 0, QString(), QStringLiteral("0012")},
            {"more digits than a double holds", QStringLiteral("1234567890123456"), "text", 0, QString(),
                QStringLiteral("1234567890123456")},
            // What the typed text does not give wholly stays as typed: a first group of 0 is a
            // decimal comma typed by habit, a date without its year or century has none.
            {"grouping after a first 0", QStringLiteral("0,123,456"), "text", 0, QString(),
                QStringLiteral("0,123,456")},
            {"grouped decimals after a first 0", QStringLiteral("0,000,125"), "text", 0, QString(),
                QStringLiteral("0,000,125")},
            {"month and day", QStringLiteral("12月14日"), "text", 0, QString(), QStringLiteral("12月14日")},
            {"month and day with time", QStringLiteral("12月14日 09:30"), "text", 0, QString(),
                QStringLiteral("12月14日09:30")},
            {"year of two digits", QStringLiteral("99年12月14日"), "text", 0, QString(),
                QStringLiteral("99年12月14日")},
            {"day first", QStringLiteral("14/12/2026"), "text", 0, QString(), QStringLiteral("14/12/2026")},
            {"day that does not exist", QStringLiteral("2026-02-30"), "text", 0, QString(),
                QStringLiteral("2026-02-30")},
            // Readers count 1900 as a leap year: a serial before March 1900 shows a day too early.
            {"date before the readers' leap day", QStringLiteral("1900-02-28"), "text", 0, QString(),
                QStringLiteral("1900-02-28")},
            // A number cell shows a minus zero as 0.
            {"minus zero", QStringLiteral("-0"), "text", 0, QString(), QStringLiteral("-0"), 0, false},
            {"minus zero with decimals", QStringLiteral("-0.00"), "text", 0, QString(), QStringLiteral("-0.00")},
        };
    }();
    return forms;
}

// Row k holds form k in column 1, 6 mm wide, its mark "Rk" in column 2, and the form again in
// column 3, which fills the page's width, beside a filled column 4. The forms' cells are centred and
// wrapped, so paper widens no column for them: a value never breaks into lines, and prints as
// "###" in the narrow one.
static CellWorkbook formsBook()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    const QVector<ValueForm> &forms = valueForms();
    s.resize(forms.size(), 4);
    s.colWidths[1] = 60;
    s.colWidths[2] = 100;
    s.colWidths[4] = 100;
    s.colWidths[3] = 2090 - book.print.margins[0] - book.print.margins[2] - 260;
    for (int k = 0; k < forms.size(); ++k) {
        const int row = k + 1;
        s.rowHeights[row] = 70;
        for (const int col : {1, 3}) {
            Cell &cell = s.cell(col, row);
            cell.text = forms[k].typed;
            cell.format.fontSize = 10.5;
            cell.format.textStyle = 2;
            cell.format.align = 4 | 32; // centred both ways
            cell.format.numType = forms[k].numType;
        }
        s.cell(2, row).text = QStringLiteral("R%1").arg(row);
        s.cell(4, row).text = QStringLiteral("filled");
    }
    return book;
}

QString tst_CellExport::formsForm()
{
    return exportedOnce(QStringLiteral("forms"), formsBook);
}

void tst_CellExport::readersKeepEveryFormOneKind_data()
{
    QTest::addColumn<int>("row");
    for (int k = 0; k < valueForms().size(); ++k)
        QTest::newRow(valueForms()[k].name) << k + 1;
}

// A value alone is the number or date it spells in a narrow cell and in a wide one alike, under a
// format that shows it as typed; a code, or what the typed text does not give wholly, stays a
// text in both, on one line and shrunk to fit its cell.
void tst_CellExport::readersKeepEveryFormOneKind()
{
    QFETCH(int, row);
    const ValueForm &form = valueForms()[row - 1];
    // Paper's verdict, on the sheet fitted to its page as the print fits it.
    const CellWorkbook fitted = CellPrintLayout::fittedCopy(formsBook(), 0);
    const CellPaginator pages(fitted, 0);
    CellPainter paper(fitted, CellPainter::Paper);
    paper.setScale(pages.scale());
    for (const int col : {1, 3}) {
        bool hashed = false;
        paper.printsWhole(QRectF(0, 0, pages.colOffset(col + 1) - pages.colOffset(col),
                              pages.rowOffset(row + 1) - pages.rowOffset(row)),
            fitted.sheets[0].cell(col, row), nullptr, &hashed);
        QVERIFY2(hashed == (col == 1 && form.narrowHashed),
            qPrintable(QStringLiteral("paper prints column %1 %2 in %3 tenths")
                           .arg(col)
                           .arg(hashed ? QStringLiteral("as ###") : QStringLiteral("whole"))
                           .arg(pages.colOffset(col + 1) - pages.colOffset(col))));
    }

    const QString python = QStringLiteral("/usr/bin/python3");
    if (!xlrdread::installed(python))
        QSKIP("python3-xlrd is not installed");
    const QString path = formsForm();
    QVERIFY(!path.isEmpty());
    const xlrdread::Run xlrd = xlrdread::run(python, QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for col in (0, 2):
    cell = book.sheet_by_index(0).cell(int(sys.argv[2]) - 1, col)
    xf = book.xf_list[cell.xf_index]
    shown = book.format_map[xf.format_key].format_str
    kind = {xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_DATE: 'date', xlrd.XL_CELL_TEXT: 'text'}.get(cell.ctype, '?')
    look = '%d%d' % (xf.alignment.text_wrapped, xf.alignment.shrink_to_fit)
    print('%s|%r|%s|%s' % (kind, cell.value if kind != 'text' else cell.value.encode('utf-8').hex(),
                           '' if shown == 'General' else shown, look))
)"),
        path, {QString::number(row)});
    QVERIFY2(xlrd.ok, xlrd.error.constData());
    const QStringList cells = xlrd.output.split(QLatin1Char('\n'));
    QCOMPARE(cells.size(), 2);
    for (int k = 0; k < 2; ++k) {
        const QStringList read = cells[k].trimmed().split(QLatin1Char('|'));
        QCOMPARE(read.size(), 4);
        QCOMPARE(read[0], QLatin1String(form.kind));
        QCOMPARE(read[2], form.format);
        if (QLatin1String(form.kind) == QLatin1String("text")) {
            QCOMPARE(QString::fromUtf8(QByteArray::fromHex(read[1].toLatin1())), form.typed);
            // On one line and shrunk to fit, so a reader shows it whole, never its middle or a
            // part of it on each of two lines.
            QCOMPARE(read[3], QLatin1String("01"));
        } else {
            const double value = read[1].toDouble();
            QVERIFY2(std::abs(value - form.value) <= std::abs(form.value) * 1e-12 + 1e-9,
                qPrintable(QStringLiteral("read %1, not %2").arg(read[1]).arg(form.value, 0, 'g', 17)));
            // A number too wide for its cell shows "###" in a reader where paper does.
            QCOMPARE(read[3].at(0), QLatin1Char('0'));
        }
    }
}

// What the office suite prints of each row of the forms, squeezed, by row: in the narrow cell left
// of its mark and in the wide one right of it, the words whose middle lies nearer that row's mark
// than any other's, in their order across the page (a written-out date's digits and characters
// come out as two lines of the text layer). The rows run over two pages.
struct OfficeRow
{
    QString narrow, wide;
};

static QHash<int, OfficeRow> officeRows(const QString &pdf)
{
    QHash<int, OfficeRow> rows;
    const printcheck::PdfText read = printcheck::readWords(pdf);
    // A text cut at its column runs into its mark in the text layer ("001R19").
    static const QRegularExpression mark(QStringLiteral("^(.*)R(\\d+)$"));
    QMap<double, int> marks; // a mark's middle, its row
    QVector<printcheck::Word> words;
    double markLeft = 1e9, markRight = 0;
    // Down the pages: a page's words lie below the previous page's.
    const auto down = [](const printcheck::Word &w) { return w.page * 10000.0 + w.box.center().y(); };
    for (const printcheck::Word &w : read.words) {
        if (w.text == QLatin1String("filled"))
            continue;
        const QRegularExpressionMatch m = mark.match(w.text);
        if (m.hasMatch()) {
            marks.insert(down(w), m.captured(2).toInt());
            markRight = std::max(markRight, w.box.right());
            if (m.captured(1).isEmpty())
                markLeft = std::min(markLeft, w.box.left());
            else
                words.append({m.captured(1), QRectF(w.box.topLeft(), QSizeF(0, w.box.height())), w.page});
        } else {
            words.append(w);
        }
    }
    if (marks.isEmpty())
        return rows;
    QMap<int, QMap<double, QString>> narrow, wide; // by row, by left edge
    for (printcheck::Word w : qAsConst(words)) {
        const bool isNarrow = w.box.left() < markLeft;
        if (!isNarrow && w.box.left() < markRight)
            continue;
        // The suite keeps a text clipped at its column whole in the text layer: only what lies
        // left of the next column shows.
        if (isNarrow && w.box.right() > markLeft && w.box.width() > 0)
            w.text.truncate(int(w.text.size() * (markLeft - w.box.left()) / w.box.width()));
        const double y = down(w);
        auto nearest = marks.lowerBound(y);
        if (nearest == marks.end() || (nearest != marks.begin() && y - std::prev(nearest).key() < nearest.key() - y))
            nearest = std::prev(nearest);
        (isNarrow ? narrow : wide)[nearest.value()].insert(w.box.left(), w.text);
    }
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        rows.insert(it.value(),
            {printcheck::squeezed(QStringList(narrow.value(it.value()).values()).join(QString())),
                printcheck::squeezed(QStringList(wide.value(it.value()).values()).join(QString()))});
    }
    return rows;
}

void tst_CellExport::officePrintsEveryFormWholeOrHashed_data()
{
    QTest::addColumn<bool>("namedFonts");
    QTest::newRow("with the fonts the workbook names") << true;
    QTest::newRow("without them") << false;
}

// The office suite prints each form whole or as "###", in the narrow cell and in the wide one,
// with the families the workbook names and without them: never a part of it, neither cut at its
// column, nor its middle, nor broken into lines. Once the columns are widened, each shows whole, as
// typed.
void tst_CellExport::officePrintsEveryFormWholeOrHashed()
{
    QFETCH(bool, namedFonts);
    const QString path = formsForm();
    QVERIFY(!path.isEmpty());
    const QString base = m_dir.filePath(namedFonts ? QStringLiteral("forms-named") : QStringLiteral("forms-without"));
    QDir().mkpath(base);
    const QProcessEnvironment env = suiteFonts(QDir(base), formsBook(), namedFonts);
    const officeconversion::Run run = officeconversion::convert(QDir(base).filePath(QStringLiteral("profile")),
        QStringLiteral("pdf"), QDir(base).filePath(QStringLiteral("pdf")), {path}, env);
    if (!run.installed)
        QSKIP("the office suite is not installed");
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.said));
    const officeconversion::PdfBatch widened = officeconversion::printWidened(base, {path}, 20, env);
    QVERIFY2(widened.run.finished && widened.run.exitCode == 0, qPrintable(widened.run.said));

    const QHash<int, OfficeRow> printed = officeRows(QDir(base).filePath(QStringLiteral("pdf/forms.pdf")));
    const QHash<int, OfficeRow> wide = officeRows(widened.pdfOf(path));
    QStringList faults;
    for (int k = 0; k < valueForms().size(); ++k) {
        const ValueForm &form = valueForms()[k];
        const auto fault = [&](const char *where, const QString &got) {
            faults << QStringLiteral("%1 \"%2\": %3 \"%4\"")
                          .arg(QLatin1String(form.name), form.typed, QLatin1String(where), got);
        };
        const OfficeRow got = printed.value(k + 1), whole = wide.value(k + 1);
        const bool hashes = !got.narrow.isEmpty() && got.narrow.count(QLatin1Char('#')) == got.narrow.size();
        // A text cell never shows "###": a text kept as typed prints whole.
        const bool text = QLatin1String(form.kind) == QLatin1String("text");
        if (!printed.contains(k + 1) || !((hashes && !text) || got.narrow == form.shown))
            fault("printed narrow", got.narrow);
        if (got.wide != form.shown)
            fault("printed wide", got.wide);
        // The suite's own flat file keeps no case of an exponent's mark: widened through it, "e"
        // shows as "E".
        const auto widenedForm = [&](QString shown) {
            return QLatin1String(form.kind) == QLatin1String("number")
                ? shown.replace(QLatin1Char('e'), QLatin1Char('E'))
                : shown;
        };
        if (widenedForm(whole.narrow) != widenedForm(form.shown))
            fault("widened narrow", whole.narrow);
        if (widenedForm(whole.wide) != widenedForm(form.shown))
            fault("widened wide", whole.wide);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}
