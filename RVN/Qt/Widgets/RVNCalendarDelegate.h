// Paints the date cells of RVNCalendarWidget's grid through a function the calendar gives (its
// virtual paintCell), so that a derived calendar can draw its own cells; other cells, and date
// cells the function hands back through paintCell, are painted as plain items.
#pragma once

#include <QItemDelegate>

#include <functional>

class RVNCalendarModel;

class RVNCalendarDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using DatePainter = std::function<void(QPainter *, const QRect &, const QDate &)>;

    RVNCalendarDelegate(const RVNCalendarModel *model, DatePainter paintDate, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Paints date's cell as a plain item in rect, with the option of the cell being painted.
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const;

private:
    const RVNCalendarModel *m_model;
    DatePainter m_paintDate;
    // The option of the cell being painted, for paintCell called back from m_paintDate.
    mutable QStyleOptionViewItem m_cellOption;
};
