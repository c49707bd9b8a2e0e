// One cell of any length on a small sheet (8 rows 6 mm high, 4 columns 30 mm wide but the third,
// 12 mm, labels "记录 1" to "记录 8" down the first) printed on every road out of the program: 打印
// (the engine's print with its question), 导出 PDF and 套打 (the labels and the long cell chosen),
// each to a PDF read back with pdftotext. Every label prints on paper whatever the long cell holds;
// a value alone too long for its cell prints whole, no other text below the least size for it, or
// "###" unnamed, leaving every other text where and at the size it prints beside an empty cell;
// a long text prints its beginning, named in the question before the print.
#include "../PrintCheck.h"

#include "CellControl.h"
#include "CellDocument.h"
#include "CellPainter.h"
#include "FontSubstitutions.h"
#include "QAxWidget.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "YDKPrintExport.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKTableFile.h"

#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

enum class Road { Print, ExportPdf, NestPrint };

const char *roadName(Road road)
{
    switch (road) {
    case Road::Print: return "打印";
    case Road::ExportPdf: return "导出 PDF";
    case Road::NestPrint: return "套打";
    }
    return "";
}

constexpr int kRows = 8;
constexpr int kCols = 4;

CellWorkbook labelledSheet()
{
    CellWorkbook book;
    CellSheet &s = book.sheets[0];
    s.resize(kRows, kCols);
    for (int c = 1; c <= kCols; ++c)
        s.colWidths[c] = c == 3 ? 120 : 300;
    for (int r = 1; r <= kRows; ++r) {
        s.rowHeights[r] = 60;
        s.cell(1, r).text = QStringLiteral("记录 %1").arg(r);
    }
    return book;
}

QString repeated(const QString &piece, int length)
{
    return piece.repeated(length / piece.size() + 1).left(length);
}

// Every character pdftotext finds, without the spaces and line breaks it puts between them.
QString printedText(const QString &pdf)
{
    QProcess read;
    read.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!read.waitForFinished(120000) || read.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(read.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

} // namespace

Q_DECLARE_METATYPE(Road)

class tst_PrintLongCell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyLabelOnPaper_data();
    void everyLabelOnPaper();

private:
    // The PDF a road prints of the labelled sheet with text at (column, 3), the question and
    // messages said on the way; empty text leaves the cell empty.
    struct Printed
    {
        QString pdf, said;
    };
    Printed printOn(Road road, int column, const QString &text, const QString &name);

    QTemporaryDir m_dir;
};

void tst_PrintLongCell::initTestCase()
{
    QVERIFY(m_dir.isValid());
    platform::registerFontSubstitutions();
    CellControl::registerControl();
}

void tst_PrintLongCell::everyLabelOnPaper_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("value"); // a value alone: "###" and unnamed; else cut and named
    for (Road road : {Road::Print, Road::ExportPdf, Road::NestPrint}) {
        // From values that stand whole once their column is widened (60 ASCII digits), through
        // those that would take the labels below the least size for it (100), to where the
        // labels once printed cut (2 000 digits) and where they went (12 000 full-width, 20 000
        // ASCII), and on to the most a cell holds.
        for (int length : {60, 100, 140, 1000, 2000, 12000, 20000, 32767, 100000}) {
            QTest::addRow("%s, %d ASCII digits", roadName(road), length)
                << road << 3 << repeated(QStringLiteral("1234567890"), length) << true;
            QTest::addRow("%s, %d full-width digits", roadName(road), length)
                << road << 3 << repeated(QStringLiteral("１２３４５６７８９０"), length) << true;
        }
        for (int length : {10000, 32767, 100000}) {
            QTest::addRow("%s, %d letters", roadName(road), length)
                << road << 2 << repeated(QStringLiteral("abcdefghij"), length) << false;
            QTest::addRow("%s, %d Chinese characters", roadName(road), length)
                << road << 2 << repeated(QStringLiteral("钢筋绑扎牢固无松动合格"), length) << false;
        }
    }
}

