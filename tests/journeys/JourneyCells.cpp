/*
 * Works the spreadsheet control with mouse, wheel and key events on its CellView, then asks the
 * control through dynamicCall whether they took effect. clickCell is the base of typing, dragging
 * and picking: it scrolls the cell into view, clicks it and checks that it became the current
 * cell. Reading goes another way, straight from the control into a CellTexts map, which
 * differences() compares place by place. Failures come back as false or an empty result, and some
 * are also logged when YDK_JOURNEY_TRACE is set.
 */
#include "JourneyCells.h"

#include "CellControl.h"
#include "CellView.h"
#include "JourneyHands.h"
#include "QAxWidget.h"
#include "RVNCalendarModel.h"
#include "RVNCalendarView.h"
#include "RVNCalendarWidget.h"
#include "RVNDateTimeEditEx.h"
#include "YDKHiddenTable.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

namespace journey {

namespace {

CellView *viewOf(QAxWidget *control)
{
    // Neither cast is checked: the control must hold a CellControl whose view is a CellView.
    return static_cast<CellView *>(static_cast<CellControl *>(control->controlObject())->view());
}

QString place(int sheet, int column, int row)
{
    // Sheet 1, column 12, row 3 becomes "01/0012/0003". The zeros make the text order of the keys
    // follow the numbers, by sheet, then column, then row; unpadded, column 10 would sort before
    // column 2.
    return QStringLiteral("%1/%2/%3")
        .arg(sheet, 2, 10, QLatin1Char('0'))
        .arg(column, 4, 10, QLatin1Char('0'))
        .arg(row, 4, 10, QLatin1Char('0'));
}

void readSheet(QAxWidget *control, int sheet, CellTexts &out)
{
    const int columns = control->dynamicCall("GetCols(int)", sheet).toInt();
    const int rows = control->dynamicCall("GetRows(int)", sheet).toInt();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString text = control->dynamicCall("GetCellString(int,int,int)", column, row, sheet).toString();
            // Empty cells are left out, so a map holds only places with text.
            if (!text.isEmpty())
                out.insert(place(sheet, column, row), text);
        }
    }
}

void trace(const char *what, QPoint cell)
{
    if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
        qDebug() << what << cell;
}

void wheel(CellView *view, int delta, Qt::KeyboardModifiers modifiers)
{
    // A delta of 120 is one notch of an ordinary wheel; positive turns it away from the user,
    // which scrolls up, or left with Shift.
    const QPoint at = view->rect().center();
    QWheelEvent event(
        at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

QScrollBar *bar(CellView *view, Qt::Orientation orientation)
{
    for (QScrollBar *scroll : view->findChildren<QScrollBar *>()) {
        if (scroll->orientation() == orientation)
            return scroll;
    }
    return nullptr;
}

// Scrolls with the mouse wheel (Shift for columns) until the cell is in view, as a person does;
// the scroll bars tell which way.
bool scrollTo(CellView *view, QPoint cell)
{
    QScrollBar *rows = bar(view, Qt::Vertical);
    QScrollBar *columns = bar(view, Qt::Horizontal);
    // Bounded, so a cell that never comes into view ends in false rather than an endless loop. A
    // view lacking either scroll bar also gives false at once.
    for (int turn = 0; turn < 100 && rows && columns; ++turn) {
        const QRect rect = view->cellRect(cell.x(), cell.y());
        const QRect shown = view->rect();
        if (!rect.isEmpty() && shown.contains(rect.center()))
            return true;
        // Whether the cell's row is on screen is judged in the column the horizontal bar stands
        // at, because the cell itself may still be off to the right.
        const bool rowShown = !view->cellRect(columns->value(), cell.y()).isEmpty()
            && shown.contains(view->cellRect(columns->value(), cell.y()).center());
        // Up and left are settled by the bars' values; otherwise the row comes first, then the
        // column. With the bars at column 3 and row 0, cell (12, 40) is reached by turning down
        // until row 40 shows, then sideways until column 12 does.
        if (cell.y() < rows->value())
            wheel(view, 120, Qt::NoModifier);
        else if (cell.x() < columns->value())
            wheel(view, 120, Qt::ShiftModifier);
        else if (rowShown)
            wheel(view, -120, Qt::ShiftModifier);
        else
            wheel(view, -120, Qt::NoModifier);
        // Lets the view handle what the turn posted before its bars and rectangles are read again.
        QApplication::processEvents();
    }
    return false;
}

// Clicks the cell where it is drawn; false when it is not on screen or the click went elsewhere.
} // namespace

bool clickCell(QAxWidget *control, QPoint cell)
{
    CellView *view = viewOf(control);
    // The place is taken once everything pending ran (the window activated, the view following
    // paper's row heights), as a person aims at what the screen shows.
    bringForward(view);
    if (!scrollTo(view, cell)) {
        trace("the cell does not come into view", cell);
        return false;
    }
    const QRect rect = view->cellRect(cell.x(), cell.y());
    // Being sent is not enough: the click counts only if the control then names this cell as the
    // current one.
    if (!click(view, rect.center()))
        return false;
    return control->dynamicCall("GetCurrentCol()").toInt() == cell.x()
        && control->dynamicCall("GetCurrentRow()").toInt() == cell.y();
}

bool dragOverCells(QAxWidget *control, QPoint from, QPoint to)
{
    CellView *view = viewOf(control);
    if (!clickCell(control, from) || !scrollTo(view, to))
        return false;
    QWindow *window = view->window()->windowHandle();
    // The events go to the QWindow, so a cell's centre is mapped through global coordinates into
    // the window's. The rectangle is read at each use, after the scrolling, so both cells must be
    // on screen together.
    auto inWindow = [&](QPoint cell) {
        return window->mapFromGlobal(view->mapToGlobal(view->cellRect(cell.x(), cell.y()).center()));
    };
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
    QTest::mouseMove(window, inWindow(to));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(to));
    // The call writes its four results back into this list; the zeros are only placeholders.
    QVariantList range {0, 0, 0, 0};
    control->dynamicCall("GetSelectRange(int&, int&, int&, int&)", range);
    // The range is expected in order whatever way the drag went: from (5, 2) to (3, 7) it must
    // read 3, 2, 5, 7.
    return range
        == QVariantList {std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::max(from.x(), to.x()),
            std::max(from.y(), to.y())};
}

