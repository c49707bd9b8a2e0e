/*
 * Checks the preview of the contact list and what printing from it leaves behind: a PDF file, a
 * job on a simulated printer, or nothing, together with the box that tells the user. Tests build a
 * table shaped like the editor's, hand it to the dialog and print through doPrint() or the 打印
 * action. Before each test init() points YDK_PRINT_PDF_DIR at a new folder, so the files found
 * there belong to that test. Printed files are read back with command line PDF tools and
 * printcheck::readWords(), so the checks judge the finished pages. A YDKMessageBoxScript has to be
 * alive before printing starts, since a print ends with a box.
 */
#include "../../Print/PrintCheck.h"
#include "FontSubstitutions.h"
#include "PrintRoute.h"
#include "SmallFileSystem.h"
#include "WhenShown.h"
#include "YDKAtomicFile.h"
#include "YDKContactsPreviewChoosePrinterDlg.h"
#include "YDKContactsPreviewDlg.h"
#include "YDKMessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The editor's table: 9 columns, the fourth the default flag.
std::unique_ptr<QStandardItemModel> editorRows(const QList<QStringList> &rows)
{
    // Nine columns from the start, so the header labels exist for a list without rows too. Each
    // row should bring nine texts; appendRow() hands the items to the model, which deletes them.
    auto model = std::make_unique<QStandardItemModel>(0, 9);
    model->setHorizontalHeaderLabels(
        {"单位类型", "单位名称", "姓名", "是否默认", "职务", "联系方式", "邮箱", "QQ", "备注"});
    for (const QStringList &texts : rows) {
        QList<QStandardItem *> row;
        for (const QString &text : texts)
            row << new QStandardItem(text);
        model->appendRow(row);
    }
    return model;
}

QStringList contactRow(int i, const QString &mail = QString())
{
    // The running number is part of the name and of the default address, which lets a test
    // recognise each row in the printed text.
    return {"施工单位", "甲建筑公司", QStringLiteral("人员%1").arg(i), "否", "项目经理", "13800000000",
        mail.isEmpty() ? QStringLiteral("p%1@ex.cn").arg(i) : mail, "10001", ""};
}

// The readers of the printed file are child processes: on a starved machine they take far longer
// than alone.
QString run(const QString &program, const QStringList &args)
{
    // A program that does not finish within two minutes gives an empty string. Exit code and error
    // output are not looked at, so callers have to notice a failure by the content they expect.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pageCount(const QString &pdf)
{
    // A line "Pages:   3" gives 3. If the tool printed nothing usable, the capture is empty and
    // toInt() turns it into 0, which no caller accepts as a page count.
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QString pageText(const QString &pdf, int page)
{
    // Pages count from 1. Giving the same number as first and last page limits the text to that
    // one page; -layout keeps the words of a table row on a line, and "-" sends the text to
    // standard output.
    const QString n = QString::number(page);
    return run(QStringLiteral("pdftotext"), {"-layout", "-f", n, "-l", n, pdf, "-"});
}

} // namespace

class tst_ContactsPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void copyLacksTheDefaultColumn();
    void sheetReadsInPrintColours();
    void cellSizeHint_data();
    void cellSizeHint();
    void chooserKeepsOrSetsThePrinter();
    void printsPagesToPdf_data();
    void printsPagesToPdf();
    void longTextsStayAboveTheBottomMargin();
    void printedCellsHoldTheirTexts_data();
    void printedCellsHoldTheirTexts();
    void phoneNumbersStayWhole_data();
    void phoneNumbersStayWhole();
    void namedPrinterMissing();
    void listAppearsOnlyWhole();
    void refusingPdfFolderTold_data();
    void refusingPdfFolderTold();
    void printTellsWhatItDid_data();
    void printTellsWhatItDid();
    void failedPaintLeavesNoFile();

private:
    // Prints the rows through the PDF route; the path of the one file written.
    QString printToPdf(const QList<QStringList> &rows);

    // Also takes the page images and the rendered preview that some tests write, which is why the
    // PDF listings filter by "*.pdf".
    std::unique_ptr<QTemporaryDir> m_pdfDir;
};

void tst_ContactsPreview::initTestCase()
{
    // Done once before any dialog exists, so texts are laid out with the same fonts in all tests.
    // Should a check in this function fail, Qt Test does not run the test functions at all, and a
    // tool that is not installed is reported here and not as a wrong page.
    platform::registerFontSubstitutions();
    for (const char *tool : {"pdfinfo", "pdftotext", "pdftoppm"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), "scripts/install-deps installs it");
}

