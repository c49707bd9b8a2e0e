// The nest-print window on its own copy of a fixture table: marking through the control's double
// clicks and call log, hiding and printing the shown sheet (checked on the PDF with pdftotext and
// pdftoppm), the settings copy from the open table's control, and missing or unreadable files.
#include "CellControl.h"
#include "FontSubstitutions.h"
#include "PrintRoute.h"
#include "QAxWidget.h"
#include "YDKDialog.h"
#include "YDKException.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "nestprintfixture.h"

#include <QDir>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

using Marks = QList<QPair<int, int>>;
using Ranges = QList<CellCret>;

namespace {

// The cast is unchecked, so the host must really carry a CellControl. A host that loaded nothing,
// as in missingFile, is asked isNull() instead of being passed here.
CellControl &cellOf(QAxWidget *host)
{
    return *static_cast<CellControl *>(host->controlObject());
}

QString run(const QString &program, const QStringList &args)
{
    // The exit code means something only after the process has finished, so the wait is tested
    // first. A tool that fails to start, runs past ten seconds or returns an error gives a marker
    // such as "<pdftotext failed>", which no expected text equals, so the comparison shows which
    // tool failed.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words pdftotext finds, sorted.
QStringList words(const QString &pdf)
{
    // The "-" sends the text to standard output. Splitting on any white space also drops the form
    // feed that ends a page, and skipping empty parts keeps a blank page an empty list.
    QStringList all = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                          .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Sorting makes the result independent of the order in which the PDF stores its texts, so the
    // expected lists must be written in sorted order too, as in "c1r3", "c4r3", "merged23".
    all.sort();
    return all;
}

// The calls of one signature in a control's log, with their arguments.
QList<QVariantList> calls(const CellControl &control, const QByteArray &signature)
{
    // Signatures are compared byte for byte, spaces included: "FindColorIndex(int, int)" has a
    // space where "DrawGridLine(int,int,int,int,int,int,int)" has none. A check for an empty
    // result means something only with the exact spelling the window uses.
    QList<QVariantList> out;
    for (const CellControl::CallRecord &c : control.callLog()) {
        if (c.signature == signature)
            out.append(c.args);
    }
    return out;
}

} // namespace

// The table file and the default source control are shared by the tests, while each test opens a
// window of its own and so marks a fresh copy. init() runs before every data row and settles which
// PDFs already count as seen.
class tst_NestPrintDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void marking_data();
    void marking();
    void twoCellsOfOneRange();
    void okSetsEveryCellOfTheShownSheet_data();
    void okSetsEveryCellOfTheShownSheet();
    void printsOnlyTheChosenCells_data();
    void printsOnlyTheChosenCells();
    void nothingChosenPrintsNothing_data();
    void nothingChosenPrintsNothing();
    void printedPageShowsNoLine();
    void printingAgainHidesAnUnmarkedCell();
    void settingsCopy();
    void missingFile_data();
    void missingFile();
    void unreadableFile_data();
    void unreadableFile();
    void copyFromTheFileIsTold_data();
    void copyFromTheFileIsTold();
    void hostFrame();

private:
    // Without a source the window gets m_source; settingsCopy passes its own, because it changes
    // the settings.
    std::unique_ptr<YDKNestPrintDlg> window(QAxWidget *source = nullptr);
    // The PDFs printed since the last call.
    QStringList newPdfs();

    QTemporaryDir m_dir;
    QString m_table, m_pdfDir;
    // Plain file names, not paths, of the PDFs found at the last call of newPdfs().
    QStringList m_seen;
    std::unique_ptr<QAxWidget> m_source;
    // Every print ends with the message naming its PDF file; a test reading it has its own.
    std::unique_ptr<YDKMessageBoxScript> m_quiet;
};

// The control class is registered before the first QAxWidget is made from its ClassId, and the PDF
// folder exists before the controls are told to print into it. The PDF folder is set through a
// static call, so it holds for the windows of all tests.
void tst_NestPrintDlg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    platform::registerFontSubstitutions();
    CellControl::registerControl();
    m_table = m_dir.filePath(QStringLiteral("表.ydk"));
    QVERIFY(nestprintfixture::write(m_table));
    m_pdfDir = m_dir.filePath(QStringLiteral("pdf"));
    QVERIFY(QDir().mkpath(m_pdfDir));
    CellControl::setPrintPdfFolder(m_pdfDir);
    m_source.reset(new QAxWidget(QString::fromLatin1(CellControl::ClassId)));
}

