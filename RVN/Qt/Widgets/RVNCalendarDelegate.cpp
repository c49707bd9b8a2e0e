/*
 * Sends valid date cells to the function given at construction and leaves the rest to
 * QItemDelegate. paint stores the option just before that call and paintCell draws with it, so
 * paintCell is meant to be called from within the function.
 */
#include "RVNCalendarDelegate.h"

#include "RVNCalendarModel.h"

RVNCalendarDelegate::RVNCalendarDelegate(const RVNCalendarModel *model, DatePainter paintDate, QObject *parent)
    : QItemDelegate(parent)
    , m_model(model)
    , m_paintDate(std::move(paintDate))
{
}

void RVNCalendarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QDate date = m_model->cellDate(index.row(), index.column());
    if (!date.isValid()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    m_cellOption = option;
    m_paintDate(painter, option.rect, date);
}

void RVNCalendarDelegate::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    int row;
    int column;
    // A date off the page gives -1 for both, hence an invalid index.
    m_model->dateCell(date, &row, &column);
    QStyleOptionViewItem option = m_cellOption;
    option.rect = rect;
    QItemDelegate::paint(painter, option, m_model->index(row, column));
}
