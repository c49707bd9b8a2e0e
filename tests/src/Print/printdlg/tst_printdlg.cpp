// The print dialog over real controls: orientation, the unfolding page setup in a real dialog
// frame, the sheet list, copies and linked tables checked by the sheets the control's PDFs show,
// the preview it opens, a print into a PDF folder whose disk refuses it, and a table that cannot
// be saved before it is printed.
#include "../PrintFixture.h"

#include "EditFolderObstacle.h"
#include "PrintRoute.h"
#include "RVNException.h"
#include "SmallFileSystem.h"
#include "WhenShown.h"
#include "YDKMessageBox.h"
#include "YDKNestPrintDlg.h"
#include "YDKPrintDlg.h"
#include "YDKPrintPageSettingDlg.h"
#include "YDKPrintPreviewDlg.h"
#include "YDKSaveTempFile.h"
#include "YDKTitleWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace printfixture;

namespace {

// Searches the whole tree below w for an object name and gives null when none matches. Callers use
// the result unchecked, so a widget renamed in a dialog has to be renamed here too. The dialog and
// its unfolded page setup share some names, so the widget to start from matters.
template<typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// The current table (sheets from "A") with two linked tables beside it in its Edit folder:
// "L2" (one sheet "M") and "L3" (one sheet "P").
struct Tables
{
    // Passes the marked book on to the other constructor, so the two linked files are written on
    // this path as well.
    explicit Tables(int currentSheets)
        : Tables(markedBook(currentSheets))
    {
    }
    explicit Tables(const CellWorkbook &book)
        : current(book)
    {
        // Runs after current is built, because pathOf takes the folder from its path. Each linked
        // table has its own starting letter, so a printed mark tells which table a page came from:
        // "A" onwards is the current table, "M" is L2, "P" is L3.
        for (const auto &[name, mark] : {std::pair<QString, char> {"L2", 'M'}, {"L3", 'P'}}) {
            CellDocumentBuilder builder;
            builder.workbook() = markedBook(1, 0, {}, mark);
            writeTableFile(builder.bytes(), kConfig, pathOf(name));
        }
    }
    // "cur" stands for the current table; other names become a .ydk path beside it, with no look
    // at the disk. A name never written, such as "gone", therefore yields the path of a missing
    // file, which the missing-table row relies on.
    QString pathOf(const QString &name) const
    {
        if (name == QLatin1String("cur"))
            return current.path();
        return QFileInfo(current.path()).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".ydk");
    }
    // Makes a new list on each call and hands it out as a raw pointer; the tests pass it straight
    // to setLinkTableList. The order of names is kept, so a row can place the current table first
    // or second.
    QStringList *list(const QStringList &names) const
    {
        auto *paths = new QStringList;
        for (const QString &n : names)
            paths->append(pathOf(n));
        return paths;
    }
    // The linked paths are derived from this table's path. Tests declare Tables before the dialog,
    // so the table and its control outlive the dialog that works on them.
    Table current;
};

} // namespace

class tst_PrintDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared and finds a test's rows by its name plus
    // "_data", so a test and its data slot have to be renamed together.
    void initTestCase();
    void init();
    void orientation_data();
    void orientation();
    void pageSetupUnfolds();
    void orientationsAgree();
    void parseSheetList_data();
    void parseSheetList();
    void sheetList_data();
    void sheetList();
    void copiesAndLinkedTables_data();
    void copiesAndLinkedTables();
    void preview_data();
    void preview();
    void cutCellsAsked_data();
    void cutCellsAsked();
    void refusingPdfFolderTold_data();
    void refusingPdfFolderTold();
    void unsavedTableTold_data();
    void unsavedTableTold();
    void everyRoadTellsWhatThePrintDid_data();
    void everyRoadTellsWhatThePrintDid();

private:
    // Where prints land as PDF files unless a test sets another folder. The path stays the same
    // for the whole run, only the contents are thrown away.
    QTemporaryDir m_pdf;
};

// The control type is registered once, before the first Table creates a control.
void tst_PrintDlg::initTestCase()
{
    CellControl::registerControl();
}

// Called before every data row, not just every test. Since printedMarks reads whatever lies in the
// folder, a file left by an earlier row would count as this row's print. The control is pointed
// back here too, as some tests send it elsewhere.
void tst_PrintDlg::init()
{
    QDir(m_pdf.path()).removeRecursively();
    QDir().mkpath(m_pdf.path());
    CellControl::setPrintPdfFolder(m_pdf.path());
}

// Orientation is 0 for portrait and 1 for landscape. Each row clicks the button that is not
// checked yet, so the click has a change to send.
void tst_PrintDlg::orientation_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<int>("sent");

    QTest::newRow("portrait, 横向 clicked") << 0 << "vPrintradioButton"
                                            << "hPrintradioButton" << 1;
    QTest::newRow("landscape, 纵向 clicked") << 1 << "hPrintradioButton"
                                             << "vPrintradioButton" << 0;
}

