// The sizes a record prints at: every demo form opened as the program opens it (its filling
// cells written and fitted by the tab, the lot's measured values drawn) and printed through the
// engine to PDF. A form whose columns, once widened for their texts, are much wider than its
// paper prints its fonts shrunk by the width factor plus 0.08; any other form prints most of its
// text at its own size. A text its cell then cannot hold prints smaller, never under the least
// size. The sizes come back from the PDF; each form's are logged.
#include "../PrintCheck.h"
#include "../PrintFixture.h"

#include "ContainerFixture.h"
#include "TemplateCopy.h"

#include "YDKConstants.h"
#include "YDKExcelWidgetOwner.h"
#include "YDKMessageBox.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKProjectData.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QMap>
#include <QtTest>

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

class FakePage : public QWidget, public YDKExcelWidgetOwner
{
public:
    QString templateNameOfTable(const QString &tableId) const override { return tableId; }
    QString nodeNameById(const QString &id) const override { return QStringLiteral("表") + id; }
    void recordButtonEnable(const QVariantList &) override { }
};

} // namespace

class tst_PrintSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formsPrintAtTheirFittedSize_data();
    void formsPrintAtTheirFittedSize();
    void wideSheetShrinksItsFonts_data();
    void wideSheetShrinksItsFonts();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
};

void tst_PrintSizes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_project = makeOfflineProject(m_dir.path());
    YDKProjectDetails details;
    details.projectName = QStringLiteral("演示住宅楼工程");
    details.constructionCompany = QStringList {QStringLiteral("北京城建建设工程有限公司")};
    details.supervisorCompany = QStringList {QStringLiteral("北京建工监理有限公司")};
    m_project->projectData()->setProjectDetails(details);
}

void tst_PrintSizes::formsPrintAtTheirFittedSize_data()
{
    QTest::addColumn<QString>("templ");
    for (int k = 1; k <= 9; ++k) {
        const QString id = QStringLiteral("demo-tpl-%1").arg(k, 2, 10, QLatin1Char('0'));
        QTest::newRow(qPrintable(id)) << id;
    }
}

void tst_PrintSizes::formsPrintAtTheirFittedSize()
{
    QFETCH(QString, templ);
    // Boxes are answered unseen: a print's question on cut cells with 确定, and the message of the
    // container's closing upload, which fails without a service (also when a check below ends the
    // test early).
    YDKMessageBoxScript boxes({1024, 1024, 1024});
    FakePage page;
    auto container = std::make_unique<YDKExcelWidget>(m_project.get(), &page);
    const QString path = writeTemplateCopy(kTemplates + QLatin1Char('/') + templ + kTableFileExtension,
        m_project->editPath() + templ + kTableFileExtension);
    QVERIFY(!path.isEmpty());
    QCOMPARE(container->openTable(path, QStringLiteral("表") + templ), 1);
    // The size most of the form's text is set in, by characters.
    QMap<double, int> own;
    {
        const CellWorkbook &book = cellOf(container->getCurrentOcx())->workbook();
        for (const CellSheet &sheet : book.sheets) {
            for (int r = 1; r <= sheet.rows; ++r) {
                for (int c = 1; c <= sheet.cols; ++c) {
                    const Cell &cell = sheet.cell(c, r);
                    if (!cell.printHide && cell.type != 4)
                        own[cell.format.fontSize > 0 ? cell.format.fontSize : book.defaultFontSize]
                            += printcheck::squeezed(cell.text).size();
                }
            }
        }
    }
    const QString pdfFolder = m_dir.path() + QStringLiteral("/pdf-") + templ;
    CellControl::setPrintPdfFolder(pdfFolder);
    {
        YDKPrintPreviewDlg engine(path, QString(), container->getCurrentOcx(), nullptr);
        engine.doPrint(false);
    }
    CellControl::setPrintPdfFolder(QString());
    // What the fonts are multiplied by: the printable width over the columns' width once they are
    // widened for their texts (the table as the print saved it); only below 0.92 does a factor
    // shrink the fonts.
    double shrink = 1;
    {
        std::unique_ptr<QAxWidget> page = YDKPrintPreviewDlg::loadTableControl(path, nullptr);
        QVERIFY(page);
        page->dynamicCall("SetCurSheet(int)", 0);
        YDKPrintPreviewDlg alone(QString(), QString(), nullptr, nullptr);
        alone.widenColumnsForText(page.get(), 0);
        long long columns = 0;
        for (int c = 1; c <= page->dynamicCall("GetCols(int)", 0).toInt(); ++c)
            columns += page->dynamicCall("GetColWidth(int, int, int)", 0, c, 0).toInt();
        const int paper = page->dynamicCall("PrintGetOrient()").toInt() == 0 ? 2090 : 2960;
        const double factor = double(paper - page->dynamicCall("PrintGetMargin(int)", 0).toInt()
                                  - page->dynamicCall("PrintGetMargin(int)", 2).toInt())
            / double(columns);
        if (factor + 0.08 < 0.99999)
            shrink = factor + 0.08;
    }
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QVERIFY(!pdfs.isEmpty());
    const QString keep = qEnvironmentVariable("YDK_PRINTSIZES_KEEP");
    QMap<double, int> histogram;
    for (const QString &pdf : pdfs) {
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::copy(QDir(pdfFolder).filePath(pdf), keep + QLatin1Char('/') + templ + QLatin1Char('-') + pdf);
        }
        for (const printcheck::SizedRun &run : printcheck::readFineSizes(QDir(pdfFolder).filePath(pdf)))
            histogram[std::round(run.points * 100) / 100] += run.glyphs;
    }
    QStringList out;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        out << QStringLiteral("%1pt:%2").arg(it.key()).arg(it.value());
    qInfo().noquote() << templ << "fonts x" << shrink << out.join(QLatin1Char(' '));
    auto most = [](const QMap<double, int> &sizes) {
        auto best = sizes.cbegin();
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            best = it.value() > best.value() ? it : best;
        return best == sizes.cend() ? 0.0 : best.key();
    };
    // Paper draws a font at a whole number of tenths of a millimetre (0.28 pt). Read to the
    // hundredth of a point, the font step is told from none: form 08 prints at 10.21 pt with it,
    // at 10.49 pt without.
    const double expected = std::round(most(own) * shrink * 254.0 / 72.0) * 72.0 / 254.0;
    QVERIFY2(qAbs(most(histogram) - expected) < 0.03,
        qPrintable(QStringLiteral("most text prints at %1 pt, the form sets it at %2 pt, times %3: %4 pt")
                       .arg(most(histogram))
                       .arg(most(own))
                       .arg(shrink)
                       .arg(expected)));
    QVERIFY(!histogram.isEmpty());
    QVERIFY2(histogram.firstKey() > CellPainter::PaperFloorPoints - 0.01, qPrintable(out.join(QLatin1Char(' '))));
    container.reset();
}