void tst_ContactsPreview::init()
{
    m_pdfDir.reset(new QTemporaryDir);
    // Set for every test, not just once: the folder is new each time, and refusingPdfFolderTold()
    // points the variable at another disk.
    qputenv("YDK_PRINT_PDF_DIR", m_pdfDir->path().toUtf8());
}

QString tst_ContactsPreview::printToPdf(const QList<QStringList> &rows)
{
    // Expects exactly one PDF afterwards, so it suits a folder that holds no earlier print. The
    // result is empty if that count is wrong.
    auto model = editorRows(rows);
    YDKContactsPreviewDlg preview(model.get());
    YDKMessageBoxScript script;
    // A file an earlier print left unreported is not this print's.
    platform::notePrintedPdf(QStringLiteral("/elsewhere/print-0001-sheet-1.pdf"));
    preview.doPrint();
    const QStringList files = QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files);
    if (files.size() != 1)
        return QString();
    const QString path = QDir(m_pdfDir->path()).filePath(files.first());
    // The one message names the file the list became.
    if (script.texts()
        != QStringList {QStringLiteral("未连接打印机，已打印为PDF文件：\n") + QDir::toNativeSeparators(path)})
        return QStringLiteral("message: ") + script.texts().join(QLatin1Char('|'));
    return path;
}

void tst_ContactsPreview::copyLacksTheDefaultColumn()
{
    auto model = editorRows({{"施工单位", "甲公司", "张三", "是", "项目经理", "138", "a@b.c", "1", "备"}});
    YDKContactsPreviewDlg preview(model.get());
    // Changed after the dialog was built. The copy must still read 张三, which proves that it does
    // not follow the editor's table.
    model->item(0, 2)->setText(QStringLiteral("改了"));
    QStandardItemModel *copy = preview.list();
    QCOMPARE(copy->columnCount(), 8);
    QStringList labels;
    QStringList texts;
    for (int column = 0; column < 8; ++column) {
        labels << copy->headerData(column, Qt::Horizontal).toString();
        texts << copy->item(0, column)->text();
    }
    // Without 是否默认, the fourth column, everything behind it moves one to the left: the role goes
    // from column 4 to column 3.
    QCOMPARE(labels, (QStringList {"单位类型", "单位名称", "姓名", "职务", "联系方式", "邮箱", "QQ", "备注"}));
    QCOMPARE(texts, (QStringList {"施工单位", "甲公司", "张三", "项目经理", "138", "a@b.c", "1", "备"}));
    QCOMPARE(preview.tableView()->model(), copy);
    QCOMPARE(YDKContactsPreviewDlg::titleText(), QStringLiteral("通 讯 录"));
}

void tst_ContactsPreview::sheetReadsInPrintColours()
{
    auto model = editorRows({{"施工单位", "甲公司", "张三", "是", "项目经理", "138", "a@b.c", "1", "备"}});
    YDKContactsPreviewDlg preview(model.get());
    QTableView *view = preview.tableView();
    // Nothing on the sheet can be edited or selected...
    QVERIFY(!view->isEnabled());
    // ...yet its texts are drawn black, not in disabled grey.
    preview.show();
    // The palette is read only once the window is exposed, so that anything showing the dialog
    // does to it is included.
    QVERIFY(QTest::qWaitForWindowExposed(&preview, 10000));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        QCOMPARE(view->palette().color(QPalette::Disabled, role), QColor(Qt::black));
}

void tst_ContactsPreview::cellSizeHint_data()
{
    // The height is 25 for each started group of 8 UTF-8 bytes: 8 bytes give 25, 9 give 50, 17
    // give 75, and an empty text gives 0. Bytes count, not characters: 张三丰 is three characters of
    // 3 bytes each, 9 in all, hence 50. The width stays 64.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("hint");
    QTest::newRow("empty") << "" << QSize(64, 0);
    QTest::newRow("8 bytes") << "abcdefgh" << QSize(64, 25);
    QTest::newRow("9 bytes") << "abcdefghi" << QSize(64, 50);
    QTest::newRow("9 bytes of three characters") << "张三丰" << QSize(64, 50);
    QTest::newRow("17 bytes") << "abcdefghijklmnopq" << QSize(64, 75);
}