// Calling newPdfs() for its side effect marks whatever an earlier test left behind as seen, so the
// first call inside a test returns that test's own prints.
void tst_NestPrintDlg::init()
{
    m_quiet = std::make_unique<YDKMessageBoxScript>();
    newPdfs();
}

// The log is switched on after the constructor has returned, so it is meant for what the user's
// actions cause, not for loading the table. Tests that count calls still clear it right before the
// action they look at.
std::unique_ptr<YDKNestPrintDlg> tst_NestPrintDlg::window(QAxWidget *source)
{
    std::unique_ptr<YDKNestPrintDlg> w(new YDKNestPrintDlg(nullptr, source ? source : m_source.get(), m_table));
    cellOf(w->nestControl()).setCallLogEnabled(true);
    return w;
}

// Takes the difference between the folder's listing and the one remembered from the last call,
// then remembers the new one, so each file is reported once and a second call in a row returns
// nothing. Callers use value(0): with no new file that is an empty path, pdftotext fails on it,
// and the marker from run() breaks the comparison.
QStringList tst_NestPrintDlg::newPdfs()
{
    const QStringList all = QDir(m_pdfDir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    QStringList fresh;
    for (const QString &name : all) {
        if (!m_seen.contains(name))
            fresh << QDir(m_pdfDir).filePath(name);
    }
    m_seen = all;
    return fresh;
}

// Points hold the column in x and the row in y. A QRect built from two corner points includes both
// of them, so right() and bottom() are the last column and row themselves.
void tst_NestPrintDlg::marking_data()
{
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<QRect>("frame"); // columns x, rows y, bounds included
    QTest::newRow("single cell") << QPoint(1, 2) << QRect(QPoint(1, 2), QPoint(1, 2));
    QTest::newRow("merged range at its first cell") << QPoint(1, 1) << QRect(QPoint(1, 1), QPoint(4, 1));
    // The click lands on the second cell of the pair (2, 3)-(3, 3): the frame must span both
    // cells, while the mark stays on the clicked cell (3, 3).
    QTest::newRow("merged range inside") << QPoint(3, 3) << QRect(QPoint(2, 3), QPoint(3, 3));
    QTest::newRow("last row and column") << QPoint(4, 4) << QRect(QPoint(4, 4), QPoint(4, 4));
}

// The same double click toggles: the first one looks up the mark colour and draws a frame, the
// second draws over that frame and forgets the cell. Both work on the whole merged range around
// the cell, whichever of its cells was hit.
void tst_NestPrintDlg::marking()
{
    QFETCH(QPoint, cell);
    QFETCH(QRect, frame);
    auto w = window();
    CellControl &control = cellOf(w->nestControl());
    control.clearCallLog();
    control.userDoubleClick(cell.x(), cell.y());
    const QList<QVariantList> colours = calls(control, "FindColorIndex(int, int)");
    QCOMPARE(colours.size(), 1);
    QCOMPARE(colours[0], QVariantList({255, 1}));
    // The arguments shared by both drawings: the range, then 1. For the merged title this gives 1,
    // 1, 4, 1, 1, followed by the line style and the colour index.
    const QVariantList frameArgs {frame.left(), frame.top(), frame.right(), frame.bottom(), 1};
    QList<QVariantList> drawn = calls(control, "DrawGridLine(int,int,int,int,int,int,int)");
    QCOMPARE(drawn.size(), 1);
    // The index is searched after the double click, when the colour must be in the palette.
    // 0x0000FF is the same number as the 255 passed to FindColorIndex.
    const int index = control.workbook().palette.indexOf(0x0000FF);
    QVERIFY(index >= 0);
    QCOMPARE(drawn[0], frameArgs + QVariantList({3, index}));
    QCOMPARE(w->markedCells(), Marks({{cell.x(), cell.y()}}));

    // Clearing the log lets the second double click be counted alone; otherwise the first colour
    // lookup and frame would still be in it.
    control.clearCallLog();
    control.userDoubleClick(cell.x(), cell.y());
    QVERIFY(calls(control, "FindColorIndex(int, int)").isEmpty());
    drawn = calls(control, "DrawGridLine(int,int,int,int,int,int,int)");
    QCOMPARE(drawn.size(), 1);
    // Style 2 with colour -1 is what the fixture gives its own borders, so unmarking puts the
    // form's line back instead of removing it.
    QCOMPARE(drawn[0], frameArgs + QVariantList({2, -1}));
    QVERIFY(w->markedCells().isEmpty());
}

// Marks are kept per cell in the order of the clicks, not per merged range. Two marked cells of
// one range therefore yield the range twice in chosenRanges(), yet its text is printed once.
void tst_NestPrintDlg::twoCellsOfOneRange()
{
    auto w = window();
    CellControl &control = cellOf(w->nestControl());
    control.userDoubleClick(2, 3);
    control.userDoubleClick(3, 3);
    QCOMPARE(w->markedCells(), Marks({{2, 3}, {3, 3}}));
    w->okClick();
    const CellCret range {2, 3, 3, 3};
    QCOMPARE(w->chosenRanges(), Ranges({range, range}));
    QCOMPARE(words(newPdfs().value(0)), QStringList({QStringLiteral("merged23")}));

    // Unmarking (2, 3) redraws the frame of the whole range although (3, 3) is still marked. The
    // remaining mark is enough to keep the range chosen, so the second print still shows its text.
    control.clearCallLog();
    control.userDoubleClick(2, 3);
    QCOMPARE(
        calls(control, "DrawGridLine(int,int,int,int,int,int,int)"), QList<QVariantList>({{2, 3, 3, 3, 1, 2, -1}}));
    QCOMPARE(w->markedCells(), Marks({{3, 3}}));
    w->okClick();
    QCOMPARE(w->chosenRanges(), Ranges({range}));
    QCOMPARE(words(newPdfs().value(0)), QStringList({QStringLiteral("merged23")}));
}

// In both rows the chosen cell is the last one of its sheet, the place a loop ending one row or
// column early would miss.
void tst_NestPrintDlg::okSetsEveryCellOfTheShownSheet_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QPoint>("mark");
    QTest::addColumn<int>("size"); // rows and columns of the shown sheet
    QTest::newRow("first sheet, last cell chosen") << 0 << QPoint(4, 4) << 4;
    QTest::newRow("second sheet") << 1 << QPoint(3, 3) << 3;
}

