// The print engine over real spreadsheet controls: saving the tab's document into the table file
// and its cache copy, the page views, the tool bar, printing through the control's PDF route
// (checked with pdftotext), the page-setup copy-back and rebuild, and the failure paths.
#include "../PrintFixture.h"

#include "AxControl.h"
#include "PrintRoute.h"
#include "RVNException.h"
#include "YDKDialog.h"
#include "YDKMessageBox.h"
#include "YDKPaperWidget.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKSaveTempFile.h"
#include "YDKTableFile.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace printfixture;

namespace {

// Passing no labels leaves the sheets' names to markedBook. The marks it puts on the sheets are
// what printedMarks reads back from the PDFs: sheet 1 gives "A", sheet 3 gives "C".
CellWorkbook fixture(int sheets, int orient, const QStringList &labels = {})
{
    return markedBook(sheets, orient, labels);
}

// A source control whose saves report success without a usable file: "empty" writes nothing
// into the file, "none" leaves no file.
class SaveDouble : public AxControl
{
public:
    // Static, because the factory registered in initTestCase builds the control without arguments;
    // a test picks the failure by setting this before the save is asked for.
    static QByteArray mode;
    // Counts SaveFile calls over all instances, so a test sets it back to 0 before it builds the
    // engine.
    static int saves;
    // Answers a single call, SaveFile; everything else gets an invalid QVariant, as if the control
    // had nothing to say.
    QVariant invoke(const char *signature, QVariantList &args) override
    {
        // The signature carries its parameter list, as in "SaveFile(string, int)", so it is
        // compared by its beginning.
        if (!QByteArray(signature).startsWith("SaveFile"))
            return QVariant();
        ++saves;
        if (mode == "empty") {
            // Opening for writing creates the file or cuts it to nothing, and it is closed again
            // unwritten: zero bytes are left.
            QFile file(args.value(0).toString());
            file.open(QIODevice::WriteOnly);
        }
        // Success is reported in both modes, so the caller can learn of the failure only by
        // looking at the file itself.
        return 1;
    }
};
QByteArray SaveDouble::mode;
int SaveDouble::saves = 0;
// The id ties the registration in initTestCase to the widget saveFailures builds; both must use
// the same one to get a SaveDouble.
const QString kSaveDoubleId = QStringLiteral("5A1E0000-0000-4000-8000-0000000000D1");

// Counts the logged calls of one method. The opening bracket added to the name keeps a longer name
// that begins alike from being counted. A control's log has to be switched on before the calls of
// interest.
int countCalls(CellControl *cell, const QByteArray &name)
{
    int n = 0;
    for (const CellControl::CallRecord &call : cell->callLog())
        n += call.signature.startsWith(name + '(');
    return n;
}

} // namespace

// Each test builds a table with its source control and lets the constructor of the engine save and
// load it. Results are then read from outside: the files on disk, the PDFs in m_pdf, the texts of
// the message boxes and the call logs of the controls. Tests share the registered controls, the
// measurer and the PDF folder, which init empties between them.
class tst_PrintPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // QtTest runs this before every data row as well as every plain test, so a row does not count
    // the PDFs of the row before.
    void init();
    void pageViews_data();
    void pageViews();
    void constructionSavesTheTab();
    void printing_data();
    void printing();
    void printFromWindowAction();
    void hashedValuesAreNoCutTexts();
    void headerPrintsTheTableName();
    void previewIsThePrint_data();
    void previewIsThePrint();
    void zoom();
    void copyPrintSettingsAndRebuild();
    void headerWithoutThreeParts();
    void saveFailures_data();
    void saveFailures();
    void saveWaitsForTheCopiesLock();
    void damagedTableFileIsKept();
    void missingTable_data();
    void missingTable();
    void rebuildWithoutItsFile_data();
    void rebuildWithoutItsFile();

private:
    // Holds the temporary save files through TMPDIR, which lets tests check that none is left
    // behind.
    QTemporaryDir m_temp;
    QTemporaryDir m_pdf;
    // Installed as the current measurer by its address, so cleanupTestCase has to take it out
    // again before this object is destroyed.
    FakeMeasurer m_measurer;
};

// Registration comes before any table is built: Table and the engine need the spreadsheet control,
// and saveFailures needs the double.
void tst_PrintPreview::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The temporary save files land below our own folder, where the test can look for them.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    CellControl::registerControl();
    // The factory hands out a new SaveDouble for each widget made with this id.
    QAxWidget::registerControl(kSaveDoubleId, [](QAxWidget *) { return new SaveDouble; });
    CellTextMeasurer::setCurrent(&m_measurer);
}

void tst_PrintPreview::cleanupTestCase()
{
    // The measurer is a member of this test object, so the pointer to it must not stay set after
    // the object is gone.
    CellTextMeasurer::setCurrent(nullptr);
    CellControl::setPrintPdfFolder(QString());
}

void tst_PrintPreview::init()
{
    // Every test function prints into an empty folder of its own.
    QDir(m_pdf.path()).removeRecursively();
    // removeRecursively deletes the folder itself too, so it is made again before anything prints
    // into it.
    QDir().mkpath(m_pdf.path());
    CellControl::setPrintPdfFolder(m_pdf.path());
}

