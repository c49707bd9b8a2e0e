// The clipboard a person shares with other programs, and the record the measured rows keep: a
// block of values copied in another program (xclip, a process of its own) pasted into the
// inspection-lot table, a block copied in one table pasted into another, every road that changes
// measured values (cut, 清除单元格内容, Delete, 替换当前表, undo, redo) leaving marks and counts
// that agree with the values shown, one Ctrl+Z taking back one action, and blocks too large for
// the sheet or a cell refused aloud. Runs under an X server: the offscreen platform's clipboard
// is the process's own.
#include "JourneyBoxes.h"
#include "JourneyCells.h"
#include "JourneyHands.h"
#include "JourneyMain.h"
#include "JourneyWorld.h"

#include "CellControl.h"
#include "CellView.h"
#include "ProjTreeRole.h"
#include "QAxWidget.h"
#include "ResourceMeter.h"
#include "SortStyleSheetDlg.h"
#include "StoredService.h"
#include "YDKCllConfig.h"
#include "YDKExcelWidget.h"
#include "YDKFindWidget.h"
#include "YDKMainWindow.h"
#include "YDKProjTreeWidget.h"
#include "YDKProjWidget.h"
#include "YDKProject.h"
#include "YDKProjectData.h"
#include "YDKProjectManager.h"
#include "YDKTableFile.h"

#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace journey;

namespace {

const QString kLotTemplate = QStringLiteral("demo-tpl-01");
const QString kCatalogTemplate = QStringLiteral("demo-tpl-06");

// The measured rows of the inspection-lot form with the tolerance its column 4 prints (row 16:
// ±20 about the design value 200); values stand in columns 7 to 14, the check record in 15, the
// result in 16, the minimum sampling count in 5.
struct MeasuredRow
{
    int row;
    double low, high;
};
const MeasuredRow kRows[] = {{10, -10, 10}, {11, -20, 20}, {12, -10, 10}, {13, -5, 5}, {14, -20, 0}, {15, -10, 10},
    {16, 180, 220}, {17, 0, 20}, {18, 0, 5}, {19, 0, 3}};

QString text(QAxWidget *control, int column, int row)
{
    return control->dynamicCall("GetCellString(int, int, int)", column, row, 0).toString();
}

bool marked(QAxWidget *control, int column, int row)
{
    return control->dynamicCall("GetCellImageIndex(int,int,int)", column, row, 0).toInt() >= 0;
}

// Counts the values each measured row shows, as a person checks the form, and lists where a
// mark, a check record or a result says otherwise. A row without values is left out: it
// states nothing. insertedRow > 0: a row was inserted there, the form's rows from it on stand
// one lower.
QStringList recordDisagreements(QAxWidget *control, int insertedRow = 0)
{
    QStringList wrong;
    for (MeasuredRow r : kRows) {
        if (insertedRow > 0 && r.row >= insertedRow)
            ++r.row;
        int shown = 0, passed = 0;
        for (int c = 7; c <= 14; ++c) {
            const QString value = text(control, c, r.row);
            bool number = false;
            const double x = value.toDouble(&number);
            const bool outside = number && (x < r.low || x > r.high);
            if (marked(control, c, r.row) != outside)
                wrong << QStringLiteral("(%1,%2) %3 %4").arg(c).arg(r.row).arg(value, outside ? "unmarked" : "marked");
            shown += number;
            passed += number && !outside;
        }
        if (shown == 0)
            continue;
        const QString record = QStringLiteral("抽查 %1处，合格 %2处").arg(shown).arg(passed);
        if (text(control, 15, r.row) != record)
            wrong << QStringLiteral("row %1 reads %2, not %3").arg(r.row).arg(text(control, 15, r.row), record);
        bool stated = false;
        const int minimum = text(control, 5, r.row).toInt(&stated);
        const double rate = std::floor(double(passed) / shown * 1000 + 0.5) / 10;
        const QString result = stated && minimum > shown ? QStringLiteral("×")
            : rate == 100                                ? QStringLiteral("100%")
                                                         : QString::number(rate, 'f', 1) + QLatin1Char('%');
        if (text(control, 16, r.row) != result)
            wrong << QStringLiteral("row %1 result %2, not %3").arg(r.row).arg(text(control, 16, r.row), result);
    }
    return wrong;
}

// What a measured row states of its values: the count inspected, the check record, the result.
QStringList rowVerdict(QAxWidget *control, int row)
{
    return {text(control, 6, row), text(control, 15, row), text(control, 16, row)};
}

// Another program copies the text: xclip owns the clipboard until someone else takes it. Qt's
// own reading of the clipboard ends at a NUL character, so that is what it shows once xclip owns it.
bool copyInAnotherProgram(const QString &clip)
{
    QProcess xclip;
    xclip.start(
        QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!xclip.waitForStarted()) {
        qWarning() << "xclip does not start:" << xclip.errorString();
        return false;
    }
    xclip.write(clip.toUtf8());
    xclip.closeWriteChannel();
    // It forks to serve the clipboard; the process started here ends.
    xclip.waitForFinished();
    const QString shown = clip.left(clip.indexOf(QChar(0)));
    return QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == shown; });
}

QStringList blockTexts(QAxWidget *control, QPoint topLeft, int columns, int rows)
{
    QStringList texts;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            texts << text(control, topLeft.x() + c, topLeft.y() + r);
    }
    return texts;
}

// Empty cells a person may type into, columns × rows of them, whole in view.
QPoint emptyBlock(QAxWidget *control, int columns, int rows)
{
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    const int lastColumn = control->dynamicCall("GetCols(int)", sheet).toInt() - columns + 1;
    const int lastRow = control->dynamicCall("GetRows(int)", sheet).toInt() - rows + 1;
    auto free = [&](int column, int row) {
        return control->dynamicCall("GetCellInput(int, int, int)", column, row, sheet).toInt() == 0
            && text(control, column, row).isEmpty()
            && control->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", column, row, 0, 0, 0, 0).toInt()
            != 1
            && view->rect().contains(view->cellRect(column, row)) && view->cellRect(column, row).width() > 20;
    };
    for (int row = 1; row <= lastRow; ++row) {
        for (int column = 1; column <= lastColumn; ++column) {
            bool all = true;
            for (int r = 0; r < rows && all; ++r) {
                for (int c = 0; c < columns && all; ++c)
                    all = free(column + c, row + r);
            }
            if (all)
                return {column, row};
        }
    }
    return {-1, -1};
}

