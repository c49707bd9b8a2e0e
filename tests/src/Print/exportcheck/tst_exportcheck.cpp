// The three roads a table leaves the program by, checked from outside: every demo template,
// filled with demo values and with over-long ones, printed through the engine (PDF route),
// exported as PDF, and exported as a workbook that the office suite prints to PDF. All give the
// same number of pages, and no number, date or code is broken over two lines in what the program
// writes itself, nor shortened into another value ("###" stands where one does not fit), and no
// text is printed under 6 pt; where paper prints "###" for a number or a date, so does the office
// suite's print of the workbook, and a code it shows whole, shrunk into its cell; once every
// column is widened, the suite prints every value whole. 导出 → PDF asks the question 打印 asks about cut cells, the
// screen marks exactly the cells paper cuts, and the templates as they come print without a question. A stamped
// workbook shows every value under its stamp in the office suite's print, and its typed header and footer are printed
// as typed.
#include "../../../platform/cell/cellexport/OfficeFonts.h"
#include "../DemoFill.h"
#include "../PrintCheck.h"
#include "../PrintFixture.h"
#include "OfficeConversion.h"
#include "XlrdRead.h"

#include "CellTextLines.h"
#include "CellValueReading.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "YDKMessageBox.h"
#include "YDKPrintExport.h"
#include "YDKPrintPaperFit.h"
#include "YDKPrintPreviewDlg.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPainter>
#include <QStandardPaths>
#include <QtTest>

using namespace printfixture;
using namespace demofill;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
constexpr int kDpi = 150;

int pdfPages(const QString &pdf)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
              .match(QString::fromUtf8(printcheck::toolOutput(QStringLiteral("pdfinfo"), {pdf})));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The numbers, dates and codes of a text: what must never be broken over two lines.
QStringList unbreakable(const QString &text)
{
    static const QRegularExpression token(
        QStringLiteral("\\d{4}年\\d{1,2}月\\d{1,2}日|[0-9A-Za-z]+(?:[.\\-:/%][0-9A-Za-z]+)*"));
    QStringList out;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QString t = it.next().captured();
        if (t.size() > 1)
            out << t;
    }
    return out;
}

// Tokens of the cells' texts that no single word of the PDF holds whole. Cells the print
// reports as cut are left out: their end is not printed by design.
QStringList brokenTokens(const CellWorkbook &book, const QSet<QString> &cutTexts, const printcheck::PdfText &pdf)
{
    QStringList broken;
    for (const CellSheet &s : book.sheets) {
        for (int r = 1; r <= s.rows; ++r) {
            for (int c = 1; c <= s.cols; ++c) {
                const Cell &cell = s.cell(c, r);
                if (cell.text.isEmpty() || cell.contentHidden || cell.printHide || cutTexts.contains(cell.text)
                    || s.rowHidden[r] || s.colHidden[c])
                    continue;
                const int m = s.mergeAt(c, r);
                if (m >= 0 && (s.merges[m].c1 != c || s.merges[m].r1 != r))
                    continue;
                for (const QString &t : unbreakable(cell.text)) {
                    const bool whole = std::any_of(pdf.words.begin(), pdf.words.end(),
                        [&t](const printcheck::Word &w) { return w.text.contains(t); });
                    if (whole)
                        continue;
                    // What was printed instead: the words holding its beginning.
                    QStringList pieces;
                    for (const printcheck::Word &w : pdf.words) {
                        if (w.text.contains(t.left(4)))
                            pieces << w.text;
                    }
                    broken << t + QStringLiteral(" (printed ") + pieces.join(QLatin1Char('/')) + QLatin1Char(')');
                }
            }
        }
    }
    return broken;
}

QImage rendered(const QString &pdf)
{
    const QString base = pdf.chopped(4);
    printcheck::toolOutput(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            base});
    return QImage(base + QStringLiteral(".png"));
}

int darkIn(const QImage &page, const QRectF &points)
{
    const QRect px = QRectF(points.topLeft() * kDpi / 72.0, points.size() * kDpi / 72.0).toAlignedRect();
    int n = 0;
    for (int y = std::max(0, px.top()); y <= std::min(page.height() - 1, px.bottom()); ++y) {
        for (int x = std::max(0, px.left()); x <= std::min(page.width() - 1, px.right()); ++x)
            n += page.pixelColor(x, y).lightness() < 110;
    }
    return n;
}

// The pages first to first + count - 1 of pdf, read as a file of their own.
printcheck::PdfText pagesOf(const printcheck::PdfText &pdf, int first, int count)
{
    printcheck::PdfText part;
    part.ok = true;
    part.pageSize = pdf.pageSize;
    part.pages = count;
    for (printcheck::Word w : pdf.words) {
        if (w.page >= first && w.page < first + count) {
            w.page -= first;
            part.words << w;
        }
    }
    return part;
}

