// The clipboard journeys' test class and the helpers its sources share.
#pragma once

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
#include <QDeadlineTimer>
#include <QElapsedTimer>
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
#include <functional>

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

inline QString text(QAxWidget *control, int column, int row)
{
    return control->dynamicCall("GetCellString(int, int, int)", column, row, 0).toString();
}

inline bool marked(QAxWidget *control, int column, int row)
{
    return control->dynamicCall("GetCellImageIndex(int,int,int)", column, row, 0).toInt() >= 0;
}

// Counts the values each measured row shows, as a person checks the form, and lists where a
// mark, a check record or a result says otherwise. A row without values is left out: it
// states nothing. insertedRow > 0: a row was inserted there, the form's rows from it on stand
// one lower.
inline QStringList recordDisagreements(QAxWidget *control, int insertedRow = 0)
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
inline QStringList rowVerdict(QAxWidget *control, int row)
{
    return {text(control, 6, row), text(control, 15, row), text(control, 16, row)};
}

// Another program copies the text: xclip owns the clipboard until someone else takes it. Qt's
// own reading of the clipboard ends at a NUL character, so that is what it shows once xclip owns it.
inline bool copyInAnotherProgram(const QString &clip)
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
    return QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == shown; }, 10000);
}

// The turn the last action ran in ends, and what it left for the next turn runs (a 0 ms timer
// runs after every one armed before it): the table closes its undo step there, as between a
// person's actions. No time passes.
inline void endTurn()
{
    QEventLoop turn;
    QTimer::singleShot(0, &turn, &QEventLoop::quit);
    turn.exec();
}

// The table as a person sees it after a pause: the last action's turn over and the screen
// following paper's row heights, so no row moves under the next look or click. False when it
// does not settle within 10 s.
inline bool settled(QAxWidget *control)
{
    endTurn();
    auto *view = static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
    return QTest::qWaitFor([view] { return view->paperVerdictsCurrent(); }, 10000);
}

// What `wrong` finds wrong, looked at until it finds nothing or 10 s passed: the table's handlers
// may answer an action in a later turn.
inline QStringList untilRight(const std::function<QStringList()> &wrong)
{
    QStringList found = wrong();
    static_cast<void>(QTest::qWaitFor([&] { return (found = wrong()).isEmpty(); }, 10000));
    return found;
}

inline QStringList blockTexts(QAxWidget *control, QPoint topLeft, int columns, int rows)
{
    QStringList texts;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            texts << text(control, topLeft.x() + c, topLeft.y() + r);
    }
    return texts;
}

// Empty cells a person may type into, columns × rows of them, the first found row by row, once
// the table settled (paper's row heights show, so the screen shows fewer rows than the sheet's
// own heights would: whether a block is in view depends on when they came). (-1, -1) when the
// sheet has none.
inline QPoint emptyBlock(QAxWidget *control, int columns, int rows)
{
    if (!settled(control))
        return {-1, -1};
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    const int lastColumn = control->dynamicCall("GetCols(int)", sheet).toInt() - columns + 1;
    const int lastRow = control->dynamicCall("GetRows(int)", sheet).toInt() - rows + 1;
    auto free = [&](int column, int row) {
        return control->dynamicCall("GetCellInput(int, int, int)", column, row, sheet).toInt() == 0
            && text(control, column, row).isEmpty()
            && control->dynamicCall("GetMergeRange(int, int, int&, int&, int&, int&)", column, row, 0, 0, 0, 0).toInt()
            != 1
            && control->dynamicCall("GetColWidth(int, int, int)", 1, column, sheet).toInt() > 0
            && control->dynamicCall("GetRowHeight(int, int, int)", 1, row, sheet).toInt() > 0;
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

// A 3 × 4 block of measured values for rows 10 to 12 from column 7: outside its row's tolerance
// -20, 11; 25, 30; -10.5, and 8.765 only in (9, 12).
const QStringList kMeasuredBlock {"5", "-20", "10", "11", "0", "25", "-20", "30", "3.5", "-10.5", "8.765", "0"};

// Another program copies kMeasuredBlock, and Ctrl+V pastes it at (7, 10); true when it stands.
inline bool pasteMeasuredBlock(QAxWidget *lot)
{
    QString clip;
    for (int r = 0; r < 3; ++r)
        clip += kMeasuredBlock.mid(r * 4, 4).join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    return copyInAnotherProgram(clip) && clickCell(lot, {7, 10}) && pressKey(Qt::Key_V, Qt::ControlModifier)
        && blockTexts(lot, {7, 10}, 4, 3) == kMeasuredBlock;
}

// Ctrl+Z or Ctrl+Y on the table, after a click on its current cell gives it the keyboard.
inline QString sheetTabs(QTabBar *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts.join(QLatin1Char(','));
}

// Chooses the entry of a sheet tab's menu. A tab out of the bar's sight comes into it with the
// bar's arrows first, as a person scrolls it.
inline bool chooseOnSheetTab(QTabBar *tabs, int index, const QString &entry)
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

inline bool pressOnTable(QAxWidget *control, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    const QPoint current(
        control->dynamicCall("GetCurrentCol()").toInt(), control->dynamicCall("GetCurrentRow()").toInt());
    if (!clickCell(control, current))
        return false;
    // The click's own turn ends, as it does between a person's click and key.
    endTurn();
    return pressKey(key, modifiers);
}

// Clicks `from`, then `to` with Shift held, as a person extends a selection; true when the
// cells between are selected and `from` stays the current cell.
inline bool shiftClickCells(QAxWidget *control, QPoint from, QPoint to)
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
    // First: it reads the catalogue's form as the project's first opening of it shows it.
    void blockPastTheEntryRowsIsRefused();
    void blockFromAnotherProgramFillsMeasuredRows();
    void blockCopiedInOneTabPastesInAnother();
    void everyRoadKeepsTheRecord();
    void oneCtrlZTakesBackOneAction();
    void sheetCommandsTakenBack();
    void blockThatDoesNotFitIsRefused();
    void shiftClickSelectionClearedIsRecounted();
    void sheetCommandsTakenBackKeepTheForm();
    void nulInsideABlockEndsNothing();
    void hostileOwnerLeavesTheTypedValue_data();
    void hostileOwnerLeavesTheTypedValue();
    void textInPartsLandsWhole_data();
    void textInPartsLandsWhole();
    void rowClearedByMouseDragIsRecounted();
    void pastedUnitsAndSignersStay();
    void pastedCapacityCountsAsTyped();
    void textIntoCapacityIsRefused();
    void wordsIntoMeasuredCellsRefuseTheWholeBlock();
    void shorterTextKeepsItsLineBreaks();
    void pastedUnitTakenBackIsNoUnit();

private:
    QAxWidget *lotTable();

    JourneyWorld m_world;
    int m_lotRows = 0; // the inspection-lot form's rows as first opened
};