// Ctrl+Z or Ctrl+Y on the table, after a click on its current cell gives it the keyboard.
QString sheetTabs(QTabBar *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts.join(QLatin1Char(','));
}

// Chooses the entry of a sheet tab's menu. A tab out of the bar's sight comes into it with the
// bar's arrows first, as a person scrolls it.
bool chooseOnSheetTab(QTabBar *tabs, int index, const QString &entry)
{
    auto inSight = [&] {
        QRect free = tabs->rect();
        for (QToolButton *arrow : tabs->findChildren<QToolButton *>()) {
            if (arrow->isVisible())
                free.setRight(std::min(free.right(), arrow->geometry().left() - 1));
        }
        return free.contains(tabs->tabRect(index));
    };
    for (int k = 0; k < 10 && !inSight(); ++k) {
        const Qt::ArrowType way = tabs->tabRect(index).left() < 0 ? Qt::LeftArrow : Qt::RightArrow;
        for (QToolButton *arrow : tabs->findChildren<QToolButton *>()) {
            if (arrow->isVisible() && arrow->arrowType() == way)
                click(arrow);
        }
        QTest::qWait(20);
    }
    return inSight() && chooseFromContextMenu(tabs, tabs->tabRect(index).center(), entry);
}

bool pressOnTable(QAxWidget *control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    const QPoint current(
        control->dynamicCall("GetCurrentCol()").toInt(), control->dynamicCall("GetCurrentRow()").toInt());
    if (!clickCell(control, current))
        return false;
    // The click's own turn ends, as it does between a person's click and key.
    QTest::qWait(30);
    return pressKey(key, modifiers);
}

// Clicks `from`, then `to` with Shift held, as a person extends a selection; true when the
// cells between are selected and `from` stays the current cell.
bool shiftClickCells(QAxWidget *control, QPoint from, QPoint to)
{
    if (!clickCell(control, from))
        return false;
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    QWindow *window = view->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier,
        window->mapFromGlobal(view->mapToGlobal(view->cellRect(to.x(), to.y()).center())));
    QVariantList range {0, 0, 0, 0};
    control->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    return range
        == QVariantList {std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::max(from.x(), to.x()),
            std::max(from.y(), to.y())}
    && control->dynamicCall("GetCurrentCol()").toInt() == from.x()
        && control->dynamicCall("GetCurrentRow()").toInt() == from.y();
}

} // namespace

class tst_JourneyClipboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void blockFromAnotherProgramFillsMeasuredRows();
    void blockCopiedInOneTabPastesInAnother();
    void everyRoadKeepsTheRecord();
    void oneCtrlZTakesBackOneAction();
    void sheetCommandsTakenBack();
    void blockThatDoesNotFitIsRefused();
    void shiftClickSelectionClearedIsRecounted();
    void sheetCommandsTakenBackKeepTheForm();
    void nulInsideABlockEndsNothing();
    void fiftyMegabyteCellIsRefused();
    void rowClearedByMouseDragIsRecounted();
    void pastedUnitsAndSignersStay();
    void pastedCapacityCountsAsTyped();

private:
    QAxWidget *lotTable();

    JourneyWorld m_world;
};

void tst_JourneyClipboard::initTestCase()
{
    QVERIFY2(qgetenv("QT_QPA_PLATFORM") == "xcb", "needs an X server: the clipboard is shared with xclip there");
    QVERIFY(m_world.open());
    QVERIFY(m_world.logIn(QStringLiteral("demo"), QStringLiteral("demo1234")));
    QVERIFY(m_world.openMainWindow());
    QVERIFY(openListedProject(m_world.window()));
}

void tst_JourneyClipboard::cleanup()
{
    verifyNoUnexpectedBoxes();
}

void tst_JourneyClipboard::cleanupTestCase()
{
    m_world.close();
}

QAxWidget *tst_JourneyClipboard::lotTable()
{
    QAxWidget *control = openTable(m_world.window(), kLotTemplate);
    // Its first open fills the measured rows; what follows starts from a settled table.
    QTest::qWait(50);
    return control;
}

// A 3 × 4 block copied in another program lands on rows 10 to 12 from column 7: every value
// stands where it was copied, exactly the ones outside their row's tolerance are marked, and
// each row's check record and result count what it shows.
void tst_JourneyClipboard::blockFromAnotherProgramFillsMeasuredRows()
{
    QAxWidget *lot = lotTable();
    QVERIFY2(lot, "the inspection-lot table does not open");
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
    const QStringList values {"5", "-20", "10", "11", "0", "25", "-20", "30", "3.5", "-10.5", "8.765", "0"};
    QString clip;
    for (int r = 0; r < 3; ++r)
        clip += values.mid(r * 4, 4).join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    QVERIFY(copyInAnotherProgram(clip));

    QVERIFY(clickCell(lot, {7, 10}));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(blockTexts(lot, {7, 10}, 4, 3), values);
    const QStringList wrong = recordDisagreements(lot);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    // The block's own verdicts, beside the rows' counts: -20, 11; 25, 30; -10.5.
    QList<QPoint> marks;
    for (int r = 10; r <= 12; ++r) {
        for (int c = 7; c <= 10; ++c) {
            if (marked(lot, c, r))
                marks << QPoint(c, r);
        }
    }
    QCOMPARE(marks, (QList<QPoint> {{8, 10}, {10, 10}, {8, 11}, {10, 11}, {8, 12}}));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-pasted"));
}

