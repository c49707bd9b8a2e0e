// The one layout of a sheet on paper (CellPrintLayout) on the demo library's forms: a text too
// long for its page leaves every other row the height its own text needs. And a text too large
// for its cell prints at the largest size at which it fits, found as one size after another
// down to the floor would find it.
#include "CellControl.h"
#include "CellPainter.h"
#include "CellPrintLayout.h"
#include "CellPrinting.h"
#include "TemplateLibrary.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QVariant call(CellControl &c, const char *signature, const QVariantList &args)
{
    QList<QVariant> list = args;
    return c.invoke(signature, list);
}

CellWorkbook templateBook(const QString &id)
{
    for (const LibraryTemplate &t : buildTemplateLibrary()) {
        if (t.id != id)
            continue;
        CellControl c(nullptr);
        if (call(c, "ReadFromBuffer(QVariant)", {t.document}).toInt() != 1)
            break;
        return c.workbook();
    }
    return CellWorkbook();
}

// The disclosure form with lines short lines in its content cell (1, 7), the row grown to what
// its text needs as the tab grows it when the table opens.
CellWorkbook disclosureWith(int lines)
{
    CellControl c(nullptr);
    c.setWorkbook(templateBook(QStringLiteral("demo-tpl-07")));
    QStringList text;
    for (int k = 1; k <= lines; ++k)
        text << QStringLiteral("%1. 钢筋绑扎前核对规格").arg(k);
    call(c, "SetCellString(int, int, int, QString)", {1, 7, 0, text.join(QLatin1Char('\n'))});
    call(c, "SetCurSheet(int)", {0});
    const int height = call(c, "GetRowHeight(int, int, int)", {1, 7, 0}).toInt();
    const int best = call(c, "GetRowBestHeight(int)", {7}).toInt();
    if (best > height)
        call(c, "SetRowHeight(int, int, int, int)", {1, best, 7, 0});
    return c.workbook();
}

// Pixels of the red of a cut mark (as a PDF renderer smooths its edges, near that red).
int markPixels(const QImage &page)
{
    int count = 0;
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += qRed(line[x]) > 150 && qGreen(line[x]) < 110 && qBlue(line[x]) < 110;
    }
    return count;
}

QString where(quint64 key)
{
    return QStringLiteral("(%1, %2)").arg(int(key & 0xffffffffu)).arg(int(key >> 32));
}

} // namespace

class tst_CellPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longTextLeavesOtherRowsTheirHeight_data();
    void longTextLeavesOtherRowsTheirHeight();
    void cutTextCarriesItsMark_data();
    void cutTextCarriesItsMark();
    void textShrinksToTheLargestSizeThatFits_data();
    void textShrinksToTheLargestSizeThatFits();
    void lockedTextAsksNoWidthWhateverMarksItsPlace_data();
    void lockedTextAsksNoWidthWhateverMarksItsPlace();
};

void tst_CellPrintLayout::initTestCase()
{
    QVERIFY(!templateBook(QStringLiteral("demo-tpl-07")).sheets.isEmpty());
}

void tst_CellPrintLayout::longTextLeavesOtherRowsTheirHeight_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut"); // whether the content cannot print whole on its page
    QTest::newRow("20 lines") << 20 << false;
    QTest::newRow("200 lines") << 200 << true;
    QTest::newRow("1000 lines") << 1000 << true;
}