void tst_PrintDlg::orientation()
{
    QFETCH(int, orient);
    QFETCH(QString, checked);
    QFETCH(QString, clicked);
    QFETCH(int, sent);

    Table table(markedBook(1, orient));
    YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
    QCOMPARE(dialog.size(), QSize(760, 300));
    QVERIFY(dialog.findChild<QRadioButton *>(checked)->isChecked());
    // The log starts only after the dialog is built, so calls made while it reads the table are
    // not counted. A click turns one radio button on and the other off, yet exactly one call may
    // reach the control.
    table.sourceCell()->setCallLogEnabled(true);
    dialog.findChild<QRadioButton *>(clicked)->click();
    QCOMPARE(table.sourceCell()->callLog().size(), 1);
    QCOMPARE(table.sourceCell()->callLog().first().signature, QByteArray("PrintSetOrient(int)"));
    // Asked after the log has been checked, so this query cannot be among the calls counted.
    QCOMPARE(table.source()->dynamicCall("PrintGetOrient()").toInt(), sent);
}

// The unfolded page setup and the dialog show one orientation, so a print does not undo the
// orientation the page setup confirmed.
void tst_PrintDlg::orientationsAgree()
{
    Table table(markedBook(1, 0));
    YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
    // Looked up before the page setup unfolds: the panel has buttons of the same names, and a
    // later search from the dialog could meet those as well. That the two are different buttons is
    // verified below.
    QRadioButton *landscape = child<QRadioButton>(&dialog, "hPrintradioButton");
    QRadioButton *portrait = child<QRadioButton>(&dialog, "vPrintradioButton");
    child<QCheckBox>(&dialog, "printSetCheckBox")->setChecked(true);
    YDKPrintPageSettingDlg *panel = dialog.pageSettingPanel();
    QVERIFY(panel);
    QRadioButton *panelLandscape = child<QRadioButton>(panel, "hPrintradioButton");
    QRadioButton *panelPortrait = child<QRadioButton>(panel, "vPrintradioButton");
    QVERIFY(panelLandscape != landscape);
    QVERIFY(panelPortrait->isChecked());

    // Only a click, nothing confirmed yet: the dialog's own button has to follow at once.
    panelLandscape->click();
    QVERIFY(landscape->isChecked());
    YDKMessageBoxScript boxes;
    // The order is the point. The dialog is confirmed after the panel, so if it still held
    // portrait it would write 0 over the 1 the panel had just confirmed.
    panel->doConfirm();
    dialog.doConfirm();
    QCOMPARE(table.source()->dynamicCall("PrintGetOrient()").toInt(), 1);

    // The other direction: a click in the dialog reaches both the panel and the control without a
    // confirmation.
    portrait->click();
    QVERIFY(panelPortrait->isChecked());
    QCOMPARE(table.source()->dynamicCall("PrintGetOrient()").toInt(), 0);
}

void tst_PrintDlg::pageSetupUnfolds()
{
    Table table(markedBook(1));
    // The frame starts 40 higher than its content, 340 against 300, and that difference has to
    // survive each fold and unfold.
    YDKDialog host(false);
    host.setFixedHeight(340);
    auto *dialog = new YDKPrintDlg(table.path(), table.cacheFolder(), table.source(), nullptr);
    host.setContentWidget(dialog);
    // The dialog resizes only itself and tells the frame by how much through this signal;
    // unconnected, the frame would stay at 340 while its content grew to 650.
    connect(dialog, &YDKPrintDlg::updateDialogHeight, &host, &YDKDialog::updateDialogHeight);
    QSignalSpy heights(dialog, &YDKPrintDlg::updateDialogHeight);
    QCheckBox *advanced = child<QCheckBox>(dialog, "printSetCheckBox");

    advanced->setChecked(true);
    QVERIFY(dialog->pageSettingPanel());
    // The frame is never shown in this test, so isVisible would be false throughout. isVisibleTo
    // asks whether the panel would show if the dialog did.
    QVERIFY(dialog->pageSettingPanel()->isVisibleTo(dialog));
    // Unfolding adds 350 to both: 300 + 350 = 650 for the dialog and 340 + 350 = 690 for its
    // frame.
    QCOMPARE(dialog->height(), 650);
    QCOMPARE(host.height(), 690);
    YDKPrintPageSettingDlg *panel = dialog->pageSettingPanel();

    advanced->setChecked(false);
    QVERIFY(!panel->isVisibleTo(dialog));
    QCOMPARE(dialog->height(), 300);
    QCOMPARE(host.height(), 340);
    advanced->setChecked(true);
    QCOMPARE(dialog->pageSettingPanel(), panel); // made once, then shown again
    // One signal for each of the three toggles. It carries the amount and a direction, 350 with 1
    // to grow and 350 with -1 to shrink, so the amount itself is never negative.
    QCOMPARE(heights.count(), 3);
    QCOMPARE(heights.at(0), (QVariantList {350, 1}));
    QCOMPARE(heights.at(1), (QVariantList {350, -1}));

    // The panel edits the tab's control.
    YDKMessageBoxScript boxes;
    // The control keeps margins in tenths of the spin box's unit: 31 entered here is read back as
    // 310. Margin 0 is the left one.
    child<QDoubleSpinBox>(panel, "leftMarginSpinBox")->setValue(31);
    panel->doConfirm();
    QCOMPARE(table.source()->dynamicCall("PrintGetMargin(int)", 0).toInt(), 310);
}

