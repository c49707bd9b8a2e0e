// Cell formats, the cell queries, fitting rows, columns and fonts, and random measured values,
// run by the editing ribbon on tables made by our control.
#include "CellPropertyDlg.h"
#include "CellView.h"
#include "EditBench.h"
#include "WhenShown.h"
#include "YDKCllWidget.h"
#include "YDKCustomComboBox.h"
#include "YDKMeasureSetting.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace editbench;

namespace {

// Sheet index handed to the control's calls; some expected argument lists spell it as a plain 0.
const int kSheet = 0;

// Builds the font from two lookups, the cell's font index turned into a name and its size. The
// size is read as an integer, so a fraction such as the .5 of 10.5 is lost, and bold or italic are
// not carried over: widths measured with it are those of the plain face.
QFont fontOfCell(QAxWidget *ocx, int col, int row)
{
    const int index = ocx->dynamicCall("GetCellFont(int, int, int)", col, row, kSheet).toInt();
    return QFont(ocx->dynamicCall("GetFontName(int)", index).toString(),
        ocx->dynamicCall("GetCellFontSize(int, int, int)", col, row, kSheet).toInt());
}

// What the fitting needs for the cell's text: its advance plus the 3 px margin.
int need(QAxWidget *ocx, int col, int row)
{
    const QString text = ocx->dynamicCall("GetCellString2(int, int, int)", col, row, kSheet).toString();
    return QFontMetrics(fontOfCell(ocx, col, row)).horizontalAdvance(text) + 3;
}

} // namespace

// Drives the editing ribbon against a real table control. A test opens a table on a fresh bench,
// prepares cells by direct control calls, selects as a user would, triggers a ribbon action or
// method, then reads back the cells, the control's call log and the bench's list of recorded
// operations. Selecting is itself an operation here: it refreshes the buttons and fits the row and
// column of the chosen cell. Tests therefore clear the log or the records after their setup, and
// set widths after the selection where a width has to stay.
class tst_ExcelFormats : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fontStyles_data();
    void fontStyles();
    void verticalAlignment();
    void horizontalAlignment();
    void wrapTogglesEachCell();
    void lock_data();
    void lock();
    void lockInReadOnlyWorkspace_data();
    void lockInReadOnlyWorkspace();
    void fontFamilyAndSize_data();
    void fontFamilyAndSize();
    void mergeAndSplit();
    void dialogAndClears_data();
    void dialogAndClears();
    void builtInDialogApplies();
    void queries();
    void rowHeight_data();
    void rowHeight();
    void columnWidth();
    void columnWidthLeftAlone_data();
    void columnWidthLeftAlone();
    void fontFitting();
    void fittingIsPerTable();
    void noTabDoesNothing();
    void fillByCondition_data();
    void fillByCondition();
    void settingsPopUp_data();
    void settingsPopUp();
    void popUpCancel();
    void unknownVariable();
    void selectionScopeRefillsSelectedRows();

private:
    QAxWidget *openPlain(const QString &id = QStringLiteral("t"));
    QString text(int col, int row) const
    {
        return m_bench->call("GetCellString(int, int, int)", {col, row, kSheet}).toString();
    }
    void setText(int col, int row, const QString &text) const
    {
        m_bench->call("SetCellString(int, int, int, QString)", {col, row, kSheet, text});
    }
    // Takes the same leading 1 as the SetColWidth calls, so a width read here compares directly
    // with one set there. The setters put the new size before the column or row number.
    int colWidth(int col) const { return m_bench->call("GetColWidth(int, int, int)", {1, col, kSheet}).toInt(); }
    int rowHeight(int row) const { return m_bench->call("GetRowHeight(int, int, int)", {1, row, kSheet}).toInt(); }
    // A QVERIFY that fails in here returns from this helper only; the calling test runs on with
    // the failure recorded.
    void putPicture(int col, int row);
    // The editing page's lock action, whichever text it shows.
    QAction *lockAction() const
    {
        // The action changes its text with the lock state, so it is looked up again at each use. A
        // null for the first text means the second one is showing.
        QAction *a = m_bench->edit->editAction(QStringLiteral("锁定"));
        return a ? a : m_bench->edit->editAction(QStringLiteral("解锁"));
    }

    // Recreated for every test function and for every data row, so tables, records and what the
    // fitting remembers do not pass from one case to the next.
    std::unique_ptr<Bench> m_bench;
};

void tst_ExcelFormats::init()
{
    m_bench = std::make_unique<Bench>();
}

// Runs after a failed test too. The dialog runner is static and outlives the bench, and the one
// set in dialogAndClears captures a local counter by reference, so it has to be dropped before
// another test can open the dialog.
void tst_ExcelFormats::cleanup()
{
    CellControl::setFormatDialogRunner(nullptr);
    m_bench.reset();
}

// Creates the ribbon first, then opens a table without a configuration. The id matters only where
// a test opens more than one table.
QAxWidget *tst_ExcelFormats::openPlain(const QString &id)
{
    m_bench->makeEdit();
    QAxWidget *ocx = m_bench->open(id);
    // QVERIFY ends in a bare return, which a function returning a value cannot contain, hence the
    // assert.
    Q_ASSERT(ocx);
    return ocx;
}

