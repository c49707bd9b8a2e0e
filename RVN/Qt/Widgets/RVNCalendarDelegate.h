// Paints the date cells of RVNCalendarWidget's grid through the widget's virtual paintCell, so
// that a derived calendar can draw its own cells; other cells are plain items.
#pragma once

#include <QItemDelegate>

class RVNCalendarWidgetPrivate;

class RVNCalendarDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    RVNCalendarDelegate(RVNCalendarWidgetPrivate *calendar, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Paints date's cell in rect with the option of the cell being painted.
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const;

private:
    RVNCalendarWidgetPrivate *m_calendar;
    mutable QStyleOptionViewItem m_storedOption;
};