// Ranges include both ends, so "4-8" gives five entries. Empty items are skipped, and a range that
// runs down, "3-1", is valid but yields nothing. A second dash, a dash without numbers, a letter
// or a leading minus makes the whole text invalid.
void tst_PrintDlg::parseSheetList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("1,2,4-8") << "1,2,4-8" << true << QStringList {"1", "2", "4", "5", "6", "7", "8"};
    QTest::newRow("1-3,5") << "1-3,5" << true << QStringList {"1", "2", "3", "5"};
    QTest::newRow("1,,3") << "1,,3" << true << QStringList {"1", "3"};
    QTest::newRow("1-3") << "1-3" << true << QStringList {"1", "2", "3"};
    QTest::newRow("3-1") << "3-1" << true << QStringList();
    QTest::newRow("2,5,7") << "2,5,7" << true << QStringList {"2", "5", "7"};
    QTest::newRow("blanks around items") << " 2 , 4-5 " << true << QStringList {"2", "4", "5"};
    QTest::newRow("1-2-3") << "1-2-3" << false << QStringList();
    QTest::newRow("-") << "-" << false << QStringList();
    QTest::newRow("a") << "a" << false << QStringList();
    QTest::newRow("negative") << "-2" << false << QStringList();
}

void tst_PrintDlg::parseSheetList()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, entries);

    // Filled beforehand so that one comparison covers both rules: valid text replaces the list
    // instead of adding to it, and invalid text leaves it alone, with no entries from the part
    // read before the error.
    QStringList parsed {"untouched"};
    QCOMPARE(YDKPrintDlg::parseSheetList(text, parsed), valid);
    QCOMPARE(parsed, valid ? entries : QStringList {"untouched"});
}

// Numbers count from 1, so 1 is sheet "A" and "1-3,5" prints A, B, C and E. They choose among the
// current table's sheets only: the linked table's "M" is printed whatever the list says, unless
// the text is invalid and stops the whole print.
void tst_PrintDlg::sheetList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<bool>("hint");

    QTest::newRow("1,2,4-8") << "1,2,4-8" << QStringList {"A", "B", "D", "E", "F", "G", "H", "M"} << false;
    QTest::newRow("1-3,5") << "1-3,5" << QStringList {"A", "B", "C", "E", "M"} << false;
    QTest::newRow("1,,3") << "1,,3" << QStringList {"A", "C", "M"} << false;
    QTest::newRow("3-1") << "3-1" << QStringList {"M"} << false;
    QTest::newRow("empty field: linked tables still print") << "" << QStringList {"M"} << false;
    QTest::newRow("1-2-3: the hint, nothing printed") << "1-2-3" << QStringList() << true;
    QTest::newRow("-: the hint") << "-" << QStringList() << true;
}

void tst_PrintDlg::sheetList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, printed);
    QFETCH(bool, hint);

    // Nine sheets, "A" to "I", so the highest number in the rows, 8, still names a sheet.
    Tables tables(9);
    YDKPrintDlg dialog(tables.current.path(), tables.current.cacheFolder(), tables.current.source(), nullptr);
    dialog.setLinkTableList(tables.list({"cur", "L2"}));
    QSignalSpy closing(&dialog, &YDKPrintDlg::closeWidget);
    child<QCheckBox>(&dialog, "pageNumberCheckBox")->setChecked(true);
    child<QLineEdit>(&dialog, "pageNumberLineEdit")->setText(text);
    child<QCheckBox>(&dialog, "LinkTableCheckBox")->setChecked(true);
    YDKMessageBoxScript boxes;
    SuccessBoxCloser closer;
    child<QPushButton>(&dialog, "printButton")->click();

    QCOMPARE(printedMarks(m_pdf.path()), printed);
    if (hint) {
        // The dialog stays open after the hint, so the user can correct the text.
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.shown().first().text.startsWith(QStringLiteral("指定打印页以“,”分格")));
        QCOMPARE(boxes.shown().first().parent, nullptr);
        QCOMPARE(closing.count(), 0);
    } else {
        // One message for the run, naming where its files went.
        QCOMPARE(boxes.texts().size(), 1);
        // With several files the message ends with the folder; with one it names the file itself.
        // The rows "3-1" and the empty field print only "M", so the ending is not demanded there.
        QVERIFY2(boxes.texts().first().endsWith(QDir::toNativeSeparators(m_pdf.path())) || printed.size() == 1,
            qPrintable(boxes.texts().first()));
        QVERIFY(closing.count() >= 1);
        // The closer counts boxes that say the print was sent to a printer; a run that became PDF
        // files must not show one.
        QCOMPARE(closer.closed(), 0);
    }
}

// Copies repeat the whole round, A M P A M P, not one table at a time. The current table leads
// each round even when it stands second in the list. A missing file is told once per copy, so two
// copies give two boxes, and the other tables still print.
void tst_PrintDlg::copiesAndLinkedTables_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<int>("missingBoxes");
    QTest::addColumn<int>("successBoxes"); // the message naming the files, after the last print

    const QStringList round {"A", "M", "P"};
    QTest::newRow("three copies, the current table first")
        << QStringList {"cur", "L2", "L3"} << 3 << true << true << round + round + round << 0 << 1;
    QTest::newRow("the current table second")
        << QStringList {"L2", "cur", "L3"} << 2 << true << true << round + round << 0 << 1;
    QTest::newRow("a missing linked file")
        << QStringList {"cur", "gone", "L3"} << 2 << true << true << QStringList {"A", "P", "A", "P"} << 2 << 1;
    QTest::newRow("linked tables unchecked")
        << QStringList {"cur", "L2"} << 2 << true << false << QStringList {"A", "A"} << 0 << 1;
    // Zero copies is accepted as a number: nothing prints and no message appears.
    QTest::newRow("copies 0: nothing") << QStringList {"cur", "L2"} << 0 << true << true << QStringList() << 0 << 0;
    QTest::newRow("neither table") << QStringList {"cur", "L2"} << 1 << false << false << QStringList() << 0 << 0;
    // The linked box is checked here, yet a list with a single entry prints no linked table.
    QTest::newRow("one-entry list, current clear")
        << QStringList {"L2"} << 1 << false << true << QStringList() << 0 << 0;
}