void tst_ExcelFormats::putPicture(int col, int row)
{
    // AddImage takes a path, so a real picture file is written into the bench's directory first.
    // The index it returns is what ties the picture to the cell; a negative one counts as failure.
    const QString file = m_bench->dir.filePath(QStringLiteral("pic.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(file));
    const int index = m_bench->call("AddImage(QString)", {file}).toInt();
    QVERIFY(index >= 0);
    m_bench->call("SetCellImage(int, int, int, int, int, int, int)", {col, row, kSheet, index, 0, 0, 0});
}

// The style is a sum of bits: 2 bold, 4 italic, 8 underline. Switching one on adds its bit, 12 + 2
// = 14. Any bit outside these three is dropped on the way: bold off turns 3 (2 + 1) into 0, and
// italic off turns 15 into 10, losing both the 4 and the 1.
void tst_ExcelFormats::fontStyles_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("bold on 12") << "粗体" << true << 12 << 14;
    QTest::newRow("bold off 14") << "粗体" << false << 14 << 12;
    QTest::newRow("bold off 3 drops other bits") << "粗体" << false << 3 << 0;
    QTest::newRow("italic off 15") << "斜体" << false << 15 << 10;
    QTest::newRow("underline off 15") << "下划线" << false << 15 << 6;
    QTest::newRow("underline on 0") << "下划线" << true << 0 << 8;
}

void tst_ExcelFormats::fontStyles()
{
    QFETCH(QString, action);
    QFETCH(bool, on);
    QFETCH(int, before);
    QFETCH(int, after);
    openPlain();
    for (int c = 2; c <= 3; ++c)
        m_bench->call("SetCellFontStyle(int, int, int, int)", {c, 4, kSheet, before});
    m_bench->cell()->userSelect(2, 4, 3, 4);
    QAction *a = m_bench->edit->editAction(action);
    // trigger() flips a checkable action before its handler runs, so the action is first put in
    // the opposite state. With on = true it starts unchecked and the handler sees it checked.
    a->setChecked(!on);
    // Cleared just before the trigger, so the final comparison sees only what the trigger
    // recorded: one entry for the action, not one per cell.
    m_bench->records.clear();
    a->trigger();
    for (int c = 2; c <= 3; ++c)
        QCOMPARE(m_bench->call("GetCellFontStyle(int, int, int)", {c, 4, kSheet}).toInt(), after);
    QCOMPARE(m_bench->records, QStringList {action});
}

// Vertical alignment occupies its own bits beside the horizontal ones: 33 is 32 (centre) + 1.
// Pressing top swaps 32 for 8, giving 9; pressing it again removes the 8 and leaves 1. The
// horizontal 1 survives both steps.
void tst_ExcelFormats::verticalAlignment()
{
    openPlain();
    m_bench->call("SetCellAlign(int, int, int, int)", {2, 4, kSheet, 33});
    m_bench->cell()->userSelect(2, 4, 2, 4);
    QAction *top = m_bench->edit->editAction(QStringLiteral("垂直向上对齐"));
    QAction *center = m_bench->edit->editAction(QStringLiteral("垂直居中"));
    // Nothing has been triggered yet: the selection alone must have set the button from the cell's
    // 32.
    QVERIFY(center->isChecked());
    top->trigger();
    QCOMPARE(m_bench->call("GetCellAlign(int, int, int)", {2, 4, kSheet}).toInt(), 9);
    QVERIFY(top->isChecked());
    QVERIFY(!center->isChecked());
    top->trigger();
    QCOMPARE(m_bench->call("GetCellAlign(int, int, int)", {2, 4, kSheet}).toInt(), 1);
    QCOMPARE(m_bench->records, QStringList({"垂直对齐", "垂直对齐"}));
}

// Two cells that share the vertical 16 but differ horizontally. Centre replaces the horizontal
// bits with 4, so 16 and 17 both become 20, and a second press takes the 4 away again, leaving 16.
void tst_ExcelFormats::horizontalAlignment()
{
    openPlain();
    m_bench->call("SetCellAlign(int, int, int, int)", {2, 4, kSheet, 16});
    m_bench->call("SetCellAlign(int, int, int, int)", {3, 4, kSheet, 17});
    m_bench->cell()->userSelect(2, 4, 3, 4);
    QAction *left = m_bench->edit->editAction(QStringLiteral("水平向左对齐"));
    QAction *startLeft = m_bench->edit->startAction(QStringLiteral("水平向左对齐"));
    QAction *startCenter = m_bench->edit->startAction(QStringLiteral("水平居中"));
    // Both left buttons are forced on, one per page, so that finding them off later shows that the
    // start page's action clears the editing page's buttons as well as its own.
    left->setChecked(true);
    startLeft->setChecked(true);
    // The start page's centre: the four left and right actions go off, both cells centred.
    startCenter->trigger();
    QCOMPARE(m_bench->call("GetCellAlign(int, int, int)", {2, 4, kSheet}).toInt(), 20);
    QCOMPARE(m_bench->call("GetCellAlign(int, int, int)", {3, 4, kSheet}).toInt(), 20);
    QVERIFY(!left->isChecked());
    QVERIFY(!startLeft->isChecked());
    startCenter->trigger();
    QCOMPARE(m_bench->call("GetCellAlign(int, int, int)", {2, 4, kSheet}).toInt(), 16);
    // The record names the kind of alignment, not the button, and is made for the press that
    // removes the alignment too.
    QCOMPARE(m_bench->records, QStringList({"水平对齐", "水平对齐"}));
}

// Each cell is switched by its own state, not by that of the first: the wrapped cell goes from 2
// to 1 while its neighbour, never wrapped, goes to 2 in the same press.
void tst_ExcelFormats::wrapTogglesEachCell()
{
    openPlain();
    m_bench->call("SetCellTextStyle(int, int, int, int)", {2, 4, kSheet, 2});
    // Fitting leaves blank rows alone, so row 4 needs some text for the best height to matter.
    setText(2, 4, QStringLiteral("甲"));
    m_bench->cell()->userSelect(2, 4, 3, 4);
    // Selecting already fits the row. Without clearing here, the calls of that fitting would mix
    // with those of the wrap command, whose order is checked below.
    m_bench->cell()->clearCallLog();
    m_bench->edit->editAction(QStringLiteral("换行"))->trigger();
    QCOMPARE(m_bench->call("GetCellTextStyle(int, int, int)", {2, 4, kSheet}).toInt(), 1);
    QCOMPARE(m_bench->call("GetCellTextStyle(int, int, int)", {3, 4, kSheet}).toInt(), 2);
    // Rows are fitted afterwards.
    const QStringList keys = keysOf(m_bench->cell()->callLog());
    QVERIFY(keys.lastIndexOf(QStringLiteral("getrowbestheight(int)"))
        > keys.lastIndexOf(QStringLiteral("setcelltextstyle(int,int,int,int)")));
    QCOMPARE(m_bench->records, QStringList {"换行"});
}

// Both 4 and 1 must be set for a cell to count as locked, so 4 alone and 1 alone do not, while 7
// (4 + 2 + 1) and 13 (8 + 4 + 1) do. The new value replaces the old one whole: the extra 2 and 8
// are gone after writing 5 or 1.
void tst_ExcelFormats::lock_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("written");
    // A selection every cell of which is locked (the bits of 5) is unlocked; any other is locked.
    QTest::newRow("4 and 5 locks all") << 4 << 5 << 5;
    QTest::newRow("5 and 0 locks all") << 5 << 0 << 5;
    QTest::newRow("7 and 4 locks all") << 7 << 4 << 5;
    QTest::newRow("1 and 7 locks all") << 1 << 7 << 5;
    QTest::newRow("5 and 7 unlocks all") << 5 << 7 << 1;
    QTest::newRow("7 and 13 unlocks all") << 7 << 13 << 1;
}