void tst_ContactsPreview::cellSizeHint()
{
    QFETCH(QString, text);
    QFETCH(QSize, hint);
    auto model = editorRows({{text, "", "", "否", "", "", "", "", ""}});
    YDKContactsPreviewDlg preview(model.get());
    QTableView *view = preview.tableView();
    QCOMPARE(view->itemDelegate()->sizeHint({}, view->model()->index(0, 0)), hint);
}

void tst_ContactsPreview::chooserKeepsOrSetsThePrinter()
{
    auto model = editorRows({});
    YDKContactsPreviewDlg preview(model.get());
    preview.setPrinterName(QStringLiteral("一楼打印机"));
    // Has to be called before choosePrinter(), which returns only after the chooser is closed. The
    // zero timer waits for the event loop and fires while the chooser is open. The chooser is
    // searched for among the children of the top-level windows. Capturing the bare pointer is fine
    // for the string literals passed here, which live as long as the program.
    auto press = [](const char *objectName) {
        QTimer::singleShot(0, [objectName] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                for (auto *chooser : w->findChildren<YDKContactsPreviewChoosePrinterDlg *>()) {
                    if (auto *b = chooser->findChild<QPushButton *>(QLatin1String(objectName)))
                        b->click();
                }
            }
        });
    };
    // Cancelling must leave the name set above untouched, even though no such printer has to exist
    // on the machine.
    press("cancelButton");
    preview.choosePrinter();
    QCOMPARE(preview.printerName(), QStringLiteral("一楼打印机"));

    // Confirming a chooser without printers picks the default one.
    press("pushButton");
    preview.choosePrinter();
    QCOMPARE(preview.printerName(), QPrinterInfo::defaultPrinterName());
}

void tst_ContactsPreview::printsPagesToPdf_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("severalPages");
    // Even a list without rows prints one page, with the title, the header and the page number.
    QTest::newRow("empty list") << 0 << false;
    QTest::newRow("several pages") << 120 << true;
}

void tst_ContactsPreview::printsPagesToPdf()
{
    QFETCH(int, rows);
    QFETCH(bool, severalPages);
    QList<QStringList> list;
    for (int i = 0; i < rows; ++i)
        list << contactRow(i);
    const QString pdf = printToPdf(list);
    QVERIFY(!pdf.isEmpty());
    const int pages = pageCount(pdf);
    // At least three pages, so that one which is neither the first nor the last is read as well.
    if (severalPages)
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    else
        QCOMPARE(pages, 1);
    QStringList names;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pageText(pdf, page);
        QString dense = text;
        // All white space goes before searching: the title is written with blanks, "通 讯 录", and
        // the layout mode pads columns. With it gone, 通讯录 is found as one piece.
        dense.remove(QRegularExpression(QStringLiteral("\\s")));
        // Compares two truth values, so the title must be on page 1 and must be absent from each
        // later page. The labels below, by contrast, are required on every page.
        QCOMPARE(dense.contains(QStringLiteral("通讯录")), page == 1);
        for (const char *label : {"单位类型", "单位名称", "姓名", "职务", "联系方式", "邮箱", "QQ", "备注"})
            QVERIFY2(dense.contains(QString::fromUtf8(label)), label);
        QVERIFY(!dense.contains(QStringLiteral("是否默认")));
        const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
        // The page number is the last line of its page. trimmed() also takes off the form feed
        // that pdftotext puts at the end of a page.
        QCOMPARE(lines.last().trimmed(), QString::number(page));
        // Collects the row numbers in reading order over all pages: 人员17 gives "17". For 120 rows
        // the result has to be 0 to 119, so a row lost, doubled or swapped at a page break shows
        // up.
        const QRegularExpression name(QStringLiteral("人员(\\d+)"));
        for (auto m = name.globalMatch(text); m.hasNext();)
            names << m.next().captured(1);
    }
    // Every row printed once, in order.
    QStringList expected;
    for (int i = 0; i < rows; ++i)
        expected << QString::number(i);
    QCOMPARE(names, expected);
}

