/*
 * Turns input on a calendar grid into signals that name a date. Cursor keys arrive in moveCursor
 * and ask for a new date, the wheel asks for another page, and a left press, drag and release end
 * in changeDate followed by clicked. m_validDateClicked carries the result of the press over to
 * the move and release handlers. Cursor moves and mouse events fall back to QTableView without a
 * calendar model, because the date helpers use that model unchecked.
 */
#include "RVNCalendarView.h"

#include "RVNCalendarModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QWheelEvent>

// Weekday names and week numbers are cells of the model, so the table's own headers are hidden.
// Scroll bars are off because fitSections makes the sections fill the viewport.
RVNCalendarView::RVNCalendarView(QWidget *parent)
    : QTableView(parent)
{
    setTabKeyNavigation(false);
    setShowGrid(false);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setVisible(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void RVNCalendarView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitSections();
}

void RVNCalendarView::fitSections()
{
    if (!model())
        return;
    // Each size is the difference of two rounded edges, which spreads the remainder: 100 pixels
    // over 7 columns give 14, 14, 14, 15, 14, 14 and 15, together 100. Equal widths of 14 would
    // leave 2 pixels over.
    const auto divide = [](QHeaderView *header, int count, int length) {
        // The style's smallest section (a letter and the header's margins) can be wider than a
        // seventh of the view.
        header->setMinimumSectionSize(1);
        // Fixed sections cannot be dragged by the user, but resizeSection still sets them.
        header->setSectionResizeMode(QHeaderView::Fixed);
        for (int i = 0; i < count; ++i)
            header->resizeSection(i, length * (i + 1) / count - length * i / count);
    };
    divide(horizontalHeader(), model()->columnCount(), viewport()->width());
    divide(verticalHeader(), model()->rowCount(), viewport()->height());
}

RVNCalendarModel *RVNCalendarView::calendarModel() const
{
    return qobject_cast<RVNCalendarModel *>(model());
}

// Needs a calendar model. Without a current cell, row and column are -1 and the date is invalid.
QDate RVNCalendarView::currentDate() const
{
    const QModelIndex index = currentIndex();
    return calendarModel()->cellDate(index.row(), index.column());
}

// Days of the neighbouring months on the page can be picked too. Header cells and points beside
// the cells cannot, because cellDate gives no valid date for them.
QDate RVNCalendarView::pickableDateAt(const QPoint &pos) const
{
    const RVNCalendarModel *calendar = calendarModel();
    const QModelIndex index = indexAt(pos);
    const QDate date = calendar->cellDate(index.row(), index.column());
    if (!date.isValid() || date < calendar->minimumDate() || date > calendar->maximumDate())
        return QDate();
    return date;
}

// NoUpdate moves the current cell but leaves the selection alone, so a drag asks for no date
// before the release. A date that is not on the page is skipped.
void RVNCalendarView::markCurrent(const QDate &date)
{
    int row;
    int column;
    calendarModel()->dateCell(date, &row, &column);
    if (row >= 0 && column >= 0)
        selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
}

bool RVNCalendarView::dateForMove(CursorAction action, const QDate &from, bool rightToLeft, QDate *to)
{
    // In a right-to-left layout the next day lies to the left, so MoveLeft adds one day there.
    const int forward = rightToLeft ? -1 : 1;
    switch (action) {
    case MoveUp: *to = from.addDays(-7); return true;
    case MoveDown: *to = from.addDays(7); return true;
    case MoveLeft: *to = from.addDays(-forward); return true;
    case MoveRight: *to = from.addDays(forward); return true;
    case MoveHome: *to = QDate(from.year(), from.month(), 1); return true;
    case MoveEnd: *to = QDate(from.year(), from.month(), from.daysInMonth()); return true;
    case MovePageUp: *to = from.addMonths(-1); return true;
    // addMonths shortens the day where needed: from 31 January it gives the last day of February.
    case MovePageDown: *to = from.addMonths(1); return true;
    case MoveNext:
    case MovePrevious: break;
    }
    return false;
}

bool RVNCalendarView::activatesOnSingleClick() const
{
    return style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this);
}

QModelIndex RVNCalendarView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!calendarModel())
        return QTableView::moveCursor(cursorAction, modifiers);
    // The cursor stays; the calendar moves it when it takes the requested date.
    QDate requested;
    if (!m_readOnly && dateForMove(cursorAction, currentDate(), isRightToLeft(), &requested))
        emit changeDate(requested, true);
    // Read after the signal, so a cell already moved by a directly connected slot is returned in
    // its new place.
    return currentIndex();
}

void RVNCalendarView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (!m_readOnly && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select)) {
        emit editingFinished();
        return;
    }
    // QTableView calls moveCursor for the cursor keys.
    QTableView::keyPressEvent(event);
}

void RVNCalendarView::wheelEvent(QWheelEvent *event)
{
    // One notch (15 degrees) turns one month; rolling away from the user goes back.
    const int months = event->angleDelta().y() / 8 / 15;
    // angleDelta counts eighths of a degree: 240 / 8 / 15 = 2, which goes back two months. Without
    // a current cell there is no date to count from.
    if (calendarModel() && currentIndex().isValid())
        emit showDate(currentDate().addMonths(-months));
}

void RVNCalendarView::mousePressEvent(QMouseEvent *event)
{
    if (!calendarModel()) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (m_readOnly || event->button() != Qt::LeftButton)
        return;
    const QDate date = pickableDateAt(event->pos());
    // Stored when false as well, so that a drag or release after a press on a header cell is
    // ignored.
    m_validDateClicked = date.isValid();
    if (m_validDateClicked)
        markCurrent(date);
    else
        event->ignore();
}

void RVNCalendarView::mouseMoveEvent(QMouseEvent *event)
{
    if (!calendarModel()) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    if (m_readOnly)
        return;
    if (!m_validDateClicked) {
        event->ignore();
        return;
    }
    // Over anything that cannot be picked, the mark stays on the last date passed.
    const QDate date = pickableDateAt(event->pos());
    if (date.isValid())
        markCurrent(date);
}

void RVNCalendarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!calendarModel()) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    if (m_readOnly || event->button() != Qt::LeftButton)
        return;
    if (!m_validDateClicked) {
        event->ignore();
        return;
    }
    m_validDateClicked = false;
    // The date under the release counts, not the pressed one: a press on the 3rd released on the
    // 5th asks for the 5th.
    const QDate date = pickableDateAt(event->pos());
    if (!date.isValid())
        return;
    // The selection is requested first, so with direct connections a slot on clicked or
    // editingFinished runs after the request was handled.
    emit changeDate(date, true);
    emit clicked(date);
    if (activatesOnSingleClick())
        emit editingFinished();
}

void RVNCalendarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!calendarModel()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    if (m_readOnly)
        return;
    // Qt sends another release after a double click; with the flag cleared, that release picks
    // nothing.
    m_validDateClicked = false;
    // A double click on the selected date confirms it, where one click does not already.
    if (pickableDateAt(event->pos()) == calendarModel()->date() && !activatesOnSingleClick())
        emit editingFinished();
}
