// The figures README's "Printing" gives of the demo lot, measured: the lot as a fresh run folder
// holds it (the library's template filled as the program fills it, its signatures' row fitted to
// 6 pt in its tab, 韩雪 as the 专业监理工程师), and again with its 88 readings filled in, a
// 14-digit one among them. Paper's sizes are read from the PDF our print writes (to the hundredth
// of a point), the workbook's from the file 导出 → Excel writes, the office suite's from its print
// of that workbook (to a third of a point). Each figure README states is compared with what was
// measured, so README and the print cannot drift apart unnoticed.
#include "../DemoFill.h"
#include "../PrintCheck.h"
#include "../ShownTemplate.h"
#include "OfficeConversion.h"
#include "XlrdRead.h"

#include "CellPrintLayout.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKPrintExport.h"
#include "YDKPrintPaperFit.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKProjectData.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace demofill;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);
const QString kReadme = QStringLiteral(YDK_README);
const QString kName = QStringLiteral("韩雪");
const QString kPython = QStringLiteral("/usr/bin/python3");

// What paper, the workbook and the office suite's print of it give of one filling of the lot.
struct Figures
{
    double paperTitle = 0, paperNumbersLeast = 0, paperNumbersMost = 0;
    int paperHashes = 0; // cells paper prints as "###"
    double writtenName = 0, officeName = 0, officeTitle = 0, officeOthersLeast = 0, officeOthersMost = 0;
    QString error;
};

bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

void widen(double &least, double &most, double points)
{
    least = least == 0 ? points : std::min(least, points);
    most = std::max(most, points);
}

} // namespace

class tst_PrintFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readmeFiguresAsPrinted();

private:
    Figures measure(Filling filling);

    QTemporaryDir m_dir;
    std::unique_ptr<YDKProject> m_project;
    std::unique_ptr<showntemplate::Page> m_page;
    std::unique_ptr<YDKExcelWidget> m_container;
};

void tst_PrintFigures::initTestCase()
{
    QVERIFY(m_dir.isValid());
    platform::registerFontSubstitutions();
    YDKPrintPaperFit::install();
    m_project = makeOfflineProject(m_dir.path());
    // The demo project of a fresh run folder, as the local service double hands it out.
    YDKProjectDetails details;
    details.projectName = QStringLiteral("示范科研楼工程");
    details.constructionCompany = QStringList {QStringLiteral("北京示范建工集团有限公司")};
    m_project->projectData()->setProjectDetails(details);
}

Figures tst_PrintFigures::measure(Filling filling)
{
    Figures out;
    const QString name = filling == Filling::Demo ? QStringLiteral("demo") : QStringLiteral("readings");
    // The lot as the program opens it from the library, its signatures' row fitted to 6 pt in
    // its tab with the name in it, and its readings filled in.
    QString path;
    showntemplate::open(m_project.get(), kTemplates, QStringLiteral("demo-tpl-01"), m_page, m_container, path);
    if (QTest::currentTestFailed()) {
        out.error = QStringLiteral("the lot did not open");
        return out;
    }
    QAxWidget *tab = m_container->getCurrentOcx();
    auto *control = static_cast<CellControl *>(tab->controlObject());
    QByteArray document, config;
    readTableFile(path, document, config);
    CellWorkbook book = control->workbook();
    CellSheet &s = book.sheets[0];
    s.cell(6, 25).text = kName;
    for (int c = 6; c <= 12; ++c)
        s.cell(c, 25).format.fontSize = 6;
    if (filling == Filling::Readings) {
        CellControl filled(nullptr);
        filled.setWorkbook(book);
        fill(&filled, config, Filling::Readings);
        for (const NamedCell &n : namedCells(config)) {
            if (n.section == QLatin1String("measured") && n.sheet == 0 && s.isCell(n.col, n.row))
                s.cell(n.col, n.row).text = filled.workbook().sheets[0].cell(n.col, n.row).text;
        }
    }
    control->setWorkbook(book);
    const QString title = s.cell(1, 1).text;
    // Paper: through the engine into the PDF route.
    const QString pdfs = m_dir.filePath(name + QStringLiteral("/pdf"));
    CellControl::setPrintPdfFolder(pdfs);
    CellWorkbook fitted;
    {
        YDKPrintPreviewDlg engine(path, QString(), tab, nullptr);
        fitted = static_cast<CellControl *>(engine.previewControl()->controlObject())->workbook();
        engine.doPrint(false);
    }
    CellControl::setPrintPdfFolder(QString());
    const QStringList printed = QDir(pdfs).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    if (printed.size() != 1) {
        out.error = QStringLiteral("%1 PDF files printed").arg(printed.size());
        return out;
    }
    const QString pdf = QDir(pdfs).filePath(printed.first());
    QHash<QPair<int, int>, QString> texts;
    QHash<QPair<int, int>, QRectF> rects;
    printcheck::checkSheet(fitted, 0, printcheck::readWords(pdf), -1, 0.5, QString(), nullptr,
        CellPainter::PaperFloorPoints, &texts, &rects);
    for (const printcheck::SizedRun &run : printcheck::readFineSizes(pdf)) {
        for (auto r = rects.cbegin(); r != rects.cend(); ++r) {
            if (!r.value().adjusted(-0.5, -0.5, 0.5, 0.5).contains(run.at))
                continue;
            const QString text = texts.value(r.key());
            if (r.key() == qMakePair(1, 1))
                out.paperTitle = std::max(out.paperTitle, run.points);
            else if (isNumber(text))
                widen(out.paperNumbersLeast, out.paperNumbersMost, run.points);
            break;
        }
    }
    for (auto t = texts.cbegin(); t != texts.cend(); ++t)
        out.paperHashes += !t.value().isEmpty() && t.value().count(QLatin1Char('#')) == t.value().size();

    // The workbook 导出 → Excel writes, and the office suite's print of it.
    const QString xls = m_dir.filePath(name + QStringLiteral(".xls"));
    if (YDKPrintExport::exportTable(tab, path, xls, YDKPrintExport::Format::Workbook) != 1) {
        out.error = QStringLiteral("the workbook was not written");
        return out;
    }
    const xlrdread::Run read = xlrdread::run(kPython, QStringLiteral(R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
cell = book.sheet_by_index(0).cell(24, 5)
print(book.font_list[book.xf_list[cell.xf_index].font_index].height / 20.0)
)"),
        xls, {});
    out.writtenName = read.ok ? read.output.trimmed().toDouble() : -1;
    const QString office = m_dir.filePath(name + QStringLiteral("-office"));
    const officeconversion::Run run = officeconversion::convert(
        m_dir.filePath(QStringLiteral("office-profile")), QStringLiteral("pdf"), office, {xls});
    if (!run.finished || run.exitCode != 0) {
        out.error = run.said;
        return out;
    }
    for (const printcheck::SizedText &t : printcheck::readSizes(QDir(office).filePath(name + QStringLiteral(".pdf")))) {
        const QString text = printcheck::squeezed(t.text);
        if (text == kName)
            out.officeName = t.points;
        else if (text == printcheck::squeezed(title))
            out.officeTitle = t.points;
        else if (!text.isEmpty())
            widen(out.officeOthersLeast, out.officeOthersMost, t.points);
    }
    return out;
}