// Every text outside the content cell prints as it does beside an empty content: whole, at the
// same size and in the same lines (the names and signatures included); the content is cut at
// its page where it cannot stand whole, and the sheet still prints on one page.
void tst_CellPrintLayout::longTextLeavesOtherRowsTheirHeight()
{
    QFETCH(int, lines);
    QFETCH(bool, cut);
    const CellPaperLayout empty = CellPrintLayout::layOut(disclosureWith(0), 0);
    const CellWorkbook book = disclosureWith(lines);
    const CellPaperLayout full = CellPrintLayout::layOut(book, 0);
    QVERIFY(!empty.texts.isEmpty());
    const quint64 content = CellPainter::cellKey(1, 7);
    QVERIFY(full.texts.contains(content));
    QCOMPARE(full.texts.value(content).verdict != CellPainter::PrintsWhole, cut);
    for (auto it = empty.texts.cbegin(); it != empty.texts.cend(); ++it) {
        if (it.key() == content)
            continue;
        const CellPainter::PaperText &alone = it.value(), &beside = full.texts.value(it.key());
        QVERIFY2(beside.verdict == CellPainter::PrintsWhole, qPrintable(where(it.key())));
        QVERIFY2(qAbs(beside.points - alone.points) < 0.01,
            qPrintable(QStringLiteral("%1: %2 pt beside the long text, %3 pt alone")
                           .arg(where(it.key()))
                           .arg(beside.points)
                           .arg(alone.points)));
        QCOMPARE(beside.lines, alone.lines);
    }
    // One page: the rows at their printed heights take no more than the sheet's own height the
    // empty form prints at.
    long long emptyHeight = 0, fullHeight = 0;
    for (int r = 1; r < empty.rowHeights.size(); ++r)
        emptyHeight += empty.rowHeights[r];
    for (int r = 1; r < full.rowHeights.size(); ++r)
        fullHeight += full.rowHeights[r];
    QVERIFY2(fullHeight <= emptyHeight + full.rowHeights.size(),
        qPrintable(QStringLiteral("%1 against %2").arg(fullHeight).arg(emptyHeight)));
}

void tst_CellPrintLayout::cutTextCarriesItsMark_data()
{
    longTextLeavesOtherRowsTheirHeight_data();
}

// A text paper cuts carries the screen's red corner mark on the page itself, in the PDF and in
// the preview's picture of the page alike; a text printed whole carries none.
void tst_CellPrintLayout::cutTextCarriesItsMark()
{
    QFETCH(int, lines);
    QFETCH(bool, cut);
    const CellWorkbook fitted = CellPrintLayout::fittedCopy(disclosureWith(lines), 0);
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    const QVector<QImage> preview = CellPrinting::pageImages(fitted, 0, 1200, now);
    QCOMPARE(preview.size(), 1);
    QCOMPARE(markPixels(preview.first()) > 0, cut);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("disclosure.pdf"));
    QVERIFY(CellPrinting::exportPdf(fitted, pdf, now));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
            dir.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(markPixels(QImage(dir.filePath(pages.first()))) > 0, cut);
}

void tst_CellPrintLayout::textShrinksToTheLargestSizeThatFits_data()
{
    // Cells in tenths of a millimetre, as paper measures them; texts at 10.5 points.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QSizeF>("cell");
    const QString label = QStringLiteral("纵向受力钢筋、箍筋的混凝土保护层厚度");
    const QString record = QStringLiteral("抽查 8处，合格 7处");
    QTest::newRow("label a little too wide for its line") << label << false << QSizeF(600, 60);
    QTest::newRow("label far too wide for its line") << label << false << QSizeF(250, 60);
    QTest::newRow("label wrapped a little too tall") << label << true << QSizeF(250, 90);
    QTest::newRow("label wrapped far too tall") << label << true << QSizeF(120, 80);
    QTest::newRow("record wrapped in a narrow cell") << record << true << QSizeF(160, 75);
    QTest::newRow("record wrapped, one line tall, a little too wide") << record << true << QSizeF(340, 60);
    QTest::newRow("number too wide") << QStringLiteral("1234567.891") << false << QSizeF(150, 60);
    QTest::newRow("long list of values") << QStringLiteral("±10/±5/±3/±2/±1/±8/±6") << true << QSizeF(200, 70);
    QTest::newRow("fits at its own size") << record << true << QSizeF(800, 60);
    QTest::newRow("not even at the floor") << label << true << QSizeF(60, 30);
}

