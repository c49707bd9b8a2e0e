// The printed sheet as a record: every sheet of every demo template, filled with demo values and
// with over-long ones, goes through the print engine to PDF as the program prints it, and the
// words pdftotext finds must lie whole inside their cells, on the pages the form was laid out for.
#include "../DemoFill.h"
#include "../PrintCheck.h"
#include "../PrintFixture.h"

#include "CellPageRenderer.h"
#include "FontSubstitutions.h"
#include "YDKPrintPreviewDlg.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QPdfWriter>
#include <QtTest>

using namespace printfixture;
using namespace demofill;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QString kMark = QStringLiteral(YDK_MARK_PICTURE);

struct Totals
{
    int sheets = 0, cells = 0, clipped = 0, outside = 0, overlapping = 0, pageFaults = 0;
    int cut = 0, reported = 0, small = 0, split = 0;
    double smallest = 0;
    QStringList faults;

    void add(const printcheck::Result &r, bool pagesAsIntended)
    {
        ++sheets;
        cells += r.cells;
        clipped += r.clipped;
        cut += r.cut;
        reported += r.reported;
        small += r.small;
        split += r.split;
        if (r.smallest > 0 && (smallest == 0 || r.smallest < smallest))
            smallest = r.smallest;
        outside += r.outside;
        overlapping += r.overlapping;
        pageFaults += !pagesAsIntended;
        faults += r.faults;
    }
};

// Whether the sheet's form fits the printable area of its paper at its own size.
bool fitsPaper(const CellWorkbook &book, int sheet)
{
    const CellSheet &s = book.sheets[sheet];
    const CellPaginator pages(book, sheet);
    double width = 0, height = 0;
    for (int c = 1; c <= s.cols; ++c)
        width += s.colWidths[c];
    for (int r = 1; r <= s.rows; ++r)
        height += s.rowHeights[r];
    return width <= pages.printable().width() && height <= pages.printable().height();
}

// Prints every sheet of the table file at path through the print engine, after edit has filled
// the source control, and checks each printed sheet.
void printAndCheck(const QString &path, const QString &pdfFolder, const std::function<void(CellControl *)> &edit,
    const QString &name, Totals &totals)
{
    QDir(pdfFolder).removeRecursively();
    QDir().mkpath(pdfFolder);
    auto source = YDKPrintPreviewDlg::loadTableControl(path, nullptr);
    QVERIFY(source);
    CellControl *cell = cellOf(source.get());
    edit(cell);
    // The tab's view shows the page breaks of the sheet as it is laid out, before any fitting.
    const CellWorkbook shown = cell->workbook();
    YDKPrintPreviewDlg engine(path, QString(), source.get(), nullptr);
    QVERIFY(engine.previewControl());
    const CellWorkbook printed = cellOf(engine.previewControl())->workbook();
    engine.doPrint(false);
    const QStringList files = QDir(pdfFolder).entryList({QStringLiteral("print-*.pdf")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), printed.sheets.size());
    // Renders to look at: the printed PDFs are kept in the folder this names.
    const QString keep = qEnvironmentVariable("YDK_PRINTCHECK_KEEP");
    for (int s = 0; s < printed.sheets.size(); ++s) {
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::copy(pdfFolder + QLatin1Char('/') + files[s],
                keep + QLatin1Char('/') + QString(name).replace(QLatin1Char(' '), QLatin1Char('-'))
                    + QStringLiteral("-%1.pdf").arg(s + 1));
        }
        const printcheck::PdfText pdf = printcheck::readWords(pdfFolder + QLatin1Char('/') + files[s]);
        QVERIFY2(pdf.ok, qPrintable(files[s]));
        const QVector<printcheck::SizedText> sizes = printcheck::readSizes(pdfFolder + QLatin1Char('/') + files[s]);
        QVERIFY2(!sizes.isEmpty(), qPrintable(files[s]));
        const QString where = QStringLiteral("%1 sheet %2").arg(name).arg(s + 1);
        printcheck::Result r = printcheck::checkSheet(printed, s, pdf, 1, 0.5, where, &sizes);
        // The view's page-break lines come from the sheet as shown: where the form fits its
        // paper as laid out they must show the one page that prints. A form wider than its
        // paper is fitted onto it by the engine, which the view cannot foresee.
        const int viewPages = CellPaginator(shown, s).pageCount();
        const bool viewAgrees = viewPages == pdf.pages || !fitsPaper(shown, s);
        if (!viewAgrees)
            r.faults
                << QStringLiteral("%1: the view shows %2 pages, %3 print").arg(where).arg(viewPages).arg(pdf.pages);
        totals.add(r, pdf.pages == 1 && viewAgrees);
    }
}