// The values copied in the inspection-lot table go over the clipboard into another table's tab,
// pasted there with the ribbon's 粘贴.
void tst_JourneyClipboard::blockCopiedInOneTabPastesInAnother()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    QVERIFY(dragOverCells(lot, {7, 10}, {10, 12}));
    QVERIFY(pressKey(Qt::Key_C, Qt::ControlModifier));
    const QStringList copied = blockTexts(lot, {7, 10}, 4, 3);
    QTRY_VERIFY(QGuiApplication::clipboard()->text().startsWith(copied.mid(0, 4).join(QLatin1Char('\t'))));

    QAxWidget *catalog = openTable(m_world.window(), kCatalogTemplate);
    QVERIFY2(catalog && catalog != lot, "the catalog table does not open in a tab of its own");
    const QPoint target = emptyBlock(catalog, 4, 3);
    QVERIFY2(target.x() >= 0, "the catalog shows no 4 × 3 empty cells");
    // The ribbon's 粘贴 reads the same clipboard as Ctrl+V.
    QVERIFY(clickCell(catalog, target));
    QVERIFY(clickAction(m_world.window(), QStringLiteral("粘贴")));
    QCOMPARE(blockTexts(catalog, target, 4, 3), copied);
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-other-tab"));
    QVERIFY(closeCurrentTab(m_world.window()));
}

// Cut, 清除单元格内容 and Delete on blocks, 替换当前表 with a value outside its tolerance, then
// Ctrl+Z and Ctrl+Y: after each the marks and counts agree with the values shown.
void tst_JourneyClipboard::everyRoadKeepsTheRecord()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(lot->controlObject())->view());
    auto agrees = [lot](const char *after) {
        const QStringList wrong = recordDisagreements(lot);
        return wrong.isEmpty() ? QString() : QString::fromUtf8(after) + QLatin1Char('\n') + wrong.join('\n');
    };

    QVERIFY(dragOverCells(lot, {9, 10}, {10, 10}));
    QVERIFY(pressKey(Qt::Key_X, Qt::ControlModifier));
    QCOMPARE(blockTexts(lot, {9, 10}, 2, 1), QStringList({"", ""}));
    QVERIFY2(agrees("cut").isEmpty(), qPrintable(agrees("cut")));

    QVERIFY(dragOverCells(lot, {7, 11}, {8, 12}));
    QVERIFY(chooseFromContextMenu(view, view->cellRect(8, 12).center(), QStringLiteral("清除单元格内容")));
    QCOMPARE(blockTexts(lot, {7, 11}, 2, 2), QStringList({"", "", "", ""}));
    QVERIFY2(agrees("清除单元格内容").isEmpty(), qPrintable(agrees("清除单元格内容")));

    QVERIFY(dragOverCells(lot, {12, 13}, {13, 14}));
    QVERIFY(pressKey(Qt::Key_Delete));
    QVERIFY2(agrees("Delete").isEmpty(), qPrintable(agrees("Delete")));

    // 8.765 stands only in (9, 12), inside ±10; replaced it becomes 28.765, outside.
    QVERIFY(clickAction(m_world.window(), QStringLiteral("查找替换")));
    YDKFindWidget *find = nullptr;
    QTRY_VERIFY((find = m_world.window()->findChild<YDKFindWidget *>()) && find->isVisible());
    QRadioButton *content = nullptr;
    for (QRadioButton *radio : find->findChildren<QRadioButton *>())
        content = radio->text() == QStringLiteral("工程内容") ? radio : content;
    QVERIFY(content && click(content));
    const QList<QLineEdit *> edits = visibleLineEditsTopDown(find);
    QCOMPARE(edits.size(), 2);
    typeText(edits.at(0), QStringLiteral("8.765"));
    typeText(edits.at(1), QStringLiteral("28.765"));
    QAbstractButton *table = visibleButton(find, QStringLiteral("替换当前表"));
    QVERIFY(table && click(table));
    QTRY_COMPARE(text(lot, 9, 12), QStringLiteral("28.765"));
    QVERIFY(marked(lot, 9, 12));
    QVERIFY2(agrees("替换当前表").isEmpty(), qPrintable(agrees("替换当前表")));
    find->window()->close();

    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QCOMPARE(text(lot, 9, 12), QStringLiteral("8.765"));
    QVERIFY2(agrees("Ctrl+Z").isEmpty(), qPrintable(agrees("Ctrl+Z")));
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QCOMPARE(text(lot, 9, 12), QStringLiteral("28.765"));
    QVERIFY2(agrees("Ctrl+Y").isEmpty(), qPrintable(agrees("Ctrl+Y")));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-roads"));
}

