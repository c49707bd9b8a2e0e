// The screen shows a record as paper prints it: every demo form, with demo values and with
// over-long ones, shown in the real view and printed by the page renderer that prints and
// exports, gives every text the same lines on both; a row paper grows for its text is as high
// on screen (at the sheet's scale), and a text the screen cannot show whole carries the mark.
// With YDK_LAYOUT_SHOTS set to a folder, each form's screen and first page are kept there side
// by side.
#include "../DemoFill.h"
#include "../PrintFixture.h"

#include "CellPageRenderer.h"
#include "CellPaginator.h"
#include "CellView.h"
#include "FontSubstitutions.h"
#include "YDKPrintExport.h"
#include "YDKPrintPaperFit.h"
#include "YDKPrintPreviewDlg.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QtTest>

using namespace printfixture;
using namespace demofill;

namespace {

const QString kTemplates = QStringLiteral(YDK_TEMPLATE_DIR);

// Paper: the lines each text of a sheet prints in, as the page renderer draws every page of it;
// page, when given, receives the first page's picture.
QHash<quint64, QStringList> printedLines(const CellWorkbook &fitted, int sheet, QImage *page = nullptr)
{
    QHash<quint64, QStringList> lines;
    const CellPaginator pages(fitted, sheet);
    CellPageRenderer renderer(fitted, pages);
    renderer.setDrawnLines(&lines);
    for (int k = 0; k < pages.pageCount(); ++k) {
        QImage image(1240, 1754, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        renderer.paint(p, k, QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        p.end();
        if (k == 0 && page)
            *page = image;
    }
    return lines;
}

// The view shows the whole sheet (as far as a screen holds it) and follows paper's layout.
void showWhole(QAxWidget *source, CellView *view, int sheet)
{
    source->dynamicCall("SetCurSheet(int)", sheet);
    const CellSheet &s = cellOf(source)->workbook().sheets[sheet];
    int width = CellControl::HeadingColPx + 60;
    for (int c = 1; c <= s.cols; ++c)
        width += source->dynamicCall("GetColWidth(int, int, int)", 1, c, sheet).toInt();
    source->resize(std::min(width, 4000), 1200);
    source->show();
    QTRY_VERIFY_WITH_TIMEOUT(view->paperVerdictsCurrent(), 60000);
    // Rows take paper's heights: the view grows until the last row shows.
    for (int tries = 0; tries < 6 && view->cellRect(1, s.rows).isEmpty(); ++tries)
        source->resize(source->width(), std::min(12000, source->height() * 2));
}

// With YDK_LAYOUT_SHOTS set: the view as painted now beside the first page of the PDF the
// fitted control exports (as pdftoppm shows it; the renderer's page where that tool is missing).
void keepShots(CellView *view, QAxWidget *fitted, QImage page, QString name)
{
    const QString shots = qEnvironmentVariable("YDK_LAYOUT_SHOTS");
    if (shots.isEmpty())
        return;
    QTemporaryDir temp;
    const QString pdf = temp.filePath(QStringLiteral("paper.pdf"));
    if (fitted->dynamicCall("ExportPdfFile(string,int,int,int)", pdf, 0, 0, 3).toInt() > 0
        && QProcess::execute(QStringLiteral("pdftoppm"),
               {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                   QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                   pdf, temp.filePath(QStringLiteral("paper"))})
            == 0)
        page.load(temp.filePath(QStringLiteral("paper.png")));
    QImage shown(view->size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        view->paintView(p);
    }
    const QImage right = page.scaledToHeight(std::max(1, std::min(shown.height(), 1754)), Qt::SmoothTransformation);
    QImage both(shown.width() + 20 + right.width(), std::max(shown.height(), right.height()), QImage::Format_RGB32);
    both.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&both);
    p.drawImage(0, 0, shown);
    p.drawImage(shown.width() + 20, 0, right);
    p.end();
    QDir().mkpath(shots);
    both.save(shots + QLatin1Char('/') + name.replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".png"));
}

QString keyText(quint64 key)
{
    return QStringLiteral("(%1, %2)").arg(int(key & 0xffffffffu)).arg(int(key >> 32));
}

} // namespace

class tst_ScreenPaper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameLines_data();
    void sameLines();
    void longSentenceGrowsItsRow();
};

void tst_ScreenPaper::initTestCase()
{
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    YDKPrintPaperFit::install();
}