void tst_PrintSizes::wideSheetShrinksItsFonts_data()
{
    QTest::addColumn<double>("wider"); // the columns' width over the printable width
    QTest::addColumn<double>("points"); // the size the texts print at
    // 1 / 1.2 + 0.08 = 0.913: 12 pt print at 10.96 pt.
    QTest::newRow("20 % wider than its page") << 1.2 << 12 * (1 / 1.2 + 0.08);
    // 1 / 1.05 + 0.08 is above 1: the fonts keep their size.
    QTest::newRow("5 % wider than its page") << 1.05 << 12.0;
}

// A sheet of short texts much wider than its page prints every text at its size times the width
// factor plus 0.08, as the columns shrink by the factor; one only a little wider keeps its sizes.
void tst_PrintSizes::wideSheetShrinksItsFonts()
{
    QFETCH(double, wider);
    QFETCH(double, points);
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(6, 8);
    const int printable = 2090 - book.print.margins[0] - book.print.margins[2];
    for (int c = 1; c <= s.cols; ++c)
        s.colWidths[c] = int(printable * wider / s.cols);
    for (int r = 1; r <= s.rows; ++r) {
        s.rowHeights[r] = 100;
        for (int c = 1; c <= s.cols; ++c) {
            s.cell(c, r).text = QStringLiteral("甲%1").arg(r * 10 + c);
            s.cell(c, r).format.fontSize = 12;
        }
    }
    printfixture::Table table(book);
    QVERIFY(table.written());
    const QString pdfFolder = m_dir.path() + QStringLiteral("/wide-") + QString::number(wider);
    CellControl::setPrintPdfFolder(pdfFolder);
    {
        YDKPrintPreviewDlg engine(table.path(), QString(), table.source(), nullptr);
        engine.doPrint(false);
    }
    CellControl::setPrintPdfFolder(QString());
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QCOMPARE(pdfs.size(), 1);
    const QVector<printcheck::SizedText> texts = printcheck::readSizes(QDir(pdfFolder).filePath(pdfs.first()));
    QVERIFY(texts.size() >= s.rows * s.cols);
    for (const printcheck::SizedText &t : texts)
        QVERIFY2(qAbs(t.points - points) < 0.34,
            qPrintable(QStringLiteral("%1 prints at %2 pt, not %3 pt").arg(t.text).arg(t.points).arg(points)));
}

QTEST_MAIN(tst_PrintSizes)
#include "tst_printsizes.moc"