void tst_ExcelFormats::lock()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, written);
    openPlain();
    m_bench->call("SetCellInput(int, int, int, int)", {2, 4, kSheet, first});
    m_bench->call("SetCellInput(int, int, int, int)", {3, 4, kSheet, second});
    m_bench->cell()->userSelect(2, 4, 3, 4);
    m_bench->records.clear();
    lockAction()->trigger();
    for (int c = 2; c <= 3; ++c)
        QCOMPARE(m_bench->call("GetCellInput(int, int, int)", {c, 4, kSheet}).toInt(), written);
    const bool locked = written == 5;
    // Looked up by the text expected after the press, which offers the opposite step: 解锁 once the
    // cells are locked. If the text had not changed, the lookup would give null, hence the check
    // before it is used.
    QAction *lock = m_bench->edit->editAction(locked ? QStringLiteral("解锁") : QStringLiteral("锁定"));
    QVERIFY(lock);
    QCOMPARE(lock->isChecked(), locked);
    QCOMPARE(m_bench->edit->startAction(lock->text())->isChecked(), locked);
    // A locked selection also disables the commands that would put content into the cell, checked
    // with one action on each page.
    QCOMPARE(m_bench->edit->editAction(QStringLiteral("公式"))->isEnabled(), !locked);
    QCOMPARE(m_bench->edit->startAction(QStringLiteral("符号"))->isEnabled(), !locked);
    // Unlocking is recorded under the same name as locking.
    QCOMPARE(m_bench->records, QStringList {"锁定"});
}

// Four ways to reach the command, each with open and with locked cells, eight rows in all.
void tst_ExcelFormats::lockInReadOnlyWorkspace_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("locked");
    for (const char *road : {"call", "editing page's button", "start page's button", "cell menu"}) {
        QTest::addRow("%s, open cells", road) << road << false;
        QTest::addRow("%s, locked cells", road) << road << true;
    }
}

// Where nothing may change, every road to the lock changes no cell, and both buttons keep
// showing what they showed: checked exactly when they read 解锁, also after the cell menu's
// item, whose trigger flips the checkable (disabled) button by itself.
void tst_ExcelFormats::lockInReadOnlyWorkspace()
{
    QFETCH(QString, road);
    QFETCH(bool, locked);
    // The false asks the bench for the workspace in which nothing may change; the cells are still
    // prepared by direct control calls, which do not pass through the ribbon.
    m_bench->makeEdit(false);
    m_bench->open(QStringLiteral("t"));
    if (locked) {
        for (int c = 2; c <= 3; ++c)
            m_bench->call("SetCellInput(int, int, int, int)", {c, 4, kSheet, 5});
    }
    // Read rather than assumed, since the open rows start from whatever value a new table gives
    // its cells.
    const int inputBefore = m_bench->call("GetCellInput(int, int, int)", {2, 4, kSheet}).toInt();
    m_bench->cell()->userSelect(2, 4, 3, 4);
    // The locked rows have just called SetCellInput themselves. Those calls must leave the log, or
    // the check that no such call was made would fail.
    m_bench->cell()->clearCallLog();
    const QString label = lockAction()->text();
    QCOMPARE(lockAction()->isChecked(), label == QStringLiteral("解锁"));
    if (road == QLatin1String("call")) {
        m_bench->edit->toggleCellLock();
    } else if (road == QLatin1String("editing page's button")) {
        lockAction()->trigger();
    } else if (road == QLatin1String("start page's button")) {
        m_bench->edit->startAction(label)->trigger();
    } else {
        // Tells that the menu item was really found and clicked; that the popup appeared would not
        // prove it. The QVERIFY inside the callback leaves only the callback, so the outcome is
        // checked after the right click.
        bool triggered = false;
        WhenShown shown(WhenShown::popup(), [&](QWidget *) {
            QMenu *menu = m_bench->edit->cellMenu();
            QVERIFY(menu);
            // Clicked as the user clicks it; the click closes the menu.
            for (QAction *a : menu->actions()) {
                if (a->text() == QStringLiteral("单元格锁定/解锁")) {
                    triggered = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            }
            // Reached only when the item is not in the menu; closing it lets the right click
            // finish and the check on triggered report the failure.
            menu->close();
        });
        m_bench->cell()->userRightClick(2, 4, 1);
        QVERIFY(shown.seen());
        QVERIFY(triggered);
    }
    // The attempt is recorded exactly once by each road, although it changes nothing.
    QCOMPARE(m_bench->records, QStringList {"锁定"});
    // Stronger than comparing values: writing the same value back would leave the cells equal but
    // still show up here.
    QVERIFY(!keysOf(m_bench->cell()->callLog()).contains(QStringLiteral("setcellinput(int,int,int,int)")));
    for (int c = 2; c <= 3; ++c)
        QCOMPARE(m_bench->call("GetCellInput(int, int, int)", {c, 4, kSheet}).toInt(), inputBefore);
    for (QAction *lock : {lockAction(), m_bench->edit->startAction(label)}) {
        QVERIFY(lock);
        QCOMPARE(lock->text(), label);
        QCOMPARE(lock->isChecked(), label == QStringLiteral("解锁"));
    }
}

// Only a positive number is accepted as a size, fractions included. Zero, negative numbers and
// text that is no number leave the cells as they were.
void tst_ExcelFormats::fontFamilyAndSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<double>("expected"); // 0: unchanged
    QTest::newRow("10.5") << "10.5" << 10.5;
    QTest::newRow("0") << "0" << 0.0;
    QTest::newRow("-3") << "-3" << 0.0;
    QTest::newRow("abc") << "abc" << 0.0;
}