// The two orientations expect the same paper with its sides exchanged, and the sheet counts differ
// so that the number of papers is seen to follow the book.
void tst_PrintPreview::pageViews_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<int>("orient");
    QTest::addColumn<QSize>("paper");

    QTest::newRow("two sheets, portrait") << 2 << 0 << QSize(850, 1190);
    QTest::newRow("three sheets, landscape") << 3 << 1 << QSize(1190, 850);
}

// Checks that every sheet gets one paper widget of the right size and shape, and that the page
// total is the sum of what the control reports per sheet.
void tst_PrintPreview::pageViews()
{
    QFETCH(int, sheets);
    QFETCH(int, orient);
    QFETCH(QSize, paper);

    Table table(fixture(sheets, orient));
    QVERIFY(table.written());
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);

    QCOMPARE(preview.paperWidgets().size(), sheets);
    QCOMPARE(preview.widthRatio(), 0.4);
    // One control only: no page control per sheet is loaded, shown or hidden.
    QCOMPARE(preview.findChildren<QAxWidget *>().size(), 0);
    int pages = 0;
    for (int s = 0; s < sheets; ++s) {
        YDKPaperWidget *p = preview.paperWidgets()[s];
        // Papers are numbered from 1 while the control's sheets, asked for just below, are
        // numbered from 0.
        QCOMPARE(p->pageNumber(), s + 1);
        QCOMPARE(p->minimumSize(), paper);
        const int sheetPages = preview.previewControl()->dynamicCall("PrintGetPages(int)", s).toInt();
        QCOMPARE(sheetPages, 1);
        QCOMPARE(p->pageCount(), sheetPages);
        // The page takes the paper's own proportions (A4: 210 × 297 mm).
        const QRect page = p->pageRect(0);
        // Height over width: about 1.414 for portrait and 0.707 for landscape. A portrait page 800
        // pixels wide should therefore be about 1131 high.
        const double tall = orient == 0 ? 2970.0 / 2100.0 : 2100.0 / 2970.0;
        // Width and height are whole pixels, so the proportion can be missed by a pixel through
        // rounding alone.
        QVERIFY2(std::abs(page.height() - page.width() * tall) <= 1.5,
            qPrintable(QStringLiteral("%1 × %2").arg(page.width()).arg(page.height())));
        pages += sheetPages;
    }
    QCOMPARE(preview.totalPagesText(), QString::number(pages));
    QCOMPARE(preview.currentPageText(), QStringLiteral("1"));

    // The current page follows the pointer. sendEvent delivers at once, so the label can be read
    // on the next line; with one page to a sheet, the last paper's page number equals the number
    // of sheets.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(preview.paperWidgets().last(), &enter);
    QCOMPARE(preview.currentPageText(), QString::number(sheets));
}

