// The printed sheet as a record: every sheet of every demo template, filled with demo values and
// with over-long ones, goes through the print engine to PDF as the program prints it, and the
// words pdftotext finds must lie whole inside their cells, on the pages the form was laid out for.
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

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QString kMark = QStringLiteral(YDK_MARK_PICTURE);

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// A configuration-named cell: its element's name and section, and where it is.
struct NamedCell
{
    QString key, section;
    int col = 0, row = 0, sheet = 0;
};

QVector<NamedCell> namedCells(const QByteArray &config)
{
    QVector<NamedCell> out;
    QXmlStreamReader xml(config);
    QStringList open;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.hasAttribute(QLatin1String("x")) && a.hasAttribute(QLatin1String("y"))) {
            NamedCell n;
            n.key = xml.name().toString();
            n.section = open.value(1);
            n.col = a.value(QLatin1String("y")).toInt();
            n.row = a.value(QLatin1String("x")).toInt();
            n.sheet = a.hasAttribute(QLatin1String("sheet")) ? a.value(QLatin1String("sheet")).toInt() : 0;
            out.append(n);
        }
        open.append(xml.name().toString());
    }
    return out;
}

enum class Filling { Demo, Long };

// What a user or the program writes into a named cell, by what the name says it holds.
QString valueFor(const NamedCell &n, Filling filling)
{
    const QString k = n.key.toLower();
    const bool longer = filling == Filling::Long;
    auto has = [&k](std::initializer_list<const char *> parts) {
        return std::any_of(parts.begin(), parts.end(), [&k](const char *p) { return k.contains(QLatin1String(p)); });
    };
    if (has({"date", "daysoftheweek"}))
        return u("2026年12月13日");
    if (has({"number", "index", "serial", "minimum", "actual", "capacity", "random", "formula", "selection",
            "temperature", "jypnumber"}))
        return QStringLiteral("12");
    if (has({"company", "unit", "fbname", "fxname", "jypname", "site", "location", "address", "area", "type",
            "permit"}))
        return longer ? u("北京市第三建筑工程有限公司城市副中心住宅项目第五项目经理部（联合体牵头单位）")
                      : u("北京城建建设工程有限公司");
    if (has({"manager", "director", "engineer", "inspector", "foreman", "tester", "creator"}))
        return longer ? u("欧阳建国、司马振华（代签）") : u("张建国");
    if (k == QLatin1String("project-name"))
        return longer ? u("城市副中心A区3号住宅楼及地下车库工程（一期）主体结构与装配式构件") : u("演示住宅楼工程");
    if (longer) {
        QString record = u("主控项目全部检查，钢筋的牌号、规格、数量、安装位置和锚固方式符合设计要求及规范规定，"
                           "受力钢筋连接接头质量合格，箍筋、横向钢筋的间距偏差在允许范围内；");
        while (record.size() < 200)
            record += record;
        return record.left(200);
    }
    return u("符合设计及规范要求");
}

struct Totals
{
    int sheets = 0, cells = 0, clipped = 0, outside = 0, overlapping = 0, pageFaults = 0;
    QStringList faults;

    void add(const printcheck::Result &r, bool pagesAsIntended)
    {
        ++sheets;
        cells += r.cells;
        clipped += r.clipped;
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
        const QString where = QStringLiteral("%1 sheet %2").arg(name).arg(s + 1);
        printcheck::Result r = printcheck::checkSheet(printed, s, pdf, 1, 0.5, where);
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

void fill(CellControl *control, const QByteArray &config, Filling filling)
{
    CellWorkbook book = control->workbook();
    for (const NamedCell &n : namedCells(config)) {
        if (n.section == QLatin1String("measured") || n.sheet < 0 || n.sheet >= book.sheets.size())
            continue;
        CellSheet &s = book.sheets[n.sheet];
        if (!s.isCell(n.col, n.row))
            continue;
        Cell &c = s.cell(n.col, n.row);
        if (!c.text.isEmpty() || c.type == 4 || c.picture >= 0)
            continue;
        c.text = valueFor(n, filling);
    }
    control->setWorkbook(book);
}

constexpr int kDpi = 300;

// The first page of a PDF at kDpi.
QImage rendered(const QString &pdf)
{
    QProcess render;
    const QString base = pdf.chopped(4);
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            base});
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
    void clippedFixtureFails();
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
                                        "overlapping marks %5, page counts %6")
                             .arg(totals.sheets)
                             .arg(totals.cells)
                             .arg(totals.clipped)
                             .arg(totals.outside)
                             .arg(totals.overlapping)
                             .arg(totals.pageFaults == 0 ? QStringLiteral("as intended")
                                                         : QStringLiteral("%1 not as intended").arg(totals.pageFaults));
    for (const QString &fault : qAsConst(totals.faults))
        qWarning().noquote() << fault;
    QCOMPARE(totals.clipped, 0);
    QCOMPARE(totals.outside, 0);
    QCOMPARE(totals.overlapping, 0);
    QCOMPARE(totals.pageFaults, 0);
}

// With the text fitting switched off a text taller than its row is cut, and the check says so.
void tst_PrintCheck::clippedFixtureFails()
{
    CellWorkbook book;
    addSheet(book, 0, 3, 2, 600, 60, QStringLiteral("row"));
    CellSheet &s = book.sheets[0];
    s.cell(1, 2).text = u("受力钢筋的牌号、规格和数量应符合国家现行标准的规定和设计要求，检查产品合格证及复验报告");
    s.cell(1, 2).format.textStyle = 2;
    s.cell(1, 2).format.fontSize = 12;
    for (bool fit : {false, true}) {
        const QString path = m_temp.path() + QStringLiteral("/clipped-%1.pdf").arg(fit);
        {
            QPdfWriter writer(path);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            QPainter p(&writer);
            const CellPaginator pages(book, 0);
            CellPageRenderer renderer(book, pages);
            renderer.setFitTexts(fit);
            renderer.paint(p, 0, QDateTime());
        }
        const printcheck::Result r = printcheck::checkSheet(book, 0, printcheck::readWords(path), 1);
        QVERIFY2(r.pages == 1, qPrintable(r.faults.join(QLatin1Char('\n'))));
        if (fit)
            QVERIFY2(r.clipped == 0 && r.outside == 0, qPrintable(r.faults.join(QLatin1Char('\n'))));
        else
            QVERIFY2(r.clipped + r.outside > 0, "a text cut at its row's edge passed the check");
    }
}

// The failing-value mark of a measured cell is drawn where marks go (centred, at its own
// size), and its lines do not run through the value's digits.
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

    // Red ink around the value, none on it.
    const QImage page = rendered(path);
    QVERIFY(!page.isNull());
    auto red = [](const QColor &ink) { return ink.red() > 150 && ink.green() < 120 && ink.blue() < 120; };
    QCOMPARE(inkIn(page, value->box.adjusted(0.3, 0.3, -0.3, -0.3), red), 0);
    QVERIFY(inkIn(page, value->box.adjusted(-12, -6, 12, 6), red) > 0);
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