constexpr int kDpi = 300;

// The first page of a PDF at kDpi, or width pixels wide.
QImage rendered(const QString &pdf, int width = 0)
{
    QProcess render;
    const QString base = pdf.chopped(4);
    const QStringList size = width > 0 ? QStringList {QStringLiteral("-scale-to-x"), QString::number(width),
                                 QStringLiteral("-scale-to-y"), QStringLiteral("-1")}
                                       : QStringList {QStringLiteral("-r"), QString::number(kDpi)};
    render.start(QStringLiteral("pdftoppm"),
        size + QStringList {QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return QImage();
    return QImage(base + QStringLiteral(".png"));
}

// How many pixels inside a box given in points have the ink the test looks for.
int inkIn(const QImage &page, const QRectF &points, const std::function<bool(const QColor &)> &ink)
{
    const QRect px = QRectF(points.topLeft() * kDpi / 72.0, points.size() * kDpi / 72.0).toAlignedRect();
    int n = 0;
    for (int y = std::max(0, px.top()); y <= std::min(page.height() - 1, px.bottom()); ++y) {
        for (int x = std::max(0, px.left()); x <= std::min(page.width() - 1, px.right()); ++x)
            n += ink(page.pixelColor(x, y));
    }
    return n;
}

void printPage(const CellWorkbook &book, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    const CellPaginator pages(book, 0);
    CellPageRenderer(book, pages).paint(p, 0, QDateTime());
}

} // namespace

class tst_PrintCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoLibrary_data();
    void demoLibrary();
    void overLongTexts_data();
    void overLongTexts();
    void wordsStayWhole_data();
    void wordsStayWhole();
    void codeWiderThanItsCell();
    void boldTextOnce();
    void markLeavesValueReadable();
    void stampLeavesValuesVisible();

private:
    QTemporaryDir m_temp;
};

void tst_PrintCheck::initTestCase()
{
    QVERIFY(m_temp.isValid());
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext (poppler-utils) is needed");
}

void tst_PrintCheck::cleanupTestCase()
{
    CellControl::setPrintPdfFolder(QString());
}

void tst_PrintCheck::demoLibrary_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<int>("margin"); // tenths of a millimetre on every side; 0 keeps the template's

    QTest::newRow("as laid out") << -1 << 0;
    QTest::newRow("landscape") << 1 << 0;
    QTest::newRow("30 mm margins") << -1 << 300;
}

void tst_PrintCheck::demoLibrary()
{
    QFETCH(int, orient);
    QFETCH(int, margin);
    const QStringList templates
        = QDir(kTemplates).entryList({QStringLiteral("demo-tpl-*.ydk")}, QDir::Files, QDir::Name);
    QVERIFY(!templates.isEmpty());
    Totals totals;
    const QString folder = m_temp.path() + QStringLiteral("/pdf");
    CellControl::setPrintPdfFolder(folder);
    for (const QString &file : templates) {
        QByteArray document, config;
        QVERIFY(readTableFile(kTemplates + QLatin1Char('/') + file, document, config));
        for (Filling filling : {Filling::Demo, Filling::Long}) {
            QDir(m_temp.path()).mkpath(QStringLiteral("Edit"));
            const QString path = m_temp.path() + QStringLiteral("/Edit/") + file;
            QVERIFY(writeTableFile(document, config, path));
            const QString name
                = file + (filling == Filling::Demo ? QStringLiteral(" (demo)") : QStringLiteral(" (long)"));
            printAndCheck(
                path, folder,
                [&](CellControl *control) {
                    fill(control, config, filling);
                    CellWorkbook book = control->workbook();
                    if (orient >= 0)
                        book.print.orient = orient;
                    if (margin > 0)
                        std::fill(book.print.margins, book.print.margins + 4, margin);
                    control->setWorkbook(book);
                },
                name, totals);
            if (QTest::currentTestFailed())
                return;
        }
    }
    qInfo().noquote() << QStringLiteral("print check: %1 sheets, %2 cells checked, clipped %3, outside %4, "
                                        "overlapping marks %5, page counts %6, smallest %7 pt, cut cells %8 "
                                        "(reported %9), broken words %10")
                             .arg(totals.sheets)
                             .arg(totals.cells)
                             .arg(totals.clipped)
                             .arg(totals.outside)
                             .arg(totals.overlapping)
                             .arg(totals.pageFaults == 0 ? QStringLiteral("as intended")
                                                         : QStringLiteral("%1 not as intended").arg(totals.pageFaults))
                             .arg(totals.smallest, 0, 'f', 1)
                             .arg(totals.cut)
                             .arg(totals.reported)
                             .arg(totals.split);
    for (const QString &fault : qAsConst(totals.faults))
        qWarning().noquote() << fault;
    QCOMPARE(totals.small, 0);
    QCOMPARE(totals.split, 0);
    QCOMPARE(totals.cut, totals.reported);
    QCOMPARE(totals.clipped, 0);
    QCOMPARE(totals.outside, 0);
    QCOMPARE(totals.overlapping, 0);
    QCOMPARE(totals.pageFaults, 0);
}