// README's sentence on the demo lot, its figures compared with the print's: paper's to the tenth
// of a point it states them in, the office suite's to the third of a point it is read at.
void tst_PrintFigures::readmeFiguresAsPrinted()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QSKIP("the office suite is not installed");
    if (!xlrdread::installed(kPython))
        QSKIP("python3-xlrd is not installed");
    QFile file(kReadme);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(file.readAll()).simplified();
    const QRegularExpressionMatch said = QRegularExpression(
        QStringLiteral(
            "prints its title at ([0-9.]+) pt and its numbers at ([0-9.]+) to ([0-9.]+) pt on paper; the workbook "
            "writes the name at ([0-9.]+) pt, the office suite prints it there, the title at ([0-9.]+) pt and every "
            "other text at ([0-9.]+) to ([0-9.]+) pt\\. With its 88 readings filled in, a 14-digit one among them, "
            "paper prints the title at ([0-9.]+) pt, (\\d+) values? as \"###\" and the numbers at ([0-9.]+) to "
            "([0-9.]+) pt"))
                                             .match(readme);
    QVERIFY2(said.hasMatch(), "README's sentence on the demo lot's figures is not found");
    auto stated = [&said](int k) { return said.captured(k).toDouble(); };

    const Figures demo = measure(Filling::Demo);
    if (m_container)
        closeQuietly(m_container);
    QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
    const Figures readings = measure(Filling::Readings);
    if (m_container)
        closeQuietly(m_container);
    QVERIFY2(readings.error.isEmpty(), qPrintable(readings.error));

    constexpr double Paper = 0.05, Office = 0.05 + 1.0 / 6;
    const struct
    {
        const char *what;
        int group;
        double measured, tolerance;
    } figures[] = {
        {"paper's title", 1, demo.paperTitle, Paper},
        {"paper's least number", 2, demo.paperNumbersLeast, Paper},
        {"paper's largest number", 3, demo.paperNumbersMost, Paper},
        {"the name in the workbook", 4, demo.writtenName, Paper},
        {"the name in the office suite's print", 4, demo.officeName, Office},
        {"the office suite's title", 5, demo.officeTitle, Office},
        {"the office suite's least other text", 6, demo.officeOthersLeast, Office},
        {"the office suite's largest other text", 7, demo.officeOthersMost, Office},
        {"paper's title with the readings", 8, readings.paperTitle, Paper},
        {"values paper prints as \"###\" with the readings", 9, double(readings.paperHashes), 0},
        {"paper's least number with the readings", 10, readings.paperNumbersLeast, Paper},
        {"paper's largest number with the readings", 11, readings.paperNumbersMost, Paper},
    };
    QStringList wrong;
    for (const auto &f : figures) {
        if (qAbs(stated(f.group) - f.measured) > f.tolerance + 1e-9)
            wrong << QStringLiteral("%1: README %2, printed %3")
                         .arg(QLatin1String(f.what))
                         .arg(stated(f.group))
                         .arg(f.measured);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_PrintFigures)
#include "tst_printfigures.moc"