// Every cell of the shown sheet is set, the last row and column included; only that sheet prints
// and the other keeps its own flags.
void tst_NestPrintDlg::okSetsEveryCellOfTheShownSheet()
{
    QFETCH(int, sheet);
    QFETCH(QPoint, mark);
    QFETCH(int, size);
    auto w = window();
    CellControl &control = cellOf(w->nestControl());
    // The sheet is switched before marking, because the double click marks a cell of the sheet
    // shown at that moment.
    control.userSwitchSheet(sheet);
    control.userDoubleClick(mark.x(), mark.y());
    // A copy of the workbook taken before printing, not a reference, so that the flags can be
    // compared with their state from before okClick().
    const CellWorkbook before = control.workbook();
    control.clearCallLog();
    YDKMessageBoxScript script;
    // A file an earlier print left unreported is not this print's.
    platform::notePrintedPdf(QStringLiteral("/elsewhere/print-0001-sheet-1.pdf"));
    w->okClick();
    // The arguments are column, row, sheet and hide flag. Sheet 1 needs 4 x 4 = 16 calls and sheet
    // 2 needs 9, starting at (1, 1) and ending at the last cell; the flag is 0 for the chosen cell
    // and 1 for the rest.
    const QList<QVariantList> set = calls(control, "SetCellPrintHide(int,int,int,int)");
    QCOMPARE(set.size(), size * size);
    QCOMPARE(set.first(), QVariantList({1, 1, sheet, 1}));
    QCOMPARE(set.last(), QVariantList({size, size, sheet, mark == QPoint(size, size) ? 0 : 1}));
    for (const QVariantList &args : set)
        QCOMPARE(args[3].toInt(), QPoint(args[0].toInt(), args[1].toInt()) == mark ? 0 : 1);
    QCOMPARE(calls(control, "PrintPara(int, int, int, int)"), QList<QVariantList>({{0, 1, 0, 0}}));
    QCOMPARE(calls(control, "PrintSheet(int, int)"), QList<QVariantList>({{0, sheet}}));
    // Sheets count from 0 in the calls but from 1 in the file name, so PrintSheet with sheet 0
    // must produce a name ending in "-sheet-1.pdf".
    const QStringList printed = newPdfs();
    QCOMPARE(printed.size(), 1);
    QVERIFY2(printed[0].endsWith(QStringLiteral("-sheet-%1.pdf").arg(sheet + 1)), qPrintable(printed[0]));
    // The one message names the file the sheet became, by its full path.
    QCOMPARE(script.texts(),
        QStringList {QStringLiteral("未连接打印机，已打印为PDF文件：\n") + QDir::toNativeSeparators(printed[0])});
    // With two sheets, 1 - sheet is the other one. When sheet 1 prints, the other has the
    // fixture's hidden cell (2, 2), so a print that reset all flags would be noticed here.
    const CellSheet &other = control.workbook().sheets[1 - sheet], &otherBefore = before.sheets[1 - sheet];
    // The sizes are compared first because the loops below use them to index the cells of both
    // copies.
    QCOMPARE(other.rows, otherBefore.rows);
    QCOMPARE(other.cols, otherBefore.cols);
    for (int r = 1; r <= other.rows; ++r) {
        for (int c = 1; c <= other.cols; ++c)
            QCOMPARE(other.cell(c, r).printHide, otherBefore.cell(c, r).printHide);
    }
}