void tst_PrintCheck::overLongTexts_data()
{
    QTest::addColumn<bool>("fit");
    QTest::addColumn<double>("floor");
    QTest::addColumn<bool>("passes");

    QTest::newRow("printed: 6 pt at least, the rest cut and reported") << true << 6.0 << true;
    QTest::newRow("floor switched off: too small to read") << true << 1.0 << false;
    QTest::newRow("fitting switched off: cut unreported") << false << 6.0 << false;
}

// A fixture of texts far too long for their rows: as printed, nothing is under 6 pt and what
// does not fit is cut at its cell's edge and reported before the print. With the floor or the
// fitting switched off the check fails.
void tst_PrintCheck::overLongTexts()
{
    QFETCH(bool, fit);
    QFETCH(double, floor);
    QFETCH(bool, passes);
    CellWorkbook book;
    addSheet(book, 0, 3, 3, 600, 60, QStringLiteral("row"));
    CellSheet &s = book.sheets[0];
    QString record = u("受力钢筋的牌号、规格和数量应符合国家现行标准的规定和设计要求，检查产品合格证及复验报告；");
    s.cell(1, 2).text = record;
    s.cell(1, 2).format.textStyle = 2;
    s.cell(1, 2).format.fontSize = 12;
    s.cell(1, 3).text = record + record + record + record + record + record;
    s.cell(1, 3).format.textStyle = 2;
    s.cell(1, 3).format.fontSize = 12;
    const QString path = m_temp.path() + QStringLiteral("/over-long.pdf");
    {
        QPdfWriter writer(path);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        const CellPaginator pages(book, 0);
        CellPageRenderer renderer(book, pages);
        renderer.setFitTexts(fit);
        renderer.setTextFloor(floor);
        renderer.paint(p, 0, QDateTime());
    }
    const QVector<printcheck::SizedText> sizes = printcheck::readSizes(path);
    QVERIFY(!sizes.isEmpty());
    const printcheck::Result r
        = printcheck::checkSheet(book, 0, printcheck::readWords(path), 1, 0.5, QString(), &sizes);
    QVERIFY2(r.pages == 1, qPrintable(r.faults.join(QLatin1Char('\n'))));
    const bool passed = r.clipped == 0 && r.outside == 0 && r.small == 0 && r.cut == r.reported;
    QVERIFY2(passed == passes, qPrintable(r.faults.join(QLatin1Char('\n'))));
    if (passes) {
        QVERIFY(r.smallest >= 5.66);
        QCOMPARE(r.reported, 1); // the six-fold text; the single one fits at 6 pt or above
    }
}

