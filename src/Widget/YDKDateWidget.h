// The calendar pop-up of a date cell: modal by attribute, frameless, deleted on close; a clicked
// date is handed on through confirmDate and closes it.
#pragma once

#include "RVNCalendarWidget.h"

class YDKDateWidget : public RVNCalendarWidget
{
    Q_OBJECT
public:
    explicit YDKDateWidget(QWidget *parent = nullptr);

signals:
    void confirmDate(const QDate &date);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