// The expected words are in the sorted order that words() returns. A merged range has its text in
// its first cell, so a mark on (3, 1) must still print the title kept in (1, 1), and a mark on (3,
// 3) the text kept in (2, 3).
void tst_NestPrintDlg::printsOnlyTheChosenCells_data()
{
    QTest::addColumn<QList<QPoint>>("marks");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("one cell") << QList<QPoint>({{2, 2}}) << QStringList({QStringLiteral("c2r2")});
    QTest::newRow("merged title from an inner cell")
        << QList<QPoint>({{3, 1}}) << QStringList({QStringLiteral("标题")});
    QTest::newRow("last row, not the last column")
        << QList<QPoint>({{1, 4}, {3, 4}}) << QStringList({QStringLiteral("c1r4"), QStringLiteral("c3r4")});
    QTest::newRow("last column") << QList<QPoint>({{4, 2}, {4, 4}})
                                 << QStringList({QStringLiteral("c4r2"), QStringLiteral("c4r4")});
    QTest::newRow("range and cells") << QList<QPoint>({{1, 3}, {3, 3},
        {4, 3}}) << QStringList({QStringLiteral("c1r3"), QStringLiteral("c4r3"), QStringLiteral("merged23")});
}

void tst_NestPrintDlg::printsOnlyTheChosenCells()
{
    QFETCH(QList<QPoint>, marks);
    QFETCH(QStringList, printed);
    auto w = window();
    for (const QPoint &m : marks)
        cellOf(w->nestControl()).userDoubleClick(m.x(), m.y());
    w->okClick();
    const QStringList pdfs = newPdfs();
    QCOMPARE(pdfs.size(), 1);
    // The newline at the end of the pattern keeps a page count of 10 or more from passing as 1.
    QVERIFY(run(QStringLiteral("pdfinfo"), {pdfs[0]}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    QCOMPARE(words(pdfs[0]), printed);
}

void tst_NestPrintDlg::nothingChosenPrintsNothing_data()
{
    QTest::addColumn<QList<QPoint>>("clicks"); // double clicks before 确定
    QTest::newRow("never marked") << QList<QPoint>();
    QTest::newRow("marked, then unmarked") << QList<QPoint>({{2, 2}, {2, 2}});
    // The cells are unmarked in the order they were marked: after three clicks (2, 1) alone is
    // left, and the fourth leaves nothing. The range must not count as chosen because it was
    // framed once.
    QTest::newRow("two cells of a range, both unmarked") << QList<QPoint>({{3, 1}, {2, 1}, {3, 1}, {2, 1}});
}

// 确定 with no cell chosen would print a blank page and call it printed: it asks for a cell and
// leaves the copy and the paper alone; once a cell is chosen, the same button prints it.
void tst_NestPrintDlg::nothingChosenPrintsNothing()
{
    QFETCH(QList<QPoint>, clicks);
    auto w = window();
    CellControl &control = cellOf(w->nestControl());
    for (const QPoint &at : clicks)
        control.userDoubleClick(at.x(), at.y());
    control.clearCallLog();
    // The button is found by its object name and clicked with the mouse, so its connection to the
    // window is tested along with the handler.
    auto *ok = w->findChild<QPushButton *>(QStringLiteral("OKButton"));
    QVERIFY(ok);
    {
        // The block ends this script before the later one is created, so the request for a cell
        // and the message of the real print are counted apart.
        YDKMessageBoxScript script;
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(script.texts(), QStringList {QStringLiteral("请先双击选中要套打的单元格")});
    }
    // Neither a hide flag nor a print call may appear: the check for chosen cells has to come
    // before the loop that hides the sheet.
    QCOMPARE(calls(control, "SetCellPrintHide(int,int,int,int)").size(), 0);
    QCOMPARE(calls(control, "PrintSheet(int, int)").size(), 0);
    QCOMPARE(newPdfs(), QStringList());

    control.userDoubleClick(2, 2);
    YDKMessageBoxScript printed;
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(printed.texts().size(), 1);
    const QStringList pdfs = newPdfs();
    QCOMPARE(pdfs.size(), 1);
    QCOMPARE(words(pdfs[0]), QStringList {QStringLiteral("c2r2")});
}

// The form's borders and the red marks stay off the paper: no ink but text.
void tst_NestPrintDlg::printedPageShowsNoLine()
{
    auto w = window();
    for (const QPoint &m : {QPoint(1, 1), QPoint(2, 3), QPoint(4, 4)})
        cellOf(w->nestControl()).userDoubleClick(m.x(), m.y());
    w->okClick();
    const QString pdf = newPdfs().value(0);
    // With -singlefile the tool adds ".png" to the name it is given, so the name is passed without
    // an extension. The result of run() is not looked at; if the tool fails, the image is null and
    // the check below stops the test.
    const QString png = m_dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-singlefile"), pdf, png});
    QImage page(png + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    int inked = 0, longest = 0;
    for (int y = 0; y < page.height(); ++y) {
        // Inside this loop the name means the length of the current stretch of dark pixels and
        // hides the helper function run().
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            // Black text smoothed against white gives equal channels in every pixel. Any trace of
            // a red frame does not, even a pale one such as 255, 200, 200.
            QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c), "a coloured pixel");
            const bool ink = qGray(c) < 160;
            inked += ink;
            // A light pixel ends the stretch, so the longest one measures an unbroken horizontal
            // line and is not added up from separate letters.
            run = ink ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    // The same measure down each column finds vertical borders, which the pass along the rows sees
    // as single dots.
    for (int x = 0; x < page.width(); ++x) {
        int run = 0;
        for (int y = 0; y < page.height(); ++y) {
            run = qGray(page.pixel(x, y)) < 160 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    // Without this check a blank page would pass, as it has no line either.
    QVERIFY(inked > 0); // the texts
    // At 72 pixels an inch, a border along one unscaled fixture column of 300 tenths of a
    // millimetre would be about 85 pixels long, while the strokes of the texts stay below 30.
    QVERIFY2(longest < 30, qPrintable(QString::number(longest)));
}

// The hide flags of the first print stay in the window's copy, so the second one must set them
// again for every cell and not just show the marked ones. The marks survive printing too: (1, 2)
// prints twice without being clicked again.
void tst_NestPrintDlg::printingAgainHidesAnUnmarkedCell()
{
    auto w = window();
    CellControl &control = cellOf(w->nestControl());
    control.userDoubleClick(1, 2);
    control.userDoubleClick(2, 4);
    w->okClick();
    QCOMPARE(words(newPdfs().value(0)), QStringList({QStringLiteral("c1r2"), QStringLiteral("c2r4")}));
    control.userDoubleClick(2, 4);
    w->okClick();
    QCOMPARE(words(newPdfs().value(0)), QStringList({QStringLiteral("c1r2")}));
}

// The ten settings come from the open table's control, read through getters only; orientation,
// printer and copies stay the copy's own, and the page view keeps the margins it was built with.
void tst_NestPrintDlg::settingsCopy()
{
    QAxWidget source(QString::fromLatin1(CellControl::ClassId));
    source.dynamicCall("PrintRange(int, int,int,int)", 1, 2, 3, 4);
    source.dynamicCall("PrintLabel(int, int)", 0, 1);
    source.dynamicCall("PrintSetScale(double)", 0.8);
    source.dynamicCall(
        "PrintSetHead(string, string, string)", QStringLiteral("左"), QString(), QStringLiteral("第&P页"));
    source.dynamicCall("PrintSetFoot(string, string,string)", QString(), QStringLiteral("总页数&S"), QString());
    // The setter takes the sides in another order than the settings store them: 130, 120, 150, 140
    // is read back below as 120, 130, 140, 150. Four different values make a swapped side visible.
    source.dynamicCall("PrintSetMargin(int,int,int,int)", 130, 120, 150, 140);
    source.dynamicCall("PrintSetAlign(int,int)", 1, 0);
    source.dynamicCall("PrintPageBreak(int)", 1);
    source.dynamicCall("SetMergeRangePrintAttr(int,int)", 0, 1);
    source.dynamicCall("PrintAdjustPageLen(int)", 1);
    // Orientation and printer are set on the source so that the check below has something to miss:
    // the copy must still have orientation 0 and no printer name.
    source.dynamicCall("PrintSetOrient(int)", 1);
    source.dynamicCall("SetPrinter(GString)", QStringLiteral("仓库打印机"));
    // The log starts after the setters above, so it holds what the window itself asks of the
    // source.
    cellOf(&source).setCallLogEnabled(true);
    auto w = window(&source);
    const CellPrintSettings &from = cellOf(&source).workbook().print;
    const CellPrintSettings &to = cellOf(w->nestControl()).workbook().print;
    QCOMPARE(QVector<int>(to.area, to.area + 4), QVector<int>({1, 2, 3, 4}));
    QCOMPARE(to.labelCols, 0);
    QCOMPARE(to.labelRows, 1);
    QCOMPARE(to.scale, 0.8);
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(to.header[k], from.header[k]);
        QCOMPARE(to.footer[k], from.footer[k]);
    }
    QCOMPARE(QVector<int>(to.margins, to.margins + 4), QVector<int>({120, 130, 140, 150}));
    QCOMPARE(to.hCenter, 1);
    QCOMPARE(to.vCenter, 0);
    QCOMPARE(to.pageBreak, 1);
    QCOMPARE(to.mergeAttr, 1);
    QCOMPARE(to.adjustPageLen, 1);
    QCOMPARE(to.orient, 0);
    QVERIFY(to.printer.isEmpty());
    QStringList read;
    for (const CellControl::CallRecord &c : cellOf(&source).callLog())
        read << QString::fromLatin1(c.signature);
    // Repeated calls, such as one for each side of the margins, collapse to their first
    // occurrence. The comparison thus fixes the set of getters and the order in which each is
    // first used, and a setter called on the source would show up as an extra entry.
    read.removeDuplicates();
    QCOMPARE(read,
        QStringList({"PrintGetTableName()", "PrintGetPrintArea(int,int)", "GetPrintLabel()", "PrintGetScale()",
            "PrintGetHeader()", "PrintGetFooter()", "PrintGetMargin(int)", "PrintGetVAlign(int)", "PrintGetHAlign(int)",
            "PrintGetPageBreak(int)", "GetMergeRangePrintAttr(int)", "PrintGetAdjustPageLen(int)"}));
    // The source's margins went into the copy's print settings but not into the layout of the page
    // view.
    QCOMPARE(w->page()->layout()->contentsMargins(), QMargins(39, 39, 39, 39));
    QVERIFY(cellOf(w->nestControl()).unknownSignatures().isEmpty());
}

// A path that leads nowhere is reported, while an empty path opens the empty window without a
// message.
void tst_NestPrintDlg::missingFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("missing") << QStringLiteral("nowhere.ydk") << QStringList({QStringLiteral("文件不存在")});
    QTest::newRow("no path") << QString() << QStringList();
}

// The window opens empty and its "确定" prints nothing.
void tst_NestPrintDlg::missingFile()
{
    QFETCH(QString, path);
    QFETCH(QStringList, messages);
    YDKMessageBoxScript script({1024});
    // The empty path is passed on as it is, because joining it to the folder would give the
    // folder's own path and test something else.
    YDKNestPrintDlg w(nullptr, m_source.get(), path.isEmpty() ? path : m_dir.filePath(path));
    QCOMPARE(script.texts(), messages);
    QVERIFY(w.nestControl()->isNull());
    // With no control loaded, a click and okClick() must both return without touching one.
    w.mouseLeftClick(1, 1);
    w.okClick();
    QVERIFY(newPdfs().isEmpty());
}

// The second row is packed properly, so unpacking succeeds and the failure has to come from
// reading the sheet inside. The other two fail as files.
void tst_NestPrintDlg::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("tableFile"); // packed as a table file
    QTest::newRow("not a table file") << QByteArray("plain text, not a table") << false;
    QTest::newRow("table file with a damaged sheet") << QByteArray("no sheet here") << true;
    QTest::newRow("empty file") << QByteArray() << false;
}

void tst_NestPrintDlg::unreadableFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, tableFile);
    const QString path = m_dir.filePath(QStringLiteral("bad.ydk"));
    // The data rows share one file name, so the file of the previous row is removed first.
    QFile::remove(path);
    if (tableFile) {
        QVERIFY(writeTableFile(bytes, QByteArray(), path));
    } else {
        // The file object lives in this block alone: leaving it flushes and closes the file before
        // the window opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    YDKMessageBoxScript script;
    try {
        YDKNestPrintDlg w(nullptr, m_source.get(), path);
        QFAIL("no exception");
    } catch (const YDKException &e) {
        // The failure reaches the caller as an exception and nowhere else; the empty script below
        // shows that the window puts up no message of its own.
        QCOMPARE(e.message(), QStringLiteral("文件打开失败"));
    }
    QVERIFY(script.texts().isEmpty());
}