// Whether the workbook keeps the value of a cell paper prints as "###" as a text: a code, or a
// number its cell keeps as typed; a number or a date in any form goes as the number it spells.
bool writtenAsText(const Cell &cell)
{
    cellvalue::Reading reading;
    return !cellvalue::read(cell.text, &reading) || (cell.format.numType == 7 && !reading.date);
}

// The texts of the values alone the workbook of book keeps as text, squeezed: the office suite
// shrinks each whole into its cell, to whatever size that takes.
QSet<QString> valuesKeptAsText(const CellWorkbook &book)
{
    QSet<QString> out;
    for (const CellSheet &s : book.sheets) {
        for (int r = 1; r <= s.rows; ++r) {
            for (int c = 1; c <= s.cols; ++c) {
                const Cell &cell = s.cell(c, r);
                if (!cell.hasNumber && cell.formula.isEmpty() && celltext::isOneValue(cell.text) && writtenAsText(cell))
                    out.insert(printcheck::squeezed(cell.text));
            }
        }
    }
    return out;
}

} // namespace

class tst_ExportCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void samePagesOnEveryRoad_data();
    void samePagesOnEveryRoad();
    void nothingBrokenOverLines_data();
    void nothingBrokenOverLines();
    void stampHidesNoValueInWorkbook();
    void headerAndFooterAsTyped();
    void valuesWholeOrHashed_data();
    void valuesWholeOrHashed();
    void officeHashesWhatPaperHashes_data();
    void officeHashesWhatPaperHashes();
    void officeShowsEveryValueOnceWidened_data();
    void officeShowsEveryValueOnceWidened();
    void officePrintsNothingUnderTheLeastSize_data();
    void officePrintsNothingUnderTheLeastSize();
    void workbookWritesNothingUnderTheLeastSize_data();
    void workbookWritesNothingUnderTheLeastSize();
    void lotNameAtTheFloorWrittenAtIt_data();
    void lotNameAtTheFloorWrittenAtIt();
    void exportAsksAsPrintAsks_data();
    void exportAsksAsPrintAsks();
    void screenMarksWhatPaperCuts_data();
    void screenMarksWhatPaperCuts();
    void templatesPrintWithoutQuestion_data();
    void templatesPrintWithoutQuestion();

private:
    struct Case
    {
        QString name;
        CellWorkbook filled; // as the user filled it
        QSet<QString> cutTexts; // the cells the print reports as cut
        // "sheet:column:row" of the cells paper cuts, the screen marks, and the screen shows large
        // enough to carry a mark
        QSet<QString> paperCuts, screenCuts, screenSeen;
        QStringList printQuestion; // the cut cells 打印 names
        QStringList exportBoxes; // the boxes 导出 → PDF showed
        CellWorkbook fitted; // as the engine fitted it to its pages
        int printed = 0; // pages the print made
        QString printedPdfs; // folder of the printed sheets
        QString exportedPdf;
        QString workbook;
    };
    QString officePdf(const QString &workbook) const;
    void addStampedWorkbook();
    // The cells the screen marks as cut, sheet by sheet, as the user sees the table in its tab.
    static void readScreenMarks(QAxWidget *source, Case &c);

    QTemporaryDir m_temp;
    QVector<Case> m_cases;
    bool m_office = false;
    officeconversion::PdfBatch m_widened; // the workbooks printed with every column widened
    QString m_stamped;
    QStringList m_stampValues;
};