void tst_ScreenPaper::sameLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("filling");
    for (const QString &file :
        QDir(kTemplates).entryList({QStringLiteral("demo-tpl-*.ydk")}, QDir::Files, QDir::Name)) {
        QTest::newRow(qPrintable(file.chopped(4) + QStringLiteral(" demo"))) << file << int(Filling::Demo);
        QTest::newRow(qPrintable(file.chopped(4) + QStringLiteral(" long"))) << file << int(Filling::Long);
    }
}

void tst_ScreenPaper::sameLines()
{
    QFETCH(QString, file);
    QFETCH(int, filling);
    QTemporaryDir temp;
    QByteArray document, config;
    QVERIFY(readTableFile(kTemplates + QLatin1Char('/') + file, document, config));
    const QString path = temp.filePath(file);
    QVERIFY(writeTableFile(document, config, path));
    auto source = YDKPrintPreviewDlg::loadTableControl(path, nullptr);
    QVERIFY(source);
    fill(cellOf(source.get()), config, Filling(filling));
    auto *view = qobject_cast<CellView *>(cellOf(source.get())->view());
    QVERIFY(view);
    const auto fitted = YDKPrintPreviewDlg::loadFitted(source.get(), QString(), YDKPrintPreviewDlg::Purpose::Paper);
    QVERIFY(fitted);
    const CellWorkbook &paperBook = cellOf(fitted.get())->workbook();

    int compared = 0;
    for (int s = 0; s < paperBook.sheets.size(); ++s) {
        QImage page;
        const QHash<quint64, QStringList> paper = printedLines(paperBook, s, &page);
        showWhole(source.get(), view, s);
        const QHash<quint64, QStringList> screen = view->shownLines();
        const CellSheet &sheet = cellOf(source.get())->workbook().sheets[s];
        // Every row takes the same share of the sheet's height on screen as on paper, but a row
        // paper takes whole to give its height to others: the screen keeps it at its own height
        // so that it can be clicked.
        const CellPaginator pages(paperBook, s);
        double paperHeight = 0, screenHeight = 0;
        QList<int> shared;
        for (int r = 1; r <= sheet.rows; ++r) {
            const double printed = pages.rowOffset(r + 1) - pages.rowOffset(r);
            if (paperBook.sheets[s].rowHeights[r] <= 1 && view->shownRowPx(r) > 1.0)
                continue;
            shared.append(r);
            paperHeight += printed;
            screenHeight += view->shownRowPx(r);
        }
        QVERIFY(paperHeight > 0 && screenHeight > 0);
        // Each row is shown in whole tenths and pixels of its own, so a row that takes most of the
        // sheet carries in its share what the rounding of all the others added up to: half a
        // percent of it, at least a pixel.
        for (int r : qAsConst(shared)) {
            const double onPaper = (pages.rowOffset(r + 1) - pages.rowOffset(r)) / paperHeight * screenHeight;
            QVERIFY2(std::abs(view->shownRowPx(r) - onPaper) <= std::max(1.0, onPaper * 0.005),
                qPrintable(QStringLiteral("%1 row %2: %3 px on screen, paper's share %4 px")
                               .arg(sheet.label)
                               .arg(r)
                               .arg(view->shownRowPx(r))
                               .arg(onPaper)));
        }
        for (auto it = paper.cbegin(); it != paper.cend(); ++it) {
            if (it.value().isEmpty())
                continue; // no text printed there
            const QString printed = it.value().join(QLatin1Char('/'));
            QVERIFY2(screen.contains(it.key()),
                qPrintable(QStringLiteral("%1 %2 not on screen: %3").arg(sheet.label, keyText(it.key()), printed)));
            const QString shown = screen.value(it.key()).join(QLatin1Char('/'));
            QVERIFY2(shown == printed,
                qPrintable(QStringLiteral("%1 %2: screen \"%3\", paper \"%4\"")
                               .arg(sheet.label, keyText(it.key()), shown, printed)));
            ++compared;
        }
        if (s == 0)
            keepShots(view, fitted.get(), page, QString::fromLatin1(QTest::currentDataTag()));
    }
    QVERIFY(compared > 0);
}