// The enum travels through the table as an int and is cast back in the test. The last two rows use
// the same unreadable host and differ in what was asked for: falling back to the file is told,
// asking for the file is not.
void tst_NestPrintDlg::copyFromTheFileIsTold_data()
{
    QTest::addColumn<bool>("tabCopies"); // the tab's control can be copied
    QTest::addColumn<int>("copy");
    QTest::addColumn<bool>("told");
    QTest::newRow("the tab copied") << true << int(YDKNestPrintDlg::Copy::FromSourceControl) << false;
    QTest::newRow("the tab's copy fails") << false << int(YDKNestPrintDlg::Copy::FromSourceControl) << true;
    QTest::newRow("the file asked for") << false << int(YDKNestPrintDlg::Copy::FromFile) << false;
}

// A 套打 meant to print what the tab shows, whose copy of the tab fails, prints the saved file
// and says so, naming it: the paper may lack what the tab shows.
void tst_NestPrintDlg::copyFromTheFileIsTold()
{
    QFETCH(bool, tabCopies);
    QFETCH(int, copy);
    QFETCH(bool, told);
    QAxWidget noControl; // a host whose control cannot be read
    YDKMessageBoxScript script;
    YDKNestPrintDlg w(nullptr, tabCopies ? m_source.get() : &noControl, m_table, nullptr, YDKNestPrintDlg::Copy(copy));
    // Whichever way the copy was made, the window must end up with a loaded table.
    QVERIFY(!w.nestControl()->isNull());
    QCOMPARE(w.nestControl()->dynamicCall("GetTotalSheets()").toInt() > 0, true);
    const QStringList texts = script.texts();
    QCOMPARE(texts.size(), told ? 1 : 0);
    if (told) {
        QVERIFY2(texts.first().contains(QStringLiteral("已保存的表格文件")), qPrintable(texts.first()));
        QVERIFY2(texts.first().contains(QDir::toNativeSeparators(m_table)), qPrintable(texts.first()));
    }
}

