#include "RVNCalendarDelegate.h"

#include "RVNCalendarModel.h"
#include "RVNCalendarWidget_p.h"

RVNCalendarDelegate::RVNCalendarDelegate(RVNCalendarWidgetPrivate *calendar, QObject *parent)
    : QItemDelegate(parent)
    , m_calendar(calendar)
{
}

void RVNCalendarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QDate date = m_calendar->model->cellDate(index.row(), index.column());
    if (date.isValid()) {
        m_storedOption = option;
        m_calendar->paintCell(painter, option.rect, date);
    } else {
        QItemDelegate::paint(painter, option, index);
    }
}

void RVNCalendarDelegate::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    m_storedOption.rect = rect;
    int row = -1;
    int column = -1;
    m_calendar->model->dateCell(date, &row, &column);
    QItemDelegate::paint(painter, m_storedOption, m_calendar->model->index(row, column));
}