// Each single action, then one Ctrl+Z: the table shows what it showed before that action, and
// the record still agrees with its values.
void tst_JourneyClipboard::oneCtrlZTakesBackOneAction()
{
    YDKMainWindow *window = m_world.window();
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    auto undoneBy = [&](const char *action, const std::function<bool()> &act) {
        QTest::qWait(30);
        const CellTexts before = shownCells(lot);
        const int rows = lot->dynamicCall("GetRows(int)", 0).toInt();
        if (!act())
            return QStringLiteral("%1 could not be done").arg(action);
        QTest::qWait(30);
        if (shownCells(lot) == before && lot->dynamicCall("GetRows(int)", 0).toInt() == rows)
            return QStringLiteral("%1 changed nothing").arg(action);
        if (!pressOnTable(lot, Qt::Key_Z))
            return QStringLiteral("no Ctrl+Z after %1").arg(action);
        if (shownCells(lot) != before)
            return QStringLiteral("Ctrl+Z after %1:\n%2").arg(action, differences(shownCells(lot), before));
        if (lot->dynamicCall("GetRows(int)", 0).toInt() != rows)
            return QStringLiteral("Ctrl+Z after %1 left %2 rows").arg(action).arg(rows);
        const QStringList wrong = recordDisagreements(lot);
        return wrong.isEmpty() ? QString() : QStringLiteral("after %1:\n%2").arg(action, wrong.join('\n'));
    };
    QString failed;

    failed = undoneBy("typing", [&] { return typeIntoCell(lot, {7, 13}, QStringLiteral("1")); });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    failed = undoneBy("paste", [&] {
        return copyInAnotherProgram(QStringLiteral("4\t-40\r\n")) && clickCell(lot, {7, 15})
            && pressKey(Qt::Key_V, Qt::ControlModifier);
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    failed = undoneBy("生成随机数", [&] {
        QPushButton *random = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            random = button->text() == QStringLiteral("随机数") && button->isVisible() ? button : random;
        return random && chooseFromMenu(random, QStringLiteral("生成随机数"));
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // A long text widens its column when the cursor comes to it; typing elsewhere afterwards
    // is the action, the widening no step of its own.
    // A long text in a narrow, wrapping cell: its row grows when the cursor comes to it. That
    // growing is no step of its own, whether the cursor comes after typing or before it.
    const QPoint longCell(4, 9);
    const int rowsBeforeInsert = lot->dynamicCall("GetRows(int)", 0).toInt();
    QVERIFY(typeIntoCell(
        lot, longCell, QStringLiteral("旅程：三层柱钢筋绑扎位置与间距说明，以现场复核为准，另附照片两张")));
    QTest::qWait(30);
    const int height = lot->dynamicCall("GetRowHeight(int, int, int)", 1, longCell.y(), 0).toInt();
    failed = undoneBy("typing, then a cursor move over a fitted cell", [&] {
        if (!typeIntoCell(lot, {8, 13}, QStringLiteral("2")))
            return false;
        QTest::qWait(30);
        return clickCell(lot, longCell)
            && lot->dynamicCall("GetRowHeight(int, int, int)", 1, longCell.y(), 0).toInt() > height;
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    failed = undoneBy("a cursor move over a fitted cell, then typing", [&] {
        if (!clickCell(lot, longCell))
            return false;
        QTest::qWait(30);
        return typeIntoCell(lot, {8, 13}, QStringLiteral("2"));
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // 插入行 within the measured rows, above the ±5 row 13: after Ctrl+Z and after Ctrl+Y a value
    // typed outside the tolerance is marked and counted in the row where the form has it.
    failed = undoneBy("插入行", [&] {
        return clickCell(lot, {13, 13}) && clickAction(window, QStringLiteral("插入行"));
    });
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    auto typedOutsideAgrees = [&](int row, int insertedRow) {
        if (!typeIntoCell(lot, {11, row}, QStringLiteral("9")))
            return QStringLiteral("9 not typed into row %1").arg(row);
        QTest::qWait(30);
        QStringList wrong = recordDisagreements(lot, insertedRow);
        if (text(lot, 11, row) != QStringLiteral("9") || !marked(lot, 11, row))
            wrong.prepend(QStringLiteral("9 in row %1 stands unmarked").arg(row));
        return wrong.join('\n');
    };
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QCOMPARE(lot->dynamicCall("GetRows(int)", 0).toInt(), rowsBeforeInsert + 1);
    QVERIFY2(recordDisagreements(lot, 13).isEmpty(), qPrintable(recordDisagreements(lot, 13).join('\n')));
    failed = typedOutsideAgrees(14, 13);
    QVERIFY2(failed.isEmpty(), qPrintable("after Ctrl+Y: " + failed));
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    // The ribbon's 撤销 takes the insert back as the key does.
    QVERIFY(clickAction(window, QStringLiteral("撤销")));
    QCOMPARE(lot->dynamicCall("GetRows(int)", 0).toInt(), rowsBeforeInsert);
    failed = typedOutsideAgrees(13, 0);
    QVERIFY2(failed.isEmpty(), qPrintable("after Ctrl+Z: " + failed));
    QVERIFY(pressOnTable(lot, Qt::Key_Z));

    {
        ExpectedBoxes refusal({QStringLiteral("只能输入数字")});
        QVERIFY(!typeIntoCell(lot, {7, 13}, QStringLiteral("abc")));
        QTRY_COMPARE(refusal.answered.size(), 1);
        failed = undoneBy("typing after a refused input", [&] {
            return typeIntoCell(lot, {9, 13}, QStringLiteral("3"));
        });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    JourneyWorld::shoot(window, QStringLiteral("clipboard-undo"));
}

// 前插表页 from the sheet tabs' menu taken back with Ctrl+Z; then taken back, made again with
// Ctrl+Y and the new sheet deleted with 删除表页: each time the form stands first again and its
// checks with it, a value outside the tolerance marked and counted, a text refused.
void tst_JourneyClipboard::sheetCommandsTakenBack()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(lot->controlObject())->view());
    QTabBar *tabs = view->tabBar();
    const int sheets = lot->dynamicCall("GetTotalSheets()").toInt();
    const QString form = tabs->tabText(0);
    auto onTab = [&](int index, const QString &entry) { return chooseOnSheetTab(tabs, index, entry); };
    auto formChecked = [&](const char *after) {
        // The tabs follow the sheets once the key's turn is over.
        const bool back = QTest::qWaitFor([&] { return tabs->count() == sheets && tabs->tabText(0) == form; }, 2000);
        if (!back || lot->dynamicCall("GetTotalSheets()").toInt() != sheets)
            return QStringLiteral("%1: the form is not first of %2 sheets (%3: %4)")
                .arg(after)
                .arg(sheets)
                .arg(lot->dynamicCall("GetTotalSheets()").toInt())
                .arg(sheetTabs(tabs));
        const QString before = text(lot, 11, 13);
        if (!typeIntoCell(lot, {11, 13}, QStringLiteral("9")))
            return QStringLiteral("%1: 9 not typed").arg(after);
        QTest::qWait(30);
        QStringList wrong = recordDisagreements(lot);
        if (!marked(lot, 11, 13))
            wrong.prepend(QStringLiteral("9 in the ±5 row stands unmarked"));
        {
            ExpectedBoxes refusal({QStringLiteral("只能输入数字")});
            if (typeIntoCell(lot, {12, 13}, QStringLiteral("abc")) || text(lot, 12, 13) == QStringLiteral("abc"))
                wrong.prepend(QStringLiteral("abc accepted"));
            if (!QTest::qWaitFor([&] { return refusal.answered.size() == 1; }))
                wrong.prepend(QStringLiteral("abc refused without a word"));
        }
        // The typed 9 taken back: the form as it was.
        if (!pressOnTable(lot, Qt::Key_Z) || text(lot, 11, 13) != before)
            wrong.prepend(QStringLiteral("the typed 9 stays"));
        return wrong.isEmpty() ? QString() : QString::fromUtf8(after) + QLatin1Char('\n') + wrong.join('\n');
    };

    QVERIFY(onTab(0, QStringLiteral("前插表页")));
    QTRY_COMPARE(tabs->count(), sheets + 1);
    QCOMPARE(tabs->tabText(1), form);
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QString failed = formChecked("前插表页, Ctrl+Z");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // Again, and made again: a typed value ends what Ctrl+Y can make again.
    QVERIFY(onTab(0, QStringLiteral("前插表页")));
    QTRY_COMPARE(tabs->count(), sheets + 1);
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE(tabs->count(), sheets);
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QTRY_COMPARE(tabs->count(), sheets + 1);
    QCOMPARE(tabs->tabText(1), form);
    QVERIFY(onTab(0, QStringLiteral("删除表页")));
    QTRY_COMPARE(tabs->count(), sheets);
    failed = formChecked("前插表页, Ctrl+Z, Ctrl+Y, 删除表页 of the new sheet");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-sheets"));
}

// 500 rows copied in another program, pasted from row 15 of the inspection-lot form: the
// sheet's rows below cannot take them, so a box says so and no cell changes; Ctrl+Z afterwards
// takes back what came before the paste, as the paste made no step.
void tst_JourneyClipboard::blockThatDoesNotFitIsRefused()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    // The control counts one row and one column more than the sheet has.
    const int rows = lot->dynamicCall("GetRows(int)", 0).toInt() - 1;
    const int columns = lot->dynamicCall("GetCols(int)", 0).toInt() - 1;
    QVERIFY2(rows < 500, qPrintable(QString::number(rows)));
    QString clip;
    for (int r = 1; r <= 500; ++r)
        clip += QStringLiteral("%1\t%2\r\n").arg(190 + r % 20).arg(200);
    QVERIFY(copyInAnotherProgram(clip));
    const QString earlier = text(lot, 11, 13);
    QVERIFY(typeIntoCell(lot, {11, 13}, QStringLiteral("1")));
    QTest::qWait(30);
    const CellTexts before = shownCells(lot);

    const QPoint target(7, 15);
    {
        ExpectedBoxes refusal({QStringLiteral("没有粘贴")});
        QVERIFY(clickCell(lot, target));
        QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
        QTRY_COMPARE(refusal.answered.size(), 1);
        const QString says
            = QStringLiteral("要粘贴的内容有 500 行 2 列，从当前单元格到表页末尾只能放下 %1 行 %2 列，没有粘贴。")
                  .arg(rows - target.y() + 1)
                  .arg(columns - target.x() + 1);
        QVERIFY2(refusal.answered.first().contains(says), qPrintable(refusal.answered.first()));
    }
    QTest::qWait(30);
    QVERIFY2(shownCells(lot) == before, qPrintable(differences(shownCells(lot), before)));
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QCOMPARE(text(lot, 11, 13), earlier);
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-refused"));
}

// A measured row filled from another program's block, part of it selected with a click and a
// Shift+click and cleared with Delete: the check record and the rate count what is left, in the
// window and after the table was closed and opened again.
void tst_JourneyClipboard::shiftClickSelectionClearedIsRecounted()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    // Row 16 takes 180 to 220.
    QVERIFY(copyInAnotherProgram(QStringLiteral("190\t230\t200\t210\t175\t205\t199\t221\r\n")));
    QVERIFY(clickCell(lot, {7, 16}));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(text(lot, 8, 16), QStringLiteral("230"));
    QCOMPARE(text(lot, 15, 16), QStringLiteral("抽查 8处，合格 5处"));

    QVERIFY(shiftClickCells(lot, {8, 16}, {10, 16}));
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(blockTexts(lot, {7, 16}, 8, 1), QStringList({"190", "", "", "", "175", "205", "199", "221"}));
    // Left: 190, 175, 205, 199, 221; inside 180 to 220: 190, 205, 199.
    auto counted = [&](const char *when) {
        QStringList wrong = recordDisagreements(lot);
        if (text(lot, 15, 16) != QStringLiteral("抽查 5处，合格 3处"))
            wrong.prepend(QStringLiteral("row 16 reads %1").arg(text(lot, 15, 16)));
        return wrong.isEmpty() ? QString() : QString::fromUtf8(when) + QLatin1Char('\n') + wrong.join('\n');
    };
    QString failed = counted("Delete on a Shift+click selection");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-shift-click"));

    QVERIFY(closeCurrentTab(m_world.window()));
    lot = lotTable();
    QVERIFY(lot);
    QCOMPARE(blockTexts(lot, {7, 16}, 8, 1), QStringList({"190", "", "", "", "175", "205", "199", "221"}));
    failed = counted("after the table was opened again");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// The user stands on the form at a measured value: Ctrl+Z of 前插表页 and of 表页排序, and
// Ctrl+Y of 删除表页, leave the form's tab current with its cell active and in view, and the
// next typed value lands in the form, checked (no click before it).
void tst_JourneyClipboard::sheetCommandsTakenBackKeepTheForm()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(lot->controlObject())->view());
    QTabBar *tabs = view->tabBar();
    const QString form = tabs->tabText(0);
    const QPoint at(11, 13);
    QVERIFY(clickCell(lot, at));
    const QRect shownAt = view->cellRect(at.x(), at.y());
    auto formTab = [&] {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == form)
                return i;
        }
        return -1;
    };
    auto onTab = [&](int index, const QString &entry) { return chooseOnSheetTab(tabs, index, entry); };
    // What is wrong with the form as the current sheet, or an empty text.
    auto formCurrent = [&](const char *after) {
        const bool current = QTest::qWaitFor(
            [&] {
                return formTab() >= 0 && tabs->currentIndex() == formTab()
                    && lot->dynamicCall("GetCurSheet()").toInt() == formTab();
            },
            2000);
        if (!current)
            return QStringLiteral("%1: the tab %2 of %3 is current, not the form's")
                .arg(after)
                .arg(tabs->currentIndex())
                .arg(sheetTabs(tabs));
        const QPoint active(lot->dynamicCall("GetCurrentCol()").toInt(), lot->dynamicCall("GetCurrentRow()").toInt());
        if (active != at)
            return QStringLiteral("%1: the active cell is (%2,%3)").arg(after).arg(active.x()).arg(active.y());
        if (view->cellRect(at.x(), at.y()) != shownAt)
            return QStringLiteral("%1: the form is scrolled elsewhere").arg(after);
        return QString();
    };
    // The keys go to the active cell, as a person types on after the key.
    auto typedIntoForm = [&](const char *after) {
        QString wrong = formCurrent(after);
        if (!wrong.isEmpty())
            return wrong;
        const int sheet = formTab();
        typeKeys(QStringLiteral("9"));
        if (!pressKey(Qt::Key_Return))
            return QStringLiteral("%1: nothing has the keyboard").arg(after);
        QTest::qWait(30);
        QStringList found;
        if (lot->dynamicCall("GetCellString(int, int, int)", at.x(), at.y(), sheet).toString() != QLatin1String("9"))
            found << QStringLiteral("the typed 9 is not in the form");
        if (!marked(lot, at.x(), at.y()))
            found << QStringLiteral("9 in the ±5 row stands unmarked");
        found << recordDisagreements(lot);
        // The 9 taken back, the form as it was; the user stands on the cell again.
        if (!pressOnTable(lot, Qt::Key_Z) || text(lot, at.x(), at.y()) == QLatin1String("9"))
            found << QStringLiteral("the typed 9 stays");
        if (!clickCell(lot, at))
            found << QStringLiteral("the cell takes no click");
        return found.isEmpty() ? QString() : QString::fromUtf8(after) + QLatin1Char('\n') + found.join('\n');
    };

    QVERIFY(onTab(formTab(), QStringLiteral("前插表页")));
    const int sheets = lot->dynamicCall("GetTotalSheets()").toInt();
    QTRY_COMPARE(tabs->count(), sheets);
    QCOMPARE(formTab(), 1);
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE(tabs->count(), sheets - 1);
    QString failed = typedIntoForm("前插表页, Ctrl+Z");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // Sorted with the sheet-order dialog, the form moved down one place, then taken back. A
    // second sheet first where the form stands alone.
    const int found = tabs->count();
    if (found < 2) {
        QVERIFY(onTab(formTab(), QStringLiteral("后插表页")));
        QTRY_COMPARE(tabs->count(), 2);
        QVERIFY(clickCell(lot, at));
    }
    ModalStep sorting([](QWidget *modal) { return qobject_cast<SortStyleSheetDlg *>(modal) != nullptr; },
        [&](QWidget *modal) {
            auto *dialog = static_cast<SortStyleSheetDlg *>(modal);
            QListWidget *list = dialog->list();
            const QList<QListWidgetItem *> named = list->findItems(form, Qt::MatchExactly);
            if (named.isEmpty())
                return QStringLiteral("the dialog does not list the form");
            if (!click(list->viewport(), list->visualItemRect(named.first()).center()))
                return QStringLiteral("the form's entry takes no click");
            if (!click(visibleButton(dialog, QStringLiteral("下移"))))
                return QStringLiteral("下移 takes no click");
            if (!click(visibleButton(dialog, QStringLiteral("确定"))))
                return QStringLiteral("确定 takes no click");
            return QString();
        });
    const int formBefore = formTab();
    QVERIFY(onTab(formBefore, QStringLiteral("表页排序")));
    QTRY_VERIFY(sorting.done());
    QCOMPARE(sorting.error(), QString());
    QTRY_COMPARE(formTab(), formBefore + 1);
    QCOMPARE(formCurrent("表页排序"), QString());
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE(formTab(), formBefore);
    failed = typedIntoForm("表页排序, Ctrl+Z");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // A sheet put before the form and deleted again; the deletion taken back and made again.
    const int withNew = tabs->count() + 1;
    QVERIFY(onTab(formTab(), QStringLiteral("前插表页")));
    QTRY_COMPARE(tabs->count(), withNew);
    QVERIFY(onTab(formTab() - 1, QStringLiteral("删除表页")));
    QTRY_COMPARE(tabs->count(), withNew - 1);
    QCOMPARE(formCurrent("删除表页"), QString());
    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_COMPARE(tabs->count(), withNew);
    QCOMPARE(formCurrent("删除表页, Ctrl+Z"), QString());
    QVERIFY(pressOnTable(lot, Qt::Key_Y));
    QTRY_COMPARE(tabs->count(), withNew - 1);
    failed = typedIntoForm("删除表页, Ctrl+Z, Ctrl+Y");
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-sheets-kept"));

    // The sheet added for the sort goes again: the table as this journey found it.
    if (found < 2) {
        QVERIFY(onTab(formTab() + 1, QStringLiteral("删除表页")));
        QTRY_COMPARE(tabs->count(), found);
        QCOMPARE(formTab(), 0);
    }
}

// A block of 5 rows and 3 columns whose second row holds a NUL character, copied in another
// program and pasted into empty cells of the catalog: every cell arrives, the NUL left out.
void tst_JourneyClipboard::nulInsideABlockEndsNothing()
{
    QAxWidget *catalog = openTable(m_world.window(), kCatalogTemplate);
    QVERIFY(catalog);
    const QPoint target = emptyBlock(catalog, 3, 5);
    QVERIFY2(target.x() >= 0, "the catalog shows no 3 × 5 empty cells");
    QStringList cells;
    QString clip;
    for (int r = 1; r <= 5; ++r) {
        const QStringList row {
            QStringLiteral("甲%1").arg(r), QStringLiteral("乙%1").arg(r), QStringLiteral("丙%1").arg(r)};
        cells << row;
        clip += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    clip.replace(QStringLiteral("乙2"), QStringLiteral("乙") + QChar(0) + QStringLiteral("2"));
    QVERIFY(copyInAnotherProgram(clip));
    QVERIFY(clickCell(catalog, target));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(blockTexts(catalog, target, 3, 5), cells);
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-nul"));
    QVERIFY(closeCurrentTab(m_world.window()));
}

// One cell of 50 MB copied in another program, which sends it in parts: Ctrl+V reads it from
// the X server, refuses it with a box and changes no cell, within a second of processor time and
// a bounded share of memory.
void tst_JourneyClipboard::fiftyMegabyteCellIsRefused()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    {
        const QString clip(50 * 1000 * 1000, QLatin1Char('x'));
        QVERIFY(copyInAnotherProgram(clip));
    }
    const CellTexts before = shownCells(lot);
    QVERIFY(clickCell(lot, {7, 15}));
    ExpectedBoxes refusal({QStringLiteral("没有粘贴")});
    const resourcemeter::Measure pasted
        = resourcemeter::measure([] { QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier)); });
    RESOURCE_BOUNDS(pasted, 1000, 150);
    QTRY_COMPARE(refusal.answered.size(), 1);
    QVERIFY2(refusal.answered.first().contains(
                 QStringLiteral("要粘贴的内容中有 50000000 个字符的单元格，一个单元格最多 32767 个字符，没有粘贴。")),
        qPrintable(refusal.answered.first()));
    QVERIFY2(shownCells(lot) == before, qPrintable(differences(shownCells(lot), before)));
}