void tst_PrintDlg::copiesAndLinkedTables()
{
    QFETCH(QStringList, links);
    QFETCH(int, copies);
    QFETCH(bool, current);
    QFETCH(bool, linked);
    QFETCH(QStringList, printed);
    QFETCH(int, missingBoxes);
    QFETCH(int, successBoxes);

    Tables tables(1);
    YDKPrintDlg dialog(tables.current.path(), tables.current.cacheFolder(), tables.current.source(), nullptr);
    dialog.setLinkTableList(tables.list(links));
    QSignalSpy closing(&dialog, &YDKPrintDlg::closeWidget);
    child<QCheckBox>(&dialog, "PrintCountCheckBox")->setChecked(true);
    child<QSpinBox>(&dialog, "copyNumLineEdit")->setValue(copies);
    child<QCheckBox>(&dialog, "PrintCurrentPageCheckBox")->setChecked(current);
    child<QCheckBox>(&dialog, "LinkTableCheckBox")->setChecked(linked);
    YDKMessageBoxScript boxes;
    // Stays -1 as long as no sent box appears; if one did, the closer's callback would put the
    // number of PDF files written by then here.
    int printedWhenBoxShown = -1;
    SuccessBoxCloser closer(
        [&] { printedWhenBoxShown = QDir(m_pdf.path()).entryList({QStringLiteral("print-*.pdf")}).size(); });
    // A file an earlier print left unreported is not this print's.
    platform::notePrintedPdf(QStringLiteral("/elsewhere/print-0001-sheet-1.pdf"));
    // Had the leftover noted above been kept, the first row's message would count 10 files instead
    // of the 9 from three rounds of three tables.
    child<QPushButton>(&dialog, "printButton")->click();

    QCOMPARE(printedMarks(m_pdf.path()), printed);
    QStringList expected;
    // The missing-file boxes come while the tables are printed, so they stand before the closing
    // message. The whole list is compared, which also rules out a message after each table or
    // copy.
    for (int k = 0; k < missingBoxes; ++k)
        expected.append(QStringLiteral("文件不存在"));
    // Nothing reached a printer: one message, after the very last print, counts every file.
    if (successBoxes) {
        expected.append(QStringLiteral("未连接打印机，已打印为%1个PDF文件，保存在：\n").arg(printed.size())
            + QDir::toNativeSeparators(m_pdf.path()));
    }
    QCOMPARE(boxes.texts(), expected);
    QCOMPARE(closer.closed(), 0);
    QCOMPARE(printedWhenBoxShown, -1);
    // The dialog closes even in the rows where nothing was printed, unlike after an invalid sheet
    // list.
    QVERIFY(closing.count() >= 1);
}

void tst_PrintDlg::preview_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<int>("width");

    QTest::newRow("portrait") << 0 << 900;
    QTest::newRow("landscape") << 1 << 1230;
}

// Follows the preview from the button to the paper: the window's title and place, one paper widget
// per sheet, then a print from inside it that must write both sheets.
void tst_PrintDlg::preview()
{
    QFETCH(int, orient);
    QFETCH(int, width);

    Table table(markedBook(2, orient));
    YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
    QSignalSpy closing(&dialog, &YDKPrintDlg::closeWidget);
    QString title;
    QRect geometry;
    int pages = -1;
    // Set up before the click that opens the window. A QVERIFY in this lambda leaves only the
    // lambda, so the values are copied out and compared in the test itself; if the frame were not
    // found, the title would stay empty and fail there.
    WhenShown shown(WhenShown::windowWith<YDKPrintPreviewDlg>(), [&](QWidget *window) {
        auto *frame = qobject_cast<YDKDialog *>(window);
        QVERIFY(frame);
        auto *preview = frame->findChild<YDKPrintPreviewDlg *>();
        title = frame->titleWidget()->titleLabel()->text();
        geometry = frame->geometry();
        pages = preview->paperWidgets().size();
        // Printing from the window closes it.
        preview->doPrint(false);
    });
    child<QPushButton>(&dialog, "previewButton")->click();
    QVERIFY(shown.seen());

    QCOMPARE(title.trimmed(), QStringLiteral("打印预览"));
    // The window starts 20 from the top and is 40 shorter than the available screen: on 1080
    // available pixels it is 1040 high. Only the width depends on the orientation.
    const int height = QGuiApplication::primaryScreen()->availableGeometry().height() - 40;
    QCOMPARE(geometry, QRect(20, 20, width, height));
    QCOMPARE(pages, 2);
    QCOMPARE(printedMarks(m_pdf.path()), (QStringList {"A", "B"}));
    QVERIFY(closing.count() >= 1);
}