void tst_ExportCheck::initTestCase()
{
    QVERIFY(m_temp.isValid());
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    YDKPrintPaperFit::install();
    for (const char *tool : {"pdftotext", "pdfinfo", "pdftoppm", "pdftohtml"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 (poppler-utils) is needed").arg(QLatin1String(tool))));
    }
    QElapsedTimer clock;
    clock.start();

    const QString workbooks = m_temp.filePath(QStringLiteral("xls"));
    const QString exported = m_temp.filePath(QStringLiteral("exported"));
    QDir().mkpath(workbooks);
    QDir().mkpath(exported);
    const QStringList templates
        = QDir(kTemplates).entryList({QStringLiteral("demo-tpl-*.ydk")}, QDir::Files, QDir::Name);
    QVERIFY(!templates.isEmpty());
    for (const QString &file : templates) {
        QByteArray document, config;
        QVERIFY(readTableFile(kTemplates + QLatin1Char('/') + file, document, config));
        for (Filling filling : {Filling::Demo, Filling::Long, Filling::Values, Filling::Readings}) {
            Case c;
            c.name = file.chopped(4)
                + (filling == Filling::Demo          ? QStringLiteral("-demo")
                        : filling == Filling::Long   ? QStringLiteral("-long")
                        : filling == Filling::Values ? QStringLiteral("-values")
                                                     : QStringLiteral("-readings"));
            const QString edit = m_temp.filePath(c.name + QStringLiteral("/Edit"));
            QDir().mkpath(edit);
            const QString path = edit + QLatin1Char('/') + file;
            QVERIFY(writeTableFile(document, config, path));
            auto source = YDKPrintPreviewDlg::loadTableControl(path, nullptr);
            QVERIFY(source);
            fill(cellOf(source.get()), config, filling);
            c.filled = cellOf(source.get())->workbook();
            readScreenMarks(source.get(), c);
            if (QTest::currentTestFailed())
                return;

            // 开始 → 打印: every sheet through the engine into the PDF route.
            c.printedPdfs = m_temp.filePath(c.name + QStringLiteral("/printed"));
            CellControl::setPrintPdfFolder(c.printedPdfs);
            {
                YDKPrintPreviewDlg engine(path, QString(), source.get(), nullptr);
                QVERIFY(engine.previewControl());
                for (int s = 0; s < c.filled.sheets.size(); ++s) {
                    for (const QVariant &cut :
                        engine.previewControl()->dynamicCall("GetPrintCutCells(int)", s).toList()) {
                        const QVariantList cell = cut.toList();
                        c.cutTexts.insert(cell.value(2).toString());
                        c.paperCuts.insert(
                            QStringLiteral("%1:%2:%3").arg(s).arg(cell.value(0).toInt()).arg(cell.value(1).toInt()));
                    }
                }
                c.printQuestion = engine.cutCellLines();
                c.fitted = cellOf(engine.previewControl())->workbook();
                engine.doPrint(false);
            }
            for (const QString &pdf : QDir(c.printedPdfs).entryList({QStringLiteral("*.pdf")}, QDir::Files))
                c.printed += pdfPages(c.printedPdfs + QLatin1Char('/') + pdf);

            // 表格 → 导出 → PDF and Excel, from the same control; the table file stays as it was.
            const QByteArray saved = fileBytes(path);
            c.exportedPdf = exported + QLatin1Char('/') + c.name + QStringLiteral(".pdf");
            {
                YDKMessageBoxScript boxes({int(QMessageBox::Ok)});
                QCOMPARE(
                    YDKPrintExport::exportTable(source.get(), path, c.exportedPdf, YDKPrintExport::Format::Pdf), 1);
                c.exportBoxes = boxes.texts();
            }
            c.workbook = workbooks + QLatin1Char('/') + c.name + QStringLiteral(".xls");
            QCOMPARE(YDKPrintExport::exportTable(source.get(), path, c.workbook, YDKPrintExport::Format::Workbook), 1);
            QVERIFY(fileBytes(path) == saved);
            m_cases.append(c);
        }
    }
    CellControl::setPrintPdfFolder(QString());
    addStampedWorkbook();
    const qint64 ours = clock.restart();

    // One run of the office suite converts every workbook: each start costs seconds.
    QStringList files;
    for (const Case &c : qAsConst(m_cases))
        files << c.workbook;
    files << m_stamped;
    const officeconversion::Run run = officeconversion::convert(
        m_temp.filePath(QStringLiteral("office-profile")), QStringLiteral("pdf"), workbooks, files);
    if (!run.installed)
        return;
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.said));
    m_office = true;
    m_widened = officeconversion::printWidened(m_temp.filePath(QStringLiteral("widened")), files, 8);
    QVERIFY2(m_widened.run.finished && m_widened.run.exitCode == 0, qPrintable(m_widened.run.said));
    qInfo("printed and exported %d tables in %.1f s; the office suite converted them in %.1f s", m_cases.size(),
        ours / 1000.0, clock.elapsed() / 1000.0);
}

void tst_ExportCheck::cleanupTestCase()
{
    CellControl::setPrintPdfFolder(QString());
}

QString tst_ExportCheck::officePdf(const QString &workbook) const
{
    return workbook.chopped(4) + QStringLiteral(".pdf");
}