// A measured row selected with the mouse (press, drag, release) and cleared with Delete: first
// part of its values, then all of them; then filled again and cleared by Shift+arrows and
// Backspace. The check record and result count what stays, also after the table is closed and
// opened again; a row without values states no counts.
void tst_JourneyClipboard::rowClearedByMouseDragIsRecounted()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    const int row = 13; // tolerance ±5
    QVERIFY(copyInAnotherProgram(QStringLiteral("1\t2\t6\t-1\t0\t7\t3\t4\r\n")));
    QVERIFY(clickCell(lot, {7, row}));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(text(lot, 15, row), QStringLiteral("抽查 8处，合格 6处"));
    QCOMPARE(text(lot, 16, row), QStringLiteral("75.0%"));

    // Five of the eight: 7, 3 and 4 stay, 7 outside.
    QVERIFY(dragOverCells(lot, {7, row}, {11, row}));
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(blockTexts(lot, {7, row}, 8, 1), QStringList({"", "", "", "", "", "7", "3", "4"}));
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
    QCOMPARE(text(lot, 15, row), QStringLiteral("抽查 3处，合格 2处"));

    // All eight, dragged from right to left.
    QVERIFY(dragOverCells(lot, {14, row}, {7, row}));
    QVERIFY(pressKey(Qt::Key_Delete));
    QCOMPARE(blockTexts(lot, {7, row}, 8, 1), QVector<QString>(8).toList());
    const QStringList emptied {QString(), QStringLiteral("抽查 处，合格 处"), QString()};
    QCOMPARE(rowVerdict(lot, row), emptied);
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));

    // The same row filled again and selected by the keyboard, Shift+Right from its first value,
    // then Backspace (whose editor Esc closes).
    QVERIFY(copyInAnotherProgram(QStringLiteral("1\t2\t6\t-1\t0\t7\t3\t4\r\n")));
    QVERIFY(clickCell(lot, {7, row}));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(text(lot, 15, row), QStringLiteral("抽查 8处，合格 6处"));
    QVERIFY(clickCell(lot, {7, row}));
    for (int k = 0; k < 7; ++k)
        QVERIFY(pressKey(Qt::Key_Right, Qt::ShiftModifier));
    QVERIFY(pressKey(Qt::Key_Backspace));
    QVERIFY(pressKey(Qt::Key_Escape));
    QCOMPARE(blockTexts(lot, {7, row}, 8, 1), QVector<QString>(8).toList());
    QCOMPARE(rowVerdict(lot, row), emptied);
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-row-cleared"));

    const CellTexts left = shownCells(lot);
    QVERIFY(closeCurrentTab(m_world.window()));
    lot = lotTable();
    QVERIFY(lot);
    QVERIFY2(shownCells(lot) == left, qPrintable(differences(shownCells(lot), left)));
    QCOMPARE(rowVerdict(lot, row), emptied);
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
}