// The answers are Qt's button values: 4194304 is QMessageBox::Cancel and 1024 is QMessageBox::Ok.
void tst_PrintDlg::cutCellsAsked_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("printed");

    QTest::newRow("取消: back to the dialog, nothing printed") << 4194304 << QStringList();
    QTest::newRow("确定: printed anyway") << 1024 << QStringList {"A"};
}

// A text that does not fit its cell even at the least printed size is named before anything is
// printed; the user prints anyway or goes back.
void tst_PrintDlg::cutCellsAsked()
{
    QFETCH(int, answer);
    QFETCH(QStringList, printed);
    CellWorkbook book = markedBook(1);
    QString record;
    // The sentence has 27 characters, so it is added 15 times and the record ends at 405, too much
    // for one cell even when it wraps.
    while (record.size() < 400)
        record += QStringLiteral("主控项目全部检查，钢筋的牌号、规格、数量符合设计要求；");
    // A cell is addressed by column, then row, while the question names the row first: (2, 3) is
    // told as 第3行第2列.
    book.sheets[0].cell(2, 3).text = record;
    book.sheets[0].cell(2, 3).format.textStyle = 2; // wraps in its cell, as record texts do
    Table table(book);
    YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
    table.source()->dynamicCall("PrintSetTableName(QString)", QStringLiteral("钢筋安装检验批"));
    QSignalSpy closing(&dialog, &YDKPrintDlg::closeWidget);
    // The script holds the answer to the question only; the PDF message that follows 确定 is merely
    // recorded.
    YDKMessageBoxScript boxes({answer});
    SuccessBoxCloser closer;
    child<QPushButton>(&dialog, "printButton")->click();

    QVERIFY(!boxes.shown().isEmpty());
    const YDKMessageBoxScript::Shown &question = boxes.shown().first();
    QVERIFY(question.cancelVisible);
    // A cut cell is named by table, sheet, row and column, followed by the first 12 characters of
    // its text and an ellipsis. The table name is the one set on the control above.
    QVERIFY2(question.text.contains(QStringLiteral("钢筋安装检验批 · Sheet1 · 第3行第2列：主控项目全部检查，钢筋的…")),
        qPrintable(question.text));
    QVERIFY2(!question.text.contains(QStringLiteral("MARK-A")), qPrintable(question.text)); // they fit
    QCOMPARE(printedMarks(m_pdf.path()), printed);
    // Gone back, the question is the only box and the dialog stays open. Printed anyway, a second
    // box tells where the file is.
    if (printed.isEmpty()) {
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(closing.count(), 0);
    } else {
        QCOMPARE(boxes.shown().size(), 2);
        QVERIFY(boxes.texts().constLast().startsWith(QStringLiteral("未连接打印机，已打印为PDF文件：\n")));
    }
}

void tst_PrintDlg::refusingPdfFolderTold_data()
{
    // Kept as an int, a type Qt Test's columns take without registration, and cast back in the
    // test.
    QTest::addColumn<int>("disk"); // SmallFileSystem::Kind
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("advice");
    QTest::newRow("full") << int(SmallFileSystem::Full) << "空间不足：文件夹 %1 所在的磁盘已满"
                          << "请清理该磁盘的空间后重新打印。";
    QTest::newRow("read-only") << int(SmallFileSystem::ReadOnly) << "不能写入：文件夹 %1 只读或没有写入权限"
                               << "请取得该文件夹的写入权限后重新打印。";
}

// 打印 with the PDF folder on a disk full to its last block, or read-only: one box says which
// folder, why and what to do, never that the print went through; no file, not even an empty
// one, is left. Once there is room the same button prints a whole file.
void tst_PrintDlg::refusingPdfFolderTold()
{
    QFETCH(int, disk);
    QFETCH(QString, cause);
    QFETCH(QString, advice);
    SmallFileSystem folder {SmallFileSystem::Kind(disk), {}, true};
    if (!folder.isMounted())
        QSKIP("a small file system needs mount rights");
    CellControl::setPrintPdfFolder(folder.path());
    // Runs on every way out, a failed comparison included. It is declared after the small file
    // system, so it is undone first and the control has left that folder before the folder goes
    // away.
    auto restore = qScopeGuard([this] { CellControl::setPrintPdfFolder(m_pdf.path()); });

    Table table(markedBook(2));
    // Each press gets a new dialog and a new message script, so the second print's texts hold
    // nothing of the first's.
    const auto print = [&table] {
        YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
        YDKMessageBoxScript boxes;
        SuccessBoxCloser closer;
        child<QPushButton>(&dialog, "printButton")->click();
        return std::pair {boxes.texts(), closer.closed()};
    };
    const auto [texts, successBoxes] = print();
    QCOMPARE(texts,
        QStringList {QStringLiteral("未连接打印机，打印为PDF文件未成功。\n") + cause.arg(folder.path())
            + QLatin1Char('\n') + advice});
    QCOMPARE(successBoxes, 0);
    QCOMPARE(folder.names(), QStringList());

    // Only the full disk can be given room; the read-only row ends with the refusal.
    if (disk != SmallFileSystem::Full)
        return;
    QVERIFY(folder.makeRoom());
    const auto [after, successAfter] = print();
    // Two sheets make two files, so the message gives the count and the folder. Both are read back
    // below to show that they are whole.
    QCOMPARE(after, QStringList {QStringLiteral("未连接打印机，已打印为2个PDF文件，保存在：\n") + folder.path()});
    QCOMPARE(successAfter, 0);
    QCOMPARE(printedMarks(folder.path()), (QStringList {"A", "B"}));
}