void tst_ContactsPreview::longTextsStayAboveTheBottomMargin()
{
    // Unbroken addresses wrap anywhere and make rows several lines high.
    QList<QStringList> list;
    for (int i = 0; i < 40; ++i)
        list << contactRow(
            i, QStringLiteral("project.manager.number%1.of.the.first.building@construction-company.cn").arg(i));
    const QString pdf = printToPdf(list);
    QVERIFY(!pdf.isEmpty());
    const int pages = pageCount(pdf);
    // Two pages or more, because the check for ink further down exempts the last page and would
    // otherwise test nothing.
    QVERIFY(pages >= 2);
    // At 72 dpi an A4 page is 595 x 842 points; its bottom margin is 25.4 mm = 72 points.
    const QString prefix = m_pdfDir->path() + QStringLiteral("/page");
    // At this resolution one pixel is one point, so margins given in points can be used as pixel
    // rows.
    run(QStringLiteral("pdftoppm"), {"-r", "72", "-gray", "-png", pdf, prefix});
    // Sorted by name, which is page order, since pdftoppm pads the page numbers to equal length.
    // The test for the last page below relies on it.
    const QStringList images = QDir(m_pdfDir->path()).entryList({"page*.png"}, QDir::Files, QDir::Name);
    QCOMPARE(images.size(), pages);
    for (const QString &file : images) {
        const QImage image(QDir(m_pdfDir->path()).filePath(file));
        QVERIFY(!image.isNull());
        // For a page 842 pixels high this is 842 - 72 + 2 = 772: the margin starts at row 770, and
        // two rows are left as slack for rounding. From there to the lower edge each pixel has to
        // be nearly white, above 240 of 255.
        const int marginTop = image.height() - 72 + 2;
        for (int y = marginTop; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(
                    qGray(image.pixel(x, y)) > 240, qPrintable(QStringLiteral("%1 at %2,%3").arg(file).arg(x).arg(y)));
        }
        // The body reaches into the lower part of the printable area: the page is used.
        bool inked = false;
        // Looks along a single pixel row, 150 above the margin, or row 622 in the example, for
        // anything darker than 200. A page broken much too early would be blank there; the last
        // page may be, as its rows can simply run out.
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, marginTop - 150)) < 200;
        QVERIFY2(inked || file == images.last(), qPrintable(file));
    }
}

void tst_ContactsPreview::printedCellsHoldTheirTexts_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QList<QStringList> demo;
    for (int i = 0; i < 30; ++i)
        demo << contactRow(i);
    QString record = QStringLiteral("负责主体结构施工质量检查，钢筋的牌号、规格、数量、安装位置和锚固方式的复核，"
                                    "受力钢筋连接接头质量的检查；");
    // Doubles the text until it has at least 200 characters; the cut below then makes it exactly
    // 200, whatever the length of the sentence.
    while (record.size() < 200)
        record += record;
    record.truncate(200);
    QList<QStringList> longer;
    // Every printed column except the phone and QQ numbers gets a text far wider than a narrow
    // column, so that wrapping is tried in nearly all of them at once and not just in the remarks.
    for (int i = 0; i < 6; ++i)
        longer << QStringList {"分包单位项目负责人", "北京市第三建筑工程有限公司城市副中心住宅项目第五项目经理部",
            "欧阳建国、司马振华（代签）", "否", "项目专业质量检查员", "13800000000",
            "project.manager.of.the.first.building@construction-company.cn", "1000100010", record};
    QTest::newRow("demo") << demo;
    QTest::newRow("over-long texts") << longer;
}