// Values in a column with a stamp over them: a white square of a scan with a red ring, and a
// typed header and footer.
void tst_ExportCheck::addStampedWorkbook()
{
    QImage stamp(240, 240, QImage::Format_RGB32);
    stamp.fill(Qt::white);
    {
        QPainter p(&stamp);
        p.setPen(QPen(Qt::red, 8));
        p.drawEllipse(QRect(10, 10, 220, 220));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    stamp.save(&buffer, "PNG");

    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(12, 4);
    for (int c = 1; c <= 4; ++c)
        s.colWidths[c] = pxToTenths(110);
    for (int r = 1; r <= 12; ++r) {
        s.rowHeights[r] = pxToTenths(24);
        for (int c = 1; c <= 4; ++c) {
            const QString value = QStringLiteral("%1.%2").arg(190 + r).arg(c);
            s.cell(c, r).text = value;
            s.cell(c, r).format.fontSize = 12;
            m_stampValues << value;
        }
    }
    book.pictures.append({bytes, "png"});
    CellFloatImage f;
    f.name = QStringLiteral("stamp");
    f.picture = 0;
    f.anchorCol = 2;
    f.anchorRow = 3;
    f.width = 200;
    f.height = 200;
    s.floats.append(f);
    book.print.header[0] = QStringLiteral("左Header-L");
    book.print.header[1] = QStringLiteral("示范页眉");
    book.print.footer[1] = QStringLiteral("示范页脚");
    book.print.footer[2] = QStringLiteral("右Footer-R");
    CellControl control(nullptr);
    control.setWorkbook(book);
    m_stamped = m_temp.filePath(QStringLiteral("xls/stamped.xls"));
    QVariantList args {m_stamped};
    QCOMPARE(control.invoke("ExportExcelFile(string)", args).toInt(), 1);
}

void tst_ExportCheck::samePagesOnEveryRoad_data()
{
    QTest::addColumn<int>("index");
    for (int k = 0; k < m_cases.size(); ++k)
        QTest::newRow(qPrintable(m_cases[k].name)) << k;
}

void tst_ExportCheck::samePagesOnEveryRoad()
{
    QFETCH(int, index);
    const Case &c = m_cases[index];
    QVERIFY(c.printed > 0);
    QCOMPARE(pdfPages(c.exportedPdf), c.printed);
    if (!m_office)
        QSKIP("the office suite is not installed");
    QCOMPARE(pdfPages(officePdf(c.workbook)), c.printed);
}

void tst_ExportCheck::nothingBrokenOverLines_data()
{
    samePagesOnEveryRoad_data();
}

void tst_ExportCheck::nothingBrokenOverLines()
{
    QFETCH(int, index);
    const Case &c = m_cases[index];
    QStringList pdfs {c.exportedPdf};
    for (const QString &pdf : QDir(c.printedPdfs).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        pdfs << c.printedPdfs + QLatin1Char('/') + pdf;
    // The printed sheets are read together: a token may be on any of them.
    printcheck::PdfText words;
    for (const QString &pdf : pdfs.mid(1))
        words.words += printcheck::readWords(pdf).words;
    const QStringList printed = brokenTokens(c.filled, c.cutTexts, words);
    QVERIFY2(printed.isEmpty(), qPrintable(QStringLiteral("printed: ") + printed.join(QStringLiteral(" | "))));
    const QStringList exported = brokenTokens(c.filled, c.cutTexts, printcheck::readWords(c.exportedPdf));
    QVERIFY2(exported.isEmpty(), qPrintable(QStringLiteral("exported: ") + exported.join(QStringLiteral(" | "))));
}

void tst_ExportCheck::stampHidesNoValueInWorkbook()
{
    if (!m_office)
        QSKIP("the office suite is not installed");
    const QString pdf = officePdf(m_stamped);
    const printcheck::PdfText text = printcheck::readWords(pdf);
    const QImage page = rendered(pdf);
    QVERIFY(!page.isNull());
    QStringList hidden;
    for (const QString &value : qAsConst(m_stampValues)) {
        const auto word = std::find_if(text.words.begin(), text.words.end(),
            [&value](const printcheck::Word &w) { return w.page == 0 && w.text == value; });
        QVERIFY2(word != text.words.end(), qPrintable(value));
        // Red ink over a value is the stamp's ring: the value's own dark ink must still show.
        if (darkIn(page, word->box) == 0)
            hidden << value;
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(QStringLiteral("hidden under the stamp: ") + hidden.join(QLatin1Char(' '))));
    // The stamp is there: red ink on the page.
    int red = 0;
    for (int y = 0; y < page.height(); y += 2) {
        for (int x = 0; x < page.width(); x += 2) {
            const QColor px = page.pixelColor(x, y);
            red += px.red() > 180 && px.green() < 100 && px.blue() < 100;
        }
    }
    QVERIFY(red > 50);
}

void tst_ExportCheck::headerAndFooterAsTyped()
{
    if (!m_office)
        QSKIP("the office suite is not installed");
    const printcheck::PdfText text = printcheck::readWords(officePdf(m_stamped));
    QVERIFY(text.pageSize.height() > 0);
    // The words in the top and bottom margins, page 1, left to right.
    auto band = [&text](bool top) {
        QVector<printcheck::Word> words;
        for (const printcheck::Word &w : text.words) {
            const bool inBand = top ? w.box.bottom() < 50 : w.box.top() > text.pageSize.height() - 50;
            if (w.page == 0 && inBand)
                words << w;
        }
        std::sort(words.begin(), words.end(),
            [](const printcheck::Word &a, const printcheck::Word &b) { return a.box.left() < b.box.left(); });
        QStringList out;
        for (const printcheck::Word &w : qAsConst(words))
            out << w.text;
        return out;
    };
    QCOMPARE(band(true), (QStringList {QStringLiteral("左Header-L"), QStringLiteral("示范页眉")}));
    QCOMPARE(band(false), (QStringList {QStringLiteral("示范页脚"), QStringLiteral("右Footer-R")}));
}

void tst_ExportCheck::readScreenMarks(QAxWidget *source, Case &c)
{
    auto *view = qobject_cast<CellView *>(cellOf(source)->view());
    QVERIFY(view);
    const CellWorkbook &book = c.filled;
    for (int s = 0; s < book.sheets.size(); ++s) {
        source->dynamicCall("SetCurSheet(int)", s);
        const CellSheet &sheet = book.sheets[s];
        // The whole sheet in view, as far as a screen holds it.
        int width = CellControl::HeadingColPx + 60, height = CellControl::HeadingRowPx + 80;
        for (int col = 1; col <= sheet.cols; ++col)
            width += source->dynamicCall("GetColWidth(int, int, int)", 1, col, s).toInt();
        for (int row = 1; row <= sheet.rows; ++row)
            height += source->dynamicCall("GetRowHeight(int, int, int)", 1, row, s).toInt();
        source->resize(std::min(width, 5000), std::min(height, 12000));
        source->show();
        QTRY_VERIFY_WITH_TIMEOUT(view->paperVerdictsCurrent(), 60000);
        // The rows take the heights paper prints them at: the view grows until the last one shows
        // whole.
        for (int tries = 0; tries < 6 && view->cellRect(1, sheet.rows).isEmpty(); ++tries)
            source->resize(source->width(), std::min(12000, source->height() * 2));
        source->resize(source->width(), std::min(12000, source->height() + 200));
        QImage shown(view->size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        {
            QPainter p(&shown);
            view->paintView(p);
        }
        for (int r = 1; r <= sheet.rows; ++r) {
            for (int col = 1; col <= sheet.cols; ++col) {
                const Cell &cell = sheet.cell(col, r);
                const int m = sheet.mergeAt(col, r);
                if ((m >= 0 && (sheet.merges[m].c1 != col || sheet.merges[m].r1 != r)) || cell.text.isEmpty()
                    || cell.contentHidden || cell.type == 4 || sheet.rowHidden[r] || sheet.colHidden[col])
                    continue;
                const QRect rect = view->cellRect(col, r);
                // The mark needs a cell of 12 by 6 pixels.
                if (rect.width() < 14 || rect.height() < 8 || !shown.rect().contains(rect))
                    continue;
                const QString key = QStringLiteral("%1:%2:%3").arg(s).arg(col).arg(r);
                c.screenSeen.insert(key);
                int red = 0;
                for (int y = rect.bottom() - 3; y <= rect.bottom() - 1; ++y) {
                    for (int x = rect.right() - 3; x <= rect.right() - 1; ++x) {
                        const QColor ink = shown.pixelColor(x, y);
                        red += ink.red() > 150 && ink.green() < 100 && ink.blue() < 100;
                    }
                }
                if (red >= 3)
                    c.screenCuts.insert(key);
            }
        }
    }
    source->hide();
}

void tst_ExportCheck::valuesWholeOrHashed_data()
{
    samePagesOnEveryRoad_data();
}

// Every cell prints whole, or cut at its edge as the print reported, its beginning followed by
// "###" where a number, date or code does not stand whole: never a value shortened into another.
// Nothing prints under 6 pt. Both the printed sheets and the exported PDF.
void tst_ExportCheck::valuesWholeOrHashed()
{
    QFETCH(int, index);
    const Case &c = m_cases[index];
    QStringList faults;
    const QStringList printed = QDir(c.printedPdfs).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QCOMPARE(printed.size(), c.fitted.sheets.size());
    const printcheck::PdfText exported = printcheck::readWords(c.exportedPdf);
    const QVector<printcheck::SizedText> exportedSizes = printcheck::readSizes(c.exportedPdf);
    QVERIFY(exported.ok);
    int firstPage = 0;
    for (int s = 0; s < c.fitted.sheets.size(); ++s) {
        const QString pdf = c.printedPdfs + QLatin1Char('/') + printed[s];
        const QVector<printcheck::SizedText> sizes = printcheck::readSizes(pdf);
        const QString where = QStringLiteral("printed %1").arg(s + 1);
        faults += printcheck::checkSheet(c.fitted, s, printcheck::readWords(pdf), -1, 0.5, where, &sizes).faults;

        // The exported file's pages of this sheet, read as its own file.
        const int pages = CellPaginator(c.fitted, s).pageCount();
        const printcheck::PdfText part = pagesOf(exported, firstPage, pages);
        QVector<printcheck::SizedText> partSizes;
        for (const printcheck::SizedText &t : exportedSizes) {
            if (t.page >= firstPage && t.page < firstPage + pages)
                partSizes << t;
        }
        faults
            += printcheck::checkSheet(c.fitted, s, part, -1, 0.5, QStringLiteral("exported %1").arg(s + 1), &partSizes)
                   .faults;
        firstPage += pages;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_ExportCheck::officeHashesWhatPaperHashes_data()
{
    samePagesOnEveryRoad_data();
}

// The workbook as the office suite prints it: every number or date paper prints as "###" shows
// "###" there too, and every code or number kept as text whole, shrunk into its cell: never a
// part of it, nor hidden behind a format.
void tst_ExportCheck::officeHashesWhatPaperHashes()
{
    QFETCH(int, index);
    if (!m_office)
        QSKIP("the office suite is not installed");
    const Case &c = m_cases[index];
    const auto hashes = [](const QString &text) {
        return text.startsWith(QStringLiteral("###")) && text.count(QLatin1Char('#')) == text.size();
    };
    const QStringList printed = QDir(c.printedPdfs).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QCOMPARE(printed.size(), c.fitted.sheets.size());
    const printcheck::PdfText office = printcheck::readWords(officePdf(c.workbook));
    QVERIFY(office.ok);
    QStringList faults;
    int firstPage = 0;
    for (int s = 0; s < c.fitted.sheets.size(); ++s) {
        QHash<QPair<int, int>, QString> paper, there;
        QHash<QPair<int, int>, QRectF> rects; // on the sheet's first page
        printcheck::checkSheet(c.fitted, s, printcheck::readWords(c.printedPdfs + QLatin1Char('/') + printed[s]), -1,
            0.5, QString(), nullptr, CellPainter::PaperFloorPoints, &paper, &rects);
        // The suite's pages of this sheet, its words read into paper's cells.
        const int pages = CellPaginator(c.fitted, s).pageCount();
        const printcheck::PdfText part = pagesOf(office, firstPage, pages);
        printcheck::checkSheet(c.fitted, s, part, -1, 1.5, QString(), nullptr, CellPainter::PaperFloorPoints, &there);
        for (auto it = paper.cbegin(); it != paper.cend(); ++it) {
            if (!hashes(it.value()))
                continue;
            const QString shown = there.value(it.key());
            // Side by side, the suite's hashes run into one word, read into one of the cells.
            const QRectF inside = rects.value(it.key()).adjusted(1, 1, -1, -1);
            const bool run = std::any_of(part.words.begin(), part.words.end(), [&](const printcheck::Word &w) {
                return w.page == 0 && hashes(w.text) && inside.isValid() && w.box.intersects(inside);
            });
            // Written as a text, the value shows whole, shrunk into its cell.
            const QString value = printcheck::squeezed(c.fitted.sheets[s].cell(it.key().first, it.key().second).text);
            if (writtenAsText(c.fitted.sheets[s].cell(it.key().first, it.key().second)) ? shown != value
                                                                                        : !hashes(shown) && !run)
                faults << QStringLiteral("sheet %1 (%2, %3) \"%4\": office \"%5\"")
                              .arg(s + 1)
                              .arg(it.key().first)
                              .arg(it.key().second)
                              .arg(c.fitted.sheets[s].cell(it.key().first, it.key().second).text, shown);
        }
        firstPage += pages;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_ExportCheck::officeShowsEveryValueOnceWidened_data()
{
    samePagesOnEveryRoad_data();
}

// No format hides a value: with every column widened, the office suite prints every number, date
// and code of the table whole, alone in its cell or inside a sentence.
void tst_ExportCheck::officeShowsEveryValueOnceWidened()
{
    QFETCH(int, index);
    if (!m_office)
        QSKIP("the office suite is not installed");
    const Case &c = m_cases[index];
    const printcheck::PdfText widened = printcheck::readWords(m_widened.pdfOf(c.workbook));
    QVERIFY(widened.ok);
    QString shown;
    for (const printcheck::Word &w : widened.words)
        shown += w.text;
    QStringList missing;
    for (int s = 0; s < c.filled.sheets.size(); ++s) {
        const CellSheet &sheet = c.filled.sheets[s];
        for (int r = 1; r <= sheet.rows; ++r) {
            for (int col = 1; col <= sheet.cols; ++col) {
                const Cell &cell = sheet.cell(col, r);
                const int m = sheet.mergeAt(col, r);
                if (cell.text.isEmpty() || cell.contentHidden
                    || (m >= 0 && (sheet.merges[m].c1 != col || sheet.merges[m].r1 != r)))
                    continue;
                for (const QString &token : unbreakable(cell.text)) {
                    if (!shown.contains(token))
                        missing << QStringLiteral("sheet %1 (%2, %3): %4").arg(s + 1).arg(col).arg(r).arg(token);
                }
            }
        }
    }
    QVERIFY2(!shown.contains(QStringLiteral("###")), qPrintable(c.name));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

void tst_ExportCheck::officePrintsNothingUnderTheLeastSize_data()
{
    samePagesOnEveryRoad_data();
}

// The office suite prints the workbook at the sheet's own print scale with nothing under the
// least size our print uses, but a value kept as text, which it shrinks whole into its cell.
void tst_ExportCheck::officePrintsNothingUnderTheLeastSize()
{
    QFETCH(int, index);
    if (!m_office)
        QSKIP("the office suite is not installed");
    const Case &c = m_cases[index];
    const QVector<printcheck::SizedText> sizes = printcheck::readSizes(officePdf(c.workbook));
    QVERIFY(!sizes.isEmpty());
    const QSet<QString> keptAsText = valuesKeptAsText(c.filled);
    QStringList small;
    for (const printcheck::SizedText &t : sizes) {
        // Side by side, the values of several cells may come out as one run.
        const QStringList pieces = t.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool shrunkText = keptAsText.contains(printcheck::squeezed(t.text))
            || (!pieces.isEmpty()
                && std::all_of(pieces.begin(), pieces.end(), [&](const QString &p) { return keptAsText.contains(p); }));
        if (t.points < printcheck::leastOfficePoints(t.text) && !shrunkText)
            small << QStringLiteral("page %1 \"%2\" at %3 pt").arg(t.page + 1).arg(t.text).arg(t.points);
    }
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QLatin1Char('\n'))));
}

void tst_ExportCheck::workbookWritesNothingUnderTheLeastSize_data()
{
    samePagesOnEveryRoad_data();
}

// Every text and value the workbook holds is written at the least size our print uses or larger:
// a reader printing it at the sheet's own scale shows nothing smaller than paper does.
void tst_ExportCheck::workbookWritesNothingUnderTheLeastSize()
{
    QFETCH(int, index);
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!xlrdread::installed(python))
        QSKIP("python3-xlrd is not installed");
    const xlrdread::Run read = xlrdread::run(python, QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            points = book.font_list[book.xf_list[cell.xf_index].font_index].height / 20.0
            if points < float(sys.argv[2]):
                print('%s (%d, %d) "%s" at %g pt' % (sheet.name, c + 1, r + 1, cell.value, points))
)"),
        m_cases[index].workbook, {QString::number(CellPainter::PaperFloorPoints)});
    QVERIFY2(read.ok, read.error.constData());
    QVERIFY2(read.output.isEmpty(), qPrintable(read.output));
}

void tst_ExportCheck::lotNameAtTheFloorWrittenAtIt_data()
{
    QTest::addColumn<int>("filling");
    QTest::newRow("demo lot") << int(Filling::Demo);
    QTest::newRow("with readings, a 14-digit one among them") << int(Filling::Readings);
}

// The demo lot as the program leaves it: its row of signatures fitted down to 6 pt, the lowest
// size the tab gives a filled cell, on a form wider than its page. Exported through 导出 → Excel,
// the name is written at 6 pt or more, and the office suite prints nothing of the lot under the
// least size our print uses; without the families the workbook names, nothing under 5.3 pt (as
// the README says).
void tst_ExportCheck::lotNameAtTheFloorWrittenAtIt()
{
    QFETCH(int, filling);
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!xlrdread::installed(python))
        QSKIP("python3-xlrd is not installed");
    const QString file = QStringLiteral("demo-tpl-01.ydk");
    QByteArray document, config;
    QVERIFY(readTableFile(kTemplates + QLatin1Char('/') + file, document, config));
    const QString folder = m_temp.filePath(QStringLiteral("lot-%1/Edit").arg(filling));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + file;
    QVERIFY(writeTableFile(document, config, path));
    auto source = YDKPrintPreviewDlg::loadTableControl(path, nullptr);
    QVERIFY(source);
    CellControl *control = cellOf(source.get());
    fill(control, config, Filling(filling));
    CellWorkbook book = control->workbook();
    CellSheet &s = book.sheets[0];
    s.cell(6, 25).text = QStringLiteral("韩雪");
    for (int c = 6; c <= 12; ++c)
        s.cell(c, 25).format.fontSize = 6;
    control->setWorkbook(book);
    const QString workbook = m_temp.filePath(QStringLiteral("lot-%1.xls").arg(filling));
    QCOMPARE(YDKPrintExport::exportTable(source.get(), path, workbook, YDKPrintExport::Format::Workbook), 1);

    const xlrdread::Run read = xlrdread::run(python, QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        points = book.font_list[book.xf_list[cell.xf_index].font_index].height / 20.0
        if cell.ctype not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) and (points < 6 or cell.value == sys.argv[2]):
            print('(%d, %d) "%s" at %g pt' % (c + 1, r + 1, cell.value, points))
)"),
        workbook, {QStringLiteral("韩雪")});
    QVERIFY2(read.ok, read.error.constData());
    QVERIFY2(read.output.startsWith(QStringLiteral("(6, 25) \"韩雪\" at ")) && !read.output.contains(QLatin1Char('\n')),
        qPrintable(read.output));

    const QString office = m_temp.filePath(QStringLiteral("lot-office"));
    const officeconversion::Run run = officeconversion::convert(
        m_temp.filePath(QStringLiteral("office-profile")), QStringLiteral("pdf"), office, {workbook});
    if (!run.installed)
        return;
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.said));
    const QString without = m_temp.filePath(QStringLiteral("lot-without-%1").arg(filling));
    QDir().mkpath(without);
    const officeconversion::Run other
        = officeconversion::convert(QDir(without).filePath(QStringLiteral("profile")), QStringLiteral("pdf"),
            QDir(without).filePath(QStringLiteral("pdf")), {workbook}, suiteFonts(QDir(without), book, false));
    QVERIFY2(other.finished && other.exitCode == 0, qPrintable(other.said));
    QStringList small;
    const auto check = [&](const QString &folder, bool named) {
        for (const printcheck::SizedText &t : printcheck::readSizes(
                 QDir(folder).filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".pdf")))) {
            const double least
                = named ? printcheck::leastOfficePoints(t.text) : std::min(5.32, printcheck::leastOfficePoints(t.text));
            if (t.points < least)
                small << QStringLiteral("%1 \"%2\" at %3 pt")
                             .arg(named ? QStringLiteral("with the fonts") : QStringLiteral("without them"), t.text)
                             .arg(t.points);
        }
    };
    check(office, true);
    check(QDir(without).filePath(QStringLiteral("pdf")), false);
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QLatin1Char('\n'))));
}