// No save is called here: building the engine is what writes the tab's document to the table file
// and the cache copy.
void tst_PrintPreview::constructionSavesTheTab()
{
    // The tab shows an edit the table file does not hold yet.
    const CellWorkbook onDisk = fixture(2, 0);
    CellWorkbook shown = onDisk;
    shown.sheets[1].cell(3, 2).text = QStringLiteral("edited in the tab");
    // The first book goes into the file and the second into the source control, so the two differ
    // by one cell until the engine saves.
    Table table(onDisk, &shown);
    {
        YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
        QByteArray config;
        const CellWorkbook saved = fileWorkbook(table.path(), &config);
        // firstDifference gives an empty string when the books agree; otherwise its text shows up
        // in the failure message.
        QCOMPARE(CellDocumentBuilder::firstDifference(saved, table.sourceCell()->workbook()), QString());
        // The configuration lies in the table file beside the document and has to come through the
        // save unchanged.
        QCOMPARE(config, kConfig);
        QCOMPARE(fileBytes(table.cachePath()), fileBytes(table.path()));
        // What the preview shows and prints comes from the saved file.
        QCOMPARE(printfixture::cellOf(preview.previewControl())->workbook().sheets[1].cell(3, 2).text,
            QStringLiteral("edited in the tab"));
    }
    // Read after the engine is destroyed. Hidden files are listed too, so a temporary file with a
    // leading dot would also be found.
    QCOMPARE(QDir(YDKSaveTempFile::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The rows set full prints against printing by list. A full print takes every sheet and sends
// closeWidget once; a list prints in its own order, leaves out instruction sheets, shows no box
// and does not close the window.
void tst_PrintPreview::printing_data()
{
    // Selects the call made in printing: "print quietly" is doPrint(false), "print" is doPrint(),
    // and "list" is doPrintSheetList.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("list");
    // The marks expected on paper, in the order of printing.
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<int>("boxes"); // messages naming the PDF files the sheets became
    QTest::addColumn<int>("closeSignals");

    const QStringList all {"A", "B", "C", "D"};
    QTest::newRow("doPrint(false): every sheet, no box") << "print quietly" << QStringList() << all << 0 << 1;
    QTest::newRow("doPrint(): every sheet, the files named") << "print" << QStringList() << all << 1 << 1;
    // List entries are sheet numbers counted from 1, so "1" and "3" give the marks A and C.
    QTest::newRow("list 1, 3") << "list" << QStringList {"1", "3"} << QStringList {"A", "C"} << 0 << 0;
    // The sheets come out as listed, not sorted: C is printed before A.
    QTest::newRow("list in its own order") << "list" << QStringList {"3", "1"} << QStringList {"C", "A"} << 0 << 0;
    // In the six-sheet book, sheets 2, 5 and 6 carry the instruction labels, so of these four
    // entries just sheet 1 is left.
    QTest::newRow("instruction sheets skipped by lists")
        << "list" << QStringList {"2", "5", "6", "1"} << QStringList {"A"} << 0 << 0;
    // "0" and "-1" lie before the first sheet, "9" lies beyond the sixth, and "x" and the empty
    // text are no numbers; all are passed over without a message.
    QTest::newRow("entries that name no sheet")
        << "list" << QStringList {"0", "9", "x", "", "-1"} << QStringList() << 0 << 0;
}

void tst_PrintPreview::printing()
{
    QFETCH(QString, action);
    QFETCH(QStringList, list);
    QFETCH(QStringList, printed);
    QFETCH(int, boxes);
    QFETCH(int, closeSignals);

    // Sheets 2, 5 and 6 are instruction sheets; printing everything prints them too, so the
    // full print uses the first four sheets only.
    const bool withInstructions = action == QLatin1String("list");
    // The list rows need six sheets so that entries 5 and 6 name real sheets and are left out for
    // their labels, not for being out of range.
    const CellWorkbook book = withInstructions
        ? fixture(6, 0, {"Sheet1", "填写说明", "Sheet3", "Sheet4", "填表说明", "填写说明"})
        : fixture(4, 0, {"Sheet1", "填写说明", "Sheet3", "填表说明"});
    Table table(book);
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    // The spy, the closer and the script start after construction, so they record the print alone.
    QSignalSpy closing(&preview, &YDKPrintPreviewDlg::closeWidget);
    SuccessBoxCloser closer;
    YDKMessageBoxScript script;

    if (action == QLatin1String("print quietly"))
        preview.doPrint(false);
    else if (action == QLatin1String("print"))
        preview.doPrint();
    else
        preview.doPrintSheetList(list);

    QCOMPARE(printedMarks(m_pdf.path()), printed);
    // Nothing reached a printer: the message says where the sheets went instead.
    QCOMPARE(closer.closed(), 0);
    // The script collects the texts of the boxes shown, which makes its count the number of
    // messages.
    QCOMPARE(script.texts().size(), boxes);
    if (boxes > 0)
        QVERIFY2(script.texts().first().contains(QDir::toNativeSeparators(m_pdf.path())),
            qPrintable(script.texts().first()));
    QCOMPARE(closing.count(), closeSignals);
}

// Goes through the window's own print action, the way a user does, and not through doPrint.
void tst_PrintPreview::printFromWindowAction()
{
    Table table(fixture(2, 0));
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    QSignalSpy closing(&preview, &YDKPrintPreviewDlg::closeWidget);
    SuccessBoxCloser closer;
    YDKMessageBoxScript script;
    // Stays null if no action bears the text, and the check after the loop then ends the test
    // before the pointer is used.
    QAction *print = nullptr;
    for (QAction *a : preview.findChildren<QAction *>()) {
        if (a->text() == QStringLiteral("打印"))
            print = a;
    }
    QVERIFY(print);
    QVERIFY(!print->isCheckable());
    // A file an earlier print left unreported is not this print's.
    platform::notePrintedPdf(QStringLiteral("/elsewhere/print-0001-sheet-1.pdf"));
    // The print is over when trigger returns, so the files and the signal can be checked straight
    // away.
    print->trigger();
    QCOMPARE(printedMarks(m_pdf.path()), (QStringList {"A", "B"}));
    QCOMPARE(closing.count(), 1);
    QCOMPARE(closer.closed(), 0);
    // The print ends with its message: the two files it wrote, by their folder.
    QCOMPARE(script.texts(),
        QStringList {
            QStringLiteral("未连接打印机，已打印为2个PDF文件，保存在：\n") + QDir::toNativeSeparators(m_pdf.path())});
}

// A value that paper prints as "###" (read from the printed file) is no text cut at its edge:
// the question of cut texts does not name it, and with nothing else cut the print asks nothing
// and ends with its one box.
void tst_PrintPreview::hashedValuesAreNoCutTexts()
{
    CellWorkbook book = fixture(1, 0);
    // Far wider than any column the fitting can give it, even at the least size.
    const QString value = QStringLiteral("1234567890").repeated(12);
    // Column 3, row 4. Messages name the row first, which is why the text looked for further down
    // is 第4行第3列.
    book.sheets[0].cell(3, 4).text = value;
    Table table(book);
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    SuccessBoxCloser closer;
    // One Ok is ready for the box at the end of the print. A question about cut texts would add a
    // second text and fail the count below.
    YDKMessageBoxScript script({QMessageBox::Ok});
    QAction *print = nullptr;
    for (QAction *a : preview.findChildren<QAction *>()) {
        if (a->text() == QStringLiteral("打印"))
            print = a;
    }
    QVERIFY(print);
    print->trigger();

    const QStringList files = QDir(m_pdf.path()).entryList({QStringLiteral("print-*.pdf")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QProcess text;
    // "-" makes pdftotext write to its standard output, so no text file is needed.
    text.start(QStringLiteral("pdftotext"), {QDir(m_pdf.path()).filePath(files.first()), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("###")), qPrintable(printed));
    // Ten digits in a row would already mean that part of the value was printed; a value shown as
    // "###" must leave none.
    QVERIFY2(!printed.contains(QStringLiteral("1234567890")), qPrintable(printed));

    // One text means the print asked nothing beforehand: the question would have been a box of its
    // own.
    QCOMPARE(script.texts().size(), 1);
    QVERIFY2(!script.texts().first().contains(QStringLiteral("第4行第3列")), qPrintable(script.texts().first()));
    // A single file is announced without a count, unlike the two-sheet print, whose message says
    // 2个PDF文件.
    QVERIFY2(script.texts().first().startsWith(QStringLiteral("未连接打印机，已打印为PDF文件")),
        qPrintable(script.texts().first()));
}

// "插入表名" prints the table's name as the project shows it, which the tab's control carries,
// not the sheet's label.
void tst_PrintPreview::headerPrintsTheTableName()
{
    Table table(fixture(1, 0));
    // "&N" in the middle part of the header is the code that the print replaces with the table's
    // name.
    table.source()->dynamicCall("PrintSetHead(string, string, string)", QString(), QStringLiteral("&N"), QString());
    // Set before the engine is built, because the engine takes the name over from the source
    // control.
    table.source()->dynamicCall("PrintSetTableName(QString)", QStringLiteral("钢筋安装检验批甲"));
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    QCOMPARE(preview.tableName(), QStringLiteral("钢筋安装检验批甲"));
    preview.doPrint(false);
    const QStringList files = QDir(m_pdf.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QDir(m_pdf.path()).filePath(files.first()), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("钢筋安装检验批甲")), qPrintable(printed));
    const QString label = printfixture::cellOf(preview.previewControl())->workbook().sheets[0].label;
    // The label must be absent as well; finding the right name alone would not rule out that both
    // were printed.
    QVERIFY2(!printed.contains(label), qPrintable(printed));
}

void tst_PrintPreview::previewIsThePrint_data()
{
    QTest::addColumn<int>("singleColour");

    QTest::newRow("single colour") << 1;
    QTest::newRow("in colour") << 0;
}

// The paper of the preview and the printed page, rendered at one scale, are one picture: the
// same line breaks and sizes, the stamp on both, grey where the print is grey, the margins as
// paper and the header in them.
void tst_PrintPreview::previewIsThePrint()
{
    QFETCH(int, singleColour);
    CellWorkbook book;
    addSheet(book, 0, 8, 3, 600, 120, QStringLiteral("row"));
    // The data row's flag: 1 prints in one colour, 0 in colour.
    book.print.para[1] = singleColour;
    book.print.header[1] = QStringLiteral("HEADER-MID");
    CellSheet &s = book.sheets[0];
    // Long enough to need several lines, so that a line broken at another word on screen than on
    // paper changes the picture.
    s.cell(2, 2).text = QStringLiteral("Concrete cover measured at every bar of the slab, all within tolerance "
                                       "except 198.5 and 12.30 which were checked again on BG-2026-12-0001");
    s.cell(2, 2).format.textStyle = 2;
    // Room for the lines of the wrapped text in this row.
    s.rowHeights[2] = 300;
    s.cell(3, 4).text = QStringLiteral("87.5 %");
    s.cell(3, 4).format.fontSize = 20;
    s.cell(1, 8).text = QStringLiteral("LAST LINE");
    s.cell(1, 1).text = QString::fromUtf8("检验批报验申请表");
    s.cell(1, 1).format.fontStyle = 2;
    s.cell(1, 1).format.fontSize = 18;
    // A red ring on white. It is the colour this test puts into the book, and the saturation
    // counts at the end look for it.
    QImage stamp(90, 90, QImage::Format_RGB32);
    stamp.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved.
        QPainter p(&stamp);
        p.setPen(QPen(Qt::red, 6));
        p.drawEllipse(QRect(8, 8, 74, 74));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    stamp.save(&buffer, "PNG");
    // The float refers to its picture by index, here 0, the first one in the book's list.
    book.pictures.append({bytes, "png"});
    CellFloatImage f;
    f.name = QStringLiteral("stamp");
    f.picture = 0;
    f.anchorCol = 2;
    f.anchorRow = 5;
    f.width = stamp.width();
    f.height = stamp.height();
    s.floats.append(f);
    Table table(book);
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    // Sized and shown for real, since the comparison uses the pixels the paper widget paints; the
    // wait lets the window appear before the grab.
    preview.resize(1000, 1400);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview, 10000));
    YDKPaperWidget *paper = preview.paperWidgets().value(0);
    QVERIFY(paper);
    QCOMPARE(paper->pages().size(), 1);
    const QRect onScreen = paper->pageRect(0);
    // The whole paper widget is grabbed and the page cut out of it. Both pictures are brought to
    // one pixel format before they are compared.
    const QImage shown = paper->grab().toImage().copy(onScreen).convertToFormat(QImage::Format_RGB32);

    preview.doPrint(false);
    const QStringList files = QDir(m_pdf.path()).entryList({QStringLiteral("print-*.pdf")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString pdf = m_pdf.path() + QLatin1Char('/') + files.first();
    // Renders the PDF at exactly the width and height the page has on screen, so that pixels at
    // the same place can be compared.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-scale-to-x"), QString::number(onScreen.width()), QStringLiteral("-scale-to-y"),
            QString::number(onScreen.height()), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            m_pdf.path() + QStringLiteral("/page")});
    QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
    const QImage printed = QImage(m_pdf.path() + QStringLiteral("/page.png")).convertToFormat(QImage::Format_RGB32);
    // The loop below walks both pictures with one pair of coordinates, which needs equal sizes.
    QCOMPARE(printed.size(), shown.size());
    // With the variable set to a folder, both pictures are kept there for looking at. The row's
    // flag in the name keeps the second row from overwriting the first.
    if (!qEnvironmentVariableIsEmpty("YDK_PREVIEW_SHOTS")) {
        shown.save(qEnvironmentVariable("YDK_PREVIEW_SHOTS") + QStringLiteral("/preview-%1.png").arg(singleColour));
        printed.save(qEnvironmentVariable("YDK_PREVIEW_SHOTS") + QStringLiteral("/printed-%1.png").arg(singleColour));
    }

    // Compared a little blurred, so antialiasing and hinting do not count; a line broken
    // elsewhere, a missing stamp or header, or another colour does.
    const QSize coarse = shown.size() / 4;
    // A quarter of the size each way, so one coarse pixel blends about 4 × 4 = 16 of the
    // originals.
    const QImage a = shown.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = printed.scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0, colouredShown = 0, colouredPrinted = 0, inked = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor ca = a.pixelColor(x, y), cb = b.pixelColor(x, y);
            // A comparison counts as 0 or 1. A pixel differs when its grey value is more than 60
            // of 255 steps away from the other's.
            differing += std::abs(qGray(ca.rgb()) - qGray(cb.rgb())) > 60;
            inked += qGray(cb.rgb()) < 200;
            // Pure grey has a saturation of 0, so the limit of 80 lets through clearly coloured
            // pixels and leaves out faint tints.
            colouredShown += ca.hsvSaturation() > 80;
            colouredPrinted += cb.hsvSaturation() > 80;
        }
    }
    // Two blank pages would agree perfectly; this makes sure there is something on the print to
    // compare.
    QVERIFY(inked > 100);
    // Fewer than one pixel in 200, half a percent, may differ. Of 200 × 283 = 56600 coarse pixels,
    // 282 would pass and 283 would fail.
    QVERIFY2(differing * 200 < a.width() * a.height(),
        qPrintable(QStringLiteral("%1 of %2 coarse pixels differ").arg(differing).arg(a.width() * a.height())));
    if (singleColour) {
        QCOMPARE(colouredShown, 0);
        QCOMPARE(colouredPrinted, 0);
    } else {
        QVERIFY(colouredPrinted > 10);
        // The blur and the antialiasing differ between the two, so the amounts of colour need to
        // agree only within a factor of two: with 40 coloured pixels printed, 21 to 79 on screen
        // pass.
        QVERIFY(colouredShown > colouredPrinted / 2 && colouredShown < colouredPrinted * 2);
    }
}