// The request form's value cell with a long sentence pasted, then a click on another cell: the
// row grows on screen as it does on paper, and the screen draws the lines paper prints.
void tst_ScreenPaper::longSentenceGrowsItsRow()
{
    QTemporaryDir temp;
    QByteArray document, config;
    QVERIFY(readTableFile(kTemplates + QStringLiteral("/demo-tpl-05.ydk"), document, config));
    const QString path = temp.filePath(QStringLiteral("demo-tpl-05.ydk"));
    QVERIFY(writeTableFile(document, config, path));
    auto source = YDKPrintPreviewDlg::loadTableControl(path, nullptr);
    QVERIFY(source);
    auto *view = qobject_cast<CellView *>(cellOf(source.get())->view());
    QVERIFY(view);
    // The cell right of the label "我方已完成".
    const CellSheet &sheet = cellOf(source.get())->workbook().sheets[0];
    int col = 0, row = 0;
    for (int r = 1; r <= sheet.rows && !row; ++r) {
        for (int c = 1; c <= sheet.cols && !row; ++c) {
            if (sheet.cell(c, r).text.startsWith(QString::fromUtf8("我方已完成"))) {
                const int m = sheet.mergeAt(c, r);
                col = (m >= 0 ? sheet.merges[m].c2 : c) + 1;
                row = r;
            }
        }
    }
    QVERIFY(row > 0);
    showWhole(source.get(), view, 0);
    const int before = view->cellRect(col, row).height();
    QString sentence = QString::fromUtf8("钢筋工程（四层顶板）的钢筋安装检验批，经我方自检，钢筋的牌号、规格、数量、"
                                         "安装位置和锚固方式符合设计要求及规范规定，受力钢筋连接接头质量合格，"
                                         "箍筋、横向钢筋的间距偏差在允许范围内，现报请于2026年12月14日上午九时"
                                         "进行检验批质量验收，请予审查和验收。");
    while (sentence.size() < 155)
        sentence += QString::fromUtf8("附");
    cellOf(source.get())->userEdit(col, row, sentence.left(155));
    cellOf(source.get())->userClick(1, 1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(view->paperVerdictsCurrent(), 60000);
    showWhole(source.get(), view, 0);
    const QRect grown = view->cellRect(col, row);
    QVERIFY2(grown.height() > 2 * before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(grown.height())));
    // The program places its pop-ups where the control says the cell is: where the view shows it.
    QList<QVariant> rect {col, row, 0, 0, 0, 0, true, true};
    QVERIFY(source->dynamicCall("GetCellRect(int,int,int&,int&,int&,int&,bool,bool)", rect).toInt() >= 0);
    QCOMPARE(QRect(QPoint(rect[2].toInt(), rect[3].toInt()), QPoint(rect[4].toInt(), rect[5].toInt()))
                 .adjusted(0, 0, -1, -1),
        grown);

    const auto fitted = YDKPrintPreviewDlg::loadFitted(source.get(), QString(), YDKPrintPreviewDlg::Purpose::Paper);
    QVERIFY(fitted);
    QImage page;
    const QHash<quint64, QStringList> paper = printedLines(cellOf(fitted.get())->workbook(), 0, &page);
    const QHash<quint64, QStringList> screen = view->shownLines();
    keepShots(view, fitted.get(), page, QStringLiteral("request-form-155-characters"));
    const quint64 key = CellPainter::cellKey(col, row);
    QVERIFY(paper.value(key).size() > 3);
    QCOMPARE(screen.value(key), paper.value(key));
    QCOMPARE(screen.value(key).join(QString()), sentence.left(155));

    // The exported workbook's row is as high as the screen's (and paper's at the sheet's scale):
    // its ROW record (0x0208, 16 bytes: row, columns, height in twips, …) read from the file.
    const QString workbook = temp.filePath(QStringLiteral("request.xls"));
    QCOMPARE(YDKPrintExport::exportTable(source.get(), path, workbook, YDKPrintExport::Format::Workbook), 1);
    QFile file(workbook);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QByteArray record("\x08\x02\x10\x00", 4);
    record.append(char((row - 1) & 0xff)).append(char((row - 1) >> 8));
    const int at = bytes.indexOf(record);
    QVERIFY(at >= 0);
    const int twips = quint8(bytes[at + 10]) | (quint8(bytes[at + 11]) << 8);
    QVERIFY2(std::abs(twips / 15.0 - grown.height()) <= 2,
        qPrintable(QStringLiteral("%1 twips, %2 px on screen").arg(twips).arg(grown.height())));

    // Typed over: until paper's layout follows, the cell shows what was typed, never the lines
    // of before.
    cellOf(source.get())->userEdit(col, row, QString::fromUtf8("钢筋工程"));
    QVERIFY(!view->paperVerdictsCurrent());
    QCOMPARE(view->shownLines().value(key), QStringList {QString::fromUtf8("钢筋工程")});
}

QTEST_MAIN(tst_ScreenPaper)
#include "tst_screenpaper.moc"