void tst_ExcelFormats::fontFamilyAndSize()
{
    QFETCH(QString, size);
    QFETCH(double, expected);
    openPlain();
    m_bench->cell()->userSelect(2, 4, 3, 5);
    // One corner stands for the whole block: the four untouched cells of the new table are
    // expected to share one size.
    const double before = m_bench->call("GetCellFontSize(int, int, int)", {3, 5, kSheet}).toDouble();
    m_bench->edit->editTextSize(size);
    for (int c = 2; c <= 3; ++c) {
        for (int r = 4; r <= 5; ++r)
            QCOMPARE(m_bench->call("GetCellFontSize(int, int, int)", {c, r, kSheet}).toDouble(),
                expected > 0 ? expected : before);
    }
    m_bench->edit->editTextFont(QStringLiteral("黑体"));
    // A cell stores the index of its font, so the expected value is the index the same control
    // gives for that name.
    const int index = m_bench->call("FindFontIndex(QString, int)", {QStringLiteral("黑体"), 1}).toInt();
    QCOMPARE(m_bench->call("GetCellFont(int, int, int)", {3, 5, kSheet}).toInt(), index);
    // A refused size such as abc is recorded like an accepted one.
    QCOMPARE(m_bench->records, QStringList({"字号", "字体"}));
}

// Merging passes the selection as first column, first row, last column, last row. Splitting starts
// from a single cell inside the block, (3, 4), and still has to pass the corners of the whole
// block.
void tst_ExcelFormats::mergeAndSplit()
{
    openPlain();
    m_bench->cell()->userSelect(2, 3, 4, 6);
    m_bench->cell()->clearCallLog();
    m_bench->edit->editAction(QStringLiteral("合并"))->trigger();
    QCOMPARE(argsOf(m_bench->cell()->callLog(), "mergecells(int,int,int,int)"), QVariantList({2, 3, 4, 6}));
    // Split on a plain cell does nothing; inside the block it passes the block.
    m_bench->cell()->userSelect(6, 6, 6, 6);
    m_bench->cell()->clearCallLog();
    m_bench->edit->unmergeCells();
    QVERIFY(argsOf(m_bench->cell()->callLog(), "unmergecells(int,int,int,int)").isEmpty());
    m_bench->cell()->userSelect(3, 4, 3, 4);
    m_bench->edit->editAction(QStringLiteral("拆分"))->trigger();
    QCOMPARE(argsOf(m_bench->cell()->callLog(), "unmergecells(int,int,int,int)"), QVariantList({2, 3, 4, 6}));
    // Three entries for two effective commands: the split on the plain cell is recorded although
    // it called nothing.
    QCOMPARE(m_bench->records, QStringList({"合并", "拆分", "拆分"}));
}

// Three commands, each on an unlocked and a locked cell. A locked cell blocks the command's own
// call but not the fitting that follows, so fits is true in every row except clearing the content
// of an unlocked cell.
void tst_ExcelFormats::dialogAndClears_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QByteArray>("acts"); // the call made on an unlocked cell
    QTest::addColumn<bool>("fits");
    for (bool locked : {false, true}) {
        const QByteArray state = locked ? " locked" : " unlocked";
        QTest::newRow(QByteArray("property dialog" + state).constData())
            << "dialog" << locked << QByteArray("cellpropertydlg()") << true;
        QTest::newRow(QByteArray("clear format" + state).constData())
            << "format" << locked << QByteArray("clear(int)") << true;
        // Clearing the content of an unlocked cell fits nothing.
        QTest::newRow(QByteArray("clear content" + state).constData())
            << "content" << locked << QByteArray("clear(int)") << locked;
    }
}

void tst_ExcelFormats::dialogAndClears()
{
    QFETCH(QString, command);
    QFETCH(bool, locked);
    QFETCH(QByteArray, acts);
    QFETCH(bool, fits);
    openPlain();
    int dialogs = 0;
    // Takes the place of the modal dialog, which would wait for a user. It counts the openings and
    // returns false, so nothing is applied to the cell.
    CellControl::setFormatDialogRunner([&](CellControl::FormatDialog &) {
        ++dialogs;
        return false;
    });
    setText(3, 4, QStringLiteral("乙"));
    putPicture(3, 4);
    m_bench->call("SetCellInput(int, int, int, int)", {3, 4, kSheet, locked ? 5 : 1});
    m_bench->cell()->userSelect(3, 4, 3, 4);
    // putPicture has already logged a SetCellImage call of its own, and the check further down
    // compares the arguments of that very call.
    m_bench->cell()->clearCallLog();
    if (command == QLatin1String("dialog"))
        m_bench->edit->showCellPropertyDialog();
    else if (command == QLatin1String("format"))
        m_bench->edit->clearCellFormat();
    else
        m_bench->edit->clearCellContent();
    const QVector<CellControl::CallRecord> &log = m_bench->cell()->callLog();
    QCOMPARE(keysOf(log).contains(QString::fromLatin1(acts)), !locked);
    QCOMPARE(dialogs, command == QLatin1String("dialog") && !locked ? 1 : 0);
    // The row count query serves as the sign that fitting ran.
    QCOMPARE(keysOf(log).contains(QStringLiteral("getrows(int)")), fits);
    if (command == QLatin1String("content")) {
        QCOMPARE(text(3, 4).isEmpty(), !locked);
        // A negative image index means the cell holds no picture. Clearing the content has to
        // remove the picture along with the text, which it does by setting index -1.
        QCOMPARE(m_bench->call("GetCellImageIndex(int,int,int)", {3, 4, kSheet}).toInt() < 0, !locked);
        if (!locked)
            QCOMPARE(argsOf(log, "setcellimage(int,int,int,int,int,int,int)"), QVariantList({3, 4, 0, -1, 1, 0, 0}));
    } else if (command == QLatin1String("format") && !locked) {
        QCOMPARE(argsOf(log, "clear(int)"), QVariantList {8});
    }
    // Neither the dialog nor the two clears make a record, unlike the toggles, the merging and the
    // font commands.
    QVERIFY(m_bench->records.isEmpty());
}