// 80 % sends 0.8 to the preview control and shows the papers and their pages at 80 % of their
// size, painted again at it; 100 % shows them as before.
void tst_PrintPreview::zoom()
{
    Table table(fixture(1, 0));
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    // Zooming is checked on two sides: the call that reaches this control and the size of the
    // paper widget.
    CellControl *cell = printfixture::cellOf(preview.previewControl());
    QCOMPARE(preview.zoomText(), QStringLiteral("100%"));
    YDKPaperWidget *paper = preview.paperWidgets().value(0);
    QVERIFY(paper);
    const QSize full = paper->minimumSize();
    QVERIFY(!paper->pages().isEmpty());
    const int fullPage = paper->pages().first().width();
    // Switched on after construction, so the log holds nothing but what the zoom sends.
    cell->setCallLogEnabled(true);

    // The Down key moves the box to its next entry, 80%, as a user at the keyboard would.
    QTest::keyClick(preview.zoomBox(), Qt::Key_Down);
    QCOMPARE(cell->callLog().size(), 1);
    const CellControl::CallRecord &call = cell->callLog().first();
    QCOMPARE(call.signature, QByteArray("SetScreenScale(int,double)"));
    QCOMPARE(call.args.value(0).toInt(), 0);
    QCOMPARE(call.args.value(1).toDouble(), 0.8);
    QCOMPARE(preview.zoomText(), QStringLiteral("80%"));
    // Each side is rounded by itself: a portrait paper of 850 × 1190 becomes 680 × 952.
    QCOMPARE(paper->minimumSize(), (QSizeF(full) * 0.8).toSize());
    // Equal minimum and maximum sizes fix the paper, so the layout cannot stretch it back.
    QCOMPARE(paper->maximumSize(), paper->minimumSize());
    // The painted page has its own rounding inside the paper, hence the two pixels of leeway.
    QVERIFY(qAbs(paper->pages().first().width() - fullPage * 0.8) <= 2);

    QTest::keyClick(preview.zoomBox(), Qt::Key_Up);
    QCOMPARE(preview.zoomText(), QStringLiteral("100%"));
    // Exactly the first size again, with no leeway: going to 80% and back must leave no rounding
    // behind.
    QCOMPARE(paper->minimumSize(), full);
    QCOMPARE(paper->pages().first().width(), fullPage);
}