// Texts another program copied, pasted into the unit and signature cells of the inspection-lot
// form: 分包单位 and 分包单位项目负责人 (drop lists), 施工单位's value cell, 项目负责人.
// Each stays after a visit to the related table, after the table is closed and opened again, and
// in the printed PDF; the names become the project's as typed ones do.
void tst_JourneyClipboard::pastedUnitsAndSignersStay()
{
    YDKMainWindow *window = m_world.window();
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    struct Pasted
    {
        QPoint cell;
        QString text;
    };
    const QList<Pasted> pasted {{{3, 5}, QStringLiteral("旅程粘贴分包有限公司")},
        {{9, 5}, QStringLiteral("旅程粘贴分包负责人")}, {{3, 4}, QStringLiteral("旅程粘贴建工集团")},
        {{9, 4}, QStringLiteral("旅程粘贴负责人")}};
    QVERIFY2(dropItems(lot, {3, 5}).size() > 0 && dropItems(lot, {9, 5}).size() > 0, "分包单位 offers no list");
    for (const Pasted &p : pasted) {
        QVERIFY(copyInAnotherProgram(p.text));
        QVERIFY(clickCell(lot, p.cell));
        // 施工单位 with the ribbon's 粘贴, the others with Ctrl+V.
        if (p.cell == QPoint(3, 4))
            QVERIFY(clickAction(window, QStringLiteral("粘贴")));
        else
            QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
        QCOMPARE(text(lot, p.cell.x(), p.cell.y()), p.text);
    }
    auto allStand = [&](QAxWidget *control) {
        QStringList wrong;
        for (const Pasted &p : pasted) {
            if (text(control, p.cell.x(), p.cell.y()) != p.text)
                wrong << QStringLiteral("(%1,%2) shows %3, not %4")
                             .arg(p.cell.x())
                             .arg(p.cell.y())
                             .arg(text(control, p.cell.x(), p.cell.y()), p.text);
        }
        return wrong.join('\n');
    };

    // The related table (the request form) and back.
    QVERIFY(openTable(window, QStringLiteral("demo-tpl-05")));
    lot = openTable(window, kLotTemplate);
    QVERIFY(lot);
    QVERIFY2(allStand(lot).isEmpty(), qPrintable("after the related table: " + allStand(lot)));

    QVERIFY(closeCurrentTab(window));
    // The table file's filling records hold what the cells show, so no load writes an old value
    // back.
    const QString tableId
        = tableItemOf(window->projWidget()->projectTree(), kLotTemplate)->data(0, TableIdRole).toString();
    QByteArray document, configBytes;
    QVERIFY(readTableFile(
        YDKProjectManager::instance()->tableFilePath(window->currentProject(), tableId), document, configBytes));
    YDKCllConfig saved(nullptr, configBytes, QString());
    for (const Pasted &p : pasted) {
        QString value = QStringLiteral("no filling record");
        for (int i = 0; i < saved.fillingRuleCount(); ++i) {
            const YDKCllConfig::FillingRuleInfo &record = saved.fillingRuleAt(i);
            if (record.column == p.cell.x() && record.row == p.cell.y() && record.sheet == 0)
                value = record.value;
        }
        QCOMPARE(value, p.text);
    }
    lot = lotTable();
    QVERIFY(lot);
    QVERIFY2(allStand(lot).isEmpty(), qPrintable("after closing and opening: " + allStand(lot)));
    JourneyWorld::shoot(window, QStringLiteral("clipboard-units"));

    // Printed.
    const QString folder = m_world.pdfFolder();
    const QStringList before = pdfFiles(folder);
    ExpectedBoxes printedTo({folder});
    // The form's tolerance text in its narrow column prints cut, as the program says before it.
    ExpectedBoxes cutAtTheEdge({QStringLiteral("打印时会在单元格边缘截断")});
    ModalAnswer print(QStringLiteral("打印设置"), QStringLiteral("打印"));
    QVERIFY(clickAction(window, QStringLiteral("打印")));
    QTRY_VERIFY(print.seen());
    QStringList printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed = pdfFiles(folder)).size() > before.size(), 15000);
    QTRY_COMPARE(printedTo.answered.size(), 1);
    QString printedText;
    for (const QString &name : qAsConst(printed)) {
        if (!before.contains(name))
            printedText += pdfText(QDir(folder).filePath(name));
    }
    for (const Pasted &p : pasted)
        QVERIFY2(printedText.contains(p.text), qPrintable(p.text + " not printed: " + printedText));

    // The companies are the project's units, the people its contacts, as typed ones become.
    const YDKProjectDetails details = window->currentProject()->projectData()->projectDetails();
    QVERIFY2(
        details.subContractorCompany.contains(pasted.at(0).text), qPrintable(details.subContractorCompany.join('|')));
    QVERIFY2(
        details.constructionCompany.contains(pasted.at(2).text), qPrintable(details.constructionCompany.join('|')));
    const StoredService service(m_world.dataFolder());
    QVERIFY2(service.isValid(), qPrintable(service.error()));
    QStringList names;
    for (const auto &contact : service.contacts(window->currentProject()->projectData()->projectInfo().proId))
        names << contact.first;
    QVERIFY2(names.contains(pasted.at(1).text) && names.contains(pasted.at(3).text), qPrintable(names.join('|')));
}