void tst_ExportCheck::exportAsksAsPrintAsks_data()
{
    samePagesOnEveryRoad_data();
}

// 导出 → PDF names the cells 打印 names, in one question, and asks nothing when nothing is cut.
void tst_ExportCheck::exportAsksAsPrintAsks()
{
    QFETCH(int, index);
    const Case &c = m_cases[index];
    if (c.printQuestion.isEmpty()) {
        QCOMPARE(c.exportBoxes, QStringList());
        return;
    }
    QCOMPARE(c.exportBoxes.size(), 1);
    for (const QString &line : c.printQuestion)
        QVERIFY2(c.exportBoxes.first().contains(line), qPrintable(line));
}

void tst_ExportCheck::screenMarksWhatPaperCuts_data()
{
    samePagesOnEveryRoad_data();
}

// The table in its tab marks exactly the cells its print cuts.
void tst_ExportCheck::screenMarksWhatPaperCuts()
{
    QFETCH(int, index);
    const Case &c = m_cases[index];
    QVERIFY(!c.screenSeen.isEmpty());
    QStringList onlyPaper, onlyScreen;
    for (const QString &key : c.paperCuts) {
        if (c.screenSeen.contains(key) && !c.screenCuts.contains(key))
            onlyPaper << key;
    }
    for (const QString &key : c.screenCuts) {
        if (!c.paperCuts.contains(key))
            onlyScreen << key;
    }
    qInfo("%d text cells on screen, %d of them cut on paper", int(c.screenSeen.size()),
        int(std::count_if(
            c.paperCuts.begin(), c.paperCuts.end(), [&c](const QString &key) { return c.screenSeen.contains(key); })));
    std::sort(onlyPaper.begin(), onlyPaper.end());
    std::sort(onlyScreen.begin(), onlyScreen.end());
    QVERIFY2(onlyPaper.isEmpty() && onlyScreen.isEmpty(),
        qPrintable(QStringLiteral("cut on paper, unmarked on screen: %1; marked on screen, whole on paper: %2")
                       .arg(onlyPaper.join(QLatin1Char(' ')), onlyScreen.join(QLatin1Char(' ')))));
}

void tst_ExportCheck::templatesPrintWithoutQuestion_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : QDir(kTemplates).entryList({QStringLiteral("demo-tpl-*.ydk")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(file)) << file;
}

// A template's own texts, as it comes, fit its cells on paper or break where a line may: its
// print asks nothing the user did not write.
void tst_ExportCheck::templatesPrintWithoutQuestion()
{
    QFETCH(QString, file);
    const QString copy = m_temp.filePath(QStringLiteral("unedited-") + file);
    QFile::remove(copy);
    QVERIFY(QFile::copy(kTemplates + QLatin1Char('/') + file, copy));
    YDKPrintPreviewDlg engine(copy, QString(), nullptr, nullptr);
    QVERIFY(engine.previewControl());
    QCOMPARE(engine.cutCellLines(), QStringList());
}

QTEST_MAIN(tst_ExportCheck)
#include "tst_exportcheck.moc"