// Built as the table page's command builds it: in a "套打" frame that "取消" closes.
void tst_NestPrintDlg::hostFrame()
{
    auto *frame = new YDKDialog(true);
    // The frame deletes itself once closed. The QPointer turns null at that moment, which makes it
    // the one pointer that may be looked at after the click on the cancel button.
    QPointer<YDKDialog> alive(frame);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFixedSize(1020, 1000);
    auto *w = new YDKNestPrintDlg(nullptr, m_source.get(), m_table);
    w->setAttribute(Qt::WA_DeleteOnClose);
    frame->setContentWidget(w);
    frame->setTitle(QStringLiteral("套打"));
    connect(w->cancelButton(), &QPushButton::clicked, frame, &QWidget::close);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame, 10000));
    QCOMPARE(w->okButton()->text(), QStringLiteral("确定"));
    QCOMPARE(w->cancelButton()->text(), QStringLiteral("取消"));
    QCOMPARE(w->size(), QSize(1000, 930));
    QVERIFY(w->pageView()->isVisible());
    QVERIFY(w->page()->minimumSize() == QSize(830, 1190));
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    // Deletion on close is deferred to the event loop, so the check has to keep processing events
    // instead of testing once.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
}

QTEST_MAIN(tst_NestPrintDlg)
#include "tst_nestprintdlg.moc"