// The lot's capacity copied in another program and pasted with Ctrl+V: every minimum and actual
// count, check record and result of the form is what typing the same number gives, and so it is
// after the table was closed and opened again.
void tst_JourneyClipboard::pastedCapacityCountsAsTyped()
{
    QAxWidget *lot = lotTable();
    QVERIFY(lot);
    const QPoint capacity(14, 4);
    const CellTexts before = shownCells(lot);
    QCOMPARE(typeKeysIntoCell(lot, capacity, QStringLiteral("37")), QStringLiteral("37t"));
    QTest::qWait(30);
    const CellTexts typed = shownCells(lot);
    // More than the capacity cell changed: the counts follow it.
    int changed = 0;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        changed += before.value(it.key()) != it.value();
    QVERIFY2(changed > 5, qPrintable(differences(typed, before)));

    QVERIFY(pressOnTable(lot, Qt::Key_Z));
    QTRY_VERIFY2(shownCells(lot) == before, qPrintable(differences(shownCells(lot), before)));
    QVERIFY(copyInAnotherProgram(QStringLiteral("37")));
    QVERIFY(clickCell(lot, capacity));
    QVERIFY(pressKey(Qt::Key_V, Qt::ControlModifier));
    QVERIFY2(shownCells(lot) == typed, qPrintable(differences(shownCells(lot), typed)));
    QVERIFY2(recordDisagreements(lot).isEmpty(), qPrintable(recordDisagreements(lot).join('\n')));
    JourneyWorld::shoot(m_world.window(), QStringLiteral("clipboard-capacity"));

    QVERIFY(closeCurrentTab(m_world.window()));
    lot = lotTable();
    QVERIFY(lot);
    QVERIFY2(shownCells(lot) == typed, qPrintable("after opening again: " + differences(shownCells(lot), typed)));
}

YDK_JOURNEY_MAIN(tst_JourneyClipboard)
#include "tst_journeyclipboard.moc"
