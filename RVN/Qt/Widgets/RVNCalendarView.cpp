#include "RVNCalendarView.h"

#include "RVNCalendarModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QWheelEvent>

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

RVNCalendarModel *RVNCalendarView::calendarModel() const
{
    return qobject_cast<RVNCalendarModel *>(model());
}

QModelIndex RVNCalendarView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    RVNCalendarModel *m = calendarModel();
    if (!m)
        return QTableView::moveCursor(cursorAction, modifiers);
    if (m_readOnly)
        return currentIndex();

    const QModelIndex index = currentIndex();
    QDate date = m->cellDate(index.row(), index.column());
    switch (cursorAction) {
    case MoveUp: date = date.addDays(-7); break;
    case MoveDown: date = date.addDays(7); break;
    case MoveLeft: date = date.addDays(isRightToLeft() ? 1 : -1); break;
    case MoveRight: date = date.addDays(isRightToLeft() ? -1 : 1); break;
    case MoveHome: date = QDate(date.year(), date.month(), 1); break;
    case MoveEnd: date = QDate(date.year(), date.month(), date.daysInMonth()); break;
    case MovePageUp: date = date.addMonths(-1); break;
    case MovePageDown: date = date.addMonths(1); break;
    case MoveNext:
    case MovePrevious: return currentIndex();
    }
    emit changeDate(date, true);
    return currentIndex();
}

void RVNCalendarView::keyPressEvent(QKeyEvent *event)
{
    if (!m_readOnly) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Select: emit editingFinished(); return;
        default: break;
        }
    }
    QTableView::keyPressEvent(event);
}

void RVNCalendarView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 8 / 15;
    const QModelIndex index = currentIndex();
    RVNCalendarModel *m = calendarModel();
    if (m && index.isValid())
        emit showDate(m->cellDate(index.row(), index.column()).addMonths(-steps));
}

QDate RVNCalendarView::dateAt(const QPoint &pos) const
{
    RVNCalendarModel *m = calendarModel();
    if (!m)
        return QDate();
    const QModelIndex index = indexAt(pos);
    const QDate date = m->cellDate(index.row(), index.column());
    if (date.isValid() && date >= m->minimumDate() && date <= m->maximumDate())
        return date;
    return QDate();
}

void RVNCalendarView::makeCurrent(const QDate &date)
{
    int row = -1;
    int column = -1;
    calendarModel()->dateCell(date, &row, &column);
    if (row != -1 && column != -1)
        selectionModel()->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
}

void RVNCalendarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    RVNCalendarModel *m = calendarModel();
    if (!m) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    if (m_readOnly)
        return;
    const QDate date = dateAt(event->pos());
    m_validDateClicked = false;
    if (date == m->date() && !style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
        emit editingFinished();
}

void RVNCalendarView::mousePressEvent(QMouseEvent *event)
{
    if (!calendarModel()) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (m_readOnly || event->button() != Qt::LeftButton)
        return;
    const QDate date = dateAt(event->pos());
    if (date.isValid()) {
        m_validDateClicked = true;
        makeCurrent(date);
    } else {
        m_validDateClicked = false;
        event->ignore();
    }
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
    const QDate date = dateAt(event->pos());
    if (date.isValid())
        makeCurrent(date);
}

void RVNCalendarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!calendarModel()) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton || m_readOnly)
        return;
    if (!m_validDateClicked) {
        event->ignore();
        return;
    }
    const QDate date = dateAt(event->pos());
    if (date.isValid()) {
        emit changeDate(date, true);
        emit clicked(date);
        if (style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, this))
            emit editingFinished();
    }
    m_validDateClicked = false;
}