// Four obstacles for each of two buttons make eight rows, with the same text for both buttons: the
// preview saves the table first as well, and its failure also ends with the advice to print again.
void tst_PrintDlg::unsavedTableTold_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("told"); // below "文件保存失败"; %1: the folder
    const QString again = QStringLiteral("重新打印。");
    const QString full = QStringLiteral("空间不足：文件夹 %1 所在的磁盘已满\n请清理该磁盘的空间后") + again;
    const QString readOnly
        = QStringLiteral("不能写入：文件夹 %1 只读或没有写入权限\n请取得该文件夹的写入权限后") + again;
    // In the user's words, never the system's English text.
    const QString notFolder = QStringLiteral("不是文件夹：%1 或它的上级已被一个文件占用，不再是文件夹\n"
                                             "请确认该文件夹在原处且是一个文件夹后")
        + again;
    for (const char *button : {"printButton", "previewButton"}) {
        QTest::addRow("Edit folder read-only, %s", button) << "Edit folder read-only" << button << readOnly;
        QTest::addRow("Edit folder's disk full, %s", button) << "Edit folder's disk full" << button << full;
        QTest::addRow("temporary folder full, %s", button) << "temporary folder full" << button << full;
        QTest::addRow("upload queue's folder is a file, %s", button) << "queue folder is a file" << button << notFolder;
    }
}

// 快速打印 (and its 预览) first writes the tab back into its table file and the upload queue: a
// write the disk refuses says, below "文件保存失败", which folder, why and what to do, as every
// other failed write does; nothing is printed and the table file keeps its last save. Once the
// obstacle is gone the same button prints.
void tst_PrintDlg::unsavedTableTold()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, button);
    QFETCH(QString, told);
    Table table(markedBook(2));
    const QString edit = QFileInfo(table.path()).absolutePath();
    const QString queue = QDir::cleanPath(table.cacheFolder());
    // Read before the obstacle is put in place, to compare with the file after the refused save. A
    // file that cannot be opened gives empty bytes, which the check below rejects.
    const QByteArray saved = [&] {
        QFile file(table.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!saved.isEmpty());
    // Held by pointers so that an obstacle can be lifted halfway through the test, and is lifted
    // as well when a check fails before that.
    std::unique_ptr<EditFolderObstacle> editFolder;
    std::unique_ptr<FullTemporaryFolder> temporary;
    QString folder = edit;
    // The row's text selects the obstacle, so it must match the data slot letter for letter. The
    // last branch takes whatever is left: a text other than "Edit folder read-only" there means
    // the full disk.
    if (obstacle == "temporary folder full") {
        temporary = std::make_unique<FullTemporaryFolder>();
        if (!temporary->isSet())
            QSKIP("a small file system needs mount rights");
        folder = YDKSaveTempFile::folder();
    } else if (obstacle == "queue folder is a file") {
        // The queue's folder gives way to a plain file of the same path, so nothing can be created
        // below it. Here the message has to name the queue, not the Edit folder.
        QVERIFY(QDir(queue).removeRecursively());
        QFile file(queue);
        QVERIFY(file.open(QIODevice::WriteOnly));
        folder = queue;
    } else {
        editFolder = std::make_unique<EditFolderObstacle>(
            obstacle == "Edit folder read-only" ? EditFolderObstacle::ReadOnly : EditFolderObstacle::DiskFull, edit,
            queue);
        if (!editFolder->isSet())
            QSKIP("an unwritable Edit folder needs mount rights");
    }

    // Gives everything the user was told by one press as a single list: boxes, the text of an
    // exception that left the click, and "sent" for each sent box. One comparison then shows that
    // the failure was told once and in one way only.
    const auto press = [&] {
        YDKPrintDlg dialog(table.path(), table.cacheFolder(), table.source(), nullptr);
        YDKMessageBoxScript boxes;
        SuccessBoxCloser closer;
        // Matters for the preview button alone: it prints from the window once that opens. With
        // the print button, or when the save fails first, no such window appears and this does
        // nothing.
        WhenShown shown(WhenShown::windowWith<YDKPrintPreviewDlg>(),
            [](QWidget *window) { window->findChild<YDKPrintPreviewDlg *>()->doPrint(false); });
        QString escaped;
        try {
            child<QPushButton>(&dialog, qPrintable(button))->click();
        } catch (const RVNException &e) {
            // What the application shows of an exception that leaves a click.
            escaped = e.message();
        }
        QStringList said = boxes.texts();
        if (!escaped.isEmpty())
            said.prepend(escaped);
        for (int k = 0; k < closer.closed(); ++k)
            said.append(QStringLiteral("sent"));
        return said;
    };
    QCOMPARE(press(), QStringList {QStringLiteral("文件保存失败\n") + told.arg(QDir::cleanPath(folder))});
    QCOMPARE(printedMarks(m_pdf.path()), QStringList());
    QFile file(table.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte the same: a save the disk refuses must not shorten or half write the table
    // file.
    QCOMPARE(file.readAll(), saved);
    // Closed before the second press, which saves into this same file.
    file.close();

    editFolder.reset();
    temporary.reset();
    if (obstacle == "queue folder is a file")
        QVERIFY(QFile::remove(queue) && QDir().mkpath(queue));
    const QStringList after = press();
    QVERIFY2(!after.join('\n').contains(QStringLiteral("文件保存失败")), qPrintable(after.join('\n')));
    // The folder was empty after the first press, so both sheets come from the second one.
    QCOMPARE(printedMarks(m_pdf.path()), (QStringList {"A", "B"}));
}

// How a print reaches the paper in a row of everyRoadTellsWhatThePrintDid.
enum class Outcome { PdfRoute, Sent, Refused, PrinterGone, TableNamesAbsentPrinter, RefusedAfterFirst, NothingToPrint };

// Each road a user prints a table on, driven as the user does.
enum class Road { Dialog, DialogSheetList, DialogLinked, PreviewWindow, DialogPreview, NestPrint };

// Each of the six roads gets five outcomes. The sheet list adds one where it names no sheet, and
// the four roads with more than one job add a refusal after the first, 35 rows in all.
void tst_PrintDlg::everyRoadTellsWhatThePrintDid_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<int>("jobs"); // sheets the road prints
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("told"); // %1: the PDF folder; "sent": the sent box

    const QString sent = QStringLiteral("sent");
    const QString refused = QStringLiteral("表格未能发送至打印机：打印机“办公室”没有接受打印任务。\n"
                                           "请检查打印机的状态后重新打印。");
    const QString gone = QStringLiteral("表格未能发送至打印机：找不到打印机“办公室”。\n"
                                        "请连接该打印机或选择其他打印机后重新打印。");
    const QString pdf = QStringLiteral("未连接打印机，已打印为PDF文件：\n%1");
    // The job count follows from the book of two sheets: 2 for a whole table, 1 for a list naming
    // one sheet, 3 when the linked table's single sheet is added, and 1 for the nest print.
    const struct
    {
        const char *name;
        Road road;
        int jobs;
    } roads[] = {
        {"打印", Road::Dialog, 2},
        {"打印 a sheet list", Road::DialogSheetList, 1},
        {"打印 with 关联表", Road::DialogLinked, 3},
        {"preview window's 打印", Road::PreviewWindow, 2},
        {"打印 in the dialog's 预览", Road::DialogPreview, 2},
        {"套打 确定", Road::NestPrint, 1},
    };
    for (const auto &r : roads) {
        const auto row = [&](const char *outcome) -> QTestData & { return QTest::addRow("%s, %s", r.name, outcome); };
        // The count is filled in before the second half is joined on. Joined first, arg would put
        // the count in place of both %1 marks, and none would be left for the folder.
        row("PDF route") << int(r.road) << r.jobs << int(Outcome::PdfRoute)
                         << (r.jobs == 1 ? pdf
                                         : QStringLiteral("未连接打印机，已打印为%1个PDF文件，保存在：\n").arg(r.jobs)
                                        + QStringLiteral("%1"));
        row("sent") << int(r.road) << r.jobs << int(Outcome::Sent) << sent;
        row("printer refuses") << int(r.road) << r.jobs << int(Outcome::Refused) << refused;
        row("printer gone") << int(r.road) << r.jobs << int(Outcome::PrinterGone) << gone;
        row("table names a printer not installed")
            << int(r.road) << r.jobs << int(Outcome::TableNamesAbsentPrinter) << sent;
        if (r.road == Road::DialogSheetList) {
            row("the list names no sheet") << int(r.road) << 0 << int(Outcome::NothingToPrint)
                                           << QStringLiteral("表格没有可打印的内容，未发送至打印机。");
        }
        // One job cannot be refused after the first, so roads with a single sheet have no such
        // row.
        if (r.jobs > 1) {
            row("printer refuses after the first sheet")
                << int(r.road) << r.jobs << int(Outcome::RefusedAfterFirst)
                << refused + QStringLiteral("\n其中1个打印任务已发送至打印机。");
        }
    }
}