// The program installs the control's own dialog: the command shows it and what the user
// chooses reaches the selected cell.
void tst_ExcelFormats::builtInDialogApplies()
{
    // Style 0 is set before the dialog opens, so a bold bit found at the end can only come from
    // the box ticked in it.
    openPlain();
    CellView::installBuiltInRunners();
    setText(3, 4, QStringLiteral("乙"));
    m_bench->call("SetCellFontStyle(int, int, int, int)", {3, 4, kSheet, 0});
    m_bench->cell()->userSelect(3, 4, 3, 4);
    bool shown = false;
    // Queued before the command because the command does not return while the dialog is open; the
    // dialog's own event loop runs this, ticks the box and accepts. The flag separates a dialog
    // that never appeared from one that had no effect.
    QTimer::singleShot(0, [&shown] {
        auto *dialog = qobject_cast<CellPropertyDlg *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        dialog->boldBox()->setChecked(true);
        dialog->accept();
    });
    m_bench->edit->showCellPropertyDialog();
    QVERIFY(shown);
    // Only the bold bit is examined; what else the dialog writes into the style is left open.
    QCOMPARE(m_bench->call("GetCellFontStyle(int, int, int)", {3, 4, kSheet}).toInt() & 2, 2);
}

// Blank means no cell with anything but white space: the spaces and the tab do not count. The
// scans must reach well into the table, as the text in row 30 and the one in column 12 have to be
// found.
void tst_ExcelFormats::queries()
{
    QAxWidget *ocx = openPlain();
    setText(3, 4, QStringLiteral("   "));
    setText(3, 9, QStringLiteral("\t"));
    QVERIFY(m_bench->edit->isColumnBlank(3, kSheet));
    QVERIFY(m_bench->edit->isRowBlank(4, kSheet));
    setText(3, 30, QStringLiteral("末"));
    QVERIFY(!m_bench->edit->isColumnBlank(3, kSheet));
    setText(12, 4, QStringLiteral("x"));
    QVERIFY(!m_bench->edit->isRowBlank(4, kSheet));
    // Row 0 is never read.
    m_bench->cell()->clearCallLog();
    m_bench->edit->isColumnBlank(5, kSheet);
    QCOMPARE(argsOf(m_bench->cell()->callLog(), "getcellstring2(int,int,int)"), QVariantList({5, 1, kSheet}));

    // Style 6 is bold + italic, yet the expected width comes from need(), which measures the plain
    // face at 14. The query therefore ignores the style, and it leaves out the 3 px margin, which
    // is subtracted here.
    ocx->dynamicCall("SetCellFontSize(int, int, int, double)", 2, 2, kSheet, 14.0);
    ocx->dynamicCall("SetCellFontStyle(int, int, int, int)", 2, 2, kSheet, 6);
    setText(2, 2, QStringLiteral("宽度测试 width"));
    QCOMPARE(m_bench->edit->cellTextWidth(2, 2, kSheet), need(ocx, 2, 2) - 3);

    ocx->dynamicCall("MergeCells(int, int, int, int)", 5, 6, 7, 8);
    // The answer repeats the cell asked for, (6, 7), and then gives the block's first column and
    // row and last column and row.
    QCOMPARE(m_bench->edit->mergeRangeAt(6, 7), QVariantList({6, 7, 5, 6, 7, 8}));
}

// A row gives height back only if the program enlarged it before, it is more than 16 above its
// best height, and it holds no picture. Each of the last three rows breaks one of these
// conditions.
void tst_ExcelFormats::rowHeight_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("givesBack"); // true: best + 16; false: the 40 stays
    QTest::newRow("enlarged, 40 over best") << "enlarged" << true;
    QTest::newRow("never enlarged") << "plain" << false;
    QTest::newRow("within 16 of best") << "slack" << false;
    QTest::newRow("picture in the row") << "picture" << false;
}

void tst_ExcelFormats::rowHeight()
{
    QFETCH(QString, setup);
    QFETCH(bool, givesBack);
    openPlain();
    const int row = 5;
    if (setup != QLatin1String("plain")) {
        // Four lines make the row grow; the program remembers it enlarged the row.
        setText(3, row, QStringLiteral("一\r\n二\r\n三\r\n四"));
        m_bench->call("SetCellTextStyle(int, int, int, int)", {3, row, kSheet, 2});
        const int best = m_bench->call("GetRowBestHeight(int)", {row}).toInt();
        // Makes sure the text really needs more height than the row has; otherwise the selection
        // would enlarge nothing and there would be nothing to remember.
        QVERIFY(best > rowHeight(row));
        m_bench->cell()->userSelect(3, row, 3, row);
        QCOMPARE(rowHeight(row), best);
    }
    setText(3, row, QStringLiteral("一"));
    const int best = m_bench->call("GetRowBestHeight(int)", {row}).toInt();
    // With a best height of 20, a row of 40 would shrink to 36, whereas the slack case sets 36 and
    // keeps it: exactly 16 over is still allowed. The check below ensures that 40 lies beyond that
    // limit with the fonts in use.
    const int height = setup == QLatin1String("slack") ? best + 16 : 40;
    QVERIFY(40 > best + 16);
    m_bench->call("SetRowHeight(int, int, int, int)", {1, height, row, kSheet});
    // Put in column 9, away from the cells being selected: a picture anywhere in the row counts.
    if (setup == QLatin1String("picture"))
        putPicture(9, row);
    m_bench->cell()->userSelect(4, row, 4, row);
    QCOMPARE(rowHeight(row), givesBack ? best + 16 : height);
    // A blank row is never changed.
    m_bench->call("SetRowHeight(int, int, int, int)", {1, 3, 8, kSheet});
    m_bench->cell()->userSelect(3, 8, 3, 8);
    QCOMPARE(rowHeight(8), 3);
}