namespace {

RVNCalendarWidget *shownCalendar()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *calendar = qobject_cast<RVNCalendarWidget *>(widget); calendar && calendar->isVisible())
            return calendar;
    }
    return nullptr;
}

// Clicks the date in the calendar that opens (or opened); true once it closed by itself.
bool clickCalendarDate(const QDate &date)
{
    // The calendar may appear only after the click that asked for it, so it is awaited for up to
    // ten seconds while events keep running.
    RVNCalendarWidget *calendar = nullptr;
    QDeadlineTimer deadline(10000);
    while (!(calendar = shownCalendar()) && !deadline.hasExpired())
        QTest::qWait(20);
    if (!calendar) {
        trace("no calendar opened", QPoint());
        return false;
    }
    auto *days = calendar->findChild<RVNCalendarView *>();
    auto *model = days ? qobject_cast<RVNCalendarModel *>(days->model()) : nullptr;
    int row = -1;
    int column = -1;
    if (model)
        model->dateCell(date, &row, &column);
    // The row stays -1 without a model too. The calendar is closed so that it does not stay open
    // after the failure.
    if (row < 0) {
        trace("the date is not on the calendar's page", QPoint());
        calendar->close();
        return false;
    }
    // The calendar may be deleted as it closes; the QPointer then turns null, which counts as
    // closed below.
    const QPointer<RVNCalendarWidget> open(calendar);
    if (!click(days->viewport(), days->visualRect(model->index(row, column)).center()))
        return false;
    deadline.setRemainingTime(10000);
    while (open && open->isVisible() && !deadline.hasExpired())
        QTest::qWait(20);
    return !open || !open->isVisible();
}

} // namespace

CellTexts sheetCells(QAxWidget *control, int sheet)
{
    CellTexts cells;
    readSheet(control, sheet, cells);
    return cells;
}

CellTexts shownCells(QAxWidget *control)
{
    return sheetCells(control, control->dynamicCall("GetCurSheet()").toInt());
}

// Reads the file through a hidden table of its own, not through a control on screen. Any exception
// gives an empty map, dropping sheets already read, so a caller cannot tell a failed load from a
// file without text.
CellTexts fileCells(YDKProject *project, const QString &path)
{
    CellTexts cells;
    try {
        YDKHiddenTable table(project, path);
        QAxWidget *control = table.control();
        // At least one sheet is read even if the control reports none; without a control, none is.
        const int sheets = control ? std::max(1, control->dynamicCall("GetTotalSheets()").toInt()) : 0;
        for (int sheet = 0; sheet < sheets; ++sheet)
            readSheet(control, sheet, cells);
    } catch (...) {
        return {};
    }
    return cells;
}