tst_PrintLongCell::Printed tst_PrintLongCell::printOn(Road road, int column, const QString &text, const QString &name)
{
    constexpr int row = 3;
    Printed out;
    const QString folder = m_dir.filePath(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString table = folder + QStringLiteral("/表.ydk");
    CellWorkbook book = labelledSheet();
    if (!writeTableFile(CellDocument::save(book), QByteArray(), table))
        return out;
    std::unique_ptr<QAxWidget> source = YDKPrintPreviewDlg::loadTableControl(table, nullptr);
    if (!source)
        return out;
    book.sheets[0].cell(column, row).text = text;
    static_cast<CellControl *>(source->controlObject())->setWorkbook(book);

    const QString pdfFolder = folder + QStringLiteral("/pdf");
    QDir().mkpath(pdfFolder);
    CellControl::setPrintPdfFolder(pdfFolder);
    auto unset = qScopeGuard([] { CellControl::setPrintPdfFolder(QString()); });
    // 确定 to the question before the print and to every message after it.
    YDKMessageBoxScript boxes(QList<int>() << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(QMessageBox::Ok));
    switch (road) {
    case Road::Print: {
        YDKPrintPreviewDlg engine(table, QString(), source.get(), nullptr);
        engine.printFromWindow();
        break;
    }
    case Road::ExportPdf:
        YDKPrintExport::exportTable(
            source.get(), table, pdfFolder + QStringLiteral("/表.pdf"), YDKPrintExport::Format::Pdf);
        break;
    case Road::NestPrint: {
        YDKNestPrintDlg nest(nullptr, source.get(), table, nullptr, YDKNestPrintDlg::Copy::FromSourceControl);
        auto *chosen = static_cast<CellControl *>(nest.nestControl()->controlObject());
        for (int r = 1; r <= kRows; ++r)
            chosen->userDoubleClick(1, r);
        if (!text.isEmpty())
            chosen->userDoubleClick(column, row);
        nest.okClick();
        break;
    }
    }
    out.said = boxes.texts().join(QLatin1Char('\n'));
    const QStringList pdfs = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    if (pdfs.size() == 1)
        out.pdf = QDir(pdfFolder).filePath(pdfs.first());
    return out;
}

void tst_PrintLongCell::everyLabelOnPaper()
{
    QFETCH(Road, road);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, value);
    constexpr int row = 3;
    const Printed got = printOn(road, column, text, QStringLiteral("case-%1").arg(QTest::currentDataTag()));
    QVERIFY2(!got.pdf.isEmpty(), qPrintable(got.said));
    const QString printed = printedText(got.pdf);
    const QString named = QStringLiteral("第%1行第%2列：").arg(row).arg(column);

    QStringList missing;
    for (int r = 1; r <= kRows; ++r) {
        if (!printed.contains(QStringLiteral("记录%1").arg(r)))
            missing << QStringLiteral("记录 %1%2")
                           .arg(r)
                           .arg(got.said.contains(QStringLiteral("第%1行第1列").arg(r)) ? QStringLiteral(" (named)")
                                                                                        : QString());
    }
    QVERIFY2(missing.isEmpty(),
        qPrintable(QStringLiteral("not on paper: %1\nprinted: %2\nsaid: %3")
                       .arg(missing.join(QStringLiteral(", ")), printed.left(200), got.said.left(400))));
    if (!value) {
        QVERIFY2(got.said.contains(named + text.left(12)), qPrintable(got.said.left(400)));
        QVERIFY2(printed.contains(text.left(4)), qPrintable(printed.left(200)));
        return;
    }
    QVERIFY2(!got.said.contains(named), qPrintable(got.said.left(400)));
    const QVector<printcheck::SizedRun> after = printcheck::readFineSizes(got.pdf);
    if (printed.contains(text)) {
        // Whole, its column widened: no other text went below the least size for it.
        QStringList small;
        for (const printcheck::SizedRun &run : after) {
            if (run.points < CellPainter::PaperFloorPoints - 0.05)
                small << QStringLiteral("(%1, %2) at %3 pt").arg(run.at.x()).arg(run.at.y()).arg(run.points);
        }
        QVERIFY2(
            small.isEmpty(), qPrintable(QStringLiteral("below the least size: ") + small.join(QStringLiteral(", "))));
        return;
    }
    QVERIFY2(printed.contains(QStringLiteral("###")), qPrintable(printed.left(200)));
    // The page is the one printed beside an empty cell, "###" added: every label where and at the
    // size it printed there.
    const Printed alone = printOn(road, column, QString(), QStringLiteral("alone-%1").arg(QTest::currentDataTag()));
    QVERIFY(!alone.pdf.isEmpty());
    const QVector<printcheck::SizedRun> before = printcheck::readFineSizes(alone.pdf);
    QVERIFY(!before.isEmpty());
    QStringList moved;
    for (const printcheck::SizedRun &run : before) {
        const bool kept = std::any_of(after.cbegin(), after.cend(), [&run](const printcheck::SizedRun &a) {
            return a.page == run.page && qAbs(a.points - run.points) < 0.01 && (a.at - run.at).manhattanLength() < 0.1;
        });
        if (!kept)
            moved << QStringLiteral("(%1, %2) at %3 pt").arg(run.at.x()).arg(run.at.y()).arg(run.points);
    }
    QVERIFY2(moved.isEmpty(),
        qPrintable(
            QStringLiteral("labels no longer printed as beside an empty cell: ") + moved.join(QStringLiteral(", "))));
}

QTEST_MAIN(tst_PrintLongCell)
#include "tst_printlongcell.moc"