// Follows a page setup all the way: edited on the preview control, copied to the source control,
// saved to the table file and its cache copy, and read back when the pages are rebuilt.
void tst_PrintPreview::copyPrintSettingsAndRebuild()
{
    Table table(fixture(2, 0));
    // Starts without a cache copy, so the one compared further down must have been written by the
    // engine.
    QFile::remove(table.cachePath());
    QWidget host;
    host.setGeometry(30, 40, 900, 700);
    auto *preview = new YDKPrintPreviewDlg(table.path(), table.cacheFolder(), table.source(), &host);

    // The page setup edits the preview control.
    QAxWidget *edited = preview->previewControl();
    // Each setting gets values of its own, mostly different within one call, so that arguments
    // passed on in the wrong order show up.
    edited->dynamicCall("PrintRange(int, int,int,int)", 1, 2, 3, 5);
    edited->dynamicCall("PrintLabel(int, int)", 0, 1);
    edited->dynamicCall("PrintSetScale(double)", 0.75);
    edited->dynamicCall("PrintSetHead(string, string, string)", "left", "", "&P");
    // The empty middle part has to keep its place; lost on the way, "&P" would move from the right
    // part to the middle.
    edited->dynamicCall("PrintSetFoot(string, string,string)", "", "middle", "");
    edited->dynamicCall("PrintSetMargin(int,int,int,int)", 110, 120, 130, 140);
    edited->dynamicCall("PrintSetAlign(int,int)", 1, 0);
    edited->dynamicCall("PrintPageBreak(int)", 1);
    edited->dynamicCall("SetMergeRangePrintAttr(int,int)", 0, 1);
    edited->dynamicCall("PrintAdjustPageLen(int)", 1);
    edited->dynamicCall("PrintSetOrient(int)", 1);

    // Switched on after construction, whose own save would otherwise stand at the head of the log.
    table.sourceCell()->setCallLogEnabled(true);
    preview->copyPrintSettings();

    QList<QByteArray> signatures;
    QList<QVariantList> args;
    for (const CellControl::CallRecord &call : table.sourceCell()->callLog()) {
        signatures.append(call.signature);
        args.append(call.args);
    }
    // The order matters at the end: SaveFile follows all the setters, so the saved document
    // already holds every setting. The texts are compared letter by letter, blanks in the
    // signatures included.
    const QList<QByteArray> expected {"PrintRange(int, int,int,int)", "PrintLabel(int, int)", "PrintSetScale(double)",
        "PrintSetHead(string, string, string)", "PrintSetFoot(string, string,string)",
        "PrintSetMargin(int,int,int,int)", "PrintSetAlign(int,int)", "PrintPageBreak(int)",
        "SetMergeRangePrintAttr(int,int)", "PrintAdjustPageLen(int)", "PrintSetOrient(int)", "SaveFile(string, int)",
        "CloseFile()"};
    QCOMPARE(signatures, expected);
    QCOMPARE(args[0], (QVariantList {1, 2, 3, 5}));
    QCOMPARE(args[1], (QVariantList {0, 1})); // label 2: the row heading only
    QCOMPARE(args[2].value(0).toDouble(), 0.75);
    QCOMPARE(args[3], (QVariantList {"left", "", "&P"}));
    QCOMPARE(args[4], (QVariantList {"", "middle", ""}));
    // The setter takes top, left, bottom, right.
    QCOMPARE(args[5], (QVariantList {110, 120, 130, 140}));
    QCOMPARE(args[6], (QVariantList {1, 0}));
    QCOMPARE(args[7], (QVariantList {1}));
    QCOMPARE(args[8], (QVariantList {0, 1}));
    QCOMPARE(args[9], (QVariantList {1}));
    QCOMPARE(args[10], (QVariantList {1}));

    // The table file and its cache copy carry the settings and keep the configuration.
    QByteArray config;
    const CellPrintSettings saved = fileWorkbook(table.path(), &config).print;
    QCOMPARE(config, kConfig);
    QCOMPARE(fileBytes(table.cachePath()), fileBytes(table.path()));
    // The file holds the same settings as the control that was edited, including any the calls
    // above did not touch.
    QCOMPARE(saved, printfixture::cellOf(edited)->workbook().print);
    // The stored margins begin with the left one, while the setter begins with the top: of 110,
    // 120, 130, 140 the second value, 120, comes first.
    QCOMPARE(saved.margins[0], 120);
    QCOMPARE(saved.orient, 1);

    // Rebuilt from the file: landscape pages, and the host widens keeping place and height.
    preview->updatePageLabel(2);
    preview->rebuildPages();
    // Landscape papers are wider, so the host grows from 900 to 1230; its position (30, 40) and
    // its height of 700 stay.
    QCOMPARE(host.geometry(), QRect(30, 40, 1230, 700));
    QCOMPARE(preview->paperWidgets().size(), 2);
    for (YDKPaperWidget *p : preview->paperWidgets())
        QCOMPARE(p->minimumSize(), QSize(1190, 850));
    QCOMPARE(preview->totalPagesText(), QStringLiteral("2"));
    // The page chosen before the rebuild is kept, as the rebuilt document still has a page 2.
    QCOMPARE(preview->currentPageText(), QStringLiteral("2"));
    // The preview was given the host as its parent; it is deleted here, before the host goes out
    // of scope.
    delete preview;
}