// Every road a table is printed on ends with one box that says what the print did: the sent box
// only when every sheet reached the printer, why it did not when the printer refused the job or
// was gone, where the files are when it became PDF files. Never a second box, never none.
void tst_PrintDlg::everyRoadTellsWhatThePrintDid()
{
    QFETCH(int, road);
    QFETCH(int, jobs);
    QFETCH(int, outcome);
    QFETCH(QString, told);

    // Columns wide enough for their texts: no road asks about cut cells.
    CellWorkbook book = markedBook(2);
    // Starts at the second entry and leaves entry 0 as it was.
    for (CellSheet &sheet : book.sheets)
        std::fill(sheet.colWidths.begin() + 1, sheet.colWidths.end(), 300);
    Tables tables(book);
    if (Outcome(outcome) == Outcome::TableNamesAbsentPrinter)
        tables.current.source()->dynamicCall("SetPrinter(GString)", QStringLiteral("别处的打印机"));
    // Stays null on the PDF route, and the checks at the end use that to choose between files and
    // printer jobs.
    std::unique_ptr<platform::PrinterStandIn> printers;
    if (Outcome(outcome) != Outcome::PdfRoute) {
        // A refusal after the first job is the refusing printer with one job let through
        // beforehand. Rows with an absent printer in the table or with nothing to print get a
        // printer that accepts, so their result comes from the table or the list.
        const auto answer = Outcome(outcome) == Outcome::Refused || Outcome(outcome) == Outcome::RefusedAfterFirst
            ? platform::PrinterStandIn::Answer::Refuse
            : Outcome(outcome) == Outcome::PrinterGone ? platform::PrinterStandIn::Answer::Vanish
                                                       : platform::PrinterStandIn::Answer::Print;
        printers = std::make_unique<platform::PrinterStandIn>(QStringList {"办公室", "财务室"}, answer);
        if (Outcome(outcome) == Outcome::RefusedAfterFirst)
            printers->printFirst(1);
        CellControl::setPrintPdfFolder(QString());
    }
    auto restore = qScopeGuard([this] { CellControl::setPrintPdfFolder(m_pdf.path()); });
    // A job an earlier print left untold is not this print's.
    platform::notePrintedPdf(QStringLiteral("/elsewhere/print-0001-sheet-1.pdf"));

    YDKMessageBoxScript boxes;
    SuccessBoxCloser closer;
    {
        // The dialog lives in a block of its own while the box recorders stand outside it, so a
        // box shown as late as the dialog's closing is still counted.
        YDKPrintDlg dialog(tables.current.path(), tables.current.cacheFolder(), tables.current.source(), nullptr);
        switch (Road(road)) {
        case Road::Dialog: child<QPushButton>(&dialog, "printButton")->click(); break;
        case Road::DialogSheetList:
            child<QCheckBox>(&dialog, "pageNumberCheckBox")->setChecked(true);
            // Typed key by key, as a user would. The table has two sheets, so "5" names none of
            // them and "2" prints the second.
            QTest::keyClicks(child<QLineEdit>(&dialog, "pageNumberLineEdit"),
                Outcome(outcome) == Outcome::NothingToPrint ? QStringLiteral("5") : QStringLiteral("2"));
            child<QPushButton>(&dialog, "printButton")->click();
            break;
        case Road::DialogLinked:
            dialog.setLinkTableList(tables.list({"cur", "L2"}));
            child<QCheckBox>(&dialog, "LinkTableCheckBox")->setChecked(true);
            child<QPushButton>(&dialog, "printButton")->click();
            break;
        case Road::PreviewWindow: {
            YDKPrintPreviewDlg preview(
                tables.current.path(), tables.current.cacheFolder(), tables.current.source(), nullptr);
            // The action is found by its label. Were the label to change, nothing would be
            // triggered and the missing message would fail the test.
            for (QAction *action : preview.findChildren<QAction *>()) {
                if (action->text() == QStringLiteral("打印"))
                    action->trigger();
            }
            break;
        }
        case Road::DialogPreview: {
            // Waits for the window before the button is pressed, as the action to trigger exists
            // only inside it.
            WhenShown shown(WhenShown::windowWith<YDKPrintPreviewDlg>(), [](QWidget *window) {
                for (QAction *action : window->findChildren<QAction *>()) {
                    if (action->text() == QStringLiteral("打印"))
                        action->trigger();
                }
            });
            child<QPushButton>(&dialog, "previewButton")->click();
            QVERIFY(shown.seen());
            break;
        }
        case Road::NestPrint: {
            YDKNestPrintDlg nest(nullptr, tables.current.source(), tables.current.path());
            cellOf(nest.nestControl())->userDoubleClick(1, 2);
            QTest::mouseClick(nest.findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
            break;
        }
        }
    }

    // Message boxes and sent boxes are told apart by their recorders; joined into one list, a
    // second box of either kind shows up as an extra entry.
    QStringList shown = boxes.texts();
    for (int k = 0; k < closer.closed(); ++k)
        shown.append(QStringLiteral("sent"));
    // The nest print says it with a message box of its own.
    shown.replaceInStrings(QRegularExpression(QStringLiteral("^表格已成功发送至打印机$")), QStringLiteral("sent"));
    // Only the PDF rows still hold a %1. One job is told with its file's path, several with the
    // folder. If no file was written, value(0) is empty and the comparison below fails instead of
    // the lookup.
    if (told.contains(QLatin1String("%1"))) {
        const QStringList files = QDir(m_pdf.path()).entryList(QDir::Files);
        told = told.arg(
            QDir::toNativeSeparators(jobs == 1 ? QDir(m_pdf.path()).filePath(files.value(0)) : m_pdf.path()));
    }
    QCOMPARE(shown, QStringList {told});

    if (!printers) {
        QCOMPARE(printedMarks(m_pdf.path()).size(), jobs);
        return;
    }
    QCOMPARE(QDir(m_pdf.path()).entryList(QDir::Files), QStringList());
    // Refused jobs count as asked too, so a refusal does not stop the sheets after it: with the
    // linked table and a refusal after the first, the printer is asked 3 times and takes 1.
    QCOMPARE(printers->asked(), jobs);
    // The "sent" text goes with every job taken, the refusal after the first with one, and the
    // other outcomes with none.
    const int taken = told == QLatin1String("sent") ? jobs : Outcome(outcome) == Outcome::RefusedAfterFirst ? 1 : 0;
    QCOMPARE(printers->printed().size(), taken);
    for (const platform::PrinterStandIn::Job &job : printers->printed()) {
        QCOMPARE(job.printer, QStringLiteral("办公室")); // the default, whatever the table names
        // Each sheet is a job of its own with a single page, which is why jobs and sheets can be
        // compared directly.
        QCOMPARE(job.pages, 1);
    }
}

QTEST_MAIN(tst_PrintDlg)
#include "tst_printdlg.moc"