// Every text of the printed list lies inside its column and within the printable area, and
// each column reads, page by page, as its header and its cells' texts whole.
void tst_ContactsPreview::printedCellsHoldTheirTexts()
{
    QFETCH(QList<QStringList>, rows);
    const QString pdf = printToPdf(rows);
    QVERIFY(!pdf.isEmpty());
    const printcheck::PdfText text = printcheck::readWords(pdf);
    QVERIFY(text.ok);
    // A4 with margins of 31.8 mm at the sides and 25.4 mm above and below, in points.
    const double perMm = 72 / 25.4, tolerance = 0.5;
    const QRectF printable(QPointF(31.8 * perMm, 25.4 * perMm),
        QPointF(text.pageSize.width() - 31.8 * perMm, text.pageSize.height() - 25.4 * perMm));
    const QStringList labels {"单位类型", "单位名称", "姓名", "职务", "联系方式", "邮箱", "QQ", "备注"};
    // The eight columns share the width equally. On a page 595 points wide about 415 are
    // printable, so a column gets nearly 52.
    const double width = printable.width() / labels.size();
    QStringList faults;
    QVector<QString> printed(labels.size());
    for (int page = 0; page < text.pages; ++page) {
        QVector<QVector<printcheck::Word>> columns(labels.size());
        for (const printcheck::Word &w : text.words) {
            // Leaves out the title, whose characters come as three separate words because of the
            // blanks between them, and the page number. w.page counts from 0, the printed number
            // from 1. A word in a cell that equals its page number would be skipped too, so test
            // rows must not contain one.
            if (w.page != page || w.text == QStringLiteral("通") || w.text == QStringLiteral("讯")
                || w.text == QStringLiteral("录") || w.text == QString::number(page + 1))
                continue;
            if (!printable.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(w.box)) {
                faults << QStringLiteral("page %1: \"%2\" outside the printable area").arg(page + 1).arg(w.text);
                continue;
            }
            // The centre decides the column: one lying 120 points right of the margin gives 120 /
            // 52, so column 2. The clamp keeps a word at the very edge within the array. The edges
            // are then tested separately, so a word that is too wide is assigned to its column and
            // still reported.
            const int column = std::clamp(int((w.box.center().x() - printable.left()) / width), 0, labels.size() - 1);
            const double left = printable.left() + column * width;
            if (w.box.left() < left - tolerance || w.box.right() > left + width + tolerance)
                faults << QStringLiteral("page %1: \"%2\" runs over column %3").arg(page + 1).arg(w.text).arg(column);
            columns[column] << w;
        }
        for (int c = 0; c < labels.size(); ++c) {
            // Restores reading order within a column. Words whose centres differ in height by more
            // than half the smaller word's height are on different lines and go from top to
            // bottom; the others share a line and go from left to right. Comparing heights exactly
            // would split a line whose words sit slightly apart.
            std::stable_sort(columns[c].begin(), columns[c].end(), [](const auto &a, const auto &b) {
                const double line = std::min(a.box.height(), b.box.height()) / 2;
                if (std::abs(a.box.center().y() - b.box.center().y()) > line)
                    return a.box.center().y() < b.box.center().y();
                return a.box.left() < b.box.left();
            });
            QString joined;
            for (const printcheck::Word &w : qAsConst(columns[c]))
                joined += w.text;
            joined = printcheck::squeezed(joined);
            // Each page repeats the header, so it is required and cut off page by page. What
            // remains is appended, which lets a cell that continues on the next page come out as
            // one text.
            if (!joined.startsWith(labels[c]))
                faults << QStringLiteral("page %1: column %2 lacks its header").arg(page + 1).arg(labels[c]);
            printed[c] += joined.mid(labels[c].size());
        }
    }
    // Maps a printed column to the editor's column. Index 3, the default flag, is left out because
    // the list does not print it.
    const int shown[] = {0, 1, 2, 4, 5, 6, 7, 8};
    for (int c = 0; c < labels.size(); ++c) {
        QString expected;
        // The expected text is squeezed in the same way as the printed one, so line breaks inside
        // a cell do not count as differences.
        for (const QStringList &row : qAsConst(rows))
            expected += printcheck::squeezed(row.value(shown[c]));
        if (printed[c] != expected)
            faults << QStringLiteral("column %1 prints \"%2\" for \"%3\"").arg(labels[c], printed[c], expected);
    }
    // Faults are gathered and shown together: one wrong width usually moves many words, and the
    // full list shows the pattern better than the first of them.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_ContactsPreview::phoneNumbersStayWhole_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("printed") << QStringLiteral("print");
    QTest::newRow("previewed") << QStringLiteral("preview");
}