void tst_PrintCheck::wordsStayWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colTenths");
    QTest::addColumn<bool>("wrapped"); // the cell's own wrapping style

    // Each cell is too narrow for its text at 12 pt but wide enough at the least printed size.
    QTest::newRow("measured value") << QStringLiteral("198.5") << 100 << true;
    QTest::newRow("value with trailing zero") << QStringLiteral("12.30") << 100 << true;
    QTest::newRow("date") << u("2026年12月14日") << 200 << true;
    QTest::newRow("date in a sentence") << u("于2026年12月14日进行隐蔽验收，符合设计要求") << 220 << true;
    QTest::newRow("code") << QStringLiteral("BG-2026-12-0001") << 220 << true;
    QTest::newRow("Latin words") << QStringLiteral("Reinforcement inspection passed") << 160 << true;
    QTest::newRow("percentage with its sign") << QStringLiteral("87.5 %") << 100 << true;
    QTest::newRow("one line of its own style") << QStringLiteral("87.5 %") << 100 << false;
    QTest::newRow("number and unit in text") << u("钢筋间距偏差12mm，保护层厚度25mm，合格率87.5%") << 300 << true;
}

// Texts in cells too narrow for them at their own size print smaller, and where they wrap they
// break between words: a number, a date, a code or a Latin word is on one line.
void tst_PrintCheck::wordsStayWhole()
{
    QFETCH(QString, text);
    QFETCH(int, colTenths);
    QFETCH(bool, wrapped);
    CellWorkbook book;
    addSheet(book, 0, 3, 3, colTenths, 100, QStringLiteral("row"));
    Cell &c = book.sheets[0].cell(2, 2);
    c.text = text;
    c.format.fontSize = 12;
    c.format.textStyle = wrapped ? 2 : 0;
    const QString path = m_temp.path() + QStringLiteral("/words.pdf");
    printPage(book, path);
    const printcheck::Result r = printcheck::checkSheet(book, 0, printcheck::readWords(path), 1);
    QVERIFY2(r.split == 0 && r.clipped == 0 && r.cut == r.reported, qPrintable(r.faults.join(QLatin1Char('\n'))));
    QCOMPARE(r.reported, 0);
}

// A code wider than its cell even at the least printed size is cut at the cell's edge, not
// carried over to the next line, however much room the cell has below: the print reports the
// cell, and paper holds the text's beginning only.
void tst_PrintCheck::codeWiderThanItsCell()
{
    CellWorkbook book;
    addSheet(book, 0, 3, 3, 150, 400, QStringLiteral("row"));
    Cell &c = book.sheets[0].cell(2, 2);
    c.text = u("BJ-HNT-2026-000120-复检-同条件");
    c.format.fontSize = 12;
    c.format.textStyle = 2;
    const QString path = m_temp.path() + QStringLiteral("/code.pdf");
    printPage(book, path);
    const printcheck::Result r = printcheck::checkSheet(book, 0, printcheck::readWords(path), 1);
    QVERIFY2(r.faults.isEmpty(), qPrintable(r.faults.join(QLatin1Char('\n'))));
    QCOMPARE(r.reported, 1);
    QCOMPARE(r.cut, 1);
}