// A header is read back as one text with its parts joined by "|". If it does not split into
// exactly three parts it cannot be handed to the setter, and the source control keeps the header
// it had. The footer is judged separately.
void tst_PrintPreview::headerWithoutThreeParts()
{
    Table table(fixture(1, 0));
    table.source()->dynamicCall("PrintSetHead(string, string, string)", "keep", "this", "header");
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    // A "|" inside a part gives four parts.
    preview.previewControl()->dynamicCall("PrintSetHead(string, string, string)", "a|b", "c", "d");
    preview.previewControl()->dynamicCall("PrintSetFoot(string, string,string)", "x", "y", "z");
    preview.copyPrintSettings();
    // "a|b", "c" and "d" read back as a|b|c|d, four parts, so the old header stands whole.
    QCOMPARE(table.source()->dynamicCall("PrintGetHeader()").toString(), QStringLiteral("keep|this|header"));
    QCOMPARE(table.source()->dynamicCall("PrintGetFooter()").toString(), QStringLiteral("x|y|z"));
}

void tst_PrintPreview::saveFailures_data()
{
    // "cell" saves through the real spreadsheet control; the other values are modes of SaveDouble.
    QTest::addColumn<QString>("source");
    // How many saves of the real control fail first, with -1 for all of them. The rows with the
    // double do not use it.
    QTest::addColumn<int>("failingSaves");
    QTest::addColumn<bool>("saved");
    // SaveFile calls expected: the engine stops at the first good save and gives up after five.
    QTest::addColumn<int>("attempts");

    QTest::newRow("first attempt fails, the second saves") << "cell" << 1 << true << 2;
    QTest::newRow("every save fails") << "cell" << -1 << false << 5;
    // An empty read-back is one failed attempt: the next one is tried.
    QTest::newRow("reported save leaves an empty file") << "empty" << 0 << false << 5;
    QTest::newRow("reported save leaves no file") << "none" << 0 << false << 5;
}