// An 11-digit phone number is one word on paper and on the preview's page: never broken after
// the digits that fill a column's line, at any column width the list has.
void tst_ContactsPreview::phoneNumbersStayWhole()
{
    QFETCH(QString, road);
    QList<QStringList> rows;
    QStringList numbers;
    for (int i = 0; i < 19; ++i) {
        QStringList row = contactRow(i);
        // Pads the counter to four digits: row 7 gives 1380000 and 0007, so 13800000007. All
        // numbers have 11 digits and differ, so each can be looked up by itself.
        row[5] = QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'));
        numbers << row[5];
        rows << row;
    }
    QString pdf;
    if (road == QLatin1String("print")) {
        pdf = printToPdf(rows);
    } else {
        auto model = editorRows(rows);
        YDKContactsPreviewDlg preview(model.get());
        // The sheet is the widget around the table. It is rendered directly, and the dialog is
        // never shown.
        QWidget *page = preview.tableView()->parentWidget();
        pdf = m_pdfDir->filePath(QStringLiteral("preview.pdf"));
        QPdfWriter writer(pdf);
        // The page is given as many points as the widget has pixels, with no margins and 72 dots
        // per inch. One pixel then becomes one point, and the text keeps the line breaks it has on
        // the screen.
        writer.setPageSize(QPageSize(QSize(page->width(), page->height()), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        writer.setResolution(72);
        // Declared after the writer, the painter ends first and the writer closes after it, both
        // at the end of this block. The file is complete only then, which is why it is read
        // further down.
        QPainter painter(&writer);
        page->render(&painter);
    }
    QVERIFY(!pdf.isEmpty());
    const printcheck::PdfText text = printcheck::readWords(pdf);
    QVERIFY(text.ok);
    QStringList broken;
    for (const QString &number : qAsConst(numbers)) {
        // A number broken across two lines is read as two words, neither of which holds all 11
        // digits. A word may contain more than the number, since only the break matters here.
        if (std::none_of(text.words.begin(), text.words.end(),
                [&number](const printcheck::Word &w) { return w.text.contains(number); }))
            broken << number;
    }
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char(' '))));
}

void tst_ContactsPreview::namedPrinterMissing()
{
    auto model = editorRows({contactRow(1)});
    YDKContactsPreviewDlg preview(model.get());
    // A printer chosen by name but not found is reported. The list is not turned into a PDF
    // instead, as happens when no printer was named and none is connected.
    preview.setPrinterName(QStringLiteral("不存在的打印机"));
    YDKMessageBoxScript script({1024});
    preview.doPrint();
    QCOMPARE(script.texts(), QStringList {"当前无可用打印机"});
    QVERIFY(QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
}

// The list's PDF appears under its name only whole: while it is being written the folder, read
// as the file system shows it, holds no file under a PDF's name; a print stopped there leaves
// none and says it failed, never that it printed.
void tst_ContactsPreview::listAppearsOnlyWhole()
{
    auto model = editorRows({{"施工单位", "甲公司", "张三", "是", "项目经理", "138", "a@b.c", "1", "备"}});
    YDKContactsPreviewDlg preview(model.get());
    QStringList seen;
    qint64 written = 0;
    // Called when the temporary file is written but not yet renamed; returning false stops the
    // print at that point. Hidden files are listed too, so that no name can escape the check.
    YDKAtomicFile::setBeforeRenameHook([&](const QString &temporary) {
        seen = QDir(m_pdfDir->path()).entryList(QDir::Files | QDir::Hidden);
        written = QFileInfo(temporary).size();
        return false;
    });
    YDKMessageBoxScript script;
    preview.doPrint();
    // Taken out before the first check, because a failing check returns at once. The hook refers
    // to local variables of this function and would otherwise be called by a later print after
    // they are gone.
    YDKAtomicFile::setBeforeRenameHook({});
    // The one file present before the rename is the temporary. Its size above 0 shows that the
    // list had really been written by then, and that it was held back only by its name.
    QCOMPARE(seen.size(), 1);
    QVERIFY2(YDKAtomicFile::isTemporaryName(seen.first()), qPrintable(seen.first()));
    QVERIFY(written > 0);
    QCOMPARE(QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files), QStringList());
    QCOMPARE(script.texts().size(), 1);
    QVERIFY2(script.texts().constFirst().startsWith(QStringLiteral("未连接打印机，打印为PDF文件未成功。\n")),
        qPrintable(script.texts().constFirst()));
    // The next print into the folder clears what was left, and goes and is told as ever.
    const QString path = printToPdf({{"施工单位", "甲公司", "张三", "是", "项目经理", "138", "a@b.c", "1", "备"}});
    QVERIFY(!path.isEmpty());
    // Hidden files are included once more: nothing of the stopped print may remain beside the
    // finished file.
    QCOMPARE(QDir(m_pdfDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(path).fileName()});
}