// Selecting a cell sets its column to what the text needs, wider or narrower, but never below the
// width the column had before the program first widened it.
void tst_ExcelFormats::columnWidth()
{
    QAxWidget *ocx = openPlain();
    const int col = 3;
    const int before = colWidth(col);
    setText(col, 5, QStringLiteral("一个相当长的单元格文字"));
    m_bench->cell()->userSelect(col, 5, col, 5);
    QCOMPARE(colWidth(col), need(ocx, col, 5));
    // A second, longer widening: still the width from before the first is the floor.
    setText(col, 5, QStringLiteral("一个相当长的单元格文字，还要更长一些"));
    // Fitting happens on selecting, so the selection moves off the cell and back again after each
    // change of the text.
    m_bench->cell()->userSelect(col, 4, col, 4);
    m_bench->cell()->userSelect(col, 5, col, 5);
    QCOMPARE(colWidth(col), need(ocx, col, 5));
    // Long texts in a locked and a wrapped cell do not hold the width.
    setText(col, 7, QStringLiteral("锁定的单元格里也有很长很长很长很长的文字"));
    m_bench->call("SetCellInput(int, int, int, int)", {col, 7, kSheet, 5});
    setText(col, 8, QStringLiteral("换行的单元格里也有很长很长很长很长的文字"));
    m_bench->call("SetCellTextStyle(int, int, int, int)", {col, 8, kSheet, 2});
    setText(col, 5, QStringLiteral("中等长度的文字"));
    // The medium text must need more than the floor; otherwise the width below would come from the
    // floor and say nothing about the two long texts that are to be ignored.
    QVERIFY(need(ocx, col, 5) > before);
    m_bench->cell()->userSelect(col, 6, col, 6);
    m_bench->cell()->userSelect(col, 5, col, 5);
    QCOMPARE(colWidth(col), need(ocx, col, 5));
    // Shrinking never goes below the floor.
    setText(col, 5, QStringLiteral("短"));
    m_bench->cell()->userSelect(col, 6, col, 6);
    m_bench->cell()->userSelect(col, 5, col, 5);
    // The floor is the very first width, not the one between the two widenings.
    QCOMPARE(colWidth(col), before);
}

// In the wide case the column has room to spare but was widened by a direct call, not by the
// fitting, so it must not shrink. The other three hold a text too long for the column, and the
// lock, the wrapping or a picture keeps it from growing.
void tst_ExcelFormats::columnWidthLeftAlone_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("never widened") << "wide";
    QTest::newRow("locked current cell") << "locked";
    QTest::newRow("wrapped current cell") << "wrapped";
    QTest::newRow("picture in the column") << "picture";
}

void tst_ExcelFormats::columnWidthLeftAlone()
{
    QFETCH(QString, setup);
    openPlain();
    const int col = 4;
    if (setup == QLatin1String("wide")) {
        m_bench->call("SetColWidth(int, int, int, int)", {1, 300, col, kSheet});
        setText(col, 5, QStringLiteral("短"));
    } else {
        setText(col, 5, QStringLiteral("一个相当长的单元格文字，还要更长一些"));
    }
    if (setup == QLatin1String("locked"))
        m_bench->call("SetCellInput(int, int, int, int)", {col, 5, kSheet, 5});
    if (setup == QLatin1String("wrapped"))
        m_bench->call("SetCellTextStyle(int, int, int, int)", {col, 5, kSheet, 2});
    if (setup == QLatin1String("picture"))
        putPicture(col, 20);
    // Taken after all the setup and just before the selection, the only step that could fit the
    // column.
    const int width = colWidth(col);
    m_bench->cell()->userSelect(col, 5, col, 5);
    QCOMPARE(colWidth(col), width);
}

void tst_ExcelFormats::fontFitting()
{
    QAxWidget *ocx = openPlain();
    // Fits at a size the test finds itself.
    setText(2, 3, QStringLiteral("适中的文字内容"));
    ocx->dynamicCall("SetCellFontSize(int, int, int, double)", 2, 3, kSheet, 20.0);
    // The click widens the column; narrow it again afterwards.
    m_bench->cell()->userSelect(2, 3, 2, 3);
    ocx->dynamicCall("SetColWidth(int, int, int, int)", 1, 80, 2, kSheet);
    const int span = colWidth(2);
    QFont font = fontOfCell(ocx, 2, 3);
    int size = 20;
    // Walks down from 20 to the first size whose text plus margin fits the span. Ending at 6 means
    // no larger size fitted, and ending at 20 that nothing had to shrink; the check after the loop
    // rules out both, so the comparison tests a real reduction.
    for (; size > 6; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).horizontalAdvance(text(2, 3)) + 3 <= span)
            break;
    }
    QVERIFY(size > 6 && size < 20);
    m_bench->edit->adjustCurCellFontSize();
    QCOMPARE(m_bench->call("GetCellFontSize(int, int, int)", {2, 3, kSheet}).toInt(), size);
    // Too long for the merged block even at 6: every column of the block gets 6.
    ocx->dynamicCall("MergeCells(int, int, int, int)", 4, 6, 5, 6);
    setText(4, 6, QString(60, QChar(0x5b57)));
    ocx->dynamicCall("SetCellFontSize(int, int, int, double)", 4, 6, kSheet, 12.0);
    m_bench->cell()->userSelect(4, 6, 4, 6);
    // Narrowed after the selection, which might widen the columns. The block is then about 80 px
    // wide for 60 characters, little more than 1 px each, so even the smallest size cannot fit.
    for (int c = 4; c <= 5; ++c)
        ocx->dynamicCall("SetColWidth(int, int, int, int)", 1, 40, c, kSheet);
    m_bench->cell()->clearCallLog();
    m_bench->edit->adjustCurCellFontSize();
    // The complete list of size calls is compared: one for each column of the block and none for
    // sizes tried along the way.
    QCOMPARE(allArgsOf(m_bench->cell()->callLog(), "setcellfontsize(int,int,int,double)"),
        QList<QVariantList>({{4, 6, kSheet, 6.0}, {5, 6, kSheet, 6.0}}));
    // Locked cells keep their size.
    ocx->dynamicCall("SetCellInput(int, int, int, int)", 2, 3, kSheet, 5);
    // The earlier fitting left this cell at the smaller size, so it is set back to 20. Column 2 is
    // still narrow, as selecting a locked cell does not widen it, so an unwanted fitting would
    // show.
    ocx->dynamicCall("SetCellFontSize(int, int, int, double)", 2, 3, kSheet, 20.0);
    m_bench->cell()->userSelect(2, 3, 2, 3);
    m_bench->edit->adjustCurCellFontSize();
    QCOMPARE(m_bench->call("GetCellFontSize(int, int, int)", {2, 3, kSheet}).toInt(), 20);
}