// The size a fit chooses is the largest on the half-point steps from the text's own size down to
// the floor at which it stands whole: on one line where any size does, else wrapped. A size
// stands whole when the text set at that size prints at it.
void tst_CellPrintLayout::textShrinksToTheLargestSizeThatFits()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(QSizeF, cell);
    CellWorkbook book;
    book.sheets[0].resize(1, 1);
    CellPainter paper(book, CellPainter::Paper);
    auto fitAt = [&](double points) {
        Cell c;
        c.text = text;
        c.format.fontSize = points;
        c.format.textStyle = wrap ? 2 : 0;
        return paper.paperFit(QRectF(QPointF(), cell), c);
    };
    double oneLine = 0, wrapped = 0;
    for (double points = 10.5; points >= CellPainter::PaperFloorPoints - 1e-9; points -= 0.5) {
        const CellPainter::PaperText alone = fitAt(points);
        if (alone.verdict != CellPainter::PrintsWhole || qAbs(alone.points - points) > 1e-9)
            continue;
        if (alone.lines.size() == 1 && oneLine == 0)
            oneLine = points;
        if (wrapped == 0)
            wrapped = points;
    }
    const double expected = !wrap && oneLine > 0 ? oneLine : wrapped;
    const CellPainter::PaperText fitted = fitAt(10.5);
    if (expected == 0) {
        QVERIFY(fitted.verdict != CellPainter::PrintsWhole);
        return;
    }
    QCOMPARE(fitted.verdict, int(CellPainter::PrintsWhole));
    QCOMPARE(fitted.points, expected);
}

void tst_CellPrintLayout::lockedTextAsksNoWidthWhateverMarksItsPlace_data()
{
    QTest::addColumn<int>("input"); // the cell's input with the host's marks above the mode
    QTest::addColumn<bool>("widened");
    QTest::newRow("open") << 0 << true;
    QTest::newRow("open, the form's mark") << 8 << true;
    QTest::newRow("locked") << 5 << false;
    QTest::newRow("locked, the form's mark") << 13 << false;
}

// A locked text keeps its column as the screen shows it, as GetCellInput answers its lock: the
// host's marks of its place (a label of the form) change nothing of that, on paper and beside it.
void tst_CellPrintLayout::lockedTextAsksNoWidthWhateverMarksItsPlace()
{
    QFETCH(int, input);
    QFETCH(bool, widened);
    CellWorkbook book;
    book.sheets[0].resize(3, 3);
    CellSheet &sheet = book.sheets[0];
    for (int c = 1; c <= 3; ++c)
        sheet.colWidths[c] = 100;
    sheet.cell(1, 1).text = QStringLiteral("钢筋安装检验批质量验收记录");
    sheet.cell(1, 1).format.input = input;
    CellControl control(nullptr);
    control.setWorkbook(book);
    const int before = call(control, "GetColWidth(int, int, int)", {1, 1, 0}).toInt();
    CellPrintLayout().widenColumnsForText(&control, 0);
    QCOMPARE(call(control, "GetColWidth(int, int, int)", {1, 1, 0}).toInt() > before, widened);

    // Paper widens the column for an open text below it: whether the screen then breaks the
    // locked text in its own cell does not depend on the mark either.
    book.sheets[0].cell(1, 2).text = QStringLiteral("混凝土试件抗压强度汇总表钢筋工程技术交底记录");
    CellWorkbook unmarked = book;
    unmarked.sheets[0].cell(1, 1).format.input = input & 7;
    const CellPaperLayout paper = CellPrintLayout::layOut(book, 0), plain = CellPrintLayout::layOut(unmarked, 0);
    const quint64 key = CellPainter::cellKey(1, 1);
    QVERIFY(paper.texts.contains(key));
    QCOMPARE(paper.texts.value(key).ownLines, plain.texts.value(key).ownLines);
    QCOMPARE(paper.texts.value(key).lines, plain.texts.value(key).lines);
    QCOMPARE(paper.rowHeights, plain.rowHeights);
}

QTEST_MAIN(tst_CellPrintLayout)
#include "tst_cellprintlayout.moc"