void tst_ContactsPreview::refusingPdfFolderTold_data()
{
    // Kept as an int so that QFETCH needs no registered metatype for the enumeration; the test
    // casts it back. In the told texts %1 becomes the folder's path, and the test puts the common
    // first line in front.
    QTest::addColumn<int>("disk"); // SmallFileSystem::Kind
    QTest::addColumn<QString>("told");
    QTest::newRow("full") << int(SmallFileSystem::Full)
                          << "空间不足：文件夹 %1 所在的磁盘已满\n请清理该磁盘的空间后重新打印。";
    QTest::newRow("read-only") << int(SmallFileSystem::ReadOnly)
                               << "不能写入：文件夹 %1 只读或没有写入权限\n请取得该文件夹的写入权限后重新打印。";
}

// 打印 with the PDF folder on a disk full to its last block, or read-only: the box says which
// folder, why and what to do; no file is left, not even an empty one. With room again the same
// button prints the list whole.
void tst_ContactsPreview::refusingPdfFolderTold()
{
    QFETCH(int, disk);
    QFETCH(QString, told);
    SmallFileSystem folder {SmallFileSystem::Kind(disk), {}, true};
    if (!folder.isMounted())
        QSKIP("a small file system needs mount rights");
    // Overrides the folder init() set; the next init() sets the variable anew.
    qputenv("YDK_PRINT_PDF_DIR", QFile::encodeName(folder.path()));
    auto model = editorRows({contactRow(1), contactRow(2)});
    YDKContactsPreviewDlg preview(model.get());
    QAction *print = nullptr;
    // The button is found by its label and triggered, so the connection from the action to the
    // print is tested along with the print.
    for (QAction *action : preview.findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("打印"))
            print = action;
    }
    QVERIFY(print);
    {
        // In a block of its own, so this script is gone before the second print creates another,
        // whose texts then hold just the later message.
        YDKMessageBoxScript script;
        print->trigger();
        QCOMPARE(script.texts(),
            QStringList {QStringLiteral("未连接打印机，打印为PDF文件未成功。\n") + told.arg(folder.path())});
    }
    QCOMPARE(folder.names(), QStringList());

    // Only the full disk can be relieved by making room; the read-only case is complete here.
    if (disk != SmallFileSystem::Full)
        return;
    QVERIFY(folder.makeRoom());
    YDKMessageBoxScript script;
    print->trigger();
    const QStringList files = folder.names();
    QCOMPARE(files.size(), 1);
    QCOMPARE(
        script.texts(), QStringList {QStringLiteral("未连接打印机，已打印为PDF文件：\n") + folder.path(files.first())});
    // The file being there is not enough: pdfinfo must be able to open it, which a truncated PDF
    // would not allow.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {folder.path(files.first())});
    QVERIFY(info.waitForFinished(120000));
    QCOMPARE(info.exitCode(), 0);
}

void tst_ContactsPreview::printTellsWhatItDid_data()
{
    // An empty printedOn means that no printer may have received the job, as on the PDF route and
    // after a refusal or a vanished printer.
    QTest::addColumn<bool>("standIn"); // printers "办公室" and "财务室" instead of the PDF route
    QTest::addColumn<int>("answer"); // platform::PrinterStandIn::Answer
    QTest::addColumn<QString>("chosen"); // through 选择打印机; "" keeps the default
    QTest::addColumn<QString>("told"); // %1: the PDF file
    QTest::addColumn<QString>("printedOn");

    using Answer = platform::PrinterStandIn::Answer;
    QTest::newRow("PDF route") << false << int(Answer::Print) << QString()
                               << QStringLiteral("未连接打印机，已打印为PDF文件：\n%1") << QString();
    QTest::newRow("default printer takes it")
        << true << int(Answer::Print) << QString() << QStringLiteral("通讯录已成功发送至打印机") << "办公室";
    QTest::newRow("chosen printer takes it")
        << true << int(Answer::Print) << "财务室" << QStringLiteral("通讯录已成功发送至打印机") << "财务室";
    QTest::newRow("printer refuses") << true << int(Answer::Refuse) << "财务室"
                                     << QStringLiteral("通讯录未能发送至打印机：打印机“财务室”没有接受打印任务。\n"
                                                       "请检查打印机的状态后重新打印。")
                                     << QString();
    QTest::newRow("printer gone after it was chosen")
        << true << int(Answer::Vanish) << "财务室"
        << QStringLiteral("通讯录未能发送至打印机：找不到打印机“财务室”。\n"
                          "请连接该打印机或选择其他打印机后重新打印。")
        << QString();
}