QString differences(const CellTexts &got, const CellTexts &expected)
{
    QStringList lines;
    // Places from both sides, so text that is extra and text that is lacking both show up. A place
    // missing from one map reads as an empty text, as in 01/0002/0005: "" instead of "12". An
    // empty result means no difference.
    QStringList places = got.keys() + expected.keys();
    places.removeDuplicates();
    std::sort(places.begin(), places.end());
    for (const QString &at : qAsConst(places)) {
        if (got.value(at) != expected.value(at))
            lines << QStringLiteral("%1: \"%2\" instead of \"%3\"").arg(at, got.value(at), expected.value(at));
    }
    return lines.join(QLatin1Char('\n'));
}

bool typeIntoCell(QAxWidget *control, QPoint cell, const QString &text)
{
    if (!clickCell(control, cell))
        return false;
    CellView *view = viewOf(control);
    // The text goes in as one input method commit, the way composed characters arrive, to whatever
    // has the focus, or to the view if nothing has.
    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : view;
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(focus, &event);
    // The focus is asked for again, since the commit may have moved it to an editor.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Return);
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    return control->dynamicCall("GetCellString(int, int, int)", cell.x(), cell.y(), sheet).toString() == text;
}

// Sends the text through typeKeys instead of one commit, and returns what the cell holds
// afterwards rather than a verdict, so the caller can compare. A cell that could not be clicked
// gives a null string.
QString typeKeysIntoCell(QAxWidget *control, QPoint cell, const QString &text)
{
    if (!clickCell(control, cell)) {
        trace("the cell does not take a click", cell);
        return QString();
    }
    typeKeys(text);
    if (qEnvironmentVariableIsSet("YDK_JOURNEY_TRACE"))
        qDebug() << "typed into" << cell << "with the focus on" << QApplication::focusWidget();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : viewOf(control), Qt::Key_Return);
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    return control->dynamicCall("GetCellString(int, int, int)", cell.x(), cell.y(), sheet).toString();
}

// The DrivenBoxes has to live until the calendar is closed, or the box watch would count the
// calendar as unexpected. True means that the calendar closed after the click on the date; the
// cell's text is not read back.
bool pickDate(QAxWidget *control, QPoint cell, const QDate &date)
{
    if (!clickCell(control, cell))
        return false;
    CellView *view = viewOf(control);
    // The cell's calendar runs as a window of its own.
    DrivenBoxes calendar([](QWidget *modal) { return qobject_cast<RVNCalendarWidget *>(modal) != nullptr; });
    if (!doubleClick(view, view->cellRect(cell.x(), cell.y()).center()))
        return false;
    if (!clickCalendarDate(date)) {
        trace("the calendar did not take the date for", cell);
        return false;
    }
    return true;
}

bool pickFieldDate(RVNDateTimeEditEx *field, const QDate &date)
{
    // The calendar button is the field's right end.
    if (!click(field, QPoint(field->width() - 8, field->height() / 2)) || !clickCalendarDate(date))
        return false;
    // Both the value and the text shown must have followed the pick.
    return field->date() == date && field->text() == date.toString(field->displayFormat());
}

QStringList dropItems(QAxWidget *control, QPoint cell)
{
    const int sheet = control->dynamicCall("GetCurSheet()").toInt();
    QString list
        = control->dynamicCall("GetDroplistCellItemString(int, int, int)", cell.x(), cell.y(), sheet).toString();
    // With line ends made alike, a list ending in a line break leaves one empty last item, which
    // is removed: "a\r\nb\r\n" gives a and b. Empty items further up stay, so indexes still fit.
    list.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList items = list.split(QLatin1Char('\n'));
    if (!items.isEmpty() && items.constLast().isEmpty())
        items.removeLast();
    return items;
}

bool pickDropItem(QAxWidget *control, QPoint cell, int index)
{
    if (!clickCell(control, cell))
        return false;
    CellView *view = viewOf(control);
    // Asked for after the click has made the cell current; an empty rectangle means there is no
    // button to press.
    const QRect button = view->dropButtonRect();
    if (button.isEmpty())
        return false;
    if (!click(view, button.center()))
        return false;
    QListWidget *list = view->dropList();
    // The index counts from 0 and must not be negative; only the upper end is checked here.
    if (!list || !list->isVisible() || index >= list->count())
        return false;
    QListWidgetItem *item = list->item(index);
    list->scrollToItem(item);
    if (!click(list->viewport(), list->visualItemRect(item).center()))
        return false;
    // The list closing is the sign that the item was taken; the cell's text is left to the caller.
    return !list->isVisible();
}

bool chooseFromMenu(QPushButton *button, const QString &entry)
{
    return chooseMenuEntry([button] { return click(button); }, entry);
}

} // namespace journey