// The first table gets row 5 enlarged and column 4 widened by the fitting. The second has the same
// row and column oversized by direct calls; if what the fitting remembers were shared between
// tables, the selection would shrink both.
void tst_ExcelFormats::fittingIsPerTable()
{
    openPlain(QStringLiteral("first"));
    const int col = 3, row = 5;
    setText(col, row, QStringLiteral("一\r\n二\r\n三\r\n四"));
    m_bench->call("SetCellTextStyle(int, int, int, int)", {col, row, kSheet, 2});
    setText(col + 1, row, QStringLiteral("一个相当长的单元格文字，还要更长一些"));
    m_bench->cell()->userSelect(col, row, col, row);
    m_bench->cell()->userSelect(col + 1, row, col + 1, row);
    // The second table: the same row and column were never fitted here.
    m_bench->open(QStringLiteral("second"));
    setText(col, row, QStringLiteral("一"));
    m_bench->call("SetRowHeight(int, int, int, int)", {1, 60, row, kSheet});
    setText(col + 1, row, QStringLiteral("短"));
    m_bench->call("SetColWidth(int, int, int, int)", {1, 400, col + 1, kSheet});
    m_bench->cell()->userSelect(col + 1, row, col + 1, row);
    QCOMPARE(rowHeight(row), 60);
    QCOMPARE(colWidth(col + 1), 400);
}

// The ribbon exists but no table was opened. Each command must return quietly without making a
// record, and the queries give neutral answers: width 0, and blank for a column. The call for the
// random number settings must not open its modal dialog, which would stop the test.
void tst_ExcelFormats::noTabDoesNothing()
{
    m_bench->makeEdit();
    YDKExcelEdit *edit = m_bench->edit.get();
    edit->toggleBold();
    edit->setVerticalAlign();
    edit->toggleWrapText();
    edit->toggleCellLock();
    edit->mergeCells();
    edit->unmergeCells();
    edit->editTextSize(QStringLiteral("12"));
    edit->editTextFont(QStringLiteral("宋体"));
    edit->showCellPropertyDialog();
    edit->clearCellContent();
    edit->adjustRowHeight();
    edit->adjustCurCellWidth();
    edit->adjustCurCellFontSize();
    edit->generateRandomValues();
    edit->showRandomNumberDialog();
    edit->applyRandomSettings(50, 1, {}, 0);
    QCOMPARE(edit->cellTextWidth(1, 1, 0), 0);
    QVERIFY(edit->isColumnBlank(1, 0));
    QVERIFY(m_bench->records.isEmpty());
}

namespace {

// Two measured records: one chosen by the check cells (4, 2) and (6, 2), values in row 3 or 4;
// one without check cells, values in row 8 within [{h}, {h} + 1].
QByteArray measuredConfig()
{
    // In this configuration y is the column and x the row: random y 7, x 3 is read back as text(7,
    // 3). Items belong to the check cells in order, the first to (4, 2), the second to (6, 2). In
    // the second record h is 1, so the formula yields [1, 2]; no formula uses k.
    return configXml(
        QStringLiteral("<measured><selection y=\"4\" x=\"2\"/><selection y=\"6\" x=\"2\"/>"
                       "<item><formula y=\"4\" x=\"3\" data=\"[0,10]\" digits=\"0\" passrate=\"100\"/>"
                       "<random y=\"7\" x=\"3\"/></item>"
                       "<item><formula y=\"6\" x=\"4\" data=\"[100,200]\" digits=\"0\" passrate=\"100\"/>"
                       "<random y=\"7\" x=\"4\"/></item></measured>"
                       "<measured><value name=\"h\" data=\"1\"/><value name=\"k\" data=\"0\"/>"
                       "<item><formula y=\"3\" x=\"8\" data=\"[{h},{h}+1]\" digits=\"0\" passrate=\"100\"/>"
                       "<random y=\"5\" x=\"8\"/></item></measured>"));
}

} // namespace

// An item is chosen by a check cell holding exactly 1; a 2 does not count. When both hold 1, the
// item of the first is used and the other row stays untouched.
void tst_ExcelFormats::fillByCondition_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("filledRow"); // 0: none
    QTest::newRow("second holds 1") << 0 << 1 << 4;
    QTest::newRow("first wins") << 1 << 1 << 3;
    QTest::newRow("none holds 1") << 0 << 2 << 0;
}

void tst_ExcelFormats::fillByCondition()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, filledRow);
    m_bench->makeEdit();
    QVERIFY(m_bench->open(QStringLiteral("m"), measuredConfig()));
    m_bench->call("SetCellDouble(int, int, int, int)", {4, 2, kSheet, first});
    m_bench->call("SetCellDouble(int, int, int, int)", {6, 2, kSheet, second});
    // A marker the generator cannot produce, so a cell that was left alone can be recognised.
    setText(7, 3, QStringLiteral("old"));
    setText(7, 4, QStringLiteral("old"));
    m_bench->edit->generateRandomValues();
    if (filledRow == 0) {
        QCOMPARE(text(7, 3), QStringLiteral("old"));
        QCOMPARE(text(7, 4), QStringLiteral("old"));
    } else {
        const int value = text(7, filledRow).toInt();
        // The ranges [0, 10] and [100, 200] do not overlap, so one bound is enough to tell the two
        // formulas apart.
        QVERIFY2(filledRow == 3 ? value <= 10 : value >= 100, qPrintable(text(7, filledRow)));
    }
    // The record without check cells is always filled.
    const double plain = text(5, 8).toDouble();
    QVERIFY2(plain >= 1 && plain <= 2, qPrintable(text(5, 8)));
    QVERIFY(m_bench->records.isEmpty());
}

// Digits are counted from the decimal point: two places after it are stored as 2, the tens place
// as -1.
void tst_ExcelFormats::settingsPopUp_data()
{
    QTest::addColumn<QString>("digitsText");
    QTest::addColumn<int>("digits");
    QTest::newRow(".00位") << ".00位" << 2;
    QTest::newRow("十位") << "十位" << -1;
}