void tst_PrintPreview::saveFailures()
{
    QFETCH(QString, source);
    QFETCH(int, failingSaves);
    QFETCH(bool, saved);
    QFETCH(int, attempts);

    const CellWorkbook onDisk = fixture(1, 0);
    CellWorkbook shown = onDisk;
    shown.sheets[0].cell(2, 2).text = QStringLiteral("unsaved edit");
    Table table(onDisk, &shown);
    {
        // A cache copy with known bytes, so that a failed save can be seen to have left it alone.
        // The block closes the file before the engine runs.
        QFile cache(table.cachePath());
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write("queued copy");
    }
    const QByteArray tableBefore = fileBytes(table.path());

    // Stays null for the real control, which is also how the count below knows which of the two
    // counters to read.
    std::unique_ptr<QAxWidget> saveDouble;
    QAxWidget *control = table.source();
    SaveDouble::saves = 0;
    if (source == QLatin1String("cell")) {
        table.sourceCell()->setCallLogEnabled(true);
        table.sourceCell()->setFailingSaves(failingSaves);
    } else {
        SaveDouble::mode = source.toLatin1();
        saveDouble = std::make_unique<QAxWidget>(kSaveDoubleId);
        control = saveDouble.get();
    }

    QString message;
    // The save happens in the constructor, so its failure arrives as an exception from there and
    // no engine exists afterwards.
    try {
        YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), control, nullptr);
    } catch (const RVNException &e) {
        message = e.message();
    }

    // The double counts its own saves; the real control's are counted from the log switched on
    // above.
    const int made = saveDouble ? SaveDouble::saves : countCalls(table.sourceCell(), "SaveFile");
    QCOMPARE(made, attempts);
    // The temporary save files are removed after failed attempts as well as after a good one.
    QCOMPARE(QDir(YDKSaveTempFile::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    if (saved) {
        QCOMPARE(message, QString());
        QCOMPARE(fileWorkbook(table.path()).sheets[0].cell(2, 2).text, QStringLiteral("unsaved edit"));
        QCOMPARE(fileBytes(table.cachePath()), fileBytes(table.path()));
    } else {
        QCOMPARE(message, QStringLiteral("文件保存失败"));
        // A save that failed replaces nothing: the table file and the waiting cache copy both keep
        // their bytes.
        QCOMPARE(fileBytes(table.path()), tableBefore);
        QCOMPARE(fileBytes(table.cachePath()), QByteArray("queued copy"));
    }
}

// The upload pass holds the copies lock from its look at the queue to its replacement of the
// table's copies; the print engine's save must not land in between.
void tst_PrintPreview::saveWaitsForTheCopiesLock()
{
    const CellWorkbook onDisk = fixture(1, 0);
    CellWorkbook shown = onDisk;
    shown.sheets[0].cell(2, 2).text = QStringLiteral("edit while the pass runs");
    Table table(onDisk, &shown);
    const QByteArray before = fileBytes(table.path());
    // Starts at zero, so acquire blocks until the other thread has released it, which it does with
    // the lock already in its hands.
    QSemaphore held;
    QByteArray seenAtRelease;
    std::atomic<bool> released {false};
    std::thread pass([&] {
        // Held to the end of the lambda, so both the reading and the flag below happen under the
        // lock.
        QMutexLocker copies(&tableCopiesMutex());
        held.release();
        // Leaves the engine time to reach its save. One that did not wait would write the table
        // file during this pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Read while the lock is still held; an edit found here would mean the save had slipped
        // in.
        seenAtRelease = fileBytes(table.path());
        // Set before the locker lets go, so a save that had to wait for the lock finds it true.
        released = true;
    });
    // Without this wait the engine could take the lock first, and the test would say nothing about
    // waiting.
    held.acquire();
    bool savedAfterRelease = false;
    {
        YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
        // The save inside waited for the lock: the pass had let it go before the save could end.
        savedAfterRelease = released;
    }
    // Joined before the first check, because a failing QVERIFY returns from the function and
    // destroying a thread that is still joinable ends the program.
    pass.join();
    QVERIFY(savedAfterRelease);
    QCOMPARE(seenAtRelease, before);
    QCOMPARE(fileWorkbook(table.path()).sheets[0].cell(2, 2).text, QStringLiteral("edit while the pass runs"));
    QCOMPARE(fileBytes(table.cachePath()), fileBytes(table.path()));
}

void tst_PrintPreview::damagedTableFileIsKept()
{
    Table table(fixture(1, 0));
    {
        QFile file(table.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a table file");
    }
    table.sourceCell()->setCallLogEnabled(true);
    QString message;
    try {
        YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    } catch (const RVNException &e) {
        message = e.message();
    }
    // Its configuration cannot be read back, so it is not written over.
    QCOMPARE(message, QStringLiteral("文件打开失败"));
    QCOMPARE(fileBytes(table.path()), QByteArray("not a table file"));
    QVERIFY(!QFile::exists(table.cachePath()));
    // The engine reads the configuration first and stops there, before it asks the control for a
    // save.
    QCOMPARE(countCalls(table.sourceCell(), "SaveFile"), 0);
}

// A path to a file that is not there is told to the user; an empty path is passed over in silence.
// Both leave the engine empty.
void tst_PrintPreview::missingTable_data()
{
    QTest::addColumn<bool>("emptyPath");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("missing file") << false << QStringList {"文件不存在"};
    QTest::newRow("empty path") << true << QStringList();
}

void tst_PrintPreview::missingTable()
{
    QFETCH(bool, emptyPath);
    QFETCH(QStringList, boxes);

    Table table(fixture(2, 0));
    QFile::remove(table.path());
    table.sourceCell()->setCallLogEnabled(true);
    YDKMessageBoxScript script;
    SuccessBoxCloser closer;
    // Neither case throws: the constructor finishes and leaves an engine without a control or
    // papers.
    YDKPrintPreviewDlg preview(emptyPath ? QString() : table.path(), table.cacheFolder(), table.source(), nullptr);

    QCOMPARE(script.texts(), boxes);
    QVERIFY(!preview.previewControl());
    QVERIFY(preview.paperWidgets().isEmpty());
    QCOMPARE(preview.totalPagesText(), QStringLiteral("0"));

    // Both entries would be good sheets of the book, so nothing is printed for want of a document
    // and not because of the list.
    QStringList list {"1", "2"};
    // With no preview control, each of these calls has to return without printing, saving or
    // showing a success box.
    preview.doPrint();
    preview.doPrint(false);
    preview.doPrintSheetList(list);
    preview.copyPrintSettings();
    preview.zoomBox()->setCurrentText(QStringLiteral("80%"));
    // The box itself still changes its text, though there is no control to scale.
    QCOMPARE(preview.zoomText(), QStringLiteral("80%"));
    QVERIFY(QDir(m_pdf.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(closer.closed(), 0);
    // Not even copyPrintSettings touched the source control, so no save was tried, and the missing
    // file is not created again.
    QVERIFY(table.sourceCell()->callLog().isEmpty());
    QVERIFY(!QFile::exists(table.path()));
    QVERIFY(!QFile::exists(table.cachePath()));

    preview.rebuildPages();
    QVERIFY(!preview.previewControl());
    QVERIFY(preview.paperWidgets().isEmpty());
    QCOMPARE(preview.totalPagesText(), QStringLiteral("0"));
}

// The two ways of losing the file are reported differently: a missing one by a message box, an
// unreadable one by an exception.
void tst_PrintPreview::rebuildWithoutItsFile_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("error");

    QTest::newRow("file removed") << false << QStringList {"文件不存在"} << QString();
    QTest::newRow("file damaged") << true << QStringList() << QStringLiteral("文件打开失败");
}

void tst_PrintPreview::rebuildWithoutItsFile()
{
    QFETCH(bool, damaged);
    QFETCH(QStringList, boxes);
    QFETCH(QString, error);

    Table table(fixture(2, 0));
    // Built while the file is still good, so there are a control and two papers for the rebuild to
    // clear away.
    YDKPrintPreviewDlg preview(table.path(), table.cacheFolder(), table.source(), nullptr);
    QCOMPARE(preview.paperWidgets().size(), 2);
    QFile::remove(table.path());
    if (damaged) {
        QFile file(table.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("damaged");
    }
    // Set up after the constructor, so it collects what the rebuild shows and nothing from before.
    YDKMessageBoxScript script;
    QString message;
    try {
        preview.rebuildPages();
    } catch (const RVNException &e) {
        message = e.message();
    }
    // Whatever went wrong, the window is left empty and prints nothing.
    QCOMPARE(message, error);
    QCOMPARE(script.texts(), boxes);
    QVERIFY(!preview.previewControl());
    QVERIFY(preview.paperWidgets().isEmpty());
    QCOMPARE(preview.totalPagesText(), QStringLiteral("0"));
    preview.doPrint(false);
    QVERIFY(QDir(m_pdf.path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(tst_PrintPreview)
#include "tst_printpreview.moc"