// 打印 ends with one box that says what the print did, on every way the list can go: into a PDF
// file, onto the printer the user chose in 选择打印机 or the default, or nowhere and why.
void tst_ContactsPreview::printTellsWhatItDid()
{
    QFETCH(bool, standIn);
    QFETCH(int, answer);
    QFETCH(QString, chosen);
    QFETCH(QString, told);
    QFETCH(QString, printedOn);

    std::unique_ptr<platform::PrinterStandIn> printers;
    if (standIn) {
        // Created before the dialog and, being declared earlier, destroyed after it, so the two
        // printers exist for as long as the dialog can ask for them.
        printers = std::make_unique<platform::PrinterStandIn>(
            QStringList {"办公室", "财务室"}, platform::PrinterStandIn::Answer(answer));
    }
    auto model = editorRows({contactRow(1), contactRow(2), contactRow(3)});
    YDKContactsPreviewDlg preview(model.get());
    QAction *choose = nullptr;
    QAction *print = nullptr;
    for (QAction *action : preview.findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("选择打印机"))
            choose = action;
        if (action->text() == QStringLiteral("打印"))
            print = action;
    }
    QVERIFY(choose && print);
    if (!chosen.isEmpty()) {
        // Set up before the action is triggered, since the chooser opens and closes within
        // trigger(). The callback runs while it is open, and seen() afterwards confirms that it
        // did.
        WhenShown shown(WhenShown::windowWith<YDKContactsPreviewChoosePrinterDlg>(), [&](QWidget *window) {
            auto *box = window->findChild<QComboBox *>();
            // If the box has no entry of this name, the selection stays as it is, and the
            // comparison of printerName() below fails.
            box->setCurrentText(chosen);
            window->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        });
        choose->trigger();
        QVERIFY(shown.seen());
        QCOMPARE(preview.printerName(), chosen);
    }
    // A job an earlier print left untold is not this print's.
    platform::notePrintedPdf(QStringLiteral("/elsewhere/print-0001-sheet-1.pdf"));
    YDKMessageBoxScript script;
    print->trigger();

    const QStringList files = QDir(m_pdfDir->path()).entryList({"*.pdf"}, QDir::Files);
    // With printers present no PDF may appear, not even after a refusal: a failed job does not
    // quietly become a file.
    QCOMPARE(files.size(), standIn ? 0 : 1);
    QCOMPARE(script.texts(),
        QStringList {standIn ? told : told.arg(QDir::toNativeSeparators(m_pdfDir->filePath(files.value(0))))});
    if (!printers)
        return;
    // Asked once in every case. After a refusal the print is neither repeated nor passed on to the
    // other printer.
    QCOMPARE(printers->asked(), 1);
    if (printedOn.isEmpty()) {
        QVERIFY(printers->printed().isEmpty());
        return;
    }
    QCOMPARE(printers->printed().size(), 1);
    QCOMPARE(printers->printed().first().printer, printedOn);
    // The three rows fit on one page; a second page would mean an empty sheet or a wrong page
    // break.
    QCOMPARE(printers->printed().first().pages, 1);
}

// A list whose painting fails takes no file's place: no new file appears, an older print of the
// list stays byte for byte, and the box says it failed.
void tst_ContactsPreview::failedPaintLeavesNoFile()
{
    const QString older = printToPdf({contactRow(1)});
    QVERIFY(!older.isEmpty());
    // Read before the second print and closed again when the lambda returns, so no open handle
    // gets in the way of that print.
    const QByteArray olderBytes = [&older] {
        QFile f(older);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto model = editorRows({contactRow(1), contactRow(2)});
    YDKContactsPreviewDlg preview(model.get());
    YDKMessageBoxScript script;
    {
        // Painting fails only within this block. The count of 1 proves that the print reached the
        // painting; without it the test would also pass if the print had given up earlier.
        platform::FailingPdfPaint failing;
        preview.doPrint();
        QCOMPARE(failing.failed(), 1);
    }
    // The older file has to be the only entry, hidden ones included, so the failed print leaves no
    // temporary file behind either.
    QCOMPARE(QDir(m_pdfDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(older).fileName()});
    QFile f(older);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), olderBytes);
    QCOMPARE(script.texts().size(), 1);
    QVERIFY2(script.texts().constFirst().startsWith(QStringLiteral("未连接打印机，打印为PDF文件未成功。\n")),
        qPrintable(script.texts().constFirst()));
}

QTEST_MAIN(tst_ContactsPreview)
#include "tst_contactspreview.moc"