void tst_ExcelFormats::settingsPopUp()
{
    QFETCH(QString, digitsText);
    QFETCH(int, digits);
    m_bench->makeEdit();
    QVERIFY(m_bench->open(QStringLiteral("m"), measuredConfig()));
    YDKCllWidget *controller = m_bench->container->getCurrentTabInfo().cllWidget;
    bool seen = false;
    QString title;
    // Set up before the dialog is opened, because showRandomNumberDialog returns only after it has
    // closed; all the input is made from this callback.
    WhenShown shown(WhenShown::modalWith<YDKMeasureSetting>(), [&](QWidget *modal) {
        QVERIFY(modal->windowFlags() & Qt::Tool);
        auto *settings = modal->findChild<YDKMeasureSetting *>();
        QVERIFY(settings);
        // Set after the checks above it, which on failure leave only the callback, so the test
        // itself learns whether the dialog was the right one.
        seen = true;
        settings->passRateBox()->setValue(0);
        settings->decimalsBox()->setCurrentIndex(settings->decimalsBox()->findText(digitsText));
        QTableWidget *vars = settings->variablesTable();
        // Variables are found by name in the first column, as the table also lists k; the second
        // column holds the value as text.
        for (int r = 0; r < vars->rowCount(); ++r) {
            if (vars->item(r, 0)->text().startsWith(QLatin1Char('h')))
                vars->item(r, 1)->setText(QStringLiteral("500"));
        }
        for (QPushButton *b : settings->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("确定"))
                b->click();
        }
    });
    m_bench->edit->showRandomNumberDialog();
    QVERIFY(seen);
    QVERIFY(!shown.forced());
    QVERIFY(!QApplication::activeModalWidget());
    // Digits and pass rate stored for every item, the variable set, then the table generated
    // with it (pass rate 0 may mark values outside the tolerance, never a value from h = 1).
    for (int value : controller->measuredDigits())
        QCOMPARE(value, digits);
    for (int value : controller->measuredPassRates())
        QCOMPARE(value, 0);
    // Index 1 is the second record, the one with variables, and its value 0 is h.
    const YDKCllConfig::MeasuredInfo record = controller->getCllConfig()->measuredAt(1);
    QCOMPARE(record.values.value(0).data, 500.f);
    // With h = 500 the range is [500, 501], with the old h = 1 it was [1, 2]. The bound of 100
    // leaves wide room for values outside the tolerance and for rounding to tens, and still
    // excludes the old range.
    QVERIFY2(text(5, 8).toDouble() >= 100, qPrintable(text(5, 8)));
    QVERIFY(m_bench->records.isEmpty());
}

// A setting is changed in the dialog before cancelling, so that there is something to discard.
// Neither the stored digits nor the value already in the table may differ afterwards.
void tst_ExcelFormats::popUpCancel()
{
    m_bench->makeEdit();
    QVERIFY(m_bench->open(QStringLiteral("m"), measuredConfig()));
    YDKCllWidget *controller = m_bench->container->getCurrentTabInfo().cllWidget;
    const QMap<QString, int> digits = controller->measuredDigits();
    const QString filled = text(5, 8);
    WhenShown shown(WhenShown::modalWith<YDKMeasureSetting>(), [&](QWidget *modal) {
        auto *settings = modal->findChild<YDKMeasureSetting *>();
        settings->decimalsBox()->setCurrentIndex(0);
        settings->onCancelBtnClicked();
    });
    m_bench->edit->showRandomNumberDialog();
    QVERIFY(shown.seen());
    QVERIFY(!shown.forced());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(controller->measuredDigits(), digits);
    QCOMPARE(text(5, 8), filled);
}

// A variable that no record defines is ignored: it is not added to the configuration, h keeps its
// 1, and the table is still generated from the known values.
void tst_ExcelFormats::unknownVariable()
{
    m_bench->makeEdit();
    QVERIFY(m_bench->open(QStringLiteral("m"), measuredConfig()));
    YDKCllWidget *controller = m_bench->container->getCurrentTabInfo().cllWidget;
    QByteArray before, after;
    controller->getCllConfig()->writeXml(before);
    m_bench->edit->applyRandomSettings(100, 0, {{QStringLiteral("zz"), 3.f}}, 0);
    controller->getCllConfig()->writeXml(after);
    QCOMPARE(controller->getCllConfig()->measuredAt(1).values.value(0).data, 1.f);
    QVERIFY(!after.contains("zz"));
    const double value = text(5, 8).toDouble();
    QVERIFY2(value >= 1 && value <= 2, qPrintable(text(5, 8)));
}

// Settings for "当前选中区域" refill the measured rows under the selection; the other rows keep
// their values until the whole table is asked for.
void tst_ExcelFormats::selectionScopeRefillsSelectedRows()
{
    m_bench->makeEdit();
    QVERIFY(m_bench->open(QStringLiteral("m"), measuredConfig()));
    // Makes the first item the chosen one, so (7, 3) is a cell the whole-table run at the end will
    // fill.
    m_bench->call("SetCellDouble(int, int, int, int)", {4, 2, kSheet, 1});
    m_bench->call("SetCellDouble(int, int, int, int)", {6, 2, kSheet, 0});
    setText(7, 3, QStringLiteral("old"));
    setText(5, 8, QStringLiteral("old"));
    m_bench->cell()->userSelect(5, 8, 5, 8);
    // The last argument is the scope: 1 for the selection, 0 for the whole table. The selected
    // cell lies in row 8, so row 3 keeps its marker.
    m_bench->edit->applyRandomSettings(100, 0, {}, 1);
    QCOMPARE(text(7, 3), QStringLiteral("old"));
    const double value = text(5, 8).toDouble();
    // Also proves that the cell was refilled: the marker converts to 0, which is below the range.
    QVERIFY2(value >= 1 && value <= 2, qPrintable(text(5, 8)));

    // A selection outside every measured row refills nothing.
    setText(5, 8, QStringLiteral("old"));
    // Row 6 belongs to no measured item, so this scope covers nothing, and it must not fall back
    // to the whole table.
    m_bench->cell()->userSelect(2, 6, 2, 6);
    m_bench->edit->applyRandomSettings(100, 0, {}, 1);
    QCOMPARE(text(5, 8), QStringLiteral("old"));
    QCOMPARE(text(7, 3), QStringLiteral("old"));

    m_bench->edit->applyRandomSettings(100, 0, {}, 0);
    QVERIFY(text(7, 3) != QStringLiteral("old"));
    QVERIFY(text(5, 8) != QStringLiteral("old"));
}

// Supplies main() with the QApplication that the widgets and font metrics need. The include after
// it is required because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_MAIN(tst_ExcelFormats)
#include "tst_excelformats.moc"
