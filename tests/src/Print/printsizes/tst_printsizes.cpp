// The sizes a record prints at: every demo form opened as the program opens it (its filling
// cells written and fitted by the tab, the lot's measured values drawn) and printed through the
// engine to PDF. A form wider than its paper shrinks its columns onto the page, not its texts:
// most of its text prints at its own size, as the form sets it; only a text its cell cannot hold
// prints smaller. The sizes come back from the PDF; each form's are logged.
#include "../PrintCheck.h"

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
    void textsPrintAtTheirOwnSize_data();
    void textsPrintAtTheirOwnSize();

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

void tst_PrintSizes::textsPrintAtTheirOwnSize_data()
{
    QTest::addColumn<QString>("templ");
    for (int k = 1; k <= 9; ++k) {
        const QString id = QStringLiteral("demo-tpl-%1").arg(k, 2, 10, QLatin1Char('0'));
        QTest::newRow(qPrintable(id)) << id;
    }
}

void tst_PrintSizes::textsPrintAtTheirOwnSize()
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
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QVERIFY(!pdfs.isEmpty());
    const QString keep = qEnvironmentVariable("YDK_PRINTSIZES_KEEP");
    QMap<double, int> histogram;
    for (const QString &pdf : pdfs) {
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::copy(QDir(pdfFolder).filePath(pdf), keep + QLatin1Char('/') + templ + QLatin1Char('-') + pdf);
        }
        for (const printcheck::SizedText &t : printcheck::readSizes(QDir(pdfFolder).filePath(pdf)))
            histogram[std::round(t.points * 100) / 100] += printcheck::squeezed(t.text).size();
    }
    QStringList out;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it)
        out << QStringLiteral("%1pt:%2").arg(it.key()).arg(it.value());
    qInfo().noquote() << templ << out.join(QLatin1Char(' '));
    auto most = [](const QMap<double, int> &sizes) {
        auto best = sizes.cbegin();
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
            best = it.value() > best.value() ? it : best;
        return best == sizes.cend() ? 0.0 : best.key();
    };
    // pdftohtml reports sizes to a third of a point.
    QVERIFY2(qAbs(most(histogram) - most(own)) < 0.34,
        qPrintable(QStringLiteral("most text prints at %1 pt, the form sets it at %2 pt")
                       .arg(most(histogram))
                       .arg(most(own))));
    container.reset();
}

QTEST_MAIN(tst_PrintSizes)
#include "tst_printsizes.moc"