// A bold text is in the PDF's text layer once, so search and copy find it once.
void tst_PrintCheck::boldTextOnce()
{
    CellWorkbook book;
    addSheet(book, 0, 3, 3, 600, 100, QStringLiteral("row"));
    book.print.para[0] = 0; // no cell lines: only the texts' ink counts
    Cell &c = book.sheets[0].cell(1, 2);
    c.text = u("施工单位检查结果");
    c.format.fontStyle = 2;
    c.format.fontSize = 12;
    book.sheets[0].cell(1, 3).text = QStringLiteral("Bold Latin");
    book.sheets[0].cell(1, 3).format.fontStyle = 2;
    const QString path = m_temp.path() + QStringLiteral("/bold.pdf");
    printPage(book, path);
    const QString text
        = QString::fromUtf8(printcheck::toolOutput(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
    QCOMPARE(text.count(u("施工单位检查结果")), 1);
    QCOMPARE(text.count(QStringLiteral("Bold Latin")), 1);
    // Still bold: thicker strokes than the same text in its regular weight.
    const QImage bold = rendered(path);
    // The preview's picture shows the paper's bold, not a heavier one of its own: at a preview's
    // size the rasteriser's made-up bold fills the strokes' gaps.
    constexpr int PreviewWidth = 794; // A4 at 96 DPI
    const QImage preview = CellPrinting::pageImage(book, 0, 0, PreviewWidth, QDateTime());
    const QImage paperAtPreview = rendered(path, PreviewWidth);
    const auto darkPixels = [](const QImage &page) {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                n += page.pixelColor(x, y).lightness() < 128;
        return n;
    };
    const double previewToPaper = double(darkPixels(preview)) / darkPixels(paperAtPreview);
    QVERIFY2(previewToPaper > 0.8 && previewToPaper < 1.25, qPrintable(QString::number(previewToPaper)));
    c.format.fontStyle = 0;
    book.sheets[0].cell(1, 3).format.fontStyle = 0;
    printPage(book, path);
    const QImage regular = rendered(path);
    auto dark = [](const QColor &ink) { return ink.lightness() < 128; };
    const QRectF row(0, 0, 595, 842);
    QVERIFY(inkIn(bold, row, dark) > inkIn(regular, row, dark) * 1.15);
}

// The failing-value mark of a measured cell is drawn where marks go (centred, at its own
// size), under the value, whose digits print over it.
void tst_PrintCheck::markLeavesValueReadable()
{
    QFile mark(kMark);
    QVERIFY(mark.open(QIODevice::ReadOnly));
    CellWorkbook book;
    addSheet(book, 0, 3, 3, 120, 69, QStringLiteral("row"));
    book.print.para[1] = 0; // in colour: the mark is red
    book.pictures.append({mark.readAll(), "gif"});
    Cell &c = book.sheets[0].cell(2, 2);
    c.text = QStringLiteral("5.83");
    c.format.fontSize = 10;
    c.picture = 0;
    c.pictureHAlign = 2;
    c.pictureVAlign = 2;
    const QString path = m_temp.path() + QStringLiteral("/mark.pdf");
    printPage(book, path);
    const printcheck::PdfText pdf = printcheck::readWords(path);
    const printcheck::Result r = printcheck::checkSheet(book, 0, pdf, 1);
    QVERIFY2(r.clipped == 0 && r.outside == 0 && r.overlapping == 0, qPrintable(r.faults.join(QLatin1Char('\n'))));
    const auto value = std::find_if(
        pdf.words.begin(), pdf.words.end(), [](const printcheck::Word &w) { return w.text == QLatin1String("5.83"); });
    QVERIFY(value != pdf.words.end());

    // The mark's red around the value, and the value's digits in black over it, as the screen
    // shows them (tst_printstrikes holds every stroke of the digits).
    const QImage page = rendered(path);
    QVERIFY(!page.isNull());
    auto red = [](const QColor &ink) { return ink.red() > 150 && ink.green() < 120 && ink.blue() < 120; };
    auto black = [](const QColor &ink) { return ink.red() < 100 && ink.green() < 100 && ink.blue() < 100; };
    QVERIFY(inkIn(page, value->box.adjusted(-12, -6, 12, 6), red) > 0);
    QVERIFY(inkIn(page, value->box, black) > 20);
}

// A stamp scanned without transparency lays down its ink only: the values under it stay
// visible on paper.
void tst_PrintCheck::stampLeavesValuesVisible()
{
    QImage stamp(120, 60, QImage::Format_RGB32);
    stamp.fill(Qt::white);
    for (int x = 0; x < stamp.width(); ++x) {
        stamp.setPixelColor(x, 0, Qt::red);
        stamp.setPixelColor(x, stamp.height() - 1, Qt::red);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    stamp.save(&buffer, "PNG");
    CellWorkbook book;
    addSheet(book, 0, 3, 3, 300, 69, QStringLiteral("row"));
    book.print.para[1] = 0;
    book.pictures.append({bytes, "png"});
    CellFloatImage f;
    f.name = QStringLiteral("stamp");
    f.picture = 0;
    f.anchorCol = 1;
    f.anchorRow = 1;
    f.width = stamp.width();
    f.height = stamp.height();
    book.sheets[0].floats.append(f);
    const QString path = m_temp.path() + QStringLiteral("/stamp.pdf");
    printPage(book, path);
    const printcheck::PdfText pdf = printcheck::readWords(path);
    const auto value = std::find_if(
        pdf.words.begin(), pdf.words.end(), [](const printcheck::Word &w) { return w.text == QLatin1String("2"); });
    QVERIFY(value != pdf.words.end());
    const QImage page = rendered(path);
    QVERIFY(!page.isNull());
    auto dark = [](const QColor &ink) { return ink.lightness() < 100; };
    QVERIFY(inkIn(page, value->box, dark) > 0);
}

QTEST_MAIN(tst_PrintCheck)
#include "tst_printcheck.moc"
